// Folders and files held open: a listing, a file opened for reading, and a
// folder reached without following links, through which files are read,
// installed and written.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/file_types.h"

namespace kanafix::platform {

// Whether a listing tells the file system of each sub-folder.
enum class SubfolderDevices { Wanted, NotWanted };

// An open folder listing; closed when destroyed.
class FolderListing {
public:
    virtual ~FolderListing() = default;
    // Next entry in the order the system gives; false when exhausted, or
    // when reading the listing failed (Failure then says why).
    virtual bool Next(FolderEntry& entry) = 0;
    // Why the listing ended before its end; not Failed() when it was read
    // to the end.
    virtual FileFailure Failure() const { return {}; }
};

// A regular file opened for reading. Closed when destroyed.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    // The file's size when it was opened.
    virtual uint64_t Size() const = 0;
    // Which file this is (to notice a file swapped in later).
    virtual FileIdentity Identity() const = 0;
    // Reads exactly out.size() bytes at `offset`; false on an error or when
    // the file ends before.
    virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
    // Why the last ReadAt that answered false failed (empty when unknown).
    virtual FileFailure LastReadFailure() const { return {}; }
    // Owner, mode and times when it was opened.
    virtual FileAttributes Attributes() const { return {}; }
    // True when the file has holes: parts the file system keeps no data
    // for, which read as zeros (a sparse file), so that it costs its owner
    // far less disk than its size. False where the system cannot tell.
    virtual bool HasHoles() { return false; }
};

// Checks what a written file holds, read back in order in pieces whose
// sizes are multiples of 4 (all but the last).
class ReadBackCheck {
public:
    virtual ~ReadBackCheck() = default;
    virtual void Add(std::span<const uint8_t> piece) = 0;
    virtual bool Passed() const = 0;
};

// A folder opened without following a symbolic link anywhere on its path.
// Everything done through it stays in that folder, whatever happens to its
// path afterwards. Closed when destroyed.
class OpenFolder {
public:
    virtual ~OpenFolder() = default;
    // (A held folder keeps no path: a walk that holds one folder per level
    // would otherwise keep every path of its branch.)
    virtual FileIdentity Identity() const = 0;
    // Owner and mode when it was opened.
    virtual FileAttributes Attributes() const { return {}; }
    // Lists the folder from its start; null when it cannot be listed, with
    // `failure` filled when given.
    virtual std::unique_ptr<FolderListing> List(FileFailure* failure = nullptr) = 0;
    // The same listing for a walk that lists each folder it holds once: where
    // the system allows, it reads through the folder's own handle instead of
    // opening the folder again. The listing must end before the folder is
    // destroyed; not to be called from two threads at once. With
    // SubfolderDevices::NotWanted a listing may leave the sub-folders'
    // devices 0 (unknown) where learning them costs a look at each.
    virtual std::unique_ptr<FolderListing> ListOnce(SubfolderDevices devices, FileFailure* failure = nullptr) {
        (void)devices;
        return List(failure);
    }
    // Whether this program may make files in the folder (its rights and a
    // file system mounted for writing), asked before a run that will write
    // there; false with `failure` filled when it may not. Where the system
    // keeps rights in access lists the write itself tells: true.
    virtual bool MayCreateFiles(FileFailure* failure = nullptr) {
        (void)failure;
        return true;
    }
    // Opens the sub-folder `name`; null when it is missing, a link or no
    // folder, with `failure` filled when given.
    virtual std::unique_ptr<OpenFolder> OpenSubfolder(const std::string& name, FileFailure* failure = nullptr) = 0;
    // Opens the regular file `name` for reading: never through a link, never
    // a FIFO or a device, without moving its access time where the system
    // allows. OpenFailed when it is no regular file or cannot be opened.
    virtual FileStatus OpenFile(const std::string& name, std::unique_ptr<ReadableFile>& file,
                                FileFailure* failure = nullptr) = 0;
    // Replaces the regular file `name` with `bytes` in one step: the new file
    // is written unnamed in this folder, given the old file's owner, mode and
    // extended attributes, flushed, read back into `check`, given `time` as
    // its access and modification time, and only then put in place of the
    // old file; the folder is flushed. When `expected` is known, the old file
    // must still be that file. On any failure the old file is left as it was,
    // no new file remains, and `failure` says which step failed and why.
    // Where the system cannot replace a file that is open (Windows), a font
    // held open gives ReplacedAtRestart: the finished new file stays beside
    // it and is moved over it when the machine restarts.
    virtual FileStatus InstallFile(const std::string& name, std::span<const uint8_t> bytes,
                                   FileTime time, FileIdentity expected, ReadBackCheck& check,
                                   FileFailure& failure) = 0;
    // The same install, with the owner, group, mode and times in
    // `attributes` instead of the old file's owner and mode and one fixed
    // time (putting back a kept copy). Where the system keeps no owner and
    // mode, only the modification time is given.
    virtual FileStatus InstallFileAs(const std::string& name, std::span<const uint8_t> bytes,
                                     const FileAttributes& attributes, FileIdentity expected,
                                     ReadBackCheck& check, FileFailure& failure) {
        return InstallFile(name, bytes, attributes.modification, expected, check, failure);
    }
    // Opens the sub-folder `name`, made first (readable by its owner only)
    // when it is missing; null when it cannot be made or is a link or no
    // folder.
    virtual std::unique_ptr<OpenFolder> MakeSubfolder(const std::string& name, FileFailure& failure) {
        (void)name;
        failure = {FileStep::MakeFolder, "not available here"};
        return nullptr;
    }
    // Writes a file of our own, `name`, in one step: the new file is written
    // unnamed in this folder with the mode and times of `attributes`, flushed,
    // read back and compared, and only then put in place of any file of that
    // name; the folder is flushed. A process ended at any point leaves the
    // old file or the whole new one, and no other file.
    virtual FileStatus WriteFile(const std::string& name, std::span<const uint8_t> bytes,
                                 const FileAttributes& attributes, FileFailure& failure) {
        (void)name;
        (void)bytes;
        (void)attributes;
        failure = {FileStep::CreateNewFile, "not available here"};
        return FileStatus::OpenFailed;
    }
    // True when an InstallFile of `name` is already waiting for the restart:
    // the system has a move queued of a finished new file of ours in this
    // folder over `name`, and that file is still there. Systems that replace
    // open files at once never have one.
    virtual bool ReplacementAwaitsRestart(const std::string& name) {
        (void)name;
        return false;
    }
};

}  // namespace kanafix::platform
