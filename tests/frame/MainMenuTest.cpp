/*
 * Drives the main menu end to end. Most tests store configuration values, start the program
 * through Main, then feed keys and advance the test clock through script(). They check which of
 * the buttons 101..105 is highlighted, what gets stored and whether the program ends. The fixture
 * installs a fresh tree and registers no list chooser, so Cartelle only beeps unless a test
 * registers one. Later tests skip Main: they call openDatabases and the switch helpers and open
 * the menu with openMainMenu to check layout, the active-folder file, each button's command and
 * rendered images. ProbeMenu records stack addresses to show that repeated select cycles do not
 * nest.
 */
#include "LabelLookup.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/BaseVuoto.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "frame/VideaAvanzamento.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Form.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::labelWithText;
using velpo::test::matchesGolden;

namespace {
// Returns the first loaded MenuGenerale that is not unloaded, or null. Each call searches again,
// so it follows a menu rebuilt by a restart.
MenuGenerale* menu() {
    for (Form* f : Form::loadedForms())
        if (auto* m = qobject_cast<MenuGenerale*>(f); m && !m->isUnloaded()) return m;
    return nullptr;
}
// Same rule as the overload below, but on the live menu: the single visible frame, else minus the
// number visible. It dereferences menu(), so a menu must be loaded.
int highlighted() {
    int shown = 0, count = 0;
    for (int i = 101; i <= 105; ++i)
        if (menu()->frame(i)->isVisible()) shown = i, ++count;
    return count == 1 ? shown : -count;
}
// True while a message box is the topmost form.
bool messageOpen() { return qobject_cast<QuadroMessaggi*>(Form::topForm()) != nullptr; }
}  // namespace

namespace {
const QChar CR(13);
QuadroMessaggi* box() { return qobject_cast<QuadroMessaggi*>(Form::topForm()); }
int highlighted(const MenuGenerale* m) {
    int shown = 0, count = 0;
    for (int i = 101; i <= 105; ++i)
        if (m->frame(i)->isVisible()) shown = i, ++count;
    return count == 1 ? shown : -count;
}
const QString NoFolderMessage = QStringList{"ATTENZIONE!", "Non esiste alcuna Cartella Attiva!", "E' impossibile disegnare!",
                                            "E' necessario scegliere prima una Cartella!", "Premere «OK» per proseguire!"}
                                    .join(CR);
}  // namespace

class MainMenuTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        // Cartelle stands for a command that answers with a beep: no list chooser here.
        registerListChooser(nullptr);
    }
    // Both values are stored before Main runs, so the start reads them. The latency is in the same
    // units that advance() moves the clock.
    void startWith(int mode, int latency = 1000) {
        storeConfig("ModalitàFunzionamento", mode);
        storeConfig("TempoLatenzaScansione", latency);
        script().call([] { Main(); }).run();
        ASSERT_TRUE(menu());
    }
    // Without the file, the start finds no folder to restore.
    void noActiveFolderFile() { QFile::remove(root() + "/Stato/CartellaVelpo.Crt"); }
    // The mode is set before the menu opens, since mode 4 marks Disegno as default on opening.
    MenuGenerale* openMenu(int mode) {
        S.OperatingMode = std::int16_t(mode);
        auto* m = static_cast<MenuGenerale*>(openMainMenu());
        m->showFullScreenFixed();
        return m;
    }
    // Inserts a row into CartelleDisegni, with code and name bound as parameters.
    void addFolder(int code, const char* name) {
        S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (?, ?)",
                                 {code, QString::fromUtf8(name)});
    }
    // Truncates the file and writes the bytes as given. A failed open stops only this helper.
    void writeFolderFile(const QByteArray& content) {
        QFile f(activeFolderFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
};

TEST_F(MainMenuTest, ModeOneScansWithWrapAndDisegnoWithoutFolderShowsItsMessage) {
    noActiveFolderFile();
    startWith(1);
    EXPECT_TRUE(menu()->activeFolderCaption()->text().isEmpty());
    EXPECT_EQ(S.ActiveFolderCode, 0);
    auto s = script();
    // With latency 1000, the highlight is still 101 at 999 and reaches 102 one unit later. Four
    // more ticks go to 103, 104 and 105, then wrap to 101.
    s.call([] { EXPECT_EQ(highlighted(), 101); })
        .advance(999)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .advance(1)
        .call([] { EXPECT_EQ(highlighted(), 102); })
        .advance(4000)
        .call([] { EXPECT_EQ(highlighted(), 101); })  // 105 wraps to 101
        .space()                                        // the scan switch does nothing in mode 1
        .enter()
        .call([] {
            ASSERT_TRUE(messageOpen());
            EXPECT_TRUE(S.MessageText.startsWith(QString("ATTENZIONE!") + QChar(13) + "Non esiste alcuna Cartella Attiva!"));
            EXPECT_EQ(S.MessageKind, 1);
        })
        .enter()
        .call([] {
            EXPECT_FALSE(messageOpen());
            EXPECT_EQ(menu()->scanState().ScanRunning, 1);  // the scan resumes where it was
            EXPECT_EQ(highlighted(), 101);
        })
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 102); })
        .run();
}

TEST_F(MainMenuTest, ModeThreeStepsForwardOnlyAndModeFourMarksTheDefault) {
    startWith(3);
    auto s = script();
    // Nothing moves by time in mode 3: 5000 units leave the highlight at 101.
    s.advance(5000).call([] { EXPECT_EQ(highlighted(), 101); });
    for (int i = 0; i < 4; ++i) s.space();
    // Four presses of the scan switch reach 105, and a fifth wraps to 101.
    s.call([] { EXPECT_EQ(highlighted(), 105); }).space().call([] { EXPECT_EQ(highlighted(), 101); });
    s.key(Qt::Key_F12).call([] {
        EXPECT_EQ(S.OperatingMode, 4);
        EXPECT_EQ(menu()->defaultButton(), nullptr);  // the mark comes with the next arrow's highlight
    });
    s.key(Qt::Key_Left).call([] {
        // Left from 101 wraps to 105, and from then on the default button follows the highlight.
        EXPECT_EQ(highlighted(), 105);
        EXPECT_EQ(menu()->defaultButton(), menu()->button(105));
    });
    // Right wraps 105 to 101, and Down moves on to 102. The scan switch then moves nothing in mode
    // 4.
    s.key(Qt::Key_Right).key(Qt::Key_Down).call([] { EXPECT_EQ(highlighted(), 102); });
    s.space().call([] { EXPECT_EQ(highlighted(), 102); });
    s.run();
}

