/*
 * Drives the direction chooser through scripted key presses, timer advances and clicks, and checks
 * where its cursor starts, which frames show in which colours, what the caption says and what
 * ChooseDirection returns. Each test sets the operating mode and the last chosen direction in the
 * shared state S, then builds a script that opens the chooser through open(). Steps in the middle
 * of the script inspect the chooser through the helpers in the anonymous namespace. The answer is
 * checked once the script has run. The helpers read the topmost form, so they see the chooser only
 * while it is open. Captions are recorded through the tool-command description handler that SetUp
 * installs and TearDown removes.
 */
#include "dialogs/QuadroSceltaDirezione.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "support/AppFixture.h"
#include "dialogs/DialogFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <map>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::kept;
using velpo::test::stepOn;

namespace {

// Null whenever the topmost form is not a chooser, so every helper below has to allow for it.
QuadroSceltaDirezione* chooser() { return qobject_cast<QuadroSceltaDirezione*>(Form::topForm()); }

// The visible frames and their colours, by index.
std::map<int, VbColour> visibleFrames() {
    // Buttons 101 to 105 are the five choices, and a frame counts only while visible, so the map
    // holds just the frames painted at that moment. With no chooser open the map is empty.
    std::map<int, VbColour> shown;
    if (auto* w = chooser())
        for (int i = 101; i <= 105; ++i)
            if (w->frame(i)->isVisible()) shown[i] = w->frame(i)->colour();
    return shown;
}

// Zero stands for "no chooser open", which no button index can be.
int position() { return chooser() ? chooser()->scanState().ScanPosition : 0; }

bool anyDefaultMark() {
    auto* w = chooser();
    // With no chooser this answers true, so EXPECT_FALSE(anyDefaultMark()) also fails when the
    // chooser has gone. A default button on the form or a mark on any one button counts.
    if (!w || w->defaultButton()) return true;
    for (int i = 101; i <= 105; ++i)
        if (w->button(i)->hasDefaultMark()) return true;
    return false;
}

// The descriptions of buttons 101 to 105 in order; LayoutPlacementAndLook checks each against
// QuadroSceltaDirezione::description.
const QString Left = QStringLiteral("Direzione «Sinistra»");
const QString Right = QStringLiteral("Direzione «Destra»");
const QString Up = QStringLiteral("Direzione «Alto»");
const QString Down = QStringLiteral("Direzione «Basso»");
const QString Close = QStringLiteral("Chiudi");

// The descriptions in the order the caption showed them; repeated writes of the same one
// (the opening and the start of the scan both paint) count once.
std::vector<QString> shownInTurn(const std::vector<QString>& writes) {
    // Only neighbouring repeats collapse: {Left, Left, Right, Left} gives {Left, Right, Left}, so
    // a return to an earlier button still shows.
    std::vector<QString> r;
    for (const QString& w : writes)
        if (r.empty() || r.back() != w) r.push_back(w);
    return r;
}

}  // namespace

// answer stays -1 until ChooseDirection returns. captions collects every description written to
// the tool caption, in order.
class DirectionChooserTest : public velpo::test::DialogFixture {
protected:
    void SetUp() override {
        // The switch layout must be in place before any script sends enter() or space(), and the
        // caption recorder before the first opening paints.
        AppFixture::SetUp();
        useTestSwitches();  // Enter selects, Space scans
        // The handler captures this, so TearDown removes it before the fixture it points to is
        // destroyed.
        setToolCommandDescriptionHandler([this](const QString& d) { captions.push_back(d); });
    }
    void TearDown() override {
        setToolCommandDescriptionHandler(nullptr);
        AppFixture::TearDown();
    }
    // The script's later steps run while ChooseDirection is still waiting, so answer is stored
    // only once the chooser has closed.
    std::function<void()> open() {
        return [this] { answer = ChooseDirection(); };
    }
    void setMode(int mode) { S.OperatingMode = std::int16_t(mode); }

    int answer = -1;
    std::vector<QString> captions;
};

