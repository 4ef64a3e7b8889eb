#include "frame/BaseVuoto.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "archive/Installer.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "frame/Installation.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Form.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace velpo;
using velpo::test::findForm;

namespace {
// The texts of the message table as the user reads them, line by line.
const QString FailureText = QStringList{"ATTENZIONE!",
                                        "Per eseguire il Programma «VELPO» è necessario",
                                        "possedere i privilegi di «Amministratore»!",
                                        "",
                                        "Da Windows «Vista» in poi è possibile lanciare il Programma",
                                        "«VELPO» facendo click col tasto destro del Mouse sulla sua",
                                        "icona e cliccando, poi, su «Esegui come Amministratore!",
                                        "",
                                        "Premere «OK» per proseguire!"}
                                .join(QChar(13));
const QString ScreenWarning = QStringList{"ATTENZIONE!",
                                          "L'Utente sta utilizzando una risoluzione video inadatta",
                                          "al funzionamento del presente Programma!",
                                          "La risoluzione corretta è 1024 x 768 pixel con Caratteri",
                                          "Piccoli (96 dpi) in Video con proporzione 4:3 (no 16:9).",
                                          "L'Utente può modificare le suddette impostazioni acce-",
                                          "dendo alle «Proprietà dello Schermo» ed  inserendo la",
                                          "corretta risoluzione video.",
                                          "E' possibile proseguire comunque  ma  il Programma,",
                                          "oppure alcune sue parti, potrebbero non funzionare re-",
                                          "golarmente!",
                                          "Premere «OK» per proseguire oppure «Abbandona»",
                                          "per chiudere il presente Programma!"}
                                  .join(QChar(13));
// The inactive-button notice, with the installation's contact lines.
QString inactiveButtonNotice(const QString& email, const QString& phone) {
    return QStringList{"ATTENZIONE!",
                       "Il presente Tasto NON è attualmente operativo!",
                       "E' stato inserito per compatibilità con future",
                       "versioni del Programma VELPO.",
                       "E' possibile richiedere informazioni al Centro",
                       "Assistenza scrivendo al seguente indirizzo E-Mail:",
                       email,
                       phone,
                       "Premere «OK» per proseguire!"}
        .join(QChar(13));
}
}  // namespace

class StartupTest : public velpo::test::AppFixture {
protected:
    void start() { script().call([] { Main(); }).run(); }
    QString failureText(int code, int section) {
        return FailureText + QChar(13) + QChar(13) + QString("Codice Errore: «%1»  -  Sezione Errore: «%2»").arg(code).arg(section);
    }
};

TEST_F(StartupTest, ScreenCheckTable) {
    S.MinScreenWidthPx = 1024;
    S.MinScreenHeightPx = 768;
    struct Case {
        int w, h, tpp;
        bool ok;
    };
    const Case cases[] = {{1024, 768, 15, true}, {1280, 1024, 15, true}, {1024, 768, 12, false},
                          {800, 600, 15, false}, {1023, 768, 15, false}, {1024, 767, 15, false}};
    for (const Case& c : cases)
        EXPECT_EQ(screenAccepted(c.w * c.tpp, c.h * c.tpp, c.tpp, c.tpp), c.ok) << c.w << "x" << c.h << "@" << c.tpp;
}

