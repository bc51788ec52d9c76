#include "app/closing_message.h"

#include "app/res/string_table.h"

namespace kanafix::app {
namespace {

// File name with extension, without drive and folder.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ClosingMessage ChooseClosingMessage(int status, const std::string& fontPath,
                                    const std::string& revisionPath) {
    switch (status) {
        case 0:
            return {105, FormatResourceString(105, "")};
        case 7:
            return {113, FormatResourceString(113, FileNameOf(revisionPath))};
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
