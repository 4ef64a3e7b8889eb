// The frame's windows control by control, each in the states a user meets it in: every place,
// text, font, colour, picture and mark, held against the inventories kept in tests/golden.
#include "frame/BaseVuoto.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "frame/VideaAvanzamento.h"
#include "frame/VisualizzaInformazioni.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

using namespace velpo;
using velpo::test::findForm;
using velpo::test::matchesGolden;

#include <QFile>

// Every test here works on an installation made with the test switches, set up only after the base
// fixture's own setup.
class FrameWindowInventoryTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithTestSwitches();
    }
};

TEST_F(FrameWindowInventoryTest, TheMainMenuInEachModeAndAtEachButton) {
    // Each of modes 1 to 4 is compared at five moments, one second apart, against goldens named by
    // mode and step.
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        S.OperatingMode = std::int16_t(mode);
        auto* m = static_cast<MenuGenerale*>(openMainMenu());
        m->showFullScreenFixed();
        // A script queues calls, keys and time advances and plays them only at run(), so each
        // lambda must capture what it still needs at that point.
        auto s = script();
        for (int step = 0; step < 5; ++step) {
            s.call([m, mode, step] {
                EXPECT_TRUE(matchesGolden(m, QStringLiteral("frame/main-menu-mode%1-%2").arg(mode).arg(step)));
            });
            // The automatic scan steps by itself; mode 3 steps by the scan switch, mode 4 by Right.
            if (mode == 3) s.key(Qt::Key_Space);
            if (mode == 4) s.key(Qt::Key_Right);
            s.advance(1000);
        }
        s.run();
        // After each mode the run restarts and the databases are reopened, so the next mode's menu
        // is built fresh.
        startAnotherRun();
        openDatabases();
    }
}

namespace {
ConfigurazioniGenerali* settingsScreen() { return findForm<ConfigurazioniGenerali>(); }
// qobject_cast gives null when the top form is not a QuadroMessaggi.
QuadroMessaggi* messageBox() { return qobject_cast<QuadroMessaggi*>(Form::topForm()); }

// Joins the parts with carriage returns, the line break the message box text uses.
QString crLines(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) l << QString::fromUtf8(p);
    return l.join(QChar(13));
}

// A question the program asks with each kind of box.
QString askedWithKind(int kind) {
    // Indexed directly by the box kind, 1 to 4; element 0 only fills the place. The texts break
    // their lines with "\r".
    static const char* const asked[] = {
        "", "La registrazione delle Configurazioni Generali\rè avvenuta correttamente!\rPremere «OK» per continuare!",
        "Salvare l'Oggetto Attivo?", "Iniziare un Nuovo Disegno?",
        "Stampare il Colore di Sfondo del Disegno?\rPremere «SI» per Stampare o\r«NO» per Sfondo Bianco!"};
    return QString::fromUtf8(asked[kind]);
}

// The text writer's refusal of a document that a path names which does not exist.
QString importRefusal(const QString& path) {
    // The path sits on its own line between the fixed lines, so a long path makes one long line of
    // the message.
    return crLines({"ATTENZIONE!", "Il File di Testo non può essere importato!"}) + QChar(13) +
           QStringLiteral("Percorso non trovato: ") + path + QChar(13) +
           crLines({"Il Testo scritto resta invariato.", "Premere «OK» per proseguire!"});
}

// The main menu on show (a fresh one unless one is), then one of its buttons.
void openFromMenu(int button) {
    // Reuses a menu already on show, so pressing a button again does not stack a second menu.
    auto* menu = findForm<MenuGenerale>();
    if (!menu) {
        menu = static_cast<MenuGenerale*>(openMainMenu());
        menu->showFullScreenFixed();
    }
    // Buttons used here: 101 leads to Disegno, 103 opens the information window and 104 the
    // settings screen.
    menu->TastoMenùVelpo_Click(button);
}
}  // namespace

