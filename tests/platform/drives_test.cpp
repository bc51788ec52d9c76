/*
 * Checks how mounted file systems become a list of drives. On systems other than Windows,
 * DrivesFromMountInfo and MountPointsFromMountInfo get mount tables written out as text, so the
 * results do not depend on the machine, and then PosixMachine is asked about the real one. Those
 * live tests check just what should hold on any such machine, such as a root being present. On
 * Windows there is no table to parse, so ListDrives alone is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_platform.h"
#include "support/temp_dir.h"

namespace kanafix::platform {

// How a drive appears in a failure message.
void PrintTo(const Drive& drive, std::ostream* out) {
    *out << drive.root << " (" << static_cast<int>(drive.type) << ")";
}

namespace {

#ifndef _WIN32
// A desktop's mount table, with the kernel's own file systems in between.
const char kDesktop[] =
    "22 28 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:13 - proc proc rw\n"
    "23 28 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw\n"
    "24 28 0:5 / /dev rw,nosuid,relatime shared:8 - devtmpfs udev rw,size=8000000k\n"
    "25 24 0:23 / /dev/pts rw,nosuid,noexec,relatime shared:9 - devpts devpts rw,mode=620\n"
    "26 28 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,mode=755\n"
    "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "29 23 0:6 / /sys/kernel/security rw,nosuid shared:3 - securityfs securityfs rw\n"
    "30 24 0:25 / /dev/shm rw,nosuid,nodev shared:10 - tmpfs tmpfs rw\n"
    "32 23 0:27 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw\n"
    "33 23 0:28 / /sys/fs/pstore rw,nosuid shared:6 - pstore pstore rw\n"
    "34 23 0:29 / /sys/fs/bpf rw,nosuid shared:7 - bpf bpf rw,mode=700\n"
    "35 22 0:30 / /proc/sys/fs/binfmt_misc rw,relatime shared:12 - autofs systemd-1 rw,fd=29\n"
    "36 24 0:20 / /dev/mqueue rw,relatime shared:14 - mqueue mqueue rw\n"
    "37 24 0:31 / /dev/hugepages rw,relatime shared:15 - hugetlbfs hugetlbfs rw\n"
    "38 23 0:7 / /sys/kernel/debug rw,nosuid shared:16 - debugfs debugfs rw\n"
    "39 23 0:12 / /sys/kernel/tracing rw,nosuid shared:17 - tracefs tracefs rw\n"
    "40 23 0:32 / /sys/fs/fuse/connections rw,nosuid shared:18 - fusectl fusectl rw\n"
    "41 23 0:33 / /sys/kernel/config rw,nosuid shared:19 - configfs configfs rw\n"
    "60 28 8:1 / /boot/efi rw,relatime shared:30 - vfat /dev/sda1 rw,fmask=0077\n"
    "61 28 8:3 / /home rw,relatime shared:31 - xfs /dev/sda3 rw,attr2\n"
    "62 23 0:34 / /sys/firmware/efi/efivars rw,nosuid shared:20 - efivarfs efivarfs rw\n"
    "63 28 0:35 / /tmp rw,nosuid,nodev shared:32 - tmpfs tmpfs rw\n"
    "70 28 0:40 / /srv/share rw,relatime shared:40 - nfs4 server:/export rw,vers=4.2\n"
    "71 28 0:41 / /mnt/windows\\040share rw,relatime shared:41 - cifs //pc/share rw\n"
    "72 28 8:17 / /media/user/USB\\040STICK rw,nosuid shared:42 - exfat /dev/sdb1 rw\n"
    "73 28 11:0 / /media/user/DISC ro,nosuid shared:43 - iso9660 /dev/sr0 ro\n"
    "74 28 0:42 / /mnt/ram rw shared:44 - ramfs ramfs rw\n"
    "75 28 0:43 / /run/user/1000/doc rw,nosuid shared:45 - fuse.portal portal rw\n"
    "76 28 0:44 / /mnt/remote rw shared:46 - fuse.sshfs user@host: rw\n"
    "77 28 0:45 / /mnt/back\\134slash\\011tab rw shared:47 - btrfs /dev/sdc1 rw\n";

// The list keeps the table's order, so /run comes before the root. The RAM disk at /dev/shm is
// left out because it lies below /dev, itself a kernel file system here, while /run and /tmp are
// kept. Of the two fuse mounts, sshfs counts as remote and the portal is skipped.
TEST(DrivesFromMountInfo, TypesDrivesKeepsOrderAndSkipsKernelFileSystems) {
    // The test for removable drives is given the device number from the table's third field, here
    // the USB stick's 8:17, and not the /dev path.
    const auto removable = [](const std::string& device) { return device == "8:17"; };
    // Roots are decoded and end in a slash: the octal escapes \040, \134 and \011 stand for a
    // space, a backslash and a tab.
    const std::vector<Drive> expected = {
        {"/run/", DriveType::RamDisk},
        {"/", DriveType::Fixed},
        {"/boot/efi/", DriveType::Fixed},
        {"/home/", DriveType::Fixed},
        {"/tmp/", DriveType::RamDisk},
        {"/srv/share/", DriveType::Remote},
        {"/mnt/windows share/", DriveType::Remote},
        {"/media/user/USB STICK/", DriveType::Removable},
        {"/media/user/DISC/", DriveType::CdRom},
        {"/mnt/ram/", DriveType::RamDisk},
        {"/mnt/remote/", DriveType::Remote},
        {"/mnt/back\\slash\ttab/", DriveType::Fixed},
    };
    EXPECT_EQ(DrivesFromMountInfo(kDesktop, removable), expected);

    // Without a removable test every block device counts as fixed.
    const std::vector<Drive> drives = DrivesFromMountInfo(kDesktop);
    // The size must match before entry 7, the USB stick, is looked at.
    ASSERT_EQ(drives.size(), expected.size());
    EXPECT_EQ(drives[7], (Drive{"/media/user/USB STICK/", DriveType::Fixed}));
}

TEST(DrivesFromMountInfo, ContainersOverlaysAndMountsListedTwice) {
    // A container: overlay root, tmpfs mounted twice at /dev/shm, devpts twice,
    // cgroup folders inside /sys, and a disk mounted over an earlier RAM disk.
    const char table[] =
        "500 400 0:50 / / rw,relatime - overlay overlay rw,lowerdir=/a:/b,upperdir=/c\n"
        "501 500 0:51 / /proc rw,nosuid - proc proc rw\n"
        "502 500 0:52 / /dev rw,nosuid - tmpfs tmpfs rw,size=65536k\n"
        "503 502 0:53 / /dev/pts rw - devpts devpts rw\n"
        "504 502 0:54 / /dev/shm rw - tmpfs shm rw\n"
        "505 500 0:55 / /sys ro - sysfs sysfs ro\n"
        "506 505 0:56 / /sys/fs/cgroup ro - tmpfs tmpfs rw\n"
        "507 506 0:57 / /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"
        "508 500 0:58 / /data rw - tmpfs tmpfs rw\n"
        "509 502 0:59 / /dev/pts rw - devpts devpts rw\n"
        "510 502 0:60 / /dev/shm rw - tmpfs tmpfs rw\n"
        "511 500 254:1 / /data rw - ext4 /dev/vdb rw\n"
        "512 500 254:0 /etc/hosts /etc/hosts rw - ext4 /dev/vda rw\n";
    // Here /dev is a plain RAM disk, so /dev/shm below it is a drive, once, although it is mounted
    // twice. The RAM disk at /sys/fs/cgroup is still left out, as it lies below sysfs. The parser
    // sees text only and cannot tell that /etc/hosts is a file, so it lists it like a folder.
    const std::vector<Drive> expected = {
        {"/", DriveType::Fixed},
        {"/dev/", DriveType::RamDisk},
        {"/dev/shm/", DriveType::RamDisk},
        {"/data/", DriveType::Fixed},  // the disk now visible at /data, at /data's first place
        {"/etc/hosts/", DriveType::Fixed},
    };
    EXPECT_EQ(DrivesFromMountInfo(table), expected);
}

// The last mount at a point decides. Since that is proc, /mnt is dropped, and the disk underneath
// does not come back, because its files can no longer be reached by that path.
TEST(DrivesFromMountInfo, AMountPointHiddenByAKernelFileSystemIsNoDrive) {
    const char table[] =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:2 / /mnt rw - ext4 /dev/sda2 rw\n"
        "3 1 0:3 / /mnt rw - proc proc rw\n";
    EXPECT_EQ(DrivesFromMountInfo(table), (std::vector<Drive>{{"/", DriveType::Fixed}}));
}

// Any number of optional fields may stand before the lone dash, so the file system type has to be
// found from the dash and not by a fixed column. Lines with no dash, no type after it or a
// relative mount point are passed over without spoiling the rest. An unfamiliar file system is
// kept as Unknown rather than dropped.
TEST(DrivesFromMountInfo, UnknownFileSystemsAndBrokenLines) {
    const char table[] =
        "\n"
        "garbage\n"
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:2 / /mnt/a rw shared:1 master:2 - somefs /dev/x rw\n"  // several optional fields
        "3 1 8:3 / /mnt/b rw shared:1 no-separator ext4\n"
        "4 1 8:4 / relative rw - ext4 /dev/y rw\n"
        "5 1 8:5 / /mnt/c rw -\n";
    EXPECT_EQ(DrivesFromMountInfo(table),
              (std::vector<Drive>{{"/", DriveType::Fixed}, {"/mnt/a/", DriveType::Unknown}}));
    EXPECT_TRUE(DrivesFromMountInfo("").empty());
}

// Unlike the list of drives, this one keeps kernel file systems such as /proc. The path is the
// fifth field, so the /sub before it plays no part, and /mnt/bound/ gets no second slash. Broken
// lines are skipped as they are for drives.
TEST(MountPointsFromMountInfo, EveryMountPointDecodedWithItsSeparator) {
    const char table[] =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:3 / /proc rw - proc proc rw\n"
        "3 1 8:2 / /media/my\\040disk rw shared:1 - vfat /dev/sdb1 rw\n"
        "garbage\n"
        "4 1 8:4 / relative rw - ext4 /dev/y rw\n"
        "5 1 8:5 / /mnt/c rw -\n"
        "6 1 8:2 /sub /mnt/bound/ rw - ext4 /dev/sda1 rw\n";
    EXPECT_EQ(MountPointsFromMountInfo(table),
              (std::vector<std::string>{"/", "/proc/", "/media/my disk/", "/mnt/bound/"}));
    EXPECT_TRUE(MountPointsFromMountInfo("").empty());
}

TEST(MountPoints, ThisMachineHasItsRootAndItsKernelFileSystems) {
    const std::optional<std::vector<std::string>> points = PosixMachine().MountPoints();
    // Stops the test here when there is no list, since the searches below go through the pointer.
    ASSERT_TRUE(points.has_value());
    EXPECT_NE(std::find(points->begin(), points->end(), "/"), points->end());
    EXPECT_NE(std::find(points->begin(), points->end(), "/proc/"), points->end());
}

TEST(ListDrives, ThisMachineHasARootAndOnlyFolders) {
    PosixMachine sys;
    const auto drives = sys.ListDrives();
    ASSERT_TRUE(drives.has_value());
    bool root = false;
    for (const Drive& drive : *drives) {
        EXPECT_EQ(drive.root.back(), '/');
        // rfind with position 0 matches only at the start of the text, so a result of 0 means the
        // root is /proc/ or lies below it.
        EXPECT_NE(drive.root.rfind("/proc/", 0), 0u) << drive.root;
        EXPECT_NE(drive.root.rfind("/sys/", 0), 0u) << drive.root;
        // The live list must hold folders that can be looked up now, which is stricter than the
        // parser, where a mounted file passes as a drive.
        EXPECT_TRUE(SystemFiles().FolderDevice(drive.root).has_value()) << drive.root;
        root = root || drive.root == "/";
    }
    EXPECT_TRUE(root);
}

#else

TEST(ListDrives, EveryDriveIsALetterRootAndTheSystemDriveIsFixed) {
    SystemMachine sys;
    const auto drives = sys.ListDrives();
    ASSERT_TRUE(drives.has_value());
    bool systemDrive = false;
    for (const Drive& drive : *drives) {
        ASSERT_EQ(drive.root.size(), 3u) << drive.root;
        EXPECT_TRUE(drive.root[0] >= 'A' && drive.root[0] <= 'Z') << drive.root;
        EXPECT_EQ(drive.root.substr(1), ":\\");
        // Only fixed drives are looked up, since a CD or card drive can have a letter with no
        // medium in it.
        if (drive.type == DriveType::Fixed) {
            EXPECT_TRUE(SystemFiles().FolderDevice(drive.root).has_value()) << drive.root;
        }
        systemDrive = systemDrive || (drive.root == "C:\\" && drive.type == DriveType::Fixed);
        // The test prefix shows wine no drive of the host's whole file system.
        if (testing::RunningUnderWine()) {
            EXPECT_NE(drive.root, "Z:\\");
        }
    }
    EXPECT_TRUE(systemDrive);
}

#endif
}  // namespace
}  // namespace kanafix::platform
