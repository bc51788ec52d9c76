// The worker that handles one installed font file: the eligibility test, the
// loading of the installed font, the assembly of the revised font, the carry
// over of the record 13 (serial) strings, the checksums and the installing.
// A fresh worker serves one file and is then destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "otf/table_record.h"
#include "revise/eligibility.h"
#include "platform/platform.h"
#include "revise/byte_buffer.h"
#include "revise/progress_report.h"
#include "revise/revise_core.h"
#include "revise/revision_file.h"
#include "revise/revision_status.h"
#include "revise/revision_target.h"

namespace kanafix::revise {

// The fifteen table tags an installed font may contain.
extern const char* const KnownTableTags[15];

// Why a revision of a found font failed because the font is no longer what
// the search found; the run of the command-line tool passes over such a
// font and goes on with the others.
enum class ChangedSinceSearch {
    No,
    CannotOpen,       // its folder or the font itself could not be opened
    Replaced,         // its folder or the font is another one than the search saw
    NoLongerEligible, // it no longer passes the eligibility test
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

class FontSource;
class RevisedFontSink;
struct RevisionSource;

// The per-font worker, a thin facade over the revision core
// (revise_core.h): it holds what one font needs (the installed image and its
// table records, the record 13 strings, the revision file, the revised
// image), loads the font from a source, runs the core and hands the result
// to a sink.
class FontReviser : public otf::FontElement {
public:
    FontReviser();
    ~FontReviser() override;

    int32_t installedSize = 0;
    ByteBuffer installedImage;  // empty when not held
    otf::SfntHeader sfntHeader;
    ByteBuffer newImage;        // from a finished assembly until it is put
    uint32_t newImageSize = 0;
    uint8_t macSerial[otf::kSerialSize] = {};
    uint8_t winSerial[otf::kSerialSize] = {};
    std::vector<std::unique_ptr<otf::TableRecord>> installedTables;
    std::unique_ptr<RevisionFile> revisionFile;
    // The sum of the whole big-endian words of the last revised image (what
    // reading the written file back must find).
    uint32_t writtenSum = 0;

    // What the last revision came to beyond its status, for the callers
    // that report it: which file step failed (status 2), why the revision
    // file was refused or the font, read whole, cannot take it (status 1 or
    // 7; None for a font that could not be read), whether the font is no longer the
    // file the search found, and whether a font held open takes its place
    // at the next restart (status 0).
    platform::FileFailure failure;
    RevisionFault revisionFault = RevisionFault::None;
    ChangedSinceSearch changed = ChangedSinceSearch::No;
    bool replacedAtRestart = false;
    // The installed font was replaced (or its replacement queued for the
    // restart) during the last revision: what is on disk, even when a stop
    // requested after that turned the status into 6.
    bool replaced = false;
    // The revised font came out byte for byte as the installed font (the
    // revision is already in place): nothing was written, status 0.
    bool alreadyRevised = false;
    // When set, ReviseFont hands it the installed font once the revised font
    // is made, just before it is put in place: the copy is always of the
    // very file that is replaced.
    KeepCopyStep keepCopy;

    // Releases the images, the table records and the revision file.
    void Reset();

    // ---- Eligibility ------------------------------------------------------
    // 1 when the font at `path` (reached without following links) may be
    // revised with the revision file for `fontName` up to `versionLimit`.
    int IsRevisable(const std::string& path, const char* fontName, uint32_t versionLimit);
    // The same for a file already open. Reads only the offset table, the
    // directory, the head table and the name table.
    int IsRevisable(platform::ReadableFile& file, const char* fontName, uint32_t versionLimit);
    // The same test, telling why a file is not eligible.
    EligibilityVerdict TestEligibility(platform::ReadableFile& file, const char* fontName,
                                       uint32_t versionLimit);
    // The tests of one directory entry of installedImage.
    int TestHeadRecord(std::span<const uint8_t> directoryEntry, uint32_t versionLimit);
    int TestNameRecord(std::span<const uint8_t> directoryEntry, const char* fontName);

