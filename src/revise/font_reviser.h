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
#include "revise/revision_file.h"
#include "platform/platform.h"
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

class FontReviser : public otf::FontElement {
public:
    FontReviser();
    ~FontReviser() override;

    int32_t installedSize = 0;
    std::vector<uint8_t> installedImage;  // empty when not held
    otf::SfntHeader sfntHeader;
    std::vector<uint8_t> newImage;        // only while an assembly runs
    uint32_t newImageSize = 0;
    uint8_t macSerial[otf::kSerialSize] = {};
    uint8_t winSerial[otf::kSerialSize] = {};
    std::vector<std::unique_ptr<otf::TableRecord>> installedTables;
    std::unique_ptr<RevisionFile> revisionFile;
    uint32_t writtenSum = 0;
    // The word sum of newImage (a final partial word padded with zeros) as
    // AdjustChecksum left it.
    uint32_t imageWordSum = 0;
    // Which file the installed image was read from (when read through its
    // folder), and what failed in the last file step of a revision.
    platform::FileIdentity installedIdentity;
    platform::FileAttributes installedAttributes;
    platform::FileFailure failure;
    // Why the revision file was refused, alone or against the installed
    // font, when an assembly ended with status 1 or 7 because of it.
    RevisionFault revisionFault = RevisionFault::None;
    // Set by ReviseFont and DryRunFont when the font failed because it is no
    // longer the file the search found.
    ChangedSinceSearch changed = ChangedSinceSearch::No;
    // When set, ReviseFont hands it the installed font once the revised font
    // is made, just before it is put in place: the copy is always of the
    // very file that is replaced.
    KeepCopyStep keepCopy;
    // Set by ReviseFont (status 0) when the font was held open: the revised
    // font is finished and verified beside it and takes its place when the
    // machine restarts.
    bool replacedAtRestart = false;

    // Releases the images, the table records and the revision file.
    void Reset();
    // Releases the installed image together with the table records that
    // point into it (the end of a revision).
    void ReleaseInstalledFont();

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
    // Reads the installed font whole and makes one table record per
    // directory entry. 0, 1 (unusable font) or 6 (stop requested).
    RevisionStatus LoadInstalledFont(const std::string& path, ProgressCallback callback,
                                     void* context, int fontCount, int fontIndex);
    // The first installed table whose tag text equals `tagText`, or null.
    otf::TableRecord* FindTable(const char* tagText);

    // ---- Record 13 and checksums ------------------------------------------
    // 1 when `directoryEntry` is the installed name table and it holds both
    // record 13 strings (copied into the buffers), else 0.
    int ReadSerialStrings(std::span<const uint8_t> directoryEntry, uint8_t* macBuffer,
                          uint8_t* winBuffer);
    // Writes the record 13 strings into the revised name table of newImage
    // and recomputes its checksum. 0, 6 or 8.
    RevisionStatus WriteSerialStrings(const std::string& path, const otf::SfntHeader& header,
                                      ProgressCallback callback, void* context, int fontCount,
                                      int fontIndex);
    // Recomputes the head table's checksum and checkSumAdjustment in
    // newImage. 0, 6 or 9.
    RevisionStatus AdjustChecksum(const std::string& path, const otf::SfntHeader& header,
                                  ProgressCallback callback, void* context, int fontCount,
                                  int fontIndex);

    // ---- Installing ---------------------------------------------------------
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

    // ---- Steps shared by the installed, dry-run, tool and in-memory paths --
    // Loads the font `name` of `folder` (`path` names it in reports).
    RevisionStatus LoadInstalledFont(platform::OpenFolder& folder, const std::string& name,
                                     const std::string& path, ProgressCallback callback,
                                     void* context, int fontCount, int fontIndex);
    // The one revision sequence after a successful load: the record 13
    // strings, the eligibility test again on the loaded bytes (when
    // `recheck` is given: the file may have changed since the search), then
    // the assembly with the revision file at `revisionPath` or, when
    // `revisionBytes` is given, with those bytes. On 0 (and on 6 requested
    // at 90) newImage holds the revised font.
    RevisionStatus ReviseLoadedFont(const std::string& path, const RevisionTarget* recheck,
                                    const std::string& revisionPath,
                                    const std::vector<uint8_t>* revisionBytes,
                                    ProgressCallback callback, void* context, int fontCount,
                                    int fontIndex);
    // The loading after the read: the progress step 10 (with a context), the
    // offset table, the table records. installedImage must hold the font.
    RevisionStatus LoadInstalledImage(const std::string& path, ProgressCallback callback,
                                      void* context, int fontCount, int fontIndex);
    // Clears macSerial and winSerial and fills them from the first installed
    // name table holding both record 13 strings. 1 when found, else 0.
    int ReadInstalledSerials();
    // The assembly up to the file: reads the revision file at revisionPath,
    // builds newImage with the record 13 strings and the checksums, and
    // makes the report at 90. On 0, and on 6 requested at 90, newImage holds
    // the complete revised font; on any other status it is released.
    RevisionStatus MakeRevisedImage(const std::string& path, const std::string& revisionPath,
                                    ProgressCallback callback, void* context, int fontCount,
                                    int fontIndex, const std::vector<uint8_t>* revisionBytes = nullptr);
    // The sum of the whole words of newImage (what the verification of the
    // written file expects).
    uint32_t NewImageWholeWordSum() const;
    // Places the tables of revisionFile (already read) into a new newImage
    // and runs the record 13 and checksum passes. 0, 1, 2 (no memory), 6, 7
    // (tables off their 4-byte boundaries or over one another or the
    // directory, or a revised font beyond LargestRevisedFont), 8 or 9.
    RevisionStatus BuildRevisedImage(const std::string& path, ProgressCallback callback,
                                     void* context, int fontCount, int fontIndex);
    // The checks of revisionFile against the installed font, made before
    // anything it sizes is allocated: one record per installed table and
    // slot, each table inside the revised font, on its boundary and apart
    // (carried tables with their installed length), and a revised font no
    // larger than LargestRevisedFont. 0 with the record of each slot in
    // `bySlot`, else 1 or 7 with revisionFault set.
    RevisionStatus CheckRevisionAgainstFont(std::vector<const RevisionTableRecord*>& bySlot);
    // The position in installedTables of the first table with `tagText`,
    // or installedTables.size().
    size_t InstalledIndex(const char* tagText) const;
};

}  // namespace kanafix::revise
