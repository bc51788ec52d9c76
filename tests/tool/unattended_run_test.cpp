// The unattended run over real temporary folders, with the machine's checks
// and the interrupt faked.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/commands/unattended_run.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

using tool::Console;
using tool::RunUnattended;
using tool::UnattendedOptions;

// A fake machine whose Ctrl-C arrives at the n-th time the run asks for it.
class InterruptingPlatform : public FakeMachine, public FakeProcess {
public:
    int interruptAt = -1;  // -1: never
    int asked = 0;
    void CatchInterrupt() override {}
    bool InterruptRequested() override {
        ++asked;
        return interruptAt >= 0 && asked >= interruptAt;
    }
};

struct Installed {
    std::string path;
    Bytes before;
};

constexpr uint32_t kOldRevision = 0x00010000;
constexpr uint32_t kNewRevision = 0x00020000;

// A host folder with revision files, a fonts folder with installed copies,
// a temporary folder, and the console of one run.
class Scene {
public:
    Scene() {
        platform.administrator = true;
        platform.tempFolder = temp.MakeFolder("tmp");
        hostFolder = temp.MakeFolder("host");
        fontsFolder = temp.MakeFolder("fonts");
    }

    // `brokenRevision`: a revision that does not fit the font (status 1);
    // `shortHead`: a revised head table too short for its checkSumAdjustment
    // (status 9).
    Installed AddFont(const std::string& name, const std::string& serial, bool brokenRevision = false,
                      bool shortHead = false) {
        SampleFontOptions oldOptions;
        oldOptions.fontRevision = kOldRevision;
        oldOptions.serial = serial;
        SampleFontOptions newOptions;
        newOptions.fontRevision = kNewRevision;
        newOptions.serial = "SERIAL-N";  // as long as the installed serials
        newOptions.contentSeed = 7;
        const Bytes oldFont = SampleFont(oldOptions);
        FontSpec newSpec = SampleFontSpec(newOptions);
        for (Table& table : newSpec.tables) {
            if (table.tag == "head" && shortHead) {
                table.bytes.resize(8);
            }
        }
        const Bytes newFont = BuildFont(newSpec);
        RevisionSpec revision = RevisionBetween(oldFont, newFont, "Torivane", kOldRevision);
        if (brokenRevision) {
            // A copy reading far past the installed table: the font does not fit.
            for (RevisionRecord& record : revision.records) {
                if (record.tag == "CFF ") {
                    record.hasPatch = true;
                    record.copies.push_back({100000, 4, 0});
                }
            }
        }
        temp.Write("host/" + name + ".krv", BuildRevisionFile(revision));
        return {temp.Write("fonts/" + name + "/" + name + ".otf", oldFont), oldFont};
    }

    tool::ExitCode Run(UnattendedOptions options, bool inputIsTerminal = false) {
        options.hostFolder = hostFolder;
        options.roots = {fontsFolder};
        Console console{in, out, err, inputIsTerminal, false, tool::Language::Japanese, {}};
        testing::ScopedFake scoped(platform);
        return RunUnattended(options, console);
    }

    bool TempFolderEmpty() const {
        return std::filesystem::is_empty(platform.tempFolder);
    }

    TempDir temp;
    InterruptingPlatform platform;
    std::string hostFolder;
    std::string fontsFolder;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
};

UnattendedOptions Yes() {
    UnattendedOptions options;
    options.assumeYes = true;
    return options;
}

UnattendedOptions DryRun() {
    UnattendedOptions options;
    options.dryRun = true;
    return options;
}

