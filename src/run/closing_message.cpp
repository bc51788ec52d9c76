#include "run/closing_message.h"

#include "platform/paths.h"

namespace kanafix::run {

ClosingMessage ChooseClosingMessage(int status, const std::string& fontPath, const std::string& revisionPath) {
    switch (status) {
        case 0:
            return {105, ""};
        case 7:
            return {113, platform::FileNameOf(revisionPath)};
        case 1:
            return {114, fontPath};
        case 2:
        case 8:
        case 9:  // the revised font lacks a usable head table: it was not made either
            return {115, fontPath};
        default:
            return {106, ""};
    }
}

}  // namespace kanafix::run
