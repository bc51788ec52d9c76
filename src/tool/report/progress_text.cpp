#include "tool/report/progress_text.h"

#include <string_view>

#include "revise/progress_report.h"
#include "texts/progress_steps.h"

namespace kanafix::tool {
namespace {

// `format` with `name` in place of its "%s", kept apart from the words.
ProgressText Split(std::string_view format, const std::string& name) {
    const size_t hole = format.find("%s");
    // A format without "%s" becomes `before` whole, and the name is dropped.
    if (hole == std::string_view::npos) {
        return {std::string(format), "", ""};
    }
    // The 2 skips "%s" itself: in "Checking %s now" it stands at 9, so `after` starts at 11.
    return {std::string(format.substr(0, hole)), name, std::string(format.substr(hole + 2))};
}

}  // namespace

ProgressText FontLine(const Console& console, const revise::ProgressEvent& event) {
    return Split(texts::RevisingFontText(console.language), std::string(event.fontPath));
}

ProgressText StepLine(const Console& console, const revise::ProgressEvent& event) {
    return Split(texts::ProgressStepText(event.step, console.language),
                 revise::BaseName(std::string(event.fontPath)));
}

}  // namespace kanafix::tool
