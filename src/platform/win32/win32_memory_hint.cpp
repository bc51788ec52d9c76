#include "platform/memory_hint.h"

namespace kanafix::platform {

// Large pages on Windows need the lock-pages privilege and memory reserved
// for them; for an ordinary allocation there is nothing to ask.
void AdviseLargeBlock(void* start, size_t size) {
    (void)start;
    (void)size;
}

}  // namespace kanafix::platform