TEST_F(FrameWindowInventoryTest, TheSettingsScreenInEachStoredModeAndAfterEachChoice) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        S.OperatingMode = std::int16_t(mode);
        // The stored choices are fixed before each opening, so every mode's goldens start from the
        // same keys, inversion and latency.
        S.SelectKey = 1;
        S.ScanKey = 2;
        S.ScanInversionMode = 1;
        S.ScanLatencyMs = 1000;
        auto s = script();
        s.call([] { openFromMenu(104); });
        s.call([mode] {
            auto* w = settingsScreen();
            ASSERT_TRUE(w);
            EXPECT_TRUE(matchesGolden(w, QStringLiteral("frame/settings-mode%1").arg(mode)));
            // The box takes the keys where it shows; else the stored mode's option does.
            QWidget* focus = mode <= 2 ? static_cast<QWidget*>(w->latencyBox()) : w->modeOption(100 + mode);
            EXPECT_EQ(w->focusWidget(), focus);
        });
        // The options are clicked one after another on the same open screen, so each golden after
        // the first also shows what the earlier clicks left.
        for (int chosen = 1; chosen <= 4; ++chosen)
            s.call([mode, chosen] {
                auto* w = settingsScreen();
                ASSERT_TRUE(w);
                w->modeOption(100 + chosen)->click();
                EXPECT_TRUE(matchesGolden(w, QStringLiteral("frame/settings-mode%1-chose-mode%2").arg(mode).arg(chosen)));
            });
        // Unloading it inside the script leaves no settings screen for the next mode to find.
        s.call([] { settingsScreen()->unload(); });
        s.run();
        startAnotherRun();
        openDatabases();
    }
}

TEST_F(FrameWindowInventoryTest, TheSettingsScreenWithEachKeyAndInversionChoice) {
    // Stored: Space selects, inversion with a stop; then each option of both groups chosen.
    S.OperatingMode = 2;
    S.SelectKey = 2;
    S.ScanKey = 1;
    S.ScanInversionMode = 2;
    S.ScanLatencyMs = 2500;
    const struct Step {
        const char* name;
        int group;  // 0 keys, 1 inversion
        int index;
    } steps[] = {{"settings-mode2-chose-enter-selects", 0, 101}, {"settings-mode2-chose-space-selects", 0, 102},
                 {"settings-mode2-chose-simple-inversion", 1, 101}, {"settings-mode2-chose-inversion-with-stop", 1, 102}};
    auto s = script();
    s.call([] { openFromMenu(104); }).call([] {
        auto* w = settingsScreen();
        ASSERT_TRUE(w);
        // The screen is first seen as stored (mode 2, Space selects, inversion with a stop),
        // before any option is clicked.
        EXPECT_TRUE(matchesGolden(w, "frame/settings-mode2-space-selects-inversion-with-stop"));
    });
    // Steps run in the listed order on one screen, so the inversion goldens also carry the last
    // key choice.
    for (const Step& st : steps)
        s.call([st] {
            auto* w = settingsScreen();
            ASSERT_TRUE(w);
            (st.group == 0 ? w->keyOption(st.index) : w->inversionOption(st.index))->click();
            EXPECT_TRUE(matchesGolden(w, QStringLiteral("frame/") + QString::fromUtf8(st.name)));
        });
    s.call([] { settingsScreen()->unload(); });
    s.run();
}

TEST_F(FrameWindowInventoryTest, TheMessageBoxForEachKindDefaultAndHighlightedAnswer) {
    // The program's longest message, wider than the box.
    const QString longText = startupFailureText();
    struct Case {
        int kind, def, steps;  // steps: how many times the highlight moves on, round the ring
    };
    // Cases with a default above 1 and no steps show the box opening on that answer. The other
    // cases move the highlight on from answer 1.
    const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {2, 3, 0}, {3, 1, 2}, {3, 2, 0}, {4, 1, 3}, {4, 2, 0}, {4, 3, 0}};
    for (int mode : {3, 4}) {
        S.OperatingMode = std::int16_t(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << c.kind << " default " << c.def);
            auto s = script();
            // The box opens with the question that suits its kind, that kind and the default
            // answer.
            s.call([c] { ShowMessage(askedWithKind(c.kind), c.kind, c.def); });
            for (int step = 0; step <= c.steps; ++step) {
                // Step 0 is the box as opened. Each later step first presses the key that moves
                // the highlight: Space in mode 3, Right in mode 4.
                if (step > 0) s.key(mode == 3 ? Qt::Key_Space : Qt::Key_Right);
                s.call([c, mode, step] {
                    EXPECT_TRUE(matchesGolden(messageBox(), QStringLiteral("frame/message-mode%1-kind%2-default%3-step%4")
                                                                .arg(mode).arg(c.kind).arg(c.def).arg(step)));
                });
            }
            // Answers at the highlighted position before the next case opens its own box.
            s.call([] { messageBox()->Click(messageBox()->scanState().ScanPosition); });
            s.run();
        }
    }
    S.OperatingMode = 3;
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        auto s = script();
        // Capturing by reference holds here because run() plays the script while longText and kind
        // are still in scope.
        s.call([&] { ShowMessage(longText, kind, 1); }).call([kind] {
            EXPECT_TRUE(matchesGolden(messageBox(), QStringLiteral("frame/message-long-kind%1").arg(kind)));
            messageBox()->Click(messageBox()->scanState().ScanPosition);
        });
        s.run();
    }
}

