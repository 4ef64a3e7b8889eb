// The colour chooser, the flip chooser and the environment's commands 115, 116, 123, 126, 127.
#include "dialogs/ObjectCommands.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/EditSteps.h"
#include "drawing/Selection.h"
#include "drawing/ToolDialogs.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"
#include "support/QStringPrinting.h"

#include <QGuiApplication>
#include <QScreen>

using namespace velpo;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

// Casts the topmost open form to T. The result is null when no form is open or when the form on
// top is of another type, so a covering notice hides the chooser beneath it.
template <class T>
T* top() {
    return qobject_cast<T*>(Form::topForm());
}
// Null while the information notice covers the chooser. Tests therefore assert this again after
// the notice's OK before they read the chooser's state.
QuadroSceltaColore1* colours_() { return top<QuadroSceltaColore1>(); }
QuadroSceltaRibaltamenti* flips() { return top<QuadroSceltaRibaltamenti>(); }
// The environment's single instance. Only tests that call openEnvironment make use of it.
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

// The scan position of a W on top, or 0 when none is on top. That way a comparison against a
// button number between 101 and 124 fails instead of dereferencing null.
template <class W>
int position() {
    auto* w = top<W>();
    return w ? w->scanState().ScanPosition : 0;
}

// The visible highlight frames of the window on top.
template <class W>
std::vector<int> shownFrames() {
    // Collects every visible highlight frame from firstIndex to lastIndex inclusive. The tests
    // expect exactly one entry, the scan position, so a stale frame left shown also fails.
    std::vector<int> shown;
    if (auto* w = top<W>())
        for (int i = w->firstIndex(); i <= w->lastIndex(); ++i)
            if (w->frame(i)->isVisible()) shown.push_back(i);
    return shown;
}

// Replaces the active object with the given actions. Tests read them back from index 1, and
// ObjectMode 1 marks an object as present; the delete and flip refusals use 0 for "no active
// object".
void setObject(std::vector<DrawingAction> actions) {
    S.ActiveObjectActionCount = i16(actions.size());
    redim(S.ActiveObjectActions, 0);
    for (auto& a : actions) S.ActiveObjectActions.push_back(a);
    S.ObjectMode = 1;
}

// Replaces the whole drawing. Every stored action gets line width 1, so a test comparing an
// ActionList entry with its own action must set SpessLinea to 1 too, as the flip command test
// does.
void setDrawing(std::vector<DrawingAction> actions) {
    S.ActionCount = i32(actions.size());
    redim(S.ActionList, 0);
    for (auto& a : actions) {
        a.SpessLinea = 1;
        S.ActionList.push_back(a);
    }
}

// The colour chooser's palette, buttons 101 to 122, as red + 256 x green + 65536 x blue.
constexpr VbColour ThePalette[] = {
    0xFFFFFF,  // 101 white
    0x00FFFF,  // 102 light yellow
    0xFF00FF,  // 103 light magenta
    0x0000FF,  // 104 light red
    0xFFFF00,  // 105 light cyan
    0x00FF00,  // 106 light green
    0xFF0000,  // 107 light blue
    0x808080,  // 108 grey
    0x008080,  // 109 dark yellow
    0x800080,  // 110 magenta
    0x000080,  // 111 red
    0x808000,  // 112 cyan
    0x008000,  // 113 green
    0x800000,  // 114 blue
    0x000000,  // 115 black
    0x004080,  // 116 brown
    0x000040,  // 117 dark brown
    0x0080FF,  // 118 orange
    0x4080FF,  // 119 light orange
    0xA6A6FF,  // 120 pink
    0x8888FF,  // 121 salmon
    0xA7F25B,  // 122 mint green
};
// Valid only for 101 to 122, the 22 entries. For example, paletteOf(118) reads ThePalette[17],
// 0x0080FF. The picture buttons 123 and 124 have no entry.
VbColour paletteOf(int button) { return ThePalette[button - 101]; }

// Reads the colour the environment's fill swatch actually paints and converts it back to a
// VbColour. The tests compare it with ZoneColour to see that the choice reached the screen.
VbColour swatchColour() { return fromQColor(env()->zoneColourSwatch()->palette().color(QPalette::Window)); }

}  // namespace

// Each chooser test drives a modal window through a script of keys, time advances and calls. The
// answer is read after run() returns, once the window is gone.
class ColourFlipObjectTest : public velpo::test::AppFixture {
protected:
    // The fixed switches and latency make scripted key presses and 1000 ms advances land on
    // predictable buttons in every mode.
    void SetUp() override {
        AppFixture::SetUp();
        S.SelectKey = 1;  // Enter selects, Space scans
        S.ScanKey = 2;
        S.ScanInversionMode = 1;
        // Matches the advance(1000) steps used throughout, so that each advance moves an automatic
        // scan by exactly one button.
        S.ScanLatencyMs = 1000;
        // Index 4 holds the information button's notice, which the tests compare with MessageText
        // once the notice is open.
        redim(S.MessageTable, 12);
        S.MessageTable[4] = QStringLiteral("Il presente Tasto NON è attualmente operativo!");
        registerColourFlipObjectCommands();
        // Any request for a direction answers 5 at once and opens no window, so no command under
        // test waits on it.
        toolDialogs().chooseDirection = [] {
            S.ChosenDirection = 5;
            return 5;
        };
        // Collects each command description in order. The flip chooser tests check both the first
        // one, shown on opening, and the last one, the choice.
        setToolCommandDescriptionHandler([this](const QString& d) { captions.push_back(d); });
    }
    // The handler is cleared before the base teardown because its lambda captures this fixture.
    void TearDown() override {
        setToolCommandDescriptionHandler(nullptr);
        AppFixture::TearDown();
    }
    void setMode(int mode) { S.OperatingMode = i16(mode); }
    // The drawing environment, open in a mode, over a fresh installation.
    void openEnvironment(int mode) {
        install();
        openDatabases();
        setMode(mode);
        AppFixture::openEnvironment();
        ASSERT_TRUE(env());
    }
    // A deferred script step. ChosenColour is set first because the chooser opens on the button of
    // that colour, and the answer is stored only once the modal call returns.
    std::function<void()> chooseColour(VbColour current) {
        return [this, current] {
            S.ChosenColour = current;
            colourAnswer = ChooseColour();
        };
    }
    std::function<void()> chooseFlip() {
        return [this] { flipAnswer = ChooseFlip(); };
    }
    // Takes the actions inside a rectangle of the drawing as the active object.
    void select(int left, int top, int right, int bottom) {
        // The two empty callbacks let the rectangle selection run without any further effect. The
        // ASSERT fails when the selection is refused.
        ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, left, top, right, bottom, {[] {}, [] {}}));
    }

    std::vector<QString> captions;
    // -2 can never be a real answer: it differs from the cancel's -1 and from black's 0, so a
    // chooser that never returned stays visible.
    int colourAnswer = -2;
    int flipAnswer = -2;
};

// ---- Colour chooser

