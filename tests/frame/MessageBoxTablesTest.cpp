// The message box by its tables: the layout, the first highlighted button of every kind and
// default, the answer of every button, the scan over the visible buttons only, and the beep.
#include "MessageBoxHelpers.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"

using namespace velpo;
using velpo::test::box;
using velpo::test::highlighted;

namespace {
// Carriage return (code 13), which separates the lines of a message; plainTextCr is compared with
// text built on it.
const QChar CR(13);
// Numbers of the visible buttons among 101 to 103, in ascending order, so they can be compared
// with a case's list. box() is used unchecked, so a box must be in front.
std::vector<int> visibleButtons() {
    std::vector<int> v;
    for (int i = 101; i <= 103; ++i)
        if (box()->button(i)->isVisible()) v.push_back(i);
    return v;
}
}  // namespace

// Each test starts in mode 3 with select switch 1, inversion 1 and a latency of 1000 ms. In mode 3
// no box scans by itself; only modes 1 and 2 do, and then only once a test advances the clock.
class MessageBoxTablesTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setMode(3, 1);
        useSwitches({.inversion = 1, .latencyMs = 1000});
    }
    // Names only mode and select. Later tests call it before each opening and still rely on
    // SetUp's inversion 1 and 1000 ms latency, for example the backward automatic scan.
    static void setMode(int mode, int select) {
        useSwitches({.mode = mode, .select = select});
    }
    // ShowMessage's return. -1 shows that no answer has come back yet.
    int answer = -1;
};

// ShowMessage returns only once the box has closed, so the layout is checked in the next script
// step while the call waits. Click(103) then closes the box, and kind 4 gives 3 for that button.
TEST_F(MessageBoxTablesTest, TheBoxAsLaidOut) {
    const QString text = QString("ATTENZIONE!") + CR + "Una riga." + CR + CR + "«Fine» è qui";
    script()
        .call([&] { answer = ShowMessage(text, 4, 1); })
        .call([&] {
            QuadroMessaggi* b = box();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->windowTitle(), " Programma «VELPO»  -  INFORMAZIONI  E  SCELTE");
            // At 15 twips per pixel: 4755 / 15 = 317 and 5055 / 15 = 337, both exact.
            EXPECT_EQ(b->clientArea()->size(), QSize(4755 / 15, 5055 / 15));
            EXPECT_EQ(b->backColour(), colours::LightGrey);
            EXPECT_EQ(b->font(), classicFont("Times New Roman", 12, true));
            EXPECT_EQ(b->textBox()->geometry(), twipsRect(-30, 15, 4800, 4335));
            EXPECT_EQ(b->textBox()->font(), classicFont("Times New Roman", 11.25, true));
            EXPECT_EQ(b->textBox()->plainTextCr(), text);
            // The buttons stand 1380 twips apart. Each frame is its button grown by 60 twips on
            // every side: left 330 - 60 = 270, top 4410 - 60 = 4350, width 1260 + 120 = 1380,
            // height 570 + 120 = 690.
            const double lefts[] = {330, 1710, 3090};
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(101 + i);
                EXPECT_EQ(b->button(101 + i)->geometry(), twipsRect(lefts[i], 4410, 1260, 570));
                EXPECT_EQ(b->frame(101 + i)->geometry(), twipsRect(lefts[i] - 60, 4350, 1380, 690));
                EXPECT_EQ(b->button(101 + i)->font(), i < 2 ? classicFont("Arial", 12.75, true)
                                                            : classicFont("Times New Roman", 12, true));
            }
            // Only 101 to 103 exist; button() gives null on either side of that range.
            EXPECT_EQ(b->button(100), nullptr);
            EXPECT_EQ(b->button(104), nullptr);
            // The focus sits on a strip 60 twips (4 px) tall that starts 15 twips above the client
            // area.
            EXPECT_EQ(b->focusWidget() ? b->focusWidget()->geometry() : QRect(), twipsRect(0, -15, 4740, 60));
        })
        .call([] { box()->Click(103); })
        .run();
    EXPECT_EQ(answer, 3);
}

