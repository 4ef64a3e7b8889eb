/*
 * Mounts small tmpfs file systems over folders under the root, then takes all their blocks or all
 * their file slots until the kernel answers ENOSPC, so the program's real writes fail there.
 * mount() must come first: fillUp and takeEveryInode refuse any folder not recorded in mounts_ and
 * seen as tmpfs. emptyOut gives the room back without unmounting, and unmountAll, also run by the
 * destructor, detaches every mount at the end.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace velpo::test {

namespace {
// Set by the disk-full runners inside the namespace they make.
constexpr const char* NamespaceVariable = "VELPO_DISK_FULL_TESTS";

// The exact text expectDiskFullReport compares against, with the section number put in place of
// %1.
QString diskFullReport(int section) {
    return QStringLiteral("ERRORE:  Il Dischetto in uso e` TROPPO PIENO: SOSTITUIRLO! (61/%1)").arg(section);
}
}  // namespace

// True only when the variable is exactly "1"; unset or any other value means the tests skip.
bool SmallDisks::available() { return qEnvironmentVariable(NamespaceVariable) == QLatin1String("1"); }

const char* SmallDisks::unavailableReason() {
    return "a full disk is made by mounting a small file system, which these tests do only in a mount namespace of "
           "their own: run them through a disk-full runner (velpo_disk_full_tests, velpo_disk_full_printing_tests), "
           "the ctest entries DiskFull*";
}

// The ASSERT macros return from this function on failure, so a folder whose mount failed is never
// recorded and fillUp never accepts it.
void SmallDisks::mount(const QString& folder, const char* options) {
    const std::string path = (root_ + folder).toStdString();
    ASSERT_TRUE(QDir().mkpath(root_ + folder)) << path;
    ASSERT_EQ(::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options), 0)
        << "mount over " << path << ": " << std::strerror(errno);
    mounts_.push_back(path);
}

// Both checks are needed: the path must be recorded here and statfs must still see tmpfs there, so
// a lost mount never leads to filling the real disk below.
bool SmallDisks::mounted(const std::string& path) const {
    struct statfs fs {};
    return std::find(mounts_.begin(), mounts_.end(), path) != mounts_.end() && ::statfs(path.c_str(), &fs) == 0 &&
           fs.f_type == TMPFS_MAGIC;
}

// Writes 64 KiB blocks until write() no longer returns a positive count, then single bytes to take
// the part of a block that was left. Only the errno of the last loop is checked, and it must be
// ENOSPC.
void SmallDisks::fillUp(const QString& folder) {
    ASSERT_TRUE(mounted((root_ + folder).toStdString())) << folder.toStdString();
    const std::string path = (root_ + folder + "/Riempitivo").toStdString();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> block(64 * 1024, 'x');
    int e = 0;
    for (std::size_t size : {block.size(), std::size_t(1)}) {
        while (::write(fd, block.data(), size) > 0) {
        }
        e = errno;
    }
    ::close(fd);
    ASSERT_EQ(e, ENOSPC) << std::strerror(e);
}

// Makes empty files with O_EXCL until open() fails; with 100000 files and no failure, e stays 0
// and the check below fails.
void SmallDisks::takeEveryInode(const QString& folder) {
    ASSERT_TRUE(mounted((root_ + folder).toStdString())) << folder.toStdString();
    int e = 0;
    for (int i = 0; i < 100000 && e == 0; ++i) {
        const std::string path = (root_ + folder + QStringLiteral("/Segnaposto%1").arg(i)).toStdString();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) e = errno;
        else ::close(fd);
    }
    ASSERT_EQ(e, ENOSPC) << std::strerror(e);
}

// Removes only the Riempitivo file and the Segnaposto files at the folder's top level.
void SmallDisks::emptyOut(const QString& folder) {
    for (const QString& f : QDir(root_ + folder).entryList({"Riempitivo", "Segnaposto*"}, QDir::Files))
        ASSERT_TRUE(QFile::remove(root_ + folder + "/" + f));
}

void SmallDisks::unmountAll() {
    // Newest first, so a mount made over an earlier one goes before it; MNT_DETACH lets a busy
    // mount go, and errors are ignored.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    mounts_.clear();
}

void expectDiskFullReport(std::vector<SystemMessage>& messages, int section) {
    // On a wrong count the ASSERT returns early and the messages are not cleared.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.toStdString(), diskFullReport(section).toStdString());
    EXPECT_EQ(messages[0].title, "VELPO");
    EXPECT_EQ(messages[0].icon, SystemIcon::Critical);
    messages.clear();
}

}  // namespace velpo::test