TEST_F(MainMenuTest, ModeFourOpensWithDisegnoAsTheDefaultButton) {
    noActiveFolderFile();
    startWith(4);
    // Enter selects the default, Disegno. With no folder active it opens the warning, and the
    // second Enter closes it.
    EXPECT_EQ(menu()->defaultButton(), menu()->button(101));
    script().enter().call([] { EXPECT_TRUE(messageOpen()); }).enter().run();
}

TEST_F(MainMenuTest, QuickKeysChangeStoreAndRestartOrStop) {
    struct Case {
        int mode;
        int key;
        int mode2, select2, inversion2;
        bool running;
    };
    // F6, F7, F11 and F12 set modes 1, 2, 3 and 4. F5 swaps the select switch in modes 2 and 3 but
    // not in mode 1. F9 picks inversion 2 only in mode 2, while F4 in mode 4 and F8 in mode 1
    // change nothing. For example, {2, F5} makes select 2 and the scan key 3 - 2 = 1.
    const Case cases[] = {
        {1, Qt::Key_F7, 2, 1, 1, true},  {2, Qt::Key_F6, 1, 1, 1, true},  {1, Qt::Key_F11, 3, 1, 1, false},
        {2, Qt::Key_F12, 4, 1, 1, false}, {2, Qt::Key_F5, 2, 2, 1, true},  {3, Qt::Key_F5, 3, 2, 1, false},
        {1, Qt::Key_F5, 1, 1, 1, true},  {4, Qt::Key_F4, 4, 1, 1, false}, {2, Qt::Key_F9, 2, 1, 2, true},
        {1, Qt::Key_F8, 1, 1, 1, true},  {3, Qt::Key_F9, 3, 1, 1, false},
    };
    // One start serves every case, and useSwitches resets mode, select and inversion before each
    // key.
    startWith(1);
    for (const Case& c : cases) {
        useSwitches({.mode = c.mode, .select = 1, .inversion = 1});
        storeConfig("ModalitàFunzionamento", 0);  // proves that every quick key rewrites the record
        script().key(c.key, Qt::ShiftModifier).run();  // held modifiers change nothing
        SCOPED_TRACE(std::to_string(c.mode) + " key " + std::to_string(c.key));
        EXPECT_EQ(S.OperatingMode, c.mode2);
        EXPECT_EQ(S.SelectKey, c.select2);
        // The scan key is whichever of 1 and 2 the select key is not.
        EXPECT_EQ(S.ScanKey, 3 - c.select2);
        EXPECT_EQ(S.ScanInversionMode, c.inversion2);
        EXPECT_EQ(storedConfig("ModalitàFunzionamento"), c.mode2);
        EXPECT_EQ(storedConfig("TastoScelta"), c.select2);
        EXPECT_EQ(storedConfig("TipoInversioneScansione"), c.inversion2);
        // The scan is left running only in modes 1 and 2.
        EXPECT_EQ(menu()->scanState().ScanRunning == 1, c.running);
    }
}

TEST_F(MainMenuTest, ModeTwoScanSwitchReversesAndPauses) {
    startWith(2);
    // Mode 2 starts forward at 101. The first press reverses, so the next tick wraps to 105. After
    // F9 a press pauses the scan, so 3000 units leave it at 105. Another press resumes it forward,
    // and the next tick wraps to 101.
    auto s = script();
    s.space()  // reverse: 101 -> 105
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 105); })
        .key(Qt::Key_F9)  // inversion with a stop
        .space()          // phase 1, step -1 -> 0: paused
        .advance(3000)
        .call([] { EXPECT_EQ(highlighted(), 105); })
        .space()
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .run();
}

TEST_F(MainMenuTest, F8InModeTwoChoosesSimpleReversalWhicheverInversionIsStored) {
    struct Case {
        bool environment;  // F8 in the drawing environment, else in the main menu
        int inversion;     // stored before the start
    };
    // Both stored inversion types are tried, in the menu and in the drawing environment that Enter
    // on Disegno opens.
    const Case cases[] = {{false, 1}, {false, 2}, {true, 1}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.environment ? "environment" : "main menu") << ", inversion " << c.inversion);
        startAnotherRun();
        storeConfig("TipoInversioneScansione", c.inversion);
        startWith(2);
        // The start must load the stored inversion before F8 changes it.
        ASSERT_EQ(S.ScanInversionMode, c.inversion);
        if (c.environment) script().enter().run();  // Disegno
        ScanningWindow* w = c.environment ? static_cast<ScanningWindow*>(AmbienteDisegno::instance()) : menu();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->scanState().ScanPosition, 101);
        // The last position of each ring, which reversing from 101 wraps to.
        const int last = c.environment ? 133 : 105;
        auto s = script();
        s.key(Qt::Key_F8).call([this] {
            // F8 stores inversion 1 even when 1 was stored already.
            EXPECT_EQ(S.ScanInversionMode, 1);
            EXPECT_EQ(storedConfig("TipoInversioneScansione"), 1);
        });
        // The scan switch now reverses at once, with no pause on the way.
        s.space().advance(1000).call([&] { EXPECT_EQ(w->scanState().ScanPosition, last); });
        s.space().advance(1000).call([&] { EXPECT_EQ(w->scanState().ScanPosition, 101); });
        s.run();
    }
}

