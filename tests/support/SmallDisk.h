#pragma once
// Full disks for the tests: small file systems of a test's own (tmpfs), mounted over folders of
// its installation root and filled to the brim, so that real writes fail as on a full disk.
// Mounting needs a user and mount namespace of the tests' own, which the disk-full runners give
// them (the ctest entries DiskFull*); run any other way, a test asks available() and skips.
#include "platform/System.h"

#include <QString>
#include <string>
#include <vector>

namespace velpo::test {

// The folders are named from an installation root, as the settings file names them.
class SmallDisks {
public:
    explicit SmallDisks(const QString& root) : root_(root) {}
    ~SmallDisks() { unmountAll(); }
    SmallDisks(const SmallDisks&) = delete;
    SmallDisks& operator=(const SmallDisks&) = delete;

    // Whether the tests run in the namespace that a disk-full runner made for them.
    static bool available();
    // Why a test skips where they do not.
    static const char* unavailableReason();

    // A small file system (tmpfs with these mount options) over a folder, which is made first.
    void mount(const QString& folder, const char* options);
    // Fills the file system of a mounted folder to the brim: no block is left for any write.
    void fillUp(const QString& folder);
    // Takes every free file slot of the file system of a mounted folder: nothing new can be
    // made in it.
    void takeEveryInode(const QString& folder);
    // Removes what fillUp and takeEveryInode put in the folder: the room is back.
    void emptyOut(const QString& folder);
    // Once whatever uses them is closed.
    void unmountAll();

private:
    // Whether a folder is one mounted here: only those are ever filled.
    bool mounted(const std::string& path) const;

    QString root_;
    std::vector<std::string> mounts_;
};

// The one message shown since the last look is the error report of a full disk in the section;
// the messages are cleared for the next look.
void expectDiskFullReport(std::vector<SystemMessage>& messages, int section);

}  // namespace velpo::test
