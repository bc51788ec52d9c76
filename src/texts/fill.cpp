#include "texts/fill.h"

namespace kanafix::texts {

std::string FillText(const char* format, const std::string& argument) {
    std::string text = format != nullptr ? format : "";
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

}  // namespace kanafix::texts