TEST_F(MainMenuTest, AStoredPaceOutsideWhatTheSettingsScreenAcceptsIsThePaceOfTheScan) {
    // Both paces are used exactly as stored, without being brought into range.
    for (int pace : {200, 8000}) {
        SCOPED_TRACE(pace);
        startAnotherRun();
        startWith(1, pace);
        EXPECT_EQ(S.ScanLatencyMs, pace);
        auto s = script();
        for (int to : {102, 103}) {
            // At pace - 1 units the highlight has not moved yet, and one more unit moves it.
            s.advance(std::uint32_t(pace - 1)).call([to] { EXPECT_EQ(highlighted(), to - 1); });
            s.advance(1).call([to] { EXPECT_EQ(highlighted(), to); });
        }
        s.run();
    }
}

TEST_F(MainMenuTest, ModeOneEnteredFromAPausedOrReversedScanScansForward) {
    struct Case {
        const char* name;
        int inversion, presses;  // scan-switch presses in mode 2 before F6
    };
    // Inversion 2 with one press ends paused, and inversion 1 with one press ends reversed. Three
    // presses under inversion 2 pause, resume reversed, then pause again.
    const Case cases[] = {{"paused", 2, 1}, {"reversed", 1, 1}, {"paused after reversing", 2, 3}};
    startWith(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSwitches({.mode = 2, .inversion = c.inversion});
        int from = 0;
        auto s = script();
        // F7 first, so every case begins from mode 2 with the switches just reset.
        s.key(Qt::Key_F7);
        for (int i = 0; i < c.presses; ++i) s.space();
        s.call([&] { from = highlighted(); }).key(Qt::Key_F6).advance(1000).call([&] {
            EXPECT_EQ(S.OperatingMode, 1);
            // After F6 the scan goes forward from wherever it stood, so from 105 the first tick
            // wraps to 101.
            EXPECT_EQ(highlighted(), from == 105 ? 101 : from + 1);
        });
        // Two forward steps: 104 gives 101 and 105 gives 102, which is from - 3 for both. Below
        // 104 it is from + 2.
        s.advance(1000).call([&] { EXPECT_EQ(highlighted(), from >= 104 ? from - 3 : from + 2); }).run();
    }
}

TEST_F(MainMenuTest, EsciWritesTheFileAndTheNextStartRestoresTheFolder) {
    startWith(1);
    S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (12, 'Animali')");
    S.ActiveFolderCode = 12;
    S.ActiveFolderName = "Animali";
    auto s = script();
    // Four ticks take the highlight from 101 to Esci at 105, and Enter selects it.
    s.advance(4000).call([] { EXPECT_EQ(highlighted(), 105); }).enter().run();
    EXPECT_TRUE(ended_);
    EXPECT_EQ(programExitStatus(), 0);
    EXPECT_FALSE(S.DrawingsDatabase->isOpen());
    EXPECT_FALSE(S.ConfigDatabase->isOpen());
    QFile f(root() + "/Stato/CartellaVelpo.Crt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(" 12 \r\n"));

    // Releasing the single-instance hold, resetting program state and ending, and clearing ended_
    // let Main run a second time in the same test.
    releaseSingleInstance();
    resetProgramState();
    resetProgramEnding();
    ended_ = false;
    script().call([] { Main(); }).run();
    ASSERT_TRUE(menu());
    // The second start reads 12 back from the file and finds it in the drawings database.
    EXPECT_EQ(menu()->activeFolderCaption()->text(), "Animali   [ 0012 ] ");
    EXPECT_EQ(S.ActiveFolderCode, 12);
}

TEST_F(MainMenuTest, ActiveFolderFileIsReadTolerantly) {
    // Only code 1 survives. 0, -3, 77 (not found) and unreadable content give no folder, and 9000
    // sevens exceed the digit limit. Leading blanks of any length are skipped, and no case
    // produces a message.
    const std::pair<QByteArray, int> cases[] = {
        {" 1 \r\n", 1}, {"1", 1}, {"", 0}, {"garbage", 0}, {" 0 \r\n", 0}, {" 77 \r\n", 0}, {"\xff\xfe", 0}, {"-3", 0},
        // Files of any length are read for their first number.
        {QByteArray(" 1 \r\n") + QByteArray(5000, 'x'), 1},
        {QByteArray(9000, ' ') + QByteArray("1 \r\n"), 1},
        {QByteArray(9000, '7'), 0},
        {QByteArray(9000, 'x'), 0},
    };
    for (const auto& [content, code] : cases) {
        // Each case restarts from scratch before writing the file, so the start reads it anew.
        releaseSingleInstance();
        resetProgramState();
        QFile f(root() + "/Stato/CartellaVelpo.Crt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        script().call([] { Main(); }).run();
        ASSERT_TRUE(menu());
        EXPECT_EQ(S.ActiveFolderCode, code) << content.toStdString();
        EXPECT_EQ(menu()->activeFolderCaption()->text().isEmpty(), code == 0);
        EXPECT_TRUE(systemMessages_.empty());
        // Unloading lets the next start build a new menu.
        Form::unloadAll();
    }
}

TEST_F(MainMenuTest, FailedEsciIsReportedAndTheProgramStaysOpenAndScanning) {
    startWith(1);
    ::chmod((root() + "/Stato").toUtf8().constData(), 0500);
    // When the read-only folder would not stop the write, or the test runs as root, a directory
    // with a child takes the file's name instead, and a file cannot replace it.
    if (::access((root() + "/Stato/x").toUtf8().constData(), F_OK) == 0 || ::getuid() == 0) {
        // root writes anyway: make the target a folder instead, which cannot be replaced by a file
        ::chmod((root() + "/Stato").toUtf8().constData(), 0700);
        QFile::remove(root() + "/Stato/CartellaVelpo.Crt");
        QDir().mkpath(root() + "/Stato/CartellaVelpo.Crt/blocked");
    }
    // Four ticks reach Esci, and Enter selects it.
    script().advance(4000).enter().run();
    ::chmod((root() + "/Stato").toUtf8().constData(), 0700);
    // The failed write leaves the program running, the drawings database open and the scan going,
    // with one message in section 2400.
    EXPECT_FALSE(ended_);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("/2400")) << systemMessages_[0].text.toStdString();
    EXPECT_TRUE(S.DrawingsDatabase->isOpen());
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->scanState().ScanRunning, 1);
}

