// kanafix-tool probe [--json] REVISION
//
// Reports the target font name and version limit of a revision file, as the
// catalogue reads them, after checking that the whole file can be read the
// way the engine reads it. Anything else gets one line of explanation and
// exit code 1.
#include <algorithm>
#include <ostream>
#include <string>

#include "platform/platform.h"
#include "revise/revision_file.h"
#include "tool/commands/commands.h"
#include "tool/report/file_problem.h"
#include "tool/report/json_report.h"
#include "tool/report/revision_fault_text.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

// A probe goes through two reads: RunProbe takes the font name and version limit from the header
// alone, then reads the whole file into a second RevisionFile, and reports only when both succeed.
// ProbeFailure words a refusal by the first read and RevisionFaultText one by the second. Both end
// in Fail, which records the file in the JSON report when there is one, prints the error line
// either way and returns FontUnusable.
ExitCode Fail(Console& console, const std::string& path, const std::string& reason) {
    if (console.json != nullptr) {
        JsonRevisionFile& file = console.json->revisionFiles.emplace_back();
        file.path = path;
        file.status = "unreadable";
        file.reason = reason;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(path.data());
    PrintError(console, "probe", "'" + PrintableText({bytes, path.size()}) + "': " + reason);
    return ExitCode::FontUnusable;
}

// Why the header probe refused the file.
std::string ProbeFailure(Console& console, revise::ProbeResult result, const revise::RevisionFile& probe,
                         const platform::FileFailure& failure, const std::string& path) {
    switch (result) {
        case revise::ProbeResult::TooLarge:
            // The shift turns bytes into whole MiB, rounding down: 3145728 >> 20 gives 3.
            return Format(console.Text(ToolText::TooLargeForRevisionFile),
                          static_cast<unsigned long long>(revise::kLargestRevisionFile >> 20));
        case revise::ProbeResult::Unreadable:
            // The failure recorded during the probe comes first; the path is asked about again
            // only when none was recorded.
            return failure.error != platform::FileError::None ? ErrorText(console, failure) : ReadProblem(console, path);
        default:
            break;
    }
    // Length is tested before the magic is blamed, so a file too short to hold a header is
    // reported as short.
    if (static_cast<uint64_t>(probe.fileLength) < revise::kRevisionHeaderSize) {
        return console.Text(ToolText::NotRevisionFileShort);
    }
    return console.Text(ToolText::NotRevisionFileMagic);
}

}  // namespace

ExitCode RunProbe(const ParsedArguments& args, Console& console) {
    if (args.operands.size() != 1) {
        return UsageError(CommandNamed("probe"), console, console.Text(ToolText::GiveOneRevisionFile));
    }
    const std::string& path = args.operands[0];

    char name[revise::kFontNameSize + 1] = {};
    uint32_t limit = 0;
    revise::RevisionFile header;
    platform::FileFailure failure;
    const revise::ProbeResult probed = header.ProbeHeader(path, name, limit, failure);
    if (probed != revise::ProbeResult::Ok) {
        return Fail(console, path, ProbeFailure(console, probed, header, failure, path));
    }
    revise::RevisionFile whole;
    // A good header says nothing about the rest of the file, so nothing is reported until this
    // read succeeds; it also supplies the table count and new font length.
    if (!whole.Read(path)) {
        return Fail(console, path, RevisionFaultText(console, whole.fault));
    }

    const auto* nameBytes = reinterpret_cast<const uint8_t*>(name);
    // The search stops at kFontNameSize, so a name that fills the field without a zero byte keeps
    // its full length, while "Abc" followed by a zero gives 3.
    const size_t nameLength = std::find(name, name + revise::kFontNameSize, '\0') - name;
    // With JSON the entry is the whole result, and nothing is written to console.out here.
    if (console.json != nullptr) {
        JsonRevisionFile& file = console.json->revisionFiles.emplace_back();
        file.path = path;
        file.fontName = std::string(name, nameLength);
        file.versionLimit = limit;
        file.tableCount = whole.tableCount;
        file.newFontLength = whole.newFontLength;
        file.status = "readable";
        return ExitCode::Success;
    }
    std::ostream& out = console.out;
    out << "font name      " << PrintableText({nameBytes, nameLength}) << "\n"
        << "version limit  " << FixedWithHex(limit) << "\n"
        << "tables         " << static_cast<unsigned>(whole.tableCount) << "\n"
        << "new font size  " << whole.newFontLength << " bytes\n";
    // Flushing before the test brings out errors still hidden by buffering; otherwise a full disk
    // could end in Success.
    out.flush();
    if (!out) {
        PrintError(console, "probe", console.Text(ToolText::CannotWriteReport));
        return ExitCode::FontUnusable;
    }
    return ExitCode::Success;
}

}  // namespace kanafix::tool
