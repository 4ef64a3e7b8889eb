// The keys of every window: the classic key codes, the shift masks, and what the key preview
// does with each key (the default button on Enter, held switches, swallowed keys, the key that
// goes on to a text box), the default mark, and the order of the windows that receive keys.
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Form.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include <vector>

using namespace velpo;

namespace {

// A window that records the keys its preview hands it and may swallow them.
struct KeyProbe : Form {
    // Each KeyDown the preview delivers, in order, as the code the handler received (recorded
    // before any swallowing) and the shift mask, so the tests can compare the whole sequence at
    // once.
    std::vector<std::pair<int, int>> downs;  // key code, shift mask
    // Each character KeyPress received, recorded before any swallowing.
    std::vector<int> presses;
    // The default -1 matches none of the codes these tests send, so by default no key is
    // swallowed.
    int swallowDown = -1;   // KeyDown sets this key code to 0
    int swallowPress = -1;  // KeyPress sets this character to 0
    // Checked after the swallow line, so it compares against the code as it stands once KeyDown
    // may have zeroed it.
    int unloadOnDown = -1;  // KeyDown unloads the window on this key code
    // Returned by enterActivatesDefault; false lets the window keep Enter for its own KeyDown even
    // when a default button is marked.
    bool enterDefault = true;
    // Counts Activate calls; the window-order test expects one per window even after a window is
    // shown a second time.
    int activations = 0;
    PictureButton* button;
    std::vector<int> clicks;
    // The window is sized in twips and the button is placed in its top left, with index 7 so
    // clicks can be told apart from the second button one test adds.
    KeyProbe() {
        setClientSizeTwips(3000, 3000);
        button = new PictureButton(this, 7);
        placeTwips(button, 150, 150, 1500, 600);
        // The click handler records the index the button emits, so an expected {7} proves this
        // button was the one clicked.
        QObject::connect(button, &PictureButton::clicked, [this](int i) { clicks.push_back(i); });
    }
    // The key code comes by reference so a handler can change it; zeroing it is how a window
    // swallows a key.
    void KeyDown(int& keyCode, int shift) override {
        downs.emplace_back(keyCode, shift);
        // Once zeroed, the key goes no further: no KeyPress follows and no text box receives it,
        // as SwallowedKeysGoNoFurther checks.
        if (keyCode == swallowDown) keyCode = 0;
        if (keyCode == unloadOnDown) unload();
    }
    // As with KeyDown, a character set to 0 here never reaches the focused text box.
    void KeyPress(int& ascii) override {
        presses.push_back(ascii);
        if (ascii == swallowPress) ascii = 0;
    }
    bool enterActivatesDefault() const override { return enterDefault; }
    void Activate() override { ++activations; }
};

// Builds a synthetic key press and delivers it synchronously with sendEvent, so the preview's
// effects can be checked as soon as this returns; no key release is sent.
void send(QWidget* to, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {},
          bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text, autoRepeat);
    QCoreApplication::sendEvent(to, &press);
}

