// The one table of exit codes: every code a command can return has its row,
// and the help, the README, the man page and the Windows package's
// README_ja.txt each list every code with the row's meaning (the documents
// may say more after it, never something else).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tool/commands/commands.h"
#include "tool/exit_codes.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(KANAFIX_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The part of `text` from the line holding `heading` to the first line that
// starts with `end` after it.
std::string Section(const std::string& text, const std::string& heading, const std::string& end) {
    const size_t start = text.find(heading);
    if (start == std::string::npos) {
        return {};
    }
    const size_t stop = text.find(end, start + heading.size());
    return text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

// Text as compared: no markup (backticks, man-page macros and escapes), no
// white space, English in lower case, so that wrapping and emphasis do not
// count.
std::string Plain(std::string text) {
    text = std::regex_replace(text, std::regex("(^|\\n)\\.[A-Z]+ ?"), "$1");
    std::string plain;
    for (const char c : text) {
        if (c == '`' || c == '"' || c == '\\' || std::isspace(static_cast<unsigned char>(c))) {
            continue;
        }
        plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return plain;
}

// A row's meaning as every document must give it: the help's text without
// the parenthesis that adds detail.
std::string Meaning(tool::ExitCode code, tool::Language language) {
    CapturedConsole captured;
    captured.console.language = language;
    const std::string text = tool::ExitCodeMeaning(captured.console, code);
    return Plain(text.substr(0, text.find(" (")));
}

// Each entry of a document's table: its code and its whole text.
std::map<int, std::string> Entries(const std::string& table, const std::regex& start) {
    std::map<int, std::string> entries;
    std::smatch match;
    std::string rest = table;
    int code = -1;
    std::string text;
    while (std::regex_search(rest, match, start)) {
        if (code >= 0) {
            entries[code] = text + match.prefix().str();
        }
        code = std::stoi(match[1]);
        text.clear();
        rest = match.suffix();
    }
    if (code >= 0) {
        entries[code] = rest;
    }
    return entries;
}

TEST(ExitCodeTable, EveryDocumentListsEveryCodeWithItsMeaning) {
    CapturedConsole help;
    ASSERT_EQ(tool::RunTool({"--help"}, help.console), 0);
    const std::map<std::string, std::map<int, std::string>> english = {
        {"--help", Entries(Section(help.out.str(), "Exit status:", "\n\n"), std::regex("\\n +([0-9]+)  "))},
        {"README.md", Entries(Section(ReadSource("README.md"), "### Exit codes", "\n#"),
                              std::regex("\\n\\| ([0-9]+) +\\|"))},
        {"man page", Entries(Section(ReadSource("data/kanafix-tool.1"), ".SH EXIT STATUS", "\n.SH"),
                             std::regex("\\n\\.TP\\n\\.B ([0-9]+)\\n"))},
    };
    const std::map<int, std::string> japanese = Entries(
        Section(ReadSource("packaging/windows/README_ja.txt"), "終了コード:", "\n\n"), std::regex("\\n  ([0-9]+) +"));

    std::set<int> codes;
    for (const tool::ExitCodeRow& row : tool::ExitCodeTable()) {
        const int code = tool::ExitValue(row.code);
        codes.insert(code);
        const std::string meaning = Meaning(row.code, tool::Language::English);
        for (const auto& [document, entries] : english) {
            ASSERT_TRUE(entries.count(code)) << document << " leaves out " << code;
            EXPECT_NE(Plain(entries.at(code)).find(meaning), std::string::npos)
                << document << ", " << code << ": " << entries.at(code) << "\nmust say: " << meaning;
        }
        ASSERT_TRUE(japanese.count(code)) << "README_ja.txt leaves out " << code;
        EXPECT_NE(Plain(japanese.at(code)).find(Meaning(row.code, tool::Language::Japanese)), std::string::npos)
            << "README_ja.txt, " << code << ": " << japanese.at(code)
            << "\nmust say: " << Meaning(row.code, tool::Language::Japanese);
    }
    // No document lists a code the tool never gives.
    for (const auto& [document, entries] : english) {
        for (const auto& entry : entries) {
            EXPECT_TRUE(codes.count(entry.first)) << document << " lists " << entry.first;
        }
    }
    for (const auto& entry : japanese) {
        EXPECT_TRUE(codes.count(entry.first)) << "README_ja.txt lists " << entry.first;
    }
    EXPECT_TRUE(codes.count(17) && codes.count(23) && codes.count(64));
}

// The table runs in ascending order, one row per code.
TEST(ExitCodeTable, RowsAscendOnce) {
    int previous = -1;
    for (const tool::ExitCodeRow& row : tool::ExitCodeTable()) {
        EXPECT_GT(tool::ExitValue(row.code), previous);
        previous = tool::ExitValue(row.code);
    }
}

}  // namespace
}  // namespace kanafix::testing
