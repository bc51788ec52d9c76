// A machine for tests: the services that read or change the machine itself
// answer from the public fields below, while files and folders stay real.
// Install it for a scope with
//
//     kanafix::testing::FakeMachine fake;
//     fake.administrator = true;
//     kanafix::platform::ScopedMachine scoped(fake);
//
// Fields left at their defaults either use the real service (drives,
// executablePath, random, tempFolder) or give a fixed, harmless answer
// (version, rights, clock, and a state folder of the fake's own, so no test
// records anything on the machine); the restart request is never passed on.
//
// FakeProcess keeps a test off the machine's own run lock; tests that run
// the whole wizard or tool run in-process derive from both and install the
// result with ScopedFake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/system_platform.h"
#include "support/temp_dir.h"

namespace kanafix::testing {

class FakeMachine : public platform::SystemMachine {
public:
    // Drive list; nullopt uses the real mount table.
    std::optional<std::vector<platform::Drive>> drives;
    // The mount table's mount points (each ending with a separator); nullopt
    // uses the real table. With `mountTableUnreadable` there is none.
    std::optional<std::vector<std::string>> mountPoints;
    bool mountTableUnreadable = false;

    // Full path of the running executable; empty uses the real one.
    std::string executablePath;

    // Version query: whether the extended (156) and the basic (148) query
    // answer, and what they report. By default both answer as a Linux system
    // does (multi-user platform, version 10.0, no service pack).
    bool extendedQueryAnswers = true;
    bool basicQueryAnswers = true;
    platform::VersionInfo version{2, 10, 0, ""};
    std::vector<int> versionQueries;  // structure sizes asked, in order

    // Administrator rights in effect.
    bool administrator = false;

    // Restart requests received (never passed on to the system).
    int restartRequests = 0;

    // The clock: seconds since 1970 (default 2010-12-01 00:00:00 UTC).
    int64_t now = 1291161600;

    // Random values: randomValues in order, then its last value repeated; or,
    // when set, randomSource. Both empty uses the runtime's generator.
    std::vector<int> randomValues;
    std::function<int()> randomSource;
    std::size_t randomDrawn = 0;  // values handed out so far

    // Temporary folder (with trailing '/'); empty uses the real one.
    std::string tempFolder;

    // The machine's state folder (with trailing separator); empty uses a
    // folder of the fake's own, made when first asked for.
    std::string stateFolder;

    std::string ExecutablePath() override {
        return executablePath.empty() ? platform::SystemMachine::ExecutablePath() : executablePath;
    }

    std::optional<std::vector<platform::Drive>> ListDrives() override {
        return drives ? drives : platform::SystemMachine::ListDrives();
    }

    std::optional<std::vector<std::string>> MountPoints() override {
        if (mountTableUnreadable) {
            return std::nullopt;
        }
        return mountPoints ? mountPoints : platform::SystemMachine::MountPoints();
    }

    bool QueryVersion(int structSize, platform::VersionInfo& out) override {
        versionQueries.push_back(structSize);
        const bool answers = structSize == 156 ? extendedQueryAnswers : basicQueryAnswers;
        if (answers) {
            out = version;
        }
        return answers;
    }

    bool IsAdministrator() override { return administrator; }

    void RequestRestart() override { ++restartRequests; }

    int64_t CurrentTime() override { return now; }

    int NextRandom() override {
        if (randomSource) {
            ++randomDrawn;
            return randomSource();
        }
        if (!randomValues.empty()) {
            const std::size_t index = randomDrawn < randomValues.size() ? randomDrawn : randomValues.size() - 1;
            ++randomDrawn;
            return randomValues[index];
        }
        ++randomDrawn;
        return platform::SystemMachine::NextRandom();
    }

    std::string TempFolder() override {
        return tempFolder.empty() ? platform::SystemMachine::TempFolder() : tempFolder;
    }

    std::string StateFolder() override {
        if (stateFolder.empty()) {
            ownStateFolder_ = std::make_unique<TempDir>();
            stateFolder = ownStateFolder_->Join("kanafix") + (ownStateFolder_->folder().back());
        }
        return stateFolder;
    }

private:
    std::unique_ptr<TempDir> ownStateFolder_;
};

// Process services for tests: the real ones, except the run lock.
class FakeProcess : public platform::SystemProcess {
public:
    // The run lock: one of the test's own (a lock file path on POSIX, a
    // mutex name on Windows); empty grants every claim without a lock (tests
    // must never take the machine's own run lock).
    std::string runLockPath;

    platform::LockStatus ClaimRunLock(std::unique_ptr<platform::RunLock>& lock,
                                      platform::FileFailure& failure) override {
        if (runLockPath.empty()) {
            lock = std::make_unique<platform::RunLock>();
            return platform::LockStatus::Claimed;
        }
        return platform::ClaimNamedRunLock(runLockPath, lock, failure);
    }
};

// Installs a fake for its lifetime as each of the services it implements:
// the machine, and the process or file services where it derives from them.
template <class Fake>
class ScopedFake {
public:
    explicit ScopedFake(Fake& fake) {
        if constexpr (std::is_base_of_v<platform::MachineServices, Fake>) {
            machine_.emplace(fake);
        }
        if constexpr (std::is_base_of_v<platform::ProcessServices, Fake>) {
            process_.emplace(fake);
        }
        if constexpr (std::is_base_of_v<platform::FileServices, Fake>) {
            files_.emplace(fake);
        }
    }

private:
    std::optional<platform::ScopedMachine> machine_;
    std::optional<platform::ScopedProcess> process_;
    std::optional<platform::ScopedFiles> files_;
};

}  // namespace kanafix::testing
