// A hint to the system about a large block of memory that the program fills
// and reads whole, such as a font image: where the system can, the block is
// backed by large pages, so that filling it costs a few page faults instead
// of one for every 4 KiB. Only a hint: a system that ignores it changes
// nothing but the speed.
#pragma once

#include <cstddef>

namespace kanafix::platform {

void AdviseLargeBlock(void* start, size_t size);

}  // namespace kanafix::platform