TEST_F(ColourFlipObjectTest, ColourChooserStartsOnTheCurrentColourAndReturnsWhatIsChosen) {
    struct Case {
        VbColour current;
        int start;
    };
    // Black maps to 101 and not to button 115, and any colour outside the palette, -1 included,
    // also maps to 101.
    const Case cases[] = {
        {0x0080FF, 118}, {0xFFFFFF, 101}, {0xA7F25B, 122}, {0x808080, 108},
        {0x000000, 101},  // black is not searched for
        {-1, 101},        {0x123456, 101},
        {0xC0C0C0, 101},  // the window's own grey is no colour of the palette
    };
    // In mode 3 nothing scans by itself: ScanRunning stays 0, and the start button is also the
    // default button.
    setMode(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.current);
        auto s = script();
        // The lambda captures c by reference. This holds because run() finishes inside the same
        // loop iteration.
        s.call(chooseColour(c.current)).call([&] {
            ASSERT_TRUE(colours_());
            EXPECT_EQ(position<QuadroSceltaColore1>(), c.start);
            EXPECT_EQ(shownFrames<QuadroSceltaColore1>(), std::vector<int>{c.start});
            EXPECT_EQ(colours_()->defaultButton(), colours_()->button(c.start));
            EXPECT_EQ(colours_()->scanState().ScanRunning, 0);
        });
        s.enter().run();
        EXPECT_EQ(colourAnswer, paletteOf(c.start));
        // After Enter the chooser has closed, so no form remains on top.
        EXPECT_EQ(Form::topForm(), nullptr);
    }
    // Black is chosen as 0, which is not the cancel's -1.
    auto s = script();
    // 0x808000 is cyan at 112. Three Space presses step 112 to 113, 114 and then 115, which is
    // black.
    s.call(chooseColour(0x808000)).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 112); });
    for (int i = 0; i < 3; ++i) s.space();
    s.enter().run();
    // The answer 0 equals ThePalette[14], the entry for 115.
    EXPECT_EQ(colourAnswer, 0);
    // The colour chooser writes nothing into the environment's caption.
    EXPECT_TRUE(captions.empty());
}

// In mode 1 the scan runs on its own. Each 1000 ms advance moves one button, and Enter selects
// wherever the scan stands.
TEST_F(ColourFlipObjectTest, ColourChooserScansAllTwentyFourButtonsAndCancels) {
    setMode(1);
    auto s = script();
    s.call(chooseColour(0xA7F25B));  // 122
    s.call([] { EXPECT_EQ(colours_()->scanState().ScanRunning, 1); });
    s.advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 123); });
    s.advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 124); });
    // Three advances from 122 pass 123 and 124, then wrap back to 101: all 24 buttons, picture
    // buttons included, are in the ring.
    s.advance(1000).call([] {
        EXPECT_EQ(position<QuadroSceltaColore1>(), 101);
        EXPECT_EQ(shownFrames<QuadroSceltaColore1>(), std::vector<int>{101});
        EXPECT_EQ(colours_()->defaultButton(), nullptr);  // no mark where the scan moves by itself
    });
    // From 101, 23 more steps reach 101 + 23 = 124, the cancel button.
    s.advance(23 * 1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 124); });
    s.enter().run();
    // Cancel answers -1 and also writes -1 into ChosenColour.
    EXPECT_EQ(colourAnswer, -1);
    EXPECT_EQ(S.ChosenColour, -1);
    EXPECT_EQ(Form::topForm(), nullptr);
}

TEST_F(ColourFlipObjectTest, ColourChooserInformationButtonShowsItsNoticeAndStaysOpen) {
    for (int mode : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        setMode(mode);
        const int beeps = beepCount();
        auto s = script();
        // One step from mint green reaches 123, the information button: by the timer in mode 1, or
        // by Space in mode 3.
        s.call(chooseColour(0xA7F25B));  // 122
        if (mode == 1) s.advance(1000);
        else s.space();
        // Enter on 123 opens the notice with MessageTable[4] as kind 1, and at least one beep has
        // sounded.
        s.enter()
            .call([beeps] {
                ASSERT_TRUE(top<QuadroMessaggi>());
                EXPECT_EQ(S.MessageText, S.MessageTable[4]);
                EXPECT_EQ(S.MessageKind, 1);
                EXPECT_GE(beepCount(), beeps + 1);
            })
            .enter()  // OK
            .call([mode] {
                ASSERT_TRUE(colours_());
                EXPECT_EQ(position<QuadroSceltaColore1>(), 123);
                EXPECT_EQ(shownFrames<QuadroSceltaColore1>(), std::vector<int>{123});
                // After OK the chooser is back at 123 with only that frame shown. The scan runs
                // again in mode 1 and stays stopped in mode 3.
                EXPECT_EQ(colours_()->scanState().ScanRunning, mode == 1 ? 1 : 0);
            });
        if (mode == 1) s.advance(1000);
        else s.space();
        // One more step reaches 124, so Enter cancels with -1.
        s.enter().run();
        EXPECT_EQ(colourAnswer, -1);
    }
}

// The cases show the grid's rows: 101 to 108, 109 to 116, and 117 to 124. Right and Left wrap
// within a row, while Up and Down move by 8 and wrap between the first and last rows.
TEST_F(ColourFlipObjectTest, ColourChooserModeFourArrowsMoveOnTheGrid) {
    struct Case {
        VbColour current;  // puts the cursor on its button
        int key;
        int to;
    };
    const Case cases[] = {
        {0x808080, Qt::Key_Right, 101},  // 108: wraps within the first row
        {0x008080, Qt::Key_Left, 116},   // 109: wraps within the second row
        {0xA6A6FF, Qt::Key_Down, 104},   // 120: from the last row to the first
        {0xFF00FF, Qt::Key_Up, 119},     // 103: from the first row to the last
        {0x0080FF, Qt::Key_Right, 119},
        {0xFFFF00, Qt::Key_Down, 113},   // 105
    };
    setMode(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.current << std::dec << " key " << c.key);
        auto s = script();
        s.call(chooseColour(c.current)).key(c.key).call([&] {
            EXPECT_EQ(position<QuadroSceltaColore1>(), c.to);
            // In mode 4 the default-button mark follows the cursor.
            EXPECT_EQ(colours_()->defaultButton(), colours_()->button(c.to));
        });
        s.space().call([&] { EXPECT_EQ(position<QuadroSceltaColore1>(), c.to); });  // Space means nothing
        s.enter().run();
        EXPECT_EQ(colourAnswer, paletteOf(c.to));
    }
    // The arrows reach the two picture buttons of the last row.
    auto s = script();
    // 108 Up becomes 108 + 16 = 124. Left then goes to 123 and Right back to 124, the cancel
    // button, so the answer is -1.
    s.call(chooseColour(0x808080)).key(Qt::Key_Up).key(Qt::Key_Left).key(Qt::Key_Right);
    s.call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 124); }).enter().run();
    EXPECT_EQ(colourAnswer, -1);
}

TEST_F(ColourFlipObjectTest, ColourChooserModeThreeWithEnterAsTheScanSwitch) {
    setMode(3);
    // Swapping the switches makes Enter scan and Space select. Two Enter presses step 101 to 102
    // and then 103, and Space chooses light magenta at 103.
    S.SelectKey = 2;
    S.ScanKey = 1;
    auto s = script();
    s.call(chooseColour(0xFFFFFF))
        .enter()
        .enter()
        .call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 103); })
        .space()
        .run();
    EXPECT_EQ(colourAnswer, 0xFF00FF);
}