TEST_F(DirectionChooserTest, OpeningPutsTheCursorOnTheLastChoiceByModeAndMarksNoDefault) {
    struct Case {
        int mode, last;
        int first;
        std::map<int, VbColour> frames;
    };
    // Each case gives the mode, the last direction stored in S.ChosenDirection, the button the
    // cursor must start on and the frames shown. Example: mode 1 with last 3 starts on 103, framed
    // magenta because the cursor sits on the last value. Mode 3 with last 5 starts on 101, framed
    // green.
    const Case cases[] = {
        // The first opening of a run: "Sinistra", no value mark.
        {1, 0, 101, {{101, colours::Green}}},
        {3, 0, 101, {{101, colours::Green}}},
        {4, 0, 101, {{101, colours::Green}}},
        // The last direction: the cursor on it, framed magenta.
        {1, 3, 103, {{103, colours::Magenta}}},
        {2, 3, 103, {{103, colours::Magenta}}},
        {3, 3, 103, {{103, colours::Magenta}}},
        // After "Chiudi": on "Chiudi" where the scan runs by itself, on "Sinistra" in mode 3.
        {1, 5, 105, {{105, colours::Green}}},
        {2, 5, 105, {{105, colours::Green}}},
        {3, 5, 101, {{101, colours::Green}}},
        // Mode 4 starts on "Sinistra"; the mark of the last direction shows once the cursor
        // has passed over it.
        {4, 2, 101, {{101, colours::Green}}},
        // Every direction, at both ends of the range, in each mode that starts on it.
        {3, 4, 104, {{104, colours::Magenta}}},
        {3, 1, 101, {{101, colours::Magenta}}},
        {1, 4, 104, {{104, colours::Magenta}}},
        {2, 1, 101, {{101, colours::Magenta}}},
        {4, 5, 101, {{101, colours::Green}}},
        // Beyond the five answers: the first button, no mark.
        {1, 6, 101, {{101, colours::Green}}},
        {3, 6, 101, {{101, colours::Green}}},
        {2, -1, 101, {{101, colours::Green}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", last " << c.last);
        setMode(c.mode);
        S.ChosenDirection = std::int16_t(c.last);
        // Cleared per case so captions.back() is the opening of this case alone.
        captions.clear();
        auto s = script();
        s.call(open()).call([&] {
            ASSERT_TRUE(chooser());
            EXPECT_EQ(position(), c.first);
            EXPECT_EQ(visibleFrames(), c.frames);
            EXPECT_FALSE(anyDefaultMark());
            EXPECT_EQ(chooser()->cursor().shape(), Qt::BitmapCursor);
            // Only modes 1 and 2 start the automatic scan when the chooser opens.
            EXPECT_EQ(chooser()->scanState().ScanRunning, c.mode <= 2 ? 1 : 0);
            ASSERT_FALSE(captions.empty());
            // The last caption written at opening names the button the cursor starts on.
            EXPECT_EQ(captions.back(), QuadroSceltaDirezione::description(c.first));
        });
        s.enter().run();  // Enter selects in every mode
        // Buttons 101 to 105 answer 1 to 5: a start on 103 followed by Enter gives 3. Each case
        // has to close the chooser before the next one opens.
        EXPECT_EQ(answer, c.first - 100);
        EXPECT_EQ(Form::topForm(), nullptr);
    }
}

TEST_F(DirectionChooserTest, AfterAnEditEndedWithChiudiTheNextEditStartsOnChiudiWhereTheScanRunsByItself) {
    install();
    for (int mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // Each mode gets a fresh run with its own databases, so the direction chosen in one mode
        // cannot carry over into the other.
        startAnotherRun();
        openDatabases();
        useSwitches({.select = 1, .latencyMs = 1000});
        setMode(mode);
        openEnvironment();
        ASSERT_TRUE(AmbienteDisegno::instance());
        S.ChosenDirection = 0;
        auto* env = AmbienteDisegno::instance();
        auto s = script();
        s.call([env] {
             env->TastoDisegno_Click(101);  // a line, reshaped by "Modifica Fine Linea"
             env->TastoDisegno_Click(106);
         })
            .call([] {
                ASSERT_TRUE(chooser());
                // With S.ChosenDirection reset to 0, the first opening starts on "Sinistra".
                EXPECT_EQ(position(), 101);
                // "Destra": the only step of the reshaped end that moves it.
                chooser()->Click(102);
            })
            .advance(1000)
            .enter()  // the select switch pauses the steps: the chooser asks again
            .call([] {
                ASSERT_TRUE(chooser());
                // The chooser reopens on the direction just chosen.
                EXPECT_EQ(position(), 102);
                chooser()->Click(105);
            })
            .call([env] {
                // "Chiudi" ends the edit, so no modify command is left pending.
                EXPECT_EQ(S.ModifyButton, 0);
                env->TastoDisegno_Click(106);
            })
            .call([] {
                ASSERT_TRUE(chooser());
                // The last answer was "Chiudi" in a mode whose scan runs by itself, so the cursor
                // starts on "Chiudi" and not on "Sinistra".
                EXPECT_EQ(position(), 105);
                EXPECT_EQ(visibleFrames(), (std::map<int, VbColour>{{105, colours::Green}}));
                chooser()->Click(105);
            })
            .enter()  // no step waits after "Chiudi" at the first opening: the select switch asks again
            .call([] {
                ASSERT_TRUE(chooser());
                chooser()->Click(105);
            })
            .run();
        EXPECT_EQ(S.ModifyButton, 0);
        // Only the single "Destra" moved the end, by 50. Neither "Chiudi" changed it.
        EXPECT_EQ(env->fields().NewElement.XFine, 8572 + 50);  // the one step to the right
    }
}

TEST_F(DirectionChooserTest, ValueMarkStaysBlueWhileTheCursorMovesAndCaptionFollowsTheCursor) {
    setMode(3);
    // Mode 3 with last 3: the cursor opens on "Alto", framed magenta as in the opening cases.
    S.ChosenDirection = 3;
    auto s = script();
    s.call(open())
        .space()
        .call([] {
            EXPECT_EQ(position(), 104);
            // After one Space the cursor frame is green on 104, and the value mark of 103 turns
            // blue beside it.
            EXPECT_EQ(visibleFrames(), (std::map<int, VbColour>{{103, colours::Blue}, {104, colours::Green}}));
            EXPECT_FALSE(anyDefaultMark());
        })
        .space()
        .space()  // "Chiudi" wraps to "Sinistra"
        .call([] {
            EXPECT_EQ(visibleFrames(), (std::map<int, VbColour>{{101, colours::Green}, {103, colours::Blue}}));
        })
        .space()
        .space()
        .call([] { EXPECT_EQ(visibleFrames(), (std::map<int, VbColour>{{103, colours::Magenta}})); })
        .enter()
        .run();
    EXPECT_EQ(answer, 3);
    // Trace: opening on 103 (Up), then the Spaces pass 104, 105, 101, 102 and 103, one caption
    // each, with no repeats to collapse.
    EXPECT_EQ(captions, (std::vector<QString>{Up, Down, Close, Left, Right, Up}));
}

TEST_F(DirectionChooserTest, AutomaticScanShowsOneFrameAtATimeWithoutAValueMark) {
    setMode(1);
    auto s = script();
    s.call(open());
    // The scan wraps: after "Chiudi" (105) it comes back to 101.
    for (int expected : {102, 103, 104, 105, 101}) {
        // At 999 ms the cursor still sits on the previous button; it moves only at the full 1000
        // ms.
        s.advance(999).call([expected] { EXPECT_EQ(position(), expected == 101 ? 105 : expected - 1); });
        s.advance(1).call([expected] {
            EXPECT_EQ(position(), expected);
            EXPECT_EQ(visibleFrames(), (std::map<int, VbColour>{{expected, colours::Green}}));
        });
    }
    s.enter().run();
    EXPECT_EQ(answer, 1);
    // Both the opening and the start of the scan write "Sinistra", so the raw list starts with a
    // repeat that shownInTurn collapses.
    EXPECT_EQ(shownInTurn(captions), (std::vector<QString>{Left, Right, Up, Down, Close, Left}));
}

TEST_F(DirectionChooserTest, EveryChoiceBySwitchInModesOneThreeAndFour) {
    for (int mode : {1, 3, 4}) {
        for (int target = 1; target <= 5; ++target) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", choice " << target);
            setMode(mode);
            S.ChosenDirection = 0;
            auto s = script();
            s.call(open());
            // Mode 1 waits one scan period per step, mode 3 presses the scan switch and mode 4
            // presses Right. Example: mode 3 with target 4 gives three Spaces, so the cursor
            // reaches 104 and Enter answers 4.
            for (int step = 1; step < target; ++step) {
                if (mode == 1) s.advance(1000);
                else if (mode == 3) s.space();
                else s.key(Qt::Key_Right);
            }
            s.call([target] { EXPECT_EQ(position(), 100 + target); }).enter().run();
            EXPECT_EQ(answer, target);
            // The answer is also stored as the last direction for the next opening.
            EXPECT_EQ(S.ChosenDirection, target);
            EXPECT_EQ(Form::topForm(), nullptr);
        }
    }
}

