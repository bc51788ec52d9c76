// A folder held open by handle on Windows (see win32_open_folder.cpp).
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/win32/unique_handle.h"

namespace kanafix::platform {

class Win32OpenFolder : public OpenFolder {
public:
    Win32OpenFolder(win32::UniqueHandle handle, std::string path, FileIdentity identity);

    // Opens the drive root `root` ("C:\") and holds it.
    static std::unique_ptr<Win32OpenFolder> OpenRoot(const std::string& root, FileFailure* failure);

    // The folder `name` in this one, held; null when it is no plain folder there.
    std::unique_ptr<Win32OpenFolder> OpenChild(const std::string& name, FileFailure* failure);

    // The folder's path as it was opened, ending with the separator (the
    // system's calls take paths).
    const std::string& Path() const { return path_; }
    FileIdentity Identity() const override { return identity_; }
    std::unique_ptr<FolderListing> List(FileFailure* failure = nullptr) override;
    std::unique_ptr<OpenFolder> OpenSubfolder(const std::string& name, FileFailure* failure = nullptr) override;
    FileStatus OpenFile(const std::string& name, std::unique_ptr<ReadableFile>& file,
                        FileFailure* failure = nullptr) override;
    // win32_install.cpp
    FileStatus InstallFile(const std::string& name, std::span<const uint8_t> bytes, FileTime time,
                           FileIdentity expected, ReadBackCheck& check,
                           FileFailure& failure) override;
    FileStatus InstallFileAs(const std::string& name, std::span<const uint8_t> bytes,
                             const FileAttributes& attributes, FileIdentity expected, ReadBackCheck& check,
                             FileFailure& failure) override;
    // win32_copies.cpp
    std::unique_ptr<OpenFolder> MakeSubfolder(const std::string& name, FileFailure& failure) override;
    FileStatus WriteFile(const std::string& name, std::span<const uint8_t> bytes,
                         const FileAttributes& attributes, FileFailure& failure) override;
    bool ReplacementAwaitsRestart(const std::string& name) override;

private:
    // The install of InstallFile and InstallFileAs, giving the new file `time`.
    FileStatus Install(const std::string& name, std::span<const uint8_t> bytes, const FILETIME& time,
                       FileIdentity expected, ReadBackCheck& check, FileFailure& failure);
    // Opens the folder `path` (no reparse point) and holds it so that it
    // cannot be renamed or deleted while held; null (with `failure` filled)
    // when it is missing, a reparse point or no folder, or (with `parent`)
    // when the system reaches it elsewhere than as `name` in `parent`.
    static std::unique_ptr<Win32OpenFolder> OpenHeld(const std::string& path, const Win32OpenFolder* parent,
                                                     const std::string& name, FileFailure* failure);
    // `name` in this folder opened with `access` and `share`, never through
    // a reparse point, checked to be a regular file whose final path is its
    // path in this folder; invalid (with `failure` filled for `step`) when not.
    win32::UniqueHandle OpenFileIn(const std::string& name, DWORD access, DWORD share, FileStep step,
                                   FileFailure* failure);
    // True when the system reaches `handle` (a file or folder) as `name` in
    // this folder. (Some systems follow a link even when asked not to, and
    // then report the link's target here.)
    bool FinalPathIsIn(HANDLE handle, const std::string& name) const;

    win32::UniqueHandle handle_;
    std::string path_;
    FileIdentity identity_;
};

}  // namespace kanafix::platform
