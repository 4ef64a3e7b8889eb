/*
 * Drives the message box through scripted steps. A first step opens it with ShowMessage or
 * ShowMessageBox, and later steps press keys, advance the clock, click, or compare pixels and
 * golden images while that call waits. The answer is read after run returns. The global S holds
 * both the switches, written by useSwitches, setMode or direct assignment before each opening, and
 * the call variables the box stores. Some tests install and open databases first, and the
 * frame-window test starts another run between its cases.
 */
#include "MessageBoxHelpers.h"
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
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <vector>

using namespace velpo;
using velpo::test::box;
using velpo::test::highlighted;
using velpo::test::findForm;
using velpo::test::matchesGolden;

namespace {
// Carriage return (code 13), the line separator in message text.
const QChar CR(13);
// Visible buttons among 101 to 103, ascending. This needs a box in front.
std::vector<int> visibleButtons() {
    std::vector<int> v;
    for (int i = 101; i <= 103; ++i)
        if (box()->button(i)->isVisible()) v.push_back(i);
    return v;
}

// The one highlight frame shown among first..last, or minus how many show.
int shownFrame(ScanningWindow* w, int first, int last) {
    int shown = 0, count = 0;
    for (int i = first; i <= last; ++i)
        if (w->frame(i)->isVisible()) shown = i, ++count;
    return count == 1 ? shown : -count;
}

// Joins the UTF-8 parts with CR and adds no trailing CR; for example, {"A", "B"} gives "A", CR,
// "B".
QString crLines(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) l << QString::fromUtf8(p);
    return l.join(QChar(13));
}

// A question the program asks with each kind of box.
QString askedWithKind(int kind) {
    // Entry 0 only fills its slot, so kinds 1 to 4 index their own question. The "\r" in each
    // entry is the same CR separator.
    static const char* const asked[] = {
        "", "La registrazione delle Configurazioni Generali\rè avvenuta correttamente!\rPremere «OK» per continuare!",
        "Salvare l'Oggetto Attivo?", "Iniziare un Nuovo Disegno?",
        "Stampare il Colore di Sfondo del Disegno?\rPremere «SI» per Stampare o\r«NO» per Sfondo Bianco!"};
    return QString::fromUtf8(asked[kind]);
}

// The text writer's refusal of a document that a path names which does not exist.
QString importRefusal(const QString& path) {
    // The path becomes one line of its own between the two groups of lines, so the path's length
    // alone sets that line's width.
    return crLines({"ATTENZIONE!", "Il File di Testo non può essere importato!"}) + QChar(13) +
           QStringLiteral("Percorso non trovato: ") + path + QChar(13) +
           crLines({"Il Testo scritto resta invariato.", "Premere «OK» per proseguire!"});
}

ConfigurazioniGenerali* settingsScreen() { return findForm<ConfigurazioniGenerali>(); }

// The main menu on show (a fresh one unless one is), then one of its buttons.
void pressMenuButton(int button) {
    // Reuses a main menu already on show. Otherwise it opens one and shows it full screen before
    // the button is pressed.
    auto* menu = findForm<MenuGenerale>();
    if (!menu) {
        menu = static_cast<MenuGenerale*>(openMainMenu());
        menu->showFullScreenFixed();
    }
    menu->TastoMenùVelpo_Click(button);
}
}  // namespace

// SetUp applies the test switches. Many tests then change S.OperatingMode directly before opening.
class MessageBoxTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        useTestSwitches();
    }
    int answer = -1;
    // The returned step writes the member answer only when ShowMessage returns, so the answer is
    // checked after run.
    std::function<void()> open(int kind, int def) {
        return [this, kind, def] { answer = ShowMessage("Domanda?", kind, def); };
    }
    static void setMode(int mode, int select) { useSwitches({.mode = mode, .select = select}); }
};