// Kind 1 always starts on 102. Kind 2 starts on 103 only for default 3. Kind 3 starts on 103 (NO)
// only for default 2. Kind 4 takes 100 + default for 1 to 3, 103 for 4, and 101 for 0 or a
// negative default. Kinds 5 and 0 lay out like kind 4.
TEST_F(MessageBoxTablesTest, TheFirstHighlightOfEveryKindAndDefault) {
    struct Case {
        int kind, def, first;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {1, 1, 102, {102}},           {1, 3, 102, {102}},           {2, 1, 101, {101, 103}},
        {2, 3, 103, {101, 103}},      {2, 2, 101, {101, 103}},      {3, 1, 101, {101, 103}},
        {3, 2, 103, {101, 103}},      {3, 3, 101, {101, 103}},      {4, 1, 101, {101, 102, 103}},
        {4, 2, 102, {101, 102, 103}}, {4, 3, 103, {101, 102, 103}}, {4, 0, 101, {101, 102, 103}},
        {4, 4, 103, {101, 102, 103}}, {4, -7, 101, {101, 102, 103}}, {5, 2, 102, {101, 102, 103}},
        {0, 3, 103, {101, 102, 103}},
    };
    for (int mode = 1; mode <= 4; ++mode)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << c.kind << " default " << c.def);
            setMode(mode, 1);
            script()
                .call([&] { answer = ShowMessage("Domanda?", c.kind, c.def); })
                .call([&] {
                    ASSERT_TRUE(box());
                    EXPECT_EQ(highlighted(), c.first);
                    // The scan's position must agree with the visible frame, or later steps would
                    // move from the wrong button.
                    EXPECT_EQ(box()->scanState().ScanPosition, c.first);
                    EXPECT_EQ(box()->frame(c.first)->colour(), colours::Green);
                    EXPECT_EQ(visibleButtons(), c.shown);
                    // The first highlighted button carries the default mark in every mode, until a
                    // scan's highlight outside mode 4 takes it away.
                    const bool scans = c.kind != 1 && mode <= 2;
                    EXPECT_EQ(box()->defaultButton(), scans ? nullptr : box()->button(c.first));
                    // No answer is stored while the box is still open.
                    EXPECT_EQ(S.MessageAnswer, 0);
                    // Clicking closes the box, so the next case opens a fresh one.
                    box()->Click(c.first);
                })
                .run();
        }
}