// Flushes posted deferred deletes right after unloading so the window is gone before the next case
// creates a new one.
void dispose(Form* f) {
    f->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// Keys without a classic code map to 0, and the table includes the values just outside each range
// (Key_F1 - 1, F13, Key_A - 1, Key_Z + 1, Key_0 - 1, Key_9 + 1) to check both bounds; Return and
// keypad Enter both give 13, and Tab and Backtab both give 9.
TEST(FormKeysTest, ClassicKeyCodes) {
    const std::pair<int, int> cases[] = {
        {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},     {Qt::Key_Space, 32},    {Qt::Key_Backspace, 8},
        {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},    {Qt::Key_Escape, 27},   {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},       {Qt::Key_Right, 39},     {Qt::Key_Down, 40},     {Qt::Key_Delete, 46},
        {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34},  {Qt::Key_End, 35},      {Qt::Key_Home, 36},
        {Qt::Key_Insert, 45},   {Qt::Key_Shift, 16},     {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},
        {Qt::Key_F1, 112},      {Qt::Key_F2, 113},       {Qt::Key_F3, 114},      {Qt::Key_F4, 115},
        {Qt::Key_F5, 116},      {Qt::Key_F6, 117},       {Qt::Key_F7, 118},      {Qt::Key_F8, 119},
        {Qt::Key_F9, 120},      {Qt::Key_F10, 121},      {Qt::Key_F11, 122},     {Qt::Key_F12, 123},
        {Qt::Key_F13, 0},       {Qt::Key_F1 - 1, 0},     {Qt::Key_A, 'A'},       {Qt::Key_M, 'M'},
        {Qt::Key_Z, 'Z'},       {Qt::Key_A - 1, 0},      {Qt::Key_Z + 1, 0},     {Qt::Key_0, '0'},
        {Qt::Key_5, '5'},       {Qt::Key_9, '9'},        {Qt::Key_0 - 1, 0},     {Qt::Key_9 + 1, 0},
        {Qt::Key_Print, 0},     {Qt::Key_Menu, 0},       {Qt::Key_Meta, 0},      {Qt::Key_CapsLock, 0},
        {Qt::Key_Plus, 0},      {Qt::Key_Pause, 0},      {0, 0},
    };
    for (const auto& [qt, code] : cases) {
        // Qt key values are large, so they are traced in hex.
        SCOPED_TRACE(testing::Message() << "Qt key 0x" << std::hex << qt);
        EXPECT_EQ(classicKeyCode(qt), code);
    }
    // The named constants must agree with the codes classicKeyCode returns in the table above.
    EXPECT_EQ(key::Backspace, 8);
    EXPECT_EQ(key::Tab, 9);
    EXPECT_EQ(key::Enter, 13);
    EXPECT_EQ(key::Escape, 27);
    EXPECT_EQ(key::Space, 32);
    EXPECT_EQ(key::Left, 37);
    EXPECT_EQ(key::Up, 38);
    EXPECT_EQ(key::Right, 39);
    EXPECT_EQ(key::Down, 40);
    EXPECT_EQ(key::Delete, 46);
    // The function-key constants are compared as a single vector so that one failure shows every
    // value.
    const int fkeys[] = {key::F1, key::F4, key::F5, key::F6, key::F7, key::F8, key::F9, key::F10, key::F11, key::F12};
    EXPECT_EQ(std::vector<int>(std::begin(fkeys), std::end(fkeys)),
              (std::vector<int>{112, 115, 116, 117, 118, 119, 120, 121, 122, 123}));
    // The masks are single bits, so combined modifiers add up; the next test checks that Ctrl+Alt
    // gives 2 + 4 = 6.
    EXPECT_EQ(key::ShiftMask, 1);
    EXPECT_EQ(key::CtrlMask, 2);
    EXPECT_EQ(key::AltMask, 4);
}

// Only Shift, Ctrl and Alt contribute; Meta and the keypad flag add nothing, so keypad plus Shift
// gives just 1.
TEST(FormKeysTest, ShiftMasks) {
    const std::pair<Qt::KeyboardModifiers, int> cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::AltModifier, 4},
        {Qt::ShiftModifier | Qt::ControlModifier, 3},
        {Qt::ShiftModifier | Qt::AltModifier, 5},
        {Qt::ControlModifier | Qt::AltModifier, 6},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
        {Qt::MetaModifier, 0},
        {Qt::KeypadModifier, 0},
        {Qt::KeypadModifier | Qt::ShiftModifier, 1},
    };
    for (const auto& [mods, mask] : cases) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(classicShiftMask(mods), mask);
    }
}

