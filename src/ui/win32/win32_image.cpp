// A dialog window, caption bar and frame included, as it stands on the
// screen, written to a PNG file by the Windows Imaging Component. The pixels
// are copied from the window's own device context once everything waiting to
// be painted is painted: PrintWindow, which asks the window to draw itself
// into a bitmap, leaves out the frame and the controls under wine.
#include <objbase.h>
#include <wincodec.h>

#include <vector>

#include "ui/win32/win32_dialog_window.h"
#include "ui/win32/win32_text.h"

namespace kanafix::ui::win32 {

namespace {

// Releases a COM interface when it goes.
template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() {
        if (pointer_) pointer_->Release();
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    Interface** Out() { return &pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface* Get() const { return pointer_; }

private:
    Interface* pointer_ = nullptr;
};

// The window's pixels, top row first, 32-bit BGRA; empty when it cannot be
// drawn.
std::vector<uint8_t> WindowPixels(HWND hwnd, int& width, int& height) {
    RECT rect;
    if (!::GetWindowRect(hwnd, &rect)) {
        return {};
    }
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return {};
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    std::vector<uint8_t> pixels;
    if (memory && bitmap && bits) {
        const HGDIOBJ previous = ::SelectObject(memory, bitmap);
        const HDC window = ::GetWindowDC(hwnd);
        const BOOL copied = window && ::BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY | CAPTUREBLT);
        if (window) {
            ::ReleaseDC(hwnd, window);
        }
        if (copied) {
            ::GdiFlush();
            const auto* first = static_cast<const uint8_t*>(bits);
            pixels.assign(first, first + static_cast<size_t>(width) * height * 4);
            for (size_t i = 3; i < pixels.size(); i += 4) {
                pixels[i] = 0xFF;  // the window is opaque
            }
        }
        ::SelectObject(memory, previous);
    }
    if (bitmap) ::DeleteObject(bitmap);
    if (memory) ::DeleteDC(memory);
    return pixels;
}

bool WritePng(const std::wstring& path, std::vector<uint8_t>& pixels, int width, int height) {
    const HRESULT initialised = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool written = false;
    {
        ComPointer<IWICImagingFactory> factory;
        ComPointer<IWICStream> stream;
        ComPointer<IWICBitmapEncoder> encoder;
        ComPointer<IWICBitmapFrameEncode> frame;
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        const UINT stride = static_cast<UINT>(width) * 4;
        written =
            SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(factory.Out()))) &&
            SUCCEEDED(factory->CreateStream(stream.Out())) &&
            SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) &&
            SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(frame.Out(), nullptr)) &&
            SUCCEEDED(frame->Initialize(nullptr)) &&
            SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
            SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat32bppBGRA &&
            SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), stride,
                                         static_cast<UINT>(pixels.size()), pixels.data())) &&
            SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    if (SUCCEEDED(initialised)) {
        ::CoUninitialize();
    }
    return written;
}

}  // namespace

bool Win32DialogWindow::SaveImage(const std::string& path) {
    // On top, and everything waiting to be painted painted first.
    ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels = WindowPixels(hwnd_, width, height);
    return !pixels.empty() && WritePng(WidenLossy(path), pixels, width, height);
}

}  // namespace kanafix::ui::win32