TEST_F(MessageBoxTablesTest, CaptionsAndColoursOfEveryKind) {
    struct Case {
        int kind;
        std::vector<std::tuple<int, const char*, VbColour>> buttons;
    };
    const Case cases[] = {
        {1, {{102, "OK", colours::Green}}},
        {2, {{101, "OK", colours::Green}, {103, "Annulla", colours::Yellow}}},
        {3, {{101, "S I", colours::Green}, {103, "NO", colours::Red}}},
        {4, {{101, "S I", colours::Green}, {102, "NO", colours::Red}, {103, "Annulla", colours::Yellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        script()
            .call([&] { ShowMessage("x", c.kind, 1); })
            .call([&] {
                ASSERT_TRUE(box());
                for (const auto& [index, caption, colour] : c.buttons) {
                    EXPECT_EQ(box()->button(index)->caption(), QString::fromUtf8(caption)) << index;
                    EXPECT_EQ(box()->button(index)->backColour(), colour) << index;
                }
                box()->Click(std::get<0>(c.buttons.front()));
            })
            .run();
    }
}

// Kind 1 answers 1 from any button. Kind 2 answers 3 only from 103, and kind 3 answers 2 only from
// 103. Kinds 4, 5 and 0 answer 1, 2 and 3 from 101, 102 and 103. A hidden button still closes the
// box with its answer.
TEST_F(MessageBoxTablesTest, EveryButtonGivesItsAnswer) {
    struct Case {
        int kind, button, answer;
    };
    const Case cases[] = {
        {1, 102, 1}, {1, 101, 1}, {1, 103, 1}, {2, 101, 1}, {2, 103, 3}, {2, 102, 1}, {3, 101, 1},
        {3, 103, 2}, {3, 102, 1}, {4, 101, 1}, {4, 102, 2}, {4, 103, 3}, {5, 102, 2}, {0, 103, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " button " << c.button);
        answer = -1;
        bool closed = false;
        script()
            .call([&] { answer = ShowMessage("x", c.kind, 1); })
            .call([&] { box()->Click(c.button); })
            .call([&] { closed = box() == nullptr; })
            .run();
        EXPECT_TRUE(closed);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(S.MessageAnswer, c.answer);
    }
}

// Space in mode 3 and Right or Down in mode 4 step forward; Left and Up step backward. Both wrap
// at the ends and skip hidden buttons. For example, kind 4 with default 1 and Space goes 101, 102,
// 103, 101, 102. Kind 1 stays on 102.
TEST_F(MessageBoxTablesTest, TheScanStepsOverTheVisibleButtonsOnlyInBothDirections) {
    struct Case {
        int mode, kind, def, key;
        std::vector<int> path;  // the highlight after each press
    };
    const Case cases[] = {
        {3, 2, 1, Qt::Key_Space, {103, 101, 103}},
        {3, 3, 2, Qt::Key_Space, {101, 103, 101}},
        {3, 4, 1, Qt::Key_Space, {102, 103, 101, 102}},
        {3, 1, 1, Qt::Key_Space, {102, 102}},
        {4, 2, 1, Qt::Key_Left, {103, 101, 103}},
        {4, 2, 3, Qt::Key_Down, {101, 103}},
        {4, 4, 1, Qt::Key_Left, {103, 102, 101, 103}},
        {4, 4, 3, Qt::Key_Up, {102, 101, 103}},
        {4, 4, 2, Qt::Key_Right, {103, 101, 102}},
        {4, 3, 1, Qt::Key_Up, {103, 101}},
        {4, 1, 1, Qt::Key_Left, {102, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " default " << c.def);
        setMode(c.mode, 1);
        auto s = script();
        s.call([&] { answer = ShowMessage("x", c.kind, c.def); });
        for (int to : c.path) s.key(c.key).call([to] {
            EXPECT_EQ(highlighted(), to);
            // In mode 4 the default mark follows the highlight; in mode 3 the first step removes
            // it.
            EXPECT_EQ(box()->defaultButton(), S.OperatingMode == 4 ? box()->button(to) : nullptr);
        });
        s.call([] { box()->Click(box()->scanState().ScanPosition); }).run();
    }
}

// Mode 2 with inversion 1: the first Space reverses the scan at once, and each 1000 ms tick moves
// one step. With only 101 and 103 visible, either direction alternates between them. The box goes
// to 103, then 101, and after the second Space back to 103, where Enter answers 3.
TEST_F(MessageBoxTablesTest, TheAutomaticScanRunsBackwardOverTheVisibleButtons) {
    setMode(2, 1);
    auto s = script();
    s.call([&] { answer = ShowMessage("x", 2, 1); })
        .space()  // reversed at once
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 103); })
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .space()
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 103); })
        .enter()
        .run();
    EXPECT_EQ(answer, 3);
}

TEST_F(MessageBoxTablesTest, EveryOpeningBeepsOnceAndOnlyTheQuestionsScanByThemselves) {
    for (int mode = 1; mode <= 4; ++mode)
        for (int kind = 1; kind <= 4; ++kind) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << kind);
            setMode(mode, 1);
            // Only questions (kinds 2 to 4) scan, and only in modes 1 and 2.
            const bool scans = kind != 1 && mode <= 2;
            const int beeps = beepCount();
            script()
                .call([&] { ShowMessage("x", kind, 1); })
                .call([&] {
                    EXPECT_EQ(beepCount(), beeps + 1);
                    EXPECT_EQ(box()->scanState().ScanRunning, scans ? 1 : 0);
                    // Every opening sets ActivatedOnce, whether the box scans or not.
                    EXPECT_EQ(box()->scanState().ActivatedOnce, 1);
                })
                .advance(1000)
                .call([&] {
                    const int first = kind == 1 ? 102 : 101;
                    // After one 1000 ms latency the highlight has left the first button exactly
                    // when the box scans.
                    EXPECT_NE(highlighted() == first, scans);
                    EXPECT_EQ(beepCount(), beeps + 1);
                    // Clicking 102 closes every kind, even kinds 2 and 3 where 102 is hidden.
                    box()->Click(102);
                })
                .run();
        }
}

