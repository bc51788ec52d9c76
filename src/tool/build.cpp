// kanafix-tool build OLD NEW -o REVISION [--name TEXT] [--limit X.Y|0xHEX]
//
// Makes the revision file that turns the installed font OLD into the revised
// font NEW. The file is written only once the engine's own code has turned
// OLD into NEW with it; any problem gives one message and exit code 1, and
// no file.
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/revision_builder.h"
#include "tool/commands.h"

namespace kanafix::tool {
namespace {

constexpr char kUsage[] =
    "usage: kanafix-tool build OLD NEW -o REVISION [--name TEXT] [--limit X.Y|0xHEX]\n";

// The optionals keep "not given" apart from a given value: --name "" is passed on as an empty
// name, not as no name.
struct BuildArguments {
    // After a successful parse exactly two: the old font, then the new one.
    std::vector<std::string> fonts;
    std::string output;
    std::optional<std::string> name;
    std::optional<uint32_t> limit;
};

// "X.Y" in decimal (2.5 is 0x00028000; the fraction rounded to 1/65536) or
// "0xHEX" with 1 to 8 digits.
std::optional<uint32_t> ParseLimit(const std::string& text) {
    // "0x" alone has size 2 and goes on to the decimal part, where the 'x' refuses it. Ten
    // characters are the prefix and 8 digits, which fill 32 bits, so value * 16 + digit below
    // cannot overflow.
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
    // Without a dot, find gives npos and substr(0, npos) is the whole text.
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    const auto allDigits = [](const std::string& s) {
        return s.find_first_not_of("0123456789") == std::string::npos;
    };
    // The length limits keep std::stoull from throwing and the arithmetic below within 64 bits.
    // allDigits holds for an empty string, so emptiness is tested apart: "2" is accepted, ".5" and
    // "2." are not.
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
    // Adding half the denominator rounds to the nearest step. For 2.5, 2 << 16 is 131072 and (5 *
    // 65536 + 5) / 10 is 32768, together 163840 or 0x00028000.
    const uint64_t value = (integer << 16) + (numerator * 65536 + denominator / 2) / denominator;
    // Reached by whole parts above 65535, and by a fraction that rounds up to a full unit:
    // 65535.999999999 gives 0xFFFF0000 + 65536, one more than 32 bits hold.
    if (value > 0xFFFFFFFFULL) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// False (after a message) for an unknown option, a missing value or a
// missing font.
bool ParseArguments(const Arguments& args, BuildArguments& parsed) {
    // Set by "--"; from then on each argument is a font, even one that begins with '-'.
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // The empty test has to come before arg[0]. A lone "-" is not taken for a path and ends as
        // an unknown option.
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            parsed.fonts.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-o") {
            if (!hasValue || args[i + 1].empty()) {
                std::fprintf(stderr, "kanafix-tool: build: -o needs the revision file's path\n%s",
                             kUsage);
                return false;
            }
            // ++i consumes the value, which the loop would otherwise take for a font. When the
            // option is repeated, the last value counts.
            parsed.output = args[++i];
        } else if (arg == "--name") {
            if (!hasValue) {
                std::fprintf(stderr, "kanafix-tool: build: --name needs a text\n%s", kUsage);
                return false;
            }
            parsed.name = args[++i];
        } else if (arg == "--limit") {
            // ParseLimit runs only when a value follows. i moves on only after success, because
            // the message still quotes args[i + 1].
            parsed.limit = hasValue ? ParseLimit(args[i + 1]) : std::nullopt;
            if (!parsed.limit) {
                std::fprintf(stderr,
                             "kanafix-tool: build: --limit needs a version such as 2.5 or "
                             "0x00028000%s%s%s\n%s",
                             hasValue ? ", not '" : "", hasValue ? args[i + 1].c_str() : "",
                             hasValue ? "'" : "", kUsage);
                return false;
            }
            ++i;
        } else {
            std::fprintf(stderr, "kanafix-tool: build: unknown option '%s'\n%s", arg.c_str(),
                         kUsage);
            return false;
        }
    }
    // Possible only after the loop, since fonts and options may come in any order.
    if (parsed.fonts.size() != 2 || parsed.output.empty()) {
        std::fprintf(stderr, "kanafix-tool: build: give the old font, the new font and -o REVISION\n%s",
                     kUsage);
        return false;
    }
    return true;
}

// Completes the message of ReadFont, which calls this only for a status other than Ok.
const char* ReadProblem(platform::FileStatus status) {
    switch (status) {
        case platform::FileStatus::TooLarge:
            return "it is 2 GiB or larger";
        case platform::FileStatus::ReadFailed:
            return "reading it failed";
        default:
            return "it cannot be opened as a regular file";
    }
}

bool ReadFont(const std::string& path, std::vector<uint8_t>& bytes) {
    const platform::FileStatus status = platform::Sys().ReadWholeFile(path, bytes);
    if (status != platform::FileStatus::Ok) {
        std::fprintf(stderr, "kanafix-tool: build: cannot read '%s': %s\n", path.c_str(),
                     ReadProblem(status));
        return false;
    }
    return true;
}

}  // namespace

// Writing comes last, after the arguments, the paths, both fonts and the build have passed, so a
// failure in any of these returns before the output path is touched.
int RunBuild(const Arguments& args) {
    BuildArguments parsed;
    if (!ParseArguments(args, parsed)) {
        // 2 stands for a command line that cannot be used, 1 for a failure in the work itself.
        return 2;
    }
    const std::string& oldPath = parsed.fonts[0];
    const std::string& newPath = parsed.fonts[1];
    // Checked before any work is done, because the write at the end would replace a font the
    // revision was made from.
    if (parsed.output == oldPath || parsed.output == newPath) {
        std::fprintf(stderr, "kanafix-tool: build: the revision file '%s' would replace one of "
                             "the fonts; choose another path\n",
                     parsed.output.c_str());
        return 1;
    }

    std::vector<uint8_t> oldFont;
    std::vector<uint8_t> newFont;
    // || stops at the first failure, so there is one message even when neither font can be read.
    if (!ReadFont(oldPath, oldFont) || !ReadFont(newPath, newFont)) {
        return 1;
    }
    // A name or limit that was not given stays nullopt here. The values that went into the
    // revision come back in result and are printed at the end.
    revise::BuildOptions options;
    options.fontName = parsed.name;
    options.versionLimit = parsed.limit;
    options.oldLabel = oldPath;
    options.newLabel = newPath;
    revise::BuildResult result;
    std::string error;
    if (!revise::BuildRevision(oldFont, newFont, options, result, error)) {
        std::fprintf(stderr, "kanafix-tool: build: %s\n", error.c_str());
        return 1;
    }
    if (platform::Sys().WriteFileAtomically(parsed.output, result.revision) !=
        platform::FileStatus::Ok) {
        std::fprintf(stderr, "kanafix-tool: build: cannot write '%s'\n", parsed.output.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes, font name '%s', version limit 0x%08" PRIX32
                ", %d tables, %d patched\n",
                parsed.output.c_str(), result.revision.size(), result.fontName.c_str(),
                result.versionLimit, result.tableCount, result.patchedTables);
    return 0;
}

}  // namespace kanafix::tool
