/*
 * Gives the text of a progress or search step in the chosen language. Each step's enumerator value
 * is the index into its table; the lookup checks the range and In picks the language. The texts
 * come back with their "%s" unfilled.
 */
#include "texts/progress_steps.h"

#include <cstddef>
#include <iterator>

namespace kanafix::texts {
namespace {

// Japanese first, the reverse of the tool messages' table; both are plain pointers, so a swap
// compiles.
struct StepTexts {
    const char* japanese;
    const char* english;
};

// By ProgressStep, in its order.
constexpr StepTexts kProgressSteps[] = {
    {"%sのファイルをオープンしています。", "Opening %s"},
    {"%sのファイルを読み込んでいます。", "Reading %s"},
    {"タグデータを読み込みました。", "Table data read"},
    {"%sのファイルにシリアルナンバーを書き込んでいます。", "Writing the serial number into %s"},
    {"%sのファイルにチェックサムを再計算しています。", "Recalculating the checksums of %s"},
    {"%sのファイルを作成しています。", "Making the file %s"},
    {"テンポラリフォルダからファイルをコピーしています。", "Copying the file from the temporary folder"},
};
// Fixes the number of entries, not their order: two swapped lines still compile and show the wrong
// step.
static_assert(std::size(kProgressSteps) == static_cast<size_t>(ProgressStep::Copying) + 1);

// By SearchStep, in its order.
constexpr StepTexts kSearchSteps[] = {
    {"%sドライブを検索しました。", "Searched drive %s"},
    {"%sを検索しています。", "Searching %s"},
};
static_assert(std::size(kSearchSteps) == static_cast<size_t>(SearchStep::WalkingFolder) + 1);

const char* In(const StepTexts& texts, Language language) {
    return language == Language::Japanese ? texts.japanese : texts.english;
}

}  // namespace

const char* RevisingFontText(Language language) {
    // The pair is a temporary, but the returned pointer is to a literal, which lives as long as
    // the program.
    return In({"%sの改訂をしています。", "Revising %s"}, language);
}

const char* ProgressStepText(ProgressStep step, Language language) {
    const auto index = static_cast<size_t>(step);
    // An enumerator outside the table gives an empty text, never null.
    return index < std::size(kProgressSteps) ? In(kProgressSteps[index], language) : "";
}

const char* SearchStepText(SearchStep step, Language language) {
    const auto index = static_cast<size_t>(step);
    return index < std::size(kSearchSteps) ? In(kSearchSteps[index], language) : "";
}

}  // namespace kanafix::texts
