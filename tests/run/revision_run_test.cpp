// The revision run over real temporary folders, with the machine's checks
// faked and a recording observer: the order of preparation, what ends a run,
// and what a changed font does to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/revision_run.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"

namespace kanafix::testing {
namespace {

using run::Refusal;
using run::RevisionRun;
using run::RunOptions;

// The machine's answers for a test, and a run lock of the test's own.
class RunPlatform : public FakeMachine, public FakeProcess {};

constexpr uint32_t kOldRevision = 0x00010000;
constexpr uint32_t kNewRevision = 0x00020000;

// Everything the run tells its observer, as one line per event.
class RecordingObserver : public run::RunObserver {
public:
    bool approve = true;
    std::vector<std::string> events;
    std::vector<run::FontResult> results;

    // The question is recorded before the answer is given, so a declined start leaves one event
    // just as an approved one does.
    bool ApproveStart() override {
        events.push_back("approve?");
        return approve;
    }
    // Progress calls leave no event, so tests can compare the exact list of starts and ends
    // however often progress is reported.
    int OnSearchProgress(const catalog::SearchEvent&) override { return 0; }
    void OnFontStart(size_t index) override { events.push_back("start " + std::to_string(index)); }
    int OnFontProgress(const revise::ProgressEvent&) override { return 0; }
    void OnFontEnd(size_t index, const run::FontResult& result) override {
        events.push_back("end " + std::to_string(index) + " status " + std::to_string(result.status) +
                         (result.passedOver ? " passed over" : ""));
        results.push_back(result);
    }
};

// Keeps the bytes as first written, so that a test can compare the whole file afterwards and not
// just its revision number.
struct Installed {
    std::string path;
    Bytes before;
};

// A host folder with revision files and a fonts folder with installed copies.
class RevisionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_.administrator = true;
        platform_.tempFolder = temp_.MakeFolder("tmp");
        hostFolder_ = temp_.MakeFolder("host");
        fontsFolder_ = temp_.MakeFolder("fonts");
        // RunPlatform derives from both the machine and the process fake, so this one object
        // installs both. With runLockPath left empty, every claim of the run lock is granted
        // without touching the machine's own lock.
        scoped_ = std::make_unique<ScopedFake<RunPlatform>>(platform_);
    }

    // `brokenRevision`: a revision that does not fit the font (status 1).
    Installed AddFont(const std::string& name, bool brokenRevision = false) {
        SampleFontOptions oldOptions;
        oldOptions.fontRevision = kOldRevision;
        SampleFontOptions newOptions;
        newOptions.fontRevision = kNewRevision;
        newOptions.contentSeed = 7;
        const Bytes oldFont = SampleFont(oldOptions);
        // The revision leads from the old sample font to the new one, but only the old font is
        // written to the fonts folder. Reaching kNewRevision on disk therefore takes a real run.
        RevisionSpec revision = RevisionBetween(oldFont, SampleFont(newOptions), "Torivane", kOldRevision);
        // Only the revision file is spoiled. The installed font is the same as in the intact case,
        // so the search still finds it and the failure shows up in Revise.
        if (brokenRevision) {
            for (RevisionRecord& record : revision.records) {
                if (record.tag == "CFF ") {
                    record.hasPatch = true;
                    record.copies.push_back({100000, 4, 0});  // far past the installed table
                }
            }
        }
        temp_.Write("host/" + name + ".krv", BuildRevisionFile(revision));
        return {temp_.Write("fonts/" + name + "/" + name + ".otf", oldFont), oldFont};
    }

    RunOptions Options() const {
        RunOptions options;
        options.hostFolder = hostFolder_;
        return options;
    }

    // Reads the file from disk again on each call. In the head table the revision follows the
    // four-byte table version, hence offset 4.
    static uint32_t FontRevisionOf(const std::string& path) { return GetU32(TableBytes(ReadFileBytes(path), "head"), 4); }

    TempDir temp_;
    RunPlatform platform_;
    // Declared after platform_ and so destroyed before it, because the installed services refer to
    // that object.
    std::unique_ptr<ScopedFake<RunPlatform>> scoped_;
    std::string hostFolder_;
    std::string fontsFolder_;
};

