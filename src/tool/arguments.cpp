/*
 * Turns the words of a command line into operands and option values, guided by the caller's
 * OptionSpec table. ParseArguments walks the words once from left to right, finds each option with
 * FindLong or FindShort, and stores its value through Record under the full long name, so a
 * prefix, the whole name and the short form share one entry. The first problem ends the walk; what
 * was parsed before it stays in `parsed`.
 */
#include "tool/arguments.h"

#include <string_view>

#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

// The option a long name (or a unique prefix of one) stands for; null with
// `problem` set when there is none or more than one.
const OptionSpec* FindLong(std::string_view name, std::span<const OptionSpec> options,
                           const Console& console, std::string& problem) {
    const OptionSpec* prefixMatch = nullptr;
    int prefixMatches = 0;
    for (const OptionSpec& option : options) {
        const std::string_view full(option.longName);
        // An exact name wins at once, even when it also begins a longer one: with "out" and
        // "output" in the table, "--out" is not ambiguous.
        if (full == name) {
            return &option;
        }
        // An empty name, as in "--=x", would be a prefix of every option, so it is kept from
        // matching and ends as unknown.
        if (!name.empty() && full.starts_with(name)) {
            prefixMatch = &option;
            ++prefixMatches;
        }
    }
    if (prefixMatches == 1) {
        return prefixMatch;
    }
    problem = std::string(prefixMatches > 1 ? console.Text(ToolText::AmbiguousOption)
                                            : console.Text(ToolText::UnknownOption)) +
              " '--" + PrintableText(std::string(name)) + "'";
    return nullptr;
}

const OptionSpec* FindShort(char name, std::span<const OptionSpec> options) {
    for (const OptionSpec& option : options) {
        // 0 marks an option without a short form; a NUL character in a word must not match it.
        if (option.shortName != 0 && option.shortName == name) {
            return &option;
        }
    }
    return nullptr;
}

std::string MissingValue(const std::string& shown, const OptionSpec& option, const Console& console) {
    return std::string(console.Text(ToolText::OptionWord)) + shown + console.Text(ToolText::NeedsValue) +
           option.valueName;
}

// The value of an option: the last one given wins, and every one is kept.
void Record(ParsedArguments& parsed, const std::string& longName, std::string value) {
    // The list takes its copy first, because the next line moves `value` away.
    parsed.allValues[longName].push_back(value);
    parsed.values[longName] = std::move(value);
}

}  // namespace

std::optional<std::string> ParsedArguments::Value(const std::string& longName) const {
    const auto found = values.find(longName);
    // No value tells an option that was not given from one given with an empty value.
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::string> ParsedArguments::Values(const std::string& longName) const {
    const auto found = allValues.find(longName);
    return found == allValues.end() ? std::vector<std::string>() : found->second;
}

bool ParseArguments(const Arguments& args, std::span<const OptionSpec> options,
                    const Console& console, ParsedArguments& parsed, std::string& problem) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The size test makes "-" and an empty word operands, and lets the code below read arg[1].
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        // This "--" is dropped; a later one is an operand, since `optionsEnded` is tested first.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            // The name ends at the first '=', so "--output=a=b" has the value "a=b". In it
            // `equals` is 8, and the name is the 6 characters after the dashes.
            const size_t equals = arg.find('=');
            const std::string_view name = std::string_view(arg).substr(2, equals == std::string::npos
                                                                              ? std::string::npos
                                                                              : equals - 2);
            const OptionSpec* option = FindLong(name, options, console, problem);
            if (option == nullptr) {
                return false;
            }
            const std::string shown = std::string("--") + option->longName;
            if (option->valueName == nullptr) {
                if (equals != std::string::npos) {
                    problem =
                        std::string(console.Text(ToolText::OptionWord)) + shown + console.Text(ToolText::TakesNoValue);
                    return false;
                }
                Record(parsed, option->longName, "");
            } else if (equals != std::string::npos) {
                // "--name=" gives an empty value and does not take the next word.
                Record(parsed, option->longName, arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                // The next word is the value whatever it looks like, even "--" or "-x"; the
                // increment keeps the loop from reading it again.
                Record(parsed, option->longName, args[++i]);
            } else {
                problem = MissingValue(shown, *option, console);
                return false;
            }
            continue;
        }
        // One or more short options; a value-taking one takes the rest of
        // the word or the next argument.
        for (size_t at = 1; at < arg.size(); ++at) {
            const OptionSpec* option = FindShort(arg[at], options);
            if (option == nullptr) {
                problem = std::string(console.Text(ToolText::UnknownOption)) + " '-" +
                          PrintableText(std::string(1, arg[at])) + "'";
                return false;
            }
            if (option->valueName == nullptr) {
                Record(parsed, option->longName, "");
                continue;
            }
            // In "-yoOUT", with y a flag, o is at 2 and its value starts at 3: "OUT". A '=' is not
            // special here, so "-o=x" gives "=x".
            if (at + 1 < arg.size()) {
                Record(parsed, option->longName, arg.substr(at + 1));
            } else if (i + 1 < args.size()) {
                Record(parsed, option->longName, args[++i]);
            } else {
                problem = MissingValue(std::string("-") + option->shortName, *option, console);
                return false;
            }
            // The value used up the word; going on would read its letters as options.
            break;
        }
    }
    return true;
}

}  // namespace kanafix::tool
