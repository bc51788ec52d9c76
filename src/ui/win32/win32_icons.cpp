/*
 * Produces an icon by two routes. The executable's icon group with the requested id comes first;
 * only when it is absent or fails to load is the drawn image copied into a 32-bit bitmap and
 * turned into an icon.
 */
#include "ui/win32/win32_icons.h"

#include <cstring>

namespace kanafix::ui::win32 {

namespace {

HICON IconFromImage(const IconImage& image) {
    // Guards the memcpy below: a 16 x 16 image must hold exactly 256 pixels, or the copy would
    // overrun the bitmap or leave part of it unset.
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        return nullptr;
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = image.width;
    header.bV5Height = -image.height;  // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!color || !bits) {
        if (color) ::DeleteObject(color);
        return nullptr;
    }
    std::memcpy(bits, image.argb.data(), image.argb.size() * sizeof(uint32_t));
    // The alpha channel decides; the mask only has to exist.
    const HBITMAP mask = ::CreateBitmap(image.width, image.height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color;
    info.hbmMask = mask;
    // CreateIconIndirect copies both bitmaps, so they are deleted below whether or not it
    // succeeds.
    const HICON icon = mask ? ::CreateIconIndirect(&info) : nullptr;
    ::DeleteObject(color);
    if (mask) ::DeleteObject(mask);
    return icon;
}

}  // namespace

HICON MakeIcon(int iconId, const IconImage* image, int size) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    if (iconId > 0 && iconId <= 0xFFFF &&
        ::FindResourceW(module, MAKEINTRESOURCEW(iconId), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */)) {
        // Loaded without LR_SHARED, so the caller owns this icon just like one made from an image.
        if (HANDLE loaded = ::LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, size, size, 0)) {
            return static_cast<HICON>(loaded);
        }
    }
    // This route keeps the image's own dimensions; `size` applies only to the resource.
    return image ? IconFromImage(*image) : nullptr;
}

}  // namespace kanafix::ui::win32
