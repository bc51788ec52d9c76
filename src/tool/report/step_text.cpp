#include "tool/report/step_text.h"

#include "texts/file_steps.h"

namespace kanafix::tool {

std::string StepText(const Console& console, platform::FileStep step) {
    return texts::FileStepText(step, console.language);
}

std::string ReasonText(const Console& console, const std::string& reason) {
    const char* japanese = console.Japanese() ? texts::JapaneseFileReason(reason) : nullptr;
    return japanese != nullptr ? japanese : reason;
}

}  // namespace kanafix::tool