TEST_F(MainMenuTest, EsciWithoutTheStateFolderReportsTheMissingDirectory) {
    startWith(1);
    // Without Stato the write fails with error 76 in section 2400, and the message text is checked
    // in full.
    QDir(root() + "/Stato").removeRecursively();
    script().advance(4000).enter().run();
    EXPECT_FALSE(ended_);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, "ERRORE: Assenza di una Directory necessaria sul DISCO in USO! (76/2400)");
    EXPECT_TRUE(S.DrawingsDatabase->isOpen());
}

TEST_F(MainMenuTest, UnavailableScreensBeepAndTheScanGoesOn) {
    startWith(1);
    const int before = beepCount();
    // One tick reaches Cartelle, whose Enter only beeps because no chooser is registered.
    script().advance(1000).enter().call([] { EXPECT_EQ(menu()->scanState().ScanRunning, 1); }).run();  // Cartelle
    EXPECT_EQ(beepCount(), before + 1);
}

namespace {
// The main menu, recording how deep the stack is each time its highlight is shown.
class ProbeMenu : public MenuGenerale {
public:
    // Frame addresses of the HighlightCurrentButton calls, in the order they happen.
    std::vector<std::uintptr_t> depths;
    void HighlightCurrentButton() override {
        // If a handler restarted the scan by calling back into itself, each cycle would show the
        // highlight from a deeper frame and these addresses would drift.
        depths.push_back(std::uintptr_t(__builtin_frame_address(0)));
        MenuGenerale::HighlightCurrentButton();
    }
};
}  // namespace

TEST_F(MainMenuTest, TenThousandSelectCyclesLeaveTheStackDepthUnchanged) {
    openDatabases();
    useSwitches({.mode = 1, .latencyMs = 1000});
    auto* m = new ProbeMenu;
    m->AttivaMenùGenerale();
    auto s = script();
    s.call([m] { m->showFullScreenFixed(); }).advance(1000).call([&] {
        // In each cycle, Enter at Cartelle beeps and restarts the scan. Then 5000 units at latency
        // 1000 make five steps round the ring, back to 102.
        for (int i = 0; i < 10000; ++i) {
            test::pressKey(Qt::Key_Return);  // Cartelle: beeps and restarts the scan
            clock_.advance(5000);            // a full round back to Cartelle
        }
    });
    s.run();
    // Shown by each restart (from the key handler) and by each step (from the clock).
    ASSERT_EQ(m->depths.size(), 2u + 10000u * 6u);
    // Each cycle shows six highlights: one from the restart and five from the clock. Entries 0 and
    // 1 come from opening and the first tick, index 2 is the first restart and index 3 its first
    // step. Every later cycle must repeat both addresses exactly.
    const std::uintptr_t restartDepth = m->depths[2], stepDepth = m->depths[3];
    for (std::size_t i = 2; i < m->depths.size(); i += 6) {
        ASSERT_EQ(m->depths[i], restartDepth) << i;
        ASSERT_EQ(m->depths[i + 1], stepDepth) << i;
    }
    EXPECT_EQ(m->scanState().ScanRunning, 1);
    EXPECT_EQ(m->scanState().ScanPosition, 102);
    // At most one timer is pending, so the restarts leave no timers behind.
    EXPECT_LE(clock_.pendingTimers(), 1u);
}

TEST_F(MainMenuTest, FailedConfigurationWriteIsReportedAndKeptInMemory) {
    startWith(1);
    // With the configuration rows deleted, storing the mode chosen by F7 fails.
    S.ConfigDatabase->exec("DELETE FROM ConfigurazioniGenerali");
    script().key(Qt::Key_F7).run();
    // The new mode stays in memory, one message reports the failed write, and the scan keeps
    // running.
    EXPECT_EQ(S.OperatingMode, 2);
    EXPECT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(menu()->scanState().ScanRunning, 1);
}

TEST_F(MainMenuTest, AHeldSwitchActsOnce) {
    noActiveFolderFile();
    startWith(1);
    auto s = script();
    s.call([] {
         // Enter pressed and held: the repeats that follow the first press do nothing.
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
         // The first press has no repeat flag and opens the warning.
         QCoreApplication::sendEvent(Form::topForm(), &press);
     })
        .call([] {
            ASSERT_TRUE(messageOpen());
            for (int i = 0; i < 5; ++i) {
                // The same key with the autorepeat flag set must be ignored.
                QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
                QCoreApplication::sendEvent(Form::topForm(), &repeat);
            }
            EXPECT_TRUE(messageOpen());
        })
        .enter()
        .run();
    // Once a fresh Enter closes the box, the mode-1 scan runs again.
    EXPECT_EQ(menu()->scanState().ScanRunning, 1);
}