TEST_F(ColourFlipObjectTest, ColourChooserLayoutAndLook) {
    setMode(3);
    auto s = script();
    // 0x0000FF is light red at 104, so frame 104 is the green frame checked below.
    s.call(chooseColour(0x0000FF))
        .call([this] {
            auto* w = colours_();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->clientArea()->size(), QSize(395, 146));
            EXPECT_EQ(w->size(), QSize(401, 171));  // with its caption bar and border
            EXPECT_EQ(w->windowTitle(), "Programma «VELPO»  -  Scelta Colore");
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            // Centred on the primary screen to within one pixel.
            EXPECT_LE((w->geometry().center() - screen.center()).manhattanLength(), 1);
            // The grid spacing follows from the two corners: (348 - 5) / 7 = 49 across and (101 -
            // 5) / 2 = 48 down. Frame 104 starts 3 pixels left of and above its button, at 5 + 3 ×
            // 49 - 3 = 149 and 5 - 3 = 2.
            EXPECT_EQ(w->button(101)->geometry(), QRect(5, 5, 42, 42));
            EXPECT_EQ(w->button(124)->geometry(), QRect(348, 101, 42, 42));
            EXPECT_EQ(w->frame(104)->geometry(), QRect(149, 2, 49, 48));
            EXPECT_EQ(w->button(123)->picturePath(), ":/pictures/colour-info.svg");
            EXPECT_EQ(w->button(124)->picturePath(), ":/pictures/colour-cancel.svg");
            const QImage img = snapshot(w, "colour-chooser");
            for (int i = 101; i <= 122; ++i) {
                EXPECT_EQ(w->button(i)->backColour(), paletteOf(i)) << i;
                // Each button's centre, placed in window coordinates, must paint its own palette
                // colour in the snapshot.
                const QPoint c = test::placeInWindow(w->button(i)).center();
                EXPECT_EQ(velpo::test::pixelAt(img, c.x(), c.y()), paletteOf(i)) << i;
            }
            // The green frame around the current colour's button (104), and the black strip.
            const QRect b = test::placeInWindow(w->button(104));
            // Two pixels left of the button's edge lies inside its highlight frame.
            EXPECT_EQ(velpo::test::pixelAt(img, b.left() - 2, b.center().y()), colours::Green);
            const QPoint client = w->clientArea()->pos();
            EXPECT_EQ(velpo::test::pixelAt(img, client.x() + 100, client.y()), colours::Black);
            EXPECT_TRUE(test::captionShows(img, w, "Programma «VELPO»  -  Scelta Colore"));
        })
        .key(Qt::Key_Space)
        .enter()
        .run();
    EXPECT_EQ(colourAnswer, 0xFFFF00);
}

// ---- Flip chooser

TEST_F(ColourFlipObjectTest, FlipChooserAlwaysStartsOnTheRightAxisAndReturnsTheChoice) {
    // These are the descriptions of buttons 101 to 105 in order. An answer n is button 100 + n.
    const QString names[] = {"Ribalta per Asse Destro", "Ribalta per Asse Sinistro", "Ribalta per Asse Inferiore",
                             "Ribalta per Asse Superiore", "Chiudi"};
    for (int mode : {1, 3, 4}) {
        for (int target = 1; target <= 5; ++target) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", choice " << target);
            setMode(mode);
            // With ChosenFlip at 4 the chooser still opens on 101, showing that the previous
            // choice is ignored.
            S.ChosenFlip = 4;  // the last choice is not preselected
            captions.clear();
            auto s = script();
            s.call(chooseFlip()).call([mode] {
                ASSERT_TRUE(flips());
                EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 101);
                EXPECT_EQ(flips()->scanState().ScanRunning, mode == 1 ? 1 : 0);
                // Only modes 3 and 4 mark a default button; in mode 1 the scan runs instead.
                EXPECT_EQ(flips()->defaultButton(), mode >= 3 ? flips()->button(101) : nullptr);
            });
            // target - 1 steps reach button 100 + target: by the timer in mode 1, Space in mode 3,
            // and Down in mode 4.
            for (int step = 1; step < target; ++step) {
                if (mode == 1) s.advance(1000);
                else if (mode == 3) s.space();
                else s.key(Qt::Key_Down);
            }
            s.call([target] { EXPECT_EQ(shownFrames<QuadroSceltaRibaltamenti>(), std::vector<int>{100 + target}); });
            s.enter().run();
            // The answer is also written into ChosenFlip. For example, target 5, "Chiudi", answers
            // 5.
            EXPECT_EQ(flipAnswer, target);
            EXPECT_EQ(S.ChosenFlip, target);
            EXPECT_EQ(Form::topForm(), nullptr);
            ASSERT_FALSE(captions.empty());
            // The first caption comes from 101 at opening, and the last from the chosen button.
            EXPECT_EQ(captions.back(), names[target - 1]);
            EXPECT_EQ(captions.front(), names[0]);
        }
    }
}

TEST_F(ColourFlipObjectTest, FlipChooserWrapsAndEnterAsModeThreeScanSwitchMoves) {
    setMode(4);
    auto s = script();
    // In mode 4, Up from 101 wraps to 105 and Down wraps back. Left also steps backwards, 101 to
    // 105 and then 104, so the answer is 4.
    s.call(chooseFlip())
        .key(Qt::Key_Up)
        .call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 105); })
        .key(Qt::Key_Down)
        .call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 101); })
        .key(Qt::Key_Left)
        .key(Qt::Key_Left)
        .enter()
        .run();
    EXPECT_EQ(flipAnswer, 4);
    setMode(3);
    S.SelectKey = 2;
    S.ScanKey = 1;
    auto t = script();
    // With the switches swapped, two Enter presses reach 103 and Space chooses it.
    t.call(chooseFlip()).enter().enter().call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 103); }).space().run();
    EXPECT_EQ(flipAnswer, 3);
}

TEST_F(ColourFlipObjectTest, FlipChooserStandsBesideButton121AtTheRightEndOfTheCanvas) {
    // The chooser's place depends on the open environment's canvas and frame 121.
    openEnvironment(3);
    auto s = script();
    s.call(chooseFlip())
        .call([this] {
            auto* w = flips();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->clientArea()->size(), QSize(53, 252));
            EXPECT_EQ(w->size(), QSize(55, 254));  // no caption: a thin border only
            EXPECT_FALSE(w->hasCaptionBar());
            // The window's outer frame is placed on the screen by the environment's client
            // places: the canvas's width less 795 twips across, 260 twips below frame 121.
            EXPECT_EQ(w->geometry().left(), env()->canvas()->width() - 53);
            EXPECT_EQ(w->geometry().top() - env()->frame(121)->y(), 17);
            EXPECT_EQ(w->pos(), QPoint(890, 110));
            EXPECT_EQ(w->button(103)->geometry(), QRect(3, 105, 47, 44));
            EXPECT_EQ(w->frame(105)->geometry(), QRect(0, 202, 53, 50));
            // The caption of the environment shows the chooser's highlighted description.
            EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Ribalta per Asse Destro »");
            EXPECT_TRUE(test::captionShows(env()->grab().toImage(), env(),
                                           S.EnvironmentTitle + "  #  COMANDO: « Ribalta per Asse Destro »"));
            EXPECT_EQ(env()->infoLabel()->text(), "Ribalta per Asse Destro");
            snapshot(w, "flip-chooser");
        })
        .enter()
        .run();
}

