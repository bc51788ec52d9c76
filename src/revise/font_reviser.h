// The per-font worker, as the search and the run know it: the eligibility
// test of a candidate file, and the revision of one installed font (in
// place, or as a dry run up to a temporary file). Both revisions are short
// wrappers over Revise, which loads the font once (loaded_font.h), runs the
// revision core on it (revise_core.h) and hands the revised image to a sink
// (revised_font_sink.h).
#pragma once

#include <cstdint>
#include <string>

#include "otf/font_element.h"
#include "platform/platform.h"
#include "revise/eligibility.h"
#include "revise/revision_outcome.h"
#include "revise/revision_status.h"
#include "revise/revision_target.h"

namespace kanafix::revise {

class RevisedFontSink;

// Revises the installed font of `target`: its folder is opened without
// following links and must be the one the search saw; the font is loaded
// through it, tested again (the file may have changed since the search),
// revised with the target's revision file and, unless it came out as it is
// installed, handed to `sink` (after options.keepCopy, when set). A sink
// that replaces the font ends with the report at 100.
RevisionOutcome Revise(const RevisionTarget& target, RevisedFontSink& sink, const RevisionOptions& options);

class FontReviser : public otf::FontElement {
public:
    FontReviser();

    // 1 when the font at `path` (reached without following links) may be
    // revised with the revision file for `fontName` up to `versionLimit`.
    int IsRevisable(const std::string& path, const char* fontName, uint32_t versionLimit);
    // The same for a file already open. Reads only the offset table, the
    // directory, the head table and the name table.
    int IsRevisable(platform::ReadableFile& file, const char* fontName, uint32_t versionLimit);

    // Revises the installed font of `target` in place: it is put in place in
    // one step with its fixed times (or, for a font held open, queued to take
    // its place at the next restart: status 0 with `replacedAtRestart`).
    static RevisionOutcome ReviseFont(const RevisionTarget& target, const RevisionOptions& options);
    // The same up to the file: the revised font is written to an unnamed
    // temporary file and verified there; the installed font is not touched.
    static RevisionOutcome DryRunFont(const RevisionTarget& target, const RevisionOptions& options);
    // 1 when the word sum of the file at `path` equals `expected`, else 0.
    static int VerifyWrittenFont(const std::string& path, uint32_t expected);
};

}  // namespace kanafix::revise
