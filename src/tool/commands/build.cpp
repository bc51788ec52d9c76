// kanafix-tool build -o REVISION [--name TEXT] [--limit X.Y|0xHEX] OLD NEW
//
// Makes the revision file that turns the installed font OLD into the revised
// font NEW. The file is written only once the engine's own code has turned
// OLD into NEW with it; any problem gives one message and exit code 1, and
// no file. A revision that would never settle is refused the same way unless
// --force is given: one whose NEW still passes its own limit (revise would
// apply it again on every run), or one between two different fonts (the
// fifth name records of OLD and NEW differ). A warning says when the catalogue would not pick the file up for
// OLD: its name must start with the prefix, and its name with the last
// extension replaced by ".otf" must be OLD's file name.
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "otf/font_view.h"
#include "otf/head_table.h"
#include "otf/limits.h"
#include "otf/name_table.h"
#include "otf/name_table.h"
#include "platform/platform.h"
#include "revise/revision_builder.h"
#include "tool/commands/commands.h"
#include "tool/report/file_problem.h"
#include "tool/report/json_report.h"
#include "tool/same_file.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

struct BuildArguments {
    std::vector<std::string> fonts;
    std::string output;
    std::optional<std::string> name;
    std::optional<uint32_t> limit;
};

// "X.Y" in decimal (2.5 is 0x00028000; the fraction rounded to 1/65536) or
// "0xHEX" with 1 to 8 digits.
std::optional<uint32_t> ParseLimit(const std::string& text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (text.size() > 10) {
            return std::nullopt;
        }
        uint32_t value = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        return value;
    }
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    const auto allDigits = [](const std::string& s) {
        return s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (whole.empty() || whole.size() > 5 || !allDigits(whole) || fraction.size() > 9 ||
        !allDigits(fraction) || (dot != std::string::npos && fraction.empty())) {
        return std::nullopt;
    }
    uint64_t integer = std::stoull(whole);
    uint64_t numerator = fraction.empty() ? 0 : std::stoull(fraction);
    uint64_t denominator = 1;
    for (size_t i = 0; i < fraction.size(); ++i) {
        denominator *= 10;
    }
    const uint64_t value = (integer << 16) + (numerator * 65536 + denominator / 2) / denominator;
    if (value > 0xFFFFFFFFULL) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Why the catalogue would not take `revisionPath` as the revision file of
// the font `oldPath`; empty when it would.
std::string NamingProblem(const Console& console, const std::string& revisionPath,
                          const std::string& oldPath) {
    const std::string name = FileNameOf(revisionPath);
    if (!catalog::HasFilePrefix(name.data(), name.size())) {
        return Format(console.Text(ToolText::CatalogueNamesOnly), catalog::kFilePrefix);
    }
    const size_t dot = name.rfind('.');
    const std::string target = name.substr(0, dot) + ".otf";
    if (target != FileNameOf(oldPath)) {
        return Format(console.Text(ToolText::WrongFontName), PrintableText(target).c_str(),
                      PrintableText(FileNameOf(oldPath)).c_str());
    }
    return {};
}

// What the refusals compare: a font's head fontRevision and the text of its
// fifth name record (each only when the font has it).
struct FontIdentity {
    std::optional<uint32_t> fontRevision;
    std::optional<std::string> fifthName;
};

FontIdentity IdentityOf(const std::vector<uint8_t>& bytes) {
    FontIdentity identity;
    otf::FontView view;
    if (!view.Parse(bytes)) {
        return identity;
    }
    otf::HeadTable head;
    if (const std::span<const uint8_t> headBytes = view.Find("head", nullptr); head.Parse(headBytes)) {
        identity.fontRevision = head.fontRevision;
    }
    const otf::TableRecord* nameEntry = nullptr;
    const std::span<const uint8_t> nameBytes = view.Find("name", &nameEntry);
    otf::NameTable names;
    names.Parse(nameBytes);
    char fifth[otf::kFifthTextLimit + 1] = {};
    if (nameEntry != nullptr && names.GetFifthRecordText(fifth)) {
        identity.fifthName = fifth;
    }
    return identity;
}

// Why the revision would never settle; empty when it would. The engine's own
// test decides which fonts a revision applies to: the fifth name record and
// a fontRevision at or below the limit.
std::string SettlingProblem(const Console& console, const std::vector<uint8_t>& oldFont,
                            const std::vector<uint8_t>& newFont, uint32_t limit) {
    const FontIdentity oldIdentity = IdentityOf(oldFont);
    const FontIdentity newIdentity = IdentityOf(newFont);
    if (oldIdentity.fifthName != newIdentity.fifthName) {
        return Format(console.Text(ToolText::BuildFontNamesDiffer),
                      PrintableText(oldIdentity.fifthName.value_or("")).c_str(),
                      PrintableText(newIdentity.fifthName.value_or("")).c_str());
    }
    if (newIdentity.fontRevision && *newIdentity.fontRevision <= limit) {
        return Format(console.Text(ToolText::BuildNewNotAboveLimit), FixedDecimal(*newIdentity.fontRevision).c_str(),
                      FixedDecimal(limit).c_str());
    }
    return {};
}

bool ReadFont(Console& console, const std::string& path, std::vector<uint8_t>& bytes) {
    const platform::FileStatus status = platform::Files().ReadWholeFile(path, bytes, otf::kLargestFile);
    if (status != platform::FileStatus::Ok) {
        PrintError(console, "build",
                   Format(console.Text(ToolText::CannotReadFile), PrintableText(path).c_str(),
                          status == platform::FileStatus::TooLarge ? console.Text(ToolText::TwoGiBOrLarger)
                                                                   : ReadProblem(console, path).c_str()));
        return false;
    }
    return true;
}

}  // namespace

