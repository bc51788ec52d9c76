// The result of revising one font and the progress report the engine makes.
#pragma once

namespace kanafix::revise {

using RevisionStatus = int;
constexpr RevisionStatus kStatusOk = 0;
constexpr RevisionStatus kStatusFontUnusable = 1;     // installed font unusable or does not fit
constexpr RevisionStatus kStatusNotInstalled = 2;     // revised file not made, installed or verified
constexpr RevisionStatus kStatusStopped = 6;          // a stop was requested
constexpr RevisionStatus kStatusRevisionUnreadable = 7;
constexpr RevisionStatus kStatusNoNameTable = 8;
constexpr RevisionStatus kStatusNoHeadTable = 9;

// (overall %, current font %, line 1, line 2, context) -> nonzero to stop.
using ProgressCallback = int (*)(int overallPercent, int currentPercent, const char* line1,
                                 const char* line2, void* context);

}  // namespace kanafix::revise
