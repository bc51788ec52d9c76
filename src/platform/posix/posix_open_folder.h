// A folder held by descriptor (see posix_open_folder.cpp).
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {

class PosixOpenFolder : public OpenFolder {
public:
    PosixOpenFolder(UniqueFd fd, FileIdentity identity);

    FileIdentity Identity() const override { return identity_; }
    std::unique_ptr<FolderListing> List() override;
    std::unique_ptr<OpenFolder> OpenSubfolder(const std::string& name) override;
    FileStatus OpenFile(const std::string& name, std::unique_ptr<ReadableFile>& file,
                        FileFailure* failure = nullptr) override;
    // posix_install.cpp
    FileStatus InstallFile(const std::string& name, std::span<const uint8_t> bytes, FileTime time,
                           FileIdentity expected, ReadBackCheck& check,
                           FileFailure& failure) override;

private:
    // `name` in this folder opened read-only, not through a link, without
    // blocking; invalid (with `failure` filled) when it cannot be opened.
    UniqueFd OpenForReading(const std::string& name, FileFailure* failure);

    UniqueFd fd_;
    FileIdentity identity_;
};

}  // namespace kanafix::platform