ExitCode RunBuild(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed("build");
    BuildArguments parsed;
    parsed.fonts = args.operands;
    parsed.output = args.Value("output").value_or("");
    parsed.name = args.Value("name");
    if (const std::optional<std::string> limit = args.Value("limit")) {
        parsed.limit = ParseLimit(*limit);
        if (!parsed.limit) {
            return UsageError(command, console,
                              Format(console.Text(ToolText::LimitNeedsVersion), PrintableText(*limit).c_str()));
        }
    }
    if (parsed.fonts.size() != 2 || parsed.output.empty()) {
        return UsageError(command, console, console.Text(ToolText::GiveBuildFiles));
    }
    const std::string& oldPath = parsed.fonts[0];
    const std::string& newPath = parsed.fonts[1];
    if (SameFile(parsed.output, oldPath) || SameFile(parsed.output, newPath)) {
        PrintError(console, command.name,
                   Format(console.Text(ToolText::OutputWouldReplaceFont), PrintableText(parsed.output).c_str()));
        return ExitCode::FontUnusable;
    }

    std::vector<uint8_t> oldFont;
    std::vector<uint8_t> newFont;
    if (!ReadFont(console, oldPath, oldFont) || !ReadFont(console, newPath, newFont)) {
        return ExitCode::FontUnusable;
    }
    revise::BuildOptions options;
    options.fontName = parsed.name;
    options.versionLimit = parsed.limit;
    revise::BuildResult result;
    revise::BuildFault fault;
    if (!revise::BuildRevision(oldFont, newFont, options, result, fault)) {
        PrintError(console, command.name, revise::BuildFaultMessage(fault, oldPath, newPath, console.language));
        return ExitCode::FontUnusable;
    }
    const std::string settling = SettlingProblem(console, oldFont, newFont, result.versionLimit);
    if (!settling.empty()) {
        if (!args.Has("force")) {
            PrintError(console, command.name, settling + console.Text(ToolText::BuildForceHint));
            return ExitCode::FontUnusable;
        }
        PrintError(console, command.name, std::string(console.Text(ToolText::Warning)) + settling);
    }
    if (platform::Files().WriteFileAtomically(parsed.output, result.revision) !=
        platform::FileStatus::Ok) {
        PrintError(console, command.name,
                   Format(console.Text(ToolText::CannotWriteFile), PrintableText(parsed.output).c_str(),
                          WriteProblem(console, parsed.output).c_str()));
        return ExitCode::FontUnusable;
    }
    if (console.json != nullptr) {
        JsonRevisionFile& file = console.json->revisionFiles.emplace_back();
        file.path = parsed.output;
        file.fontName = result.fontName;
        file.versionLimit = result.versionLimit;
        file.tableCount = result.tableCount;
        file.newFontLength = newFont.size();
        file.status = "built";
    }
    console.out << Format(console.Text(ToolText::BuildSummary),
                          PrintableText(parsed.output).c_str(), result.revision.size(),
                          PrintableText(result.fontName).c_str(), result.versionLimit, result.tableCount,
                          result.patchedTables);
    console.out.flush();
    const std::string naming = NamingProblem(console, parsed.output, oldPath);
    if (!naming.empty()) {
        PrintError(console, command.name, std::string(console.Text(ToolText::Warning)) + naming);
    }
    return ExitCode::Success;
}

}  // namespace kanafix::tool