// Mode 3 keeps the highlight still while each case is checked. The four openings must give four
// beeps in all.
TEST_F(MessageBoxTest, KindsShowTheirButtonsCaptionsColoursAndFirstHighlight) {
    struct Case {
        int kind, def, first;
        std::vector<std::tuple<int, const char*, VbColour>> buttons;
    };
    const Case cases[] = {
        {1, 1, 102, {{102, "OK", colours::Green}}},
        {2, 3, 103, {{101, "OK", colours::Green}, {103, "Annulla", colours::Yellow}}},
        {3, 2, 103, {{101, "S I", colours::Green}, {103, "NO", colours::Red}}},
        {4, 2, 102, {{101, "S I", colours::Green}, {102, "NO", colours::Red}, {103, "Annulla", colours::Yellow}}},
    };
    S.OperatingMode = 3;
    for (const Case& c : cases) {
        auto s = script();
        s.call(open(c.kind, c.def)).call([&] {
            ASSERT_TRUE(box());
            EXPECT_EQ(box()->windowTitle(), " Programma «VELPO»  -  INFORMAZIONI  E  SCELTE");
            EXPECT_EQ(highlighted(), c.first);
            EXPECT_EQ(S.MessageAnswer, 0);
            int visible = 0;
            for (int i = 101; i <= 103; ++i) visible += box()->button(i)->isVisible();
            EXPECT_EQ(visible, int(c.buttons.size()));
            for (auto& [index, caption, colour] : c.buttons) {
                EXPECT_TRUE(box()->button(index)->isVisible());
                EXPECT_EQ(box()->button(index)->caption(), caption);
                EXPECT_EQ(box()->button(index)->backColour(), colour);
            }
        });
        // Space moves one step and Enter selects there, which closes the box before the next case.
        s.space().enter().run();  // Space is the scan switch, Enter selects
    }
    EXPECT_EQ(beepCount(), 4);  // every opening beeps once
}

// Kind 1 stays on 102 even after 5000 ms in the modes that scan by themselves.
TEST_F(MessageBoxTest, KindOneNeverScansByItselfAndAnswersOk) {
    for (int mode : {1, 2}) {
        S.OperatingMode = std::int16_t(mode);
        auto s = script();
        s.call(open(1, 1)).advance(5000).call([] { EXPECT_EQ(highlighted(), 102); }).enter().run();
        EXPECT_EQ(answer, 1);
    }
}

// Mode 1, kind 2: 101, then 103 after 1000 ms, then 101. One more step reaches 103, where Enter
// answers 3.
TEST_F(MessageBoxTest, AutomaticScanSkipsTheHiddenButtonAndSelectAnswers) {
    S.OperatingMode = 1;
    auto s = script();
    s.call(open(2, 1))
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 103); })
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .advance(1000)
        .enter()
        .run();
    EXPECT_EQ(answer, 3);
}

// Kind 3 with default 1: Right 101→103, Right wraps to 101, Left wraps back to 103. Enter on NO
// answers 2.
TEST_F(MessageBoxTest, ModeFourArrowsWrapOverVisibleButtonsAndEnterAnswers) {
    S.OperatingMode = 4;
    auto s = script();
    s.call(open(3, 1))
        .key(Qt::Key_Right)
        .call([] { EXPECT_EQ(highlighted(), 103); })
        .key(Qt::Key_Right)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .key(Qt::Key_Left)
        .call([] { EXPECT_EQ(highlighted(), 103); })
        .space()  // means nothing in mode 4
        .call([] { ASSERT_TRUE(box()); })
        .enter()
        .run();
    EXPECT_EQ(answer, 2);
}

// With inversion 2 the first Space stops the scan and the next one reverses it. Kind 4 reaches 102
// after 1000 ms, stays there through 5000 ms, then steps back to 101, where Enter answers 1.
TEST_F(MessageBoxTest, ModeTwoWithStopPausesUntilTheNextScanSwitch) {
    useSwitches({.mode = 2, .inversion = 2});
    auto s = script();
    s.call(open(4, 1))
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 102); })
        .space()  // stop
        .advance(5000)
        .call([] { EXPECT_EQ(highlighted(), 102); })
        .space()  // backward
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .enter()
        .run();
    EXPECT_EQ(answer, 1);
}

