// kanafix-tool.exe as Explorer and the system see it: its manifest, its
// version information and its icon, read from the built program.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

// Opens the built program as plain data, without running it, and compares the resources inside
// with what the build should have put there. LoadedModule owns the handle, so the module is freed
// even when an ASSERT leaves the test early. Resource copies bytes out of that module into a
// string, which stays valid on its own. The version information goes by path instead and needs no
// open handle.
struct LoadedModule {
    HMODULE module = nullptr;
    ~LoadedModule() {
        if (module != nullptr) {
            ::FreeLibrary(module);
        }
    }
};

// The result is empty both when the resource is absent and when it can't be loaded. Its length
// comes from SizeofResource, so zero bytes inside the data don't cut it short.
std::string Resource(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC found = ::FindResourceW(module, name, type);
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return {};
    }
    return std::string(static_cast<const char*>(data), ::SizeofResource(module, found));
}

TEST(WindowsProgram, CarriesItsManifestVersionInformationAndIcon) {
    std::wstring path;
    for (char c : ToolPath()) {
        // Going through unsigned char avoids sign extension: byte 0xE9 widens to 0x00E9, not
        // 0xFFE9.
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    LoadedModule tool;
    tool.module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(tool.module, nullptr) << ::GetLastError();

    // Run with the caller's rights (the program checks them itself), long
    // paths, and the systems it knows.
    const std::string manifest = Resource(tool.module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    EXPECT_TRUE(Contains(manifest, "level=\"asInvoker\"")) << manifest;
    EXPECT_TRUE(Contains(manifest, ">true</longPathAware>")) << manifest;
    EXPECT_TRUE(Contains(manifest, "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")) << manifest;

    // The version information Explorer's details tab shows.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), nullptr);
    // A size of 0 means no version information could be read, and the queries below would have
    // nothing to search.
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    auto text = [&](const wchar_t* name) {
        void* value = nullptr;
        UINT length = 0;
        // The eight hex digits select one string table by language and code page; strings stored
        // under another table come back empty here.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
        if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) {
            return std::string();
        }
        std::string narrow;
        // VerQueryValueW points value into block, so nothing is freed here. The narrowing keeps
        // the low byte of each character, which is enough for the ASCII texts compared below.
        for (const wchar_t* c = static_cast<const wchar_t*>(value); *c != 0; ++c) {
            narrow += static_cast<char>(*c);
        }
        return narrow;
    };
    EXPECT_EQ(text(L"OriginalFilename"), "kanafix-tool.exe");
    EXPECT_EQ(text(L"ProductVersion"), KANAFIX_PROJECT_VERSION);
    EXPECT_TRUE(text(L"FileDescription").starts_with("kanafix-tool: ")) << text(L"FileDescription");

    EXPECT_NE(::FindResourceW(tool.module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
}

}  // namespace
}  // namespace kanafix::testing
#endif
