/*
 * Reads and writes the installation's INI settings file and copies its values into the
 * program-wide state S. Reading starts from the struct's defaults and overrides only the keys the
 * file holds, while writing stores every field and leaves the file readable by its owner only.
 * SetFolderSettings and SetDatabaseFileSettings each read the file afresh and copy their part of
 * it into S.
 */
#include "frame/Installation.h"

#include "frame/State.h"
#include "platform/DisplayScale.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <sys/stat.h>

namespace velpo {

// The root and the system folder name are joined as they are; a '/' is added only before the lock
// file name.
QString instanceLockPath(const QString& root) {
    return root + QString::fromUtf8(SystemFolderName) + QLatin1Char('/') + QString::fromUtf8(InstanceLockFileName);
}

InstallationSettings readInstallationSettings(const QString& root) {
    InstallationSettings s;
    const QString path = settingsFilePath(root);
    // No file means every field keeps its default, the password staying empty.
    if (!QFile::exists(path)) return s;
    QSettings ini(path, QSettings::IniFormat);
    // The field's current value is the fallback, so a key missing from the file leaves that field
    // at its default instead of emptying it.
    auto get = [&ini](const char* key, QString& v) { v = ini.value(QString::fromLatin1(key), v).toString(); };
    get("Cartelle/Stato", s.stateFolder);
    get("Cartelle/Bitmaps", s.bitmapsFolder);
    get("Cartelle/Media", s.mediaName);
    get("Cartelle/Dati", s.dataFolder);
    get("Database/Configurazione", s.configDatabaseFile);
    get("Database/Disegni", s.drawingsDatabaseFile);
    get("Database/Oggetti", s.objectsDatabaseFile);
    get("Database/Password", s.password);
    get("Tabelle/CartelleDisegni", s.drawingFoldersTable);
    get("Tabelle/Disegni", s.drawingsTable);
    get("Tabelle/AzioniDisegni", s.drawingActionsTable);
    get("Tabelle/CartelleOggetti", s.objectFoldersTable);
    get("Tabelle/Oggetti", s.objectsTable);
    get("Tabelle/AzioniOggetti", s.objectActionsTable);
    get("Sistema/Documento", s.informationDocument);
    get("Assistenza/Email", s.supportEmail);
    get("Assistenza/Telefono", s.supportPhone);
    get("Stampa/FilePdf", s.printPdfFile);
    get(DisplayScaleKey, s.displayScale);
    return s;
}

void writeInstallationSettings(const QString& root, const InstallationSettings& s) {
    const QString path = settingsFilePath(root);
    // Creates the folders above the file, since the open below fails when its folder is missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // Create the file private before the password goes into it.
        QFile f(path);
        // Truncate empties any old file; a failed open throws before any value is written.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw VbError(err::PermissionDenied, QStringLiteral("Impossibile scrivere ") + path);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // QSettings opens the path only after the QFile block above has closed it; setValue only
    // stages values, and nothing is on disk before sync.
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Cartelle/Stato"), s.stateFolder);
    ini.setValue(QStringLiteral("Cartelle/Bitmaps"), s.bitmapsFolder);
    ini.setValue(QStringLiteral("Cartelle/Media"), s.mediaName);
    ini.setValue(QStringLiteral("Cartelle/Dati"), s.dataFolder);
    ini.setValue(QStringLiteral("Database/Configurazione"), s.configDatabaseFile);
    ini.setValue(QStringLiteral("Database/Disegni"), s.drawingsDatabaseFile);
    ini.setValue(QStringLiteral("Database/Oggetti"), s.objectsDatabaseFile);
    ini.setValue(QStringLiteral("Database/Password"), s.password);
    ini.setValue(QStringLiteral("Tabelle/CartelleDisegni"), s.drawingFoldersTable);
    ini.setValue(QStringLiteral("Tabelle/Disegni"), s.drawingsTable);
    ini.setValue(QStringLiteral("Tabelle/AzioniDisegni"), s.drawingActionsTable);
    ini.setValue(QStringLiteral("Tabelle/CartelleOggetti"), s.objectFoldersTable);
    ini.setValue(QStringLiteral("Tabelle/Oggetti"), s.objectsTable);
    ini.setValue(QStringLiteral("Tabelle/AzioniOggetti"), s.objectActionsTable);
    ini.setValue(QStringLiteral("Sistema/Documento"), s.informationDocument);
    ini.setValue(QStringLiteral("Assistenza/Email"), s.supportEmail);
    ini.setValue(QStringLiteral("Assistenza/Telefono"), s.supportPhone);
    ini.setValue(QStringLiteral("Stampa/FilePdf"), s.printPdfFile);
    ini.setValue(QString::fromLatin1(DisplayScaleKey), s.displayScale);
    ini.sync();
    // Any sync error is reported as PermissionDenied, whatever its cause; after a successful sync
    // the mode is set to 0600 again on whatever file sync left at the path.
    if (ini.status() != QSettings::NoError)
        throw VbError(err::PermissionDenied, QStringLiteral("Impossibile scrivere ") + path);
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

QString generateDatabasePassword() {
    // 57 characters (24 capitals, 25 small letters, 8 digits); sizeof also counts the terminating
    // null, hence the minus one below.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString p;
    auto* rng = QRandomGenerator::system();
    // Each of the 13 characters is drawn on its own; bounded(57) yields an index from 0 to 56, so
    // the null at index 57 is never picked.
    for (int i = 0; i < 13; ++i) p += QLatin1Char(alphabet[rng->bounded(int(sizeof(alphabet) - 1))]);
    return p;
}

void SetFolderSettings(const QString& root) {
    const InstallationSettings s = readInstallationSettings(root);
    S.SystemFolder = QString::fromUtf8(SystemFolderName);
    S.InformationDocument = s.informationDocument;
    S.StateFolder = s.stateFolder;
    S.BitmapsFolder = s.bitmapsFolder;
    // With the defaults the media folder becomes "/Bitmaps/·Media".
    S.MediaFolder = s.bitmapsFolder + QStringLiteral("/·") + s.mediaName;
    S.DataFolder = s.dataFolder;  // completed with the drive at section 170
    S.DatabasePassword = s.password;
    S.DrawingFoldersTable = s.drawingFoldersTable;
    S.DrawingsTable = s.drawingsTable;
    S.DrawingActionsTable = s.drawingActionsTable;
    S.ObjectFoldersTable = s.objectFoldersTable;
    S.ObjectsTable = s.objectsTable;
    S.ObjectActionsTable = s.objectActionsTable;
}

// Reads the file again on its own and sets only the three database file names.
void SetDatabaseFileSettings(const QString& root) {
    const InstallationSettings s = readInstallationSettings(root);
    S.ConfigDatabaseFile = s.configDatabaseFile;
    S.DrawingsDatabaseFile = s.drawingsDatabaseFile;
    S.ObjectsDatabaseFile = s.objectsDatabaseFile;
}

}  // namespace velpo