// Select 2 turns Enter into the scan switch. Kind 3 moves 101→103, and Space then selects NO,
// answering 2.
TEST_F(MessageBoxTest, EnterAsScanSwitchInModeThreeMovesInsteadOfAnswering) {
    useSwitches({.mode = 3, .select = 2});
    auto s = script();
    s.call(open(3, 1)).enter().call([] { EXPECT_EQ(highlighted(), 103); }).space().run();
    EXPECT_EQ(answer, 2);
}

// ShowMessageBox takes its text, kind and default from S, so all three are set just before the
// call.
TEST_F(MessageBoxTest, LooksAsASwitchUserSeesIt) {
    S.OperatingMode = 1;
    auto s = script();
    s.call([] {
         S.MessageText = QString("ATTENZIONE!") + QChar(13) + "Non esiste alcuna Cartella Attiva!";
         S.MessageKind = 4;
         S.MessageDefaultButton = 2;
         ShowMessageBox();
     })
        .call([this] {
            const QImage img = snapshot(box(), "message-box-kind4");
            // The green frame shows around the highlighted NO button.
            const QRect b = test::placeInWindow(box()->button(102));
            // Two pixels left of the button fall inside its frame, which is 60 twips (4 px) wide
            // on each side.
            EXPECT_EQ(img.pixelColor(b.left() - 2, b.center().y()), QColor(0, 255, 0));
            EXPECT_TRUE(test::captionShows(img, box(), " Programma «VELPO»  -  INFORMAZIONI  E  SCELTE"));
        })
        .enter()
        .run();
}

