// The one argument parser of kanafix-tool, with the conventions of GNU
// getopt_long: "--name=value" and "--name value", a unique prefix of a long
// name ("--dry" for "--dry-run"), short options ("-o OUT", "-oOUT", "-yq"),
// "--" ends the options, "-" alone is an operand, and options may come
// after operands. Nothing is printed here: a problem comes back as a text
// for the caller to show.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tool/console.h"

namespace kanafix::tool {

using Arguments = std::vector<std::string>;

struct OptionSpec {
    const char* longName;     // without the leading "--"
    char shortName;           // 0: no short form
    const char* valueName;    // nullptr: a flag without a value
    ToolText help = ToolText::End;  // its line in the help; End: none
};

struct ParsedArguments {
    std::map<std::string, std::string> values;  // by long name; the last one given wins
    // Every value given, in order, by long name (for repeatable options).
    std::map<std::string, std::vector<std::string>> allValues;
    std::vector<std::string> operands;

    bool Has(const std::string& longName) const { return values.count(longName) != 0; }
    std::optional<std::string> Value(const std::string& longName) const;
    // Every value given for a repeatable option, in the order given.
    std::vector<std::string> Values(const std::string& longName) const;
};

// Fills `parsed`; on a problem returns false with `problem` set in the
// console's language (an unknown or ambiguous option, a missing value, a
// value given to a flag).
bool ParseArguments(const Arguments& args, std::span<const OptionSpec> options,
                    const Console& console, ParsedArguments& parsed, std::string& problem);

}  // namespace kanafix::tool
