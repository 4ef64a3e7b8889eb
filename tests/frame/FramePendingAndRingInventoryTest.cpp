// What the settings screen stores when Registra is pressed after each kind of change (and with
// none), and how the scanning windows of the frame step round both ends of their ring.
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "support/AppFixture.h"

#include <functional>
#include <vector>

using namespace velpo;
using velpo::test::findForm;

namespace {
ConfigurazioniGenerali* settings() { return findForm<ConfigurazioniGenerali>(); }
// Null when the window in front is not a message box.
QuadroMessaggi* topBox() { return qobject_cast<QuadroMessaggi*>(Form::topForm()); }

// Joins UTF-8 parts with character 13, the line separator of the program's messages, so accented
// letters survive.
QString joinedCr(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) l << QString::fromUtf8(p);
    return l.join(QChar(13));
}
const QString Stored = joinedCr({"La registrazione delle Configurazioni Generali", "è avvenuta correttamente!",
                                 "Premere «OK» per continuare!"});
const QString TooShort = joinedCr({"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON può",
                                   "essere inferiore a 500 millisecondi!", "Premere «OK» per continuare!"});
// The order of the columns is the order of every record vector below: mode, select key, scan key,
// inversion, pace.
const char* const Columns[] = {"ModalitàFunzionamento", "TastoScelta", "TastoScansione", "TipoInversioneScansione",
                               "TempoLatenzaScansione"};

// The one highlight frame shown among first..last, or minus how many show.
int shownFrame(ScanningWindow* w, int first, int last) {
    // For example, with only frame 103 visible among 101..105 this gives 103; with none visible 0;
    // with two visible -2.
    int shown = 0, count = 0;
    for (int i = first; i <= last; ++i)
        if (w->frame(i)->isVisible()) shown = i, ++count;
    return count == 1 ? shown : -count;
}
}  // namespace

class FramePendingInventoryTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
    }
    std::vector<int> storedRecord() {
        std::vector<int> r;
        // Reads the stored configuration column by column in the Columns order.
        for (const char* c : Columns) r.push_back(storedConfig(c));
        return r;
    }
    std::vector<int> settingsNow() {
        // Live settings in the same order, so both compare with one expected vector.
        return {S.OperatingMode, S.SelectKey, S.ScanKey, S.ScanInversionMode, int(S.ScanLatencyMs)};
    }
};

