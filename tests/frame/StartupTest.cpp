/*
 * Runs the program's start-up from end to end on an installed root. Main runs inside a fixture
 * script that advances time and presses keys, and the tests then read the shared state S, the open
 * forms, the system messages, the exit status and Database::filesOpened. The cases cover the main
 * menu reached on success, the numbered failure exits, stored settings that are out of range or
 * null, the screen warning and its answers, and the loading screen's layout. The instance lock is
 * driven by helper child processes that hold it, outlive a holder or run as another user.
 * Table-driven tests run each case as another run, some on a root of their own named through
 * VELPO_ROOT.
 */
#include "LabelLookup.h"
#include "archive/Installer.h"
#include "frame/BaseVuoto.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/Installation.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/Resources.h"
#include "frame/ScreenSwitch.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "frame/VideaAvanzamento.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Form.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"
#include "support/WindowInventory.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::labels;
using velpo::test::pictureOf;
using velpo::test::pictures;
using velpo::test::matchesGolden;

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
// The double spaces inside some lines belong to the expected text and must be kept, since the
// comparison is exact.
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
    // The email and phone come from the installation's settings, one line each between the fixed
    // lines, so entry 4 changes with the installation.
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

// Sets TMPDIR, which the temporary folder follows, and restores it when it goes.
class TemporaryFolderSetting {
public:
    // Records whether TMPDIR existed, not only its value, so a variable that was unset is unset
    // again rather than left empty.
    TemporaryFolderSetting() : wasSet_(qEnvironmentVariableIsSet("TMPDIR")), saved_(qgetenv("TMPDIR")) {}
    ~TemporaryFolderSetting() {
        if (wasSet_) qputenv("TMPDIR", saved_);
        else qunsetenv("TMPDIR");
    }
    // Not copyable: two copies would each restore TMPDIR, and the later one would undo whatever
    // was set in between.
    TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
    TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;
    // Const because it changes the environment, not the object. Later calls overwrite earlier
    // ones, and the destructor still restores the value saved at construction.
    void set(const QString& folder) const { qputenv("TMPDIR", QFile::encodeName(folder)); }

private:
    bool wasSet_;
    QByteArray saved_;
};

// Runs body in a child process as a user without the test's privileges and gives back what body
// returned (0 to 125). Tests may run as root, whom no permission refuses: the child then becomes
// the unprivileged user "nobody".
int runWithoutPrivileges(const std::function<int()>& body) {
    // The identity is lowered only in a forked child, so the test process itself keeps running as
    // before.
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Supplementary groups are dropped and the group is set before the user, because once the
        // user is no longer root neither call is allowed. A failure exits 126, outside body's
        // range, so the caller sees a mismatch.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::_exit(body());
    }
    int status = 0;
    // Retries only a wait that a signal interrupted.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives -1, as a failed fork does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child process that takes the installation's lock as a start-up does and holds it until it is