uint32_t FontRevisionOf(const Bytes& font) {
    return GetU32(TableBytes(font, "head"), 4);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(UnattendedRun, RevisesEveryFoundFontAndKeepsEachSerial) {
    Scene scene;
    const Installed a = scene.AddFont("N-QRZa", "SERIAL-A");
    const Installed b = scene.AddFont("N-QRZb", "SERIAL-B");

    EXPECT_EQ(scene.Run(Yes()), 0) << scene.err.str();

    for (const Installed& font : {a, b}) {
        const Bytes revised = ReadFileBytes(font.path);
        EXPECT_EQ(FontRevisionOf(revised), kNewRevision) << font.path;
        EXPECT_EQ(NameString(revised, 1, 0, 0, 13), NameString(font.before, 1, 0, 0, 13));
        EXPECT_EQ(FileSum(revised), 0xB1B0AFBAu);
        EXPECT_TRUE(Contains(scene.out.str(), font.path)) << "found fonts are listed";
    }
    EXPECT_TRUE(Contains(scene.err.str(), "Torivane の改訂が正常に終了しました。"));
#ifdef _WIN32
    EXPECT_TRUE(Contains(scene.err.str(), "システムを再起動してください。")) << scene.err.str();
    EXPECT_FALSE(Contains(scene.err.str(), "fc-cache")) << "no font cache to rebuild on Windows";
#else
    EXPECT_TRUE(Contains(scene.err.str(), "fc-cache -f"));
#endif
    EXPECT_EQ(scene.platform.restartRequests, 0) << "the command line never restarts";
    EXPECT_TRUE(scene.TempFolderEmpty());
}

// Two runs at once would revise a font twice: the second ends at once with
// its own exit code and changes nothing; a dry run needs no lock.
TEST(UnattendedRun, ASecondRunWhileOneHoldsTheLockChangesNothing) {
    Scene scene;
    const Installed a = scene.AddFont("N-QRZa", "SERIAL-A");
    scene.platform.runLockPath = scene.temp.Join("run.lock");
    std::unique_ptr<platform::RunLock> held;
    platform::FileFailure failure;
    ASSERT_EQ(platform::ClaimNamedRunLock(scene.platform.runLockPath, held, failure), platform::LockStatus::Claimed);

    EXPECT_EQ(scene.Run(Yes()), tool::ExitCode::AnotherRun);
    EXPECT_EQ(ReadFileBytes(a.path), a.before);
    EXPECT_TRUE(Contains(scene.err.str(), "kanafix-tool revise")) << scene.err.str();
    EXPECT_EQ(scene.Run(DryRun()), 0) << scene.err.str();

    held.reset();
    EXPECT_EQ(scene.Run(Yes()), 0) << scene.err.str();
    EXPECT_EQ(FontRevisionOf(ReadFileBytes(a.path)), kNewRevision);
}

// A font whose revision file does not fit it fails on its own, says so
// (not that it could not be read), and the others are revised.
TEST(UnattendedRun, AFailingFontIsToldAndTheOthersAreRevised) {
    Scene scene;
    const Installed a = scene.AddFont("N-QRZa", "SERIAL-A");
    const Installed b = scene.AddFont("N-QRZb", "SERIAL-B", /*brokenRevision=*/true);
    const Installed c = scene.AddFont("N-QRZc", "SERIAL-C");

    EXPECT_EQ(scene.Run(Yes()), tool::ExitCode::FontsFailed);

    EXPECT_EQ(FontRevisionOf(ReadFileBytes(a.path)), kNewRevision);
    EXPECT_EQ(FontRevisionOf(ReadFileBytes(c.path)), kNewRevision);
    EXPECT_EQ(ReadFileBytes(b.path), b.before) << "the failing font is untouched";
    EXPECT_TRUE(Contains(scene.err.str(), "改訂元ファイル(" + b.path +
                                              ")が改訂ファイルに合いません: パッチがテーブルの外をコピーまたは書き込みしています。"))
        << scene.err.str();
    EXPECT_FALSE(Contains(scene.err.str(), "の読み込みに失敗しました")) << scene.err.str();
    EXPECT_TRUE(Contains(scene.err.str(), "結果: 改訂 2、変更なし 0、失敗 1")) << scene.err.str();
    EXPECT_TRUE(scene.TempFolderEmpty());
}

TEST(UnattendedRun, ARevisedFontWithoutAUsableHeadTableShowsTheWizards115) {
    Scene scene;
    const Installed font = scene.AddFont("N-QRZa", "SERIAL-A", false, /*shortHead=*/true);

    EXPECT_EQ(scene.Run(Yes()), tool::ExitCode::FontsFailed);

    EXPECT_EQ(ReadFileBytes(font.path), font.before);
    EXPECT_TRUE(Contains(scene.err.str(), "新しいフォントファイル(" + font.path + ")の作成に失敗しました。"))
        << scene.err.str();
    EXPECT_TRUE(scene.TempFolderEmpty());
}

// A file step that fails while the revised font is put in place: the font
// fails with 2 (the run with 24), names the step and the system's reason, and the font is as it
// was.
bool FailTheWrite(platform::FileStep step) {
    return step != platform::FileStep::WriteNewFontFile;
}

TEST(UnattendedRun, AFailedFileStepIsNamedWithTheSystemsReason) {
    Scene scene;
    const Installed font = scene.AddFont("N-QRZa", "SERIAL-A");

    platform::SetFileStepHook(FailTheWrite);
    const tool::ExitCode code = scene.Run(Yes());
    platform::SetFileStepHook(nullptr);

    EXPECT_EQ(code, tool::ExitCode::FontsFailed);
    EXPECT_EQ(ReadFileBytes(font.path), font.before);
    // The step in the message's language.
    EXPECT_TRUE(Contains(scene.err.str(), "失敗した処理: 新しいフォントファイルに書き込む")) << scene.err.str();
}

// The "status" of the font object whose path is `path` in a run's JSON.
std::string JsonStatusOf(const std::string& json, const std::string& path) {
    std::string escaped;
    for (const char c : path) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    const size_t at = json.find("\"path\": \"" + escaped + "\"");
    if (at == std::string::npos) {
        return "";
    }
    const size_t end = json.find("\"path\": ", at + 1);
    const std::string key = "\"status\": \"";
    const size_t status = json.find(key, at);
    if (status == std::string::npos || (end != std::string::npos && status > end)) {
        return "";
    }
    const size_t from = status + key.size();
    return json.substr(from, json.find('"', from) - from);
}

// Ctrl-C at every point of a run: the run ends with 0 or 6, every font is
// either as it was or fully revised, never half-written, and the report (its
// lines, the JSON and the closing statement) says which, font by font.
TEST(UnattendedRun, InterruptAtAnyPointLeavesNothingHalfWrittenAndReportsWhatIsOnDisk) {
    int askedInFullRun = 0;
    {
        Scene scene;
        scene.AddFont("N-QRZa", "SERIAL-A");
        scene.AddFont("N-QRZb", "SERIAL-B");
        ASSERT_EQ(scene.Run(Yes()), 0);
        askedInFullRun = scene.platform.asked;
    }
    ASSERT_GT(askedInFullRun, 10);

    bool sawFirstDoneSecondUntouched = false;
    bool sawStopAfterReplacing = false;
    for (int at = 1; at <= askedInFullRun; ++at) {
        for (const bool json : {false, true}) {
            Scene scene;
            const Installed a = scene.AddFont("N-QRZa", "SERIAL-A");
            const Installed b = scene.AddFont("N-QRZb", "SERIAL-B");
            scene.platform.interruptAt = at;
            UnattendedOptions options = Yes();
            options.json = json;

            const tool::ExitCode status = scene.Run(options);

            const std::string where = "interrupt at " + std::to_string(at) + (json ? " (json)" : "");
            ASSERT_TRUE(status == 0 || status == 6) << where << ": " << tool::ExitValue(status);
            const std::string err = scene.err.str();
            if (!Contains(err, "結果: ")) {
                // Stopped during the search: nothing was listed or changed.
                EXPECT_EQ(status, 6) << where;
                EXPECT_TRUE(ReadFileBytes(a.path) == a.before && ReadFileBytes(b.path) == b.before) << where;
                continue;
            }
            bool revised[2] = {};
            int index = 0;
            for (const Installed& font : {a, b}) {
                const Bytes now = ReadFileBytes(font.path);
                revised[index] = now != font.before;
                if (revised[index]) {
                    EXPECT_EQ(FontRevisionOf(now), kNewRevision) << where;
                    EXPECT_EQ(FileSum(now), 0xB1B0AFBAu) << where;
                }
                // What the report says of the font is what is on disk.
                EXPECT_EQ(Contains(err, "改訂しました: " + font.path), revised[index]) << where << "\n" << err;
                if (status == 6) {
                    EXPECT_EQ(Contains(err, "変更していません: " + font.path), !revised[index]) << where;
                }
                if (json) {
                    EXPECT_EQ(JsonStatusOf(scene.out.str(), font.path), revised[index] ? "revised" : "untouched")
                        << where << "\n" << scene.out.str();
                }
                ++index;
            }
            const size_t revisedCount = (revised[0] ? 1 : 0) + (revised[1] ? 1 : 0);
            EXPECT_TRUE(Contains(err, "結果: 改訂 " + std::to_string(revisedCount) + "、")) << where << "\n" << err;
            // Programs see revised fonts only after a restart or a new font cache.
#ifdef _WIN32
            EXPECT_EQ(Contains(err, "システムを再起動してください"), revisedCount > 0) << where << "\n" << err;
#else
            EXPECT_EQ(Contains(err, "fc-cache -f"), revisedCount > 0) << where << "\n" << err;
#endif
            if (status == 6) {
                EXPECT_TRUE(Contains(err, "フォントの改訂を中止しました。"));
                EXPECT_FALSE(revised[1] && !revised[0]) << "fonts are revised in order";
                sawFirstDoneSecondUntouched |= revised[0] && !revised[1];
                sawStopAfterReplacing |= revised[1];
            }
            EXPECT_TRUE(scene.TempFolderEmpty()) << where;
        }
    }
    EXPECT_TRUE(sawFirstDoneSecondUntouched);
    // The stop asked for as the last font was put in place came too late.
    EXPECT_TRUE(sawStopAfterReplacing);
}

TEST(UnattendedRun, DryRunChangesNoByteAndNoFileTime) {
    Scene scene;
    const Installed a = scene.AddFont("N-QRZa", "SERIAL-A");
    const auto timeBefore = std::filesystem::last_write_time(a.path);

    EXPECT_EQ(scene.Run(DryRun()), 0) << scene.err.str();

    EXPECT_EQ(ReadFileBytes(a.path), a.before);
    EXPECT_EQ(std::filesystem::last_write_time(a.path), timeBefore);
    EXPECT_TRUE(scene.TempFolderEmpty());
}

TEST(UnattendedRun, DryRunReportsAFontThatWouldFail) {
    Scene scene;
    const Installed a = scene.AddFont("N-QRZa", "SERIAL-A", /*brokenRevision=*/true);

    EXPECT_EQ(scene.Run(DryRun()), tool::ExitCode::FontsFailed);
    EXPECT_EQ(ReadFileBytes(a.path), a.before);
    EXPECT_TRUE(scene.TempFolderEmpty());
}

TEST(UnattendedRun, ConfirmationDecidesWhetherAnythingChanges) {
    struct Case {
        bool terminal;
        std::string answer;
        tool::ExitCode expected;
    };
    for (const Case& c : {Case{false, "y\n", tool::ExitCode::NotConfirmed},
                          Case{true, "n\n", tool::ExitCode::NotConfirmed},
                          Case{true, "", tool::ExitCode::NotConfirmed},
                          Case{true, "y\n", tool::ExitCode::Success}}) {
        Scene scene;
        const Installed a = scene.AddFont("N-QRZa", "SERIAL-A");
        scene.in.str(c.answer);

        EXPECT_EQ(scene.Run(UnattendedOptions(), c.terminal), c.expected) << "terminal " << c.terminal << " answer " << c.answer;
        EXPECT_EQ(ReadFileBytes(a.path) == a.before, c.expected != tool::ExitCode::Success);
    }
}

TEST(UnattendedRun, RefusalsShowTheWizardsMessageAndChangeNothing) {
    struct Case {
        const char* what;
        void (*setUp)(FakeMachine&);
        tool::ExitCode expected;
        const char* message;
    };
    const Case cases[] = {
        {"version query fails",
         [](FakeMachine& p) { p.extendedQueryAnswers = p.basicQueryAnswers = false; },
         tool::ExitCode::VersionQueryFailed, "セットアップの初期化でエラーが発生しました。"},
        {"unsupported system", [](FakeMachine& p) { p.version = {2, 5, 2, ""}; },
         tool::ExitCode::UnsupportedSystem, "このOSはサポートしていません。"},
        {"no administrator rights", [](FakeMachine& p) { p.administrator = false; },
         tool::ExitCode::NoRights, "現在、ログオンしているユーザの権限では、改訂できません。"},
    };
    for (const Case& c : cases) {
        Scene scene;
        const Installed a = scene.AddFont("N-QRZa", "SERIAL-A");
        c.setUp(scene.platform);

        EXPECT_EQ(scene.Run(Yes()), c.expected) << c.what;
        EXPECT_TRUE(Contains(scene.err.str(), c.message)) << c.what;
        EXPECT_EQ(ReadFileBytes(a.path), a.before) << c.what;
    }
}

TEST(UnattendedRun, EmptyHostFolderAndNoFoundFontAreRefusals) {
    Scene empty;
    EXPECT_EQ(empty.Run(Yes()), tool::ExitCode::NoRevisionFiles);
    EXPECT_TRUE(Contains(empty.err.str(), "改訂元のフォントが存在しません。"));

    Scene nothingInstalled;
    nothingInstalled.AddFont("N-QRZa", "SERIAL-A");
    std::filesystem::remove_all(nothingInstalled.fontsFolder + "N-QRZa");
    // Nothing left to revise is success, and says so.
    EXPECT_EQ(nothingInstalled.Run(Yes()), tool::ExitCode::Success);
    EXPECT_TRUE(Contains(nothingInstalled.err.str(), "改訂の必要なフォントはありません。")) << nothingInstalled.err.str();
}

}  // namespace
}  // namespace kanafix::testing