// ---- 115, 116, 126: never refused

TEST_F(ColourFlipObjectTest, FillColourIsChosenOnTheChooserAndAppliesToNewElements) {
    // The fill colour is accepted even while an element is in progress; 101 starts one just after.
    openEnvironment(3);
    S.ElementButton = 0;
    env()->TastoDisegno_Click(101);  // an element in progress does not refuse the colour
    const int beeps = beepCount();
    auto s = script();
    // The chooser opens at 101, white. Three Space presses reach 104, light red, which Enter
    // chooses.
    s.call([] { env()->TastoDisegno_Click(115); })
        .call([] {
            ASSERT_TRUE(colours_());
            EXPECT_EQ(position<QuadroSceltaColore1>(), 101);  // the opening's white
        })
        .space()
        .space()
        .space()
        .enter()  // 104, light red
        .run();
    EXPECT_EQ(S.ZoneColour, 0x0000FF);
    EXPECT_EQ(swatchColour(), 0x0000FF);
    EXPECT_EQ(beepCount(), beeps);
    // After the chooser, the caption again names the element in progress that 101 started.
    EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Primitiva Linea »");
    // Left without a choice: colour and swatch stay.
    auto t = script();
    // It reopens on 104, the new fill colour. Clicking cancel directly leaves both the colour and
    // the swatch as they were.
    t.call([] { env()->TastoDisegno_Click(115); })
        .call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 104); })
        .key(Qt::Key_Space)
        .call([] { colours_()->button(124)->click(); })
        .run();
    EXPECT_EQ(S.ZoneColour, 0x0000FF);
    EXPECT_EQ(swatchColour(), 0x0000FF);
    // The next element and its commit carry it.
    env()->TastoDisegno_Click(117);
    env()->TastoDisegno_Click(103);
    EXPECT_EQ(env()->fields().NewElement.ColZona, 0x0000FF);
}

TEST_F(ColourFlipObjectTest, FillColourTakesBlackAndTheLastColourOfTheChooser) {
    openEnvironment(3);
    // Black is 0, which a chooser's answer must not be mistaken for "no choice"; mint green
    // is the last colour button.
    const std::pair<int, VbColour> cases[] = {{115, 0x000000}, {QuadroSceltaColore1::LastColour, 0xA7F25B}};
    for (const auto& [button, colour] : cases) {
        SCOPED_TRACE(button);
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(115); })
            .call([button = button] {
                ASSERT_TRUE(colours_());
                // A direct click chooses and closes without any scan step.
                colours_()->button(button)->click();
            })
            .run();
        EXPECT_EQ(S.ZoneColour, colour);
        EXPECT_EQ(swatchColour(), colour);
        env()->TastoDisegno_Click(103);
        EXPECT_EQ(env()->fields().NewElement.ColZona, colour);
        // 117 commits the element, so its colour reaches the last entry of ActionList.
        env()->TastoDisegno_Click(117);
        EXPECT_EQ(S.ActionList[S.ActionCount].ColZona, colour);
    }
}

TEST_F(ColourFlipObjectTest, FilledOrEmptyShapesToggleAndNewRectanglesTakeTheFlag) {
    // In mode 1 the environment scans on its own, and the toggle must not stop it.
    openEnvironment(1);
    auto* b = env()->button(116);
    EXPECT_EQ(b->picturePath(), ":/pictures/cmd-shapes-empty.svg");
    // One press sets ShapeFillFlag from 1 to 2 and swaps the picture to the filled one.
    env()->TastoDisegno_Click(116);
    EXPECT_EQ(env()->fields().ShapeFillFlag, 2);
    EXPECT_EQ(b->picturePath(), ":/pictures/cmd-shapes-filled.svg");
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
    // 103 starts a new element that takes the flag, and 117 commits it as ActionList[1].
    env()->TastoDisegno_Click(103);
    EXPECT_EQ(env()->fields().NewElement.FlagPienoVuoto, 2);
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ActionList[1].FlagPienoVuoto, 2);
    // Two presses are back to empty shapes, also while an element is in progress.
    env()->TastoDisegno_Click(104);
    const int beeps = beepCount();
    env()->TastoDisegno_Click(116);
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_EQ(env()->fields().ShapeFillFlag, 1);
    EXPECT_EQ(b->picturePath(), ":/pictures/cmd-shapes-empty.svg");
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.ActionList[2].FlagPienoVuoto, 1);
}

TEST_F(ColourFlipObjectTest, CopyOrMoveDecidesWhatTheObjectCommitDoesWithTheSelectedActions) {
    openEnvironment(3);
    // The selection rectangle 900..1300 contains only b; a and c lie outside it.
    const DrawingAction a = twoPoint(KindLine, 100, 100, 200, 200), b = twoPoint(KindLine, 1000, 1000, 1200, 1200),
                        c = twoPoint(KindLine, 5000, 5000, 5100, 5100);
    auto* button = env()->button(126);
    EXPECT_EQ(S.ObjectCopyOrMove, 1);
    // Copy: the selected line stays and its copy is added.
    setDrawing({a, b, c});
    select(900, 900, 1300, 1300);
    env()->TastoDisegno_Click(117);
    // In copy mode b stays at 2 and its copy is appended at 4, so the count goes from 3 to 4.
    ASSERT_EQ(S.ActionCount, 4);
    EXPECT_EQ(S.ActionList[2].XInizio, 1000);
    EXPECT_EQ(S.ActionList[4].XInizio, 1000);
    // Move: the selected line leaves its place and comes back at the end.
    env()->TastoDisegno_Click(126);
    EXPECT_EQ(S.ObjectCopyOrMove, 2);
    EXPECT_EQ(button->picturePath(), ":/pictures/cmd-object-move.svg");
    setDrawing({a, b, c});
    select(900, 900, 1300, 1300);
    env()->TastoDisegno_Click(117);
    // In move mode b is taken out and appended, so the order becomes a, c, b and the count stays
    // 3.
    ASSERT_EQ(S.ActionCount, 3);
    EXPECT_EQ(S.ActionList[1].XInizio, 100);
    EXPECT_EQ(S.ActionList[2].XInizio, 5000);
    EXPECT_EQ(S.ActionList[3].XInizio, 1000);
    // Accepted while the object is shown; back to copy.
    select(900, 900, 1300, 1300);
    const int beeps = beepCount();
    env()->TastoDisegno_Click(126);
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_EQ(S.ObjectCopyOrMove, 1);
    EXPECT_EQ(button->picturePath(), ":/pictures/cmd-object-copy.svg");
}

// ---- 123: flip

