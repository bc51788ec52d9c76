// Writes the program's icon file (16, 32 and 48 pixels) for the Windows
// resources: kanafix_make_icon OUTPUT.ico (scripts/make-icon.sh).
#include <cstdio>
#include <vector>

#include "app/res/icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kanafix_make_icon OUTPUT.ico\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = kanafix::app::MakeProgramIconFile();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // The count is checked first, but fclose below runs either way, because buffered bytes may
    // fail to reach the disk only at the close.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: could not write the icon\n", argv[1]);
        // A partial file is removed, so a failed run leaves no broken icon at that path.
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
