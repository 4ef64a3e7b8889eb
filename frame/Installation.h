#pragma once
// Where Velpo keeps its files: one installation root (the classic drive), with the system
// folder (configuration database, information document, installation settings file), the
// state folder, the bitmaps folder with the media folder inside it, and the data folder.
// The installation settings (folder names, database file names, table names, the databases'
// password and the support contacts) live in the settings file, never in the program.
#include "platform/InstallationPaths.h"

#include <QString>

namespace velpo {

// The running program of an installation holds a lock on this file in the system folder, so
// that every start of the same installation finds it, whatever its temporary folder. Where the
// root cannot hold it the lock falls back to the temporary folder (see SingleInstance).
inline constexpr const char* InstanceLockFileName = "Istanza.lock";
QString instanceLockPath(const QString& root);

struct InstallationSettings {
    QString stateFolder = QStringLiteral("/Stato");
    QString bitmapsFolder = QStringLiteral("/Bitmaps");
    QString mediaName = QStringLiteral("Media");  // the media folder is bitmaps + "/·" + this
    QString dataFolder = QStringLiteral("/Dati");
    QString configDatabaseFile = QStringLiteral("Configurazione.vdb");
    QString drawingsDatabaseFile = QStringLiteral("Disegni.vdb");
    QString objectsDatabaseFile = QStringLiteral("Oggetti.vdb");
    QString password;
    QString drawingFoldersTable = QStringLiteral("CartelleDisegni");
    QString drawingsTable = QStringLiteral("Disegni");
    QString drawingActionsTable = QStringLiteral("AzioniDisegni");
    QString objectFoldersTable = QStringLiteral("CartelleOggetti");
    QString objectsTable = QStringLiteral("Oggetti");
    QString objectActionsTable = QStringLiteral("AzioniOggetti");
    QString informationDocument = QStringLiteral("Informazioni.rtf");
    QString supportEmail = QStringLiteral("assistenza@velpo.invalid");
    QString supportPhone = QStringLiteral("Tel. 000 000000");
    // The PDF file that printing writes when the machine has no printer, under the root.
    QString printPdfFile = QStringLiteral("/Stampe/Disegno.pdf");
    // The factor the program is drawn at: "auto" (fitted to the screen) or a number.
    QString displayScale = QStringLiteral("auto");
};

// Reads the settings file; a missing file yields the defaults with an empty password.
InstallationSettings readInstallationSettings(const QString& root);
// Writes the settings file with mode 0600 (it holds the password).
void writeInstallationSettings(const QString& root, const InstallationSettings& s);
// A new 13-character password for the databases.
QString generateDatabasePassword();

// Sets the folder, file and table settings of the program-wide state from the settings file
// of the installation root (the folder settings, password and table names; then the database
// file names).
void SetFolderSettings(const QString& root);
void SetDatabaseFileSettings(const QString& root);

}  // namespace velpo
