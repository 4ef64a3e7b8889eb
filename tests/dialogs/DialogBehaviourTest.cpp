// What the tool dialogs do that their look does not show: where the keys go while a chooser is
// open and after it closes, and what the undo timeline reads for its preview at each step.
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroUndo.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/Selection.h"
#include "drawing/ToolDialogs.h"
#include "archive/ChoiceLists.h"
#include "frame/ScreenSwitch.h"
#include "drawing/UndoSnapshots.h"
#include "frame/State.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/System.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

using namespace velpo;
using velpo::test::findForm;
using velpo::test::twoPoint;

namespace {

AmbienteDisegno* env() { return AmbienteDisegno::instance(); }
QuadroSceltaRibaltamenti* flips() { return findForm<QuadroSceltaRibaltamenti>(); }

}  // namespace

class DialogBehaviourTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        registerWindows();
        installWithTestSwitches();
    }
};

// While the flip chooser is open it holds every key: the scan switch moves its highlight and
// leaves the environment's where it was. Once it closes, by any of its buttons, the keys reach
// the environment again, which goes on from its flip button.
TEST_F(DialogBehaviourTest, FlipChooserHoldsTheKeysWhileOpenAndGivesThemBackWhenItCloses) {
    for (int mode : {1, 3}) {
        for (int chosen = QuadroSceltaRibaltamenti::First; chosen <= QuadroSceltaRibaltamenti::Last; ++chosen) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", button " << chosen);
            startAnotherRun();
            openDatabases();
            useSwitches({.mode = mode, .select = 1, .latencyMs = 1000});
            openEnvironment();
            ASSERT_TRUE(env());
            // A small object in the middle of the canvas, so that every side can take its flip.
            DrawingAction a = twoPoint(KindLine, 6000, 4000, 7000, 5000);
            a.SpessLinea = 1;
            redim(S.ActionList, 1);
            S.ActionList[1] = a;
            S.ActionCount = 1;
            ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, 5000, 3000, 8000, 6000, {[] {}, [] {}}));
            env()->StopScanning();
            env()->scanState().ScanPosition = 123;
            env()->HighlightCurrentButton();
            auto s = script();
            s.call([] { env()->TastoDisegno_Click(123); });
            s.call([] {
                ASSERT_TRUE(flips());
                EXPECT_EQ(env()->scanState().ScanRunning, 0);
            });
            // To the chosen button by the mode's own switch.
            for (int i = QuadroSceltaRibaltamenti::First; i < chosen; ++i) {
                if (mode == 1) s.advance(1000);
                else s.space();
            }
            s.call([chosen] {
                ASSERT_TRUE(flips());
                EXPECT_EQ(flips()->scanState().ScanPosition, chosen);
                EXPECT_EQ(env()->scanState().ScanPosition, 123);
            });
            s.enter();
            s.call([mode] {
                EXPECT_FALSE(flips());
                EXPECT_EQ(env()->scanState().ScanPosition, 123);
                EXPECT_EQ(env()->scanState().ScanRunning, mode == 1 ? 1 : 0);
            });
            if (mode == 1) s.advance(1000);
            else s.space();
            s.call([] {
                EXPECT_FALSE(flips());
                EXPECT_EQ(env()->scanState().ScanPosition, 124);
            });
            s.allowModalAtEnd().run();
            EXPECT_EQ(S.ChosenFlip, chosen - 100);
        }
    }
}