TEST_F(MessageBoxTest, EveryLineOfALongMessageIsSeenOnTheSmallestScreen) {
    // The screen warning is shown on screens smaller than the layout's, down to 800 x 600; the
    // box is centred there and a switch user cannot scroll its text.
    QStringList many;
    // Twenty-two lines are more than the box holds at its laid-out size.
    for (int i = 1; i <= 22; ++i) many << QString("Riga %1").arg(i);
    struct Case {
        const char* name;
        QString text;
        bool keepsLayout;  // the box keeps the size of its layout
    };
    const Case cases[] = {
        {"message-box-screen-warning", screenWarningText(), false},  // lines wider than the box
        {"message-box-many-lines", many.join(QChar(13)), false},      // more lines than it holds
        {"message-box-short", QString("ATTENZIONE!") + QChar(13) + "Non esiste alcuna Cartella Attiva!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = script();
        s.call([&] { answer = ShowMessage(c.text, 2, 1); })
            .call([&] {
                QuadroMessaggi* w = box();
                ASSERT_TRUE(w);
                RichTextBox* t = w->textBox();
                // No scroll range, and the whole document fits in the viewport, so every line is
                // seen without scrolling.
                EXPECT_EQ(t->verticalScrollBar()->maximum(), 0);
                EXPECT_LE(t->document()->size().height(), t->viewport()->height());
                // Every line as it was written: none is broken in two.
                for (QTextBlock b = t->document()->begin(); b.isValid(); b = b.next())
                    EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
                EXPECT_LE(w->width(), 800);
                EXPECT_LE(w->height(), 600);
                // Only the short message keeps the 317 x 337 client area of the layout; the other
                // two make the box grow.
                EXPECT_EQ(w->clientArea()->size() == QSize(317, 337), c.keepsLayout);
                // The buttons stay under the text, inside the box, with their frames.
                const QRect text = test::placeInWindow(t), ok = test::placeInWindow(w->button(101));
                // The text must end above the top of 101's frame, so no line is hidden behind a
                // button.
                EXPECT_LT(text.bottom(), test::placeInWindow(w->frame(101)).top());
                EXPECT_TRUE(w->clientRect().contains(test::placeInWindow(w->frame(103))));
                const QImage img = snapshot(w, c.name);
                // OK (101) is highlighted on opening. Its centre shows its own green, and two
                // pixels to its left show the green frame.
                EXPECT_EQ(img.pixelColor(ok.center()), QColor(0, 255, 0));
                EXPECT_EQ(img.pixelColor(ok.left() - 2, ok.center().y()), QColor(0, 255, 0));  // its frame
            })
            .enter()
            .run();
        // Enter on the first highlight answers 1.
        EXPECT_EQ(answer, 1);
    }
}

// Sets every switch the layout checks depend on; latency does not matter because no clock advance
// happens.
TEST_F(MessageBoxTest, TheBoxAsLaidOut) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
    const QString text = QString("ATTENZIONE!") + CR + "Una riga." + CR + CR + "«Fine» è qui";
    script()
        .call([&] { answer = ShowMessage(text, 4, 1); })
        .call([&] {
            QuadroMessaggi* b = box();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->windowTitle(), " Programma «VELPO»  -  INFORMAZIONI  E  SCELTE");
            // 4755 / 15 = 317 and 5055 / 15 = 337 at 15 twips per pixel.
            EXPECT_EQ(b->clientArea()->size(), QSize(4755 / 15, 5055 / 15));
            EXPECT_EQ(b->backColour(), colours::LightGrey);
            EXPECT_EQ(b->font(), classicFont("Times New Roman", 12, true));
            EXPECT_EQ(b->textBox()->geometry(), twipsRect(-30, 15, 4800, 4335));
            EXPECT_EQ(b->textBox()->font(), classicFont("Times New Roman", 11.25, true));
            EXPECT_EQ(b->textBox()->plainTextCr(), text);
            const double lefts[] = {330, 1710, 3090};
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(101 + i);
                EXPECT_EQ(b->button(101 + i)->geometry(), twipsRect(lefts[i], 4410, 1260, 570));
                // Each frame is its button widened by 60 twips on each side: 330 - 60 = 270, 1260
                // + 120 = 1380, 570 + 120 = 690.
                EXPECT_EQ(b->frame(101 + i)->geometry(), twipsRect(lefts[i] - 60, 4350, 1380, 690));
                EXPECT_EQ(b->button(101 + i)->font(), i < 2 ? classicFont("Arial", 12.75, true)
                                                            : classicFont("Times New Roman", 12, true));
            }
            // button() gives null outside 101 to 103.
            EXPECT_EQ(b->button(100), nullptr);
            EXPECT_EQ(b->button(104), nullptr);
            // The focus widget is a strip 4 px tall starting one pixel above the client area.
            EXPECT_EQ(b->focusWidget() ? b->focusWidget()->geometry() : QRect(), twipsRect(0, -15, 4740, 60));
        })
        .call([] { box()->Click(103); })
        .run();
    EXPECT_EQ(answer, 3);
}

// Kind 1 always starts on 102. Kind 4 takes 100 + default for 1 to 3, 103 for default 4, and 101
// for 0 or -7. Kinds 2 and 3 fall back to 101 when the default names a hidden or other button.
TEST_F(MessageBoxTest, TheFirstHighlightOfEveryKindAndDefault) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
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
                    // The scan position and the visible frame must agree.
                    EXPECT_EQ(box()->scanState().ScanPosition, c.first);
                    EXPECT_EQ(box()->frame(c.first)->colour(), colours::Green);
                    EXPECT_EQ(visibleButtons(), c.shown);
                    // The first highlighted button carries the default mark in every mode, until a
                    // scan's highlight outside mode 4 takes it away.
                    const bool scans = c.kind != 1 && mode <= 2;
                    EXPECT_EQ(box()->defaultButton(), scans ? nullptr : box()->button(c.first));
                    // MessageAnswer stays 0 until a button is chosen.
                    EXPECT_EQ(S.MessageAnswer, 0);
                    box()->Click(c.first);
                })
                .run();
        }
}

// Kinds 3 and 4 show the caption "S I", with a space, on the green button.
TEST_F(MessageBoxTest, CaptionsAndColoursOfEveryKind) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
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
                // Clicking the first listed button closes the box before the next case.
                box()->Click(std::get<0>(c.buttons.front()));
            })
            .run();
    }
}