TEST_F(ColourFlipObjectTest, FlipTableByKindAndSide) {
    constexpr double P = 3.14159265;
    struct Case {
        const char* what;
        std::vector<DrawingAction> object;
        int side;
        std::vector<DrawingAction> expected;
    };
    // Each side reflects the object across one edge of its box. Side 1 uses the right edge, 2 the
    // left, 3 the bottom and 4 the top.
    const DrawingAction line = twoPoint(KindLine, 4000, 2000, 6000, 2500);
    const DrawingAction arc = shape(KindArc, 5000, 5000, 1000, 1000, 0, 2);  // box 4584..6000 x 4000..5000
    const DrawingAction ellipse = shape(KindEllipse, 5000, 5000, 1000, 500);
    const DrawingAction fill = shape(KindFill, 5000, 6000, 0, 0);
    const DrawingAction wide = twoPoint(KindLine, 4000, 5000, 7000, 7000);
    auto withXY = [](DrawingAction a, int x1, int y1, int x2, int y2) {
        a.XInizio = x1, a.YInizio = y1, a.XFine = x2, a.YFine = y2;
        return a;
    };
    // Sets the centre and the start and end angles that arcs, ellipses and fills are compared on.
    auto centred = [](DrawingAction a, float x, float y, float from = 0, float to = 0) {
        a.XCentro = x, a.YCentro = y, a.RadIniz = from, a.RadFine = to;
        return a;
    };
    DrawingAction rect = line;
    rect.TipoAzione = KindRectangle;
    DrawingAction text = twoPoint(KindText, 2000, 600, 3000, 700);
    text.Testo = "Casa";
    DrawingAction picture = text;
    picture.TipoAzione = KindImage;
    const DrawingAction pointer = twoPoint(KindLine, 1000, 500, 2000, 800);
    const DrawingAction throughZero = shape(KindArc, 5000, 5000, 1000, 1000, 5, 1);
    const DrawingAction wholeTurn = shape(KindArc, 5000, 5000, 1000, 1000, 0, float(2 * P));
    // Worked cases. The line's box is x 4000..6000 and y 2000..2500, so flipping right maps x to 2
    // × 6000 - x, giving 8000 and 6000. Flipping lower maps y to 2 × 2500 - y, giving 2000 → 3000.
    const Case cases[] = {
        {"line right", {line}, 1, {withXY(line, 8000, 2000, 6000, 2500)}},
        {"line left", {line}, 2, {withXY(line, 4000, 2000, 2000, 2500)}},
        {"line lower", {line}, 3, {withXY(line, 4000, 3000, 6000, 2500)}},
        {"line upper", {line}, 4, {withXY(line, 4000, 2000, 6000, 1500)}},
        {"rectangle right", {rect}, 1, {withXY(rect, 8000, 2000, 6000, 2500)}},
        {"arc right", {arc}, 1, {centred(arc, 7000, 5000, float(P - 2), float(P))}},
        {"arc left", {arc}, 2, {centred(arc, 4168, 5000, float(P - 2), float(P))}},
        {"arc lower", {arc}, 3, {centred(arc, 5000, 5000, float(2 * P - 2), float(2 * P))}},
        {"arc upper", {arc}, 4, {centred(arc, 5000, 3000, float(2 * P - 2), float(2 * P))}},
        {"arc through 0, right", {throughZero}, 1, {centred(throughZero, 7000, 5000, float(P - 1), float(3 * P - 5))}},
        {"whole turn keeps its angles", {wholeTurn}, 2, {centred(wholeTurn, 3000, 5000, 0, float(2 * P))}},
        {"ellipse left", {ellipse}, 2, {centred(ellipse, 3000, 5000)}},
        {"ellipse upper", {ellipse}, 4, {centred(ellipse, 5000, 4000)}},
        {"fill right", {fill, wide}, 1, {centred(fill, 9000, 6000), withXY(wide, 10000, 5000, 7000, 7000)}},
        {"fill lower", {fill, wide}, 3, {centred(fill, 5000, 8000), withXY(wide, 4000, 9000, 7000, 7000)}},
        {"text keeps its orientation", {pointer, text}, 1,
         {withXY(pointer, 5000, 500, 4000, 800), withXY(text, 3000, 600, 4000, 700)}},
        {"picture upper", {pointer, picture}, 4,
         {withXY(pointer, 1000, 500, 2000, 200), withXY(picture, 2000, 300, 3000, 400)}},
        {"fill on its own axis stays", {fill}, 2, {fill}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setObject(c.object);
        ASSERT_TRUE(FlipActiveObject(c.side));
        ASSERT_EQ(S.ActiveObjectActionCount, i16(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            DrawingAction got = S.ActiveObjectActions[i + 1];
            const DrawingAction& want = c.expected[i];
            // Angles are compared with a tolerance and then copied across, so that the exact
            // equality checks every other field.
            EXPECT_NEAR(got.RadIniz, want.RadIniz, 1e-6);
            EXPECT_NEAR(got.RadFine, want.RadFine, 1e-6);
            got.RadIniz = want.RadIniz, got.RadFine = want.RadFine;
            EXPECT_EQ(got, want) << "action " << i + 1;
        }
        // After each flip BoundsIncludeArcAxes reads 2.
        EXPECT_EQ(S.BoundsIncludeArcAxes, 2);
    }
    // The box stays as it was before the flip.
    setObject({arc});
    ASSERT_TRUE(FlipActiveObject(1));
    EXPECT_EQ(S.ObjectMinX, 4584);
    EXPECT_EQ(S.ObjectMaxX, 6000);
    EXPECT_EQ(S.ObjectMinY, 4000);
    EXPECT_EQ(S.ObjectMaxY, 5000);
}

TEST_F(ColourFlipObjectTest, FlippingToOneSideAndBackRestoresTheObject) {
    const std::vector<DrawingAction> object = {
        twoPoint(KindLine, 4000, 2000, 6000, 2500), shape(KindArc, 5000, 5000, 1000, 700, 5.5f, 1.2f),
        shape(KindArc, 6000, 4000, 800, 800, 0.3f, 2.9f), shape(KindEllipse, 5500, 3000, 300, 200),
        shape(KindFill, 5200, 3300, 0, 0), twoPoint(KindText, 4500, 2600, 5200, 2900)};
    // Each side's reflection puts the old edge at the opposite side of the new box, so flipping
    // back across that edge restores the original up to float rounding.
    for (auto [there, back] : {std::pair{1, 2}, {2, 1}, {3, 4}, {4, 3}}) {
        SCOPED_TRACE(testing::Message() << "side " << there << " then " << back);
        setObject(object);
        ASSERT_TRUE(FlipActiveObject(there));
        ASSERT_TRUE(FlipActiveObject(back));
        for (std::size_t i = 0; i < object.size(); ++i) {
            DrawingAction got = S.ActiveObjectActions[i + 1];
            EXPECT_NEAR(got.RadIniz, object[i].RadIniz, 1e-5) << i;
            EXPECT_NEAR(got.RadFine, object[i].RadFine, 1e-5) << i;
            EXPECT_NEAR(got.XCentro, object[i].XCentro, 1e-3) << i;
            got.RadIniz = object[i].RadIniz, got.RadFine = object[i].RadFine, got.XCentro = object[i].XCentro;
            EXPECT_EQ(got, object[i]) << i;
        }
    }
}

TEST_F(ColourFlipObjectTest, FlipsThatWouldLeaveTheCanvasOrOverflowAreRefused) {
    struct Case {
        const char* what;
        DrawingAction action;
        int side;
    };
    // An arc whose far-away centre lies left of it: its whole ellipse fits the box values, but
    // once reflected to the right it would not.
    const DrawingAction farCentre = shape(KindArc, -10000, 5000, 20000, 100, 6.2f, 0.08f);
    const Case cases[] = {
        {"right beyond the canvas", twoPoint(KindLine, 9000, 1000, 14000, 2000), 1},
        {"left beyond the canvas", twoPoint(KindLine, 100, 1000, 3000, 2000), 2},
        {"lower beyond the canvas", twoPoint(KindRectangle, 100, 5000, 300, 9000), 3},
        {"upper beyond the canvas", shape(KindEllipse, 5000, 1000, 500, 900), 4},
        {"box values overflow", farCentre, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setObject({c.action});
        // The box is computed before the refused flip so it can be compared after it. A refusal
        // must leave both the action and all four box values unchanged.
        S.BoundsIncludeArcAxes = 2;
        ComputeActiveObjectBounds();
        const i32 box[] = {S.ObjectMinX, S.ObjectMinY, S.ObjectMaxX, S.ObjectMaxY};
        EXPECT_FALSE(FlipActiveObject(c.side));
        EXPECT_EQ(S.ActiveObjectActions[1], c.action);
        const i32 after[] = {S.ObjectMinX, S.ObjectMinY, S.ObjectMaxX, S.ObjectMaxY};
        EXPECT_TRUE(std::equal(std::begin(box), std::end(box), std::begin(after)));
    }
    // Half off the canvas is still accepted, as an object move would leave it.
    setObject({twoPoint(KindLine, 10000, 1000, 12000, 2000)});
    EXPECT_TRUE(FlipActiveObject(1));
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 14000);
}

TEST_F(ColourFlipObjectTest, FlipCommandAsksTheChooserFlipsShowsAndRefuses) {
    openEnvironment(3);
    DrawingAction line = twoPoint(KindLine, 4000, 2000, 6000, 2500);
    line.SpessLinea = 1;
    setDrawing({line});
    select(0, 0, 10000, 10000);
    // Button 123, the flip command, is made the highlighted button before it is pressed.
    env()->scanState().ScanPosition = 123;
    env()->HighlightCurrentButton();
    // "Chiudi" changes nothing and does not beep.
    int beeps = beepCount();
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(123); });
    // Four Space presses step 101 to 105, "Chiudi", which answers 5 and changes nothing.
    for (int i = 0; i < 4; ++i) s.space();
    s.enter().run();
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_EQ(S.ActiveObjectActions[1], line);
    EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Ribalta l'Oggetto Attivo »");
    // The lower side, shown on the temporary layer; the drawing itself is untouched.
    auto t = script();
    // Two Space presses reach 103, the lower side. The line's y values 2000..2500 reflect about
    // 2500, so its start becomes 3000.
    t.call([] { env()->TastoDisegno_Click(123); }).space().space().enter().run();
    EXPECT_EQ(beepCount(), beeps);
    DrawingAction flipped = line;
    flipped.YInizio = 3000;
    EXPECT_EQ(S.ActiveObjectActions[1], flipped);
    // Only the active object changes: the drawing keeps its line, the flip shows on the temporary
    // layer, and UndoCode stays at its base.
    EXPECT_EQ(S.ActionList[1], line);
    EXPECT_EQ(S.ObjectMode, 1);
    EXPECT_TRUE(env()->canvas()->hasTemporary());
    EXPECT_EQ(S.UndoCode, UndoCodeBase);
    // A flip beyond the canvas beeps after the choice and leaves the object.
    setObject({twoPoint(KindLine, 9000, 1000, 14000, 2000)});
    auto u = script();
    // The chooser's 101, the right side, would reflect 9000..14000 about 14000 to 19000. The flip
    // is refused with one beep after the choice.
    u.call([] { env()->TastoDisegno_Click(123); }).enter().run();
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 9000);
    // Refused before the chooser opens: something in progress, or no object.
    struct Refusal {
        int element, modify, objectMode;
    };
    // The four refusals are an element in progress, an edit at 113, a fill at 114, and no object.
    // Each beeps once before the chooser would open.
    for (const Refusal& r : {Refusal{101, 0, 1}, Refusal{0, 113, 1}, Refusal{114, 114, 1}, Refusal{0, 0, 0}}) {
        S.ElementButton = i16(r.element);
        S.ModifyButton = i16(r.modify);
        S.ObjectMode = i16(r.objectMode);
        beeps = beepCount();
        env()->TastoDisegno_Click(123);  // would block if the chooser opened
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 9000);
    }
}

