// The drawing environment control by control, in the states a user meets it in: opened in each
// mode, the highlight at each command of its ring, each kind of element and each edit command in
// progress, an active object, after a cancel and after an undo. Held against the inventories
// kept in tests/golden/drawing.
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

#include <vector>

using namespace velpo;
using velpo::test::matchesGolden;

namespace {
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

// What a user does to choose a command: the scan reaches it, then the select switch acts.
void choose(int index) {
    // The position is set and highlighted before the click, so the click acts on the command the
    // scan has reached, just as a switch press would.
    env()->scanState().ScanPosition = i16(index);
    env()->HighlightCurrentButton();
    env()->TastoDisegno_Click(index);
}

// A text or a picture in progress as their commands (another module's) leave the window: the
// element's frame blue, the move command red under the highlight.
void standInElement(int index, std::int32_t kind) {
    AmbienteDisegno::registerCommandBlock(index, [index, kind](AmbienteDisegno& w) {
        DrawingAction e;
        e.TipoAzione = kind;
        e.XInizio = 6000, e.YInizio = 4000, e.XFine = 8000, e.YFine = 5000;
        e.SpessLinea = 1;
        // NewElement and ElementButton are set before TracciaElementoAttivo, so it draws this
        // element as the one in progress for command `index`.
        w.fields().NewElement = e;
        S.ElementButton = i16(index);
        w.TracciaElementoAttivo();
        // Makes 113 the running edit and moves the scan there, so the highlight lands on the move
        // command.
        S.ModifyButton = 113;
        w.scanState().ScanPosition = 113;
        w.HighlightCurrentButton();
        // The two frames are painted after the highlight, so they are the last colours set on
        // these buttons.
        w.paintFrame(113, colours::Red);
        w.paintFrame(index, colours::Blue);
        w.RunDirectionScanCommand();
    });
}
}  // namespace

class EnvironmentInventoryTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, then installed, then prepared; prepare is split out so
        // reopen can repeat it after startAnotherRun.
        AppFixture::SetUp();
        install();
        prepare();
    }
    void TearDown() override {
        AmbienteDisegno::registerCommandBlock(128, nullptr);
        AmbienteDisegno::registerCommandBlock(129, nullptr);
        AppFixture::TearDown();
    }
    void prepare() {
        openDatabases();
        // INSERT OR IGNORE lets prepare run again on each reopen without failing on the folder row
        // that already has code 7.
        S.DrawingsDatabase->exec(
            "INSERT OR IGNORE INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (7, 'Animali')");
        // The active folder matches the row just inserted, code 7 and its name.
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Animali";
        useTestSwitches();
        // The direction dialog is stubbed to answer 1 at once, and it also stores the answer in
        // S.ChosenDirection.
        toolDialogs().chooseDirection = [] {
            S.ChosenDirection = 1;
            return 1;
        };
    }
    void open(int mode) {
        // The mode is set before openEnvironment, so the window opens in it.
        S.OperatingMode = i16(mode);
        openEnvironment();
        ASSERT_TRUE(env());
    }
    void reopen(int mode) {
        // Each reopen starts a new run and then repeats prepare, so the folder, switches and
        // direction stub are set again before the window opens.
        startAnotherRun();
        prepare();
        open(mode);
    }
    // One committed line inside the default selection box.
    static void oneLine() {
        DrawingAction a;
        a.TipoAzione = KindLine;
        a.XInizio = 6000, a.YInizio = 4000, a.XFine = 7000, a.YFine = 5000;
        a.SpessLinea = 1;
        // ActionList is used from index 1: it is sized to 1, slot 1 holds the line and ActionCount
        // counts it.
        redim(S.ActionList, 1);
        S.ActionList[1] = a;
        S.ActionCount = 1;
    }
};

TEST_F(EnvironmentInventoryTest, OpenedInEachMode) {
    // Modes 1 to 4 are each opened in a new run, so nothing from one mode carries into the next
    // golden, drawing/open-mode1 to open-mode4.
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        reopen(mode);
        EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/open-mode%1").arg(mode)));
    }
}