TEST_F(MainMenuTest, ButtonsLabelsAndPlacesAsLaidOut) {
    // From here on, each test opens the databases and switches itself and opens the menu directly
    // instead of through Main.
    openDatabases();
    useTestSwitches();
    MenuGenerale* m = openMenu(3);
    EXPECT_EQ(m->windowTitle(), "VELPO - Menù Generale");
    // 15270/15 = 1018 and 11145/15 = 743 pixels.
    EXPECT_EQ(m->clientArea()->size(), QSize(15270 / 15, 11145 / 15));
    EXPECT_EQ(m->backColour(), colours::Teal);
    EXPECT_EQ(m->font(), classicFont("Times New Roman", 12));
    struct Button {
        int index;
        double left;
        const char *caption, *picture;
    };
    const Button buttons[] = {
        {101, 405, "Disegno", ":/pictures/menu-draw.svg"},
        {102, 3495, "Cartelle", ":/pictures/menu-folders.svg"},
        {103, 6585, "Informazioni", ":/pictures/menu-info.svg"},
        {104, 9690, "Configurazioni", ":/pictures/menu-settings.svg"},
        {105, 12780, "Esci", ":/pictures/menu-exit.svg"},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.caption);
        PictureButton* pb = m->button(b.index);
        ASSERT_TRUE(pb);
        EXPECT_EQ(pb->caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(pb->picturePath(), b.picture);
        // Each button sits at b.left,270 and is 2070x1050 twips. Its frame sits 45 twips further
        // out on every side, at b.left-45,225 and 2160x1140; for Cartelle that puts the frame at
        // 3450.
        EXPECT_EQ(pb->geometry(), twipsRect(b.left, 270, 2070, 1050));
        EXPECT_EQ(m->frame(b.index)->geometry(), twipsRect(b.left - 45, 225, 2160, 1140));
        EXPECT_EQ(pb->font(), classicFont("Arial", 12.75, true));
        EXPECT_EQ(pb->index(), b.index);
    }
    // Indices just outside 101..105 have no button.
    EXPECT_EQ(m->button(100), nullptr);
    EXPECT_EQ(m->button(106), nullptr);

    Label* heading = labelWithText(m, "CARTELLA ATTIVA:");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->geometry(), twipsRect(375, 1575, 3075, 375));
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    // With no background of its own, the heading's yellow text lies on the teal form.
    EXPECT_FALSE(heading->autoFillBackground());
    EXPECT_EQ(heading->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(heading->font(), classicFont("Times New Roman", 15.75, true));

    Label* folder = m->activeFolderCaption();
    EXPECT_EQ(folder->geometry(), twipsRect(3480, 1575, 11430, 375));
    EXPECT_EQ(folder->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(folder->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_TRUE(folder->autoFillBackground());
    EXPECT_EQ(folder->frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_EQ(folder->font(), classicFont("Times New Roman", 12.75, true));

    // The title is found by its resource path, and any other picture with strong focus counts as
    // the strip.
    bool title = false, strip = false;
    for (QWidget* c : m->findChildren<QWidget*>()) {
        auto* p = dynamic_cast<PictureBox*>(c);
        if (!p) continue;
        if (p->picturePath() == ":/pictures/title-velpo.svg") {
            title = true;
            EXPECT_EQ(p->geometry(), twipsRect(3525, 3075, 8220, 2040));
        } else if (p->focusPolicy() == Qt::StrongFocus) {
            strip = true;
            EXPECT_EQ(p->geometry(), twipsRect(0, 0, 15360, 75));
        }
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(strip);
}

TEST_F(MainMenuTest, TheActiveFolderCaptionShowsTheNameAndAtLeastFourDigits) {
    openDatabases();
    useTestSwitches();
    // A code of 999 gives "0999", and 12345 is shown with all five digits.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"Animali", 7, "Animali   [ 0007 ] "},   {"Case", 12, "Case   [ 0012 ] "},
        {"Mare", 1, "Mare   [ 0001 ] "},        {"X", 999, "X   [ 0999 ] "},
        {"Y", 9999, "Y   [ 9999 ] "},           {"Zoo", 12345, "Zoo   [ 12345 ] "},
        {"", 3, "   [ 0003 ] "},                {"·Disegni Generale", 1, "·Disegni Generale   [ 0001 ] "},
    };
    for (const auto& [name, code, caption] : cases)
        EXPECT_EQ(activeFolderCaption(QString::fromUtf8(name), code), QString::fromUtf8(caption)) << code;
    EXPECT_EQ(activeFolderFilePath(), root() + "/Stato/CartellaVelpo.Crt");
}

TEST_F(MainMenuTest, TheFirstNumberOfTheFileIsRead) {
    openDatabases();
    useTestSwitches();
    struct Case {
        QByteArray content;
        std::optional<int> value;
    };
    // The sign does not count towards the nine digits, so "-123456789" parses. A tenth digit is
    // refused whether or not it is a leading zero.
    const Case cases[] = {
        {"12", 12},          {" 12 \r\n", 12},     {"+5", 5},          {"-3", -3},
        {"12abc", 12},       {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
        {"+", std::nullopt}, {"123456789", 123456789}, {"1234567890", std::nullopt},
        {"000000001", 1},    {"0000000001", std::nullopt}, {"\t7\n", 7}, {"0", 0},
        {"-123456789", -123456789}, {"-1234567890", std::nullopt}, {"x12", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        // Parsed from memory first, then read back from the written file.
        EXPECT_EQ(parseActiveFolderFile(c.content), c.value);
        writeFolderFile(c.content);
        EXPECT_EQ(readActiveFolderFile(activeFolderFilePath()), c.value);
    }
    // In a file only the first word counts, whatever blank parts it from the next.
    const std::pair<QByteArray, std::optional<int>> files[] = {
        {"5 6", 5},   {"5\t6", 5}, {"\f\v\r\n 8\n9", 8}, {"  \n  ", std::nullopt},
        {"12345678901234567", std::nullopt}, {"4\r\n", 4},
    };
    for (const auto& [content, value] : files) {
        SCOPED_TRACE(content.toStdString());
        writeFolderFile(content);
        EXPECT_EQ(readActiveFolderFile(activeFolderFilePath()), value);
    }
    // Any run of blanks of each kind before the number is skipped, however long.
    for (char blank : {' ', '\t', '\r', '\n', '\f', '\v'}) {
        SCOPED_TRACE(int(blank));
        // For example, twenty line feeds, "7", a line feed and "8" gives 7.
        writeFolderFile(QByteArray(20, blank) + "7" + blank + "8");
        EXPECT_EQ(readActiveFolderFile(activeFolderFilePath()), 7);
    }
    QFile::remove(activeFolderFilePath());
    // A missing file raises VbError 53 naming the path, instead of reading as empty.
    try {
        readActiveFolderFile(activeFolderFilePath());
        ADD_FAILURE() << "no error for a missing file";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File non trovato: " + activeFolderFilePath());
    }
}

TEST_F(MainMenuTest, OpeningHighlightsDisegnoAndRestoresTheFolder) {
    openDatabases();
    useTestSwitches();
    addFolder(12, "Animali");
    struct Case {
        const char* name;
        int activeBefore;  // a folder already active: the file is not read
        QByteArray file;   // empty: no file
        int code;
        const char* caption;
    };
    // Only folder 12 is stored, so the file's 7 finds nothing, while 0 and -12 are refused before
    // any lookup.
    const Case cases[] = {
        {"active already", 12, " 7 \r\n", 12, "Animali   [ 0012 ] "},
        {"file naming a folder", 0, " 12 \r\n", 12, "Animali   [ 0012 ] "},
        {"file naming no folder", 0, " 7 \r\n", 0, ""},
        {"file holding 0", 0, " 0 \r\n", 0, ""},
        {"file holding a negative code", 0, "-12", 0, ""},
        {"no file", 0, "", 0, ""},
    };
    for (int mode = 1; mode <= 4; ++mode)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << c.name);
            Form::unloadAll();
            S.ActiveFolderCode = c.activeBefore;
            S.ActiveFolderName = c.activeBefore ? "Animali" : "";
            if (c.file.isEmpty()) QFile::remove(activeFolderFilePath());
            else writeFolderFile(c.file);
            S.OperatingMode = std::int16_t(mode);
            auto* m = new MenuGenerale;
            // Pre-showing every frame and setting position 104 proves that opening resets them.
            for (int i = 101; i <= 105; ++i) m->frame(i)->show();
            m->scanState().ScanPosition = 104;
            m->AttivaMenùGenerale();
            // The opening leaves ErrorSection at 2790.
            EXPECT_EQ(S.ErrorSection, 2790);
            m->show();
            EXPECT_EQ(highlighted(m), 101);
            EXPECT_EQ(m->scanState().ScanPosition, 101);
            EXPECT_EQ(m->frame(101)->colour(), colours::Green);
            EXPECT_EQ(m->defaultButton(), mode == 4 ? m->button(101) : nullptr);
            EXPECT_EQ(S.ActiveFolderCode, c.code);
            EXPECT_EQ(m->activeFolderCaption()->text(), QString::fromUtf8(c.caption));
            if (c.code) {
                EXPECT_EQ(S.ActiveFolderName, "Animali");
            }
            EXPECT_TRUE(systemMessages_.empty());
            m->unload();
        }
}

TEST_F(MainMenuTest, AFolderThatCannotBeLookedUpIsReportedInItsSection) {
    openDatabases();
    useTestSwitches();
    writeFolderFile(" 12 \r\n");
    // With the folder table gone, looking up the file's code 12 fails.
    S.DrawingsDatabase->exec("DROP TABLE CartelleDisegni");
    auto* m = new MenuGenerale;
    m->AttivaMenùGenerale();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("/2710: ")) << systemMessages_[0].text.toStdString();
    EXPECT_TRUE(systemMessages_[0].text.endsWith("Premere il Tasto «OK» per CONTINUARE! "));
    // The section stays at 2710 because that is where the lookup failed.
    EXPECT_EQ(S.ErrorSection, 2710);  // left at the failing step
    EXPECT_EQ(S.ActiveFolderCode, 0);
    EXPECT_EQ(m->activeFolderCaption()->text(), "");
    m->unload();
}

TEST_F(MainMenuTest, DisegnoWithoutAFolderWarnsAndResumesTheScanInTheAutomaticModes) {
    openDatabases();
    useTestSwitches();
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        Form::unloadAll();
        QFile::remove(activeFolderFilePath());
        MenuGenerale* m = openMenu(mode);
        int beeps = 0;
        script()
            .call([&] {
                beeps = beepCount();
                QCursor::setPos(300, 300);
                // Stopping first matches what the select switch does before a click.
                m->StopScanning();
                m->TastoMenùVelpo_Click(101);
            })
            .call([&] {
                ASSERT_TRUE(box());
                EXPECT_EQ(S.MessageText, NoFolderMessage);
                EXPECT_EQ(S.MessageKind, 1);
                EXPECT_EQ(S.MessageDefaultButton, 1);
                EXPECT_EQ(QCursor::pos(), QPoint(10000, 10000));  // parked off the screen
                EXPECT_EQ(beepCount(), beeps + 2);                // the menu's own and the box's
                box()->Click(102);
            })
            .call([&] {
                EXPECT_EQ(Form::topForm(), m);
                // After the warning, only modes 1 and 2 restart the scan.
                EXPECT_EQ(m->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                EXPECT_EQ(S.ErrorSection, 2490);
            })
            .run();
    }
}

TEST_F(MainMenuTest, CartelleTakesTheChosenRowsCodeAndTheStoredName) {
    openDatabases();
    useTestSwitches();
    addFolder(12, "Animali");
    addFolder(5, "Stored");
    struct Case {
        const char* row;
        int code;
        const char* name;
        const char* report;  // an error's start, or nothing
    };
    // The code comes from the last bracket, and the name from the database when the code is
    // stored, else from the trimmed row. A row without a valid number keeps folder 7.
    const Case cases[] = {
        {"Animali                                 [0012]", 12, "Animali", nullptr},
        {"Shown                                   [0005]", 5, "Stored", nullptr},  // the row's name wins
        {"  Nuova   cartella                      [0033]", 33, "Nuova   cartella", nullptr},
        {"A [1] B                                 [0012]", 12, "Animali", nullptr},  // the last bracket
        {"Tre                                     [ 0003 ] ", 3, "Tre", nullptr},
        {"", 7, "Prima", nullptr},  // left without a choice: the folder stays
        {"Senza numero", 7, "Prima", "ERRORE 13/2400: "},
        {"Lettere                                 [00a1]", 7, "Prima", "ERRORE 13/2400: "},
    };
    registerListChooser(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Form::unloadAll();
        systemMessages_.clear();
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Prima";
        int kind = 0, subMode = 0, calls = 0;
        // The chooser records the kind and sub-mode requested and answers with the case's row.
        registerListChooser([&] {
            kind = S.ListKind;
            subMode = S.ListSubMode;
            ++calls;
            S.ChosenListItem = QString::fromUtf8(c.row);
        });
        MenuGenerale* m = openMenu(3);
        script().call([m] { m->TastoMenùVelpo_Click(102); }).run();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(subMode, 2);
        EXPECT_EQ(S.ActiveFolderCode, c.code);
        EXPECT_EQ(S.ActiveFolderName, QString::fromUtf8(c.name));
        EXPECT_EQ(m->activeFolderCaption()->text(), activeFolderCaption(QString::fromUtf8(c.name), c.code));
        if (c.report) {
            ASSERT_EQ(systemMessages_.size(), 1u);
            // The full text is the error's start, "Tipo non corrispondente", a blank line, then
            // the closing prompt, all joined by CR.
            EXPECT_EQ(systemMessages_[0].text, QString::fromUtf8(c.report) + CR + "Tipo non corrispondente" + CR + CR +
                                                   "Premere il Tasto «OK» per CONTINUARE! ");
            EXPECT_EQ(S.ErrorSection, 2400);
        } else {
            EXPECT_TRUE(systemMessages_.empty());
            EXPECT_EQ(S.ErrorSection, 2490);
        }
    }
}

TEST_F(MainMenuTest, CartelleShowsWhatIsActiveAfterTheListAndRestartsOnlyTheAutomaticScan) {
    openDatabases();
    useTestSwitches();
    struct Case {
        int mode, select, key;
        bool restarts;
    };
    // Mode 2 uses select 2, so its select switch is Space.
    const Case cases[] = {{1, 1, Qt::Key_Return, true}, {2, 2, Qt::Key_Space, true}, {3, 1, Qt::Key_Return, false},
                          {4, 1, Qt::Key_Return, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Form::unloadAll();
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Prima";
        // The list deletes the active folder and is left without a choice.
        registerListChooser([] {
            S.ActiveFolderCode = 0;
            S.ActiveFolderName.clear();
            S.ChosenListItem.clear();
        });
        useSwitches({.select = c.select});
        MenuGenerale* m = openMenu(c.mode);
        auto s = script();
        // A tick in modes 1 and 2, the scan switch in mode 3 and Right in mode 4 each bring the
        // highlight to 102.
        if (c.mode <= 2) s.advance(1000);
        else if (c.mode == 3) s.space();
        else s.key(Qt::Key_Right);
        s.call([m] { EXPECT_EQ(highlighted(m), 102); }).key(c.key).call([&] {
            EXPECT_EQ(m->activeFolderCaption()->text(), "");
            EXPECT_EQ(m->scanState().ScanRunning, c.restarts ? 1 : 0);
        });
        if (c.restarts) s.advance(1000).call([m] { EXPECT_EQ(highlighted(m), 103); });
        s.run();
    }
}

TEST_F(MainMenuTest, EsciWritesTheCodeBetweenBlanksClosesTheDatabasesAndEnds) {
    openDatabases();
    useTestSwitches();
    for (int code : {0, 1, 12, 12345}) {
        SCOPED_TRACE(code);
        // Each code needs a fresh run and reopened databases, because Esci closes them and ends
        // the program.
        startAnotherRun();
        openDatabases();
        QFile::remove(activeFolderFilePath());
        S.ActiveFolderCode = code;
        MenuGenerale* m = openMenu(3);
        script().call([m] { m->TastoMenùVelpo_Click(105); }).run();
        EXPECT_TRUE(ended_);
        EXPECT_EQ(programExitStatus(), 0);
        QFile f(activeFolderFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The code is written between single blanks and ends with CR LF.
        EXPECT_EQ(f.readAll(), " " + QByteArray::number(code) + " \r\n");
        EXPECT_FALSE(S.DrawingsDatabase->isOpen());
        EXPECT_FALSE(S.ObjectsDatabase->isOpen());
        EXPECT_FALSE(S.ConfigDatabase->isOpen());
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(MainMenuTest, AClickOnTheBackgroundOnlyBeeps) {
    openDatabases();
    useTestSwitches();
    MenuGenerale* m = openMenu(1);
    script()
        .call([&] {
            const int beeps = beepCount();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 500), QPointF(500, 500), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            // A background press only beeps: the menu stays on top and the scan runs on.
            QCoreApplication::sendEvent(m, &press);
            EXPECT_EQ(beepCount(), beeps + 1);
            EXPECT_EQ(Form::topForm(), m);
            EXPECT_EQ(m->scanState().ScanRunning, 1);
        })
        .run();
}

TEST_F(MainMenuTest, TheOtherButtonsReplaceTheMenuWithTheirScreen) {
    openDatabases();
    useTestSwitches();
    struct Case {
        int index;
        const char* screen;
    };
    const Case cases[] = {{103, "velpo::VisualizzaInformazioni"}, {104, "velpo::ConfigurazioniGenerali"},
                          {101, "velpo::AmbienteDisegno"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Form::unloadAll();
        // A folder is active, so Disegno opens its screen instead of warning.
        S.ActiveFolderCode = 1;
        S.ActiveFolderName = "·Disegni Generale";
        MenuGenerale* m = openMenu(3);
        script()
            .call([m, &c] { m->TastoMenùVelpo_Click(c.index); })
            .call([m, &c] {
                EXPECT_TRUE(m->isUnloaded());
                ASSERT_TRUE(Form::topForm());
                EXPECT_STREQ(Form::topForm()->metaObject()->className(), c.screen);
                EXPECT_EQ(mousePointer(), MousePointer::Default);
                EXPECT_EQ(S.ErrorSection, 2490);
            })
            .run();
        EXPECT_TRUE(systemMessages_.empty());
    }
}

// The main menu's ring 101..105 at both ends, by each key that moves it and by the automatic
// scan, forward and reversed.
TEST_F(MainMenuTest, TheMainMenuStepsRoundBothEndsOfItsRing) {
    openDatabases();
    useSwitches({.select = 1, .latencyMs = 1000});
    enum Step { Tick, Scan, Right, Left, Up, Down };
    struct Case {
        const char* name;
        int mode, inversion;
        std::vector<std::pair<Step, int>> path;  // each step and the highlight after it
    };
    // In the reversed mode-2 case, Scan reverses without moving, ticks go to 105 and 104, and a
    // second Scan turns forward again so ticks go to 105 and wrap to 101. With inversion 2, Scan
    // pauses, and the next press resumes opposite to the direction before the pause. In mode 3
    // only Scan moves. In mode 4, Left and Up go back and Right and Down go forward, wrapping at
    // both ends.
    const Case cases[] = {
        {"mode 1 forward past the last", 1, 1, {{Tick, 102}, {Tick, 103}, {Tick, 104}, {Tick, 105}, {Tick, 101}}},
        {"mode 2 reversed past the first", 2, 1, {{Scan, 101}, {Tick, 105}, {Tick, 104}, {Scan, 104}, {Tick, 105}, {Tick, 101}}},
        {"mode 2 with a stop", 2, 2, {{Scan, 101}, {Tick, 101}, {Scan, 101}, {Tick, 105}}},
        {"mode 3 forward past the last", 3, 1, {{Scan, 102}, {Scan, 103}, {Scan, 104}, {Scan, 105}, {Scan, 101}, {Tick, 101}}},
        {"mode 4 left past the first", 4, 1, {{Left, 105}, {Right, 101}, {Up, 105}, {Down, 101}, {Tick, 101}}},
        {"mode 4 right to the last and past it", 4, 1, {{Right, 102}, {Down, 103}, {Right, 104}, {Down, 105}, {Right, 101}, {Left, 105}, {Up, 104}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSwitches({.mode = c.mode, .select = 1, .inversion = c.inversion, .latencyMs = 1000});
        MenuGenerale* m = nullptr;
        script()
            .call([&] {
                // The menu is opened inside its own script run, and the path's steps are queued on
                // a second script.
                m = static_cast<MenuGenerale*>(openMainMenu());
                m->showFullScreenFixed();
            })
            .run();
        auto s = script();
        int n = 0;
        for (auto [step, at] : c.path) {
            switch (step) {
            case Tick: s.advance(1000); break;
            case Scan: s.space(); break;
            case Right: s.key(Qt::Key_Right); break;
            case Left: s.key(Qt::Key_Left); break;
            case Up: s.key(Qt::Key_Up); break;
            case Down: s.key(Qt::Key_Down); break;
            }
            // n is captured by value, so each check reports the step it belongs to.
            s.call([&m, at, n, mode = c.mode] {
                SCOPED_TRACE(n);
                EXPECT_EQ(highlighted(m), at);
                EXPECT_EQ(m->scanState().ScanPosition, at);
                // In mode 4 the default button follows the highlight, and in the other modes there
                // is none.
                EXPECT_EQ(m->defaultButton(), mode == 4 ? m->button(at) : nullptr);
            });
            ++n;
        }
        s.call([&] { m->unload(); });
        s.run();
        // Each case gets a fresh run with reopened databases.
        startAnotherRun();
        openDatabases();
    }
}

TEST_F(MainMenuTest, AFailedCommandOfTheMenuRestartsOnlyTheAutomaticScan) {
    openDatabases();
    useSwitches({.select = 1, .latencyMs = 1000});
    for (int mode = 1; mode <= 4; ++mode)
        for (bool fails : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (fails ? " failing" : " succeeding"));
            Form::unloadAll();
            systemMessages_.clear();
            // The failing row carries no bracketed number and raises an error, while the other row
            // names folder 1.
            registerListChooser([fails] {
                S.ChosenListItem = fails ? "Senza numero" : "Generale                                [0001]";
            });
            S.OperatingMode = std::int16_t(mode);
            auto* menu = static_cast<MenuGenerale*>(openMainMenu());
            script()
                .call([&] {
                    menu->showFullScreenFixed();
                    menu->StopScanning();  // as the select switch does before the click
                    menu->TastoMenùVelpo_Click(102);
                    // After a success the scan stays stopped in every mode. After a failure only
                    // modes 1 and 2 restart it, and exactly one message is shown.
                    EXPECT_EQ(menu->scanState().ScanRunning, fails && mode <= 2 ? 1 : 0);
                    EXPECT_EQ(systemMessages_.size(), fails ? 1u : 0u);
                })
                .run();
        }
}

TEST_F(MainMenuTest, TheMainMenuInEachModeAndAtEachButton) {
    openDatabases();
    useTestSwitches();
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        S.OperatingMode = std::int16_t(mode);
        auto* m = static_cast<MenuGenerale*>(openMainMenu());
        m->showFullScreenFixed();
        auto s = script();
        for (int step = 0; step < 5; ++step) {
            s.call([m, mode, step] {
                // Each of the five positions is compared with a stored image named by mode and
                // step, for example frame/main-menu-mode3-2.
                EXPECT_TRUE(matchesGolden(m, QStringLiteral("frame/main-menu-mode%1-%2").arg(mode).arg(step)));
            });
            // The automatic scan steps by itself; mode 3 steps by the scan switch, mode 4 by Right.
            if (mode == 3) s.key(Qt::Key_Space);
            if (mode == 4) s.key(Qt::Key_Right);
            // In modes 1 and 2 the tick moves the highlight. In modes 3 and 4 the key has already
            // moved it, and the tick only passes time.
            s.advance(1000);
        }
        s.run();
        startAnotherRun();
        openDatabases();
    }
}

TEST_F(MainMenuTest, TheMainMenuWithTheActiveFolderShortLongAndMissing) {
    openDatabases();
    useTestSwitches();
    const struct Case {
        const char* name;
        int code;
        const char* folder;
    } cases[] = {{"main-menu-folder-short", 7, "Animali"},
                 {"main-menu-folder-long", 1234, "Disegni della classe terza sezione B per la festa di fine anno"},
                 {"main-menu-folder-missing", 0, ""}};
    S.OperatingMode = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S.ActiveFolderCode = c.code;
        S.ActiveFolderName = QString::fromUtf8(c.folder);
        // For code 0 the file is removed, so opening cannot restore a folder written by an earlier
        // run.
        if (c.code == 0) QFile::remove(activeFolderFilePath());
        auto s = script();
        s.call([c] {
            auto* m = static_cast<MenuGenerale*>(openMainMenu());
            m->showFullScreenFixed();
            // The image is compared against the stored one named after the case.
            EXPECT_TRUE(matchesGolden(m, QStringLiteral("frame/%1").arg(QString::fromUtf8(c.name))));
        });
        s.run();
        startAnotherRun();
        openDatabases();
    }
}
