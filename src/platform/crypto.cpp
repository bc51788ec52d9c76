// What the crypto service builds from its backends' primitives, the same on
// every system.
#include "platform/crypto.h"

namespace kanafix::platform {

bool Sha256Of(std::span<const uint8_t> bytes, Sha256Digest& digest) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Finish(digest);
}

}  // namespace kanafix::platform