TEST_F(RevisionRunTest, PreparationChecksTheSystemThenAsksThenLooksForRevisionFiles) {
    // Most rows upset one condition. The row that declines the start with no revision file upsets
    // two, and expecting NotStarted there proves that the question comes before the look for
    // revision files. The dry-run rows show that missing rights are forgiven but an unrecognised
    // system is not.
    struct Case {
        const char* name;
        std::function<void(RunPlatform&)> arrange;
        bool dryRun;
        bool approve;
        bool withRevisionFile;
        Refusal expected;
        bool asked;  // whether the observer was asked to approve the start
    } const cases[] = {
        {"version query fails", [](RunPlatform& p) { p.extendedQueryAnswers = p.basicQueryAnswers = false; },
         false, true, true, Refusal::VersionQueryFailed, false},
        {"too old", [](RunPlatform& p) { p.version = {0, 3, 10, ""}; }, false, true, true,
         Refusal::UnsupportedSystem, false},
        {"not recognised", [](RunPlatform& p) { p.version = {2, 5, 2, ""}; }, true, true, true,
         Refusal::UnsupportedSystem, false},
        {"no rights", [](RunPlatform& p) { p.administrator = false; }, false, true, true, Refusal::NoRights, false},
        {"no rights, dry run", [](RunPlatform& p) { p.administrator = false; }, true, true, true, Refusal::None,
         true},
        {"start declined", [](RunPlatform&) {}, false, false, true, Refusal::NotStarted, true},
        {"start declined, no revision file", [](RunPlatform&) {}, false, false, false, Refusal::NotStarted, true},
        {"no revision file", [](RunPlatform&) {}, false, true, false, Refusal::NoRevisionFiles, true},
        {"ready", [](RunPlatform&) {}, false, true, true, Refusal::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the revision file of an earlier row, which would otherwise be counted where none
        // is expected. The fonts folder may keep its old copy, since nothing is searched here.
        std::filesystem::remove_all(hostFolder_);
        temp_.MakeFolder("host");
        if (c.withRevisionFile) {
            AddFont("N-QRZa");
        }
        // Each row gets its own platform, so what one row arranges cannot leak into the next.
        // Rights are granted before arrange runs, which lets a row take them away again.
        RunPlatform fresh;
        fresh.administrator = true;
        c.arrange(fresh);
        ScopedFake<RunPlatform> scoped(fresh);
        RunOptions options = Options();
        options.dryRun = c.dryRun;
        RecordingObserver observer;
        observer.approve = c.approve;
        RevisionRun run(options);
        EXPECT_EQ(run.Prepare(observer), c.expected);
        EXPECT_EQ(observer.events.size(), c.asked ? 1u : 0u);
        // The catalogue is built before any check.
        EXPECT_EQ(run.LoadCatalogue().EntryCount(), c.withRevisionFile ? 1u : 0u);
    }
}

TEST_F(RevisionRunTest, TheFirstFailureEndsTheRunAndNamesItsFont) {
    AddFont("N-QRZa");
    AddFont("N-QRZb", /*brokenRevision=*/true);
    AddFont("N-QRZc");
    RevisionRun run(Options());
    RecordingObserver observer;
    ASSERT_EQ(run.Prepare(observer), Refusal::None);
    run.Search({fontsFolder_}, observer);
    ASSERT_EQ(run.FoundFontCount(), 3u);
    // Starts one past the last valid index as "not found". The font is looked up by name because
    // the test relies on no particular search order.
    size_t broken = 3;
    for (size_t i = 0; i < 3; ++i) {
        if (std::string(run.FoundFontAt(i).path).find("N-QRZb") != std::string::npos) {
            broken = i;
        }
    }
    ASSERT_LT(broken, 3u);
    const std::string brokenPath = run.FoundFontAt(broken).path;

    const run::Outcome outcome = run.Revise(observer);

    EXPECT_EQ(outcome.status, revise::kStatusFontUnusable);
    EXPECT_EQ(outcome.fontIndex, broken);
    EXPECT_EQ(outcome.message.stringId, 114);
    EXPECT_EQ(outcome.message.argument, brokenPath);
    // Fonts 0 to broken each report an end, the failing one included: if broken is 1, two results
    // are expected.
    ASSERT_EQ(observer.results.size(), broken + 1) << "no font after the failing one is tried";
    // Fonts finished before the failure keep their new revision; the run does not roll them back.
    for (size_t i = 0; i < broken; ++i) {
        EXPECT_EQ(FontRevisionOf(run.FoundFontAt(i).path), kNewRevision);
    }
    EXPECT_EQ(FontRevisionOf(brokenPath), kOldRevision);
}

// A font that stops being the one the search found ends the wizard's run;
// the tool's run leaves it out and goes on.
TEST_F(RevisionRunTest, AFontChangedSinceTheSearchEndsTheRunUnlessItIsPassedOver) {
    for (const bool passOver : {false, true}) {
        SCOPED_TRACE(passOver ? "passed over" : "ends the run");
        // Both passes share the fixture's folders, so they are rebuilt to start the second pass
        // with two fonts at the old revision and nothing left over from the first.
        std::filesystem::remove_all(hostFolder_);
        std::filesystem::remove_all(fontsFolder_);
        temp_.MakeFolder("host");
        temp_.MakeFolder("fonts");
        AddFont("N-QRZa");
        AddFont("N-QRZb");
        RunOptions options = Options();
        options.passOverChangedFonts = passOver;
        RevisionRun run(options);
        RecordingObserver observer;
        ASSERT_EQ(run.Prepare(observer), Refusal::None);
        run.Search({fontsFolder_}, observer);
        ASSERT_EQ(run.FoundFontCount(), 2u);
        const std::string changed = run.FoundFontAt(0).path;
        const std::string other = run.FoundFontAt(1).path;
        std::filesystem::remove(changed);  // gone since the search
        // Drops the "approve?" recorded by Prepare, leaving only what Revise reports for the exact
        // comparisons below.
        observer.events.clear();

        const run::Outcome outcome = run.Revise(observer);

        ASSERT_FALSE(observer.results.empty());
        EXPECT_NE(observer.results[0].changed, revise::ChangedSinceSearch::No);
        if (passOver) {
            // The run as a whole succeeds even though the font passed over reports status 1 of its
            // own.
            EXPECT_EQ(outcome.status, revise::kStatusOk);
            EXPECT_EQ(outcome.message.stringId, 105);
            EXPECT_EQ(observer.events, (std::vector<std::string>{"start 0", "end 0 status 1 passed over",
                                                                 "start 1", "end 1 status 0"}));
            EXPECT_EQ(FontRevisionOf(other), kNewRevision);
        } else {
            EXPECT_NE(outcome.status, revise::kStatusOk);
            EXPECT_EQ(outcome.fontIndex, 0u);
            EXPECT_EQ(observer.events, (std::vector<std::string>{"start 0", "end 0 status 1"}));
            EXPECT_EQ(FontRevisionOf(other), kOldRevision);
        }
    }
}

TEST_F(RevisionRunTest, ADryRunChangesNothingAndTheLockIsHeldUntilReleased) {
    const Installed a = AddFont("N-QRZa");
    // Naming a lock makes claims really compete. With an empty path the fake would grant the
    // second claim as well.
    platform_.runLockPath = temp_.Join("run.lock");
    RunOptions options = Options();
    options.dryRun = true;
    {
        RevisionRun run(options);
        RecordingObserver observer;
        ASSERT_EQ(run.Prepare(observer), Refusal::None);
        platform::FileFailure failure;
        ASSERT_EQ(run.ClaimRunLock(failure), platform::LockStatus::Claimed);
        // This run claims the lock without being prepared, and it is refused although both runs
        // live in the same process.
        RevisionRun second(Options());
        EXPECT_EQ(second.ClaimRunLock(failure), platform::LockStatus::HeldElsewhere);
        run.Search({fontsFolder_}, observer);
        const run::Outcome outcome = run.Revise(observer);
        EXPECT_EQ(outcome.status, revise::kStatusOk);
        EXPECT_EQ(outcome.message.stringId, 105);
        EXPECT_EQ(ReadFileBytes(a.path), a.before);
        run.ReleaseRunLock();
        // The second run never releases this claim itself, so the last claim below succeeds only
        // if destroying a run frees its lock.
        EXPECT_EQ(second.ClaimRunLock(failure), platform::LockStatus::Claimed);
    }
    // The run that ended gave its lock back.
    RevisionRun next(Options());
    platform::FileFailure failure;
    EXPECT_EQ(next.ClaimRunLock(failure), platform::LockStatus::Claimed);
}

}  // namespace
}  // namespace kanafix::testing