// killed.
class LockHoldingProcess {
public:
    explicit LockHoldingProcess(const QString& root) {
        // report carries the child's one-byte answer to the parent. hold is a pipe whose write end
        // the parent keeps open, so the child's read blocks until that end closes or the child is
        // killed. O_CLOEXEC keeps all four ends out of any program started later.
        int report[2], hold[2];
        // If a pipe cannot be made, the object has no child: acquired() is false and kill() does
        // nothing.
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            SingleInstance lock(instanceLockPath(root), root);
            const char taken = lock.acquired() ? '1' : '0';
            (void)!::write(report[1], &taken, 1);
            char c;
            (void)!::read(hold[0], &c, 1);  // nobody writes: it waits to be killed
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char taken = 0;
        // Blocks until the child has reported, so acquired() is settled when the constructor
        // returns; end of file leaves taken at 0, which reads as not acquired.
        while (::read(report[0], &taken, 1) < 0 && errno == EINTR) {
        }
        ::close(report[0]);
        acquired_ = taken == '1';
    }
    ~LockHoldingProcess() {
        // The child is killed and reaped before hold_ closes; after an earlier kill() this only
        // closes the pipe.
        kill();
        if (hold_ >= 0) ::close(hold_);
    }
    bool acquired() const { return acquired_; }
    // SIGKILL: the process has no chance to let anything go itself.
    bool kill() {
        // Already killed or never started: nothing to do, and false.
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        // Waits until the child has fully ended, so its files are closed when kill() returns and
        // pid_ cannot later name a reused process.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        // True only if the child was still waiting and SIGKILL ended it; a child that had already
        // exited gives false.
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    bool acquired_ = false;
};

// A program started by one that holds the lock, running on after the holder has gone.
class ProgramStartedMeanwhile {
public:
    ProgramStartedMeanwhile() {
        int started[2];
        // started's write end is close-on-exec, so in the child it closes exactly when execlp
        // succeeds.
        if (::pipe2(started, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(started[1]);
        // The pipe closes when the child has replaced itself with the program.
        char c;
        while (::read(started[0], &c, 1) < 0 && errno == EINTR) {
        }
        ::close(started[0]);
    }
    ~ProgramStartedMeanwhile() {
        // Nothing to kill when the pipe or the fork failed.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        // Reaps the child so no zombie outlives the test.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    bool running() const {
        // WNOHANG returns at once and WNOWAIT leaves the child waitable for the destructor. si_pid
        // stays 0 while the child has not ended, which is why info starts zeroed.
        siginfo_t info{};
        return pid_ > 0 && ::waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

private:
    pid_t pid_ = -1;
};

// Converts through toQColor so label colours can be compared with the palette's QColor.
QColor colour(VbColour c) { return toQColor(c); }
// Null when the top form is another kind or when there is none.
QuadroMessaggi* messageBox() { return qobject_cast<QuadroMessaggi*>(Form::topForm()); }
}  // namespace

class StartupTest : public velpo::test::AppFixture {
protected:
    // Main is the script's only step, so start() returns once the run has finished, either on the
    // main menu or with the program ended.
    void start() { script().call([] { Main(); }).run(); }
    // Entry 2 of the table, then two carriage returns, then the code and section line. For
    // example, code 21 and section 164 end with «21»  -  Sezione Errore: «164».
    QString failureText(int code, int section) {
        return FailureText + QChar(13) + QChar(13) + QString("Codice Errore: «%1»  -  Sezione Errore: «%2»").arg(code).arg(section);
    }
};

TEST_F(StartupTest, StartsIntoTheScanningMainMenuWithTheSystemFolderActive) {
    install();
    start();
    EXPECT_FALSE(ended_);
    EXPECT_EQ(S.StartingUp, 0);
    // Section 194, DrawingState 2 and the default pointer are where a completed start-up leaves
    // things.
    EXPECT_EQ(S.ErrorSection, 194);
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
    // The loading screen must be gone once the menu shows.
    EXPECT_EQ(findForm<BaseVuoto>(), nullptr);
    auto* menu = findForm<MenuGenerale>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->activeFolderCaption()->text(), "·Disegni Generale   [ 0001 ] ");
    EXPECT_EQ(S.OperatingMode, 1);
    EXPECT_EQ(S.ScanLatencyMs, 1500);
    EXPECT_EQ(menu->scanState().ScanRunning, 1);
    ASSERT_EQ(S.MessageTable.size(), 13u);
    const InstallationSettings settings = readInstallationSettings(root());
    EXPECT_EQ(settings.supportEmail, "assistenza@velpo.invalid");  // as a fresh installation writes them
    EXPECT_EQ(settings.supportPhone, "Tel. 000 000000");
    // Only entries 2, 4 and 5 hold text, and every other of the 13 must be empty, so text added to
    // any other entry fails here.
    for (int i = 0; i <= 12; ++i) {
        const QString expected = i == 2   ? FailureText
                                 : i == 4 ? inactiveButtonNotice(settings.supportEmail, settings.supportPhone)
                                 : i == 5 ? ScreenWarning
                                          : QString();
        // Compared as std::string so gtest can print both texts on failure.
        EXPECT_EQ(S.MessageTable[i].toStdString(), expected.toStdString()) << "entry " << i;
    }
    // A clean start shows no system message box at all.
    EXPECT_TRUE(systemMessages_.empty());
    // The snapshot must cover the full 1024 x 768 screen, with the caption drawing the window
    // title.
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
    // Hidden and system files and every subfolder are walked, so a dot-named or nested key file is
    // found too.
    for (QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    // Guards against a pass with nothing checked: an empty walk, for example on a wrong root,
    // would find no key file either.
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
    // 15330 / 15 = 1022 and 11490 / 15 = 766, so the client area spans (1, 1) to (1022, 766),
    // leaving one pixel on every side.
    EXPECT_EQ(w->clientRect(), QRect(1, 1, 15330 / 15, 11490 / 15));
    const QImage img = snapshot(w, "loading-screen");
    // Column 0 and row 767 are border (black); row 766 and column 1022 are the client area's last
    // row and column (teal).
    EXPECT_EQ(test::pixelAt(img, 0, 400), colours::Black);
    EXPECT_EQ(test::pixelAt(img, 500, 767), colours::Black);
    EXPECT_EQ(test::pixelAt(img, 500, 766), colours::Teal);
    EXPECT_EQ(test::pixelAt(img, 1022, 400), colours::Teal);
    // The wait label's place must fall inside the client area, not on the border.
    EXPECT_TRUE(w->clientRect().contains(test::placeInWindow(w->waitLabel())));
    w->unload();
}

TEST_F(StartupTest, FailureExitsCarryTheirCodeAndSection) {
    struct Case {
        const char* name;
        std::function<void(const QString& root)> damage;
        int code, section;
    };
    // Codes run from 20 to 24. The first three cases report section 164, and the drawings and
    // objects databases report 170 and 171.
    const Case cases[] = {
        {"no installation", [](const QString&) {}, 20, 164},
        {"wrong key",
         [](const QString& r) {
             // Replaces the stored database password, so the databases no longer open with it.
             QSettings ini(settingsFilePath(r), QSettings::IniFormat);
             ini.setValue("Database/Password", "WrongPassword");
         },
         21, 164},
        {"empty configuration table",
         [](const QString& r) {
             const auto s = readInstallationSettings(r);
             // The database is opened with the right password and emptied, so it still opens but
             // holds no configuration row.
             Database::open(r + "/Sistema/" + s.configDatabaseFile, s.password)->exec("DELETE FROM ConfigurazioniGenerali");
         },
         22, 164},
        {"missing drawings database",
         [](const QString& r) { QFile::remove(r + "/Dati/" + readInstallationSettings(r).drawingsDatabaseFile); }, 23, 170},
        {"damaged objects database",
         [](const QString& r) {
             QFile f(r + "/Dati/" + readInstallationSettings(r).objectsDatabaseFile);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             // 4096 bytes of 'x' replace the file's content, which then no longer reads as a
             // database.
             f.write(QByteArray(4096, 'x'));
         },
         24, 171},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as a fresh run on a root of its own.
        startAnotherRun();
        // Each case gets its own folder under the fixture's root (case1, case2, …), so no damage
        // carries into the next case.
        const QString caseRoot = root() + QString("/case%1").arg(++n);
        qputenv("VELPO_ROOT", caseRoot.toUtf8());
        // Case 1 is left uninstalled, which the "no installation" case relies on, so that case
        // must stay first.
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
    // Only the start and end of the critical message are fixed; its middle is not compared.
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 3146/2710: ")) << systemMessages_[0].text.toStdString();
    EXPECT_TRUE(systemMessages_[0].text.endsWith("Registrare la situazione e CHIAMARE L'ASSISTENZA!"));
    EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
    // FailureExitStatus rather than a numbered code: this error comes while the menu is prepared,
    // not from a start-up check.
    EXPECT_EQ(programExitStatus(), FailureExitStatus);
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
    // Declared outside the table so the lock taken in "another instance running" stays held
    // through that case's Main. The reset in the loop drops it before the next case, and the one
    // after the loop drops it before the test ends.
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
             running = std::make_unique<SingleInstance>(instanceLockPath(r), r);
             ASSERT_TRUE(running->acquired());
         },
         nothing, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAnotherRun();
        running.reset();
        // Every case starts at 1024 x 768 and 15 twips per pixel unless arrange changes it, so a
        // refused screen set in one case does not reach the next.
        setScreen(1024, 768, 15);
        const QString caseRoot = root() + QString("/opening%1").arg(++n);
        qputenv("VELPO_ROOT", caseRoot.toUtf8());
        ASSERT_TRUE(installVelpo(caseRoot));
        c.arrange(caseRoot);
        // Counts only files this run opens: 3 when start-up goes on, 0 when anything ends it
        // first.
        const int before = Database::filesOpened();
        test::Script s = script();
        s.call([] { Main(); });
        // answer queues the user's keys and waits after Main's step; run then executes them all in
        // order.
        c.answer(s);
        s.run();
        EXPECT_EQ(ended_, c.ends);
        EXPECT_EQ(Database::filesOpened() - before, c.opened);
        // The main menu exists exactly when the run did not end.
        EXPECT_EQ(findForm<MenuGenerale>() != nullptr, !c.ends);
    }
    running.reset();
}

TEST_F(StartupTest, StoredSettingsOutsideTheirDomainFallBackToTheDefaults) {
    install();
    // Mode 7 is out of range, and so is inversion 0; each falls back to 1.
    storeConfig("ModalitàFunzionamento", 7);
    storeConfig("TastoScelta", 2);  // with TastoScansione 2: not a valid pair
    storeConfig("TipoInversioneScansione", 0);
    storeConfig("TempoLatenzaScansione", 200);  // positive: used as stored
    start();
    // The invalid key pair falls back as a pair, to select 1 and scan 2.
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
            // The block limits db to the update, so this handle is gone before start() runs.
            auto db = Database::open(root() + "/Sistema/" + settings.configDatabaseFile, settings.password);
            // Only this case's column is set to NULL; the other four keep their stored values,
            // none of which is a default.
            db->exec(QString("UPDATE ConfigurazioniGenerali SET \"%1\" = NULL").arg(QString::fromUtf8(c.column)));
        }
        start();
        EXPECT_FALSE(ended_);
        ASSERT_TRUE(findForm<MenuGenerale>());
        ASSERT_EQ(systemMessages_.size(), 1u);
        // A null column is reported as error 94 in section 164, yet start-up goes on to the menu.
        EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 94/164: ")) << systemMessages_[0].text.toStdString();
        EXPECT_TRUE(systemMessages_[0].text.endsWith("Registrare la situazione e CHIAMARE L'ASSISTENZA!"));
        EXPECT_EQ(c.setting(), c.expected);
        // Unloads the menu so the next case's start-up begins with no forms.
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
    // Neither database was opened before Annulla ended the program.
    EXPECT_FALSE(S.ConfigDatabase);
    EXPECT_FALSE(S.DrawingsDatabase);
}

// The lock goes with the process that holds it, however it ends: a program that was killed
// leaves nothing that refuses the next start, which opens its databases and shows the main menu.
TEST_F(StartupTest, ALockHeldByAKilledProcessDoesNotBlockTheNextStart) {
    install();
    LockHoldingProcess killed(root());
    ASSERT_TRUE(killed.acquired());
    // From this process the lock must be refused while the child holds it; a success here would
    // mean the child never held it.
    EXPECT_FALSE(SingleInstance(instanceLockPath(root()), root()).acquired()) << "the other process holds no lock";
    // kill() must report that SIGKILL ended the child, so the child had no chance to release the
    // lock itself.
    ASSERT_TRUE(killed.kill());
    const int opened = Database::filesOpened();
    start();
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(findForm<MenuGenerale>());
    // Three files, as in any start-up that goes on.
    EXPECT_EQ(Database::filesOpened() - opened, 3);
}

// A program started while the lock is held (a child of this process) does not inherit the lock:
// once its holder has let it go, the next start takes it, though that program still runs.
TEST_F(StartupTest, AProgramStartedWhileTheLockIsHeldDoesNotKeepIt) {
    install();
    std::unique_ptr<ProgramStartedMeanwhile> program;
    {
        // The lock is held only inside this block, and the program is started while it is held.
        SingleInstance held(instanceLockPath(root()), root());
        ASSERT_TRUE(held.acquired());
        program = std::make_unique<ProgramStartedMeanwhile>();
    }
    ASSERT_TRUE(program->running());
    EXPECT_TRUE(SingleInstance(instanceLockPath(root()), root()).acquired());
}

TEST_F(StartupTest, RefusedScreenWithOkGoesOn) {
    install();
    // 12 twips per pixel is refused even at 1024 x 768, so the warning shows; enter answers with
    // the default, OK.
    setScreen(1024, 768, 12);
    script().call([] { Main(); }).call([] { EXPECT_TRUE(findForm<QuadroMessaggi>()); }).enter().run();
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(findForm<MenuGenerale>());
}

// A second start of the same installation ends silently before it opens a database file, also
// when its environment names another temporary folder (another login shell, sudo, a service).
TEST_F(StartupTest, ASecondInstanceEndsSilently) {
    install();
    test::TempDir firstTemp, secondTemp;
    // Restores TMPDIR when the test ends, whatever the cases set it to.
    const TemporaryFolderSetting tmp;
    for (const bool otherTemporaryFolder : {false, true}) {
        SCOPED_TRACE(otherTemporaryFolder ? "another temporary folder" : "the same temporary folder");
        startAnotherRun();
        // The first holder always takes the lock with firstTemp as TMPDIR. Only the second pass
        // then switches TMPDIR, so the lock must not depend on the temporary folder while the root
        // can hold it.
        tmp.set(firstTemp.qpath());
        // first lives until the end of the iteration, holding the lock through start().
        SingleInstance first(instanceLockPath(root()), root());
        ASSERT_TRUE(first.acquired());
        if (otherTemporaryFolder) tmp.set(secondTemp.qpath());
        EXPECT_FALSE(SingleInstance(instanceLockPath(root()), root()).acquired());
        const int opened = Database::filesOpened();
        start();
        EXPECT_TRUE(ended_);
        EXPECT_EQ(programExitStatus(), 0);
        EXPECT_TRUE(systemMessages_.empty());
        EXPECT_EQ(findForm<BaseVuoto>(), nullptr);
        EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
        // 104 is where start-up stops when the lock is refused, before the loading screen or any
        // database.
        EXPECT_EQ(S.ErrorSection, 104);
        EXPECT_EQ(Database::filesOpened(), opened);
    }
}

// The lock lives in the installation's system folder. Where the root cannot hold it (no
// folder there, another kind of entry in its place, a folder the user may not write), it falls
// back to a file in the temporary folder; in either place a second holder is refused. A lock
// file that the user may only read still serves: a program of another user holding it refuses
// the start, and once it is gone the start takes it there.
TEST_F(StartupTest, TheLockLivesInTheSystemFolderElseInTheTemporaryFolder) {
    enum class Place { SystemFolder, TemporaryFolder };
    struct Case {
        const char* name;
        std::function<void(const QString& root)> arrange;
        bool asAnotherUser;  // the test runs as a user who may not write the system folder
        Place place;
    };
    // Makes the lock file before any start and leaves it readable only, so users can open it for
    // reading but not for writing.
    const auto readOnlyLockFile = [](const QString& r) {
        QFile f(instanceLockPath(r));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    };
    const auto readOnlySystemFolder = [](const QString& r) {
        // 0555 keeps every user but root from creating files in the system folder.
        ASSERT_EQ(::chmod(QFile::encodeName(r + SystemFolderName).constData(), 0555), 0);
    };
    const Case cases[] = {
        {"an installed root", [](const QString&) {}, false, Place::SystemFolder},
        {"no root", [](const QString& r) { ASSERT_TRUE(QDir(r).removeRecursively()); }, false, Place::TemporaryFolder},
        {"no system folder", [](const QString& r) { ASSERT_TRUE(QDir(r + SystemFolderName).removeRecursively()); },
         false, Place::TemporaryFolder},
        {"a folder in the lock file's place", [](const QString& r) { ASSERT_TRUE(QDir().mkdir(instanceLockPath(r))); },
         false, Place::TemporaryFolder},
        {"a system folder the user may not write", readOnlySystemFolder, true, Place::TemporaryFolder},
        {"a lock file the user may only read",
         [&](const QString& r) {
             readOnlyLockFile(r);
             readOnlySystemFolder(r);
         },
         true, Place::SystemFolder},
    };
    test::TempDir top;
    // Another user must reach the roots and write its temporary folder.
    ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
    const TemporaryFolderSetting tmp;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseRoot = top.qpath() + QString("/root%1").arg(++n);
        const QString caseTemp = top.qpath() + QString("/tmp%1").arg(n);
        ASSERT_TRUE(QDir().mkdir(caseTemp));
        // 01777: every user may create files here, and the sticky bit keeps each from removing
        // another's.
        ASSERT_EQ(::chmod(QFile::encodeName(caseTemp).constData(), 01777), 0);
        ASSERT_TRUE(installVelpo(caseRoot));
        c.arrange(caseRoot);
        // Read after arrange, so the fallback cases can show the root was left exactly as arrange
        // made it.
        const bool rootBefore = QFileInfo::exists(caseRoot);
        const bool systemFolderBefore = QFileInfo::exists(caseRoot + SystemFolderName);
        const bool lockBefore = QFileInfo::exists(instanceLockPath(caseRoot));
        tmp.set(caseTemp);

        // Each case reports what it found as bits: the first holder took the lock, a second one
        // was refused, and the one that comes after the first has gone takes it.
        const int first = 1, secondRefused = 2, takenAfter = 4;
        // a holds the lock for the inner block only, and the third SingleInstance comes after a is
        // destroyed. A full result is 1 | 2 | 4 = 7.
        const auto check = [&] {
            int found = 0;
            {
                SingleInstance a(instanceLockPath(caseRoot), caseRoot);
                if (a.acquired()) found |= first;
                if (!SingleInstance(instanceLockPath(caseRoot), caseRoot).acquired()) found |= secondRefused;
            }
            if (SingleInstance(instanceLockPath(caseRoot), caseRoot).acquired()) found |= takenAfter;
            return found;
        };
        if (!c.asAnotherUser) {
            EXPECT_EQ(check(), first | secondRefused | takenAfter);
        } else {
            // The child's 7 comes back as its exit status; 126 would mean it could not drop root,
            // and -1 a failed fork or a signal.
            EXPECT_EQ(runWithoutPrivileges(check), first | secondRefused | takenAfter);
            if (c.place == Place::SystemFolder) {
                // While this user's program holds the lock, the other user's start is refused.
                SingleInstance held(instanceLockPath(caseRoot), caseRoot);
                ASSERT_TRUE(held.acquired());
                const auto takes = [&] { return SingleInstance(instanceLockPath(caseRoot), caseRoot).acquired() ? 1 : 0; };
                // The child exits 1 only if it took the lock, so 0 means the other user's start
                // was refused.
                EXPECT_EQ(runWithoutPrivileges(takes), 0);
            }
        }

        // Fallback lock files are named velpo-*.lock; hidden files are listed too.
        const QStringList inTemp = QDir(caseTemp).entryList({"velpo-*.lock"}, QDir::Files | QDir::Hidden);
        if (c.place == Place::SystemFolder) {
            EXPECT_TRUE(inTemp.isEmpty()) << inTemp.join(' ').toStdString();
            EXPECT_TRUE(QFileInfo(instanceLockPath(caseRoot)).isFile());
        } else {
            EXPECT_EQ(inTemp.size(), 1);
            // Nothing is made in the root, nor the root itself.
            EXPECT_EQ(QFileInfo::exists(caseRoot), rootBefore);
            EXPECT_EQ(QFileInfo::exists(caseRoot + SystemFolderName), systemFolderBefore);
            EXPECT_EQ(QFileInfo::exists(instanceLockPath(caseRoot)), lockBefore);
        }
        ::chmod(QFile::encodeName(caseRoot + SystemFolderName).constData(), 0755);
    }
}

