/*
 * Sets the reviser's element kind and checks a written font by reading it back whole and comparing
 * word sums.
 */
#include "revise/font_reviser.h"

#include <vector>

#include "otf/byte_order.h"
#include "otf/limits.h"

namespace kanafix::revise {

FontReviser::FontReviser() {
    kind = otf::kKindFontReviser;
}

int FontReviser::VerifyWrittenFont(const std::string& path, uint32_t expected) {
    std::vector<uint8_t> bytes;
    // An empty file fails here, whatever sum is expected.
    if (platform::Files().ReadWholeFile(path, bytes, otf::kLargestFile) != platform::FileStatus::Ok ||
        bytes.empty()) {
        return 0;
    }
    return otf::WholeWordSum(bytes.data(), bytes.size()) == expected ? 1 : 0;
}

}  // namespace kanafix::revise