TEST_F(DirectionChooserTest, ModeFourArrowsWrapAndSpaceDoesNothing) {
    setMode(4);
    S.ChosenDirection = 0;
    auto s = script();
    // Mode 4 starts on 101: Left wraps back to 105, Down goes forward and wraps to 101, and Up
    // steps back to 105. Space does not move the cursor, so the answer is 5.
    s.call(open())
        .key(Qt::Key_Left)
        .call([] { EXPECT_EQ(position(), 105); })
        .key(Qt::Key_Down)
        .call([] { EXPECT_EQ(position(), 101); })
        .key(Qt::Key_Up)
        .space()
        .call([] {
            ASSERT_TRUE(chooser());
            EXPECT_EQ(position(), 105);
            EXPECT_FALSE(anyDefaultMark());
        })
        .enter()
        .run();
    EXPECT_EQ(answer, 5);
}

TEST_F(DirectionChooserTest, ModeTwoScanSwitchReversesAndSpaceCanBeTheSelectSwitch) {
    setMode(2);
    // Select switch 2 makes Space the select switch and Enter the scan switch.
    useSwitches({.select = 2});
    S.ChosenDirection = 2;
    auto s = script();
    // Starting on 102 (last 2), Enter reverses the scan. After 1000 ms the cursor is on 101 with
    // the blue mark on 102, and after another 1000 ms it has wrapped backwards to 105. Space then
    // selects 5.
    s.call(open())
        .enter()  // the scan switch: backward
        .advance(1000)
        .call([] {
            EXPECT_EQ(position(), 101);
            EXPECT_EQ(visibleFrames(), (std::map<int, VbColour>{{101, colours::Green}, {102, colours::Blue}}));
        })
        .advance(1000)
        .call([] { EXPECT_EQ(position(), 105); })
        .space()
        .run();
    EXPECT_EQ(answer, 5);
}

