// The scanning frame that every switch-worked window follows, on a small window of its own: which
// key acts in which operating mode with either switch assignment, the wrap at both ends, the
// default mark, the quick function keys and what they store, the shift state and the first
// activation.
#include "frame/ScanningWindow.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

using namespace velpo;

namespace {
// Four buttons, 11 to 14, and the black focus strip.
class ProbeWindow : public ScanningWindow {
public:
    // Indexes 11 to 14 are passed to ScanningWindow as the range of the scan. The quickKeys flag
    // decides what acceptsQuickKeys returns.
    explicit ProbeWindow(bool quickKeys = false) : ScanningWindow(11, 14), quick_(quickKeys) {
        setClientSizeTwips(6000, 1500);
        // Buttons are 1200 twips wide and 1410 apart, so their left edges fall at 150, 1560, 2970
        // and 4380. Each frame stands 45 twips outside its button.
        for (int i = 11; i <= 14; ++i) addButton(i, 150 + (i - 11) * 1410, 300, 1200, 600, 45);
        // A 75-twip strip across the top of the window, which first activation gives the focus to.
        addFocusStrip(0, 0, 6000, 75);
    }
    // Records the index instead of acting, so tests can check which button a key reached.
    void Click(int index) override { clicks.push_back(index); }
    // Exposes the painting variant that also marks the default button in mode 3.
    void paintWithModeThreeMark() { paintGreenHighlight(true); }
    void turnFramesGreenAndHide() { hideFramesTurnedGreen(); }
    PictureBox* focusStrip() const { return focusFix_; }
    // These record, in order, the indexes that Click and afterSelect received.
    std::vector<int> clicks, afters;
    int firstActivations = 0;

protected:
    bool acceptsQuickKeys() const override { return quick_; }
    void afterSelect(int index) override { afters.push_back(index); }
    void firstActivation() override { ++firstActivations; }

private:
    bool quick_;
};

// Returns the index of the single visible frame, or minus the number of visible frames: 13 when
// only frame 13 shows, 0 when none shows, -2 when two show.
int visibleFrame(const ProbeWindow* w) {
    int shown = 0, count = 0;
    for (int i = 11; i <= 14; ++i)
        if (w->frame(i)->isVisible()) shown = i, ++count;
    return count == 1 ? shown : -count;
}

// The inversion defaults to 1, the reversing kind, for the tests that do not care about it.
void setSwitches(int mode, int select, int inversion = 1) {
    velpo::test::AppFixture::useSwitches({.mode = mode, .select = select, .inversion = inversion});
}

// Names for the failure traces; any key not listed here prints "?".
const char* keyName(int k) {
    switch (k) {
    case Qt::Key_Return: return "Return";
    case Qt::Key_Enter: return "keypad Enter";
    case Qt::Key_Space: return "Space";
    case Qt::Key_Left: return "Left";
    case Qt::Key_Right: return "Right";
    case Qt::Key_Up: return "Up";
    case Qt::Key_Down: return "Down";
    case Qt::Key_Escape: return "Escape";
    case Qt::Key_Tab: return "Tab";
    case Qt::Key_A: return "A";
    case Qt::Key_1: return "1";
    case Qt::Key_F1: return "F1";
    case Qt::Key_F2: return "F2";
    case Qt::Key_F3: return "F3";
    case Qt::Key_F4: return "F4";
    case Qt::Key_F5: return "F5";
    case Qt::Key_F6: return "F6";
    case Qt::Key_F7: return "F7";
    case Qt::Key_F8: return "F8";
    case Qt::Key_F9: return "F9";
    case Qt::Key_F10: return "F10";
    case Qt::Key_F11: return "F11";
    case Qt::Key_F12: return "F12";
    case Qt::Key_Home: return "Home";
    case Qt::Key_PageDown: return "PageDown";
    default: return "?";
    }
}
}  // namespace

class ScanFrameKeysTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Every test starts with a scan pace of 1000 ms, and the timing checks below count in
        // those milliseconds.
        useSwitches({.latencyMs = 1000});
    }
    // A fresh window shown with its highlight at `start`.
    ProbeWindow* open(int start, bool quickKeys = false) {
        auto* w = new ProbeWindow(quickKeys);
        // The position is set before the window is shown, so a first activation starts its scan
        // from it.
        w->scanState().ScanPosition = std::int16_t(start);
        w->showModeless();
        // Modes 1 and 2 highlight at first activation, while modes 3 and 4 leave every frame
        // hidden, so those two are highlighted here by hand.
        if (S.OperatingMode != 1 && S.OperatingMode != 2) w->HighlightCurrentButton();
        return w;
    }
    // An installation with its databases open, for the quick keys that store what they change.
    void installForTheQuickKeys() {
        install();
        openDatabases();
        useSwitches({.latencyMs = 1000});
    }
    // The stored record through the open connection, as the program reads and writes it.
    void store(const char* column, int value) {
        // The column name is double-quoted because the names contain à. The value is bound as a
        // parameter, and every row of the table is updated.
        S.ConfigDatabase->exec(QString("UPDATE ConfigurazioniGenerali SET \"%1\" = ?").arg(QString::fromUtf8(column)),
                               {value});
    }
    int stored(const char* column) {
        // Reads the single value of the given column, converted to int.
        return S.ConfigDatabase->scalar(QString("SELECT \"%1\" FROM ConfigurazioniGenerali").arg(QString::fromUtf8(column)))
            .toInt();
    }
};