// Kind 1 gives 1 from any button; kind 3 gives 2 from 103. Out-of-range kinds 5 and 0 answer as
// kind 4.
TEST_F(MessageBoxTest, EveryButtonGivesItsAnswer) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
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
        // The click alone must have closed the box.
        EXPECT_TRUE(closed);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(S.MessageAnswer, c.answer);
    }
}

// Forward keys are Space in mode 3 and Right or Down in mode 4; Left and Up step backward. Hidden
// buttons are skipped and both ends wrap; for example, kind 4 with default 3 and Up goes 102, 101,
// 103.
TEST_F(MessageBoxTest, TheScanStepsOverTheVisibleButtonsOnlyInBothDirections) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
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
            // Only mode 4 moves the default mark with the highlight.
            EXPECT_EQ(box()->defaultButton(), S.OperatingMode == 4 ? box()->button(to) : nullptr);
        });
        // Clicking at the scan position closes the box on whatever button the path ended.
        s.call([] { box()->Click(box()->scanState().ScanPosition); }).run();
    }
}

TEST_F(MessageBoxTest, TheAutomaticScanRunsBackwardOverTheVisibleButtons) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
    // Replaces mode 3 with mode 2 while inversion 1 and the 1000 ms latency stay.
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

TEST_F(MessageBoxTest, EveryOpeningBeepsOnceAndOnlyTheQuestionsScanByThemselves) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
    for (int mode = 1; mode <= 4; ++mode)
        for (int kind = 1; kind <= 4; ++kind) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << kind);
            setMode(mode, 1);
            // Questions in modes 1 and 2 are the only boxes that start scanning on their own.
            const bool scans = kind != 1 && mode <= 2;
            const int beeps = beepCount();
            script()
                .call([&] { ShowMessage("x", kind, 1); })
                .call([&] {
                    EXPECT_EQ(beepCount(), beeps + 1);
                    EXPECT_EQ(box()->scanState().ScanRunning, scans ? 1 : 0);
                    // Set by every opening, scanning or not.
                    EXPECT_EQ(box()->scanState().ActivatedOnce, 1);
                })
                .advance(1000)
                .call([&] {
                    // One step on from the first button: 103 where 102 is hidden (kinds 2
                    // and 3), 102 where all three show (kind 4).
                    const int first = kind == 1 ? 102 : 101;
                    EXPECT_EQ(highlighted(), !scans ? first : kind == 4 ? 102 : 103);
                    EXPECT_EQ(beepCount(), beeps + 1);
                    // 102 closes every kind, even where it is hidden.
                    box()->Click(102);
                })
                .run();
        }
}

TEST_F(MessageBoxTest, TheSelectSwitchAnswersWithTheHighlightedButtonInEachMode) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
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
        // The key comes before any tick, so the answer is that of the first highlight.
        script().call([&] { answer = ShowMessage("x", c.kind, c.def); }).key(c.key).run();
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(MessageBoxTest, TheCallVariablesAreSetByShowMessage) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
    script()
        .call([&] { answer = ShowMessage("Riga uno" + QString(CR) + "Riga due", 3, 2); })
        .call([] {
            EXPECT_EQ(S.MessageText, "Riga uno" + QString(CR) + "Riga due");
            EXPECT_EQ(S.MessageKind, 3);
            EXPECT_EQ(S.MessageDefaultButton, 2);
            // Each CR in the message becomes a "\n" in the text box's plain text.
            EXPECT_EQ(box()->textBox()->toPlainText(), "Riga uno\nRiga due");
            box()->Click(101);
        })
        .run();
    EXPECT_EQ(answer, 1);
}

TEST_F(MessageBoxTest, TheBoxHasNoQuickKeys) {
    useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        setMode(mode, 2);
        // Only inversion is named; the checks expect mode and select to keep setMode's values.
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
                // ScanKey reads 1 when SelectKey is 2.
                EXPECT_EQ(S.ScanKey, 1);
                EXPECT_EQ(S.ScanInversionMode, 2);
                EXPECT_EQ(highlighted(), 102);
                box()->Click(102);
            })
            .run();
        EXPECT_EQ(answer, 2);
    }
}