TEST_F(StartupTest, TheScreenCheckAtAndBesideItsLimits) {
    S.MinScreenWidthPx = 1024;
    S.MinScreenHeightPx = 768;
    struct Case {
        int widthTwips, heightTwips, tppX, tppY;
        bool ok;
    };
    // Larger screens pass at 15 twips per pixel. 12 twips per pixel fails even at a 1024 x 768
    // size, and 800 x 600 fails outright; 767 * 15 + 8 twips rounds to 768 rows.
    const Case cases[] = {
        {1024 * 15, 768 * 15, 15, 15, true},      {1023 * 15, 768 * 15, 15, 15, false},
        {1024 * 15, 767 * 15, 15, 15, false},     {1025 * 15, 769 * 15, 15, 15, true},
        {1024 * 15, 768 * 15, 15, 12, false},     {1024 * 15, 768 * 15, 12, 15, false},
        {1024 * 14, 768 * 14, 14, 14, false},     {1024 * 16, 768 * 16, 16, 16, false},
        {1024 * 15, 768 * 15, 15, 16, false},     {1024 * 15, 768 * 15, 14, 15, false},
        {1023 * 15 + 8, 768 * 15, 15, 15, true},  // 1023.53 pixels: the nearest is 1024
        {1023 * 15 + 7, 768 * 15, 15, 15, false},  // 1023.47: 1023
        {1024 * 15, 767 * 15 + 8, 15, 15, true},  {1024 * 15, 767 * 15 + 7, 15, 15, false},
        {0, 0, 0, 0, false},                      {1024 * 15, 768 * 15, 0, 15, false},
        {1280 * 15, 1024 * 15, 15, 15, true},     {1024 * 12, 768 * 12, 12, 12, false},
        {800 * 15, 600 * 15, 15, 15, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenAccepted(c.widthTwips, c.heightTwips, c.tppX, c.tppY), c.ok)
            << c.widthTwips << " x " << c.heightTwips << " at " << c.tppX << "/" << c.tppY;
}

TEST_F(StartupTest, StartUpWarnsOnEveryScreenTheCheckRefuses) {
    struct Case {
        int w, h, tpp;
        bool warns;
    };
    const Case cases[] = {{1024, 768, 15, false}, {1280, 1024, 15, false}, {1023, 768, 15, true},
                          {1024, 767, 15, true},  {1024, 768, 14, true},   {1024, 768, 16, true}};
    install();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.tpp);
        // Each case runs as another start-up of the one installation, and the screen is set before
        // Main reads it.
        startAnotherRun();
        setScreen(c.w, c.h, c.tpp);
        bool warned = false;
        script()
            .call([] { Main(); })
            .call([&] {
                warned = findForm<QuadroMessaggi>() != nullptr;
                if (warned) findForm<QuadroMessaggi>()->Click(101);  // OK: go on
            })
            .run();
        EXPECT_EQ(warned, c.warns);
        EXPECT_FALSE(ended_);
        EXPECT_TRUE(findForm<MenuGenerale>());
        EXPECT_EQ(S.MinScreenWidthPx, 1024);
        EXPECT_EQ(S.MinScreenHeightPx, 768);
        // The same minimums and end section 194 hold whether or not the warning was raised.
        EXPECT_EQ(S.ErrorSection, 194);
    }
}

