#include "frame/KeyCache.h"

#include "frame/Installation.h"
#include "platform/Database.h"
#include "platform/System.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <mutex>

namespace velpo {

namespace {

// Writers of one process take turns: the three databases may be cached at the same time.
std::mutex g_writing;

// One line per database file: its path under the root, the fingerprint and the key, in hex,
// separated by tabs.
constexpr char Separator = '\t';

QByteArray entryName(const QString& root, const QString& path) {
    const QByteArray name = QDir(root).relativeFilePath(QFileInfo(path).absoluteFilePath()).toUtf8();
    if (name.isEmpty() || name.contains(Separator) || name.contains('\n') || name.contains('\r')) return {};
    return name;
}

QByteArray fingerprint(const QByteArray& salt, const QString& password) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    QByteArray secret = password.toUtf8();
    h.addData(secret);
    secret.fill('\0');
    return h.result().toHex();
}

QList<QByteArray> readEntries(const QString& root) {
    QFile f(keyCacheFilePath(root));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(1024 * 1024).split('\n');
}

}  // namespace

QString keyCacheFilePath(const QString& root) {
    return root + QString::fromUtf8(SystemFolderName) + QLatin1Char('/') + QString::fromUtf8(KeyCacheFileName);
}

std::unique_ptr<Database> openWithCachedKey(const QString& root, const QString& path, const QString& password) {
    try {
        const QByteArray name = entryName(root, path);
        const QByteArray salt = Database::salt(path);
        if (name.isEmpty() || salt.isEmpty() || password.isEmpty()) return nullptr;
        const QByteArray print = fingerprint(salt, password);
        QList<QByteArray> entries;
        {
            std::lock_guard<std::mutex> lock(g_writing);
            entries = readEntries(root);
        }
        for (QByteArray& line : entries) {
            const QList<QByteArray> fields = line.split(Separator);
            if (fields.size() != 3 || fields[0] != name || fields[1] != print) continue;
            QByteArray key = QByteArray::fromHex(fields[2]);
            line.fill('\0');
            std::unique_ptr<Database> db;
            if (key.size() == 32) db = Database::openWithDerivedKey(path, key);
            key.fill('\0');
            return db;
        }
    } catch (...) {
        // A key that does not open the file: the password's way decides.
    }
    return nullptr;
}

void cacheDatabaseKey(const QString& root, const QString& path, const QString& password) {
    try {
        const QByteArray name = entryName(root, path);
        const QByteArray salt = Database::salt(path);
        if (name.isEmpty() || salt.isEmpty() || password.isEmpty()) return;
        QByteArray key = Database::derivedKey(password, salt);
        if (key.isEmpty()) return;
        QByteArray line = name + Separator + fingerprint(salt, password) + Separator + key.toHex();
        key.fill('\0');
        std::lock_guard<std::mutex> lock(g_writing);
        QByteArray data;
        // Entries of other files stay; anything else (this file's old entry, damage) goes.
        for (const QByteArray& old : readEntries(root)) {
            const QList<QByteArray> fields = old.split(Separator);
            if (fields.size() == 3 && !fields[0].isEmpty() && fields[0] != name) data += old + '\n';
        }
        data += line + '\n';
        writeFileAtomically(keyCacheFilePath(root), data, true);
        data.fill('\0');
        line.fill('\0');
    } catch (...) {
        // Only a cache: the next start-up derives the key again.
    }
}

}  // namespace velpo
