/*
 * Sorts the candidates the catalogue search passed over into the run report's groups: replaced at
 * the next restart, unreadable, or already revised. Each candidate lands in at most one group, and
 * one that fits none is dropped without a word.
 */
#include "tool/passed_over.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tool/file_problem.h"
#include "tool/font_preview.h"

namespace kanafix::tool {
namespace {

// Larger candidates are not read whole to be told apart: no installed
// font of the family comes near this size.
constexpr uint64_t kLargestCandidate = uint64_t{256} << 20;

}  // namespace

void ReportPassedOver(const catalog::RevisionCatalog& catalogue, const Console& console, RunReport& report) {
    for (const catalog::RevisionCatalog::PassedOver& candidate : catalogue.passedOver) {
        // Tested before any reading, so such a file is listed whatever its present content;
        // without a catalogue entry its font name is left empty.
        if (candidate.replacedAtRestart) {
            report.AddReplacedAtRestart(candidate.path, candidate.entry != nullptr ? candidate.entry->fontName : "");
            continue;
        }
        std::vector<uint8_t> image;
        const platform::FileStatus status = platform::Sys().ReadWholeFile(candidate.path, image, kLargestCandidate);
        if (status == platform::FileStatus::TooLarge) {
            continue;  // not a font of the family
        }
        if (status != platform::FileStatus::Ok) {
            report.AddUnreadable(candidate.path, ReadProblem(console, candidate.path));
            continue;
        }
        uint32_t fontRevision = 0;
        std::string name;
        // The null test must come first, as later conditions use the entry. The limit itself does
        // not count as revised: only a fontRevision strictly above it does.
        if (candidate.entry != nullptr && ReadFontRevision(image, fontRevision) &&
            ReadFifthNameText(image, name) && name == candidate.entry->fontName &&
            fontRevision > candidate.entry->versionLimit) {
            report.AddAlreadyRevised(candidate.path, name, fontRevision);
        }
    }
}

}  // namespace kanafix::tool