// The message box's automatic scan runs round its visible buttons past the last, and the
// select switch at either end gives that end's answer.
TEST_F(MessageBoxTest, TheMessageBoxAnswersAtBothEndsOfItsRing) {
    // Installs and opens the databases before any box is shown.
    install();
    openDatabases();
    // Mode and inversion are set per case below; select and the 1000 ms latency hold for all
    // cases.
    useSwitches({.select = 1, .latencyMs = 1000});
    struct Case {
        int mode, kind, ticks, at, answer;
    };
    // Kind 4 in mode 1: 0 ticks stay on 101, 2 reach 103, 3 wrap to 101. Kind 2: 1 tick reaches
    // 103 (answer 3). Kind 3: 1 tick reaches NO on 103 (answer 2). Mode 2 with inversion 1 runs
    // the same ring.
    const Case cases[] = {
        {1, 4, 0, 101, 1}, {1, 4, 2, 103, 3}, {1, 4, 3, 101, 1}, {1, 2, 1, 103, 3}, {1, 2, 2, 101, 1},
        {1, 3, 1, 103, 2}, {1, 3, 2, 101, 1}, {2, 4, 2, 103, 3}, {2, 4, 3, 101, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " ticks " << c.ticks);
        useSwitches({.mode = c.mode, .inversion = 1});
        // A local answer, separate from the fixture's member.
        int answer = -1;
        auto s = script();
        s.call([&] { answer = ShowMessage(QStringLiteral("Domanda?"), c.kind, 1); });
        // With zero ticks the clock is not advanced, so Enter selects the first highlight.
        if (c.ticks) s.advance(1000 * c.ticks);
        s.call([&] { EXPECT_EQ(shownFrame(box(), 101, 103), c.at); }).enter();
        s.run();
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(MessageBoxTest, AClosedMessageBoxKeepsItsFirstAnswer) {
    install();
    openDatabases();
    useSwitches({.select = 1, .latencyMs = 1000});
    S.OperatingMode = 3;
    int answer = -1;
    script()
        .call([&] { answer = ShowMessage("x", 4, 1); })
        .call([] {
            QuadroMessaggi* b = findForm<QuadroMessaggi>();
            ASSERT_TRUE(b);
            b->Click(102);
            b->Click(103);  // the box has gone: nothing
            // The second click leaves the answer of the first.
            EXPECT_EQ(S.MessageAnswer, 2);
        })
        .run();
    EXPECT_EQ(answer, 2);
}

TEST_F(MessageBoxTest, TheMessageBoxForEachKindDefaultAndHighlightedAnswer) {
    installWithTestSwitches();
    // The program's longest message, wider than the box.
    const QString longText = startupFailureText();
    struct Case {
        int kind, def, steps;  // steps: how many times the highlight moves on, round the ring
    };
    // For default 1 the step count equals the visible buttons, so the last image shows the
    // highlight back on its start; kind 1 stays on 102. The other defaults compare only the
    // opening image.
    const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {2, 3, 0}, {3, 1, 2}, {3, 2, 0}, {4, 1, 3}, {4, 2, 0}, {4, 3, 0}};
    for (int mode : {3, 4}) {
        S.OperatingMode = std::int16_t(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << c.kind << " default " << c.def);
            auto s = script();
            s.call([c] { ShowMessage(askedWithKind(c.kind), c.kind, c.def); });
            for (int step = 0; step <= c.steps; ++step) {
                // Space steps in mode 3 and Right in mode 4; step 0 is the image as the box opens.
                if (step > 0) s.key(mode == 3 ? Qt::Key_Space : Qt::Key_Right);
                s.call([c, mode, step] {
                    EXPECT_TRUE(matchesGolden(box(), QStringLiteral("frame/message-mode%1-kind%2-default%3-step%4")
                                                                .arg(mode).arg(c.kind).arg(c.def).arg(step)));
                });
            }
            // Closes the box on the current highlight so the next case opens its own.
            s.call([] { box()->Click(box()->scanState().ScanPosition); });
            s.run();
        }
    }
    S.OperatingMode = 3;
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        auto s = script();
        // Each kind shows the longest text with default 1 and closes on its first highlight.
        s.call([&] { ShowMessage(longText, kind, 1); }).call([kind] {
            EXPECT_TRUE(matchesGolden(box(), QStringLiteral("frame/message-long-kind%1").arg(kind)));
            box()->Click(box()->scanState().ScanPosition);
        });
        s.run();
    }
}

