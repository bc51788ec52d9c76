// The installed font, loaded once: its bytes, the validated view of its
// directory and of its name table, and its record 13 (serial) strings. The
// eligibility re-test, the carry-over of record 13 and the revision core
// all read this one object.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "otf/font_view.h"
#include "otf/name_table.h"
#include "platform/platform.h"
#include "revise/byte_buffer.h"
#include "revise/progress_report.h"
#include "revise/revision_outcome.h"

namespace kanafix::revise {

class FontSource;

// The two record 13 strings, zero-filled after their bytes.
struct SerialStrings {
    uint8_t mac[otf::kSerialSize] = {};
    uint8_t win[otf::kSerialSize] = {};
};

struct LoadedFont {
    LoadedFont() = default;
    // The view and the name table point into `bytes`.
    LoadedFont(const LoadedFont&) = delete;
    LoadedFont& operator=(const LoadedFont&) = delete;

    ByteBuffer bytes;
    // The offset table and one record per directory entry, every table
    // inside the file and its tag one of otf::KnownTableTags.
    otf::FontView view;
    // The first name table (not Ok when there is none, or it is damaged).
    otf::NameTable names;
    SerialStrings serials;
    // Which file the bytes were read from, when the source knows.
    platform::FileIdentity identity;
    platform::FileAttributes attributes;

    std::span<const uint8_t> Image() const { return {bytes.data(), bytes.size()}; }
    // The fontRevision of the first head table; none without a usable one.
    std::optional<uint32_t> FontRevision() const;
    // Releases the bytes with the view and the name table that point into
    // them.
    void Release();
};

// Reads the installed font whole from `source`, checks its directory once,
// parses its name table and takes its record 13 strings, reporting steps 10
// to 30 when the reports have a context. 0, 1 (unusable font, or no name
// table holds both record 13 strings: `outcome` says why) or 6 (stop
// requested). `outcome` also gets the font's fontRevision.
RevisionStatus LoadFont(FontSource& source, const ProgressReporter& progress, LoadedFont& font,
                        RevisionOutcome& outcome);

}  // namespace kanafix::revise
