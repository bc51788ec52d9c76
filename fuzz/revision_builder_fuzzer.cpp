// The revision builder, with the property it exists for: the engine applying
// the revision it builds from OLD and NEW turns OLD into NEW, with the
// installed copy's record 13 strings and the checksums that follow from them.
//
// An input whose first byte is 0 holds two font files (see SplitPair): the
// builder must refuse them or build a revision that keeps the property. Any
// other input describes a pair of well-formed fonts that differ by edits of
// their tables; the builder must always succeed on those, and the engine
// must then give exactly the font the test writers make for it.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "revise/revise_in_memory.h"
#include "revise/revision_builder.h"
#include "support/font_builder.h"

namespace {

using kanafix::fuzz::Bytes;
using kanafix::fuzz::Check;

constexpr const char* kKnownTags[] = {"BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head",
                                      "hhea", "hmtx", "maxp", "name", "post", "vhea", "vmtx"};

// Positions of NEW the engine writes itself: the checksums of the head and
// name directory entries, checkSumAdjustment, and the string bytes of every
// record 13 of the name table. `mask` is true there.
std::vector<bool> EngineWrittenBytes(const Bytes& font) {
    using kanafix::fuzz::BigEndianAt;
    std::vector<bool> mask(font.size(), false);
    const auto markRange = [&](uint64_t from, uint64_t count) {
        for (uint64_t i = from; i < from + count && i < mask.size(); ++i) {
            mask[i] = true;
        }
    };
    const uint32_t numTables = BigEndianAt(font, 4, 2);
    for (uint32_t i = 0; i < numTables; ++i) {
        const size_t entry = 12 + 16 * size_t{i};
        if (entry + 16 > font.size()) {
            break;
        }
        const std::string tag(font.begin() + static_cast<long>(entry), font.begin() + static_cast<long>(entry + 4));
        const uint32_t offset = BigEndianAt(font, entry + 8, 4);
        if (tag == "head") {
            markRange(entry + 4, 4);
            markRange(uint64_t{offset} + 8, 4);
        } else if (tag == "name") {
            markRange(entry + 4, 4);
            const uint32_t count = BigEndianAt(font, offset + 2, 2);
            const uint32_t storage = BigEndianAt(font, offset + 4, 2);
            for (uint32_t r = 0; r < count; ++r) {
                const size_t record = offset + 6 + 12 * size_t{r};
                if (BigEndianAt(font, record + 6, 2) == 13) {
                    markRange(uint64_t{offset} + storage + BigEndianAt(font, record + 10, 2),
                              BigEndianAt(font, record + 8, 2));
                }
            }
        }
    }
    return mask;
}

// Any two files: a revision the builder accepts must keep the property,
// checked here without the builder's own comparison.
void BuildFromFiles(const uint8_t* data, size_t size) {
    Bytes oldFont;
    Bytes newFont;
    kanafix::fuzz::SplitPair(data, size, oldFont, newFont);
    kanafix::revise::BuildResult result;
    kanafix::revise::BuildFault fault;
    if (!kanafix::revise::BuildRevision(oldFont, newFont, {}, result, fault)) {
        Check(fault.Failed() && result.revision.empty(), "a refusal names its cause and gives no file");
        return;
    }
    Bytes revised;
    Check(kanafix::revise::ReviseInMemory(oldFont, result.revision, revised) == kanafix::revise::kStatusOk,
          "the engine applies the revision it was built for");
    Check(revised.size() == newFont.size(), "applying the revision gives NEW's length");
    const std::vector<bool> mask = EngineWrittenBytes(newFont);
    for (size_t i = 0; i < newFont.size(); ++i) {
        Check(mask[i] || revised[i] == newFont[i], "applying the revision gives NEW's bytes");
    }
    Check(kanafix::fuzz::FileWordSum(revised.data(), revised.size()) == kanafix::fuzz::kFontSum,
          "the revised font's sum is 0xB1B0AFBA");
}

std::string PrintableText(FuzzedDataProvider& input, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += static_cast<char>(input.ConsumeIntegralInRange<int>(0x21, 0x7E));
    }
    return text;
}

