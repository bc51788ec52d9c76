// Installed fonts as the search and the engine read them: the font view
// (directory, tables by tag, the name table's records), the eligibility
// test on a candidate file, the loading of the font (offset table, table
// records) and the reading of its record 13 strings.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include "catalog/revision_catalog.h"
#include "fuzz_support.h"
#include "otf/font_view.h"
#include "otf/name_table.h"
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/loaded_font.h"

namespace {

using kanafix::fuzz::Bytes;
using kanafix::fuzz::Check;

// The eligibility test reads a file: each input is written to this one.
std::filesystem::path g_folder;
// Set once in LLVMFuzzerInitialize. Each input overwrites this same file, so a run depends on its
// own bytes alone.
std::string g_fontPath;

// Runs at exit through std::atexit. The error_code overload is needed because an exception leaving
// an exit handler would end the process through std::terminate.
void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// Truncating matters: after a longer input, a shorter one would otherwise keep the old tail. The
// stream closes on return, so the bytes have left its buffer before the eligibility test opens the
// file.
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

// An empty part passes whatever its pointer is, since an empty span may hold null. Otherwise the
// part must fit in what remains after its start: with size 100 and a part at offset 90, at most 10
// bytes.
bool Inside(std::span<const uint8_t> part, const uint8_t* begin, size_t size) {
    return part.empty() || (part.data() >= begin && part.size() <= static_cast<size_t>(begin + size - part.data()));
}

// The view of the whole image and the view of its start agree, and every
// span either gives lies inside the input.
void CheckViews(const uint8_t* data, size_t size) {
    using namespace kanafix;
    const std::span<const uint8_t> image(data, size);
    otf::FontView view;
    const bool parsed = view.Parse(image);
    Check(parsed == view.Ok() && parsed == (view.fault() == otf::Fault::None), "a parse says why it failed");
    otf::FontView start;
    const uint64_t headerSize = otf::FontView::HeaderSize(view.header().numTables);
    // The start view gets the header bytes alone but is told the full file size, so both views
    // judge table ranges against the same length. The min is needed because span::first requires a
    // count no larger than the span.
    const bool startParsed = start.ParseDirectory(image.first(std::min<size_t>(size, headerSize)), size);
    Check(startParsed == parsed && start.Records().size() == view.Records().size(),
          "the start of a file gives the same directory as the whole file");
    // This loop stands before the test of `parsed`, so records left by a refused parse are held to
    // the same bounds.
    for (const otf::TableRecord& entry : view.Records()) {
        const std::span<const uint8_t> table = view.Table(entry);
        Check(table.size() == entry.length && Inside(table, data, size), "a table lies inside the font");
        const std::span<const uint8_t> padded = view.TableWithPadding(entry);
        // The sizes are compared before they are subtracted, as the unsigned difference would
        // wrap. A 13-byte table may come back with 13 to 16 bytes.
        Check(padded.data() == table.data() && padded.size() >= table.size() && padded.size() - table.size() < 4 &&
                  Inside(padded, data, size),
              "a table's padding lies inside the font");
        // With one tag in slots 2 and 5, the turn of slot 2 rules out an answer of 5. Find must
        // know each listed tag, since its result is used without a null test.
        Check(view.Find(entry.tag)->directorySlot <= entry.directorySlot, "Find gives the first table with a tag");
        // directorySlot serves as an index here, so records must be held in directory order; the
        // equal counts checked above go with that.
        Check(start.Table(start.Records()[entry.directorySlot]).empty(), "a view of the start holds no table bytes");
    }
    if (!parsed) {
        return;
    }
    // A layout fault is an accepted answer for a font that parsed, and the name table is still
    // checked after one.
    const otf::Fault layout = view.CheckLayout();
    Check(layout == otf::Fault::None || layout == otf::Fault::BadTag || layout == otf::Fault::Misaligned ||
              layout == otf::Fault::Overlap || layout == otf::Fault::OutOfMemory,
          "the layout check gives a layout fault");
    // The record pointer tells a missing name table from one of length 0; the returned span is
    // empty for the latter too.
    const otf::TableRecord* name = nullptr;
    const std::span<const uint8_t> table = view.Find("name", &name);
    if (name == nullptr) {
        return;
    }
    otf::NameTable names;
    if (!names.Parse(table)) {
        Check(names.Records().empty(), "a refused name table holds no records");
        return;
    }
    Check(names.Records().size() == names.count(), "every name record is held");
    for (const otf::NameRecord& record : names.Records()) {
        const std::span<const uint8_t> text = names.String(record);
        // The bounds here are those of the name table, not the font: a string reaching into a
        // neighbouring table is a finding.
        Check((record.stringInside ? text.size() == record.length : text.empty()) &&
                  Inside(text, table.data(), table.size()),
              "a name string lies inside its table or is marked outside");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kanafix-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string and holds the
    // real folder name afterwards. A folder of its own keeps parallel fuzzing processes from
    // overwriting each other's candidate.
    if (::mkdtemp(pattern.data()) == nullptr) {
        kanafix::fuzz::Fail("a temporary folder can be made");
    }
    g_folder = pattern;
    g_fontPath = (g_folder / "N-QRZTorivane-Regular.otf").string();
    // Registered after g_folder was constructed, so the handler runs before that global is
    // destroyed.
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kanafix;

    CheckViews(data, size);

    // The eligibility test on the file, with the highest and the lowest
    // version limit: a font that passes the lowest passes the highest.
    WriteCandidate(data, size);
    // Kept as int rather than bool so that an answer other than 0 or 1 is still visible to the
    // check.
    int revisable[2] = {};
    const catalog::RevisionEntry entries[2] = {Entry("Torivane", 0xFFFFFFFF), Entry("Torivane", 0)};
    for (int i = 0; i < 2; ++i) {
        // A new reviser for each limit, so the second answer cannot lean on state kept in the
        // object from the first.
        revise::FontReviser reviser;
        revisable[i] = reviser.IsRevisable(g_fontPath, entries[i].fontName, entries[i].versionLimit);
        Check(revisable[i] == 0 || revisable[i] == 1, "the eligibility test answers 0 or 1");
    }
    // Index 0 holds the highest limit and index 1 the lowest. Of the four possible pairs, only 0
    // for the highest with 1 for the lowest fails.
    Check(revisable[1] <= revisable[0], "a font within the lowest limit is within the highest");

    // The loading and the record 13 strings, from the bytes.
    revise::LoadedFont font;
    revise::RevisionOutcome outcome;
    const std::string noPath;
    revise::BytesFontSource source(std::span<const uint8_t>(data, size));
    const revise::RevisionStatus status =
        revise::LoadFont(source, revise::ProgressReporter(noPath, nullptr, nullptr, 1, 0), font, outcome);
    // A malformed font is an ordinary outcome, reported as kStatusFontUnusable; any other failure
    // status is a finding.
    Check(status == revise::kStatusOk || status == revise::kStatusFontUnusable,
          "loading gives 0 or 1");
    if (status != revise::kStatusOk) {
        return 0;
    }
    // The bounds come from font.bytes, not from `data`: the loaded records must point into the
    // bytes the font itself holds.
    const uint8_t* begin = font.bytes.data();
    const uint8_t* end = begin + font.bytes.size();
    for (const otf::TableRecord& table : font.view.Records()) {
        Check(table.data >= begin && table.length <= static_cast<size_t>(end - table.data),
              "every loaded table lies inside the font");
        // The available bytes may run past the table's length but not past the font: a 13-byte
        // table starting 16 bytes before the end may have 13 to 16.
        Check(table.availableLength >= table.length &&
                  table.availableLength <= static_cast<size_t>(end - table.data),
              "a table's available bytes cover it and stay inside the font");
    }
    // Stricter than CheckViews, which accepts a missing or refused name table: loading must not
    // succeed with either.
    Check(font.names.Ok(), "a loaded font has a parsed name table");
    return 0;
}