// The preview reads the snapshot of the step: as many actions as it holds, each drawn.
TEST_F(DialogBehaviourTest, UndoPreviewReadsEachStepsSnapshotWhole) {
    S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable));
    S.ActiveFolderCode = 2;
    S.UndoCode = UndoCodeBase;
    // Snapshot k holds k red lines, at y = 1000, 2000, ... 1000 k.
    constexpr int Snapshots = 4;
    for (int k = 1; k <= Snapshots; ++k) {
        redim(S.ActionList, std::size_t(k));
        S.ActionCount = k;
        for (int i = 1; i <= k; ++i) {
            DrawingAction a = twoPoint(KindLine, 1000, 1000 * i, 13000, 1000 * i);
            a.ColLinea = 0x0000FF;
            a.SpessLinea = 3;
            S.ActionList[std::size_t(i)] = a;
        }
        WriteUndoSnapshot();
    }
    const auto linesShown = [] {
        auto* w = findForm<QuadroUndo>();
        int n = 0;
        for (int i = 1; i <= Snapshots + 1; ++i) n += w->preview()->point(7000, 1000 * i) == 0x0000FF;
        return n;
    };
    S.OperatingMode = 4;
    auto s = script();
    s.call([] { ShowUndoTimeline(); });
    for (int step = Snapshots; step >= 1; --step) {
        s.call([step, linesShown] {
            auto* w = findForm<QuadroUndo>();
            ASSERT_TRUE(w);
            EXPECT_EQ(S.UndoStep, step);
            EXPECT_EQ(w->previewActionCount(), step);
            EXPECT_EQ(S.DrawingCodeToLoad, UndoCodeBase + step);
            EXPECT_EQ(linesShown(), step);
        });
        s.key(Qt::Key_Left);
    }
    // The empty drawing: nothing read, nothing shown.
    s.call([linesShown] {
        EXPECT_EQ(S.UndoStep, 0);
        EXPECT_EQ(S.DrawingCodeToLoad, UndoCodeBase + 1);
        EXPECT_EQ(linesShown(), 0);
    });
    s.key(Qt::Key_Right).call([linesShown] {
        EXPECT_EQ(findForm<QuadroUndo>()->previewActionCount(), 1);
        EXPECT_EQ(linesShown(), 1);
    });
    s.enter().run();
    EXPECT_EQ(S.UndoStep, 1);
}

// Each button of the element selector chosen by the select switch at its highlight, in each
// mode, over a drawing of three actions with the newest active: what it does to the drawing and
// the active action, whether it beeps, where the highlight stands after it, and that the scan
// goes on by itself where it ran by itself.
TEST_F(DialogBehaviourTest, ElementSelectorButtonsChosenBySwitchInEachMode) {
    struct Case {
        int button;
        int active;     // the active action after it
        int count;      // the drawing's actions after it
        int beeps;
        int position;   // the highlight after it
        int firstY;     // action 1's height after it, in thousands
        int secondY;    // action 2's
    };
    const Case cases[] = {
        {102, 1, 2, 0, 104, 1, 2},  // the newest deleted; the highlight on "the next"
        {103, 2, 3, 0, 103, 1, 2},
        {104, 3, 3, 1, 104, 1, 2},  // already the newest
        {105, 1, 3, 0, 105, 1, 2},
        {106, 3, 3, 0, 106, 1, 2},
        {107, 2, 3, 0, 107, 1, 3},  // the newest moved one earlier, the mark with it
        {108, 3, 3, 1, 108, 1, 2},  // nothing after the newest
    };
    for (int mode = 1; mode <= 4; ++mode) {
        startAnotherRun();
        openDatabases();
        useTestSwitches();
        S.OperatingMode = i16(mode);
        openEnvironment();
        ASSERT_TRUE(env());
        env()->StopScanning();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", button " << c.button);
            redim(S.ActionList, 3);
            S.ActionCount = 3;
            for (int i = 1; i <= 3; ++i) {
                DrawingAction a = twoPoint(KindLine, 1000, 1000 * i, 13000, 1000 * i);
                a.SpessLinea = 1;
                S.ActionList[std::size_t(i)] = a;
            }
            env()->redrawWholeDrawing();
            int beeps = 0;
            auto s = script();
            s.call([] { ChooseElement(); });
            for (int i = 103; i < c.button + (c.button < 103 ? 9 : 0); ++i) {
                if (mode <= 2) s.advance(1000);
                else if (mode == 3) s.space();
                else s.key(Qt::Key_Right);
            }
            s.call([&] {
                auto* w = findForm<QuadroSelectPrimitiva>();
                ASSERT_TRUE(w);
                EXPECT_EQ(w->scanState().ScanPosition, c.button);
                beeps = beepCount();
            });
            s.enter();
            s.call([&, mode] {
                auto* w = findForm<QuadroSelectPrimitiva>();
                ASSERT_TRUE(w);
                EXPECT_EQ(S.ActiveAction, c.active);
                EXPECT_EQ(S.ActionCount, c.count);
                EXPECT_EQ(beepCount(), beeps + c.beeps);
                EXPECT_EQ(w->scanState().ScanPosition, c.position);
                EXPECT_EQ(w->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                EXPECT_EQ(w->activeNumberLabel()->text(), QStringLiteral("%1").arg(c.active, 4, 10, QLatin1Char('0')));
                EXPECT_EQ(S.ActionList[1].YInizio, 1000 * c.firstY);
                EXPECT_EQ(S.ActionList[2].YInizio, 1000 * c.secondY);
                w->Click(QuadroSelectPrimitiva::NoChoiceButton);
            });
            s.run();
            EXPECT_FALSE(findForm<QuadroSelectPrimitiva>());
        }
    }
}