TEST_F(EnvironmentInventoryTest, TheHighlightAtEachCommandOfTheRing) {
    struct Ring {
        int mode;
        int first;
        int key;  // 0: the scan steps by itself
    };
    // Mode 1 is advanced by letting 1000 ms pass, mode 3 by Space and mode 4 by the right arrow;
    // modes 1 and 3 start at 101 and mode 4 at 119.
    for (const Ring r : {Ring{1, 101, 0}, Ring{3, 101, Qt::Key_Space}, Ring{4, 119, Qt::Key_Right}}) {
        SCOPED_TRACE(r.mode);
        reopen(r.mode);
        auto s = script();
        for (int step = 0; step < 33; ++step) {
            // The ring runs 101 to 133 and wraps. For mode 4, step 0 gives 119, step 14 gives 101
            // + 32 % 33 = 133 and step 15 gives 101 + 33 % 33 = 101.
            const int expected = 101 + (r.first - 101 + step) % 33;
            // The lambda copies r and expected because the checks run later, at s.run(). Each
            // position is checked before that step's key or wait, so all 33 positions are checked
            // once.
            s.call([r, expected] {
                ASSERT_EQ(env()->scanState().ScanPosition, expected);
                EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/ring-mode%1-at-%2").arg(r.mode).arg(expected)));
            });
            if (r.key) s.key(r.key);
            else s.advance(1000);
        }
        // The queued checks, keys and waits run in the order they were added.
        s.run();
    }
}

TEST_F(EnvironmentInventoryTest, ElementsAndEditCommandsInProgress) {
    struct State {
        const char* name;
        bool drawing;  // a committed line on the canvas first
        std::vector<int> commands;
        bool coloured = false;  // red lines, green zones and filled shapes, as the tools leave them
        int mode = 3;
    };
    // Positive entries are chosen. Negative entries only move the scan to that command. Mode
    // defaults to 3, and coloured defaults to false.
    const State states[] = {
        {"line-in-progress", false, {101}},
        {"line-in-progress-scan-at-102", false, {101, -102}},
        {"line-in-progress-scan-back-at-101", false, {101, -102, -101}},
        {"arc-in-progress", false, {102}},
        {"rectangle-in-progress", false, {103}},
        {"ellipse-in-progress", false, {104}},
        {"fill-in-progress", true, {114}},
        {"text-in-progress", false, {128}},
        {"picture-in-progress", false, {129}},
        {"selection-rectangle-in-progress", true, {120}},
        {"edit-105-on-line", false, {101, 105}},
        {"edit-106-on-line", false, {101, 106}},
        {"edit-107-on-arc", false, {102, 107}},
        {"edit-108-on-arc", false, {102, 108}},
        {"edit-109-on-arc", false, {102, 109}},
        {"edit-110-on-ellipse", false, {104, 110}},
        {"edit-111-on-rectangle", false, {103, 111}},
        {"edit-112-on-rectangle", false, {103, 112}},
        {"edit-113-on-line", false, {101, 113}},
        {"edit-113-ended", false, {101, 113, 113}},
        {"line-committed", false, {101, 117}},
        {"line-cancelled", false, {101, 118}},
        {"edit-105-cancelled", false, {101, 105, 118}},
        {"object-active", true, {120, 117}},
        {"object-active-edit-113", true, {120, 117, 113}},
        {"object-active-edit-111", true, {120, 117, 111}},
        {"object-committed", true, {120, 117, 117}},
        {"object-hidden-by-cancel", true, {120, 117, 118}},
        {"fill-cancelled", true, {114, 118}},
        {"selection-rectangle-cancelled", true, {120, 118}},
        {"text-cancelled", false, {128, 118}},
        {"fill-in-progress-coloured", true, {114}, true},
        {"filled-rectangle-committed-coloured", false, {103, 117}, true},
        {"filled-ellipse-in-progress-coloured", false, {104}, true},
        {"mode1-line-in-progress", false, {101}, false, 1},
        {"mode1-edit-105-on-line", false, {101, 105}, false, 1},
        {"mode1-fill-in-progress", true, {114}, false, 1},
        {"mode1-selection-rectangle-in-progress", true, {120}, false, 1},
        {"mode1-object-active", true, {120, 117}, false, 1},
        {"mode2-edit-113-on-line", false, {101, 113}, false, 2},
        {"mode4-line-in-progress", false, {101}, false, 4},
        {"mode4-edit-105-on-line", false, {101, 105}, false, 4},
        {"mode4-fill-in-progress", true, {114}, false, 4},
        {"mode4-object-active-edit-112", true, {120, 117, 112}, false, 4},
    };
    for (const State& st : states) {
        SCOPED_TRACE(st.name);
        reopen(st.mode);
        // These are registered again for every state after its reopen, so 128 and 129 always
        // behave as a text and a picture in progress.
        standInElement(128, KindText);
        standInElement(129, KindImage);
        if (st.drawing) oneLine();
        if (st.coloured) {
            // Both the state colour and its swatch are set, so the window shows the same colours
            // the tools would leave. ShapeFillFlag 2 is set directly on the window's fields.
            S.LineColour = colours::Red;
            env()->lineColourSwatch()->setColours(colours::Red, colours::Red);
            S.ZoneColour = colours::Green;
            env()->zoneColourSwatch()->setColours(colours::Green, colours::Green);
            env()->fields().ShapeFillFlag = 2;
        }
        for (int c : st.commands) {
            if (c > 0) {
                choose(c);
            } else {
                // The scan moves on without a choice.
                env()->scanState().ScanPosition = i16(-c);
                env()->HighlightCurrentButton();
            }
        }
        // Each state's name is also its golden path under drawing/.
        EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/%1").arg(QString::fromLatin1(st.name))));
    }
}

