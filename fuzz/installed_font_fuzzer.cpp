// Installed fonts as the search and the engine read them: the eligibility
// test on a candidate file, the loading of the font (offset table, table
// records) and the reading of its record 13 strings.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "catalog/revision_catalog.h"
#include "fuzz_support.h"
#include "revise/font_reviser.h"

namespace {

using kanafix::fuzz::Bytes;
using kanafix::fuzz::Check;

// The eligibility test reads a file: each input is written to this one.
std::filesystem::path g_folder;
std::string g_fontPath;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

void WriteCandidate(const uint8_t* data, size_t size) {
    std::ofstream out(g_fontPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Check(out.good(), "the candidate file can be written");
}

kanafix::catalog::RevisionEntry Entry(const char* fontName, uint32_t limit) {
    kanafix::catalog::RevisionEntry entry;
    std::strncpy(entry.fontName, fontName, sizeof entry.fontName - 1);
    std::strncpy(entry.targetFileName, "N-QRZTorivane-Regular.otf", sizeof entry.targetFileName - 1);
    entry.versionLimit = limit;
    return entry;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kanafix-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        kanafix::fuzz::Fail("a temporary folder can be made");
    }
    g_folder = pattern;
    g_fontPath = (g_folder / "N-QRZTorivane-Regular.otf").string();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kanafix;

    // The eligibility test on the file, with the highest and the lowest
    // version limit: a font that passes the lowest passes the highest.
    WriteCandidate(data, size);
    int revisable[2] = {};
    const catalog::RevisionEntry entries[2] = {Entry("Torivane", 0xFFFFFFFF), Entry("Torivane", 0)};
    for (int i = 0; i < 2; ++i) {
        revise::FontReviser reviser;
        revisable[i] = reviser.IsRevisable(g_fontPath, entries[i].fontName, entries[i].versionLimit);
        Check(revisable[i] == 0 || revisable[i] == 1, "the eligibility test answers 0 or 1");
    }
    Check(revisable[1] <= revisable[0], "a font within the lowest limit is within the highest");

    // The loading and the record 13 strings, from the bytes.
    revise::FontReviser reviser;
    reviser.installedImage.assign(data, data + size);
    const revise::RevisionStatus status = reviser.LoadInstalledImage("", nullptr, nullptr, 1, 0);
    Check(status == revise::kStatusOk || status == revise::kStatusFontUnusable,
          "loading gives 0 or 1");
    if (status != revise::kStatusOk) {
        return 0;
    }
    const uint8_t* begin = reviser.installedImage.data();
    const uint8_t* end = begin + reviser.installedImage.size();
    for (const auto& table : reviser.installedTables) {
        Check(table->data >= begin && table->length <= static_cast<size_t>(end - table->data),
              "every loaded table lies inside the font");
        Check(table->availableLength >= table->length &&
                  table->availableLength <= static_cast<size_t>(end - table->data),
              "a table's available bytes cover it and stay inside the font");
    }
    reviser.ReadInstalledSerials();
    return 0;
}
