// kanafix-tool inspect [--json] FONT
//
// Reports what the system reads from an installed font: the offset table,
// every directory entry with a check of its stored checksum, the head
// table's fontRevision, the fifth name record's text and whether both
// record 13 (serial number) strings are present, and the font-wide
// head.checkSumAdjustment against the one computed. A file the system cannot
// use gets one line of explanation and exit code 1; a font whose stored
// checksums (the tables' or the font-wide one) do not all match gets its
// report and exit code 3.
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
#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "platform/platform.h"
#include "tool/commands/commands.h"
#include "tool/report/file_problem.h"
#include "tool/report/json_report.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

struct TableReport {
    std::string tag;  // the 4 stored bytes
    uint32_t checkSum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t computedCheckSum = 0;
};

struct FontReport {
    otf::SfntHeader header;
    std::vector<TableReport> tables;
    uint32_t fontRevision = 0;
    size_t nameRecordCount = 0;
    bool hasFifthText = false;
    std::string fifthText;
    bool serialsPresent = false;
    uint32_t checkSumAdjustment = 0;  // as stored
    uint32_t computedAdjustment = 0;  // what it must be for the file as it is
};

std::span<const uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The checksum of the table's padded extent as the file holds it; padding
// missing at the end of the file counts as zero. The head table is summed
// with its checkSumAdjustment taken as zero, as a font's directory stores it.
uint32_t ComputedCheckSum(const otf::FontView& view, const otf::TableRecord& table) {
    const std::span<const uint8_t> bytes = view.TableWithPadding(table);
    uint32_t sum = otf::PaddedChecksum(bytes.data(), bytes.size(), table.length);
    if (table.HasTag("head") && table.length >= otf::kCheckSumAdjustmentOffset + 4) {
        sum -= otf::ReadU32(bytes.data() + otf::kCheckSumAdjustmentOffset);
    }
    return sum;
}

// The checkSumAdjustment the font must store: the magic number less the sum
// of the whole file's words, taken with the stored adjustment as zero. The
// word is zeroed in a copy: a head table off the 4-byte grid would make
// subtracting it from the sum wrong.
uint32_t ComputedAdjustment(std::span<const uint8_t> image, const otf::TableRecord& head) {
    std::vector<uint8_t> copy(image.begin(), image.end());
    const uint64_t at = uint64_t{head.offset} + otf::kCheckSumAdjustmentOffset;
    if (at + 4 <= copy.size()) {
        std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(at), 4, uint8_t{0});
    }
    return otf::kChecksumMagic - otf::PaddedChecksum(copy);
}

