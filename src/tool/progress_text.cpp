/*
 * Recognises an engine text by matching it against the Japanese formats, takes out the name filled
 * into it, and rebuilds the text around that name in the console's language.
 */
#include "tool/progress_text.h"

#include <string_view>

#include "revise/progress_report.h"

namespace kanafix::tool {
namespace {

// The Japanese format serves both to recognise a text and as the output for a Japanese reader.
struct Translation {
    const char* japanese;  // the engine's text, with at most one %s
    const char* english;   // the same, with %s at the same place in the sense
};

// Searched from the top, and the first match wins.
constexpr Translation kTranslations[] = {
    {revise::kLineRevising, "Revising %s"},
    {revise::kStepOpening, "Opening %s"},
    {revise::kStepReading, "Reading %s"},
    {revise::kStepTagsRead, "Table data read"},
    {revise::kStepWritingSerial, "Writing the serial number into %s"},
    {revise::kStepChecksum, "Recalculating the checksums of %s"},
    {revise::kStepCreating, "Making the file %s"},
    {revise::kStepCopying, "Copying the file from the temporary folder"},
};

// The text put in for the %s of `format`, when `text` is `format` filled.
bool Match(std::string_view format, std::string_view text, std::string& argument) {
    const size_t hole = format.find("%s");
    if (hole == std::string_view::npos) {
        argument.clear();
        return text == format;
    }
    const std::string_view before = format.substr(0, hole);
    const std::string_view after = format.substr(hole + 2);
    // The length test stops the two ends from sharing characters: for the format ab%sba, the text
    // aba starts with ab and ends with ba, yet is too short to match.
    if (text.size() < before.size() + after.size() || !text.starts_with(before) || !text.ends_with(after)) {
        return false;
    }
    argument = std::string(text.substr(before.size(), text.size() - before.size() - after.size()));
    return true;
}

}  // namespace

ProgressText TranslateProgress(const Console& console, const std::string& text) {
    std::string argument;
    for (const Translation& translation : kTranslations) {
        if (!Match(translation.japanese, text, argument)) {
            continue;
        }
        const std::string_view format = console.Japanese() ? translation.japanese : translation.english;
        const size_t hole = format.find("%s");
        if (hole == std::string_view::npos) {
            return {std::string(format), "", ""};
        }
        // The pieces stay separate so the caller can shorten the name alone.
        return {std::string(format.substr(0, hole)), argument, std::string(format.substr(hole + 2))};
    }
    // No format matched, so the whole text goes into the first piece.
    return {text, "", ""};
}

}  // namespace kanafix::tool