TEST_F(FrameWindowInventoryTest, TheProgressWindowAtStartMiddleAndEnd) {
    auto s = script();
    s.call([] {
        // As made and shown, before anything is written into it.
        auto* w = new VideaAvanzamento;
        // Shown as made, then unloaded so the next call starts without it.
        w->showOver();
        EXPECT_TRUE(matchesGolden(w, "frame/progress-start"));
        w->unload();
    });
    s.call([] {
        // The notice brings up the window. The golden before AvanzamentoProcesso is the middle
        // state; the one after it, with S.ProgressText set, is the end.
        ProgressNotice notice(QStringLiteral("ATTENDERE! Ricerca Files in corso!"));
        EXPECT_TRUE(matchesGolden(notice.window(), "frame/progress-middle"));
        S.ProgressText = QStringLiteral("ATTENDERE! Ricerca Files in corso!");
        notice.window()->AvanzamentoProcesso();
        EXPECT_TRUE(matchesGolden(notice.window(), "frame/progress-end"));
    });
    s.run();
}

TEST_F(FrameWindowInventoryTest, TheInformationWindow) {
    S.OperatingMode = 3;
    auto s = script();
    s.call([] { openFromMenu(103); }).call([] {
        auto* w = findForm<VisualizzaInformazioni>();
        ASSERT_TRUE(w);
        EXPECT_TRUE(matchesGolden(w, "frame/information"));
        w->TastoRitornoMenùGenerale_Click();
    });
    s.run();
}

TEST_F(FrameWindowInventoryTest, TheEmptyBaseWindow) {
    auto s = script();
    s.call([] {
        auto* w = new BaseVuoto;
        w->showFullScreenFixed();
        EXPECT_TRUE(matchesGolden(w, "frame/base-empty"));
        w->unload();
    });
    s.run();
}

TEST_F(FrameWindowInventoryTest, TheMainMenuWithTheActiveFolderShortLongAndMissing) {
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
        // With code 0 the stored active-folder file is removed as well, so the menu cannot pick a
        // folder up from it.
        if (c.code == 0) QFile::remove(activeFolderFilePath());
        auto s = script();
        s.call([c] {
            auto* m = static_cast<MenuGenerale*>(openMainMenu());
            m->showFullScreenFixed();
            EXPECT_TRUE(matchesGolden(m, QStringLiteral("frame/%1").arg(QString::fromUtf8(c.name))));
        });
        s.run();
        startAnotherRun();
        openDatabases();
    }
}

TEST_F(FrameWindowInventoryTest, TheStartUpScreenWarningAtEachAnswerOverTheLoadingScreen) {
    // A restart before Main() makes the start-up run as on a fresh launch, on the screen set just
    // below.
    startAnotherRun();
    setScreen(800, 600, 15);
    auto s = script();
    s.call([] { Main(); })
        .call([] {
            EXPECT_TRUE(matchesGolden(messageBox(), "frame/startup-screen-warning-ok"));
            EXPECT_TRUE(matchesGolden(findForm<BaseVuoto>(), "frame/startup-loading"));
        })
        .advance(1500)  // the installation's mode 1 scans on to Abbandona
        .call([] { EXPECT_TRUE(matchesGolden(messageBox(), "frame/startup-screen-warning-annulla")); })
        .advance(1500)
        .call([] { EXPECT_TRUE(matchesGolden(messageBox(), "frame/startup-screen-warning-ok")); })
        .enter()
        .run();
    // Enter on OK lets the start-up go on; the program has not ended.
    EXPECT_FALSE(ended_);
}