TEST_F(DirectionChooserTest, OtherKeysDoNothingAndThereAreNoQuickKeys) {
    for (int mode : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        setMode(mode);
        S.ChosenDirection = 4;
        // No time is advanced in this script, so in mode 1 the cursor stays on 104, where both
        // modes open with last 4.
        auto s = script();
        s.call(open());
        for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Escape, Qt::Key_A, Qt::Key_F6,
                      Qt::Key_F12, Qt::Key_F4})
            s.key(k);
        s.key(Qt::Key_Return, Qt::ShiftModifier);  // a held Shift changes nothing
        s.run();
        EXPECT_EQ(answer, 4);
        // Function keys and letters change neither the operating mode nor the select key.
        EXPECT_EQ(S.OperatingMode, mode);
        EXPECT_EQ(S.SelectKey, 1);
    }
    // Where Enter is the scan switch in mode 3 it moves the cursor and chooses nothing.
    setMode(3);
    useSwitches({.select = 2});
    S.ChosenDirection = 0;
    auto s = script();
    // In mode 3 with Enter as the scan switch, Enter moves 101 to 102 and Space selects it.
    s.call(open()).enter().call([] { EXPECT_EQ(position(), 102); }).space().run();
    EXPECT_EQ(answer, 2);
}

TEST_F(DirectionChooserTest, ClickingAButtonChooses) {
    setMode(3);
    auto s = script();
    // A mouse click chooses in mode 3 as well, with no switch involved.
    s.call(open()).call([] { chooser()->button(104)->click(); }).run();
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(Form::topForm(), nullptr);
}

