#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/MenuGenerale.h"
#include "frame/ScreenSwitch.h"
#include "frame/QuadroMessaggi.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Form.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <unistd.h>
#include <sys/stat.h>

using namespace velpo;

namespace {
MenuGenerale* menu() {
    for (Form* f : Form::loadedForms())
        if (auto* m = qobject_cast<MenuGenerale*>(f); m && !m->isUnloaded()) return m;
    return nullptr;
}
int highlighted() {
    int shown = 0, count = 0;
    for (int i = 101; i <= 105; ++i)
        if (menu()->frame(i)->isVisible()) shown = i, ++count;
    return count == 1 ? shown : -count;
}
bool messageOpen() { return qobject_cast<QuadroMessaggi*>(Form::topForm()) != nullptr; }
}  // namespace

class MainMenuTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        // Cartelle stands for a command that answers with a beep: no list chooser here.
        registerListChooser(nullptr);
    }
    void startWith(int mode, int latency = 1000) {
        storeConfig("ModalitàFunzionamento", mode);
        storeConfig("TempoLatenzaScansione", latency);
        script().call([] { Main(); }).run();
        ASSERT_TRUE(menu());
    }
    void noActiveFolderFile() { QFile::remove(root() + "/Stato/CartellaVelpo.Crt"); }
};

TEST_F(MainMenuTest, ModeOneScansWithWrapAndDisegnoWithoutFolderShowsItsMessage) {
    noActiveFolderFile();
    startWith(1);
    EXPECT_TRUE(menu()->activeFolderCaption()->text().isEmpty());
    EXPECT_EQ(S.ActiveFolderCode, 0);
    auto s = script();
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
    s.advance(5000).call([] { EXPECT_EQ(highlighted(), 101); });
    for (int i = 0; i < 4; ++i) s.space();
    s.call([] { EXPECT_EQ(highlighted(), 105); }).space().call([] { EXPECT_EQ(highlighted(), 101); });
    s.key(Qt::Key_F12).call([] {
        EXPECT_EQ(S.OperatingMode, 4);
        EXPECT_EQ(menu()->defaultButton(), nullptr);  // the mark comes with the next arrow's highlight
    });
    s.key(Qt::Key_Left).call([] {
        EXPECT_EQ(highlighted(), 105);
        EXPECT_EQ(menu()->defaultButton(), menu()->button(105));
    });
    s.key(Qt::Key_Right).key(Qt::Key_Down).call([] { EXPECT_EQ(highlighted(), 102); });
    s.space().call([] { EXPECT_EQ(highlighted(), 102); });
    s.run();
}

TEST_F(MainMenuTest, ModeFourOpensWithDisegnoAsTheDefaultButton) {
    noActiveFolderFile();
    startWith(4);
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
    const Case cases[] = {
        {1, Qt::Key_F7, 2, 1, 1, true},  {2, Qt::Key_F6, 1, 1, 1, true},  {1, Qt::Key_F11, 3, 1, 1, false},
        {2, Qt::Key_F12, 4, 1, 1, false}, {2, Qt::Key_F5, 2, 2, 1, true},  {3, Qt::Key_F5, 3, 2, 1, false},
        {1, Qt::Key_F5, 1, 1, 1, true},  {4, Qt::Key_F4, 4, 1, 1, false}, {2, Qt::Key_F9, 2, 1, 2, true},
        {1, Qt::Key_F8, 1, 1, 1, true},  {3, Qt::Key_F9, 3, 1, 1, false},
    };
    startWith(1);
    for (const Case& c : cases) {
        useSwitches({.mode = c.mode, .select = 1, .inversion = 1});
        storeConfig("ModalitàFunzionamento", 0);  // proves that every quick key rewrites the record
        script().key(c.key, Qt::ShiftModifier).run();  // held modifiers change nothing
        SCOPED_TRACE(std::to_string(c.mode) + " key " + std::to_string(c.key));
        EXPECT_EQ(S.OperatingMode, c.mode2);
        EXPECT_EQ(S.SelectKey, c.select2);
        EXPECT_EQ(S.ScanKey, 3 - c.select2);
        EXPECT_EQ(S.ScanInversionMode, c.inversion2);
        EXPECT_EQ(storedConfig("ModalitàFunzionamento"), c.mode2);
        EXPECT_EQ(storedConfig("TastoScelta"), c.select2);
        EXPECT_EQ(storedConfig("TipoInversioneScansione"), c.inversion2);
        EXPECT_EQ(menu()->scanState().ScanRunning == 1, c.running);
    }
}