TEST_F(ScanFrameKeysTest, TheSwitchesAndKeysOfEachModeWithEitherAssignment) {
    struct Case {
        int mode, select, inversion, key, start;
        // The index that Click received, or 0 when no button acted.
        int clicked;      // 0: no button acted
        bool afterSelect;  // the window's restart hook ran
        // The expected scan position, ScanStep and ScanRunning after the key.
        int position, step, running;
    };
    // Reading one row: {2,1,2,Space,14,…} is mode 2 with Enter as the select key, so Space is the
    // scan switch. With inversion 2 it pauses the scan, giving step 0 while the scan keeps running
    // (1), and no button acts.
    const Case cases[] = {
        // Mode 1: the select switch stops the scan and acts on the highlighted button.
        {1, 1, 1, Qt::Key_Return, 12, 12, true, 12, 1, 0},
        {1, 1, 1, Qt::Key_Enter, 13, 13, true, 13, 1, 0},
        {1, 1, 1, Qt::Key_Space, 12, 0, false, 12, 1, 1},
        {1, 2, 1, Qt::Key_Space, 14, 14, true, 14, 1, 0},
        {1, 2, 1, Qt::Key_Return, 12, 0, false, 12, 1, 1},
        {1, 2, 1, Qt::Key_Enter, 12, 0, false, 12, 1, 1},
        {1, 1, 1, Qt::Key_Right, 12, 0, false, 12, 1, 1},
        {1, 1, 1, Qt::Key_Left, 12, 0, false, 12, 1, 1},
        {1, 2, 1, Qt::Key_Down, 12, 0, false, 12, 1, 1},
        // Mode 2: the scan switch reverses (1) or pauses (2); the arrows mean nothing.
        {2, 1, 1, Qt::Key_Return, 14, 14, true, 14, 1, 0},
        {2, 1, 1, Qt::Key_Space, 14, 0, false, 14, -1, 1},
        {2, 1, 2, Qt::Key_Space, 14, 0, false, 14, 0, 1},
        {2, 2, 1, Qt::Key_Space, 11, 11, true, 11, 1, 0},
        {2, 2, 1, Qt::Key_Return, 11, 0, false, 11, -1, 1},
        {2, 2, 2, Qt::Key_Enter, 11, 0, false, 11, 0, 1},
        {2, 1, 1, Qt::Key_Up, 12, 0, false, 12, 1, 1},
        {2, 2, 1, Qt::Key_Right, 12, 0, false, 12, 1, 1},
        // Mode 3: the select switch acts, the scan switch steps forward only, with the wrap.
        {3, 1, 1, Qt::Key_Return, 12, 12, false, 12, 0, 0},
        {3, 1, 1, Qt::Key_Enter, 11, 11, false, 11, 0, 0},
        {3, 1, 1, Qt::Key_Space, 12, 0, false, 13, 0, 0},
        {3, 1, 1, Qt::Key_Space, 14, 0, false, 11, 0, 0},
        {3, 2, 1, Qt::Key_Space, 13, 13, false, 13, 0, 0},
        {3, 2, 1, Qt::Key_Return, 14, 0, false, 11, 0, 0},
        {3, 2, 1, Qt::Key_Enter, 12, 0, false, 13, 0, 0},
        {3, 1, 1, Qt::Key_Left, 12, 0, false, 12, 0, 0},
        {3, 1, 1, Qt::Key_Right, 12, 0, false, 12, 0, 0},
        {3, 2, 1, Qt::Key_Down, 12, 0, false, 12, 0, 0},
        // Mode 4: the arrows step with the wrap at both ends, Enter acts, Space means nothing.
        {4, 1, 1, Qt::Key_Right, 12, 0, false, 13, 0, 0},
        {4, 1, 1, Qt::Key_Down, 14, 0, false, 11, 0, 0},
        {4, 2, 1, Qt::Key_Right, 14, 0, false, 11, 0, 0},
        {4, 1, 1, Qt::Key_Left, 11, 0, false, 14, 0, 0},
        {4, 2, 1, Qt::Key_Up, 13, 0, false, 12, 0, 0},
        {4, 1, 1, Qt::Key_Up, 11, 0, false, 14, 0, 0},
        {4, 1, 1, Qt::Key_Return, 13, 13, false, 13, 0, 0},
        {4, 2, 1, Qt::Key_Return, 13, 13, false, 13, 0, 0},
        {4, 2, 1, Qt::Key_Enter, 12, 12, false, 12, 0, 0},
        {4, 1, 1, Qt::Key_Space, 13, 0, false, 13, 0, 0},
        {4, 2, 1, Qt::Key_Space, 13, 0, false, 13, 0, 0},
        // Keys that mean nothing in any mode.
        {1, 1, 1, Qt::Key_Escape, 12, 0, false, 12, 1, 1},
        {2, 1, 1, Qt::Key_Tab, 12, 0, false, 12, 1, 1},
        {3, 1, 1, Qt::Key_A, 12, 0, false, 12, 0, 0},
        {4, 1, 1, Qt::Key_F1, 12, 0, false, 12, 0, 0},
        {3, 2, 1, Qt::Key_F6, 12, 0, false, 12, 0, 0},  // no quick keys in this window
        {1, 1, 1, Qt::Key_F12, 12, 0, false, 12, 1, 1},
        {4, 1, 1, Qt::Key_Home, 12, 0, false, 12, 0, 0},
        {4, 1, 1, Qt::Key_PageDown, 12, 0, false, 12, 0, 0},
    };
    // Each case starts from no open window, sets its switches, opens a new probe window at the
    // starting position and presses exactly one key.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " select " << c.select << " inversion " << c.inversion
                                        << " " << keyName(c.key) << " at " << c.start);
        Form::unloadAll();
        setSwitches(c.mode, c.select, c.inversion);
        ProbeWindow* w = open(c.start);
        script().key(c.key).run();
        EXPECT_EQ(w->clicks, c.clicked ? std::vector<int>{c.clicked} : std::vector<int>{});
        // When the restart hook runs, it receives the same index as Click did.
        EXPECT_EQ(w->afters, c.afterSelect ? std::vector<int>{c.clicked} : std::vector<int>{});
        EXPECT_EQ(w->scanState().ScanPosition, c.position);
        // Exactly one frame, the one at the final position, is visible.
        EXPECT_EQ(visibleFrame(w), c.position);
        EXPECT_EQ(w->scanState().ScanStep, c.step);
        EXPECT_EQ(w->scanState().ScanRunning, c.running);
        EXPECT_EQ(S.OperatingMode, c.mode);
        // The default mark goes with the highlight in mode 4 only.
        EXPECT_EQ(w->defaultButton(), c.mode == 4 ? w->button(c.position) : nullptr);
        // The highlighted frame is always green, whatever the mode.
        EXPECT_EQ(w->frame(c.position)->colour(), colours::Green);
    }
}

TEST_F(ScanFrameKeysTest, TheSwitchesAreEnterAndSpaceByTheirSetting) {
    struct Case {
        int select, scan, code;
        bool selects, scans;
    };
    // Only the values 1 and 2 assign the keys: 1 means Enter and 2 means Space. Settings of 0/0 or
    // 3/3 assign neither key, and code -1 matches neither switch.
    const Case cases[] = {
        {1, 2, key::Enter, true, false}, {1, 2, key::Space, false, true}, {2, 1, key::Enter, false, true},
        {2, 1, key::Space, true, false}, {1, 2, key::Tab, false, false},  {2, 1, key::Escape, false, false},
        {0, 0, key::Enter, false, false}, {0, 0, key::Space, false, false}, {3, 3, key::Enter, false, false},
        {1, 2, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.select << "/" << c.scan << " code " << c.code);
        useSwitches({.select = c.select, .scan = c.scan});
        EXPECT_EQ(isSelectSwitch(c.code), c.selects);
        EXPECT_EQ(isScanSwitch(c.code), c.scans);
    }
}