TEST_F(DirectionChooserTest, LayoutPlacementAndLook) {
    setMode(1);
    S.ChosenDirection = 2;
    auto s = script();
    s.call(open())
        .advance(1000)  // cursor on "Alto", the mark of "Destra" blue beside it
        .call([this] {
            auto* w = chooser();
            ASSERT_TRUE(w);
            // 3975 x 780 twips at 15 twips a pixel, centred on the screen.
            EXPECT_EQ(w->clientArea()->size(), QSize(265, 52));
            // The window is one pixel larger than the client area on each side.
            EXPECT_EQ(w->size(), QSize(267, 54));  // no caption: a thin border only
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            // Centred within one pixel, allowing for halves in odd sizes.
            EXPECT_LE((w->geometry().center() - screen.center()).manhattanLength(), 1);
            EXPECT_EQ(w->backColour(), colours::LightGrey);
            const char* pictures[] = {"dir-left", "dir-right", "dir-up", "dir-down", "dir-close"};
            const QString texts[] = {Left, Right, Up, Down, Close};
            for (int i = 101; i <= 105; ++i) {
                const int k = i - 101;
                // The buttons repeat every 53 pixels: for 103, k is 2, so the button starts at 3 +
                // 106 = 109 and its frame at 106.
                EXPECT_EQ(w->button(i)->geometry(), QRect(3 + 53 * k, 5, 47, 44));
                EXPECT_EQ(w->frame(i)->geometry(), QRect(53 * k, 2, 53, 50));
                EXPECT_EQ(w->button(i)->picturePath(), QStringLiteral(":/pictures/%1.svg").arg(pictures[k]));
                EXPECT_TRUE(w->button(i)->caption().isEmpty());
                EXPECT_EQ(QuadroSceltaDirezione::description(i), texts[k]);
            }
            // Indexes outside 101 to 105 have no description.
            EXPECT_EQ(QuadroSceltaDirezione::description(100), QString());
            EXPECT_EQ(QuadroSceltaDirezione::description(106), QString());
            const QImage img = snapshot(w, "direction-chooser");
            const QRect up = test::placeInWindow(w->button(103));
            const QRect right = test::placeInWindow(w->button(102));
            // Two pixels left of a button lie inside its frame. Here the cursor on 103 is green,
            // the value mark on 102 is blue, and 101 has no frame, so the background grey shows.
            EXPECT_EQ(img.pixelColor(up.left() - 2, up.center().y()), QColor(0, 255, 0));
            EXPECT_EQ(img.pixelColor(right.left() - 2, right.center().y()), QColor(0, 0, 255));
            const QRect left = test::placeInWindow(w->button(101));
            EXPECT_EQ(img.pixelColor(left.left() - 2, left.center().y()), QColor(192, 192, 192));
            // The black focus strip along the top, inside the black border.
            EXPECT_EQ(img.pixelColor(100, 0), QColor(0, 0, 0));
            EXPECT_EQ(img.pixelColor(100, 1), QColor(0, 0, 0));
            EXPECT_EQ(img.pixelColor(0, 27), QColor(0, 0, 0));
        })
        .enter()
        .run();
    // One scan step from the last direction 102 put the cursor on 103, so Enter answers 3.
    EXPECT_EQ(answer, 3);
}

TEST_F(DirectionChooserTest, DirectionChooserInEachModeAtEachButton) {
    keepEachButtonInEachMode<QuadroSceltaDirezione>(
        [] {
            // Every opening starts from no last direction.
            S.ChosenDirection = 0;
            toolDialogs().chooseDirection();
        },
        QStringLiteral("direction"));
}

TEST_F(DirectionChooserTest, DirectionChooserOpensOnTheLastDirectionMarked) {
    // The last direction chosen, framed in its own colour; after "Chiudi" and beyond, as the
    // mode starts.
    for (int mode = 1; mode <= 4; ++mode) {
        begin(mode);
        for (int last = 1; last <= 6; ++last) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " last " << last);
            auto s = script();
            s.call([last] {
                // Values 1 to 5 are the directions and "Chiudi"; 6 lies beyond them, so each mode
                // is seen opening on every case of the table above.
                S.ChosenDirection = i16(last);
                toolDialogs().chooseDirection();
            });
            s.call(kept<QuadroSceltaDirezione>(QStringLiteral("direction-mode%1-after%2").arg(mode).arg(last)));
            // Closing through "Chiudi" before the next opening keeps one chooser on screen at a
            // time.
            s.call([] { findForm<QuadroSceltaDirezione>()->Click(QuadroSceltaDirezione::CloseButton); });
            s.run();
        }
    }
}

// Where the chooser stands on the 1024 x 768 screen, its frame included, opened over the
// environment: in the middle of the screen.
TEST_F(DirectionChooserTest, StandsWhereItsOpenerPutsIt) {
    // The 267 x 54 window on the 1024 x 768 screen: (1024 - 267) / 2 = 378.5 gives 378, and (768 -
    // 54) / 2 = 357.
    expectStandsAt({[] { toolDialogs().chooseDirection(); }}, QRect(378, 357, 267, 54));
}