TEST_F(MainMenuTest, ModeTwoScanSwitchReversesAndPauses) {
    startWith(2);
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
    const Case cases[] = {{false, 1}, {false, 2}, {true, 1}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.environment ? "environment" : "main menu") << ", inversion " << c.inversion);
        startAnotherRun();
        storeConfig("TipoInversioneScansione", c.inversion);
        startWith(2);
        ASSERT_EQ(S.ScanInversionMode, c.inversion);
        if (c.environment) script().enter().run();  // Disegno
        ScanningWindow* w = c.environment ? static_cast<ScanningWindow*>(AmbienteDisegno::instance()) : menu();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->scanState().ScanPosition, 101);
        const int last = c.environment ? 133 : 105;
        auto s = script();
        s.key(Qt::Key_F8).call([this] {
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
    for (int pace : {200, 8000}) {
        SCOPED_TRACE(pace);
        startAnotherRun();
        startWith(1, pace);
        EXPECT_EQ(S.ScanLatencyMs, pace);
        auto s = script();
        for (int to : {102, 103}) {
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
    const Case cases[] = {{"paused", 2, 1}, {"reversed", 1, 1}, {"paused after reversing", 2, 3}};
    startWith(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSwitches({.mode = 2, .inversion = c.inversion});
        int from = 0;
        auto s = script();
        s.key(Qt::Key_F7);
        for (int i = 0; i < c.presses; ++i) s.space();
        s.call([&] { from = highlighted(); }).key(Qt::Key_F6).advance(1000).call([&] {
            EXPECT_EQ(S.OperatingMode, 1);
            EXPECT_EQ(highlighted(), from == 105 ? 101 : from + 1);
        });
        s.advance(1000).call([&] { EXPECT_EQ(highlighted(), from >= 104 ? from - 3 : from + 2); }).run();
    }
}

TEST_F(MainMenuTest, EsciWritesTheFileAndTheNextStartRestoresTheFolder) {
    startWith(1);
    S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (12, 'Animali')");
    S.ActiveFolderCode = 12;
    S.ActiveFolderName = "Animali";
    auto s = script();
    s.advance(4000).call([] { EXPECT_EQ(highlighted(), 105); }).enter().run();
    EXPECT_TRUE(ended_);
    EXPECT_EQ(programExitStatus(), 0);
    EXPECT_FALSE(S.DrawingsDatabase->isOpen());
    EXPECT_FALSE(S.ConfigDatabase->isOpen());
    QFile f(root() + "/Stato/CartellaVelpo.Crt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(" 12 \r\n"));

    releaseSingleInstance();
    resetProgramState();
    resetProgramEnding();
    ended_ = false;
    script().call([] { Main(); }).run();
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->activeFolderCaption()->text(), "Animali   [ 0012 ] ");
    EXPECT_EQ(S.ActiveFolderCode, 12);
}

TEST_F(MainMenuTest, ActiveFolderFileIsReadTolerantly) {
    const std::pair<QByteArray, int> cases[] = {
        {" 1 \r\n", 1}, {"1", 1}, {"", 0}, {"garbage", 0}, {" 0 \r\n", 0}, {" 77 \r\n", 0}, {"\xff\xfe", 0}, {"-3", 0},
        // Files of any length are read for their first number.
        {QByteArray(" 1 \r\n") + QByteArray(5000, 'x'), 1},
        {QByteArray(9000, ' ') + QByteArray("1 \r\n"), 1},
        {QByteArray(9000, '7'), 0},
        {QByteArray(9000, 'x'), 0},
    };
    for (const auto& [content, code] : cases) {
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
        Form::unloadAll();
    }
}

TEST_F(MainMenuTest, FailedEsciIsReportedAndTheProgramStaysOpenAndScanning) {
    startWith(1);
    ::chmod((root() + "/Stato").toUtf8().constData(), 0500);
    if (::access((root() + "/Stato/x").toUtf8().constData(), F_OK) == 0 || ::getuid() == 0) {
        // root writes anyway: make the target a folder instead, which cannot be replaced by a file
        ::chmod((root() + "/Stato").toUtf8().constData(), 0700);
        QFile::remove(root() + "/Stato/CartellaVelpo.Crt");
        QDir().mkpath(root() + "/Stato/CartellaVelpo.Crt/blocked");
    }
    script().advance(4000).enter().run();
    ::chmod((root() + "/Stato").toUtf8().constData(), 0700);
    EXPECT_FALSE(ended_);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.contains("/2400")) << systemMessages_[0].text.toStdString();
    EXPECT_TRUE(S.DrawingsDatabase->isOpen());
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->scanState().ScanRunning, 1);
}

TEST_F(MainMenuTest, EsciWithoutTheStateFolderReportsTheMissingDirectory) {
    startWith(1);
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
    script().advance(1000).enter().call([] { EXPECT_EQ(menu()->scanState().ScanRunning, 1); }).run();  // Cartelle
    EXPECT_EQ(beepCount(), before + 1);
}

namespace {
// The main menu, recording how deep the stack is each time its highlight is shown.
class ProbeMenu : public MenuGenerale {
public:
    std::vector<std::uintptr_t> depths;
    void HighlightCurrentButton() override {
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
        for (int i = 0; i < 10000; ++i) {
            test::pressKey(Qt::Key_Return);  // Cartelle: beeps and restarts the scan
            clock_.advance(5000);            // a full round back to Cartelle
        }
    });
    s.run();
    // Shown by each restart (from the key handler) and by each step (from the clock).
    ASSERT_EQ(m->depths.size(), 2u + 10000u * 6u);
    const std::uintptr_t restartDepth = m->depths[2], stepDepth = m->depths[3];
    for (std::size_t i = 2; i < m->depths.size(); i += 6) {
        ASSERT_EQ(m->depths[i], restartDepth) << i;
        ASSERT_EQ(m->depths[i + 1], stepDepth) << i;
    }
    EXPECT_EQ(m->scanState().ScanRunning, 1);
    EXPECT_EQ(m->scanState().ScanPosition, 102);
    EXPECT_LE(clock_.pendingTimers(), 1u);
}

TEST_F(MainMenuTest, FailedConfigurationWriteIsReportedAndKeptInMemory) {
    startWith(1);
    S.ConfigDatabase->exec("DELETE FROM ConfigurazioniGenerali");
    script().key(Qt::Key_F7).run();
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
         QCoreApplication::sendEvent(Form::topForm(), &press);
     })
        .call([] {
            ASSERT_TRUE(messageOpen());
            for (int i = 0; i < 5; ++i) {
                QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
                QCoreApplication::sendEvent(Form::topForm(), &repeat);
            }
            EXPECT_TRUE(messageOpen());
        })
        .enter()
        .run();
    EXPECT_EQ(menu()->scanState().ScanRunning, 1);
}
