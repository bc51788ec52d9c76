#include "otf/table_layout.h"

#include <algorithm>
#include <vector>

namespace kanafix::otf {

size_t FirstMisplacedTable(std::span<const TableExtent> tables, uint64_t headerSize) {
    std::vector<size_t> byOffset;
    byOffset.reserve(tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].length == 0) {
            continue;
        }
        if (tables[i].offset % 4 != 0 || tables[i].offset < headerSize) {
            return i;
        }
        byOffset.push_back(i);
    }
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [&](size_t a, size_t b) { return tables[a].offset < tables[b].offset; });
    // Ordered by start, each table must begin at or after the end of the one
    // before it; both begin on a boundary, so their padding cannot meet either.
    for (size_t k = 1; k < byOffset.size(); ++k) {
        const TableExtent& before = tables[byOffset[k - 1]];
        if (tables[byOffset[k]].offset < uint64_t{before.offset} + before.length) {
            return byOffset[k];
        }
    }
    return tables.size();
}

}  // namespace kanafix::otf
