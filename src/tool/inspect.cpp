// kanafix-tool inspect [--json] FONT
//
// Reports what the system reads from an installed font: the offset table,
// every directory entry with a check of its stored checksum, the head
// table's fontRevision, the fifth name record's text and whether both
// record 13 (serial number) strings are present. A file the system cannot
// use gets one line of explanation and exit code 1; a font whose stored
// checksums do not all match gets its report and exit code 3.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "otf/byte_order.h"
#include "otf/font_view.h"
#include "otf/head_table.h"
#include "otf/limits.h"
#include "otf/name_table.h"
#include "otf/name_view.h"
#include "otf/sfnt_header.h"
#include "platform/platform.h"
#include "tool/commands.h"
#include "tool/file_problem.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

// Differs from the 1 returned for a file that cannot be used, so a caller can tell a font whose
// report was written but whose checksums differ from one that got no report.
constexpr int kExitChecksumMismatch = 3;

// One directory entry, copied out of the font view. InspectImage's view is gone by the time the
// report is printed, so nothing here may point into it.
struct TableReport {
    std::string tag;  // the 4 stored bytes
    uint32_t checkSum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t computedCheckSum = 0;
};

// Filled step by step by InspectImage. When that returns a failure text, the fields after the
// failing step still hold their defaults, so RunInspect prints the report only on success.
struct FontReport {
    otf::SfntHeader header;
    std::vector<TableReport> tables;
    uint32_t fontRevision = 0;
    size_t nameRecordCount = 0;
    // Kept apart from fifthText so that the JSON report can write null for a missing text;
    // nameRecordCount then lets FifthTextLine say why it is missing.
    bool hasFifthText = false;
    std::string fifthText;
    bool serialsPresent = false;
};

// The span borrows the string's bytes. The string must outlive its use, and the span must not be
// kept after the string changes.
std::span<const uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The checksum of the table's padded extent as the file holds it; padding
// missing at the end of the file counts as zero. The head table is summed
// with its checkSumAdjustment taken as zero, as a font's directory stores it.
uint32_t ComputedCheckSum(const otf::FontView& view, const otf::TableEntry& table) {
    const std::span<const uint8_t> bytes = view.TableWithPadding(table);
    uint32_t sum = otf::PaddedChecksum(bytes.data(), bytes.size(), table.length);
    // The entry's own length is tested, not the padded size, so padding is never taken for the
    // field. With the field at byte 8, the table must be at least 12 bytes long.
    if (table.HasTag("head") && table.length >= otf::kCheckSumAdjustmentOffset + 4) {
        // Taking the word away gives the same sum as adding it as zero, because unsigned
        // arithmetic wraps modulo 2^32. Words 1 and 0xFFFFFFFF sum to 0, and 0 minus 0xFFFFFFFF is
        // 1 again.
        sum -= otf::ReadU32(bytes.data() + otf::kCheckSumAdjustmentOffset);
    }
    return sum;
}

// Why the font view refused a font, in the console's language.
std::string ViewFaultText(const otf::FontView& view, const Console& console) {
    switch (view.fault()) {
        case otf::Fault::DirectoryPastEnd:
            return console.Text(ToolText::DirectoryPastEnd);
        case otf::Fault::TablePastEnd: {
            // The tag is four raw bytes from the file with no terminating zero, hence the explicit
            // length and the pass through PrintableText before it reaches a console.
            const std::string tag = "'" + PrintableText({view.faultEntry().tag, 4}) + "'";
            return Format(console.Text(ToolText::TablePastEnd), tag.c_str());
        }
        case otf::Fault::OutOfMemory:
            return console.Text(ToolText::FontNoMemory);
        default:  // too short, too large or another signature
            return console.Text(ToolText::NotCffFont);
    }
}

