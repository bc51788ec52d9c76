// The icon file format: a directory of images, each a device-independent
// bitmap of 32-bit pixels (blue, green, red, alpha; bottom row first) with a
// height field twice the image's height, followed by its 1-bit AND mask
// (1 = transparent), rows padded to 4 bytes.
#include <cstddef>

#include "app/res/icon.h"

namespace kanafix::app {

namespace {

constexpr size_t kFileHeaderSize = 6;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kBitmapHeaderSize = 40;

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

bool Usable(const ui::IconImage& image) {
    return image.width > 0 && image.height > 0 && image.width <= 256 && image.height <= 256 &&
           image.argb.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

size_t MaskRowBytes(int width) {
    return ((static_cast<size_t>(width) + 31) / 32) * 4;
}

std::vector<uint8_t> BitmapOf(const ui::IconImage& image) {
    std::vector<uint8_t> out;
    const size_t w = static_cast<size_t>(image.width);
    const size_t h = static_cast<size_t>(image.height);
    PutU32(out, kBitmapHeaderSize);
    PutU32(out, static_cast<uint32_t>(w));
    PutU32(out, static_cast<uint32_t>(h * 2));  // the colour rows and the mask rows
    PutU16(out, 1);                              // planes
    PutU16(out, 32);                             // bits per pixel
    PutU32(out, 0);                              // no compression
    PutU32(out, static_cast<uint32_t>(w * h * 4 + MaskRowBytes(image.width) * h));
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (size_t row = h; row-- > 0;) {
        for (size_t x = 0; x < w; ++x) {
            PutU32(out, image.argb[row * w + x]);  // little-endian ARGB is B, G, R, A
        }
    }
    for (size_t row = h; row-- > 0;) {
        std::vector<uint8_t> mask(MaskRowBytes(image.width), 0);
        for (size_t x = 0; x < w; ++x) {
            if ((image.argb[row * w + x] >> 24) == 0) {
                mask[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
            }
        }
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> MakeIconFile(const std::vector<ui::IconImage>& images) {
    std::vector<std::vector<uint8_t>> bitmaps;
    std::vector<const ui::IconImage*> kept;
    for (const ui::IconImage& image : images) {
        if (Usable(image)) {
            bitmaps.push_back(BitmapOf(image));
            kept.push_back(&image);
        }
    }
    std::vector<uint8_t> out;
    PutU16(out, 0);  // reserved
    PutU16(out, 1);  // an icon (2 would be a cursor)
    PutU16(out, static_cast<uint32_t>(bitmaps.size()));
    size_t offset = kFileHeaderSize + kDirectoryEntrySize * bitmaps.size();
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        // A width or height of 256 is written as 0.
        out.push_back(static_cast<uint8_t>(kept[i]->width & 0xFF));
        out.push_back(static_cast<uint8_t>(kept[i]->height & 0xFF));
        out.push_back(0);  // no palette
        out.push_back(0);  // reserved
        PutU16(out, 1);    // planes
        PutU16(out, 32);   // bits per pixel
        PutU32(out, static_cast<uint32_t>(bitmaps[i].size()));
        PutU32(out, static_cast<uint32_t>(offset));
        offset += bitmaps[i].size();
    }
    for (const std::vector<uint8_t>& bitmap : bitmaps) {
        out.insert(out.end(), bitmap.begin(), bitmap.end());
    }
    return out;
}

std::vector<uint8_t> MakeProgramIconFile() {
    std::vector<ui::IconImage> images;
    for (const int size : kIconFileSizes) {
        images.push_back(DrawProgramIcon(size));
    }
    return MakeIconFile(images);
}

}  // namespace kanafix::app
