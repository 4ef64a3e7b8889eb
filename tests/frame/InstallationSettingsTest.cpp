// Where the program keeps its files and the installation settings: the root, the settings file
// key by key, its defaults, what a write leaves on disk, the password, and the state they fill.
#include "frame/Installation.h"
#include "frame/State.h"
#include "platform/Error.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <sys/stat.h>

using namespace velpo;

namespace {
using Field = QString InstallationSettings::*;
// Ties a settings key to the member it fills and to that member's default, so the tests can walk
// every setting in one loop.
struct Key {
    const char* key;
    Field field;
    const char* defaultValue;
};
const Key Keys[] = {
    {"Cartelle/Stato", &InstallationSettings::stateFolder, "/Stato"},
    {"Cartelle/Bitmaps", &InstallationSettings::bitmapsFolder, "/Bitmaps"},
    {"Cartelle/Media", &InstallationSettings::mediaName, "Media"},
    {"Cartelle/Dati", &InstallationSettings::dataFolder, "/Dati"},
    {"Database/Configurazione", &InstallationSettings::configDatabaseFile, "Configurazione.vdb"},
    {"Database/Disegni", &InstallationSettings::drawingsDatabaseFile, "Disegni.vdb"},
    {"Database/Oggetti", &InstallationSettings::objectsDatabaseFile, "Oggetti.vdb"},
    {"Database/Password", &InstallationSettings::password, ""},
    {"Tabelle/CartelleDisegni", &InstallationSettings::drawingFoldersTable, "CartelleDisegni"},
    {"Tabelle/Disegni", &InstallationSettings::drawingsTable, "Disegni"},
    {"Tabelle/AzioniDisegni", &InstallationSettings::drawingActionsTable, "AzioniDisegni"},
    {"Tabelle/CartelleOggetti", &InstallationSettings::objectFoldersTable, "CartelleOggetti"},
    {"Tabelle/Oggetti", &InstallationSettings::objectsTable, "Oggetti"},
    {"Tabelle/AzioniOggetti", &InstallationSettings::objectActionsTable, "AzioniOggetti"},
    {"Sistema/Documento", &InstallationSettings::informationDocument, "Informazioni.rtf"},
    {"Assistenza/Email", &InstallationSettings::supportEmail, "assistenza@velpo.invalid"},
    {"Assistenza/Telefono", &InstallationSettings::supportPhone, "Tel. 000 000000"},
    {"Stampa/FilePdf", &InstallationSettings::printPdfFile, "/Stampe/Disegno.pdf"},
    {"Schermo/Scala", &InstallationSettings::displayScale, "auto"},
};

// Sets or clears an environment variable and restores it when it goes.
class EnvironmentSetting {
public:
    // Records whether the variable was set, and its value, so the destructor can put back exactly
    // what was there before.
    explicit EnvironmentSetting(const char* name) : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {}
    ~EnvironmentSetting() {
        if (wasSet_) qputenv(name_, saved_);
        else qunsetenv(name_);
    }
    void set(const QString& v) const { qputenv(name_, v.toUtf8()); }
    void clear() const { qunsetenv(name_); }

private:
    // Only the pointer is kept, so the name has to outlive the object; here it is always a string
    // literal.
    const char* name_;
    bool wasSet_;
    QByteArray saved_;
};
}  // namespace

class InstallationSettingsTest : public velpo::test::AppFixture {};

TEST_F(InstallationSettingsTest, TheRootComesFromTheEnvironmentInItsOrder) {
    // Both variables go back to their earlier values when the test ends.
    const EnvironmentSetting root("VELPO_ROOT"), xdg("XDG_DATA_HOME");
    // The root is cleaned: ".." is resolved and the trailing slash dropped, so this gives
    // "/srv/disegni".
    root.set("/srv/velpo/../disegni/");
    xdg.set("/data/xdg");
    EXPECT_EQ(installationRoot(), "/srv/disegni");
    root.clear();
    // Without VELPO_ROOT, the root is XDG_DATA_HOME with "/velpo" added.
    EXPECT_EQ(installationRoot(), "/data/xdg/velpo");
    xdg.set("/data//xdg/");
    // The double and trailing slashes are collapsed, giving the same root.
    EXPECT_EQ(installationRoot(), "/data/xdg/velpo");
    xdg.clear();
    // With neither variable set, the root falls back to ".local/share/velpo" under the home
    // folder.
    EXPECT_EQ(installationRoot(), QDir::homePath() + "/.local/share/velpo");
    // Variables that are set but empty behave like unset ones and also lead to the home fallback.
    root.set("");
    xdg.set("");
    EXPECT_EQ(installationRoot(), QDir::homePath() + "/.local/share/velpo");
}

TEST_F(InstallationSettingsTest, TheFixedPlacesInTheSystemFolder) {
    EXPECT_EQ(settingsFilePath("/r"), "/r/Sistema/Impostazioni.ini");
    EXPECT_EQ(instanceLockPath("/r"), "/r/Sistema/Istanza.lock");
    EXPECT_STREQ(SystemFolderName, "/Sistema");
}

TEST_F(InstallationSettingsTest, WithoutASettingsFileEveryDefaultHolds) {
    // The folder does not exist, so no settings file is found.
    const InstallationSettings s = readInstallationSettings(root() + "/none");
    for (const Key& k : Keys) EXPECT_EQ(s.*(k.field), QString::fromUtf8(k.defaultValue)) << k.key;
}

