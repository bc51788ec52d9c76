#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/memory_hint.h"

namespace kanafix::platform {

void AdviseLargeBlock(void* start, size_t size) {
#ifdef MADV_HUGEPAGE
    // madvise takes whole pages: the pages inside the block.
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) {
        return;
    }
    const auto page = static_cast<uintptr_t>(pageSize);
    const auto begin = reinterpret_cast<uintptr_t>(start);
    const uintptr_t first = (begin + page - 1) / page * page;
    const uintptr_t last = (begin + size) / page * page;
    if (last > first) {
        // A refusal (no transparent huge pages) leaves ordinary pages.
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)start;
    (void)size;
#endif
}

}  // namespace kanafix::platform