// The screen opens on mode 2 (every frame shown), Space selecting, inversion with a stop and a
// pace of 2750; the stored record holds other values in every column, so that each column
// Registra writes shows.
TEST_F(FramePendingInventoryTest, RegistraStoresEveryPendingChoiceAndWithNoneTheSettingsAsTheyWere) {
    using Edit = std::function<void(ConfigurazioniGenerali*)>;
    // Each option is numbered 100 plus its value, so mode(3) clicks option 103.
    auto mode = [](int m) -> Edit { return [m](ConfigurazioniGenerali* w) { w->modeOption(100 + m)->click(); }; };
    auto keys = [](int k) -> Edit { return [k](ConfigurazioniGenerali* w) { w->keyOption(100 + k)->click(); }; };
    auto inversion = [](int k) -> Edit {
        return [k](ConfigurazioniGenerali* w) { w->inversionOption(100 + k)->click(); };
    };
    auto pace = [](const char* t) -> Edit {
        return [t](ConfigurazioniGenerali* w) { w->latencyBox()->setText(QString::fromUtf8(t)); };
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        std::vector<int> stored;  // mode, select, scan, inversion, pace; empty: refused
    };
    // Choosing Enter with keys(1) stores select 1 with scan 2, and Space the reverse, so the two
    // keys go as a pair. A pace hidden by mode 3 or 4 is stored when valid (900) but dropped for
    // the screen's 2750 when below the minimum (100); only while the pace is shown, in mode 1,
    // does a short one refuse the whole store.
    const std::vector<Case> cases = {
        {"no change", {}, {2, 2, 1, 2, 2750}},
        {"mode 1", {mode(1)}, {1, 2, 1, 2, 2750}},
        {"mode 3", {mode(3)}, {3, 2, 1, 2, 2750}},
        {"mode 4", {mode(4)}, {4, 2, 1, 2, 2750}},
        {"mode 4 and back to 2", {mode(4), mode(2)}, {2, 2, 1, 2, 2750}},
        {"Enter selects", {keys(1)}, {2, 1, 2, 2, 2750}},
        {"Enter then Space selects", {keys(1), keys(2)}, {2, 2, 1, 2, 2750}},
        {"simple inversion", {inversion(1)}, {2, 2, 1, 1, 2750}},
        {"inversion with stop again", {inversion(1), inversion(2)}, {2, 2, 1, 2, 2750}},
        {"pace", {pace("800")}, {2, 2, 1, 2, 800}},
        {"pace then mode 3 hides it", {pace("900"), mode(3)}, {3, 2, 1, 2, 900}},
        {"short pace then mode 4 hides it", {pace("100"), mode(4)}, {4, 2, 1, 2, 2750}},
        {"short pace shown", {mode(1), pace("100")}, {}},
        {"everything", {mode(1), keys(1), inversion(1), pace("4321")}, {1, 1, 2, 1, 4321}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSwitches({.mode = 2, .select = 2, .inversion = 2, .latencyMs = 2750});
        // Every column differs from the screen's opening values 2, 2, 1, 2, 2750, so even "no
        // change" shows Registra writing all five.
        const std::vector<int> before{1, 1, 2, 1, 1111};
        for (std::size_t i = 0; i < before.size(); ++i) storeConfig(Columns[i], before[i]);
        std::vector<QString> messages;
        bool changedBefore = false, changedAfter = true, focusOnPace = false;
        auto s = script();
        s.call([] {
            auto* menu = static_cast<MenuGenerale*>(openMainMenu());
            menu->showFullScreenFixed();
            // Button 104 of the main menu opens the settings screen.
            menu->TastoMenùVelpo_Click(104);
        });
        s.call([&] {
            auto* w = settings();
            ASSERT_TRUE(w);
            for (const Edit& e : c.edits) e(w);
            changedBefore = w->settingsChanged();
            w->modeOption(104)->setFocus();  // where the assistant's last click left it
            w->registraButton()->click();
        });
        s.call([&] {
            ASSERT_TRUE(topBox());
            // The text is taken before the box is answered and closed.
            messages.push_back(S.MessageText);
            topBox()->Click(102);
        });
        s.call([&] {
            changedAfter = settings()->settingsChanged();
            // A refused pace takes the keys back into its box; a stored one leaves them.
            focusOnPace = settings()->focusWidget() == settings()->latencyBox();
            settings()->unload();
        });
        s.run();
        // Any edit marks the screen changed, even "mode 4 and back to 2", which ends where it
        // began.
        EXPECT_EQ(changedBefore, !c.edits.empty());
        ASSERT_EQ(messages.size(), 1u);
        if (c.stored.empty()) {
            EXPECT_EQ(messages[0], TooShort);
            EXPECT_TRUE(changedAfter);
            EXPECT_TRUE(focusOnPace);
            // A refused store leaves the record as it was and the live settings at the screen's
            // opening values.
            EXPECT_EQ(storedRecord(), before);
            EXPECT_EQ(settingsNow(), (std::vector<int>{2, 2, 1, 2, 2750}));
        } else {
            EXPECT_EQ(messages[0], Stored);
            EXPECT_FALSE(changedAfter);
            EXPECT_FALSE(focusOnPace);
            EXPECT_EQ(storedRecord(), c.stored);
            EXPECT_EQ(settingsNow(), c.stored);
        }
        // A fresh run and fresh databases for each case, so nothing stored carries over.
        startAnotherRun();
        openDatabases();
    }
}

// A quick key stores without a word; the next Registra confirms again.
TEST_F(FramePendingInventoryTest, AfterAQuietQuickKeyRegistraConfirmsAgain) {
    useSwitches({.mode = 2, .select = 1, .inversion = 1, .latencyMs = 1500});
    std::vector<QString> messages;
    auto s = script();
    s.call([] {
        auto* menu = static_cast<MenuGenerale*>(openMainMenu());
        menu->showFullScreenFixed();
        menu->TastoMenùVelpo_Click(104);
    });
    s.key(Qt::Key_F9).call([&] {
        // F9 stores the inversion as 2 at once, from the 1 set above, with no box shown.
        EXPECT_EQ(topBox(), nullptr);
        EXPECT_EQ(storedConfig("TipoInversioneScansione"), 2);
        settings()->registraButton()->click();
    });
    s.call([&] {
        ASSERT_TRUE(topBox());
        messages.push_back(S.MessageText);
        topBox()->Click(102);
    });
    s.call([] { settings()->unload(); });
    s.run();
    ASSERT_EQ(messages.size(), 1u);
    // Registra still confirms with its usual message, exactly once.
    EXPECT_EQ(messages[0], Stored);
}

class FrameRingInventoryTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        useSwitches({.select = 1, .latencyMs = 1000});
    }
};

