/*
 * Turns what a finished search and the catalogue recorded into entries of the run report.
 * Passed-over candidates come first, then the host folder's own problems, then excluded folders,
 * skipped links and folders not searched. The groups do not depend on each other, so an empty one
 * adds nothing and a failure in one does not hide the next. Two helpers choose the wording of a
 * failure.
 */
#include "tool/report/passed_over.h"

#include <string>

#include "revise/eligibility.h"
#include "revise/revision_file.h"
#include "tool/report/file_problem.h"
#include "tool/text_format.h"

namespace kanafix::tool {

// Tries three sources in order: the system error, the reason the failure itself carries in the
// console's language, then a general text, so a failure that recorded neither is still told.
std::string FailureReason(const Console& console, const platform::FileFailure& failure) {
    if (failure.error != platform::FileError::None) {
        return ErrorText(console, failure);
    }
    if (const std::string reason = failure.ReasonIn(console.language); !reason.empty()) {
        return reason;
    }
    return console.Text(ToolText::CouldNotRead);
}

std::string RevisionFileRefusal(const Console& console,
                                const catalog::RevisionCatalog::RefusedRevisionFile& file) {
    // Tested before `failure`, so a file over the limit is told the limit whatever else was
    // recorded.
    if (file.tooLarge) {
        // The shift turns bytes into whole MiB, rounding down: 3145728 >> 20 = 3.
        return Format(console.Text(ToolText::LargerThanAnyRevision),
                      static_cast<unsigned long long>(revise::kLargestRevisionFile >> 20));
    }
    return FailureReason(console, file.failure);
}

void ReportPassedOver(const catalog::RevisionCatalog& catalogue, const catalog::SearchResult& search,
                      const Console& console, RunReport& report) {
    // Told from what the search found through the folder it held: no
    // candidate is opened again here.
    for (const catalog::RevisionCatalog::PassedOver& candidate : search.passedOver) {
        // `entry` may be null; the candidate is then still reported, with an empty font name.
        if (candidate.why == catalog::RevisionCatalog::PassedOver::Why::AwaitsRestart) {
            report.AddReplacedAtRestart(candidate.path, candidate.entry != nullptr ? candidate.entry->fontName : "");
        } else if (candidate.why == catalog::RevisionCatalog::PassedOver::Why::Unreadable) {
            report.AddUnreadable(candidate.path, FailureReason(console, candidate.failure));
        } else if (candidate.why == catalog::RevisionCatalog::PassedOver::Why::Outsized) {
            // The message gives the candidate's size, then the limit that follows from the revised
            // font's length, taken as 0 without an entry.
            const uint32_t newFontLength = candidate.entry != nullptr ? candidate.entry->newFontLength : 0;
            report.AddPassedOver(candidate.path, candidate.entry != nullptr ? candidate.entry->fontName : "",
                                 Format(console.Text(ToolText::CandidateOutsized),
                                        static_cast<unsigned long long>(candidate.size),
                                        static_cast<unsigned long long>(revise::LargestUsefulCandidate(newFontLength))));
        } else if (candidate.why == catalog::RevisionCatalog::PassedOver::Why::Sparse) {
            report.AddPassedOver(candidate.path, candidate.entry != nullptr ? candidate.entry->fontName : "",
                                 console.Text(ToolText::CandidateSparse));
        } else if (candidate.entry != nullptr) {
            // Takes each reason not handled above, so a new Why value needs its own branch before
            // this one. Without an entry nothing is reported.
            report.AddAlreadyRevised(candidate.path, candidate.entry->fontName, candidate.fontRevision);
        }
    }
    if (catalogue.HostReport().readFailure.Failed()) {
        report.AddUnreadableHostFolder(catalogue.HostFolder(), FailureReason(console, catalogue.HostReport().readFailure));
    }
    for (const catalog::RevisionCatalog::RefusedRevisionFile& file : catalogue.HostReport().refused) {
        report.AddUnreadableRevisionFile(file.path, RevisionFileRefusal(console, file));
    }
    for (const catalog::RevisionCatalog::ExcludedFolder& folder : search.excluded) {
        report.AddExcluded(folder.path, folder.pattern);
    }
    for (const std::string& link : search.skippedLinks) {
        report.AddSkippedLink(link);
    }
    for (const catalog::RevisionCatalog::UnsearchedFolder& folder : search.unsearched) {
        // Failed() is asked first because FailureReason would answer an empty failure with its
        // general text instead of the one for folders.
        report.AddUnsearched(folder.path, folder.tooDeep            ? console.Text(ToolText::TooDeep)
                                          : folder.failure.Failed() ? FailureReason(console, folder.failure)
                                                                    : console.Text(ToolText::FolderNotListed));
    }
}

}  // namespace kanafix::tool
