// Drives: the mount table read in its own order. Each mount of a file system
// that holds user files is a drive, typed by where its data lives; the
// kernel's own interfaces (proc, sysfs, cgroup, ...) and whatever is mounted
// inside them are not drives.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <string_view>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_platform.h"

namespace kanafix::platform {
namespace {

enum class FsClass { BlockDevice, Overlay, Optical, Remote, Ram, Pseudo, Unknown };

bool InList(std::string_view type, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), type) != list.end();
}

FsClass ClassOf(std::string_view type) {
    if (InList(type, {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "reiserfs", "vfat",
                      "msdos", "exfat", "ntfs", "ntfs3", "fuseblk", "hfs", "hfsplus", "nilfs2",
                      "bcachefs", "zfs", "ufs", "minix", "ocfs2", "gfs2"})) {
        return FsClass::BlockDevice;
    }
    if (InList(type, {"overlay", "aufs"})) {
        return FsClass::Overlay;
    }
    // Read-only media images count as optical media: they cannot be changed.
    if (InList(type, {"iso9660", "udf", "squashfs", "erofs", "cramfs"})) {
        return FsClass::Optical;
    }
    if (InList(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p", "ceph", "afs",
                      "coda", "lustre", "glusterfs", "davfs", "virtiofs", "vboxsf", "sshfs",
                      "fuse.sshfs", "fuse.ceph", "fuse.glusterfs", "fuse.rclone", "fuse.s3fs",
                      "fuse.davfs2"})) {
        return FsClass::Remote;
    }
    if (InList(type, {"tmpfs", "ramfs"})) {
        return FsClass::Ram;
    }
    if (InList(type, {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue",
                      "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl",
                      "hugetlbfs", "autofs", "binfmt_misc", "nsfs", "efivarfs", "rpc_pipefs",
                      "selinuxfs", "smackfs", "apparmorfs", "nfsd", "sockfs", "pipefs",
                      "anon_inodefs", "usbfs", "binder", "rootfs", "fuse.gvfsd-fuse",
                      "fuse.portal", "fuse.lxcfs", "devfs", "cpuset", "xenfs", "ipathfs",
                      "openpromfs", "zonefs"})) {
        return FsClass::Pseudo;
    }
    return FsClass::Unknown;
}

// Mount points escape blanks, tabs, line feeds and backslashes as \ooo.
std::string DecodeOctalEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const char a = text[i + 1], b = text[i + 2], c = text[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

struct MountLine {
    std::string id;
    std::string parentId;
    std::string deviceNumber;  // major:minor
    std::string mountPoint;    // decoded, ending with '/'
    std::string type;
};

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": six
// fixed fields, optional fields up to a lone "-", then the type.
bool ParseMountLine(const std::string& line, MountLine& out) {
    std::istringstream in(line);
    std::string root, options, field;
    if (!(in >> out.id >> out.parentId >> out.deviceNumber >> root >> field >> options)) {
        return false;
    }
    out.mountPoint = DecodeOctalEscapes(field);
    while (in >> field && field != "-") {
    }
    if (field != "-" || !(in >> out.type)) {
        return false;
    }
    if (out.mountPoint.empty() || out.mountPoint.front() != '/') {
        return false;
    }
    if (out.mountPoint.back() != '/') {
        out.mountPoint.push_back('/');
    }
    return true;
}

// The table's mounts in its order; broken lines are left out.
std::vector<MountLine> MountLines(const std::string& mountInfo) {
    std::vector<MountLine> mounts;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        MountLine mount;
        if (ParseMountLine(line, mount)) {
            mounts.push_back(std::move(mount));
        }
    }
    return mounts;
}

}  // namespace

std::vector<Drive> DrivesFromMountInfo(const std::string& mountInfo,
                                       const std::function<bool(const std::string&)>& isRemovable) {
    std::vector<Drive> drives;
    std::vector<bool> removed;                 // drives hidden by a later pseudo mount
    std::map<std::string, std::size_t> byRoot;  // root -> index in drives
    std::map<std::string, bool> insidePseudo;   // mount id -> pseudo or below one

    for (const MountLine& mount : MountLines(mountInfo)) {
        const FsClass fsClass = ClassOf(mount.type);
        const auto parent = insidePseudo.find(mount.parentId);
        const bool pseudo = fsClass == FsClass::Pseudo ||
                            (parent != insidePseudo.end() && parent->second);
        insidePseudo[mount.id] = pseudo;

        const std::string& root = mount.mountPoint;
        DriveType type = DriveType::Unknown;
        switch (fsClass) {
            case FsClass::BlockDevice:
                type = isRemovable && isRemovable(mount.deviceNumber) ? DriveType::Removable
                                                                      : DriveType::Fixed;
                break;
            case FsClass::Overlay: type = DriveType::Fixed; break;
            case FsClass::Optical: type = DriveType::CdRom; break;
            case FsClass::Remote: type = DriveType::Remote; break;
            case FsClass::Ram: type = DriveType::RamDisk; break;
            case FsClass::Pseudo:
            case FsClass::Unknown: type = DriveType::Unknown; break;
        }

        // A mount over an earlier one at the same place hides it: the place
        // keeps its position in the list and takes the type now visible.
        const auto earlier = byRoot.find(root);
        if (earlier != byRoot.end()) {
            drives[earlier->second].type = type;
            removed[earlier->second] = pseudo;
            continue;
        }
        byRoot.emplace(root, drives.size());
        drives.push_back(Drive{root, type});
        removed.push_back(pseudo);
    }

    std::vector<Drive> kept;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        if (!removed[i]) {
            kept.push_back(std::move(drives[i]));
        }
    }
    return kept;
}

namespace {

bool IsRemovableBlockDevice(const std::string& deviceNumber) {
    if (deviceNumber.find_first_not_of("0123456789:") != std::string::npos) {
        return false;
    }
    // The flag sits on the whole disk; a partition's folder lies below it.
    for (const char* relative : {"/removable", "/../removable"}) {
        std::string flag;
        if (posix_io::ReadStream("/sys/dev/block/" + deviceNumber + relative, flag)) {
            return !flag.empty() && flag[0] == '1';
        }
    }
    return false;
}

}  // namespace

std::optional<std::vector<Drive>> PosixMachine::ListDrives() {
    std::string mountInfo;
    if (!posix_io::ReadStream("/proc/self/mountinfo", mountInfo)) {
        return std::nullopt;
    }
    std::vector<Drive> drives = DrivesFromMountInfo(mountInfo, IsRemovableBlockDevice);
    // Single files bound over files (as containers do for /etc/hosts) are
    // mounts, but no drive: only folders are kept.
    std::erase_if(drives, [](const Drive& drive) {
        struct stat st {};
        return ::stat(drive.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
    });
    return drives;
}

std::vector<std::string> MountPointsFromMountInfo(const std::string& mountInfo) {
    std::vector<std::string> points;
    for (MountLine& mount : MountLines(mountInfo)) {
        points.push_back(std::move(mount.mountPoint));
    }
    return points;
}

std::optional<std::vector<std::string>> PosixMachine::MountPoints() {
    std::string mountInfo;
    if (!posix_io::ReadStream("/proc/self/mountinfo", mountInfo)) {
        return std::nullopt;
    }
    return MountPointsFromMountInfo(mountInfo);
}

}  // namespace kanafix::platform
