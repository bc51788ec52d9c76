#include "tool/report/step_text.h"

#include "texts/file_steps.h"

namespace kanafix::tool {

std::string StepText(const Console& console, platform::FileStep step) {
    return texts::FileStepText(step, console.language);
}

std::string ReasonText(const Console& console, platform::FileReason ownReason, const std::string& reason) {
    return ownReason != platform::FileReason::None ? texts::FileReasonText(ownReason, console.language) : reason;
}

}  // namespace kanafix::tool