// ---- 127: delete

TEST_F(ColourFlipObjectTest, DeleteRemovesExactlyTheSelectedActionsAndEndsTheObject) {
    openEnvironment(1);
    std::vector<DrawingAction> lines;
    // Five lines at x 1000k..1000k + 500, all on y 1000, followed by a fill flagged 2.
    for (int k = 1; k <= 5; ++k) lines.push_back(twoPoint(KindLine, 1000 * k, 1000, 1000 * k + 500, 1000));
    DrawingAction fill = shape(KindFill, 9000, 9000, 0, 0);
    fill.FlagPienoVuoto = 2;
    lines.push_back(fill);
    setDrawing(lines);
    env()->redrawWholeDrawing();
    // Lines 2 and 4 are selected.
    select(2000, 900, 2500, 1100);
    ASSERT_EQ(S.ActiveObjectActionCount, 1);
    auto& sel = env()->fields().Selection;
    sel.SelectedActionCount = 2;
    sel.SelectedActionNumbers = {0, 2, 4};
    env()->TracciaElementoAttivo();
    const i32 undo = S.UndoCode;
    const int beeps = beepCount();
    env()->TastoDisegno_Click(127);
    EXPECT_EQ(beepCount(), beeps);
    ASSERT_EQ(S.ActionCount, 4);
    EXPECT_EQ(S.ActionList[1].XInizio, 1000);
    EXPECT_EQ(S.ActionList[2].XInizio, 3000);
    EXPECT_EQ(S.ActionList[3].XInizio, 5000);
    EXPECT_EQ(S.ActionList[4].FlagPienoVuoto, 1);  // fills become markers
    // The selection empties and the object ends, but its one action stays stored, and the undo
    // code does not move.
    EXPECT_EQ(sel.SelectedActionCount, 0);
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.ActiveObjectActionCount, 1);  // kept for drawing it again
    EXPECT_EQ(S.UndoCode, undo);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
    // The canvas shows the drawing without the deleted lines and without the object.
    auto* c = env()->canvas();
    EXPECT_FALSE(c->hasTemporary());
    const QImage img = c->persistentImage();
    EXPECT_EQ(img.pixel(c->pixelColumn(1250), c->pixelRow(1000)), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(c->pixelColumn(2250), c->pixelRow(1000)), qRgb(192, 192, 192));
    EXPECT_EQ(img.pixel(c->pixelColumn(4250), c->pixelRow(1000)), qRgb(192, 192, 192));
}