TEST_F(StartupTest, TheWarningScansWithTheDefaultsAndTheStoredSettingsComeAfter) {
    install();
    storeConfig("ModalitàFunzionamento", 3);
    storeConfig("TastoScelta", 2);
    storeConfig("TastoScansione", 1);
    storeConfig("TipoInversioneScansione", 2);
    storeConfig("TempoLatenzaScansione", 700);
    setScreen(800, 600, 15);
    int beeps = 0;
    script()
        .call([&] {
            beeps = beepCount();
            // The hourglass must give way to the default pointer while the warning waits and after
            // start-up.
            setMousePointer(MousePointer::Hourglass);
            Main();
        })
        .call([&] {
            auto* box = findForm<QuadroMessaggi>();
            ASSERT_TRUE(box);
            EXPECT_EQ(S.MessageText, S.MessageTable[5]);
            EXPECT_EQ(S.MessageText, screenWarningText());
            EXPECT_EQ(S.MessageKind, 2);
            EXPECT_EQ(S.MessageDefaultButton, 1);
            // Section 160 and StartingUp 1 mark the wait at the screen warning.
            EXPECT_EQ(S.ErrorSection, 160);
            EXPECT_EQ(S.StartingUp, 1);
            EXPECT_EQ(mousePointer(), MousePointer::Default);
            EXPECT_EQ(beepCount(), beeps + 2);  // start-up's own and the box's
            EXPECT_EQ(S.OperatingMode, 1);
            EXPECT_EQ(S.SelectKey, 1);
            EXPECT_EQ(S.ScanKey, 2);
            EXPECT_EQ(S.ScanInversionMode, 1);
            EXPECT_EQ(S.ScanLatencyMs, 1500);
            // Scan positions are button numbers: 101 is OK, and 1500 ms later the scan is on 103,
            // Annulla.
            EXPECT_EQ(box->scanState().ScanPosition, 101);
        })
        .advance(1499)
        .call([] { EXPECT_EQ(findForm<QuadroMessaggi>()->scanState().ScanPosition, 101); })
        .advance(1)
        .call([] { EXPECT_EQ(findForm<QuadroMessaggi>()->scanState().ScanPosition, 103); })
        .advance(1500)
        .enter()  // OK
        .run();
    EXPECT_FALSE(ended_);
    ASSERT_TRUE(findForm<MenuGenerale>());
    // The stored values (mode 3, keys 2 and 1, inversion 2, 700 ms) replace the defaults only once
    // OK was given.
    EXPECT_EQ(S.OperatingMode, 3);
    EXPECT_EQ(S.SelectKey, 2);
    EXPECT_EQ(S.ScanKey, 1);
    EXPECT_EQ(S.ScanInversionMode, 2);
    EXPECT_EQ(S.ScanLatencyMs, 700);
    EXPECT_EQ(S.StartingUp, 0);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
}