TEST_F(StartupTest, StartsIntoTheScanningMainMenuWithTheSystemFolderActive) {
    install();
    start();
    EXPECT_FALSE(ended_);
    EXPECT_EQ(S.StartingUp, 0);
    EXPECT_EQ(S.ErrorSection, 194);
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
    EXPECT_EQ(findForm<BaseVuoto>(), nullptr);
    auto* menu = findForm<MenuGenerale>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->activeFolderCaption()->text(), "·Disegni Generale   [ 0001 ] ");
    EXPECT_EQ(S.OperatingMode, 1);
    EXPECT_EQ(S.ScanLatencyMs, 1500);
    EXPECT_EQ(menu->scanState().ScanRunning, 1);
    ASSERT_EQ(S.MessageTable.size(), 13u);
    const InstallationSettings settings = readInstallationSettings(root());
    EXPECT_TRUE(settings.supportEmail.contains("assistenza@"));
    EXPECT_FALSE(settings.supportPhone.isEmpty());
    for (int i = 0; i <= 12; ++i) {
        const QString expected = i == 2   ? FailureText
                                 : i == 4 ? inactiveButtonNotice(settings.supportEmail, settings.supportPhone)
                                 : i == 5 ? ScreenWarning
                                          : QString();
        EXPECT_EQ(S.MessageTable[i].toStdString(), expected.toStdString()) << "entry " << i;
    }
    EXPECT_TRUE(systemMessages_.empty());
    const QImage img = snapshot(menu, "main-menu");
    EXPECT_EQ(img.size(), QSize(1024, 768));
    EXPECT_TRUE(test::captionShows(img, menu, menu->windowTitle()));
}

// The databases' password lives in the settings file only: neither the installation nor a
// start-up leaves a file of keys, or a half-written one, anywhere under the root.
TEST_F(StartupTest, InstallationAndStartUpWriteNoFileOfKeys) {
    install();
    start();
    ASSERT_TRUE(findForm<MenuGenerale>());
    QStringList files;
    for (QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    EXPECT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        const QString name = QFileInfo(f).fileName();
        EXPECT_FALSE(name == "Chiavi" || name.startsWith("Chiavi.")) << f.toStdString();
    }
}

TEST_F(StartupTest, LoadingScreenFillsTheScreenInsideItsThinBorder) {
    // 15330 x 11490 twips and a one-pixel border: 1024 x 768, no caption bar, no band.
    auto* w = new BaseVuoto;
    w->showFullScreenFixed();
    EXPECT_FALSE(w->hasCaptionBar());
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(w->clientRect(), QRect(1, 1, 15330 / 15, 11490 / 15));
    const QImage img = snapshot(w, "loading-screen");
    EXPECT_EQ(test::pixelAt(img, 0, 400), colours::Black);
    EXPECT_EQ(test::pixelAt(img, 500, 767), colours::Black);
    EXPECT_EQ(test::pixelAt(img, 500, 766), colours::Teal);
    EXPECT_EQ(test::pixelAt(img, 1022, 400), colours::Teal);
    EXPECT_TRUE(w->clientRect().contains(test::placeInWindow(w->waitLabel())));
    w->unload();
}

TEST_F(StartupTest, FailureExitsCarryTheirCodeAndSection) {
    struct Case {
        const char* name;
        std::function<void(const QString& root)> damage;
        int code, section;
    };
    const Case cases[] = {
        {"no installation", [](const QString&) {}, 20, 164},
        {"wrong key",
         [](const QString& r) {
             QSettings ini(settingsFilePath(r), QSettings::IniFormat);
             ini.setValue("Database/Password", "WrongPassword");
         },
         21, 164},
        {"empty configuration table",
         [](const QString& r) {
             const auto s = readInstallationSettings(r);
             Database::open(r + "/Sistema/" + s.configDatabaseFile, s.password)->exec("DELETE FROM ConfigurazioniGenerali");
         },
         22, 164},
        {"missing drawings database",
         [](const QString& r) { QFile::remove(r + "/Dati/" + readInstallationSettings(r).drawingsDatabaseFile); }, 23, 170},
        {"damaged objects database",
         [](const QString& r) {
             QFile f(r + "/Dati/" + readInstallationSettings(r).objectsDatabaseFile);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(QByteArray(4096, 'x'));
         },
         24, 171},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as a fresh run on a root of its own.
        startAnotherRun();
        const QString caseRoot = root() + QString("/case%1").arg(++n);
        qputenv("VELPO_ROOT", caseRoot.toUtf8());
        if (n > 1) {
            ASSERT_TRUE(installVelpo(caseRoot));
        }
        c.damage(caseRoot);
        script().call([] { Main(); }).run();
        EXPECT_TRUE(ended_);
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_EQ(systemMessages_[0].icon, SystemIcon::Exclamation);
        EXPECT_EQ(systemMessages_[0].title, "VELPO");
        EXPECT_EQ(systemMessages_[0].text, failureText(c.code, c.section));
        EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
        EXPECT_EQ(programExitStatus(), c.code);  // a launcher can tell the failure
    }
}

