/*
 * Checks the file that caches database keys after installation: where it is, its permissions, one
 * line per database, and that it never contains the password. The fixture installs a fresh tree,
 * reads the installation settings and builds the three database paths. openedFromCache then tries
 * each path with openWithCachedKey under a given password. The tests damage the cache in several
 * ways and check that cacheDatabaseKey, or a full program start through Main, makes all three
 * entries work again.
 */
#include "frame/Installation.h"
#include "frame/KeyCache.h"
#include "frame/MenuGenerale.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "support/AppFixture.h"

#include <QFile>
#include <functional>
#include <sys/stat.h>

using namespace velpo;
using velpo::test::findForm;

namespace {

// Gives an empty array when the file cannot be opened, so a missing cache reads as having no
// entries.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Truncates before writing. ASSERT_TRUE inside a void helper returns from the helper only, not
// from the calling test.
void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}
// Keeps only the permission bits, so 0600 means read and write for the owner alone. Gives -1 when
// stat fails, for example on a removed file.
int fileMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
// Every key of the cache replaced by a key of the right size that opens nothing.
void spoilKeys(const QString& root) {
    // Splitting on '\n' keeps the empty piece after the last newline. That piece has one field, is
    // written back unchanged, and so the number of newlines stays the same.
    QList<QByteArray> lines = readAll(keyCacheFilePath(root)).split('\n');
    for (QByteArray& line : lines) {
        QList<QByteArray> fields = line.split('\t');
        // Only lines with exactly three tab-separated fields are touched: the first two fields are
        // kept and the third becomes 64 '7' characters.
        if (fields.size() == 3) line = fields[0] + '\t' + fields[1] + '\t' + QByteArray(64, '7');
    }
    writeAll(keyCacheFilePath(root), lines.join('\n'));
}

}  // namespace

class KeyCacheTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        settings_ = readInstallationSettings(root());
        // The configuration database lives under Sistema and the drawings and objects databases
        // under Dati. paths_[2] is the objects database, which the second test recreates.
        paths_ = {root() + "/Sistema/" + settings_.configDatabaseFile, root() + "/Dati/" + settings_.drawingsDatabaseFile,
                  root() + "/Dati/" + settings_.objectsDatabaseFile};
    }
    // How many of the three databases open with their cached key under password.
    int openedFromCache(const QString& password) {
        int n = 0;
        for (const QString& p : paths_)
            if (auto db = openWithCachedKey(root(), p, password)) {
                // A database that opens must also report a non-empty sqlite_master, and the
                // failing path is printed with the error.
                EXPECT_GT(db->scalar("SELECT COUNT(*) FROM sqlite_master").toInt(), 0) << p.toStdString();
                ++n;
            }
        return n;
    }
    InstallationSettings settings_;
    QStringList paths_;
};

TEST_F(KeyCacheTest, TheInstallationCachesEveryKeyInAPrivateFileThatHoldsNoPassword) {
    const QString cache = keyCacheFilePath(root());
    EXPECT_EQ(cache, root() + "/Sistema/Chiavi");
    EXPECT_EQ(fileMode(cache), 0600);
    const QByteArray text = readAll(cache);
    // One newline per entry: three databases give three lines.
    EXPECT_EQ(text.count('\n'), 3);
    EXPECT_FALSE(text.contains(settings_.password.toUtf8()));
    EXPECT_EQ(openedFromCache(settings_.password), 3);
    // Both a wrong password and an empty one must open none of the three databases.
    EXPECT_EQ(openedFromCache("WrongPassword"), 0);
    EXPECT_EQ(openedFromCache(QString()), 0);
}

TEST_F(KeyCacheTest, AnEntryCountsOnlyForItsPasswordAndItsFileAndIsReplacedWhenCachedAgain) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        int opened;  // of the three databases, before they are cached again
    };
    // The 300 tabs form one line of 301 fields, which is not an entry. After the objects database
    // is recreated, its old entry no longer opens the new file, so only 2 of the 3 open.
    const Case cases[] = {
        {"no cache", [this] { QFile::remove(keyCacheFilePath(root())); }, 0},
        {"unreadable cache", [this] { writeAll(keyCacheFilePath(root()), QByteArray(300, '\t')); }, 0},
        {"keys that open nothing", [this] { spoilKeys(root()); }, 0},
        {"the objects database made again under the same password",
         [this] {
             QFile::remove(paths_[2]);
             Database::create(paths_[2], settings_.password)->exec("CREATE TABLE a (b)");
         },
         2},
    };
    // The cases run in order on the same installation. Each one ends by caching all three keys
    // again, so the next case damages a full, working cache.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        EXPECT_EQ(openedFromCache(settings_.password), c.opened);
        // Caching again for a file that already has an entry replaces that entry, which is why the
        // newline count below stays at three.
        for (const QString& p : paths_) cacheDatabaseKey(root(), p, settings_.password);
        EXPECT_EQ(openedFromCache(settings_.password), 3);
        EXPECT_EQ(readAll(keyCacheFilePath(root())).count('\n'), 3);  // one entry a file
        EXPECT_EQ(fileMode(keyCacheFilePath(root())), 0600);
    }
}

TEST_F(KeyCacheTest, StartUpWithoutAWorkingCacheOpensWithThePasswordAndCachesTheKeys) {
    struct Case {
        const char* name;
        std::function<void(const QString& root)> damage;
    };
    const Case cases[] = {
        {"no cache", [](const QString& r) { QFile::remove(keyCacheFilePath(r)); }},
        {"keys that open nothing", [](const QString& r) { spoilKeys(r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run is started before the damage, so that Main starts from nothing in every case.
        startAnotherRun();
        c.damage(root());
        EXPECT_EQ(openedFromCache(settings_.password), 0);
        // Once the cache fails, Main must open every database with the password and reach the main
        // menu, with no system message and without ending.
        script().call([] { Main(); }).run();
        EXPECT_FALSE(ended_);
        EXPECT_TRUE(systemMessages_.empty());
        EXPECT_TRUE(findForm<MenuGenerale>());
        ASSERT_TRUE(S.ObjectsDatabase);
        EXPECT_GT(S.ObjectsDatabase->scalar("SELECT COUNT(*) FROM sqlite_master").toInt(), 0);
        EXPECT_EQ(openedFromCache(settings_.password), 3);
        EXPECT_EQ(fileMode(keyCacheFilePath(root())), 0600);
    }
}