// Each button of the settings panel that opens no window of its own chosen by the select
// switch at its highlight, in each mode, on an empty drawing with no object: its effect, its
// beep where it is refused, the highlight kept on it, and the scan going on by itself where it
// ran by itself.
TEST_F(DialogBehaviourTest, SettingsPanelButtonsChosenBySwitchInEachMode) {
    struct Case {
        int button;
        int beeps;
        std::function<void()> check;
    };
    std::vector<int> listsAsked;
    const Case cases[] = {
        {QuadroSettaggi::FoldersButton, 0, [&] { EXPECT_EQ(listsAsked, std::vector<int>{ListObjectFolders}); }},
        {QuadroSettaggi::StepButton, 0,
         [] {
             EXPECT_EQ(S.MoveStepLevel, 3);
             EXPECT_EQ(S.MoveStep, 150);
         }},
        {QuadroSettaggi::WidthButton, 0,
         [] {
             EXPECT_EQ(S.LineWidthLevel, 3);
             EXPECT_EQ(S.LineWidth, 4);
         }},
        {QuadroSettaggi::LineColourButton, 0, [] { EXPECT_EQ(S.LineColour, 0x00FF00); }},
        {QuadroSettaggi::BackgroundButton, 0, [] { EXPECT_EQ(S.BackgroundColour, 0x00FF00); }},
        {QuadroSettaggi::RealFillsButton, 1, [] {}},   // nothing drawn
        {QuadroSettaggi::DiscFillsButton, 1, [] {}},
        {QuadroSettaggi::ReadObjectButton, 0, [&] { EXPECT_EQ(listsAsked, std::vector<int>{ListObjectFolders}); }},
        {QuadroSettaggi::SaveObjectButton, 1, [&] { EXPECT_TRUE(listsAsked.empty()); }},  // no object
    };
    for (int mode = 1; mode <= 4; ++mode) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", button " << c.button);
            startAnotherRun();
            openDatabases();
            useTestSwitches();
            S.OperatingMode = i16(mode);
            openEnvironment();
            ASSERT_TRUE(env());
            env()->StopScanning();
            ASSERT_EQ(S.MoveStepLevel, 2);
            ASSERT_EQ(S.LineWidthLevel, 2);
            listsAsked.clear();
            registerListChooser([&listsAsked] {
                listsAsked.push_back(S.ListKind);
                S.ChosenListItem.clear();
            });
            toolDialogs().chooseColour = [] {
                S.ChosenColour = 0x00FF00;
                return 0x00FF00;
            };
            int beeps = 0;
            auto s = script();
            s.call([] { env()->TastoDisegno_Click(124); });
            for (int i = QuadroSettaggi::First; i < c.button; ++i) {
                if (mode <= 2) s.advance(1000);
                else if (mode == 3) s.space();
                else s.key(Qt::Key_Right);
            }
            s.call([&] {
                auto* w = findForm<QuadroSettaggi>();
                ASSERT_TRUE(w);
                EXPECT_EQ(w->scanState().ScanPosition, c.button);
                beeps = beepCount();
            });
            s.enter();
            s.call([&, mode] {
                auto* w = findForm<QuadroSettaggi>();
                ASSERT_TRUE(w);
                EXPECT_EQ(beepCount(), beeps + c.beeps);
                EXPECT_EQ(w->scanState().ScanPosition, c.button);
                EXPECT_EQ(w->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                c.check();
                w->Click(QuadroSettaggi::CloseButton);
            });
            s.run();
            EXPECT_FALSE(findForm<QuadroSettaggi>());
        }
    }
    registerListChooser(nullptr);
}