TEST_F(EnvironmentInventoryTest, AfterAnUndoToAnEarlierDrawing) {
    open(3);
    // A line and a rectangle, each committed with 117, give two actions before the cancel.
    choose(101);
    choose(117);
    choose(103);
    choose(117);
    ASSERT_EQ(S.ActionCount, 2);
    // The undo timeline stub answers 1, and ActionCount then drops from 2 to 1.
    toolDialogs().showUndoTimeline = [] { return 1; };
    auto s = script();
    // 118 is chosen from inside the script, so the Space and Enter queued after it are sent only
    // after the cancel has run.
    s.call([] { choose(118); }).space().enter();
    s.run();
    ASSERT_EQ(S.ActionCount, 1);
    EXPECT_TRUE(matchesGolden(env(), "drawing/after-undo"));
    // Back to the empty drawing: the name of the drawing that was loaded goes too.
    S.ActiveDrawingName = "Casa";
    // Both the state name and its label are set, so the golden shows that going back to an empty
    // drawing clears them.
    env()->drawingNameLabel()->setText("Casa");
    // An answer of 0 takes the count back to 0 actions.
    toolDialogs().showUndoTimeline = [] { return 0; };
    script().call([] { choose(118); }).space().enter().run();
    ASSERT_EQ(S.ActionCount, 0);
    EXPECT_TRUE(matchesGolden(env(), "drawing/after-undo-to-empty"));
}

TEST_F(EnvironmentInventoryTest, AnEditEndedByChiudiInTheAutomaticModes) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        reopen(mode);
        choose(101);
        choose(105);
        ASSERT_EQ(S.ModifyButton, 105);
        int direction = 1;
        // The stub reads direction by reference, so changing it to 5 later in the script changes
        // its next answer.
        toolDialogs().chooseDirection = [&direction] {
            S.ChosenDirection = i16(direction);
            return direction;
        };
        auto s = script();
        // The 1000 ms wait lets the edit repeat before the first golden. After direction becomes 5
        // and Enter is sent, ModifyButton must be 0. A further wait shows where the scan moves
        // next.
        s.advance(1000)
            .call([mode] { EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/mode%1-edit-105-repeating").arg(mode))); })
            .call([&direction] { direction = 5; })
            .enter()
            .call([mode] {
                ASSERT_EQ(S.ModifyButton, 0);
                EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/mode%1-edit-105-ended-by-chiudi").arg(mode)));
            })
            .advance(1000)
            .call([mode] {
                EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/mode%1-edit-105-ended-scan-moved-on").arg(mode)));
            });
        s.run();
    }
}