TEST_F(StartupTest, TheLoadingScreenAsLaidOut) {
    // Built directly, without start-up, so only the form's own layout is checked.
    BaseVuoto w;
    EXPECT_EQ(w.windowTitle(), "VELPO");
    EXPECT_FALSE(w.hasCaptionBar());
    EXPECT_EQ(w.backColour(), colours::Teal);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    struct Picture {
        const char* path;
        double left, top, width, height;
    };
    // Positions and sizes are in twips and are compared after twipsRect turns them into a pixel
    // rectangle.
    const Picture shown[] = {{":/pictures/title-velpo.svg", 4110, 390, 6840, 1680},
                             {":/pictures/title-velpo-2.svg", 4080, 2100, 7155, 1650},
                             {":/pictures/hourglass.svg", 6638, 4455, 1875, 1860}};
    // Exactly three pictures, each found by its resource path.
    EXPECT_EQ(pictures(&w).size(), 3u);
    for (const Picture& p : shown) {
        PictureBox* b = pictureOf(&w, p.path);
        ASSERT_TRUE(b) << p.path;
        EXPECT_EQ(b->geometry(), twipsRect(p.left, p.top, p.width, p.height)) << p.path;
    }
    struct Text {
        const char* text;
        double left, top, width, height, points;
        bool bold;
        VbColour fore;
    };
    const Text texts[] = {
        {"  ATTENDERE: Programma «VELPO» in caricamento!  ", 3398, 6615, 8535, 420, 15.75, true, colours::Yellow},
        {"VELPO", 3908, 7905, 7500, 400, 12, true, colours::White},
        {"Programma di disegno a scansione", 3908, 8355, 7500, 400, 12, false, colours::White},
        {"per chi usa uno o due sensori", 3908, 8805, 7500, 400, 12, false, colours::White},
        {"oppure cinque tasti.", 3908, 9255, 7500, 400, 12, false, colours::White},
    };
    // The table is compared in the order labels() gives, so its first entry must also be the wait
    // label.
    const std::vector<Label*> all = labels(&w);
    ASSERT_EQ(all.size(), std::size(texts));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Text& t = texts[i];
        SCOPED_TRACE(t.text);
        Label* l = all[i];
        EXPECT_EQ(l->text(), QString::fromUtf8(t.text));
        EXPECT_EQ(l->geometry(), twipsRect(t.left, t.top, t.width, t.height));
        EXPECT_EQ(l->font(), classicFont("Arial", t.points, t.bold));
        EXPECT_EQ(l->alignment(), Qt::AlignCenter);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), colour(t.fore));
        // Labels draw no background of their own over the teal window.
        EXPECT_FALSE(l->autoFillBackground());
    }
    EXPECT_EQ(w.waitLabel(), all[0]);
}

