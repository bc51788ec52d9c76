// A folder held by descriptor (see posix_open_folder.cpp).
#pragma once

#include <string>
#include <sys/stat.h>

#include "platform/platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {

class PosixOpenFolder : public OpenFolder {
public:
    // `st`: what the system says of the folder `fd`.
    PosixOpenFolder(UniqueFd fd, const struct stat& st);

    FileIdentity Identity() const override { return identity_; }
    FileAttributes Attributes() const override { return attributes_; }
    std::unique_ptr<FolderListing> List(FileFailure* failure = nullptr) override;
    std::unique_ptr<FolderListing> ListOnce(SubfolderDevices devices, FileFailure* failure = nullptr) override;
    bool MayCreateFiles(FileFailure* failure = nullptr) override;
    std::unique_ptr<OpenFolder> OpenSubfolder(const std::string& name, FileFailure* failure = nullptr) override;
    FileStatus OpenFile(const std::string& name, std::unique_ptr<ReadableFile>& file,
                        FileFailure* failure = nullptr) override;
    // posix_install.cpp
    FileStatus InstallFile(const std::string& name, std::span<const uint8_t> bytes, FileTime time,
                           FileIdentity expected, ReadBackCheck& check,
                           FileFailure& failure) override;
    FileStatus InstallFileAs(const std::string& name, std::span<const uint8_t> bytes,
                             const FileAttributes& attributes, FileIdentity expected,
                             ReadBackCheck& check, FileFailure& failure) override;
    FileStatus WriteFile(const std::string& name, std::span<const uint8_t> bytes,
                         const FileAttributes& attributes, FileFailure& failure) override;
    std::unique_ptr<OpenFolder> MakeSubfolder(const std::string& name, FileFailure& failure) override;

private:
    // How a new file takes the place of `name` (posix_install.cpp).
    struct Placement {
        // Owner, mode and times to give; null: the old file's owner, mode
        // and extended attributes, and `time`.
        const FileAttributes* attributes = nullptr;
        FileTime time = 0;
        FileIdentity expected;  // the old file must still be this one (when known)
        bool oldFileNeeded = true;  // false: a file of our own, made when missing
    };
    FileStatus PutInPlace(const std::string& name, std::span<const uint8_t> bytes,
                          const Placement& placement, ReadBackCheck& check, FileFailure& failure);

    // `name` in this folder opened read-only, not through a link, without
    // blocking; invalid (with `failure` filled) when it cannot be opened.
    UniqueFd OpenForReading(const std::string& name, FileFailure* failure);

    UniqueFd fd_;
    // The descriptor's own position was used up by ListOnce.
    bool listedOnce_ = false;
    FileIdentity identity_;
    FileAttributes attributes_;
};

}  // namespace kanafix::platform