// Fills `report` from the font image; on failure returns why the font
// cannot be used.
std::string InspectImage(std::span<const uint8_t> image, FontReport& report, const Console& console) {
    // The view is read only inside this function, while the caller's image is alive; whatever the
    // report needs is copied out of it.
    otf::FontView view;
    if (!view.Parse(image)) {
        return ViewFaultText(view, console);
    }
    report.header.Fill(view.offsetTable());
    // Checksums are only recorded here. A mismatch does not stop the inspection, since RunInspect
    // judges it after the report is written.
    for (const otf::TableEntry& table : view.Records()) {
        report.tables.push_back({std::string(reinterpret_cast<const char*>(table.tag), 4), table.checkSum,
                                 table.offset, table.length, ComputedCheckSum(view, table)});
    }

    // The entry pointer decides whether the table is missing, not the returned span, so an empty
    // span alone is not reported as a missing table.
    const otf::TableEntry* headEntry = nullptr;
    const std::span<const uint8_t> headBytes = view.Find("head", &headEntry);
    if (headEntry == nullptr) {
        return console.Text(ToolText::NoHeadTable);
    }
    otf::HeadTable head;
    if (!head.Parse(headBytes)) {
        return console.Text(ToolText::HeadTooShort);
    }
    report.fontRevision = head.fontRevision;

    const otf::TableEntry* nameEntry = nullptr;
    const std::span<const uint8_t> nameBytes = view.Find("name", &nameEntry);
    if (nameEntry == nullptr) {
        return console.Text(ToolText::NoNameTable);
    }
    otf::NameView names;
    otf::NameTableRecord name;
    names.Parse(nameBytes);
    if (!name.nameTable.Fill(names)) {
        // Fill gives no reason for failing, so it is worked out here. If the view itself parsed, a
        // fault from CheckStrings means damage, and none leaves memory as the cause. If the view
        // did not parse, every fault except OutOfMemory counts as damage.
        const bool damaged = names.Ok() ? names.CheckStrings() != otf::Fault::None
                                        : names.fault() != otf::Fault::OutOfMemory;
        return console.Text(damaged ? ToolText::NameTablePastEnd : ToolText::FontNoMemory);
    }
    report.nameRecordCount = name.nameTable.records.size();
    // One byte beyond the limit, and all zero at the start, leaves room for the terminator that
    // the assignment to fifthText relies on to find the end.
    char fifth[otf::kFifthTextLimit + 1] = {};
    report.hasFifthText = name.GetFifthRecordText(fifth);
    if (report.hasFifthText) {
        report.fifthText = fifth;
    }
    // The call needs both buffers, but the serial numbers themselves are dropped on return; the
    // report keeps only whether the call succeeded.
    auto mac = std::make_unique<uint8_t[]>(otf::kSerialSize);
    auto win = std::make_unique<uint8_t[]>(otf::kSerialSize);
    report.serialsPresent = name.GetSerialNumberTexts(mac.get(), win.get());
    // An empty string means success, so each failure text above has to be non-empty or RunInspect
    // would print a half-filled report.
    return {};
}

// Picks the text or the reason for its absence. With 3 records the line says the table has 3
// records; with 5 or more, the record exists and its text was not usable. The 256 in the last
// message is written out, so it has to follow any change to the limit.
std::string FifthTextLine(const FontReport& report) {
    if (report.hasFifthText) {
        return PrintableText(AsBytes(report.fifthText));
    }
    if (report.nameRecordCount < 5) {
        return "(none: the name table has " + std::to_string(report.nameRecordCount) + " records)";
    }
    return "(none: the text is empty or 256 bytes or longer)";
}

// Writes without testing the stream, because RunInspect flushes and checks it once after either
// printer.
void PrintText(std::ostream& out, const FontReport& report) {
    const otf::SfntHeader& h = report.header;
    // 'OTTO' is fixed text, not decoded from the number, so it relies on the view refusing other
    // signatures.
    out << Format("sfntVersion        %s ('OTTO')\n", Hex32(h.sfntVersion).c_str());
    out << Format("numTables          %u\n", h.numTables);
    out << Format("searchRange        %u\n", h.searchRange);
    out << Format("entrySelector      %u\n", h.entrySelector);
    out << Format("rangeShift         %u\n", h.rangeShift);
    // The column widths are repeated in the row format below, and the two have to change together.
    out << Format("\n%-8s  %-10s  %10s  %10s  %s\n", "tag", "checksum", "offset", "length", "stored checksum");
    for (const TableReport& t : report.tables) {
        const std::string tag = "'" + PrintableText(AsBytes(t.tag)) + "'";
        const std::string verdict = t.checkSum == t.computedCheckSum
                                        ? "matches"
                                        : "does not match (computed " + Hex32(t.computedCheckSum) + ")";
        out << Format("%-8s  %s  %10u  %10u  %s\n", tag.c_str(), Hex32(t.checkSum).c_str(), t.offset,
                    t.length, verdict.c_str());
    }
    out << Format("\nhead fontRevision  %s\n", FixedWithHex(report.fontRevision).c_str());
    out << Format("fifth name record  %s\n", FifthTextLine(report).c_str());
    out << Format("record 13 strings  %s\n", report.serialsPresent ? "both present" : "not both present");
}

