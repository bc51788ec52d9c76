/*
 * Prepares text for edit controls in one pass.
 */
#include "ui/win32/win32_text.h"

namespace kanafix::ui::win32 {

std::string WithEditLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        // The first character has no predecessor to test; "a\n\nb" gains two carriage returns.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out.push_back('\r');
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace kanafix::ui::win32
