// The worker that handles one installed font file: the eligibility test, the
// loading of the installed font, the assembly of the revised font, the carry
// over of the record 13 (serial) strings, the checksums and the installing.
// A fresh worker serves one file and is then destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "otf/table_record.h"
#include "revise/revision_file.h"
#include "revise/revision_status.h"

namespace kanafix::catalog {
struct RevisionEntry;
}

namespace kanafix::revise {

// The fifteen table tags an installed font may contain.
extern const char* const KnownTableTags[15];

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

    // Releases the images, the table records and the revision file.
    void Reset();

    // ---- Eligibility (defined with the catalogue) -------------------------
    // 1 when the file at `path` may be revised with `entry`, else 0.
    int IsRevisable(const std::string& path, const catalog::RevisionEntry& entry);
    int TestHeadRecord(std::span<const uint8_t> directoryEntry, const catalog::RevisionEntry& entry);
    int TestNameRecord(std::span<const uint8_t> directoryEntry, const catalog::RevisionEntry& entry);

    // ---- Loading and assembly ---------------------------------------------
    RevisionStatus LoadInstalledFont(const std::string& path, ProgressCallback callback,
                                     void* context, int fontCount, int fontIndex);
    otf::TableRecord* FindTable(const char* tagText);
    RevisionStatus AssembleRevisedFont(const std::string& path, const catalog::RevisionEntry* entry,
                                       const std::string& tempPath, ProgressCallback callback,
                                       void* context, int fontCount, int fontIndex);

    // ---- Record 13 and checksums ------------------------------------------
    int ReadSerialStrings(std::span<const uint8_t> directoryEntry, uint8_t* macBuffer,
                          uint8_t* winBuffer);
    RevisionStatus WriteSerialStrings(const std::string& path, const otf::SfntHeader& header,
                                      ProgressCallback callback, void* context, int fontCount,
                                      int fontIndex);
    RevisionStatus AdjustChecksum(const std::string& path, const otf::SfntHeader& header,
                                  ProgressCallback callback, void* context, int fontCount,
                                  int fontIndex);

    // ---- Installing ---------------------------------------------------------
    RevisionStatus ReviseFont(const std::string& path, ProgressCallback callback, void* context,
                              int fontCount, int fontIndex);
    int VerifyWrittenFont(const std::string& path, uint32_t expected);
};

}  // namespace kanafix::revise