    // ---- Loading and assembly ---------------------------------------------
    // Reads the installed font whole from `font` and makes one table record
    // per directory entry, reporting steps 10 to 30 when the reports have a
    // context. 0, 1 (unusable font) or 6 (stop requested).
    RevisionStatus LoadInstalledFont(FontSource& font, const ProgressReporter& progress);
    // The same for the font at `path`, reporting to `callback` as font
    // `fontIndex` of `fontCount`.
    RevisionStatus LoadInstalledFont(const std::string& path, ProgressCallback callback, void* context,
                                     int fontCount, int fontIndex);
    // The first installed table whose tag text equals `tagText`, or null.
    otf::TableRecord* FindTable(const char* tagText);
    // Reads the revision file once (steps 40 and 55): with the pins of a
    // signed manifest its length and SHA-256 are checked before it is parsed
    // (7 with NotAsSigned when they differ). Then runs the revision core on
    // the loaded font (steps 65 to 90). On 0, and on 6 requested at 90,
    // newImage holds the revised font and writtenSum its word sum; on any
    // other status newImage is empty.
    RevisionStatus AssembleRevisedFont(const RevisionSource& revision, const ProgressReporter& progress);

    // ---- Record 13 and checksums ------------------------------------------
    // 1 when `directoryEntry` is the installed name table and it holds both
    // record 13 strings (copied into the buffers), else 0.
    int ReadSerialStrings(std::span<const uint8_t> directoryEntry, uint8_t* macBuffer,
                          uint8_t* winBuffer);
    // Clears macSerial and winSerial and fills them from the first installed
    // name table holding both record 13 strings. 1 when found, else 0.
    int ReadInstalledSerials();
    // The same over the view of installedImage made when it was loaded.
    int ReadInstalledSerials(const otf::FontView& view);
    // Writes the record 13 strings into the revised name table of newImage
    // and recomputes its checksum. 0, 6 or 8.
    RevisionStatus WriteSerialStrings(const otf::SfntHeader& header, const ProgressReporter& progress);
    // Recomputes the head table's checksum and checkSumAdjustment in
    // newImage (writtenSum follows). 0, 6 or 9.
    RevisionStatus AdjustChecksum(const otf::SfntHeader& header, const ProgressReporter& progress);

    // ---- The whole revision of one font -----------------------------------
    // Revises the installed font of `target` in place, end to end: its folder
    // is opened without following links and must be the one the search saw;
    // the font is read, tested again, revised with the target's revision file
    // and put in place in one step with its fixed times (or, for a font held
    // open, queued to take its place at the next restart: status 0 with
    // `replacedAtRestart`). On status 2 `failure` says which step failed.
    RevisionStatus ReviseFont(const RevisionTarget& target, ProgressCallback callback, void* context,
                              int fontCount, int fontIndex);
    // The same up to the file: the revised font is written to an unnamed
    // temporary file and verified there; the installed font is not touched.
    RevisionStatus DryRunFont(const RevisionTarget& target, ProgressCallback callback, void* context,
                              int fontCount, int fontIndex);
    // 1 when the word sum of the file at `path` equals `expected`, else 0.
    int VerifyWrittenFont(const std::string& path, uint32_t expected);

    // The sequence every revision runs: loads the font from `font`, reads
    // its record 13 strings, tests it again against `recheck` when given
    // (the file may have changed since the search) and assembles it with
    // `revision`. On 0 newImage holds the revised font (see PutRevisedFont).
    RevisionStatus MakeRevisedFont(FontSource& font, const RevisionSource& revision,
                                   const RevisionTarget* recheck, const ProgressReporter& progress);
    // Releases the installed font and hands newImage to `sink`, then
    // releases it too. 0, or 2 with `failure` filled.
    platform::FileStatus PutRevisedFont(RevisedFontSink& sink);
    // Called once the revised font is made, before anything is kept or
    // written: when it equals the installed font byte for byte, sets
    // alreadyRevised, releases both images and returns true (the font is
    // not rewritten, so a revision that does not settle does no harm).
    bool LeaveUnchangedFont();

private:
    // Releases the installed image together with the table records that
    // point into it (the end of a revision).
    void ReleaseInstalledFont();
    // The loaded font as the revision core takes it.
    InstalledFont Installed() const;

    // The view of installedImage made when it was loaded: the re-test and
    // the record 13 read use it rather than walking the directory again.
    otf::FontView installedView_;
    platform::FileIdentity installedIdentity_;
    platform::FileAttributes installedAttributes_;
    // The word sum of newImage with its final partial word padded with zeros,
    // as AdjustChecksum left it.
    uint32_t imageWordSum_ = 0;
};

}  // namespace kanafix::revise
