// The end of a run as the report tells it: each failed font's message, the
// failing step and the system's reason as it fails, the fonts a stop left
// as they were, the result line last, and the same in the JSON object.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tool/console.h"
#include "tool/report/run_report.h"
#include "tool/tool_runner.h"

namespace kanafix::tool {
namespace {

// What makes programs use the revised fonts, on this system.
#ifdef _WIN32
constexpr char kRestartAdvice[] = "Restart the system so that programs use the revised fonts.";
#else
constexpr char kRestartAdvice[] = "Restart the system, or run 'fc-cache -f', so that programs use the revised fonts.";
#endif

// The streams a report writes to, and the console over them (not a terminal).
struct ReportStreams {
    explicit ReportStreams(Language language) : console{in, out, err, false, false, language, {}} {}
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Console console;
};

TEST(RunReport, AFailedFontIsToldAsItFailsAndAStopLeavesTheRestAsTheyWere) {
    ReportStreams streams(Language::English);
    auto& [in, out, err, console] = streams;
    UnattendedOptions options;
    options.json = true;
    RunReport report(console, options);
    for (const char* path : {"/fonts/N-QRZa.otf", "/fonts/N-QRZb.otf", "/fonts/N-QRZc.otf", "/fonts/N-QRZd.otf"}) {
        report.AddFound(path, nullptr);
    }
    report.Done(0, 0);
    report.Done(1, 2, {platform::FileStep::WriteNewFontFile, "No space left on device"});
    report.FontFailed(1, "Making the new font file (/fonts/N-QRZb.otf) failed.", "");
    report.Done(2, 0);
    report.Done(3, 6);

    EXPECT_EQ(report.Finish(6, "The font revision was stopped."), 6);
    EXPECT_EQ(err.str(),
              "revised: /fonts/N-QRZa.otf\n"
              "failed: /fonts/N-QRZb.otf\n"
              "kanafix-tool: revise: Making the new font file (/fonts/N-QRZb.otf) failed.\n"
              "The step that failed: write the new font file (No space left on device)\n"
              "revised: /fonts/N-QRZc.otf\n"
              "The font revision was stopped.\n"
              "left as it was: /fonts/N-QRZd.otf\n"
              "The fonts listed as revised stay revised; the others were left as they were.\n"
              "No restart was requested. " + std::string(kRestartAdvice) +
              "\nResult: 2 revised, 1 left untouched, 1 failed.\n");
    const std::string json = out.str();
    EXPECT_NE(json.find("\"path\": \"/fonts/N-QRZb.otf\", \"fontName\": null, \"fontRevision\": null, "
                        "\"revisedFontRevision\": null, \"status\": \"failed\", \"code\": 2, "
                        "\"failedStep\": \"write the new font file\", \"reason\": \"No space left on device\", "
                        "\"patchedTables\": null, \"verifies\": null, \"output\": null, \"verified\": false, "
                        "\"keptCopy\": null}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"status\": \"untouched\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"result\": {\"exitCode\": 6, \"message\": \"The font revision was stopped.\", "
                        "\"found\": 4, \"revised\": 2, \"wouldRevise\": null, \"untouched\": 1, \"failed\": 1"),
              std::string::npos)
        << json;
}

// Whatever was not revised or not looked at decides the exit code of a run
// that went on to its end: failed fonts (24) before skipped fonts (21)
// before things that could not be read (20).
TEST(RunReport, FailedSkippedAndUnreadThingsGiveTheirExitCodes) {
    struct Case {
        bool skipped, unreadable, folderNotSearched;
        bool failed = false;  // the first font
        int exitCode;
    };
    const Case cases[] = {
        {false, false, false, false, 0}, {false, true, false, false, 20}, {false, false, true, false, 20},
        {true, false, false, false, 21}, {true, true, true, false, 21},  {false, false, false, true, 24},
        {true, true, true, true, 24},
    };
    for (const Case& c : cases) {
        ReportStreams streams(Language::English);
        auto& [in, out, err, console] = streams;
        UnattendedOptions options;
        options.json = true;
        RunReport report(console, options);
        report.AddFound("/fonts/N-QRZa.otf", nullptr);
        report.AddFound("/home/user/N-QRZa.otf", nullptr);
        if (c.unreadable) {
            report.AddUnreadable("/home/user/x/N-QRZa.otf", "Input/output error");
        }
        if (c.folderNotSearched) {
            report.AddUnsearched("/home/user/deep/", "it lies deeper than the search goes");
        }
        report.Done(0, c.failed ? 1 : 0);
        if (c.failed) {
            report.FontFailed(0, "The installed font (/fonts/N-QRZa.otf) does not fit its revision file: its table "
                                 "count differs from the font's.",
                              "its table count differs from the font's");
        }
        if (c.skipped) {
            report.Skipped(1, "it could not be opened after the search");
        } else {
            report.Done(1, 0);
        }
        EXPECT_EQ(report.Finish(c.failed ? 1 : 0, ""), c.exitCode) << err.str();
        EXPECT_NE(out.str().find("\"skipped\": " + std::to_string(c.skipped ? 1 : 0) + ", \"pendingRestart\": 0"),
                  std::string::npos)
            << out.str();
        EXPECT_EQ(err.str().find("revised successfully") != std::string::npos, !c.skipped && !c.failed) << err.str();
        if (c.failed) {
            EXPECT_NE(out.str().find("\"status\": \"failed\", \"code\": 1, \"failedStep\": null, "
                                     "\"reason\": \"its table count differs from the font's\""),
                      std::string::npos)
                << out.str();
        }
    }
}

// A font held open is revised only at the next restart: it gets its own
// line and JSON status, the run still succeeds, and the closing statement
// asks for the restart; a font whose revised copy already waits is counted
// with it.
TEST(RunReport, AFontReplacedAtTheNextRestartIsToldApartAndAsksForTheRestart) {
    ReportStreams streams(Language::English);
    auto& [in, out, err, console] = streams;
    UnattendedOptions options;
    options.json = true;
    RunReport report(console, options);
    report.AddFound("/fonts/N-QRZa.otf", nullptr);
    report.AddFound("/fonts/N-QRZb.otf", nullptr);
    report.AddReplacedAtRestart("/fonts/N-QRZc.otf", "N-QRZc");
    report.Done(0, 0);
    report.Done(1, 0, {}, true);

    EXPECT_EQ(report.Finish(0, ""), 0);
    EXPECT_EQ(err.str(),
              "revised: /fonts/N-QRZa.otf\n"
              "replaced at the next restart (the font is in use): /fonts/N-QRZb.otf\n"
              "waiting for the restart: /fonts/N-QRZc.otf (its revised copy replaces it at the next restart)\n"
              "The Torivane fonts were revised successfully.\n"
              "2 font(s) in use are replaced by their revised copies when the system restarts: a restart is "
              "needed.\n"
              "Result: 1 revised, 1 replaced at the next restart, 0 left untouched, 0 failed.\n");
    const std::string json = out.str();
    EXPECT_NE(json.find("\"path\": \"/fonts/N-QRZb.otf\", \"fontName\": null, \"fontRevision\": null, "
                        "\"revisedFontRevision\": null, \"status\": \"pending-restart\", \"code\": 0, "
                        "\"failedStep\": null, \"reason\": null"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"path\": \"/fonts/N-QRZc.otf\", \"fontName\": \"N-QRZc\", \"fontRevision\": null, "
                        "\"revisedFontRevision\": null, \"status\": \"pending-restart\", \"code\": null,"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"result\": {\"exitCode\": 0, \"message\": null, \"found\": 2, \"revised\": 1, \"wouldRevise\": null, "
                        "\"untouched\": 0, \"failed\": 0, \"skipped\": 0, \"pendingRestart\": 2, \"restored\": null}"),
              std::string::npos)
        << json;
}

// The step and the engine's own reason follow the message's language; the
// JSON keeps the engine's words, which scripts match.
TEST(RunReport, TheFailedStepIsNamedInTheMessagesLanguage) {
    ReportStreams streams(Language::Japanese);
    auto& [in, out, err, console] = streams;
    UnattendedOptions options;
    options.json = true;
    options.quiet = true;
    RunReport report(console, options);
    report.AddFound("/fonts/N-QRZa.otf", nullptr);
    report.AddFound("/fonts/N-QRZb.otf", nullptr);
    report.AddFound("/fonts/N-QRZc.otf", nullptr);
    report.Done(0, 2, {platform::FileStep::ReplaceFontFile, "", platform::FileError::None, platform::FileReason::FontReadOnly});
    report.FontFailed(0, "", "");
    report.Done(1, 2, {platform::FileStep::PutNewFileInPlace, "a system reason"});
    report.FontFailed(1, "", "");
    // A reason that names a folder has it filled in, in both outputs.
    report.Done(2, 2, {platform::FileStep::OpenBackupFolder, "", platform::FileError::None,
                       platform::FileReason::BackupRunFolderOpenToOthers, "kanafix-run-1"});
    report.FontFailed(2, "", "");

    EXPECT_EQ(report.Finish(3, ""), 24);
    EXPECT_NE(err.str().find("'kanafix-run-1': 他のユーザーも変更できます"), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("\"reason\": \"'kanafix-run-1': other users may change it\""), std::string::npos)
        << out.str();
    EXPECT_NE(err.str().find("失敗した処理: フォントファイルを置き換える（フォントファイルが読み取り専用です）\n"),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("失敗した処理: 新しいファイルを所定の場所に置く（a system reason）\n"), std::string::npos)
        << err.str();
    EXPECT_NE(out.str().find("\"failedStep\": \"replace the font file\", \"reason\": \"the font file is read-only\""),
              std::string::npos)
        << out.str();
}

}  // namespace
}  // namespace kanafix::tool