// NEW's version of a table: OLD's bytes with a few edits of the kinds real
// revisions make (new bytes, removed runs, moved runs, changed bytes).
Bytes EditTable(const Bytes& old, FuzzedDataProvider& input) {
    Bytes table = old;
    const int edits = input.ConsumeIntegralInRange(0, 4);
    for (int e = 0; e < edits && input.remaining_bytes() > 0; ++e) {
        const size_t at = input.ConsumeIntegralInRange<size_t>(0, table.size());
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0: {
                const Bytes added = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(1, 64));
                table.insert(table.begin() + static_cast<long>(at), added.begin(), added.end());
                break;
            }
            case 1: {
                const size_t count = input.ConsumeIntegralInRange<size_t>(0, table.size() - at);
                table.erase(table.begin() + static_cast<long>(at), table.begin() + static_cast<long>(at + count));
                break;
            }
            case 2: {
                const size_t from = input.ConsumeIntegralInRange<size_t>(0, old.size());
                const size_t count = input.ConsumeIntegralInRange<size_t>(0, std::min<size_t>(old.size() - from, 200));
                table.insert(table.begin() + static_cast<long>(at), old.begin() + static_cast<long>(from),
                             old.begin() + static_cast<long>(from + count));
                break;
            }
            default:
                if (at < table.size()) {
                    table[at] ^= input.ConsumeIntegralInRange<uint8_t>(1, 255);
                }
        }
    }
    return table;
}

// A pair of well-formed fonts with the same tables; NEW carries another
// serial of the same length, so the expected result can be written directly.
void BuildFromEdits(const uint8_t* data, size_t size) {
    using namespace kanafix::testing;
    FuzzedDataProvider input(data, size);
    SampleFontOptions oldOptions;
    oldOptions.tags.clear();
    for (const char* tag : kKnownTags) {
        const std::string name = tag;
        if (name == "CFF " || name == "head" || name == "name" || input.ConsumeBool()) {
            oldOptions.tags.push_back(name);
        }
    }
    std::rotate(oldOptions.tags.begin(),
                oldOptions.tags.begin() + input.ConsumeIntegralInRange<long>(0, static_cast<long>(oldOptions.tags.size()) - 1),
                oldOptions.tags.end());
    oldOptions.fontRevision = input.ConsumeIntegral<uint32_t>();
    oldOptions.fifthText = PrintableText(input, input.ConsumeIntegralInRange(1, 32));
    const size_t serialLength = input.ConsumeIntegralInRange(1, 40);
    oldOptions.serial = PrintableText(input, serialLength);
    oldOptions.contentSeed = input.ConsumeIntegral<uint8_t>();
    SampleFontOptions newOptions = oldOptions;
    newOptions.fontRevision = input.ConsumeIntegral<uint32_t>();
    newOptions.serial = PrintableText(input, serialLength);

    FontSpec oldSpec = SampleFontSpec(oldOptions);
    FontSpec newSpec = SampleFontSpec(newOptions);
    for (size_t i = 0; i < oldSpec.tables.size(); ++i) {
        Table& oldTable = oldSpec.tables[i];
        if (oldTable.tag == "head" || oldTable.tag == "name") {
            continue;
        }
        if (input.ConsumeBool()) {
            oldTable.bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 512));
        }
        newSpec.tables[i].bytes = EditTable(oldTable.bytes, input);
    }
    oldSpec.padLastTable = input.ConsumeBool();
    newSpec.padLastTable = input.ConsumeBool();
    if (input.ConsumeBool()) {
        // NEW lays its tables out in another order than its directory.
        newSpec.fileOrder.resize(newSpec.tables.size());
        for (size_t i = 0; i < newSpec.fileOrder.size(); ++i) {
            newSpec.fileOrder[i] = newSpec.fileOrder.size() - 1 - i;
        }
    }
    SampleFontOptions expectedOptions = newOptions;
    expectedOptions.serial = oldOptions.serial;
    FontSpec expectedSpec = SampleFontSpec(expectedOptions);
    for (size_t i = 0; i < expectedSpec.tables.size(); ++i) {
        if (expectedSpec.tables[i].tag != "name") {
            expectedSpec.tables[i].bytes = newSpec.tables[i].bytes;
        }
    }
    expectedSpec.padLastTable = newSpec.padLastTable;
    expectedSpec.fileOrder = newSpec.fileOrder;

    const Bytes oldFont = BuildFont(oldSpec);
    const Bytes newFont = BuildFont(newSpec);
    kanafix::revise::BuildResult result;
    kanafix::revise::BuildFault fault;
    if (!kanafix::revise::BuildRevision(oldFont, newFont, {}, result, fault)) {
        const std::string error =
            kanafix::revise::BuildFaultMessage(fault, "old font", "new font", kanafix::texts::Language::English);
        std::fprintf(stderr, "refused: %s\n", error.c_str());
        kanafix::fuzz::Fail("the builder takes every pair of well-formed fonts with the same tables");
    }
    Bytes revised;
    Check(kanafix::revise::ReviseInMemory(oldFont, result.revision, revised) == kanafix::revise::kStatusOk,
          "the engine applies the revision it was built for");
    Check(revised == BuildFont(expectedSpec), "applying the revision to OLD gives NEW with OLD's serial");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0 && data[0] == 0) {
        BuildFromFiles(data + 1, size - 1);
    } else if (size > 0) {
        BuildFromEdits(data + 1, size - 1);
    }
    return 0;
}