TEST_F(StartupTest, StartUpTakesItsPlacesFromTheRootAndShowsTheLoadingScreen) {
    install();
    // Settings are prepared on this installation first; startAnotherRun then lets Main start fresh
    // on it.
    openDatabases();
    useSwitches({.select = 1, .latencyMs = 1000});
    startAnotherRun();
    // The refused screen holds start-up at the warning, with the loading screen still up, so the
    // state set so far can be read.
    setScreen(800, 600, 15);
    script()
        .call([] { Main(); })
        .call([this] {
            BaseVuoto* loading = findForm<BaseVuoto>();
            ASSERT_TRUE(loading);
            EXPECT_TRUE(loading->isVisible());
            // Places come from the root: WindowsDir with a trailing slash, both drives as the root
            // itself, and the system folder relative to them.
            EXPECT_EQ(S.WindowsDir, root() + "/");
            EXPECT_EQ(S.SystemDrive, root());
            EXPECT_EQ(S.DataDrive, root());
            EXPECT_EQ(S.SystemFolder, "/Sistema");
            EXPECT_EQ(S.ConfigDatabaseFile, "Configurazione.vdb");
            ASSERT_EQ(S.MessageTable.size(), 13u);
            EXPECT_EQ(S.MessageTable[2], startupFailureText());
            // OK lets start-up finish; the data folder and databases are checked after.
            findForm<QuadroMessaggi>()->Click(101);
        })
        .run();
    // The loading screen is closed once start-up has finished.
    EXPECT_EQ(findForm<BaseVuoto>(), nullptr);
    EXPECT_EQ(S.DataFolder, root() + "/Dati");
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_TRUE(S.ConfigDatabase && S.ConfigDatabase->isOpen());
    EXPECT_TRUE(S.DrawingsDatabase && S.DrawingsDatabase->isOpen());
    EXPECT_TRUE(S.ObjectsDatabase && S.ObjectsDatabase->isOpen());
}