TEST_F(ScanFrameKeysTest, EnterActsOnTheDefaultButtonInModeFourOrWhereItSelects) {
    struct Case {
        int mode, select;
        bool enterActs;
    };
    // Enter acts on the default button where it is the select switch (select 1), and always in
    // mode 4.
    const Case cases[] = {{1, 1, true}, {1, 2, false}, {2, 1, true}, {2, 2, false},
                          {3, 1, true}, {3, 2, false}, {4, 1, true}, {4, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " select " << c.select);
        setSwitches(c.mode, c.select);
        ProbeWindow w;
        EXPECT_EQ(w.enterActivatesDefault(), c.enterActs);
    }
}

TEST_F(ScanFrameKeysTest, TheHighlightHidesEveryOtherFrameAndMarksTheDefaultByMode) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        setSwitches(mode, 1);
        ProbeWindow w;
        for (int i = 11; i <= 14; ++i) {
            // Frames are shown and painted red first, so the highlight is seen to hide the others
            // and recolour its own.
            w.frame(i)->show();
            w.frame(i)->setColour(colours::Red);
        }
        w.show();
        w.scanState().ScanPosition = 13;
        w.HighlightCurrentButton();
        EXPECT_EQ(visibleFrame(&w), 13);
        EXPECT_EQ(w.frame(13)->colour(), colours::Green);
        EXPECT_EQ(w.defaultButton(), mode == 4 ? w.button(13) : nullptr);
        // The windows that mark the highlighted button in mode 3 as well.
        w.scanState().ScanPosition = 12;
        w.paintWithModeThreeMark();
        EXPECT_EQ(visibleFrame(&w), 12);
        // With this variant, the default mark follows the highlight in mode 3 as well as mode 4.
        EXPECT_EQ(w.defaultButton(), mode >= 3 ? w.button(12) : nullptr);
        // The opening: every frame hidden and turned green.
        for (int i = 11; i <= 14; ++i) w.frame(i)->setColour(colours::Red);
        w.turnFramesGreenAndHide();
        EXPECT_EQ(visibleFrame(&w), 0);
        for (int i = 11; i <= 14; ++i) EXPECT_EQ(w.frame(i)->colour(), colours::Green) << i;
        w.hide();
    }
}

TEST_F(ScanFrameKeysTest, TheFrameStandsAroundItsButtonByItsMargin) {
    ProbeWindow w;
    for (int i = 11; i <= 14; ++i) {
        SCOPED_TRACE(i);
        const double left = 150 + (i - 11) * 1410;
        EXPECT_EQ(w.button(i)->geometry(), twipsRect(left, 300, 1200, 600));
        // With the 45-twip margin, button 11 at (150, 300, 1200, 600) gets its frame at (105, 255,
        // 1290, 690).
        EXPECT_EQ(w.frame(i)->geometry(), twipsRect(left - 45, 300 - 45, 1200 + 90, 600 + 90));
        EXPECT_EQ(w.button(i)->index(), i);
        EXPECT_TRUE(w.frame(i)->isHidden());
    }
    EXPECT_EQ(w.focusStrip()->geometry(), twipsRect(0, 0, 6000, 75));
    EXPECT_EQ(w.focusStrip()->focusPolicy(), Qt::StrongFocus);
    // A click on a button acts on it.
    w.button(13)->click();
    EXPECT_EQ(w.clicks, std::vector<int>{13});
}