// The box as it shows each message the frame's own windows give, over the window that gives it.
TEST_F(MessageBoxTest, TheMessageBoxWithEachMessageOfTheFrameWindows) {
    // Mode 3 for the screens' boxes.
    installWithTestSwitches();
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
        // Set again for every case, after the previous case's new run.
        useSwitches({.mode = 1, .latencyMs = 1000});
        auto s = script();
        // Button 104 of the main menu brings up the settings screen that settingsScreen finds.
        s.call([] { pressMenuButton(104); }).call([c] {
            auto* w = settingsScreen();
            ASSERT_TRUE(w);
            if (c.pace) {
                w->latencyBox()->setText(QString::fromUtf8(c.pace));
                w->registraButton()->click();
            } else {
                // Choosing option 103 is the change that Chiudi then reports as unsaved.
                w->modeOption(103)->click();
                w->chiudiButton()->click();
            }
        });
        s.call([c] {
            EXPECT_TRUE(matchesGolden(box(), QStringLiteral("frame/") + QString::fromUtf8(c.name)));
            // The pace cases close on 102 and the unsaved case on 103.
            box()->Click(c.pace ? 102 : 103);
        });
        // The settings screen is unloaded so the next case opens it anew.
        s.call([] { settingsScreen()->unload(); });
        s.run();
        // A new run and reopened databases give each case the same starting state.
        startAnotherRun();
        openDatabases();
    }
    // Disegno with no folder active.
    useSwitches({.mode = 3, .select = 1});
    // Both the active folder code and the active folder file are cleared, so Disegno finds no
    // folder.
    S.ActiveFolderCode = 0;
    QFile::remove(activeFolderFilePath());
    auto s = script();
    // Menu button 101 gives the no-folder message.
    s.call([] { pressMenuButton(101); }).call([] {
        EXPECT_TRUE(matchesGolden(box(), "frame/message-menu-no-folder"));
        box()->Click(102);
    });
    s.run();
}

// A message taller than the smallest screen: the box grows to that screen's height and no more.
TEST_F(MessageBoxTest, TheMessageBoxWithAMessageTallerThanTheSmallestScreen) {
    installWithTestSwitches();
    S.OperatingMode = 3;
    // The same folder name 200 times makes a single path line far longer than any screen.
    const QString tall = importRefusal(QStringLiteral("/home/scuola/") + QStringLiteral("Testi della classe/").repeated(200) + QStringLiteral("favola.rtf"));
    auto s = script();
    s.call([&] { ShowMessage(tall, 4, 2); }).call([] {
        EXPECT_TRUE(matchesGolden(box(), "frame/message-tall-kind4"));
        box()->Click(102);
    });
    s.run();
}

// A line wider than the smallest screen: the box grows to that screen's width and no more.
TEST_F(MessageBoxTest, TheMessageBoxWithALineWiderThanTheSmallestScreen) {
    installWithTestSwitches();
    S.OperatingMode = 3;
    // Six repeats make the path line wider than the smallest screen.
    const QString wide = importRefusal(QStringLiteral("/home/scuola/Documenti/") + QStringLiteral("TestiDellaClasseTerza/").repeated(6) + QStringLiteral("favola.rtf"));
    auto s = script();
    s.call([&] { ShowMessage(wide, 1, 1); }).call([] {
        EXPECT_TRUE(matchesGolden(box(), "frame/message-wide-kind1"));
        box()->Click(102);
    });
    s.run();
}