// The environment's undo opens the timeline on the newest snapshot; the step the user leaves
// it at is the drawing brought back, once the question is answered OK, and Annulla keeps the
// drawing as it was.
TEST_F(DialogBehaviourTest, TheStepLeftOnTheTimelineIsTheDrawingBroughtBack) {
    S.OperatingMode = 3;
    openEnvironment();
    ASSERT_TRUE(env());
    S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable));
    S.ActiveFolderCode = 2;
    S.UndoCode = UndoCodeBase;
    const auto drawLines = [](int n, int height) {
        redim(S.ActionList, std::size_t(n));
        S.ActionCount = n;
        for (int i = 1; i <= n; ++i) {
            DrawingAction a = twoPoint(KindLine, 1000, height * i, 13000, height * i);
            a.SpessLinea = 1;
            S.ActionList[std::size_t(i)] = a;
        }
    };
    for (int k = 1; k <= 3; ++k) {
        drawLines(k, 1000);
        WriteUndoSnapshot();
    }
    struct Case {
        int step;
        bool ok;
        int count;  // the drawing's actions afterwards
    };
    const Case cases[] = {{1, true, 1}, {2, true, 2}, {3, true, 3}, {0, true, 0}, {1, false, 5}, {0, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.ok ? ", OK" : ", Annulla"));
        drawLines(5, 1500);  // the drawing now: five lines, none of them in a snapshot
        env()->redrawWholeDrawing();
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(118); });
        s.call([] {
            auto* w = findForm<QuadroUndo>();
            ASSERT_TRUE(w);
            EXPECT_EQ(S.UndoStep, 3);
        });
        for (int i = 0; i < (c.step + 1) % 4; ++i) s.space();
        s.call([c] { EXPECT_EQ(S.UndoStep, c.step); });
        s.enter();
        s.call([] {
            EXPECT_FALSE(findForm<QuadroUndo>());
            EXPECT_EQ(S.MessageText, "Recupero precedente Disegno?");
        });
        if (c.ok) s.space();  // Annulla is first
        s.enter().run();
        EXPECT_EQ(S.ActionCount, c.count);
        for (int i = 1; i <= c.count; ++i) EXPECT_EQ(S.ActionList[std::size_t(i)].YInizio, (c.ok ? 1000 : 1500) * i) << i;
        EXPECT_EQ(S.UndoCode, UndoCodeBase + 3);  // the snapshots stay
    }
}