// An error reported while start-up prepares the main menu ends the program as a failure: the
// drawings database replaced by another database of the same password opens, but holds none of
// the drawings tables.
TEST_F(StartupTest, AnErrorReportedWhileTheMenuIsPreparedEndsTheProgramWithAFailureStatus) {
    install();
    const InstallationSettings s = readInstallationSettings(root());
    const QString drawings = root() + "/Dati/" + s.drawingsDatabaseFile;
    ASSERT_TRUE(QFile::remove(drawings));
    ASSERT_TRUE(QFile::copy(root() + "/Dati/" + s.objectsDatabaseFile, drawings));
    start();
    EXPECT_TRUE(ended_);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].icon, SystemIcon::Critical);
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 3146/2710: ")) << systemMessages_[0].text.toStdString();
    EXPECT_TRUE(systemMessages_[0].text.endsWith("Registrare la situazione e CHIAMARE L'ASSISTENZA!"));
    EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
    EXPECT_NE(programExitStatus(), 0);
}

// The database files are opened only once nothing can end start-up before it needs them: not by
// a second instance, not before the screen warning is answered, not when the configuration
// database is missing. A start-up that goes on opens each of its three files once.
TEST_F(StartupTest, DatabaseFilesAreOpenedOnlyOnceTheChecksHavePassed) {
    struct Case {
        const char* name;
        std::function<void(const QString& root)> arrange;
        std::function<void(test::Script&)> answer;  // what the user does once Main has begun
        int opened;
        bool ends;
    };
    std::unique_ptr<SingleInstance> running;
    const auto none = [](const QString&) {};
    const auto nothing = [](test::Script&) {};
    const Case cases[] = {
        {"every check passes", none, nothing, 3, false},
        {"the screen warning answered OK", [this](const QString&) { setScreen(800, 600, 15); },
         [](test::Script& s) { s.enter(); }, 3, false},
        {"the screen warning answered Annulla", [this](const QString&) { setScreen(800, 600, 15); },
         [](test::Script& s) { s.advance(1500).enter(); }, 0, true},  // mode 1 scans from OK to Annulla
        {"the configuration database missing",
         [](const QString& r) { ASSERT_TRUE(QFile::remove(r + "/Sistema/" + readInstallationSettings(r).configDatabaseFile)); },
         nothing, 0, true},
        {"another instance running",
         [&](const QString& r) {
             running = std::make_unique<SingleInstance>(r);
             ASSERT_TRUE(running->acquired());
         },
         nothing, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAnotherRun();
        running.reset();
        setScreen(1024, 768, 15);
        const QString caseRoot = root() + QString("/opening%1").arg(++n);
        qputenv("VELPO_ROOT", caseRoot.toUtf8());
        ASSERT_TRUE(installVelpo(caseRoot));
        c.arrange(caseRoot);
        const int before = Database::filesOpened();
        test::Script s = script();
        s.call([] { Main(); });
        c.answer(s);
        s.run();
        EXPECT_EQ(ended_, c.ends);
        EXPECT_EQ(Database::filesOpened() - before, c.opened);
        EXPECT_EQ(findForm<MenuGenerale>() != nullptr, !c.ends);
    }
    running.reset();
}

TEST_F(StartupTest, StoredSettingsOutsideTheirDomainFallBackToTheDefaults) {
    install();
    storeConfig("ModalitàFunzionamento", 7);
    storeConfig("TastoScelta", 2);  // with TastoScansione 2: not a valid pair
    storeConfig("TipoInversioneScansione", 0);
    storeConfig("TempoLatenzaScansione", 200);  // positive: used as stored
    start();
    EXPECT_EQ(S.OperatingMode, 1);
    EXPECT_EQ(S.SelectKey, 1);
    EXPECT_EQ(S.ScanKey, 2);
    EXPECT_EQ(S.ScanInversionMode, 1);
    EXPECT_EQ(S.ScanLatencyMs, 200);
}

TEST_F(StartupTest, ANullSettingIsReportedAndTakesItsDefault) {
    struct Case {
        const char* column;
        std::function<int()> setting;
        int expected;
    };
    const Case cases[] = {
        {"ModalitàFunzionamento", [] { return int(S.OperatingMode); }, 1},
        {"TastoScelta", [] { return int(S.SelectKey); }, 1},
        {"TastoScansione", [] { return int(S.ScanKey); }, 2},
        {"TipoInversioneScansione", [] { return int(S.ScanInversionMode); }, 1},
        {"TempoLatenzaScansione", [] { return int(S.ScanLatencyMs); }, 1500},
    };
    install();
    const auto settings = readInstallationSettings(root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        startAnotherRun();
        storeConfig("ModalitàFunzionamento", 4);  // stored values that are not the defaults
        storeConfig("TastoScelta", 2);
        storeConfig("TastoScansione", 1);
        storeConfig("TipoInversioneScansione", 2);
        storeConfig("TempoLatenzaScansione", 800);
        {
            auto db = Database::open(root() + "/Sistema/" + settings.configDatabaseFile, settings.password);
            db->exec(QString("UPDATE ConfigurazioniGenerali SET \"%1\" = NULL").arg(QString::fromUtf8(c.column)));
        }
        start();
        EXPECT_FALSE(ended_);
        ASSERT_TRUE(findForm<MenuGenerale>());
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 94/164: ")) << systemMessages_[0].text.toStdString();
        EXPECT_TRUE(systemMessages_[0].text.endsWith("Registrare la situazione e CHIAMARE L'ASSISTENZA!"));
        EXPECT_EQ(c.setting(), c.expected);
        Form::unloadAll();
    }
}

TEST_F(StartupTest, RefusedScreenWarnsAndAnnullaEndsBeforeAnyDatabaseOpens) {
    install();
    setScreen(800, 600, 15);
    auto s = script();
    s.call([] { Main(); })
        .call([] {
            auto* box = findForm<QuadroMessaggi>();
            ASSERT_TRUE(box);
            EXPECT_EQ(S.MessageText.toStdString(), ScreenWarning.toStdString());
            EXPECT_TRUE(S.MessageText.contains("dendo alle «Proprietà dello Schermo» ed  inserendo la"));
        })
        .advance(1500)  // mode 1 scans from OK to Annulla
        .enter()
        .run();
    EXPECT_TRUE(ended_);
    EXPECT_EQ(programExitStatus(), 0);  // the user's choice, no failure
    EXPECT_FALSE(S.ConfigDatabase);
    EXPECT_FALSE(S.DrawingsDatabase);
}

TEST_F(StartupTest, RefusedScreenWithOkGoesOn) {
    install();
    setScreen(1024, 768, 12);
    script().call([] { Main(); }).call([] { EXPECT_TRUE(findForm<QuadroMessaggi>()); }).enter().run();
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(findForm<MenuGenerale>());
}

TEST_F(StartupTest, ASecondInstanceEndsSilently) {
    install();
    SingleInstance first(root());
    ASSERT_TRUE(first.acquired());
    start();
    EXPECT_TRUE(ended_);
    EXPECT_EQ(programExitStatus(), 0);
    EXPECT_TRUE(systemMessages_.empty());
    EXPECT_EQ(findForm<BaseVuoto>(), nullptr);
    EXPECT_EQ(S.ErrorSection, 104);
}