TEST_F(ScanFrameKeysTest, FirstActivationTakesTheFocusAndScansOnlyInTheAutomaticModes) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        Form::unloadAll();
        setSwitches(mode, 1);
        auto* w = new ProbeWindow;
        w->scanState().ScanPosition = 12;
        // Showing happens in one step and the checks in the next, so the activation has taken
        // place between them.
        script()
            .call([w] { w->showModeless(); })
            .call([w, mode] {
                EXPECT_EQ(w->firstActivations, 1);
                EXPECT_EQ(w->scanState().ActivatedOnce, 1);
                EXPECT_EQ(w->focusWidget(), w->focusStrip());
                // Modes 1 and 2 start the scan at first activation, with phase 1 and frame 12
                // shown. Modes 3 and 4 start nothing and show no frame.
                const bool automatic = mode <= 2;
                EXPECT_EQ(w->scanState().ScanRunning, automatic ? 1 : 0);
                EXPECT_EQ(w->scanState().ScanPhase, automatic ? 1 : 0);
                EXPECT_EQ(visibleFrame(w), automatic ? 12 : 0);
                // A later activation changes nothing.
                w->scanState().ScanRunning = 0;
                w->Activate();
                EXPECT_EQ(w->firstActivations, 1);
                EXPECT_EQ(w->scanState().ScanRunning, 0);
            })
            .run();
    }
}

TEST_F(ScanFrameKeysTest, TheScanStepsAtItsPaceAndAPaceBelowOneIsOneMillisecond) {
    struct Case {
        int pace, stepsAt;
    };
    // A pace of 0 or -5 steps the same as a pace of 1, once every millisecond.
    const Case cases[] = {{1000, 1000}, {500, 500}, {1, 1}, {0, 1}, {-5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pace);
        Form::unloadAll();
        setSwitches(1, 1);
        useSwitches({.latencyMs = c.pace});
        // Opened at 14 in mode 1, so the first step wraps around to 11.
        ProbeWindow* w = open(14);
        auto s = script();
        // For pace 500, the highlight is still on 14 at 499 ms, on 11 at 500 ms and on 12 at 1000
        // ms. For pace 1 this check is skipped, since it would advance by 0.
        if (c.stepsAt > 1) s.advance(std::uint32_t(c.stepsAt - 1)).call([w] { EXPECT_EQ(visibleFrame(w), 14); });
        s.advance(1).call([w] { EXPECT_EQ(visibleFrame(w), 11); });  // wraps to the first
        s.advance(std::uint32_t(c.stepsAt)).call([w] { EXPECT_EQ(visibleFrame(w), 12); }).run();
    }
}

TEST_F(ScanFrameKeysTest, HeldModifiersAreRecordedAndChangeNothing) {
    struct Case {
        Qt::KeyboardModifiers mods;
        int shift, alt, ctrl;
    };
    // A held modifier is recorded as -1 and a free one as 0.
    const Case cases[] = {
        {Qt::NoModifier, 0, 0, 0},
        {Qt::ShiftModifier, -1, 0, 0},
        {Qt::AltModifier, 0, -1, 0},
        {Qt::ControlModifier, 0, 0, -1},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << c.alt << c.ctrl);
        Form::unloadAll();
        setSwitches(3, 1);
        ProbeWindow* w = open(12);
        // Preset to 5 so every expected value proves that the key wrote it.
        w->scanState().ShiftDown = w->scanState().AltDown = w->scanState().CtrlDown = 5;
        script().key(Qt::Key_Space, c.mods).run();
        EXPECT_EQ(w->scanState().ShiftDown, c.shift);
        EXPECT_EQ(w->scanState().AltDown, c.alt);
        EXPECT_EQ(w->scanState().CtrlDown, c.ctrl);
        EXPECT_EQ(visibleFrame(w), 13);  // the scan switch acted as the plain key
    }
}

TEST_F(ScanFrameKeysTest, NoCharacterReachesAControlOfTheWindow) {
    setSwitches(3, 1);
    ProbeWindow* w = open(12);
    // A line edit inside the window, which is given the focus before the keys arrive.
    auto* edit = new QLineEdit(w->clientArea());
    edit->show();
    script()
        .call([edit] { edit->setFocus(); })
        .call([edit] {
            for (const char* ch : {",", ".", "-", "x"}) {
                // These events carry text but key code 0 and are sent straight to the edit.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(ch));
                QCoreApplication::sendEvent(edit, &press);
            }
        })
        .key(Qt::Key_A)
        .key(Qt::Key_1)
        .call([edit] {
            // The text and cursor are set so that Backspace, Left, Home and Delete would each
            // change one of them if they reached the edit.
            edit->setText("abc");
            edit->setCursorPosition(3);
        })
        // Keys that type nothing reach no control either.
        .key(Qt::Key_Backspace)
        .key(Qt::Key_Left)
        .key(Qt::Key_Home)
        .key(Qt::Key_Delete)
        .run();
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(edit->cursorPosition(), 3);
    // None of these keys acted on a button either.
    EXPECT_TRUE(w->clicks.empty());
}