// A fresh window is shown for each case and the key is sent straight to it. Held Space, Return and
// keypad Enter produce nothing, while held arrows and letters repeat. A letter's KeyDown carries
// the upper-case code ('A') and its KeyPress carries the typed character ('a'). A key with text
// but no code reaches only KeyPress.
TEST(FormKeysTest, PreviewHandsEachKeyOnAsItsClassicCodeAndCharacter) {
    struct Case {
        const char* name;
        int qtKey;
        Qt::KeyboardModifiers mods;
        QString text;
        bool autoRepeat;
        std::vector<std::pair<int, int>> downs;
        std::vector<int> presses;
    };
    const std::vector<Case> cases = {
        {"Space", Qt::Key_Space, Qt::NoModifier, " ", false, {{32, 0}}, {32}},
        {"Enter without a default button", Qt::Key_Return, Qt::NoModifier, "\r", false, {{13, 0}}, {13}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", false, {{13, 0}}, {13}},
        {"an arrow", Qt::Key_Left, Qt::NoModifier, "", false, {{37, 0}}, {}},
        {"a held arrow repeats", Qt::Key_Down, Qt::NoModifier, "", true, {{40, 0}}, {}},
        {"a held Space acts once", Qt::Key_Space, Qt::NoModifier, " ", true, {}, {}},
        {"a held Enter acts once", Qt::Key_Return, Qt::NoModifier, "\r", true, {}, {}},
        {"a held keypad Enter acts once", Qt::Key_Enter, Qt::KeypadModifier, "\r", true, {}, {}},
        {"a held letter repeats", Qt::Key_A, Qt::NoModifier, "a", true, {{'A', 0}}, {'a'}},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", false, {{9, 1}}, {}},
        {"Ctrl+Alt+F4", Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier, "", false, {{115, 6}}, {}},
        {"a key without a code but with a character", Qt::Key_Plus, Qt::NoModifier, "+", false, {}, {'+'}},
        {"a key without a code or a character", Qt::Key_Print, Qt::NoModifier, "", false, {}, {}},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), false, {{27, 0}}, {27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new KeyProbe;
        w->showModeless();
        // Keys go to the window in front, so this window must be the one shown last.
        ASSERT_EQ(Form::topForm(), w);
        send(w, c.qtKey, c.mods, c.text, c.autoRepeat);
        EXPECT_EQ(w->downs, c.downs);
        EXPECT_EQ(w->presses, c.presses);
        // No default button is marked in these cases, so Enter reaches the handlers rather than
        // clicking the button.
        EXPECT_TRUE(w->clicks.empty());
        dispose(w);
    }
}

// Only a marked, visible and enabled button clicks, and only when the window does not keep Enter.
// Both Return and keypad Enter can click it; Space never does. A click consumes the key, so
// neither handler sees it.
TEST(FormKeysTest, EnterActsOnTheDefaultButtonOnlyWhenItCan) {
    struct Case {
        const char* name;
        bool marked, visible, enabled, enterDefault;
        int qtKey;
        bool clicked;
    };
    const Case cases[] = {
        {"marked", true, true, true, true, Qt::Key_Return, true},
        {"keypad Enter", true, true, true, true, Qt::Key_Enter, true},
        {"no mark", false, true, true, true, Qt::Key_Return, false},
        {"hidden", true, false, true, true, Qt::Key_Return, false},
        {"disabled", true, true, false, true, Qt::Key_Return, false},
        {"the window keeps Enter", true, true, true, false, Qt::Key_Return, false},
        {"Space never", true, true, true, true, Qt::Key_Space, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new KeyProbe;
        if (c.marked) w->setDefaultButton(w->button);
        w->enterDefault = c.enterDefault;
        w->showModeless();
        // The button's state is changed after the window is shown, so each case tests the state at
        // the moment the key arrives.
        w->button->setVisible(c.visible);
        w->button->setEnabled(c.enabled);
        // The code KeyDown should receive in the cases where no click happens.
        const int code = c.qtKey == Qt::Key_Space ? 32 : 13;
        send(w, c.qtKey, Qt::NoModifier, c.qtKey == Qt::Key_Space ? " " : "\r");
        if (c.clicked) {
            EXPECT_EQ(w->clicks, std::vector<int>{7});
            EXPECT_TRUE(w->downs.empty());  // the window does not see it as well
            EXPECT_TRUE(w->presses.empty());
        } else {
            EXPECT_TRUE(w->clicks.empty());
            EXPECT_EQ(w->downs, (std::vector<std::pair<int, int>>{{code, 0}}));
        }
        dispose(w);
    }
}

// The key is aimed at a text box inside the window, yet the window's KeyDown and KeyPress see it
// first. Text reaches the box only when neither handler swallowed it. The case that unloads the
// window from KeyDown stops the key as well.
TEST(FormKeysTest, SwallowedKeysGoNoFurther) {
    struct Case {
        const char* name;
        int swallowDown, swallowPress, unloadOnDown;
        std::vector<int> presses;
        QString boxText;
    };
    const Case cases[] = {
        {"nothing swallowed", -1, -1, -1, {'a'}, "a"},
        {"KeyDown swallows", 'A', -1, -1, {}, ""},
        {"KeyPress swallows", -1, 'a', -1, {'a'}, ""},
        {"another key swallowed", 'B', 'b', -1, {'a'}, "a"},
        {"KeyDown unloads the window", -1, -1, 'A', {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new KeyProbe;
        auto* box = new QLineEdit(w);
        w->swallowDown = c.swallowDown;
        w->swallowPress = c.swallowPress;
        w->unloadOnDown = c.unloadOnDown;
        w->showModeless();
        // Events are processed so the newly shown window can take focus; the ASSERT confirms the
        // box really holds focus before the key is sent.
        QCoreApplication::processEvents();
        box->setFocus();
        ASSERT_EQ(w->focusWidget(), box);
        // A QPointer becomes null if the box is deleted; it stays non-null here, which shows that
        // unloading the window does not delete the box while the key is still being handled.
        const QPointer<QLineEdit> alive(box);
        send(box, Qt::Key_A, Qt::NoModifier, "a");
        EXPECT_EQ(w->downs, (std::vector<std::pair<int, int>>{{'A', 0}}));
        EXPECT_EQ(w->presses, c.presses);
        // The key that is let through reaches the text box, once.
        ASSERT_TRUE(alive);
        EXPECT_EQ(box->text(), c.boxText);
        // A window that unloaded itself only needs its deferred deletion flushed, so it is not
        // unloaded a second time.
        if (!w->isUnloaded()) dispose(w);
        else QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(FormKeysTest, KeysGoToTheWindowShownLastThatIsStillLoaded) {
    auto* a = new KeyProbe;
    auto* b = new KeyProbe;
    a->showModeless();
    b->showModeless();
    EXPECT_EQ(Form::topForm(), b);
    EXPECT_EQ(Form::loadedForms(), (std::vector<Form*>{a, b}));
    // Although the event is addressed to a, the preview hands it to b, the window shown last.
    send(a, Qt::Key_Space, Qt::NoModifier, " ");  // sent to a, taken by the window in front
    EXPECT_TRUE(a->downs.empty());
    EXPECT_EQ(b->downs.size(), 1u);
    // Showing a loaded window again moves it to the end of loadedForms, which makes it the front
    // window.
    a->showModeless();  // shown again: in front
    EXPECT_EQ(Form::topForm(), a);
    EXPECT_EQ(Form::loadedForms(), (std::vector<Form*>{b, a}));
    // The second show does not count as an activation, so a stays at 1.
    EXPECT_EQ(a->activations, 1);  // Activate only on the first show
    EXPECT_EQ(b->activations, 1);
    // Unloading hides the window and removes it from the order, and the front passes back to b.
    a->unload();
    EXPECT_TRUE(a->isUnloaded());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(Form::topForm(), b);
    EXPECT_EQ(Form::loadedForms(), (std::vector<Form*>{b}));
    send(b, Qt::Key_Up);
    EXPECT_EQ(b->downs.back(), (std::pair<int, int>{38, 0}));
    // Closing by the window manager is refused; the program's unload closes.
    b->close();
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->isUnloaded());
    // Unloading everything leaves no front window and an empty order; the deferred deletes are
    // then flushed.
    Form::unloadAll();
    EXPECT_TRUE(b->isUnloaded());
    EXPECT_EQ(Form::topForm(), nullptr);
    EXPECT_TRUE(Form::loadedForms().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// At most one button carries the mark. Moving it clears the old button, setting the same button
// again keeps the mark, and nullptr clears it. The window is never shown here, so a plain delete
// is enough.
TEST(FormKeysTest, DefaultMarkMovesWithTheDefaultButton) {
    auto* w = new KeyProbe;
    auto* other = new PictureButton(w, 8);
    EXPECT_EQ(w->defaultButton(), nullptr);
    w->setDefaultButton(w->button);
    EXPECT_EQ(w->defaultButton(), w->button);
    EXPECT_TRUE(w->button->hasDefaultMark());
    EXPECT_FALSE(other->hasDefaultMark());
    w->setDefaultButton(other);
    EXPECT_FALSE(w->button->hasDefaultMark());
    EXPECT_TRUE(other->hasDefaultMark());
    w->setDefaultButton(other);
    EXPECT_TRUE(other->hasDefaultMark());
    w->setDefaultButton(nullptr);
    EXPECT_FALSE(other->hasDefaultMark());
    EXPECT_EQ(w->defaultButton(), nullptr);
    delete w;
}

// The button is created with index 7 and takes no keyboard focus. click() only fires while the
// button is both enabled and visible.
TEST(FormKeysTest, PictureButtonClicksOnlyWhenItCan) {
    auto* w = new KeyProbe;
    w->showModeless();
    PictureButton* b = w->button;
    EXPECT_EQ(b->index(), 7);
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    b->click();
    EXPECT_EQ(w->clicks, std::vector<int>{7});
    b->setEnabled(false);
    b->click();
    EXPECT_EQ(w->clicks.size(), 1u);
    b->setEnabled(true);
    b->hide();
    b->click();
    EXPECT_EQ(w->clicks.size(), 1u);
    b->show();
    // The mouse: a left press and release inside clicks; outside or another button does not.
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint releaseAt;
        bool clicks;
    };
    const Case cases[] = {
        {"left inside", Qt::LeftButton, {5, 5}, true},
        {"left released outside", Qt::LeftButton, {-5, 5}, false},
        {"right inside", Qt::RightButton, {5, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken per case, so each case checks only its own clicks.
        const size_t before = w->clicks.size();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), c.button, c.button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(b, &press);
        // The release reports no buttons still held, as a real release would.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c.releaseAt), b->mapToGlobal(QPointF(c.releaseAt)),
                            c.button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(b, &release);
        EXPECT_EQ(w->clicks.size(), before + (c.clicks ? 1 : 0));
    }
    // A release without a press first does nothing.
    const size_t before = w->clicks.size();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &release);
    EXPECT_EQ(w->clicks.size(), before);
    dispose(w);
}
