// The closing message of a revision run, chosen by the status of the font
// that ended it. Free of any window system: the wizard and kanafix-tool show
// the same message.
#pragma once

#include <string>

namespace kanafix::app {

struct ClosingMessage {
    int stringId = 0;   // 105, 106, 113, 114 or 115 (statuses 2, 8 and 9)
    std::string text;   // the string with its %s filled
};

// `fontPath` is the font that ended the run (the last one on success);
// `revisionPath` the revision file applied to it (empty when none is known).
ClosingMessage ChooseClosingMessage(int status, const std::string& fontPath,
                                    const std::string& revisionPath);

}  // namespace kanafix::app
