#include "app/closing_message.h"

#include "app/res/string_table.h"
#include "platform/paths.h"

namespace kanafix::app {

ClosingMessage ChooseClosingMessage(int status, const std::string& fontPath,
                                    const std::string& revisionPath) {
    switch (status) {
        case 0:
            return {105, FormatResourceString(105, "")};
        case 7:
            return {113, FormatResourceString(113, platform::FileNameOf(revisionPath))};
        case 1:
            return {114, FormatResourceString(114, fontPath)};
        case 2:
        case 8:
        case 9:  // the revised font lacks a usable head table: it was not made either
            return {115, FormatResourceString(115, fontPath)};
        default:
            return {106, FormatResourceString(106, "")};
    }
}

}  // namespace kanafix::app
