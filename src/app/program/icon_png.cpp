// kanafix-icon-png SIZE FILE: writes the program's icon, drawn at SIZE x SIZE
// pixels, as a PNG file (for the desktop entry). Used by the build only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/res/icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kanafix-icon-png SIZE FILE\n");
        return 64;
    }
    const int size = std::atoi(argv[1]);
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "kanafix-icon-png: SIZE must be 1 to 1024\n");
        return 64;
    }
    const std::vector<uint8_t> png = kanafix::app::MakePngFile(kanafix::app::DrawProgramIcon(size));
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "kanafix-icon-png: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