// The box as it shows each message the frame's own windows give, over the window that gives it.
TEST_F(FrameWindowInventoryTest, TheMessageBoxWithEachMessageOfTheFrameWindows) {
    S.OperatingMode = 3;
    const struct Case {
        const char* name;
        const char* pace;  // typed before Registra; nullptr: a change, then Chiudi
    } cases[] = {{"message-settings-pace-empty", ""},
                 {"message-settings-pace-below", "100"},
                 {"message-settings-pace-above", "6000"},
                 {"message-settings-stored", "1200"},
                 {"message-settings-unsaved", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode 1 puts the latency box on show so it can be typed into. The stored pace goes back
        // to 1000 for every case.
        S.OperatingMode = 1;
        S.ScanLatencyMs = 1000;
        auto s = script();
        s.call([] { openFromMenu(104); }).call([c] {
            auto* w = settingsScreen();
            ASSERT_TRUE(w);
            // A pace typed and stored with Registra brings up the pace messages. With no pace, a
            // mode change left unsaved brings up the question on Chiudi.
            if (c.pace) {
                w->latencyBox()->setText(QString::fromUtf8(c.pace));
                w->registraButton()->click();
            } else {
                w->modeOption(103)->click();
                w->chiudiButton()->click();
            }
        });
        s.call([c] {
            EXPECT_TRUE(matchesGolden(messageBox(), QStringLiteral("frame/") + QString::fromUtf8(c.name)));
            messageBox()->Click(c.pace ? 102 : 103);
        });
        s.call([] { settingsScreen()->unload(); });
        s.run();
        startAnotherRun();
        openDatabases();
    }
    // Disegno with no folder active.
    S.OperatingMode = 3;
    S.SelectKey = 1;
    S.ScanKey = 2;
    S.ActiveFolderCode = 0;
    // Code 0 and no active-folder file, so Disegno answers with a message.
    QFile::remove(activeFolderFilePath());
    auto s = script();
    s.call([] { openFromMenu(101); }).call([] {
        EXPECT_TRUE(matchesGolden(messageBox(), "frame/message-menu-no-folder"));
        messageBox()->Click(102);
    });
    s.run();
}

// A message taller than the smallest screen: the box grows to that screen's height and no more.
TEST_F(FrameWindowInventoryTest, TheMessageBoxWithAMessageTallerThanTheSmallestScreen) {
    S.OperatingMode = 3;
    // The folder name repeated 200 times makes the refusal taller than the smallest screen.
    const QString tall = importRefusal(QStringLiteral("/home/scuola/") + QStringLiteral("Testi della classe/").repeated(200) + QStringLiteral("favola.rtf"));
    auto s = script();
    s.call([&] { ShowMessage(tall, 4, 2); }).call([] {
        EXPECT_TRUE(matchesGolden(messageBox(), "frame/message-tall-kind4"));
        messageBox()->Click(102);
    });
    s.run();
}

// A line wider than the smallest screen: the box grows to that screen's width and no more.
TEST_F(FrameWindowInventoryTest, TheMessageBoxWithALineWiderThanTheSmallestScreen) {
    S.OperatingMode = 3;
    // Six repeats make the path line wider than the smallest screen while the message keeps few
    // lines.
    const QString wide = importRefusal(QStringLiteral("/home/scuola/Documenti/") + QStringLiteral("TestiDellaClasseTerza/").repeated(6) + QStringLiteral("favola.rtf"));
    auto s = script();
    s.call([&] { ShowMessage(wide, 1, 1); }).call([] {
        EXPECT_TRUE(matchesGolden(messageBox(), "frame/message-wide-kind1"));
        messageBox()->Click(102);
    });
    s.run();
}

// A mode outside 1 to 4 in the program's settings: no option chosen, no frame shown, and the
// screen itself takes the keys.
TEST_F(FrameWindowInventoryTest, TheSettingsScreenWithNoValidModeChosen) {
    S.OperatingMode = 0;
    auto s = script();
    s.call([] { openFromMenu(104); }).call([] {
        auto* w = settingsScreen();
        ASSERT_TRUE(w);
        EXPECT_TRUE(matchesGolden(w, "frame/settings-mode0"));
        // With no option to take it, the focus stays on the screen itself.
        EXPECT_EQ(w->focusWidget(), w);
        w->unload();
    });
    s.run();
}
