// The result of revising one font and the progress report the engine makes.
#pragma once

#include <string_view>

#include "texts/progress_steps.h"

namespace kanafix::revise {

using RevisionStatus = int;
constexpr RevisionStatus kStatusOk = 0;
constexpr RevisionStatus kStatusFontUnusable = 1;     // installed font unusable or does not fit
constexpr RevisionStatus kStatusNotInstalled = 2;     // revised file not made, installed or verified
constexpr RevisionStatus kStatusStopped = 6;          // a stop was requested
constexpr RevisionStatus kStatusRevisionUnreadable = 7;
constexpr RevisionStatus kStatusNoNameTable = 8;
constexpr RevisionStatus kStatusNoHeadTable = 9;

// One progress report of the engine: how far the whole run and the current
// font are, the step the engine is at, and the installed font's full path.
// A front end words it (progress_report.h has the wizard's texts).
struct ProgressEvent {
    int overallPercent = 0;
    int currentPercent = 0;
    texts::ProgressStep step = texts::ProgressStep::Opening;
    std::string_view fontPath;
};

// (report, context) -> nonzero to stop.
using ProgressCallback = int (*)(const ProgressEvent& event, void* context);

}  // namespace kanafix::revise
