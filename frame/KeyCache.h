#pragma once
// The key cache: the databases' derived keys, kept in a private file beside the settings file, so
// that start-up opens the databases without deriving their keys again (the derivation takes most
// of an opening). The password of the settings file stays the only authority: an entry counts
// only while its fingerprint (SHA-256 of the file's salt and the password) matches, and a key
// that does not open its file is passed over. The cache is only a cache: any failure to read or
// write it is silent, and the opening goes the password's way.
#include <QString>
#include <memory>

namespace velpo {

class Database;

inline constexpr const char* KeyCacheFileName = "Chiavi";
QString keyCacheFilePath(const QString& root);

// Opens the database file at path with the key cached for it under password; null when the cache
// holds no matching entry or its key does not open the file.
std::unique_ptr<Database> openWithCachedKey(const QString& root, const QString& path, const QString& password);
// Derives the key of the database file at path under password and stores it in the cache of the
// installation root, in place of any entry for the same file. Takes as long as a derivation.
void cacheDatabaseKey(const QString& root, const QString& path, const QString& password);

}  // namespace velpo
