/*
 * Reads and writes a one-line record that holds a single release number. Recording reads the old
 * number first, so a record that cannot be read or parsed is never overwritten.
 */
#include "manifest/release_record.h"

#include <charconv>
#include <string_view>

#include "platform/platform.h"

namespace kanafix::manifest {
namespace {

constexpr std::string_view kRecordStart = "release ";

// "release N\n", N decimal without leading zeros.
bool ParseRecord(std::string_view text, uint64_t& release) {
    // The 2 stands for one digit and the newline, so the shortest record is "release 0\n", 10
    // bytes.
    if (text.size() < kRecordStart.size() + 2 || text.substr(0, kRecordStart.size()) != kRecordStart ||
        text.back() != '\n') {
        return false;
    }
    const std::string_view digits = text.substr(kRecordStart.size(), text.size() - kRecordStart.size() - 1);
    // 18 digits stay below 2^64, so the conversion cannot overflow.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || digits.size() > 18) {
        return false;
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), release);
    // Conversion stops without error at the x of "12x"; the end test refuses it.
    return error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::string StateFilePath() {
    return platform::Machine().StateFolder() + kStateFileName;
}

bool ReadAppliedRelease(uint64_t& release, platform::FileFailure& failure) {
    release = 0;
    std::string text;
    switch (platform::Machine().ReadStateFile(kStateFileName, text, failure)) {
        case platform::StateStatus::Missing:
            failure = {};
            return true;
        case platform::StateStatus::Failed:
            return false;
        case platform::StateStatus::Ok:
            break;
    }
    if (!ParseRecord(text, release)) {
        failure = {platform::FileStep::ReadMachineState, "not a record of a release"};
        // A refused text such as "12x" may already have stored 12.
        release = 0;
        return false;
    }
    return true;
}

bool RecordAppliedRelease(uint64_t release, bool allowLower, platform::FileFailure& failure) {
    uint64_t applied = 0;
    if (!ReadAppliedRelease(applied, failure)) {
        return false;
    }
    // With 7 recorded, release 5 succeeds without a write unless allowLower is set; then 5
    // replaces 7.
    if (release == applied || (release < applied && !allowLower)) {
        return true;
    }
    const std::string text = std::string(kRecordStart) + std::to_string(release) + "\n";
    return platform::Machine().WriteStateFile(kStateFileName, text, failure) == platform::StateStatus::Ok;
}

}  // namespace kanafix::manifest
