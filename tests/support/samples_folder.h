// The bundled samples of the source tree (ending with a separator): under
// KANAFIX_SOURCE_DIR when it is set, else under the source folder the test
// program was built from.
#pragma once

#include <cstdlib>
#include <string>

namespace kanafix::testing {

inline std::string SamplesFolder() {
    const char* source = std::getenv("KANAFIX_SOURCE_DIR");
    std::string root = source != nullptr ? source : "";
#ifdef KANAFIX_SOURCE_DIR_DEFAULT
    if (root.empty()) {
        root = KANAFIX_SOURCE_DIR_DEFAULT;
    }
#endif
    return root + "/samples/";
}

}  // namespace kanafix::testing