// In every tool dialog and every mode: the mode's own switches move the highlight (the scan
// switch of mode 2 turns the automatic scan back, the arrows of mode 4 go both ways), and every
// other key (the F keys that change the mode on the main menu among them) moves nothing,
// changes no mode and closes nothing.
TEST_F(DialogBehaviourTest, EachDialogTakesItsModesSwitchesAndNoOtherKey) {
    struct Dialog {
        const char* name;
        std::function<void()> prepare;  // before the opening, the environment open
        std::function<void()> open;
        std::function<int()> position;
        int start;
        int after;   // after one step forward
        int before;  // after one step back from the start
        int afterByArrow;  // after one step forward by the arrow of mode 4
    };
    const auto scanPosition = [] {
        auto* w = qobject_cast<ScanningWindow*>(Form::topForm());
        return w ? int(w->scanState().ScanPosition) : -1;
    };
    const auto drawThree = [] {
        redim(S.ActionList, 3);
        S.ActionCount = 3;
        for (int i = 1; i <= 3; ++i) {
            DrawingAction a = twoPoint(KindLine, 1000, 1000 * i, 13000, 1000 * i);
            a.SpessLinea = 1;
            S.ActionList[std::size_t(i)] = a;
        }
    };
    const auto snapshots = [] {
        S.DrawingsDatabase->exec(
            QStringLiteral("INSERT OR IGNORE INTO \"%1\" VALUES (2, 'Casa')").arg(S.DrawingFoldersTable));
        S.ActiveFolderCode = 2;
        S.UndoCode = UndoCodeBase;
        for (int k = 1; k <= 3; ++k) {
            redim(S.ActionList, 1);
            S.ActionCount = 1;
            S.ActionList[1] = twoPoint(KindLine, 1000, 1000 * k, 13000, 1000 * k);
            WriteUndoSnapshot();
        }
    };
    bool stored = false;
    const Dialog dialogs[] = {
        {"colour", [] { S.ChosenColour = 0x800080; }, [] { ChooseColour(); }, scanPosition, 110, 111, 109, 111},
        {"direction", [] { S.ChosenDirection = 0; }, [] { toolDialogs().chooseDirection(); }, scanPosition, 101, 102,
         105, 102},
        {"flip", [] {}, [] { ChooseFlip(); }, scanPosition, 101, 102, 105, 102},
        {"font", [] {}, [] { ShowFontSettings(3000, 2000); }, scanPosition, 101, 102, 105, 102},
        {"settings", [] {}, [] { env()->TastoDisegno_Click(124); }, scanPosition, 134, 135, 146, 135},
        {"selector", drawThree, [] { ChooseElement(); }, scanPosition, 103, 104, 102, 104},
        {"undo",
         [&stored, snapshots] {
             if (!stored) snapshots();
             stored = true;
             S.ActiveFolderCode = 2;
             S.UndoCode = UndoCodeBase + 3;
         },
         [] { toolDialogs().showUndoTimeline(); }, [] { return int(S.UndoStep); }, 3, 0, 2, 3},  // the arrows stop at the ends
    };
    const int deadKeys[] = {Qt::Key_F6, Qt::Key_F7, Qt::Key_F11, Qt::Key_F12, Qt::Key_Escape,
                            Qt::Key_A,  Qt::Key_Tab, Qt::Key_Home, Qt::Key_F4};
    for (const Dialog& d : dialogs) {
        for (int mode = 1; mode <= 4; ++mode) {
            SCOPED_TRACE(testing::Message() << d.name << " in mode " << mode);
            startAnotherRun();
            openDatabases();
            useTestSwitches();
            S.OperatingMode = i16(mode);
            openEnvironment();
            ASSERT_TRUE(env());
            env()->StopScanning();
            d.prepare();
            Form* opened = nullptr;
            auto s = script();
            s.call(d.open);
            s.call([&] {
                opened = Form::topForm();
                ASSERT_TRUE(opened);
                EXPECT_EQ(d.position(), d.start);
            });
            for (int k : deadKeys)
                s.key(k).call([&, mode] {
                    EXPECT_EQ(Form::topForm(), opened);
                    EXPECT_EQ(d.position(), d.start);
                    EXPECT_EQ(S.OperatingMode, mode);
                });
            if (mode <= 2) {
                // The arrows are no switch where the scan runs by itself.
                for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
                    s.key(k).call([&] { EXPECT_EQ(d.position(), d.start); });
                s.advance(1000).call([&] { EXPECT_EQ(d.position(), d.after); });
                if (mode == 2) {
                    s.space().advance(1000).call([&] { EXPECT_EQ(d.position(), d.start); });
                    s.advance(1000).call([&] { EXPECT_EQ(d.position(), d.before); });
                } else {
                    s.space().call([&] { EXPECT_EQ(d.position(), d.after); });
                }
            } else if (mode == 3) {
                for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
                    s.key(k).call([&] { EXPECT_EQ(d.position(), d.start); });
                s.space().call([&] { EXPECT_EQ(d.position(), d.after); });
            } else {
                s.space().call([&] { EXPECT_EQ(d.position(), d.start); });
                s.key(Qt::Key_Left).call([&] { EXPECT_EQ(d.position(), d.before); });
                s.key(Qt::Key_Right).call([&] { EXPECT_EQ(d.position(), d.start); });
                s.key(Qt::Key_Right).call([&] { EXPECT_EQ(d.position(), d.afterByArrow); });
            }
            s.call([&] { EXPECT_EQ(Form::topForm(), opened); });
            s.allowModalAtEnd().run();
        }
    }
}