// Takes the path as given, not the printable form used in messages, and leaves the escaping to
// JsonString. That function also supplies the quotes, as the formats have none around its results.
void PrintJson(std::ostream& out, const std::string& path, const FontReport& report) {
    const otf::SfntHeader& h = report.header;
    out << Format("{\n  \"file\": %s,\n", JsonString(path).c_str());
    out << Format("  \"sfntVersion\": %u,\n  \"numTables\": %u,\n  \"searchRange\": %u,\n"
                "  \"entrySelector\": %u,\n  \"rangeShift\": %u,\n",
                h.sfntVersion, h.numTables, h.searchRange, h.entrySelector, h.rangeShift);
    out << Format("  \"tables\": [");
    for (size_t i = 0; i < report.tables.size(); ++i) {
        const TableReport& t = report.tables[i];
        // The comma goes before every entry except the first, so the last one is not followed by a
        // comma, which JSON forbids.
        out << Format("%s\n    {\"tag\": %s, \"checkSum\": %u, \"offset\": %u, \"length\": %u, "
                    "\"computedCheckSum\": %u, \"checkSumMatches\": %s}",
                    i == 0 ? "" : ",", JsonString(AsBytes(t.tag)).c_str(), t.checkSum, t.offset,
                    t.length, t.computedCheckSum, t.checkSum == t.computedCheckSum ? "true" : "false");
    }
    // An empty list closes on the same line as [], a filled one on a line of its own.
    out << Format("%s],\n", report.tables.empty() ? "" : "\n  ");
    // The raw and hex forms carry the exact 32 bits; the value is the same number read as 16.16
    // fixed point, where raw 98304 (0x00018000) is 1.5.
    out << Format("  \"fontRevision\": {\"raw\": %u, \"hex\": \"%s\", \"value\": %s},\n",
                report.fontRevision, Hex32(report.fontRevision).c_str(),
                FixedDecimal(report.fontRevision).c_str());
    // The null stands without quotes, so a reader can tell it from a font whose text is the word
    // null. The temporary string lives until the statement ends, which keeps its c_str() valid
    // during Format.
    out << Format("  \"fifthNameRecord\": %s,\n",
                report.hasFifthText ? JsonString(report.fifthText).c_str() : "null");
    out << Format("  \"serialNumbersPresent\": %s\n}\n", report.serialsPresent ? "true" : "false");
}

// The tables whose stored checksum differs from the computed one.
std::vector<std::string> MismatchedTables(const FontReport& report) {
    std::vector<std::string> tags;
    for (const TableReport& t : report.tables) {
        if (t.checkSum != t.computedCheckSum) {
            tags.push_back(PrintableText(AsBytes(t.tag)));
        }
    }
    return tags;
}

}  // namespace

int RunInspect(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed("inspect");
    if (args.operands.size() != 1) {
        return UsageError(command, console, console.Text(ToolText::GiveOneFont));
    }
    const std::string& path = args.operands[0];
    const std::string shownPath = PrintableText(AsBytes(path));

    std::vector<uint8_t> image;
    const platform::FileStatus status = platform::Files().ReadWholeFile(path, image, otf::kLargestFile);
    // The size limit is worded here because ReadProblem only looks at the path again and does not
    // know which limit was applied.
    if (status != platform::FileStatus::Ok) {
        PrintError(console, command.name,
                   "'" + shownPath + "': " +
                       (status == platform::FileStatus::TooLarge
                            ? std::string(console.Text(ToolText::TooLargeForFont))
                            : ReadProblem(console, path)));
        return 1;
    }
    FontReport report;
    const std::string failure = InspectImage(image, report, console);
    if (!failure.empty()) {
        PrintError(console, command.name, "'" + shownPath + "': " + failure);
        return 1;
    }
    if (args.Has("json")) {
        PrintJson(console.out, path, report);
    } else {
        PrintText(console.out, report);
    }
    // Buffered output may fail only when it is written out, for example on a full disk. Testing
    // the stream without flushing first could miss that and return success.
    console.out.flush();
    if (!console.out) {
        PrintError(console, command.name, console.Text(ToolText::CannotWriteReport));
        return 1;
    }
    // Comes after the report, so a font with wrong checksums still gets the whole report on the
    // output before the error line and exit code.
    const std::vector<std::string> mismatched = MismatchedTables(report);
    if (!mismatched.empty()) {
        std::string list;
        for (const std::string& tag : mismatched) {
            // Each tag is quoted and all but the first get a leading comma: head and name become
            // 'head', 'name'.
            list += (list.empty() ? "'" : ", '") + tag + "'";
        }
        PrintError(console, command.name,
                   "'" + shownPath + "': " +
                       console.Text(ToolText::ChecksumMismatch) + list);
        return kExitChecksumMismatch;
    }
    return 0;
}

}  // namespace kanafix::tool