TEST_F(ColourFlipObjectTest, DeleteRefusals) {
    openEnvironment(3);
    const DrawingAction line = twoPoint(KindLine, 1000, 1000, 2000, 2000);
    struct Case {
        const char* what;
        int actions, element, modify, objectMode;
    };
    const Case cases[] = {
        {"empty drawing", 0, 0, 0, 1},
        {"element in progress", 1, 101, 0, 1},
        {"fill in progress", 1, 114, 114, 1},
        {"object edit in progress", 1, 0, 113, 1},
        {"no active object", 1, 0, 0, 0},
    };
    // Each refusal beeps once and leaves the drawing, the object mode and the selection count as
    // they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDrawing(c.actions ? std::vector<DrawingAction>{line} : std::vector<DrawingAction>{});
        setObject({line});
        env()->fields().Selection.SelectedActionCount = 1;
        env()->fields().Selection.SelectedActionNumbers = {0, 1};
        S.ObjectMode = i16(c.objectMode);
        S.ElementButton = i16(c.element);
        S.ModifyButton = i16(c.modify);
        const int beeps = beepCount();
        env()->TastoDisegno_Click(127);
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(S.ActionCount, c.actions);
        EXPECT_EQ(S.ObjectMode, c.objectMode);
        EXPECT_EQ(env()->fields().Selection.SelectedActionCount, 1);
    }
    // An object that no selection of this drawing took removes nothing, and ends.
    S.ElementButton = S.ModifyButton = 0;
    setDrawing({line});
    setObject({line});
    // With no selection the object is removed from the drawing, which keeps its line, and
    // ObjectMode returns to 0.
    env()->fields().Selection.SelectedActionCount = 0;
    env()->TastoDisegno_Click(127);
    EXPECT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ObjectMode, 0);
}

// ---- Tables of the two choosers

TEST_F(ColourFlipObjectTest, FlipChooserButtonsTheirPicturesAndPlaces) {
    struct Row {
        int index;
        const char* description;
        const char* picture;
        // Each frame surrounds its button by 3 pixels on every side: 47 + 6 = 53 wide and 44 + 6 =
        // 50 high.
        int top, frameTop;  // pixels
    };
    const Row rows[] = {
        {101, "Ribalta per Asse Destro", "flip-right-axis", 5, 2},
        {102, "Ribalta per Asse Sinistro", "flip-left-axis", 55, 52},
        {103, "Ribalta per Asse Inferiore", "flip-bottom-axis", 105, 102},
        {104, "Ribalta per Asse Superiore", "flip-top-axis", 155, 152},
        {105, "Chiudi", "flip-close", 204, 202},
    };
    // Indexes outside 101..105 have an empty description.
    EXPECT_EQ(QuadroSceltaRibaltamenti::description(100), QString());
    EXPECT_EQ(QuadroSceltaRibaltamenti::description(106), QString());
    // Without an environment the window stands where the layout's figures put it.
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    // placement() can be asked without opening the window. With no environment it is the screen's
    // origin plus (890, 110).
    EXPECT_EQ(QuadroSceltaRibaltamenti::placement(), origin + QPoint(890, 110));
    setMode(3);
    auto s = script();
    s.call(chooseFlip())
        .call([&] {
            auto* w = flips();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->pos(), origin + QPoint(890, 110));
            EXPECT_EQ(w->backColour(), colours::LightGrey);
            EXPECT_EQ(w->windowTitle(), QString());
            for (const Row& r : rows) {
                SCOPED_TRACE(r.index);
                EXPECT_EQ(QuadroSceltaRibaltamenti::description(r.index), QString::fromUtf8(r.description));
                EXPECT_EQ(w->button(r.index)->picturePath(), QStringLiteral(":/pictures/%1.svg").arg(r.picture));
                EXPECT_EQ(w->button(r.index)->geometry(), QRect(3, r.top, 47, 44));
                EXPECT_EQ(w->frame(r.index)->geometry(), QRect(0, r.frameTop, 53, 50));
                EXPECT_TRUE(w->button(r.index)->caption().isEmpty());
            }
        })
        // There is no way out without a choice: no key but the switches acts.
        .key(Qt::Key_Escape)
        .key(Qt::Key_F12)
        .key(Qt::Key_Down)
        .key(Qt::Key_A)
        .call([] {
            ASSERT_TRUE(flips());
            EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 101);
            EXPECT_EQ(S.OperatingMode, 3);
            // Clicks on 100 and 106 fall outside the five buttons, so the chooser stays open at
            // 101.
            flips()->Click(100);  // no button of its own: nothing happens
            flips()->Click(106);
            ASSERT_TRUE(flips());
        })
        .space()
        .enter()
        .run();
    // Space moved 101 to 102, so Enter answered 2.
    EXPECT_EQ(flipAnswer, 2);
    // Mode 2: the scan switch reverses the scan.
    setMode(2);
    S.ChosenFlip = 0;
    auto t = script();
    // In mode 2 Space reverses the running scan. From 101 the next step wraps back to 105, then
    // goes to 104, so the answer is 4.
    t.call(chooseFlip()).space().advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 105); });
    t.advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaRibaltamenti>(), 104); }).enter().run();
    EXPECT_EQ(flipAnswer, 4);
}

TEST_F(ColourFlipObjectTest, ColourChooserPaletteEndsAndButtonsOutsideIt) {
    // paletteColour answers -1 for indexes outside 101..122, the two picture buttons included.
    EXPECT_EQ(QuadroSceltaColore1::paletteColour(100), -1);
    EXPECT_EQ(QuadroSceltaColore1::paletteColour(123), -1);
    EXPECT_EQ(QuadroSceltaColore1::paletteColour(124), -1);
    for (int i = 101; i <= 122; ++i) EXPECT_EQ(QuadroSceltaColore1::paletteColour(i), paletteOf(i)) << i;
    // Keys other than the arrows and Enter do nothing in mode 4; clicks outside the buttons
    // neither choose nor close.
    setMode(4);
    auto s = script();
    s.call(chooseColour(0x808080));  // 108
    for (int k : {Qt::Key_Escape, Qt::Key_A, Qt::Key_F6, Qt::Key_F11, Qt::Key_Tab, Qt::Key_Home})
        s.key(k).call([] {
            ASSERT_TRUE(colours_());
            EXPECT_EQ(position<QuadroSceltaColore1>(), 108);
        });
    // Clicks on 100 and 125 lie outside 101..124, so they neither choose nor close, and the mode
    // stays 4.
    s.call([] {
        colours_()->Click(100);
        colours_()->Click(125);
        ASSERT_TRUE(colours_());
        EXPECT_EQ(S.OperatingMode, 4);
    });
    // From 108, Down goes to 116 and then 124. Another Down wraps to 108, Left twice reaches 106,
    // and Up gives 106 + 16 = 122.
    s.key(Qt::Key_Down).key(Qt::Key_Down).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 124); });
    s.key(Qt::Key_Down).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 108); });
    s.key(Qt::Key_Left).key(Qt::Key_Left).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 106); });
    s.key(Qt::Key_Up).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 122); });
    s.enter().run();
    EXPECT_EQ(colourAnswer, 0xA7F25B);
    // Mode 2: the information notice starts the scan again; the scan switch reverses it.
    setMode(2);
    auto t = script();
    // In mode 2 one advance takes 122 to 123, and Enter opens the notice.
    t.call(chooseColour(0xA7F25B)).advance(1000).enter();  // 123: the notice
    // OK restarts the scan at 123.
    t.enter().call([] {
        ASSERT_TRUE(colours_());
        EXPECT_EQ(colours_()->scanState().ScanRunning, 1);
        EXPECT_EQ(position<QuadroSceltaColore1>(), 123);
    });
    // Space reverses the scan, so the steps go 122 and then 121. Enter answers salmon, 0x8888FF.
    t.space().advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 122); });
    t.advance(1000).call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 121); }).enter().run();
    EXPECT_EQ(colourAnswer, 0x8888FF);
    // Mode 4: the notice leaves the scan stopped.
    setMode(4);
    auto u = script();
    // In mode 4, Right moves 122 to 123. After the notice's OK the scan stays stopped, and Right
    // then Enter cancel with -1.
    u.call(chooseColour(0xA7F25B)).key(Qt::Key_Right).enter();
    u.enter().call([] {
        ASSERT_TRUE(colours_());
        EXPECT_EQ(colours_()->scanState().ScanRunning, 0);
        EXPECT_EQ(position<QuadroSceltaColore1>(), 123);
    });
    u.key(Qt::Key_Right).enter().run();
    EXPECT_EQ(colourAnswer, -1);
}