// The main menu's ring 101..105 at both ends, by each key that moves it and by the automatic
// scan, forward and reversed.
TEST_F(FrameRingInventoryTest, TheMainMenuStepsRoundBothEndsOfItsRing) {
    // Tick advances the clock by one pace of 1000 ms; Scan sends Space; the four arrows move the
    // highlight by hand.
    enum Step { Tick, Scan, Right, Left, Up, Down };
    struct Case {
        const char* name;
        int mode, inversion;
        std::vector<std::pair<Step, int>> path;  // each step and the highlight after it
    };
    // Mode 1 steps on each tick from 101 and wraps from 105 to 101. In mode 2, after the first
    // Space the ticks run backwards (101, 105, 104) and the next Space turns them forward again;
    // with inversion 2 the first tick after Space holds 101, and after the next Space the ticks
    // run backwards to 105. Mode 3 moves only on Space, and mode 4 only on the arrows, Left and Up
    // back, Right and Down forward, each wrapping at both ends.
    const Case cases[] = {
        {"mode 1 forward past the last", 1, 1, {{Tick, 102}, {Tick, 103}, {Tick, 104}, {Tick, 105}, {Tick, 101}}},
        {"mode 2 reversed past the first", 2, 1, {{Scan, 101}, {Tick, 105}, {Tick, 104}, {Scan, 104}, {Tick, 105}, {Tick, 101}}},
        {"mode 2 with a stop", 2, 2, {{Scan, 101}, {Tick, 101}, {Scan, 101}, {Tick, 105}}},
        {"mode 3 forward past the last", 3, 1, {{Scan, 102}, {Scan, 103}, {Scan, 104}, {Scan, 105}, {Scan, 101}, {Tick, 101}}},
        {"mode 4 left past the first", 4, 1, {{Left, 105}, {Right, 101}, {Up, 105}, {Down, 101}, {Tick, 101}}},
        {"mode 4 right to the last and past it", 4, 1, {{Right, 102}, {Down, 103}, {Right, 104}, {Down, 105}, {Right, 101}, {Left, 105}, {Up, 104}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useSwitches({.mode = c.mode, .select = 1, .inversion = c.inversion, .latencyMs = 1000});
        MenuGenerale* m = nullptr;
        script()
            .call([&] {
                m = static_cast<MenuGenerale*>(openMainMenu());
                m->showFullScreenFixed();
            })
            .run();
        auto s = script();
        int n = 0;
        // Each step is checked both by which frame is visible and by ScanPosition.
        for (auto [step, at] : c.path) {
            switch (step) {
            case Tick: s.advance(1000); break;
            case Scan: s.space(); break;
            case Right: s.key(Qt::Key_Right); break;
            case Left: s.key(Qt::Key_Left); break;
            case Up: s.key(Qt::Key_Up); break;
            case Down: s.key(Qt::Key_Down); break;
            }
            // n is captured by value, so each deferred check traces its own step.
            s.call([&m, at, n, mode = c.mode] {
                SCOPED_TRACE(n);
                EXPECT_EQ(shownFrame(m, 101, 105), at);
                EXPECT_EQ(m->scanState().ScanPosition, at);
                // Only in mode 4 does the default button follow the highlight; in the other modes
                // there is none.
                EXPECT_EQ(m->defaultButton(), mode == 4 ? m->button(at) : nullptr);
            });
            ++n;
        }
        s.call([&] { m->unload(); });
        s.run();
        startAnotherRun();
        openDatabases();
    }
}

// The message box's automatic scan runs round its visible buttons past the last, and the
// select switch at either end gives that end's answer.
TEST_F(FrameRingInventoryTest, TheMessageBoxAnswersAtBothEndsOfItsRing) {
    struct Case {
        // Kind 4 runs round three buttons 101..103 answering 1, 2 and 3; kinds 2 and 3 run round
        // two, 101 and 103, with 103 answering 3 for kind 2 and 2 for kind 3. Each tick moves one
        // button and wraps past the last, so kind 4 after 3 ticks is back at 101.
        int mode, kind, ticks, at, answer;
    };
    const Case cases[] = {
        {1, 4, 0, 101, 1}, {1, 4, 2, 103, 3}, {1, 4, 3, 101, 1}, {1, 2, 1, 103, 3}, {1, 2, 2, 101, 1},
        {1, 3, 1, 103, 2}, {1, 3, 2, 101, 1}, {2, 4, 2, 103, 3}, {2, 4, 3, 101, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " ticks " << c.ticks);
        useSwitches({.mode = c.mode, .inversion = 1});
        int answer = -1;
        auto s = script();
        s.call([&] { answer = ShowMessage(QStringLiteral("Domanda?"), c.kind, 1); });
        if (c.ticks) s.advance(1000 * c.ticks);
        // Enter acts as the select switch on the highlighted button.
        s.call([&] { EXPECT_EQ(shownFrame(topBox(), 101, 103), c.at); }).enter();
        s.run();
        EXPECT_EQ(answer, c.answer);
    }
}