// Why the font view refused a font, in the console's language.
std::string ViewFaultText(const otf::FontView& view, const Console& console) {
    switch (view.fault()) {
        case otf::Fault::DirectoryPastEnd:
            return console.Text(ToolText::DirectoryPastEnd);
        case otf::Fault::TablePastEnd: {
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
    otf::FontView view;
    if (!view.Parse(image)) {
        return ViewFaultText(view, console);
    }
    report.header = view.header();
    for (const otf::TableRecord& table : view.Records()) {
        report.tables.push_back({std::string(reinterpret_cast<const char*>(table.tag), 4), table.checkSum,
                                 table.offset, table.length, ComputedCheckSum(view, table)});
    }

    const otf::TableRecord* headEntry = nullptr;
    const std::span<const uint8_t> headBytes = view.Find("head", &headEntry);
    if (headEntry == nullptr) {
        return console.Text(ToolText::NoHeadTable);
    }
    otf::HeadTable head;
    if (!head.Parse(headBytes)) {
        return console.Text(ToolText::HeadTooShort);
    }
    report.fontRevision = head.fontRevision;
    report.checkSumAdjustment = head.checkSumAdjustment;
    report.computedAdjustment = ComputedAdjustment(image, *headEntry);

    const otf::TableRecord* nameEntry = nullptr;
    const std::span<const uint8_t> nameBytes = view.Find("name", &nameEntry);
    if (nameEntry == nullptr) {
        return console.Text(ToolText::NoNameTable);
    }
    otf::NameTable names;
    names.Parse(nameBytes);
    if (!names.Ok() || names.CheckStrings() != otf::Fault::None) {
        const bool damaged = names.Ok() ? names.CheckStrings() != otf::Fault::None
                                        : names.fault() != otf::Fault::OutOfMemory;
        return console.Text(damaged ? ToolText::NameTablePastEnd : ToolText::FontNoMemory);
    }
    report.nameRecordCount = names.Records().size();
    char fifth[otf::kFifthTextLimit + 1] = {};
    report.hasFifthText = names.GetFifthRecordText(fifth);
    if (report.hasFifthText) {
        report.fifthText = fifth;
    }
    auto mac = std::make_unique<uint8_t[]>(otf::kSerialSize);
    auto win = std::make_unique<uint8_t[]>(otf::kSerialSize);
    report.serialsPresent = names.GetSerialNumberTexts(mac.get(), win.get());
    return {};
}

std::string FifthTextLine(const FontReport& report) {
    if (report.hasFifthText) {
        return PrintableText(AsBytes(report.fifthText));
    }
    if (report.nameRecordCount < 5) {
        return "(none: the name table has " + std::to_string(report.nameRecordCount) + " records)";
    }
    return "(none: the text is empty or 256 bytes or longer)";
}

void PrintText(std::ostream& out, const FontReport& report) {
    const otf::SfntHeader& h = report.header;
    out << Format("sfntVersion        %s ('OTTO')\n", Hex32(h.sfntVersion).c_str());
    out << Format("numTables          %u\n", h.numTables);
    out << Format("searchRange        %u\n", h.searchRange);
    out << Format("entrySelector      %u\n", h.entrySelector);
    out << Format("rangeShift         %u\n", h.rangeShift);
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
    out << Format("checkSumAdjustment %s  %s\n", Hex32(report.checkSumAdjustment).c_str(),
                  report.checkSumAdjustment == report.computedAdjustment
                      ? "matches"
                      : ("does not match (computed " + Hex32(report.computedAdjustment) + ")").c_str());
    out << Format("fifth name record  %s\n", FifthTextLine(report).c_str());
    out << Format("record 13 strings  %s\n", report.serialsPresent ? "both present" : "not both present");
}

// inspect's own facts as the JSON report's "inspect" object.
std::string InspectJson(const FontReport& report) {
    const otf::SfntHeader& h = report.header;
    std::string text = Format("{\"sfntVersion\": %u, \"numTables\": %u, \"searchRange\": %u, "
                              "\"entrySelector\": %u, \"rangeShift\": %u, \"tables\": [",
                              h.sfntVersion, h.numTables, h.searchRange, h.entrySelector, h.rangeShift);
    for (size_t i = 0; i < report.tables.size(); ++i) {
        const TableReport& t = report.tables[i];
        text += Format("%s\n      {\"tag\": %s, \"checkSum\": %u, \"offset\": %u, \"length\": %u, "
                       "\"computedCheckSum\": %u, \"checkSumMatches\": %s}",
                       i == 0 ? "" : ",", JsonString(AsBytes(t.tag)).c_str(), t.checkSum, t.offset, t.length,
                       t.computedCheckSum, t.checkSum == t.computedCheckSum ? "true" : "false");
    }
    text += report.tables.empty() ? "]" : "\n    ]";
    text += Format(", \"checkSumAdjustment\": {\"stored\": %u, \"computed\": %u, \"matches\": %s}",
                   report.checkSumAdjustment, report.computedAdjustment,
                   report.checkSumAdjustment == report.computedAdjustment ? "true" : "false");
    text += Format(", \"fifthNameRecord\": %s, \"serialNumbersPresent\": %s}",
                   report.hasFifthText ? JsonString(report.fifthText).c_str() : "null",
                   report.serialsPresent ? "true" : "false");
    return text;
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

ExitCode RunInspect(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed("inspect");
    if (args.operands.size() != 1) {
        return UsageError(command, console, console.Text(ToolText::GiveOneFont));
    }
    const std::string& path = args.operands[0];
    const std::string shownPath = PrintableText(AsBytes(path));
    // The font's line of a JSON report; its status is "unusable" until the
    // font has been read.
    JsonFont* json = nullptr;
    if (console.json != nullptr) {
        json = &console.json->fonts.emplace_back();
        json->path = path;
        json->status = "unusable";
    }
    const auto unusable = [&](const std::string& reason) {
        if (json != nullptr) {
            json->reason = reason;
        }
        PrintError(console, command.name, "'" + shownPath + "': " + reason);
        return ExitCode::FontUnusable;
    };

    std::vector<uint8_t> image;
    const platform::FileStatus status = platform::Files().ReadWholeFile(path, image, otf::kLargestFile);
    if (status != platform::FileStatus::Ok) {
        return unusable(status == platform::FileStatus::TooLarge ? std::string(console.Text(ToolText::TooLargeForFont))
                                                                 : ReadProblem(console, path));
    }
    FontReport report;
    const std::string failure = InspectImage(image, report, console);
    if (!failure.empty()) {
        return unusable(failure);
    }
    // The problems found, each one line: the tables whose stored checksum
    // differs, and the font-wide adjustment.
    std::vector<std::string> problems;
    const std::vector<std::string> mismatched = MismatchedTables(report);
    if (!mismatched.empty()) {
        std::string list;
        for (const std::string& tag : mismatched) {
            list += (list.empty() ? "'" : ", '") + tag + "'";
        }
        problems.push_back(console.Text(ToolText::ChecksumMismatch) + list);
    }
    if (report.checkSumAdjustment != report.computedAdjustment) {
        problems.push_back(Format(console.Text(ToolText::CheckSumAdjustmentMismatch),
                                  Hex32(report.checkSumAdjustment).c_str(), Hex32(report.computedAdjustment).c_str()));
    }
    if (json != nullptr) {
        json->status = problems.empty() ? "inspected" : "checksum-mismatch";
        if (report.hasFifthText) {
            json->fontName = report.fifthText;
        }
        json->fontRevision = report.fontRevision;
        if (!problems.empty()) {
            std::string reason;
            for (const std::string& problem : problems) {
                reason += (reason.empty() ? "" : "; ") + problem;
            }
            json->reason = reason;
        }
        console.json->inspect = InspectJson(report);
    } else {
        PrintText(console.out, report);
        console.out.flush();
        if (!console.out) {
            PrintError(console, command.name, console.Text(ToolText::CannotWriteReport));
            return ExitCode::FontUnusable;
        }
    }
    for (const std::string& problem : problems) {
        PrintError(console, command.name, "'" + shownPath + "': " + problem);
    }
    return problems.empty() ? ExitCode::Success : ExitCode::ChecksumMismatch;
}

}  // namespace kanafix::tool