// Select 1 makes Return or Enter the select key, and select 2 makes Space the select key. The key
// comes before any tick, so it answers with the first highlight; for example, mode 1, kind 4,
// default 3 and Space answer 3.
TEST_F(MessageBoxTablesTest, TheSelectSwitchAnswersWithTheHighlightedButtonInEachMode) {
    struct Case {
        int mode, select, kind, def, key, answer;
    };
    const Case cases[] = {
        {1, 1, 4, 2, Qt::Key_Return, 2}, {1, 2, 4, 3, Qt::Key_Space, 3}, {2, 1, 3, 2, Qt::Key_Enter, 2},
        {2, 2, 2, 3, Qt::Key_Space, 3},  {3, 1, 4, 3, Qt::Key_Return, 3}, {3, 2, 3, 2, Qt::Key_Space, 2},
        {4, 1, 4, 2, Qt::Key_Return, 2}, {4, 2, 2, 3, Qt::Key_Enter, 3},  {1, 1, 1, 1, Qt::Key_Return, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " select " << c.select << " kind " << c.kind);
        setMode(c.mode, c.select);
        answer = -1;
        // The key follows the opening with no clock advance in between.
        script().call([&] { answer = ShowMessage("x", c.kind, c.def); }).key(c.key).run();
        EXPECT_EQ(answer, c.answer);
    }
}

// ShowMessage copies its three arguments into S. toPlainText shows each CR as "\n".
TEST_F(MessageBoxTablesTest, TheCallVariablesAreSetByShowMessage) {
    script()
        .call([&] { answer = ShowMessage("Riga uno" + QString(CR) + "Riga due", 3, 2); })
        .call([] {
            EXPECT_EQ(S.MessageText, "Riga uno" + QString(CR) + "Riga due");
            EXPECT_EQ(S.MessageKind, 3);
            EXPECT_EQ(S.MessageDefaultButton, 2);
            EXPECT_EQ(box()->textBox()->toPlainText(), "Riga uno\nRiga due");
            box()->Click(101);
        })
        .run();
    EXPECT_EQ(answer, 1);
}

// None of the eight function keys changes a switch or the highlight while the box is in front.
TEST_F(MessageBoxTablesTest, TheBoxHasNoQuickKeys) {
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        setMode(mode, 2);
        // Only inversion is named here; the checks below expect mode and select to keep setMode's
        // values.
        useSwitches({.inversion = 2});
        script()
            .call([&] { answer = ShowMessage("x", 4, 2); })
            .key(Qt::Key_F6)
            .key(Qt::Key_F7)
            .key(Qt::Key_F11)
            .key(Qt::Key_F12)
            .key(Qt::Key_F4)
            .key(Qt::Key_F5)
            .key(Qt::Key_F8)
            .key(Qt::Key_F9)
            .call([mode] {
                ASSERT_TRUE(box());
                EXPECT_EQ(S.OperatingMode, mode);
                EXPECT_EQ(S.SelectKey, 2);
                // ScanKey reads 1 while SelectKey is 2.
                EXPECT_EQ(S.ScanKey, 1);
                EXPECT_EQ(S.ScanInversionMode, 2);
                // The highlight is still on default 2 after all eight keys, and clicking it
                // answers 2.
                EXPECT_EQ(highlighted(), 102);
                box()->Click(102);
            })
            .run();
        EXPECT_EQ(answer, 2);
    }
}
