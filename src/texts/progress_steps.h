// The texts of the engine's and the search's progress steps. The engine and
// the search report a step by its id; a front end shows the step's text in
// its language, with the font or folder put in for "%s".
#pragma once

#include "texts/language.h"

namespace kanafix::texts {

// The steps of revising one font, in the order the engine takes them.
enum class ProgressStep {
    Opening,        // "%s": the font's base name
    Reading,        // "%s": the font's base name
    TagsRead,
    WritingSerial,  // "%s": the font's base name
    Checksum,       // "%s": the font's base name
    Creating,       // "%s": the font's base name
    Copying,
};

// The first line of every report about one font; "%s" takes its full path.
const char* RevisingFontText(Language language);

// The text of `step`.
const char* ProgressStepText(ProgressStep step, Language language);

// What the search reports as it goes.
enum class SearchStep {
    DriveListed,    // "%s": the drive's root
    WalkingFolder,  // "%s": the folder's path
};

const char* SearchStepText(SearchStep step, Language language);

}  // namespace kanafix::texts
