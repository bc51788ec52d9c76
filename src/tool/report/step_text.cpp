/*
 * Both functions only choose the language and leave the wording to other code: a step uses the
 * console's language, a reason the one the caller passes.
 */
#include "tool/report/step_text.h"

#include "texts/file_steps.h"

namespace kanafix::tool {

std::string StepText(const Console& console, platform::FileStep step) {
    return texts::FileStepText(step, console.language);
}

std::string ReasonText(texts::Language language, platform::FileReason ownReason, const std::string& ownReasonPath,
                       const std::string& reason) {
    // Step and error stay None, since only the reason is asked for.
    const platform::FileFailure failure{platform::FileStep::None, reason, platform::FileError::None, ownReason,
                                        ownReasonPath};
    return failure.ReasonIn(language);
}

}  // namespace kanafix::tool
