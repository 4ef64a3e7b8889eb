/*
 * Adds drawing-folder and object-folder rows to their databases, makes or removes the bitmap
 * directory behind a drawing folder, and checks that a typed name can be one path component. Every
 * path built here from a user's name passes isSinglePathComponent first, so the directory is
 * always a direct child of bitmapsFolderPath(). Both creators read the name from S.NewFolderName,
 * which the caller must set beforehand. CreateDrawingFolder stores the row before it touches the
 * disk.
 */
#include "archive/FolderCreation.h"

#include "archive/ActionStore.h"
#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/System.h"

#include <QFileInfo>
#include <filesystem>

namespace velpo {

namespace fs = std::filesystem;

namespace {

// Returns the open database, or raises the closed-object error; a null pointer and a closed
// connection are treated alike, so the empty shared_ptr is never dereferenced.
Database& connection(const std::shared_ptr<Database>& db) {
    if (!db || !db->isOpen()) raise(dberr::ObjectClosed, QStringLiteral("Il database non \u00E8 aperto."));
    return *db;
}

// Table and column names are quoted as identifiers, while the code and the name are bound
// parameters, so a name holding quotes is stored literally.
void insertFolder(Database& db, const QString& table, const char* codeColumn, const char* nameColumn, std::int32_t code,
                  const QString& name) {
    db.exec(QStringLiteral("INSERT INTO ") + quotedIdentifier(table) + QStringLiteral(" (") +
                quotedIdentifier(QString::fromLatin1(codeColumn)) + QStringLiteral(", ") +
                quotedIdentifier(QString::fromLatin1(nameColumn)) + QStringLiteral(") VALUES (?, ?)"),
            {code, name});
}

// QString::toStdString yields UTF-8 bytes, which become the path.
fs::path toPath(const QString& s) { return fs::path(s.toStdString()); }

}  // namespace

bool isSinglePathComponent(const QString& name) {
    // "" , "." and ".." are refused here; "a.b" passes, while "a/b", "a\b" or a name with a NUL
    // fails the test below.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString unusableNameText() {
    // The lines are joined with carriage returns, the separator ShowMessage receives from every
    // message in these files.
    return QStringList{QStringLiteral("ATTENZIONE!"), QStringLiteral("Il Nome scelto non può essere il nome di un File!"),
                       QStringLiteral("Non può contenere i caratteri «/» e «\\»"),
                       QStringLiteral("e non può essere «.» oppure «..»."),
                       QStringLiteral("Si prega di cambiare il Nome scelto."), QStringLiteral("Premere «OK» per proseguire!")}
        .join(QChar(13));
}

bool refuseUnusableName(const QString& name) {
    if (isSinglePathComponent(name)) return false;
    parkPointer();
    // Returns true only after the message, so the caller asks again; a usable name returns false
    // without any message.
    ShowMessage(unusableNameText(), 1, 1);
    return true;
}

QString bitmapsFolderPath() { return S.DataDrive + S.BitmapsFolder; }

QString drawingFolderDirectory(const QString& folderName) {
    if (!isSinglePathComponent(folderName))
        raise(err::PathNotFound,
              QStringLiteral("Il nome \u00AB%1\u00BB non pu\u00F2 essere il nome di una directory.").arg(folderName));
    // The check above ensures the result names a direct child of the bitmaps folder and nothing
    // beyond it.
    return bitmapsFolderPath() + QLatin1Char('/') + folderName;
}

void CreateDrawingFolder() {
    ErrorTrap trap(2500);
    // trap.end() is reached only when the whole body ran without failing.
    const bool ok = trap.run([] {
        Database& db = connection(S.DrawingsDatabase);
        const std::int32_t code = NewDrawingFolderCode();
        // The row is stored before the directory is made: a later failure to create the directory
        // leaves the row in place.
        insertFolder(db, S.DrawingFoldersTable, "CodiceCartella", "NomeCartella", code, S.NewFolderName);
        const QString dir = drawingFolderDirectory(S.NewFolderName);
        // A directory of that name already present is taken over with whatever it holds.
        if (FolderExists(dir)) return;
        // create_directory makes only the last level, so a missing bitmaps folder is reported by
        // name instead.
        if (!FolderExists(bitmapsFolderPath()))
            raise(err::PathNotFound, QStringLiteral("Manca la cartella delle bitmap: ") + bitmapsFolderPath());
        std::error_code ec;
        // The error_code overload reports failure in ec rather than throwing.
        fs::create_directory(toPath(dir), ec);
        if (ec) raiseFs(ec, QStringLiteral("Impossibile creare la directory ") + dir);
    });
    if (!ok) return;
    trap.end();
}

void CreateObjectFolder() {
    ErrorTrap trap(3100);
    const bool ok = trap.run([] {
        Database& db = connection(S.ObjectsDatabase);
        const std::int32_t code = NewObjectFolderCode();
        // Object folders get a row only; no directory is made for them.
        insertFolder(db, S.ObjectFoldersTable, "CodiceCartellaObj", "NomeCartellaObj", code, S.NewFolderName);
    });
    if (!ok) return;
    trap.end();
}

void RemoveDrawingFolderDirectory(const QString& folderName) {
    // A refused name returns silently, so nothing outside the bitmaps folder can be reached.
    if (!isSinglePathComponent(folderName)) return;
    const QString dir = bitmapsFolderPath() + QLatin1Char('/') + folderName;
    const fs::path top = toPath(dir);
    std::error_code ec;
    // symlink_status inspects the entry itself, so a link is seen as a link, not as the directory
    // it points to.
    const fs::file_status st = fs::symlink_status(top, ec);
    // A missing entry, or one whose status cannot be read, is not an error: there is nothing to
    // remove.
    if (ec || !fs::exists(st)) return;
    if (fs::is_symlink(st)) {
        // A link stands for a directory elsewhere: only the link goes.
        fs::remove(top, ec);
        if (ec) raiseFs(ec, QStringLiteral("Impossibile eliminare ") + dir);
        return;
    }
    // A plain file with the folder's name is left in place.
    if (!fs::is_directory(st)) return;
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    const QString media = QFileInfo(S.DataDrive + S.MediaFolder).canonicalFilePath();
    // Canonical paths are compared so the media folder is spared under any spelling;
    // canonicalFilePath is empty when the media folder is missing, hence the isEmpty test.
    if (!media.isEmpty() && canonical == media) return;

    // Read-only directories inside could not be emptied: open them to their owner first.
    const auto openUp = [](const fs::path& p) {
        std::error_code e;
        // Adds owner read, write and execute without clearing other bits; errors are ignored, and
        // remove_all reports whatever still fails.
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, e);
    };
    openUp(top);
    // skip_permission_denied lets the walk pass unreadable directories; the loop stops at the
    // first error left in ec.
    for (auto it = fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Links to directories are neither followed nor opened; remove_all below removes only the
        // link.
        if (it->is_directory() && !it->is_symlink()) openUp(it->path());
    }
    // An error left by the walk is dropped so it is not reported as a removal failure.
    ec.clear();
    // remove_all deletes the tree depth-first, the opened permissions letting each directory be
    // emptied.
    fs::remove_all(top, ec);
    if (ec) raiseFs(ec, QStringLiteral("Impossibile eliminare ") + dir);
}

}  // namespace velpo