TEST_F(StartupTest, TheFailureExitBeepsWithTheArrowPointer) {
    install();
    openDatabases();
    useSwitches({.select = 1, .latencyMs = 1000});
    startAnotherRun();
    // Without the configuration database, start-up fails with code 20 in section 164.
    QFile::remove(root() + "/Sistema/Configurazione.vdb");
    script()
        .call([] {
            setMousePointer(MousePointer::Hourglass);
            Main();
        })
        .run();
    EXPECT_TRUE(ended_);
    // A single beep for the failure, and the pointer back to the default arrow.
    EXPECT_EQ(beepCount(), 1);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
    EXPECT_EQ(S.StartupFailureCode, 20);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.endsWith(QString(QChar(13)) + QChar(13) +
                                                 "Codice Errore: «20»  -  Sezione Errore: «164»"));
}

TEST_F(StartupTest, TheStartUpScreenWarningAtEachAnswerOverTheLoadingScreen) {
    installWithTestSwitches();
    startAnotherRun();
    setScreen(800, 600, 15);
    auto s = script();
    s.call([] { Main(); })
        .call([] {
            // Each image is compared with a stored golden picture; the box starts with OK
            // highlighted and the loading screen behind it.
            EXPECT_TRUE(matchesGolden(messageBox(), "frame/startup-screen-warning-ok"));
            EXPECT_TRUE(matchesGolden(findForm<BaseVuoto>(), "frame/startup-loading"));
        })
        .advance(1500)  // the installation's mode 1 scans on to Abbandona
        .call([] { EXPECT_TRUE(matchesGolden(messageBox(), "frame/startup-screen-warning-annulla")); })
        .advance(1500)
        .call([] { EXPECT_TRUE(matchesGolden(messageBox(), "frame/startup-screen-warning-ok")); })
        .enter()
        .run();
    // OK after the full scan cycle lets start-up go on.
    EXPECT_FALSE(ended_);
}

TEST_F(StartupTest, TheEmptyBaseWindow) {
    installWithTestSwitches();
    auto s = script();
    s.call([] {
        auto* w = new BaseVuoto;
        w->showFullScreenFixed();
        // Compares the full-screen empty window with its golden picture before it is unloaded.
        EXPECT_TRUE(matchesGolden(w, "frame/base-empty"));
        w->unload();
    });
    s.run();
}
