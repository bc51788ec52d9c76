// What a search is asked to do (its options), whom it tells what it does
// (its observer) and what it gives back (its result).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/search_event.h"
#include "catalog/search_scope.h"
#include "platform/file_types.h"

namespace kanafix::catalog {

struct RevisionEntry;
struct FoundFont;

struct SearchOptions {
    // What the search leaves out. The wizard's search takes none.
    SearchScope scope;
    // The search keeps what it passed over (candidates, folders, links),
    // with why; without it the result holds only the fonts found.
    bool recordPassedOver = false;
    // How many threads walk folders at once; 0: one per processor of the
    // machine. Whatever the number, the result and the reports come in the
    // order of a walk on one thread.
    unsigned walkers = 0;
};

// Told what the search does, one report at a time and always on the thread
// that runs the search.
class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    // Nonzero stops the search, which keeps what it found.
    virtual int OnSearchEvent(const SearchEvent& event) = 0;
};

// A candidate whose name is an entry's target name but that no entry
// accepted because it could not be read, is already revised (with the
// reason the search found), or whose revised copy waits to replace it at
// the next restart. Other fonts are not kept.
struct PassedOver {
    // Outsized, Sparse: eligible, but costlier than any real copy of the
    // font (see revise::TestCandidateCost); `size` is the file's.
    enum class Why { Unreadable, AlreadyRevised, AwaitsRestart, Outsized, Sparse };
    std::string path;
    // The first entry whose name it carries (AlreadyRevised: whose font it is).
    const RevisionEntry* entry = nullptr;
    Why why = Why::Unreadable;
    platform::FileFailure failure;  // Unreadable: what failed and why
    uint32_t fontRevision = 0;      // AlreadyRevised: its fontRevision
    uint64_t size = 0;              // Outsized, Sparse: the file's size
};

// A folder the search did not enter: it could not be opened or listed, or
// lies deeper than kDeepestFolderLevel.
struct UnsearchedFolder {
    std::string path;
    bool tooDeep = false;
    platform::FileFailure failure;  // when known
};

// A folder the scope left out: matched by `pattern`, or (pattern empty) a
// file system mounted below a root that --one-file-system kept out.
struct ExcludedFolder {
    std::string path;
    std::string pattern;
};

// What one search found and passed over, each list in the order found.
// Everything but `found` is kept only with SearchOptions::recordPassedOver.
struct SearchResult {
    // The fonts this search found; the records belong to the catalogue that
    // searched (its foundFonts).
    std::vector<const FoundFont*> found;
    std::vector<PassedOver> passedOver;
    std::vector<UnsearchedFolder> unsearched;
    std::vector<ExcludedFolder> excluded;
    // Symbolic links whose name is a candidate's: never followed nor tested.
    std::vector<std::string> skippedLinks;
    // The observer asked to stop before the search ended.
    bool stopped = false;
};

}  // namespace kanafix::catalog
