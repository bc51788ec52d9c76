// The bash completion shipped with the tool knows every command and every
// option of each, as the command table has them.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tool/commands/commands.h"

namespace kanafix::testing {
namespace {

TEST(BashCompletion, KnowsEveryCommandAndOption) {
    std::ifstream in(std::string(KANAFIX_SOURCE_DIR) + "/data/kanafix-tool.bash-completion");
    std::stringstream read;
    // If the file cannot be read, script stays empty and the first search below fails the test.
    read << in.rdbuf();
    const std::string script = read.str();
    std::smatch commands;
    // The match keeps iterators into script, so script must outlive it unchanged.
    ASSERT_TRUE(std::regex_search(script, commands, std::regex("local commands=\"([^\"]*)\"")));
    // With a space at both ends, the first and last words are found like the others, and only
    // whole words count: " --host " is not found in " --hosts ".
    const std::string commandList = " " + commands[1].str() + " ";
    for (const tool::CommandSpec& command : tool::Commands()) {
        EXPECT_NE(commandList.find(" " + std::string(command.name) + " "), std::string::npos) << command.name;
        std::smatch options;
        // Looks for the command's own indented line, as in: inspect) options="...". ASSERT,
        // because options[1] is read next.
        ASSERT_TRUE(std::regex_search(script, options,
                                      std::regex("\\n +" + std::string(command.name) + "\\) options=\"([^\"]*)\"")))
            << command.name << " has no options line";
        const std::string optionList = " " + options[1].str() + " ";
        for (const tool::OptionSpec& option : command.options) {
            EXPECT_NE(optionList.find(" --" + std::string(option.longName) + " "), std::string::npos)
                << command.name << " --" << option.longName;
        }
    }
}

}  // namespace
}  // namespace kanafix::testing
