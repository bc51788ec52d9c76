// The closing message of a revision run, chosen by the status of the font
// that ended it. Free of any window system: the wizard shows the message
// with its string-table text, kanafix-tool with the same text or its English.
#pragma once

#include <string>

namespace kanafix::run {

struct ClosingMessage {
    int stringId = 0;      // 105, 106, 113, 114 or 115 (statuses 2, 8 and 9)
    std::string argument;  // what fills the message's %s (empty when it has none)
};

// `fontPath` is the font that ended the run (the last one on success);
// `revisionPath` the revision file applied to it (empty when none is known).
// Message 113 names the revision file by its file name only.
ClosingMessage ChooseClosingMessage(int status, const std::string& fontPath, const std::string& revisionPath);

}  // namespace kanafix::run
