// The PNG format for the icon: 8-bit RGBA rows, each after filter byte 0,
// in a zlib stream of stored (uncompressed) deflate blocks.
#include <algorithm>
#include <array>
#include <cstddef>

#include "app/res/icon.h"

namespace kanafix::app {

namespace {


// CRC-32 of the bytes from index `from` to the end, one table lookup per byte. The table is built
// once, at the first call.
uint32_t Crc32(const std::vector<uint8_t>& bytes, size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Entry n is the remainder of the single byte n, worked out bit by bit from the lowest
            // bit.
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// PNG numbers are big-endian: 258 becomes 00 00 01 02.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// The length counts the data alone, while the CRC covers type and data; `start` is therefore taken
// after the length is written. `type` must have four characters.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutU32(png, Crc32(png, start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    // The two header bytes, read as 0x7801 = 30721 = 31 x 991, meet zlib's rule of divisibility by
    // 31.
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // A stored block holds at most 65535 bytes: 70000 bytes become blocks of 65535 and 4465, the
    // second marked as last. Empty input still gets its one final block, as the test comes after
    // the body.
    do {
        const size_t length = std::min<size_t>(raw.size() - at, 65535);
        out.push_back(at + length == raw.size() ? 1 : 0);
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        // The length is repeated with its bits inverted, as the format demands.
        out.push_back(static_cast<uint8_t>(~length));
        out.push_back(static_cast<uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, not of the blocks.
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutU32(out, (b << 16) | a);
    return out;
}

}  // namespace

// Each row takes 1 + 4 x width bytes, so a 32 x 32 icon gives 32 x 129 = 4128. `argb` must hold
// width x height pixels.
std::vector<uint8_t> MakePngFile(const ui::IconImage& icon) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < icon.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < icon.width; ++x) {
            const uint32_t pixel = icon.argb[static_cast<size_t>(y) * static_cast<size_t>(icon.width) +
                                             static_cast<size_t>(x)];
            // The pixel is ARGB, but PNG wants alpha last.
            raw.push_back(static_cast<uint8_t>(pixel >> 16));
            raw.push_back(static_cast<uint8_t>(pixel >> 8));
            raw.push_back(static_cast<uint8_t>(pixel));
            raw.push_back(static_cast<uint8_t>(pixel >> 24));
        }
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(icon.width));
    PutU32(header, static_cast<uint32_t>(icon.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", StoredZlib(raw));
    Chunk(png, "IEND", {});
    return png;
}

}  // namespace kanafix::app