TEST_F(InstallationSettingsTest, EveryKeyIsReadIntoItsOwnSetting) {
    for (const Key& k : Keys) {
        SCOPED_TRACE(k.key);
        // Removed in each pass, so that a key written in an earlier pass does not linger.
        QFile::remove(settingsFilePath(root()));
        QDir().mkpath(root() + "/Sistema");
        {
            // The scope closes the QSettings object, which writes the file to disk before it is
            // read.
            QSettings ini(settingsFilePath(root()), QSettings::IniFormat);
            ini.setValue(QString::fromLatin1(k.key), QStringLiteral("valore·%1").arg(QString::fromLatin1(k.key)));
        }
        const InstallationSettings s = readInstallationSettings(root());
        for (const Key& other : Keys)
            EXPECT_EQ(s.*(other.field), other.field == k.field ? QStringLiteral("valore·%1").arg(QString::fromLatin1(k.key))
                                                                : QString::fromUtf8(other.defaultValue))
                << other.key;
    }
}

TEST_F(InstallationSettingsTest, AWrittenFileIsPrivateAndReadsBackWhole) {
    InstallationSettings s;
    int n = 0;
    // Each value is distinct ("w1-…", "w2-…"), so a field read from the wrong key would show up.
    for (const Key& k : Keys) s.*(k.field) = QStringLiteral("w%1-%2").arg(++n).arg(QString::fromLatin1(k.key));
    writeInstallationSettings(root() + "/nuova", s);
    const QString path = settingsFilePath(root() + "/nuova");
    ASSERT_TRUE(QFileInfo::exists(path));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const InstallationSettings back = readInstallationSettings(root() + "/nuova");
    for (const Key& k : Keys) EXPECT_EQ(back.*(k.field), s.*(k.field)) << k.key;
    QSettings ini(path, QSettings::IniFormat);
    // The keys are also read directly with QSettings, which checks that each one is stored under
    // its exact name.
    for (const Key& k : Keys) EXPECT_EQ(ini.value(QString::fromLatin1(k.key)).toString(), s.*(k.field)) << k.key;
}

TEST_F(InstallationSettingsTest, APasswordIsThirteenUnmistakableCharacters) {
    // This alphabet has no I, O, l, 0 or 1, leaving 57 characters: 24 upper case, 25 lower case
    // and 8 digits.
    const QString alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QSet<QChar> seen;
    QSet<QString> passwords;
    for (int i = 0; i < 200; ++i) {
        const QString p = generateDatabasePassword();
        ASSERT_EQ(p.size(), 13);
        for (QChar c : p) {
            EXPECT_TRUE(alphabet.contains(c)) << p.toStdString();
            seen.insert(c);
        }
        passwords.insert(p);
    }
    // None of the 200 passwords is repeated.
    EXPECT_EQ(passwords.size(), 200);
    // Every character of the alphabet turns up, the last one too.
    EXPECT_EQ(seen.size(), alphabet.size());
}

TEST_F(InstallationSettingsTest, TheSettingsFillTheProgramState) {
    InstallationSettings s;
    int n = 0;
    // Values "/v1" to "/v19" in the order of Keys, so every field holds something different.
    for (const Key& k : Keys) s.*(k.field) = QStringLiteral("/v%1").arg(++n);
    writeInstallationSettings(root(), s);
    SetFolderSettings(root());
    EXPECT_EQ(S.SystemFolder, "/Sistema");
    EXPECT_EQ(S.StateFolder, s.stateFolder);
    EXPECT_EQ(S.BitmapsFolder, s.bitmapsFolder);
    // The media folder is built from the bitmaps folder, "/·" and the media name.
    EXPECT_EQ(S.MediaFolder, s.bitmapsFolder + "/·" + s.mediaName);
    EXPECT_EQ(S.DataFolder, s.dataFolder);
    EXPECT_EQ(S.DatabasePassword, s.password);
    EXPECT_EQ(S.InformationDocument, s.informationDocument);
    EXPECT_EQ(S.DrawingFoldersTable, s.drawingFoldersTable);
    EXPECT_EQ(S.DrawingsTable, s.drawingsTable);
    EXPECT_EQ(S.DrawingActionsTable, s.drawingActionsTable);
    EXPECT_EQ(S.ObjectFoldersTable, s.objectFoldersTable);
    EXPECT_EQ(S.ObjectsTable, s.objectsTable);
    EXPECT_EQ(S.ObjectActionsTable, s.objectActionsTable);
    // SetFolderSettings does not fill the database file names; SetDatabaseFileSettings fills them
    // afterwards.
    EXPECT_EQ(S.ConfigDatabaseFile, QString());  // the file names come at their own step
    SetDatabaseFileSettings(root());
    EXPECT_EQ(S.ConfigDatabaseFile, s.configDatabaseFile);
    EXPECT_EQ(S.DrawingsDatabaseFile, s.drawingsDatabaseFile);
    EXPECT_EQ(S.ObjectsDatabaseFile, s.objectsDatabaseFile);
}

TEST_F(InstallationSettingsTest, ASettingsFileThatCannotBeWrittenIsAnError) {
    // A plain file takes the place of the system folder, so the folder cannot be created.
    QFile blocker(root() + "/Sistema");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the system folder should be
    blocker.close();
    try {
        writeInstallationSettings(root(), InstallationSettings{});
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        // The failure is reported as error 70, and its description gives the path of the settings
        // file.
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(e.description(), "Impossibile scrivere " + settingsFilePath(root()));
    }
}