TEST_F(ScanFrameKeysTest, EachQuickKeyInEachModeChangesStoresAndRestartsOrStops) {
    installForTheQuickKeys();
    struct Case {
        int mode, select, inversion, key;
        int mode2, select2, inversion2;
        bool stored;
    };
    // F6, F7, F11 and F12 set modes 1 to 4 and keep the switches. In mode 2 or 3, F4 changes
    // select 2 to 1 and F5 changes select 1 to 2. In mode 2, F8 sets inversion 1 and F9 sets
    // inversion 2. In the other modes these keys still store the unchanged values.
    const Case cases[] = {
        {1, 1, 1, Qt::Key_F6, 1, 1, 1, true},  {2, 1, 1, Qt::Key_F6, 1, 1, 1, true},
        {3, 1, 1, Qt::Key_F6, 1, 1, 1, true},  {4, 1, 1, Qt::Key_F6, 1, 1, 1, true},
        {1, 1, 1, Qt::Key_F7, 2, 1, 1, true},  {3, 2, 2, Qt::Key_F7, 2, 2, 2, true},
        {4, 1, 1, Qt::Key_F7, 2, 1, 1, true},  {1, 1, 1, Qt::Key_F11, 3, 1, 1, true},
        {2, 2, 1, Qt::Key_F11, 3, 2, 1, true}, {4, 1, 1, Qt::Key_F11, 3, 1, 1, true},
        {1, 1, 1, Qt::Key_F12, 4, 1, 1, true}, {2, 1, 2, Qt::Key_F12, 4, 1, 2, true},
        {3, 1, 1, Qt::Key_F12, 4, 1, 1, true},
        // F4 and F5 count in modes 2 and 3 only.
        {1, 2, 1, Qt::Key_F4, 1, 2, 1, true},  {2, 2, 1, Qt::Key_F4, 2, 1, 1, true},
        {3, 2, 1, Qt::Key_F4, 3, 1, 1, true},  {4, 2, 1, Qt::Key_F4, 4, 2, 1, true},
        {1, 1, 1, Qt::Key_F5, 1, 1, 1, true},  {2, 1, 1, Qt::Key_F5, 2, 2, 1, true},
        {3, 1, 1, Qt::Key_F5, 3, 2, 1, true},  {4, 1, 1, Qt::Key_F5, 4, 1, 1, true},
        // F8 and F9 count in mode 2 only.
        {1, 1, 2, Qt::Key_F8, 1, 1, 2, true},  {2, 1, 2, Qt::Key_F8, 2, 1, 1, true},
        {3, 1, 2, Qt::Key_F8, 3, 1, 2, true},  {4, 1, 2, Qt::Key_F8, 4, 1, 2, true},
        {1, 1, 1, Qt::Key_F9, 1, 1, 1, true},  {2, 1, 1, Qt::Key_F9, 2, 1, 2, true},
        {3, 1, 1, Qt::Key_F9, 3, 1, 1, true},  {4, 1, 1, Qt::Key_F9, 4, 1, 1, true},
        // Other function keys are no quick keys.
        {1, 1, 1, Qt::Key_F1, 1, 1, 1, false}, {2, 1, 1, Qt::Key_F2, 2, 1, 1, false},
        {3, 1, 1, Qt::Key_F3, 3, 1, 1, false}, {4, 1, 1, Qt::Key_F10, 4, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " select " << c.select << " inversion " << c.inversion
                                        << " " << keyName(c.key));
        Form::unloadAll();
        setSwitches(c.mode, c.select, c.inversion);
        useSwitches({.latencyMs = 1000});
        // Every stored column is zeroed first, so any nonzero value afterwards was written by the
        // key.
        for (const char* column : {"ModalitàFunzionamento", "TastoScelta", "TastoScansione", "TipoInversioneScansione",
                                   "TempoLatenzaScansione"})
            store(column, 0);
        ProbeWindow* w = open(12, true);
        const bool wasRunning = w->scanState().ScanRunning == 1;
        // After a stored quick key the scan runs only if the new mode is 1 or 2; otherwise it
        // stays as it was.
        const bool running = c.stored ? (c.mode2 <= 2) : wasRunning;
        auto s = script();
        // 600 ms is less than one pace, so the highlight is still on 12 when the key arrives.
        s.advance(600).call([w] { EXPECT_EQ(visibleFrame(w), 12); }).key(c.key);
        s.call([&] {
            EXPECT_EQ(S.OperatingMode, c.mode2);
            EXPECT_EQ(S.SelectKey, c.select2);
            // The scan key is always the other of 1 and 2, so select 1 goes with scan 2.
            EXPECT_EQ(S.ScanKey, 3 - c.select2);
            EXPECT_EQ(S.ScanInversionMode, c.inversion2);
            EXPECT_EQ(S.ScanLatencyMs, 1000);
            EXPECT_EQ(w->scanState().ScanRunning, running ? 1 : 0);
            EXPECT_TRUE(w->clicks.empty());
        });
        if (c.stored && running) {
            // A restart: the highlight shows at once and waits a full pace from the key.
            s.advance(999).call([w] { EXPECT_EQ(visibleFrame(w), 12); });
            s.advance(1).call([w] { EXPECT_EQ(visibleFrame(w), 13); });
        } else if (!running) {
            // Three full paces without a move show that the scan has stopped.
            s.advance(3000).call([w] { EXPECT_EQ(visibleFrame(w), 12); });
        }
        s.run();
        EXPECT_EQ(stored("ModalitàFunzionamento"), c.stored ? c.mode2 : 0);
        EXPECT_EQ(stored("TastoScelta"), c.stored ? c.select2 : 0);
        EXPECT_EQ(stored("TastoScansione"), c.stored ? 3 - c.select2 : 0);
        EXPECT_EQ(stored("TipoInversioneScansione"), c.stored ? c.inversion2 : 0);
        EXPECT_EQ(stored("TempoLatenzaScansione"), c.stored ? 1000 : 0);
        // No system message was shown while storing.
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(ScanFrameKeysTest, WindowsWithoutQuickKeysStoreNothing) {
    installForTheQuickKeys();
    for (int key : {int(Qt::Key_F4), int(Qt::Key_F5), int(Qt::Key_F6), int(Qt::Key_F7), int(Qt::Key_F8),
                    int(Qt::Key_F9), int(Qt::Key_F11), int(Qt::Key_F12)}) {
        SCOPED_TRACE(keyName(key));
        Form::unloadAll();
        // Mode 2 with select 2 and inversion 2, so every quick key would change something if the
        // window accepted it.
        setSwitches(2, 2, 2);
        store("ModalitàFunzionamento", 0);
        ProbeWindow* w = open(12, false);
        script().key(key).run();
        EXPECT_EQ(S.OperatingMode, 2);
        EXPECT_EQ(S.SelectKey, 2);
        EXPECT_EQ(S.ScanInversionMode, 2);
        EXPECT_EQ(stored("ModalitàFunzionamento"), 0);
        // The scan keeps running, untouched by the key.
        EXPECT_EQ(w->scanState().ScanRunning, 1);
    }
}

TEST_F(ScanFrameKeysTest, FSixTurnsAPausedOrReversedScanForward) {
    installForTheQuickKeys();
    // Step -1 is a reversed scan and step 0 a paused one. Phase 2 is preset so that F6 is seen to
    // set phase 1 as well as step 1, after which one pace moves the highlight from 12 to 13.
    for (int step : {-1, 0}) {
        SCOPED_TRACE(step);
        Form::unloadAll();
        setSwitches(2, 1, 2);
        ProbeWindow* w = open(12, true);
        w->scanState().ScanStep = std::int16_t(step);
        w->scanState().ScanPhase = 2;
        auto s = script();
        s.key(Qt::Key_F6).call([w] {
            EXPECT_EQ(w->scanState().ScanPhase, 1);
            EXPECT_EQ(w->scanState().ScanStep, 1);
        });
        s.advance(1000).call([w] { EXPECT_EQ(visibleFrame(w), 13); }).run();
    }
    // Any other quick key keeps the direction.
    Form::unloadAll();
    setSwitches(2, 1, 1);
    ProbeWindow* w = open(12, true);
    w->scanState().ScanStep = -1;
    // F7 sets mode 2, which the window is already in, so the scan stays reversed and one pace
    // moves the highlight from 12 back to 11.
    script().key(Qt::Key_F7).advance(1000).call([w] { EXPECT_EQ(visibleFrame(w), 11); }).run();
    EXPECT_EQ(w->scanState().ScanStep, -1);
}
