// What revising one font came to: its status, why it failed, what became of
// the installed font, and the facts a report shows (fontRevision before and
// after, the tables the revision file patches, whether the revised font's
// checksums hold). The engine fills it; reports only format it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/revision_file.h"
#include "revise/revision_status.h"

namespace kanafix::revise {

// Why a revision of a found font failed because the font is no longer what
// the search found; the run of the command-line tool passes over such a
// font and goes on with the others.
enum class ChangedSinceSearch {
    No,
    CannotOpen,       // its folder or the font itself could not be opened
    Replaced,         // its folder or the font is another one than the search saw
    NoLongerEligible, // it no longer passes the eligibility test
};

struct RevisionOutcome {
    RevisionStatus status = kStatusOk;
    // Why the revision file was refused or the font, read whole, cannot take
    // it (status 1 or 7; None for a font that could not be read).
    RevisionFault fault = RevisionFault::None;
    // Which file step failed (status 2), where the system tells.
    platform::FileFailure failure;
    ChangedSinceSearch changed = ChangedSinceSearch::No;
    // The installed font was replaced (or its replacement queued for the
    // restart): what is on disk, even when a stop requested after that
    // turned the status into 6.
    bool replaced = false;
    // A font held open takes its place at the next restart (status 0).
    bool replacedAtRestart = false;
    // The revised font came out byte for byte as the installed font (the
    // revision is already in place): nothing was written, status 0.
    bool alreadyRevised = false;

    // The installed font's fontRevision (its first head table), once it was
    // loaded.
    std::optional<uint32_t> fontRevision;
    // The revised font's fontRevision, once it was made.
    std::optional<uint32_t> revisedFontRevision;
    // The tags of the tables the revision file patches, in its order, once
    // it was read.
    std::vector<std::string> patchedTables;
    // The revised font's checksum adjustment holds (the whole font sums to
    // the magic number), once it was made.
    bool verifies = false;
};

// The installed font as the engine read it through its held folder: what a
// kept copy must hold.
struct InstalledCopy {
    const std::string& path;             // the font as the search found it
    std::span<const uint8_t> bytes;      // its bytes as loaded
    platform::FileAttributes attributes; // its owner, mode and times when opened
    platform::FileIdentity folder;       // the folder it was read from
};

// Keeps a copy of the installed font; false (with `failure` filled) stops
// the revision of that font before anything is replaced.
using KeepCopyStep = std::function<bool(const InstalledCopy& font, platform::FileFailure& failure)>;

// How one revision reports and what it does before the font is replaced.
struct RevisionOptions {
    ProgressCallback callback = nullptr;
    void* context = nullptr;
    int fontCount = 1;
    int fontIndex = 0;
    // When set, it gets the installed font once the revised font is made,
    // just before it is put: the copy is always of the very file that is
    // replaced.
    KeepCopyStep keepCopy;
};

}  // namespace kanafix::revise