TEST_F(ColourFlipObjectTest, FlipLimitsAtTheCanvasEdgesTheFieldRangesAndTheSides) {
    struct Case {
        const char* what;
        DrawingAction action;
        int side;
        double width, height;
        bool flipped;
    };
    const DrawingAction across = twoPoint(KindLine, 1000, 1000, 3000, 1000);
    const DrawingAction down = twoPoint(KindLine, 1000, 1000, 1000, 3000);
    // A line whose box is centred on the canvas's edge but whose reflection would leave the
    // range of a box value.
    const DrawingAction wide = twoPoint(KindLine, -20000, 1000, 20000, 1000);
    const DrawingAction tall = twoPoint(KindLine, 1000, -20000, 1000, 20000);
    // A flip is accepted when the flipped box's centre lies within 0..width and 0..height. For
    // example, across flipped right becomes 3000..5000 with centre 4000: accepted at width 4000,
    // refused at 3999.
    const Case cases[] = {
        {"right: the centre on the right edge", across, 1, 4000, 10000, true},
        {"right: the centre past the right edge", across, 1, 3999, 10000, false},
        {"left: the centre on the left edge", across, 2, 14144, 10000, true},
        {"left: the centre past the left edge", twoPoint(KindLine, 999, 1000, 2999, 1000), 2, 14144, 10000, false},
        {"lower: the centre on the bottom edge", down, 3, 14144, 4000, true},
        {"lower: the centre past the bottom edge", down, 3, 14144, 3999, false},
        {"upper: the centre on the top edge", down, 4, 14144, 10000, true},
        {"upper: the centre past the top edge", twoPoint(KindLine, 1000, 999, 1000, 2999), 4, 14144, 10000, false},
        {"right: beyond the range of a box value", wide, 1, 14144, 10000, false},
        {"left: beyond the range of a box value", wide, 2, 14144, 10000, false},
        {"lower: beyond the range of a box value", tall, 3, 14144, 10000, false},
        {"upper: beyond the range of a box value", tall, 4, 14144, 10000, false},
        {"no side 0", across, 0, 14144, 10000, false},
        {"no side 5", across, 5, 14144, 10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setObject({c.action});
        EXPECT_EQ(FlipActiveObject(c.side, c.width, c.height), c.flipped);
        EXPECT_EQ(S.ActiveObjectActions[1] == c.action, !c.flipped);
        EXPECT_EQ(S.ActiveObjectActionCount, 1);
        EXPECT_EQ(S.BoundsIncludeArcAxes, 2);
    }
    // An object without actions flips as it is.
    setObject({});
    EXPECT_TRUE(FlipActiveObject(1));
    EXPECT_EQ(S.ActiveObjectActionCount, 0);
}

TEST_F(ColourFlipObjectTest, FlippedArcAnglesAreTakenWithinOneTurn) {
    constexpr double P = 3.14159265358979;
    struct Case {
        const char* what;
        float from, to;
        int side;
        double wantFrom, wantTo;
    };
    // Flipping right maps an angle a to π - a, and flipping lower maps it to 2π - a, with the pair
    // swapped. The results are taken within one turn. For example, -1..0.5 flipped lower gives 2π
    // - 0.5..2π + 1, kept as 2π - 0.5..1.
    const Case cases[] = {
        {"upper half, right", 0, float(P), 1, 0, P},
        {"upper half, lower", 0, float(P), 3, P, 2 * P},
        {"from below zero, lower", -1, 0.5f, 3, 2 * P - 0.5, 1},
        {"from below zero, left", -1, 0.5f, 2, P - 0.5, P + 1},
        {"past a whole turn, lower", 7, 8, 3, 4 * P - 8, 4 * P - 7},
        {"past a whole turn, right", 7, 8, 1, 3 * P - 8, 3 * P - 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setObject({shape(KindArc, 5000, 5000, 1000, 1000, c.from, c.to)});
        ASSERT_TRUE(FlipActiveObject(c.side));
        EXPECT_NEAR(S.ActiveObjectActions[1].RadIniz, c.wantFrom, 1e-5);
        EXPECT_NEAR(S.ActiveObjectActions[1].RadFine, c.wantTo, 1e-5);
    }
}

TEST_F(ColourFlipObjectTest, ColourChooserInformationButtonBeepsOnceBeforeItsNotice) {
    setMode(3);
    int beeps = 0;
    auto s = script();
    // Space moves 122 to 123. The count is taken just before Enter, so only the information
    // button's beeps are counted.
    s.call(chooseColour(0xA7F25B)).space().call([&] { beeps = beepCount(); });
    s.enter().call([&] {
        ASSERT_TRUE(top<QuadroMessaggi>());
        EXPECT_EQ(beepCount(), beeps + 2);  // the button's own, and the notice's
    });
    // OK closes the notice, and Space to 124 followed by Enter cancels.
    s.enter().space().enter().run();
    EXPECT_EQ(colourAnswer, -1);
}

// Once open, the flip chooser stands at the end of its own section.
TEST_F(ColourFlipObjectTest, FlipChooserOpensToTheEndOfItsSection) {
    setMode(4);
    auto s = script();
    s.call(chooseFlip()).call([] {
        ASSERT_TRUE(flips());
        // While the chooser is open, ErrorSection reads 3090.
        EXPECT_EQ(S.ErrorSection, 3090);
    });
    // Enter on the start button 101 answers 1.
    s.enter().run();
    EXPECT_EQ(flipAnswer, 1);
}