// While a panel without a caption bar of its own is open, the environment's caption and its
// information label name the panel's highlighted button, at each button of its ring; once the
// panel closes they name the environment's own highlighted command again.
TEST_F(DialogBehaviourTest, TheEnvironmentsCaptionNamesThePanelsHighlightedButton) {
    struct Panel {
        const char* name;
        std::function<void()> open;
        int first, last;
        std::function<QString(int)> description;
    };
    const Panel panels[] = {
        {"direction", [] { toolDialogs().chooseDirection(); }, 101, 105, &QuadroSceltaDirezione::description},
        {"flip", [] { ChooseFlip(); }, 101, 105, &QuadroSceltaRibaltamenti::description},
        {"font", [] { ShowFontSettings(3000, 2000); }, 101, 105, &QuadroSettaggiFont::description},
        {"settings", [] { env()->TastoDisegno_Click(124); }, 134, 146, &QuadroSettaggi::description},
    };
    for (int mode : {1, 3}) {
        for (const Panel& p : panels) {
            SCOPED_TRACE(testing::Message() << p.name << " in mode " << mode);
            startAnotherRun();
            openDatabases();
            useTestSwitches();
            S.OperatingMode = i16(mode);
            openEnvironment();
            ASSERT_TRUE(env());
            env()->StopScanning();
            env()->scanState().ScanPosition = 124;
            env()->HighlightCurrentButton();
            const QString before = env()->windowTitle();
            const QString infoBefore = env()->infoLabel()->text();
            ASSERT_TRUE(before.endsWith(QStringLiteral("»")));
            auto s = script();
            s.call(p.open);
            for (int b = p.first; b <= p.last; ++b) {
                s.call([&p, b] {
                    const QString d = p.description(b);
                    ASSERT_FALSE(d.isEmpty());
                    EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « " + d + " »");
                    EXPECT_EQ(env()->infoLabel()->text(), d);
                });
                if (mode == 1) s.advance(1000);
                else s.space();
            }
            s.call([] { qobject_cast<ScanningWindow*>(Form::topForm())->StopScanning(); });
            s.call([&p] {
                auto* w = qobject_cast<ScanningWindow*>(Form::topForm());
                ASSERT_TRUE(w);
                EXPECT_EQ(w->scanState().ScanPosition, p.first);
                w->Click(p.last == 146 ? QuadroSettaggi::CloseButton : 105);
            });
            s.call([&, before, infoBefore] {
                EXPECT_EQ(Form::topForm(), env());
                // The settings panel leaves the environment's caption under the program's name.
                EXPECT_EQ(env()->windowTitle(), (p.last == 146 ? QStringLiteral("Programma ") : QString()) + before);
                EXPECT_EQ(env()->infoLabel()->text(), infoBefore);
            });
            s.run();
        }
    }
}
