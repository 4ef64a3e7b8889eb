/*
 * Drives the settings screen ConfigurazioniGenerali along the paths a user takes: opening it from
 * the main menu's button 104, editing its three option groups and the latency box, pressing
 * Registra, Chiudi or a quick key, and answering the message boxes it raises. Most tests build a
 * script of steps and run it in order; answer() records the text of the box on show before
 * clicking one of its buttons, so a test checks both what was said and what followed. Stored
 * values are read back through the program's open connection (stored, storedRecord) or through a
 * separate read of the file (storedConfig, storedRecordInTheFile), and compared with the program's
 * switch fields in S. Other tests compare pixels or golden images to pin the layout, the option
 * marks and how captions break.
 */
#include "LabelLookup.h"
#include "MessageBoxHelpers.h"
#include "SettingsScreenTexts.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <functional>
#include <vector>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::AboveRefusal;
using velpo::test::BelowRefusal;
using velpo::test::box;
using velpo::test::Confirmation;
using velpo::test::lines;
using velpo::test::UnsavedQuestion;
using velpo::test::labelWithText;
using velpo::test::matchesGolden;

namespace {
// The settings screen currently open, or null when none is; steps call it afresh because the
// screen can be unloaded between them.
ConfigurazioniGenerali* screen() { return findForm<ConfigurazioniGenerali>(); }
// The refusal for a latency box with no digits at all; the latency cases expect it for blanks-only
// text as well as for an empty box.
const QString EmptyRefusal = lines(
    {"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON", "può essere vuoto!", "Premere «OK» per continuare!"});
}  // namespace

namespace {
// Column names in the order that storedRecord, storedRecordInTheFile and settingsNow list their
// values: mode, select key, scan key, inversion, pace. The Registra test seeds its record by index
// in this same order.
const char* const Columns[] = {"ModalitàFunzionamento", "TastoScelta", "TastoScansione", "TipoInversioneScansione",
                               "TempoLatenzaScansione"};

// Joins the parts with a carriage return (character 13) between them and none after the last;
// Stored and TooShort are built this way to match the message text the screen shows.
QString joinedCr(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) l << QString::fromUtf8(p);
    return l.join(QChar(13));
}
// The confirmation after a successful Registra, compared with S.MessageText by the Registra and
// quick-key tests.
const QString Stored = joinedCr({"La registrazione delle Configurazioni Generali", "è avvenuta correttamente!",
                                 "Premere «OK» per continuare!"});
// The refusal for a shown pace under 500; the Registra test expects it for a typed 100 in mode 1.
const QString TooShort = joinedCr({"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON può",
                                   "essere inferiore a 500 millisecondi!", "Premere «OK» per continuare!"});
// The form on top, if it is a message box; qobject_cast gives null when the top form is of another
// type, so a test can assert that no box opened.
QuadroMessaggi* topBox() { return qobject_cast<QuadroMessaggi*>(Form::topForm()); }

// The main menu on show (a fresh one unless one is), then one of its buttons.
void pressMenuButton(int button) {
    // Reuses a menu already on show so a script can come back to it; only when none is found is
    // one opened and shown full screen.
    auto* menu = findForm<MenuGenerale>();
    if (!menu) {
        menu = static_cast<MenuGenerale*>(openMainMenu());
        menu->showFullScreenFixed();
    }
    // Button 104 is the one the tests press to reach the settings screen.
    menu->TastoMenùVelpo_Click(button);
}
}  // namespace

// Fixture for every test here: databases opened per test, plus helpers that open the screen,
// answer its message boxes and read the stored record.
class SettingsScreenTest : public velpo::test::AppFixture {
protected:
    // The base setup runs first, then install() and openDatabases(), so the databases the screen
    // reads are open before any test body starts.
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
    }
    // The main menu on show (a fresh one unless one is), then Configurazioni, as the user reaches the screen.
    void openFromMenu(velpo::test::Script& s) {
        // The first step opens the screen through the menu; the second, run after it, checks the
        // screen is there and the menu gone, so the screen takes the menu's place rather than
        // opening over it.
        s.call([] {
             auto* menu = findForm<MenuGenerale>();
             if (!menu) {
                 menu = static_cast<MenuGenerale*>(openMainMenu());
                 menu->showFullScreenFixed();
             }
             menu->TastoMenùVelpo_Click(104);
         })
            .call([] {
                ASSERT_TRUE(screen());
                EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
            });
    }
    // Records the message on show and answers it with the box's button `index`.
    std::function<void()> answer(int index) {
        // The index is captured by value, so the returned step stays valid after answer() returns;
        // the text is taken before Click so the list holds the text of the box being answered.
        return [this, index] {
            ASSERT_TRUE(box()) << "no message box";
            messages.push_back(S.MessageText);
            box()->Click(index);
        };
    }
    // The window as a PNG (the test screen is the 1024 x 768 the layouts are made for).
    QImage look(QWidget* w, const QString& name) { return snapshot(w, name); }
    // Texts of the boxes answered through answer(), in order; tests clear it per case and check
    // its size, so an extra or missing box fails.
    std::vector<QString> messages;
    // The program's switch settings, as the stored record would give them.
    void setSettings(int mode, int select, int inversion, int latency) {
        // Sets only the program's switches in S; the stored record is left alone, so tests can
        // give the two different values.
        useSwitches({.mode = mode, .select = select, .inversion = inversion, .latencyMs = latency});
    }
    // Opens the screen without the menu: create it, fill it through AttivaConfigurazioniGenerali,
    // then show it full screen. Tests that look at layout, focus or filling call it inside a
    // script step.
    static ConfigurazioniGenerali* openScreen() {
        auto* w = new ConfigurazioniGenerali;
        w->AttivaConfigurazioniGenerali();
        w->showFullScreenFixed();
        return w;
    }
    // The stored record through the open connection, as the program reads and writes it.
    void store(const char* column, int value) {
        // The UPDATE has no WHERE, so it writes the column in every row; the column name is
        // double-quoted as an identifier and the value bound as a parameter.
        S.ConfigDatabase->exec(QString("UPDATE ConfigurazioniGenerali SET \"%1\" = ?").arg(QString::fromUtf8(column)),
                               {value});
    }
    int stored(const char* column) {
        // Reads the column through the same connection the program uses and converts the value to
        // int.
        return S.ConfigDatabase->scalar(QString("SELECT \"%1\" FROM ConfigurazioniGenerali").arg(QString::fromUtf8(column)))
            .toInt();
    }
    // The five stored values through the program's connection, in Columns order; the quick-key
    // test compares it with the record a key should write.
    std::vector<int> storedRecord() {
        std::vector<int> r;
        for (const char* c : Columns) r.push_back(stored(c));
        return r;
    }
    // The stored record as a connection of its own reads it from the file.
    std::vector<int> storedRecordInTheFile() {
        // Same order as storedRecord; the Registra test compares it with its before and after
        // records to see what reached the file.
        std::vector<int> r;
        for (const char* c : Columns) r.push_back(storedConfig(c));
        return r;
    }
    std::vector<int> settingsNow() {
        // The program's five switch fields in Columns order; the pace is converted to int so the
        // vector compares directly with a stored record.
        return {S.OperatingMode, S.SelectKey, S.ScanKey, S.ScanInversionMode, int(S.ScanLatencyMs)};
    }
};

namespace {
// The option's caption area drawn as the given lines, beside the same area of the option itself.
bool captionDrawnAs(OptionButton* o, const QString& lines) {
    // The option as drawn, converted to RGB32 so it compares pixel for pixel with the expected
    // image.
    const QImage actual = o->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The expected image: a white field with the lines drawn in the option's own colour and font,
    // word-wrapped, left aligned and vertically centred.
    QImage expected(actual.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    // The caption area starts 21 pixels in (15 + 6) and ends 5 before the right edge, one pixel in
    // from top and bottom; ACaptionBreaksAtItsRunOfBlanks counts the same 26 pixels.
    const QRect textArea = QRect(QPoint(0, 0), actual.size()).adjusted(15 + 6, 1, -5, -1);
    {
        // The block ends the painter before the image is read.
        QPainter p(&expected);
        p.setPen(toQColor(o->foreColour()));
        p.setFont(o->font());
        p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, lines);
    }
    // Only a rectangle inset again (3 left, 1 top, 1 right, 2 bottom) is compared, so pixels at
    // the rim of the text area don't decide the match.
    const QRect inner = textArea.adjusted(3, 1, -1, -2);
    return actual.copy(inner) == expected.copy(inner);
}
}  // namespace

TEST_F(SettingsScreenTest, LatencyIsCheckedBeforeAnythingIsStored) {
    // Each case types the text, chooses mode 2 and presses Registra; stored is the pace expected
    // in the record afterwards, message the one box expected.
    struct Case {
        const char* text;
        int stored;  // 0: refused
        const QString* message;
    };
    // Accepted paces run from 500 to 5000 inclusive. Blanks count for nothing: " 600" and "6 00"
    // read as 600, while "60 " is 60 and refused as below the limit. "0600" reads as 600. Blanks
    // alone are refused as empty, like the empty string.
    const Case cases[] = {
        {"", 0, &EmptyRefusal},     {"    ", 0, &EmptyRefusal},   {"499", 0, &BelowRefusal},
        {"0", 0, &BelowRefusal},    {"500", 500, &Confirmation},  {"5000", 5000, &Confirmation},
        {"5001", 0, &AboveRefusal}, {"9999", 0, &AboveRefusal},   {" 600", 600, &Confirmation},
        {"6 00", 600, &Confirmation}, {"0600", 600, &Confirmation}, {"60 ", 0, &BelowRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        // Each case starts from mode 1 and a pace of 1500 in both the program and the record, so a
        // refusal is told apart from a store.
        useSwitches({.mode = 1, .latencyMs = 1500});
        storeConfig("ModalitàFunzionamento", 1);
        storeConfig("TempoLatenzaScansione", 1500);
        // Each case builds its own script; run() carries out its steps in order.
        auto s = script();
        openFromMenu(s);
        s.call([&] {
             screen()->latencyBox()->setText(QString::fromUtf8(c.text));
             screen()->OpzioneModalitàFunzionamento_Click(102);  // a second change that a refusal keeps
             screen()->TastoRegistraConfigurazioniGenerali_Click();
         })
            .call(answer(102))
            .call([&] {
                // After a refusal the screen still counts as changed; after a store it does not.
                // Either way mode 2 stays pending.
                EXPECT_EQ(screen()->settingsChanged(), c.stored == 0);
                EXPECT_EQ(screen()->pendingOperatingMode(), 2);
                if (c.stored == 0) {
                    // A refused pace puts the keys back into the box for retyping.
                    EXPECT_EQ(screen()->focusWidget(), screen()->latencyBox());
                }
                screen()->unload();
            })
            .run();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], *c.message);
        // A refusal stores nothing: pace and mode keep the 1500 and 1 set above. Example: "499"
        // leaves 1500 and mode 1; "500" stores 500 and mode 2.
        EXPECT_EQ(S.ScanLatencyMs, c.stored ? c.stored : 1500);
        EXPECT_EQ(storedConfig("TempoLatenzaScansione"), c.stored ? c.stored : 1500);
        EXPECT_EQ(storedConfig("ModalitàFunzionamento"), c.stored ? 2 : 1);
    }
}

TEST_F(SettingsScreenTest, WithThePaceHiddenAValidTypedPaceIsStoredAndAnyOtherKeepsTheStoredOne) {
    struct Case {
        const char* text;
        int stored;
    };
    // With the latency frame hidden nothing is refused: a typed pace from 500 to 5000 is stored
    // and anything else keeps 1500. Example: "6 00" stores 600, while "499", "9999" and blanks
    // keep 1500.
    const Case cases[] = {{"12", 1500}, {"", 1500},    {"    ", 1500}, {"9999", 1500},
                          {"800", 800}, {"6 00", 600},  {"5000", 5000}, {"499", 1500}};
    // Option indices 103 and 104 are modes 3 and 4, the two modes whose latency frame is hidden.
    for (int mode : {103, 104}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << mode << " \"" << c.text << "\"");
            messages.clear();
            useSwitches({.mode = 1, .latencyMs = 1500});
            storeConfig("TempoLatenzaScansione", 1500);
            auto s = script();
            openFromMenu(s);
            s.call([&] {
                 screen()->latencyBox()->setText(QString::fromUtf8(c.text));
                 screen()->OpzioneModalitàFunzionamento_Click(mode);
                 screen()->TastoRegistraConfigurazioniGenerali_Click();
             })
                .call(answer(102))
                .call([] { screen()->unload(); })
                .run();
            ASSERT_EQ(messages.size(), 1u);
            // Every case confirms; none raises a refusal.
            EXPECT_EQ(messages[0], Confirmation);
            // The stored mode is the option index minus 100.
            EXPECT_EQ(S.OperatingMode, mode - 100);
            EXPECT_EQ(S.ScanLatencyMs, c.stored);
            EXPECT_EQ(storedConfig("TempoLatenzaScansione"), c.stored);
        }
    }
}

TEST_F(SettingsScreenTest, FramesAndChosenOptionFollowTheMode) {
    struct Case {
        int mode;
        bool keys, inversion, latency;
    };
    // Which frame each mode shows: mode 1 the pace only, mode 2 all three, mode 3 the keys only,
    // mode 4 none.
    const Case cases[] = {{1, false, false, true}, {2, true, true, true}, {3, true, false, false}, {4, false, false, false}};
    // Checks the three frames, and that only the mode's option is checked and red while the other
    // three are black.
    auto check = [](const Case& c) {
        auto* w = screen();
        EXPECT_EQ(w->keyFrame()->isVisible(), c.keys) << c.mode;
        EXPECT_EQ(w->inversionFrame()->isVisible(), c.inversion) << c.mode;
        EXPECT_EQ(w->latencyFrame()->isVisible(), c.latency) << c.mode;
        for (int i = 101; i <= 104; ++i) {
            EXPECT_EQ(w->modeOption(i)->isChecked(), i == 100 + c.mode);
            EXPECT_EQ(w->modeOption(i)->foreColour(), i == 100 + c.mode ? colours::Red : colours::Black);
        }
    };
    // Filled from the stored mode, with nothing changed...
    for (const Case& c : cases) {
        // Only the program's mode is set; each pass opens the screen afresh from the menu.
        S.OperatingMode = std::int16_t(c.mode);
        auto s = script();
        openFromMenu(s);
        s.call([&] {
             check(c);
             EXPECT_FALSE(screen()->settingsChanged());
             screen()->unload();
         })
            .run();
    }
    // ...and chosen on the screen.
    S.OperatingMode = 1;
    auto s = script();
    openFromMenu(s);
    s.call([&] {
         // Choosing 4, 2, 3 then 1 hides every frame and brings each back, so the click shows and
         // hides frames, not only the opening.
         for (const Case& c : {cases[3], cases[1], cases[2], cases[0]}) {
             screen()->modeOption(100 + c.mode)->click();
             check(c);
         }
         // Clicking options counts as a change even though the last click returns to the mode the
         // screen opened with.
         EXPECT_TRUE(screen()->settingsChanged());
         screen()->unload();
     })
        .run();
}

TEST_F(SettingsScreenTest, ScreenIsFilledFromTheProgramSettings) {
    // Mode 2 with Space selecting, inversion with a stop and 2750 ms, so every group opens on its
    // second option.
    useSwitches({.mode = 2, .select = 2, .inversion = 2, .latencyMs = 2750});
    auto s = script();
    openFromMenu(s);
    s.call([this] {
         auto* w = screen();
         // The title starts with a blank.
         EXPECT_EQ(w->windowTitle(), " Programma «VELPO» - CONFIGURAZIONI GENERALI");
         EXPECT_EQ(w->latencyBox()->text(), "2750");
         EXPECT_TRUE(w->keyOption(102)->isChecked());
         EXPECT_EQ(w->keyOption(102)->foreColour(), colours::Red);
         EXPECT_EQ(w->keyOption(101)->foreColour(), colours::Black);
         EXPECT_TRUE(w->inversionOption(102)->isChecked());
         EXPECT_EQ(w->inversionOption(101)->foreColour(), colours::Black);
         EXPECT_EQ(w->modeOption(102)->text(),
                   "SCANSIONE AUTOMATICA  a  2 Tasti     (Tasto Inversione Scansione + Tasto Scelta) ");
         // On opening the keys go to the pace box, the pointer is centred and the filling flag is
         // back at 0, with nothing counted as changed.
         EXPECT_EQ(w->focusWidget(), w->latencyBox());
         EXPECT_EQ(QCursor::pos(), QPoint(512, 384));  // the middle of the 1024 x 768 screen
         EXPECT_EQ(S.SettingsFilling, 0);
         EXPECT_FALSE(w->settingsChanged());
         // Snapshot under this name, checked below for its caption and for the red text of the
         // chosen mode.
         const QImage img = look(w, "settings-screen-mode2");
         EXPECT_TRUE(test::captionShows(img, w, " Programma «VELPO» - CONFIGURAZIONI GENERALI"));
         // The chosen mode's text shows red on white.
         const QRect chosen = test::placeInWindow(w->modeOption(102));
         // A single pure red pixel inside the option's place is enough to show its caption is
         // drawn red.
         bool red = false;
         for (int x = chosen.left(); x < chosen.right() && !red; ++x)
             for (int y = chosen.top(); y < chosen.bottom() && !red; ++y) red = img.pixelColor(x, y) == QColor(255, 0, 0);
         EXPECT_TRUE(red);
         // Every option of a group changes only its own pending choice.
         w->keyOption(101)->click();
         w->inversionOption(101)->click();
         EXPECT_TRUE(w->settingsChanged());
         // Key option 101 makes Enter select; the store below then expects select 1 and the other
         // switch, 2, as scan key.
         EXPECT_EQ(w->keyOption(101)->foreColour(), colours::Red);
         EXPECT_EQ(w->keyOption(102)->foreColour(), colours::Black);
         // Registra after these clicks stores the new key and inversion choices together with the
         // unchanged pace 2750.
         w->TastoRegistraConfigurazioniGenerali_Click();
     })
        .call(answer(102))
        .call([] { screen()->unload(); })
        .run();
    // Select and scan keys are stored as complements: select 1 gives scan 2.
    EXPECT_EQ(S.SelectKey, 1);
    EXPECT_EQ(S.ScanKey, 2);
    EXPECT_EQ(S.ScanInversionMode, 1);
    EXPECT_EQ(storedConfig("TastoScelta"), 1);
    EXPECT_EQ(storedConfig("TastoScansione"), 2);
    EXPECT_EQ(storedConfig("TipoInversioneScansione"), 1);
    EXPECT_EQ(storedConfig("TempoLatenzaScansione"), 2750);
}

TEST_F(SettingsScreenTest, ChiudiAsksOnlyAboutUnstoredChanges) {
    // Right after opening: straight back to the scanning main menu.
    auto s = script();
    openFromMenu(s);
    // Chiudi with nothing changed leaves without a question, and the menu is back scanning from
    // position 101.
    s.call([] { screen()->chiudiButton()->click(); }).call([] {
        EXPECT_EQ(screen(), nullptr);
        auto* menu = findForm<MenuGenerale>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->scanState().ScanRunning, 1);
        EXPECT_EQ(menu->scanState().ScanPosition, 101);
    });
    // A refused Registra leaves the change unstored: Chiudi asks, Annulla keeps the screen with it.
    openFromMenu(s);
    s.call([] {
         screen()->latencyBox()->setText("");
         // An empty box is refused on Registra, so the change stays unstored.
         screen()->TastoRegistraConfigurazioniGenerali_Click();
     })
        .call(answer(102))
        .call([] { screen()->TastoChiudiConfigurazioniGenerali_Click(); })
        .call([] { EXPECT_EQ(S.MessageDefaultButton, 3); })
        .call(answer(103))
        .call([] {
            // The question's default is button 3; 103 answered it and the screen stays, still
            // changed, with the empty box as it was.
            ASSERT_TRUE(screen());
            EXPECT_TRUE(screen()->settingsChanged());
            EXPECT_EQ(screen()->latencyBox()->text(), "");
            // A further change before asking again; the OK that follows discards it, so the stored
            // mode stays 1.
            screen()->OpzioneModalitàFunzionamento_Click(104);
            screen()->TastoChiudiConfigurazioniGenerali_Click();
        })
        .call(answer(101))  // OK: the changes are lost
        .call([] { EXPECT_EQ(screen(), nullptr); });
    // After a successful Registra no question.
    openFromMenu(s);
    s.call([] {
         screen()->latencyBox()->setText("700");
         // 700 is in range, so Registra confirms and clears the changed state.
         screen()->registraButton()->click();
     })
        .call(answer(102))
        .call([] { screen()->TastoChiudiConfigurazioniGenerali_Click(); })
        .call([] {
            EXPECT_EQ(screen(), nullptr);
            ASSERT_TRUE(findForm<MenuGenerale>());
            // Right after leaving, the menu is back at 101; the steps after show it moves to 102
            // exactly when 700 ms have passed, 699 not being enough.
            EXPECT_EQ(findForm<MenuGenerale>()->scanState().ScanPosition, 101);
        })
        // The menu it returns to scans at the pace just stored.
        .advance(699)
        .call([] { EXPECT_EQ(findForm<MenuGenerale>()->scanState().ScanPosition, 101); })
        .advance(1)
        .call([] { EXPECT_EQ(findForm<MenuGenerale>()->scanState().ScanPosition, 102); })
        .run();
    // Four boxes in all: the empty refusal, the question twice, then the confirmation; the mode 4
    // chosen before OK was never stored.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], EmptyRefusal);
    EXPECT_EQ(messages[1], UnsavedQuestion);
    EXPECT_EQ(messages[2], UnsavedQuestion);
    EXPECT_EQ(messages[3], Confirmation);
    EXPECT_EQ(S.OperatingMode, 1);
    EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 1);
    EXPECT_EQ(S.ScanLatencyMs, 700);
}

TEST_F(SettingsScreenTest, QuickKeysActThroughTheScreen) {
    // Space selects in both the record and the program before the screen opens; the pace box is
    // then emptied.
    storeConfig("TastoScelta", 2);
    storeConfig("TastoScansione", 1);
    useSwitches({.select = 2});
    auto s = script();
    openFromMenu(s);
    int beeps = 0;
    s.call([&] {
         screen()->latencyBox()->setText("");
         // Beeps are counted from here, after filling, so later checks measure only what the keys
         // did.
         beeps = beepCount();
     })
        // F7 with an empty box: mode 2 chosen, refused, nothing stored.
        .key(Qt::Key_F7)
        .call(answer(102))
        .call([&] {
            // F7 chose mode 2 on the screen although the store was refused; record and program
            // stay at mode 1.
            EXPECT_EQ(screen()->pendingOperatingMode(), 2);
            EXPECT_EQ(screen()->modeOption(102)->foreColour(), colours::Red);
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 1);
            EXPECT_EQ(S.OperatingMode, 1);
            screen()->latencyBox()->setText("800");
            screen()->TastoRegistraConfigurazioniGenerali_Click();  // not quiet any more
        })
        .call(answer(102))
        .call([&] {
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 2);
            EXPECT_EQ(storedConfig("TempoLatenzaScansione"), 800);
            screen()->OpzioneModalitàFunzionamento_Click(101);
            beeps = beepCount();
        })
        // F8 in mode 1: on to the focused box, which ignores it; nothing is stored.
        .key(Qt::Key_F8)
        .key(Qt::Key_Tab)  // dropped: the focus stays
        .key(Qt::Key_Backtab, Qt::ShiftModifier)  // Shift+Tab too
        .call([&] {
            EXPECT_EQ(beepCount(), beeps);  // no message box opened
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 2);
            // Tab and Shift+Tab did not move the keys out of the box.
            EXPECT_EQ(screen()->focusWidget(), screen()->latencyBox());
        })
        // F4 in mode 1: chosen in the hidden key frame, everything stored without confirmation.
        .key(Qt::Key_F4)
        .call([&] {
            EXPECT_EQ(beepCount(), beeps);
            // F4 chose key option 101 with the key frame hidden and stored without a box, clearing
            // the changed state.
            EXPECT_TRUE(screen()->keyOption(101)->isChecked());
            EXPECT_FALSE(screen()->keyFrame()->isVisible());
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 1);
            EXPECT_EQ(storedConfig("TastoScelta"), 1);
            // Choosing Enter to select stores Space, 2, as the scan key.
            EXPECT_EQ(storedConfig("TastoScansione"), 2);
            EXPECT_FALSE(screen()->settingsChanged());
        })
        // F9 counts only in mode 2, and then stores quietly.
        .key(Qt::Key_F9)
        .call([&] { EXPECT_EQ(storedConfig("TipoInversioneScansione"), 1); })
        .key(Qt::Key_F7)
        .key(Qt::Key_F9)
        .call([&] {
            EXPECT_EQ(beepCount(), beeps);
            // F7 switched to mode 2, where F9 counts: both were stored quietly.
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 2);
            EXPECT_EQ(storedConfig("TipoInversioneScansione"), 2);
            // With a bad pace in a mode that has none, F12 stores quietly all the same.
            screen()->latencyBox()->setText("1");
        })
        .key(Qt::Key_F12)
        .call([&] {
            EXPECT_EQ(beepCount(), beeps);
            // F12 chose mode 4, whose frame hides the pace, so the bad "1" is not refused and the
            // stored 800 stays.
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 4);
            EXPECT_EQ(storedConfig("TempoLatenzaScansione"), 800);
            EXPECT_FALSE(screen()->latencyFrame()->isVisible());
        })
        // F5 does not count in mode 4: it goes on to the focused control.
        .key(Qt::Key_F5)
        .call([&] {
            // F5 in mode 4 left the select key at 1.
            EXPECT_EQ(storedConfig("TastoScelta"), 1);
            screen()->unload();
        })
        .run();
    // Only two boxes: the empty refusal and Registra's confirmation; every quick key stored
    // without one.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], EmptyRefusal);
    EXPECT_EQ(messages[1], Confirmation);
}

TEST_F(SettingsScreenTest, LatencyBoxTakesOnlyDigitsAndBlanksFromAnySource) {
    auto s = script();
    openFromMenu(s);
    int beeps = 0;
    s.call([&] {
         // Cleared and focused so typed keys land in an empty box.
         screen()->latencyBox()->clear();
         screen()->latencyBox()->setFocus();
         beeps = beepCount();
     })
        .key(Qt::Key_6)
        .key(Qt::Key_A)  // beeps, does not appear
        .space()
        .key(Qt::Key_Tab)
        .key(Qt::Key_0)
        .key(Qt::Key_0)
        .key(Qt::Key_9)  // a fifth character does not fit
        .call([&] {
            auto* b = screen()->latencyBox();
            // "6", a blank and "00" make four characters, the box's maximum; "A" and Tab added
            // nothing and the "9" did not fit. Only the "A" beeped: the fifth character is dropped
            // silently.
            EXPECT_EQ(b->text(), "6 00");
            EXPECT_EQ(beepCount(), beeps + 1);
            // Typing into the box counts as a change.
            EXPECT_TRUE(screen()->settingsChanged());
            // Pasted or dropped text passes the same filter.
            b->clear();
            // Inserted text holding any other character is refused whole, not filtered: "12a4"
            // leaves the box empty rather than "124".
            b->insert("12a4");
            EXPECT_EQ(b->text(), "");
            b->insert("7 5");
            EXPECT_EQ(b->text(), "7 5");
            b->clear();
            QGuiApplication::clipboard()->setText("-900");
            b->paste();
            // The minus sign makes the pasted "-900" fail the same way.
            EXPECT_EQ(b->text(), "");
            QGuiApplication::clipboard()->setText("900");
            b->paste();
            EXPECT_EQ(b->text(), "900");
        })
        .key(Qt::Key_Backspace)
        .call([] {
            // Backspace removes the "0" at the end of "900", where the paste left the cursor.
            EXPECT_EQ(screen()->latencyBox()->text(), "90");
            screen()->unload();
        })
        .run();
}

TEST_F(SettingsScreenTest, EnterAndTheSelectSwitchLeaveByChiudiInEveryMode) {
    struct Case {
        // key is the Qt key pressed; changed makes an inversion change first so Chiudi asks.
        int mode, selectKey, key;
        bool changed;  // a change on the screen: Chiudi asks first, and OK leaves
    };
    // Return leaves in every mode; Space leaves where select is 2, Space being then the select
    // switch. With a change, the unsaved question comes first and 101 (OK) leaves.
    const Case cases[] = {
        {1, 1, Qt::Key_Return, false}, {1, 2, Qt::Key_Space, false}, {1, 2, Qt::Key_Return, false},
        {2, 1, Qt::Key_Return, true},  {2, 2, Qt::Key_Space, false}, {3, 1, Qt::Key_Return, false},
        {3, 2, Qt::Key_Space, true},   {4, 1, Qt::Key_Return, false}, {4, 2, Qt::Key_Return, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " select " << c.selectKey << " key " << c.key);
        // Each case starts with no form open.
        Form::unloadAll();
        // Any deferred deletions still queued are carried out before the case opens new forms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        useSwitches({.mode = c.mode, .select = c.selectKey});
        messages.clear();
        auto s = script();
        openFromMenu(s);
        if (c.changed) s.call([] { screen()->OpzioneInversioneScan_Click(102); });
        s.key(c.key);
        if (c.changed) s.call(answer(101));
        s.call([] {
            EXPECT_EQ(screen(), nullptr);
            EXPECT_TRUE(findForm<MenuGenerale>());
        });
        s.run();
        // Exactly one question when there was a change, none otherwise.
        EXPECT_EQ(messages, c.changed ? std::vector<QString>{UnsavedQuestion} : std::vector<QString>{});
    }
}

TEST_F(SettingsScreenTest, EveryTextAndPlaceOfTheScreen) {
    setSettings(2, 1, 1, 1500);
    ConfigurazioniGenerali* w = nullptr;
    script().call([&] { w = openScreen(); }).run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), " Programma «VELPO» - CONFIGURAZIONI GENERALI");
    // The client area is the twip size over 15: 15270 x 11145 twips give 1018 x 743 pixels.
    EXPECT_EQ(w->clientArea()->size(), QSize(15270 / 15, 11145 / 15));
    EXPECT_EQ(w->backColour(), colours::LightGrey);
    EXPECT_EQ(w->font(), classicFont("Times New Roman", 12, true));

    struct Text {
        const char* text;
        double left, top, width, height, points;
        Qt::Alignment align;
        bool border;
    };
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter,
                        foot = Qt::AlignHCenter | Qt::AlignBottom;
    // Each label's text, place and size in twips, font size in points, alignment and border; every
    // label is expected in black.
    const Text texts[] = {
        {"CONFIGURAZIONI   GENERALI", 1890, 360, 11505, 660, 26.25, centred, false},
        {"MODALITA'  DI  FUNZIONAMENTO", 75, 90, 14805, 390, 14.25, centred, true},
        {"Scelta rapida: « F6 »", 90, 600, 4755, 1020, 9.75, foot, true},
        {"Scelta rapida « F7 »", 90, 1770, 4755, 1020, 9.75, foot, true},
        {"Scelta rapida: « F11 »", 4980, 600, 4995, 1020, 9.75, foot, true},
        {"Scelta rapida: « F12 »", 4980, 1770, 4995, 1020, 9.75, foot, true},
        {"TEMPO  LATENZA  SCANSIONE", 75, 90, 4515, 345, 12.75, centred, true},
        {"Tempo in millisecondi:", 465, 585, 2610, 345, 12, right, false},
        {"MODALITA' INVERSIONE SCANSIONE", 30, 75, 4650, 255, 12, centred, false},
        {"CONFIGURAZIONE TASTI «SCELTA» E «SCANSIONE»:", 60, 360, 6450, 315, 12, right, false},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        // The label is found by its text, so a changed caption fails here before its place is
        // checked.
        Label* l = labelWithText(w, QString::fromUtf8(t.text));
        ASSERT_TRUE(l);
        // Place and size are compared through twipsRect, in the twips the table gives.
        EXPECT_EQ(l->geometry(), twipsRect(t.left, t.top, t.width, t.height));
        EXPECT_EQ(l->font(), classicFont("Times New Roman", t.points, true));
        EXPECT_EQ(l->alignment(), t.align);
        EXPECT_EQ(l->frameStyle() != QFrame::NoFrame, t.border);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    }
    // The frames and what each holds.
    EXPECT_EQ(w->latencyFrame()->geometry(), twipsRect(10185, 585, 4680, 1035));
    EXPECT_EQ(w->inversionFrame()->geometry(), twipsRect(10185, 1755, 4680, 1050));
    EXPECT_EQ(w->keyFrame()->geometry(), twipsRect(90, 2970, 14775, 1035));
    // The latency and key frames share one parent, which also holds the four mode options.
    EXPECT_EQ(w->latencyFrame()->parentWidget(), w->keyFrame()->parentWidget());
    EXPECT_EQ(w->latencyFrame()->parentWidget()->geometry(), twipsRect(105, 1320, 14970, 4155));
    EXPECT_EQ(labelWithText(w->latencyFrame(), "Tempo in millisecondi:")->parentWidget(), w->latencyFrame());
    EXPECT_EQ(labelWithText(w->inversionFrame(), "MODALITA' INVERSIONE SCANSIONE")->parentWidget(), w->inversionFrame());
    EXPECT_EQ(labelWithText(w->keyFrame(), "CONFIGURAZIONE TASTI «SCELTA» E «SCANSIONE»:")->parentWidget(), w->keyFrame());

    struct Option {
        OptionButton* button;
        int index;
        double left, top, width, height;
        const char* caption;
        QWidget* parent;
    };
    // Indices run from 101 in each group; captions keep their trailing blanks and runs of blanks,
    // which the caption-break tests rely on.
    const Option options[] = {
        {w->modeOption(101), 101, 135, 645, 4680, 570, "SCANSIONE AUTOMATICA ad 1 Tasto    (Solo Tasto Scelta = Invio) ",
         w->latencyFrame()->parentWidget()},
        {w->modeOption(102), 102, 135, 1815, 4680, 570,
         "SCANSIONE AUTOMATICA  a  2 Tasti     (Tasto Inversione Scansione + Tasto Scelta) ",
         w->latencyFrame()->parentWidget()},
        {w->modeOption(103), 103, 5010, 630, 4935, 570,
         "SCANSIONE MANUALE a  2 Tasti              (Tasto Avanzamento Scansione + Tasto Scelta) ",
         w->latencyFrame()->parentWidget()},
        {w->modeOption(104), 104, 5010, 1815, 4935, 570,
         "PRESSIONE  a  5  Tasti                             (Tasti delle 4 Frecce + Tasto Invio) ",
         w->latencyFrame()->parentWidget()},
        {w->inversionOption(101), 101, 120, 405, 1860, 540, "Inversione semplice    (F8)", w->inversionFrame()},
        {w->inversionOption(102), 102, 2115, 405, 2460, 540, "Inversione con fermo intermedio          (F9)",
         w->inversionFrame()},
        {w->keyOption(101), 101, 6600, 135, 8070, 345,
         "Tasto «Scelta» = Invio   ||  Tasto «Scansione» = Barra           (Scelta rapida: F4)", w->keyFrame()},
        {w->keyOption(102), 102, 6600, 570, 8070, 345,
         "Tasto «Scelta» = Barra  ||  Tasto «Scansione» = Invio            (Scelta rapida: F5)", w->keyFrame()},
    };
    for (const Option& o : options) {
        SCOPED_TRACE(o.caption);
        ASSERT_TRUE(o.button);
        EXPECT_EQ(o.button->text(), QString::fromUtf8(o.caption));
        EXPECT_EQ(o.button->index(), o.index);
        EXPECT_EQ(o.button->geometry(), twipsRect(o.left, o.top, o.width, o.height));
        EXPECT_EQ(o.button->font(), classicFont("Times New Roman", 11.25, true));
        EXPECT_EQ(o.button->parentWidget(), o.parent);
    }
    // Each option on white, its round mark filled where it is chosen (mode 2 and the first of
    // the other two groups).
    const QImage img = w->grab().toImage();
    for (const Option& o : options) {
        SCOPED_TRACE(o.caption);
        const QRect r = velpo::test::placeInWindow(o.button);
        EXPECT_EQ(img.pixelColor(r.right() - 2, r.top() + 2), QColor(255, 255, 255));
        // The mark sits 9 pixels in and is 13 pixels high, centred vertically; +6 takes its middle
        // row. For a 21-pixel option (21 - 13) / 2 = 4, giving row 10 and column 9, inside the
        // filled dot of the ring test's chosen mask.
        const QPoint mark(r.left() + 9, r.top() + (r.height() - 13) / 2 + 6);
        EXPECT_EQ(img.pixelColor(mark), o.button->isChecked() ? QColor(0, 0, 0) : QColor(255, 255, 255));
    }
    EXPECT_TRUE(w->modeOption(102)->isChecked());
    EXPECT_TRUE(w->keyOption(101)->isChecked());
    EXPECT_TRUE(w->inversionOption(101)->isChecked());
    // Indices outside each group's range give null rather than another option.
    EXPECT_EQ(w->modeOption(100), nullptr);
    EXPECT_EQ(w->modeOption(105), nullptr);
    EXPECT_EQ(w->keyOption(103), nullptr);
    EXPECT_EQ(w->inversionOption(103), nullptr);

    LatencyBox* lb = w->latencyBox();
    EXPECT_EQ(lb->parentWidget(), w->latencyFrame());
    EXPECT_EQ(lb->geometry(), twipsRect(3105, 480, 1005, 480));
    EXPECT_EQ(lb->font(), classicFont("Times New Roman", 15.75, true));
    // The box takes at most four characters and shows green on black.
    EXPECT_EQ(lb->maxLength(), 4);
    EXPECT_EQ(lb->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(lb->palette().color(QPalette::Base), QColor(0, 0, 0));

    EXPECT_EQ(w->registraButton()->caption(), "Registra");
    EXPECT_EQ(w->registraButton()->picturePath(), ":/pictures/settings-save.svg");
    EXPECT_EQ(w->registraButton()->geometry(), twipsRect(105, 120, 1365, 1080));
    EXPECT_EQ(w->registraButton()->font(), classicFont("Arial", 12.75, true));
    EXPECT_EQ(w->chiudiButton()->caption(), "Chiudi");
    EXPECT_EQ(w->chiudiButton()->picturePath(), ":/pictures/settings-close.svg");
    EXPECT_EQ(w->chiudiButton()->geometry(), twipsRect(13830, 120, 1245, 1080));
    EXPECT_EQ(w->chiudiButton()->font(), classicFont("Arial", 12, true));
    w->unload();
}

TEST_F(SettingsScreenTest, TheScreenIsFilledFromEveryStoredCombination) {
    struct Case {
        int mode, select, inversion, latency;
    };
    // Values are shown as stored, unchecked: 9999 appears in the box although Registra refuses it
    // in a shown mode.
    const Case cases[] = {{1, 1, 1, 500}, {2, 2, 2, 5000}, {3, 2, 1, 1234}, {4, 1, 2, 9999}, {2, 1, 2, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << c.select << c.inversion << " " << c.latency);
        Form::unloadAll();
        setSettings(c.mode, c.select, c.inversion, c.latency);
        ConfigurazioniGenerali* w = nullptr;
        script().call([&] { w = openScreen(); }).run();
        for (int i = 101; i <= 104; ++i) {
            EXPECT_EQ(w->modeOption(i)->isChecked(), i == 100 + c.mode) << i;
            EXPECT_EQ(w->modeOption(i)->foreColour(), i == 100 + c.mode ? colours::Red : colours::Black) << i;
        }
        for (int i = 101; i <= 102; ++i) {
            EXPECT_EQ(w->keyOption(i)->isChecked(), i == 100 + c.select) << i;
            EXPECT_EQ(w->keyOption(i)->foreColour(), i == 100 + c.select ? colours::Red : colours::Black) << i;
            EXPECT_EQ(w->inversionOption(i)->isChecked(), i == 100 + c.inversion) << i;
            EXPECT_EQ(w->inversionOption(i)->foreColour(), i == 100 + c.inversion ? colours::Red : colours::Black) << i;
        }
        EXPECT_EQ(w->latencyBox()->text(), QString::number(c.latency));
        EXPECT_EQ(w->pendingOperatingMode(), c.mode);
        EXPECT_EQ(w->scanState().ScanRunning, 0);  // nothing scans on this screen
        EXPECT_FALSE(w->settingsChanged());
        // Filling has ended by the time the screen is open.
        EXPECT_EQ(S.SettingsFilling, 0);
        // The box takes the keys where it shows, else the chosen mode's option.
        EXPECT_EQ(w->focusWidget(), c.mode <= 2 ? static_cast<QWidget*>(w->latencyBox())
                                                : static_cast<QWidget*>(w->modeOption(100 + c.mode)));
    }
}

TEST_F(SettingsScreenTest, ThePointerGoesToTheMiddleOfTheScreen) {
    // Screen width and height in pixels, twips per pixel, and where the pointer should end. 801 x
    // 601 halves to 400.5 x 300.5, and the pointer lands on 401, 301.
    const std::tuple<int, int, int, QPoint> cases[] = {
        {1024, 768, 15, QPoint(512, 384)}, {1280, 1024, 15, QPoint(640, 512)}, {801, 601, 12, QPoint(401, 301)},
        {1024, 768, 0, QPoint(3, 3)}};  // a screen that gives no measure: the pointer stays
    for (const auto& [wpx, hpx, tpp, at] : cases) {
        SCOPED_TRACE(wpx);
        Form::unloadAll();
        setScreen(wpx, hpx, tpp);
        // The pointer starts at 3,3, so a case that leaves it in place is told apart from one that
        // moves it.
        QCursor::setPos(3, 3);
        setSettings(1, 1, 1, 1000);
        auto* w = new ConfigurazioniGenerali;
        // Filling alone moves the pointer; the screen is never shown here.
        w->AttivaConfigurazioniGenerali();
        EXPECT_EQ(QCursor::pos(), at);
        w->unload();
    }
}

TEST_F(SettingsScreenTest, EditingHandlersDoNothingWhileTheScreenIsFilled) {
    setSettings(1, 1, 1, 1000);
    ConfigurazioniGenerali* w = nullptr;
    script().call([&] { w = openScreen(); }).run();
    // With the filling flag set, each editing handler below returns without effect.
    S.SettingsFilling = 1;
    w->OpzioneModalitàFunzionamento_Click(104);
    w->OpzioneTastiSceltaScansione_Click(102);
    w->OpzioneInversioneScan_Click(102);
    w->latencyBox()->setText("777");
    S.SettingsFilling = 0;
    EXPECT_FALSE(w->settingsChanged());
    // None of them took effect: mode 1 is still pending, the options stay black, and the latency
    // frame, which mode 4 would hide, is still shown.
    EXPECT_EQ(w->pendingOperatingMode(), 1);
    EXPECT_EQ(w->modeOption(104)->foreColour(), colours::Black);
    EXPECT_EQ(w->keyOption(102)->foreColour(), colours::Black);
    EXPECT_EQ(w->inversionOption(102)->foreColour(), colours::Black);
    EXPECT_TRUE(w->latencyFrame()->isVisible());
    // Each change by itself marks the screen changed.
    for (const auto& change : std::vector<std::function<void()>>{
             [&w] { w->OpzioneModalitàFunzionamento_Click(101); }, [&w] { w->OpzioneTastiSceltaScansione_Click(101); },
             [&w] { w->OpzioneInversioneScan_Click(101); }, [&w] { w->latencyBox()->setText("1001"); }}) {
        // The lambdas capture w by reference, so each acts on the screen reopened here; each
        // change is tried on a fresh screen so one cannot carry into the next check.
        Form::unloadAll();
        script().call([&] { w = openScreen(); }).run();
        EXPECT_FALSE(w->settingsChanged());
        change();
        EXPECT_TRUE(w->settingsChanged());
    }
}

TEST_F(SettingsScreenTest, TheKeysOfTheScreenInEveryChosenMode) {
    // Nothing: the screen stays and nothing is stored. Stores: the key stores the whole record
    // quietly. Leaves: the screen closes back to the menu.
    enum Outcome { Nothing, Stores, Leaves };
    struct Case {
        int mode, select, inversion, key;
        Outcome outcome;
        int mode2, select2, inversion2;
    };
    // mode, select and inversion are the settings the screen opens with; mode2, select2 and
    // inversion2 the choices expected after the key. Example: mode 1 with Space selecting and F4
    // stores {1, 1, 2, 1, 800}, the scan key being 3 - 1.
    const Case cases[] = {
        // The mode keys act in every mode.
        {1, 1, 1, Qt::Key_F6, Stores, 1, 1, 1},   {3, 1, 1, Qt::Key_F6, Stores, 1, 1, 1},
        {1, 1, 1, Qt::Key_F7, Stores, 2, 1, 1},   {4, 2, 2, Qt::Key_F7, Stores, 2, 2, 2},
        {2, 1, 1, Qt::Key_F11, Stores, 3, 1, 1},  {4, 1, 1, Qt::Key_F11, Stores, 3, 1, 1},
        {1, 1, 1, Qt::Key_F12, Stores, 4, 1, 1},  {3, 2, 2, Qt::Key_F12, Stores, 4, 2, 2},
        // F4 and F5 in modes 1 to 3.
        {1, 2, 1, Qt::Key_F4, Stores, 1, 1, 1},   {2, 2, 1, Qt::Key_F4, Stores, 2, 1, 1},
        {3, 2, 1, Qt::Key_F4, Stores, 3, 1, 1},   {4, 2, 1, Qt::Key_F4, Nothing, 4, 2, 1},
        {1, 1, 1, Qt::Key_F5, Stores, 1, 2, 1},   {2, 1, 1, Qt::Key_F5, Stores, 2, 2, 1},
        {3, 1, 1, Qt::Key_F5, Stores, 3, 2, 1},   {4, 1, 1, Qt::Key_F5, Nothing, 4, 1, 1},
        // F8 and F9 in mode 2 only.
        {2, 1, 2, Qt::Key_F8, Stores, 2, 1, 1},   {1, 1, 2, Qt::Key_F8, Nothing, 1, 1, 2},
        {3, 1, 2, Qt::Key_F8, Nothing, 3, 1, 2},  {4, 1, 2, Qt::Key_F8, Nothing, 4, 1, 2},
        {2, 1, 1, Qt::Key_F9, Stores, 2, 1, 2},   {1, 1, 1, Qt::Key_F9, Nothing, 1, 1, 1},
        {3, 1, 1, Qt::Key_F9, Nothing, 3, 1, 1},  {4, 1, 1, Qt::Key_F9, Nothing, 4, 1, 1},
        // Keys that mean nothing here.
        {1, 1, 1, Qt::Key_Tab, Nothing, 1, 1, 1}, {2, 1, 1, Qt::Key_F1, Nothing, 2, 1, 1},
        {3, 1, 1, Qt::Key_F10, Nothing, 3, 1, 1}, {4, 1, 1, Qt::Key_Escape, Nothing, 4, 1, 1},
        {3, 1, 1, Qt::Key_F2, Nothing, 3, 1, 1},
        // Enter leaves in every mode; Space where it is the select switch of a scanning mode.
        {1, 1, 1, Qt::Key_Return, Leaves, 1, 1, 1}, {2, 2, 1, Qt::Key_Return, Leaves, 2, 2, 1},
        {3, 2, 1, Qt::Key_Enter, Leaves, 3, 2, 1},  {4, 1, 1, Qt::Key_Enter, Leaves, 4, 1, 1},
        {4, 2, 1, Qt::Key_Return, Leaves, 4, 2, 1}, {1, 2, 1, Qt::Key_Space, Leaves, 1, 2, 1},
        {2, 2, 1, Qt::Key_Space, Leaves, 2, 2, 1},  {3, 2, 1, Qt::Key_Space, Leaves, 3, 2, 1},
        {4, 2, 1, Qt::Key_Space, Nothing, 4, 2, 1}, {3, 1, 1, Qt::Key_Space, Nothing, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " select " << c.select << " inversion " << c.inversion
                                        << " key " << c.key);
        Form::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setSettings(c.mode, c.select, c.inversion, 1500);
        // Zeroing every column makes any write show: a case that stores nothing expects all zeros
        // afterwards.
        for (const char* column : Columns) store(column, 0);
        ConfigurazioniGenerali* w = nullptr;
        const int beeps = beepCount();
        script()
            .call([&] {
                w = openScreen();
                // A valid pace typed: a quick key stores it with the rest. (Leaving by Enter
                // with a change would ask first.)
                if (c.outcome != Leaves) w->latencyBox()->setText("800");
            })
            .key(c.key)
            .call([&] {
                EXPECT_EQ(beepCount(), beeps);  // no message, no refusal
                if (c.outcome == Leaves) {
                    EXPECT_EQ(screen(), nullptr);
                    EXPECT_TRUE(findForm<MenuGenerale>());
                    return;
                }
                ASSERT_EQ(screen(), w);
                EXPECT_EQ(w->pendingOperatingMode(), c.mode2);
                EXPECT_EQ(w->modeOption(100 + c.mode2)->foreColour(), colours::Red);
                EXPECT_EQ(w->keyOption(100 + c.select2)->foreColour(), colours::Red);
                EXPECT_EQ(w->inversionOption(100 + c.inversion2)->foreColour(), colours::Red);
                // The typed 800 counts as a change, which a storing key clears and any other key
                // leaves.
                EXPECT_EQ(w->settingsChanged(), c.outcome != Stores);
            })
            .run();
        if (c.outcome == Stores) {
            // The scan key is stored as the other switch: 3 - select.
            EXPECT_EQ(storedRecord(), (std::vector<int>{c.mode2, c.select2, 3 - c.select2, c.inversion2, 800}));
            EXPECT_EQ(S.OperatingMode, c.mode2);
            EXPECT_EQ(S.SelectKey, c.select2);
            EXPECT_EQ(S.ScanKey, 3 - c.select2);
            EXPECT_EQ(S.ScanInversionMode, c.inversion2);
            EXPECT_EQ(S.ScanLatencyMs, 800);
        } else {
            // Nothing written, and the program's mode and pace unchanged.
            EXPECT_EQ(storedRecord(), (std::vector<int>{0, 0, 0, 0, 0}));
            EXPECT_EQ(S.OperatingMode, c.mode);
            EXPECT_EQ(S.ScanLatencyMs, 1500);
        }
    }
}

TEST_F(SettingsScreenTest, ThePaceAtAndBeyondItsLimitsInEveryMode) {
    struct Case {
        const char* text;
        int shownStores;  // with the frame shown: stored, else refused (0) with the message
        const QString* refusal;
        int hiddenStores;  // with the frame hidden: stored, else the stored pace stays (0)
    };
    // Modes 1 and 2 show the pace and refuse it outside 500 to 5000; modes 3 and 4 hide it and
    // keep the stored 1500. Example: "5001" in mode 1 is refused as above the limit; in mode 3 it
    // is confirmed and 1500 kept.
    const Case cases[] = {
        {"499", 0, &BelowRefusal, 0},    {"500", 500, nullptr, 500},    {"501", 501, nullptr, 501},
        {"4999", 4999, nullptr, 4999},   {"5000", 5000, nullptr, 5000}, {"5001", 0, &AboveRefusal, 0},
        {"1", 0, &BelowRefusal, 0},      {"0", 0, &BelowRefusal, 0},    {"0500", 500, nullptr, 500},
        {"5 00", 500, nullptr, 500},     {"50 1", 501, nullptr, 501},
    };
    for (int mode = 1; mode <= 4; ++mode)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " \"" << c.text << "\"");
            Form::unloadAll();
            messages.clear();
            setSettings(mode, 1, 1, 1500);
            store("TempoLatenzaScansione", 1500);
            const bool shown = mode <= 2;
            // Example: mode 3 with "0" has hiddenStores 0, so 1500 is expected; mode 2 with "50 1"
            // expects 501.
            const int expected = shown ? (c.shownStores ? c.shownStores : 1500) : (c.hiddenStores ? c.hiddenStores : 1500);
            script()
                .call([&] {
                    openScreen()->latencyBox()->setText(QString::fromUtf8(c.text));
                    screen()->registraButton()->click();
                })
                .call(answer(102))
                .call([&] {
                    ASSERT_TRUE(screen());
                    // Only a refusal in a shown mode leaves the screen changed.
                    EXPECT_EQ(screen()->settingsChanged(), shown && !c.shownStores);
                })
                .run();
            ASSERT_EQ(messages.size(), 1u);
            // A refusal in a shown mode, the confirmation everywhere else.
            EXPECT_EQ(messages[0], shown && !c.shownStores ? *c.refusal : Confirmation);
            EXPECT_EQ(S.ScanLatencyMs, expected);
            EXPECT_EQ(stored("TempoLatenzaScansione"), expected);
        }
}

TEST_F(SettingsScreenTest, TheLatencyValueIsTheDigitsInTheirOrder) {
    // Digits are read in order and everything else ignored; no digit at all gives -1. Only the
    // first nine digits count: "12345678901" reads as 123456789. A minus is dropped: "-5" reads as
    // 5.
    const std::pair<const char*, int> cases[] = {
        {"", -1},       {" ", -1},       {"abc", -1},          {"0", 0},           {"0600", 600},
        {" 600", 600},  {"6 00", 600},   {"60 0", 600},        {"1 2 3 4", 1234},  {"9999", 9999},
        {"a1b2", 12},   {"123456789", 123456789}, {"12345678901", 123456789}, {"-5", 5},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(latencyValue(QString::fromUtf8(text)), value) << text;
}

TEST_F(SettingsScreenTest, TheLatencyBoxFiltersTypedCharacters) {
    struct Case {
        int key;
        const char* text;
        const char* result;  // the box after the key, from "12"
        bool beeps;
    };
    // Digits and the blank go in; letters and other signs beep and are dropped. Return, Enter and
    // Tab change nothing and don't beep; Backspace removes the last character, as setText leaves
    // the cursor at the end.
    const Case cases[] = {
        {Qt::Key_3, "3", "123", false},        {Qt::Key_0, "0", "120", false},   {Qt::Key_9, "9", "129", false},
        {Qt::Key_Space, " ", "12 ", false},    {Qt::Key_A, "a", "12", true},     {Qt::Key_Minus, "-", "12", true},
        {Qt::Key_Slash, "/", "12", true},      {Qt::Key_Colon, ":", "12", true}, {Qt::Key_Return, "\r", "12", false},
        {Qt::Key_Enter, "\r", "12", false},    {Qt::Key_Tab, "\t", "12", false}, {Qt::Key_Backtab, "", "12", false},
        {Qt::Key_Backspace, "\b", "1", false}, {Qt::Key_Left, "", "12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A parentless box for each case, so no state from a screen or an earlier case reaches it.
        LatencyBox b(nullptr);
        b.setText("12");
        const int beeps = beepCount();
        // The event's text is what the box filters; Backtab and Left carry none.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
        QCoreApplication::sendEvent(&b, &press);
        EXPECT_EQ(b.text(), c.result);
        EXPECT_EQ(beepCount(), beeps + (c.beeps ? 1 : 0));
    }
    // Delete deletes.
    LatencyBox b(nullptr);
    b.setText("12");
    // With the cursor at the start, Delete removes the "1" ahead of it.
    b.setCursorPosition(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString());
    QCoreApplication::sendEvent(&b, &del);
    EXPECT_EQ(b.text(), "2");
}

TEST_F(SettingsScreenTest, ChiudiAsksWithAnnullaFirstAndEachAnswerDoesItsPart) {
    // 101 is OK, which leaves for the menu; 103 is Annulla, which keeps the screen.
    for (int reply : {101, 103}) {
        SCOPED_TRACE(reply);
        Form::unloadAll();
        messages.clear();
        setSettings(1, 1, 1, 1500);
        script()
            .call([] {
                // Choosing mode 3 is the unsaved change that makes Chiudi ask.
                openScreen()->OpzioneModalitàFunzionamento_Click(103);
                screen()->chiudiButton()->click();
            })
            .call([] {
                // Kind 2 with button 3 as default: the question opens with Annulla ready.
                EXPECT_EQ(S.MessageKind, 2);
                EXPECT_EQ(S.MessageDefaultButton, 3);
            })
            .call(answer(reply))
            .call([reply] {
                EXPECT_EQ(screen() != nullptr, reply == 103);
                EXPECT_EQ(findForm<MenuGenerale>() != nullptr, reply == 101);
            })
            .run();
        EXPECT_EQ(messages, std::vector<QString>{UnsavedQuestion});
        // Neither answer stores the chosen mode 3.
        EXPECT_EQ(S.OperatingMode, 1);
    }
}

TEST_F(SettingsScreenTest, LongCaptionsBreakAtTheirRunOfBlanks) {
    setSettings(1, 1, 1, 1000);
    ConfigurazioniGenerali* w = nullptr;
    script().call([&] { w = openScreen(); }).run();
    struct Case {
        OptionButton* option;
        QString brokenAtGap, asWritten;
    };
    // brokenAtGap is the caption split at its run of blanks with those blanks dropped; asWritten
    // is the caption as set.
    const Case cases[] = {
        {w->modeOption(101), "SCANSIONE AUTOMATICA ad 1 Tasto\n(Solo Tasto Scelta = Invio)", w->modeOption(101)->text()},
        {w->modeOption(102), "SCANSIONE AUTOMATICA  a  2 Tasti\n(Tasto Inversione Scansione + Tasto Scelta)", w->modeOption(102)->text()},
        {w->modeOption(103), "SCANSIONE MANUALE a  2 Tasti\n(Tasto Avanzamento Scansione + Tasto Scelta)", w->modeOption(103)->text()},
        {w->modeOption(104), "PRESSIONE  a  5  Tasti\n(Tasti delle 4 Frecce + Tasto Invio)", w->modeOption(104)->text()},
        {w->inversionOption(101), "Inversione semplice\n(F8)", w->inversionOption(101)->text()},
        {w->inversionOption(102), "Inversione con fermo intermedio\n(F9)", w->inversionOption(102)->text()},
        {w->keyOption(101), "Tasto «Scelta» = Invio\n||  Tasto «Scansione» = Barra           (Scelta rapida: F4)", w->keyOption(101)->text()},
        {w->keyOption(102), "Tasto «Scelta» = Barra  ||  Tasto «Scansione» = Invio\n(Scelta rapida: F5)", w->keyOption(102)->text()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option->text().toStdString());
        // The mode and inversion options show their two parts on two lines; the key options,
        // wide enough, show their caption as written.
        const bool keyOption = c.option == w->keyOption(101) || c.option == w->keyOption(102);
        EXPECT_TRUE(captionDrawnAs(c.option, keyOption ? c.asWritten : c.brokenAtGap));
        // A blank expectation must fail, so the match above is not between two empty drawings.
        EXPECT_FALSE(captionDrawnAs(c.option, QString()));  // something is drawn
    }
}

TEST_F(SettingsScreenTest, TheFocusedOptionShowsADottedFrameOneDotWide) {
    setSettings(3, 1, 1, 1000);  // no pace to type: the chosen mode's option takes the keys
    ConfigurazioniGenerali* w = nullptr;
    script().call([&] { w = openScreen(); }).run();
    ASSERT_TRUE(w->modeOption(103)->hasFocus());
    // Counts black and white pixels down one column, skipping 3 rows at the top and 4 at the
    // bottom.
    auto column = [](const QImage& img, int x) {
        int black = 0, white = 0;
        for (int y = 3; y < img.height() - 4; ++y) {
            const QColor c = img.pixelColor(x, y);
            black += c == QColor(0, 0, 0);
            white += c == QColor(255, 255, 255);
        }
        return std::pair<int, int>(black, white);
    };
    const QImage focused = w->modeOption(103)->grab().toImage();
    const auto [dots, gaps] = column(focused, 19);
    // Column 19 holds the frame: several black dots and several white gaps mean it is dotted.
    EXPECT_GT(dots, 3);
    EXPECT_GT(gaps, 3);  // dotted, not a line
    // No black in the columns on either side keeps the frame one pixel wide.
    EXPECT_EQ(column(focused, 18).first, 0);
    EXPECT_EQ(column(focused, 20).first, 0);
    const QImage other = w->modeOption(101)->grab().toImage();
    // The unfocused option has no frame in that column.
    EXPECT_EQ(column(other, 19).first, 0);
}

// The round mark of an option, pixel by pixel: '#' black, 'o' the ring's grey, '.' white.
TEST_F(SettingsScreenTest, TheRingAndTheChosenDotArePixelExact) {
    // Draws a bare option 120 x 21 and reads the 13 x 13 square from (3, 4); any colour but the
    // three expected becomes '?', so blended pixels fail the match.
    const auto mask = [](bool checked) {
        velpo::OptionButton b(nullptr, 101, QStringLiteral(" "));
        b.setCheckable(true);
        b.setChecked(checked);
        b.resize(120, 21);
        const QImage img = b.grab().toImage();
        QStringList rows;
        for (int y = 4; y < 17; ++y) {
            QString row;
            for (int x = 3; x < 16; ++x) {
                const QColor c = img.pixelColor(x, y);
                row += c == QColor(0, 0, 0) ? '#' : c == QColor(64, 64, 64) ? 'o' : c == QColor(255, 255, 255) ? '.' : '?';
            }
            rows << row;
        }
        return rows.join('\n');
    };
    // Unchosen: only the grey ring, white inside.
    EXPECT_EQ(mask(false).toStdString(),
              "....ooooo....\n"
              "...o.....o...\n"
              "..o.......o..\n"
              ".o.........o.\n"
              "o...........o\n"
              "o...........o\n"
              "o...........o\n"
              "o...........o\n"
              "o...........o\n"
              ".o.........o.\n"
              "..o.......o..\n"
              "...o.....o...\n"
              "....ooooo....");
    // Chosen: the same ring with a black dot 5 pixels wide and high, its top and bottom rows 3
    // wide.
    EXPECT_EQ(mask(true).toStdString(),
              "....ooooo....\n"
              "...o.....o...\n"
              "..o.......o..\n"
              ".o.........o.\n"
              "o....###....o\n"
              "o...#####...o\n"
              "o...#####...o\n"
              "o...#####...o\n"
              "o....###....o\n"
              ".o.........o.\n"
              "..o.......o..\n"
              "...o.....o...\n"
              "....ooooo....");
}

// A caption that does not fit on one line breaks where its run of three or more blanks stands,
// when both halves fit: drawn as the same caption with a line break there, not word-wrapped.
TEST_F(SettingsScreenTest, ACaptionBreaksAtItsRunOfBlanks) {
    const QFont font = velpo::classicFont("Times New Roman", 11.25, true);
    const QFontMetrics fm(font);
    const QString padded = QStringLiteral("Aa     Bb Cc Dd");
    // Room for "Aa     Bb Cc", not for the whole caption; the text starts 21 pixels in and
    // stops 5 before the edge.
    const int width = fm.horizontalAdvance(QStringLiteral("Aa     Bb Cc")) + 2 + 26;
    // Width is the text width plus 26 (21 before the text, 5 after) plus 2 spare, so "Aa     Bb
    // Cc" fits and the whole caption must not.
    ASSERT_GT(fm.horizontalAdvance(padded), width - 26);
    const auto drawn = [&](const QString& caption) {
        // A parentless option of the computed width, 60 pixels high to hold two lines.
        velpo::OptionButton b(nullptr, 101, caption);
        b.setFont(font);
        b.resize(width, 60);
        return b.grab().toImage();
    };
    // The break falls at the run and drops it: "Aa" then "Bb Cc Dd", not a word wrap before "Dd".
    EXPECT_EQ(drawn(padded), drawn(QStringLiteral("Aa\nBb Cc Dd")));
    EXPECT_NE(drawn(padded), drawn(QStringLiteral("Aa     Bb Cc\nDd")));
    // Two blanks are no break: the caption wraps as words do, before its last word.
    ASSERT_GT(fm.horizontalAdvance(QStringLiteral("Aa  Bb Cc Dd")), width - 26);
    // With only two blanks, and the caption again too wide, the line wraps before "Dd" like any
    // text.
    EXPECT_EQ(drawn(QStringLiteral("Aa  Bb Cc Dd")), drawn(QStringLiteral("Aa  Bb Cc\nDd")));
    EXPECT_NE(drawn(QStringLiteral("Aa  Bb Cc Dd")), drawn(QStringLiteral("Aa\nBb Cc Dd")));
}

// The screen opens on mode 2 (every frame shown), Space selecting, inversion with a stop and a
// pace of 2750; the stored record holds other values in every column, so that each column
// Registra writes shows.
TEST_F(SettingsScreenTest, RegistraStoresEveryPendingChoiceAndWithNoneTheSettingsAsTheyWere) {
    using Edit = std::function<void(ConfigurazioniGenerali*)>;
    // Each helper returns an edit to apply later to the open screen: a click on a mode, key or
    // inversion option, or text typed in the pace box.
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
    // stored lists mode, select, scan, inversion and pace after Registra. Example: "short pace
    // then mode 4 hides it" keeps 2750, the hidden pace not being taken; "everything" with Enter
    // selecting gives scan key 2.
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
        // Every case opens the screen from the same program settings.
        useSwitches({.mode = 2, .select = 2, .inversion = 2, .latencyMs = 2750});
        const std::vector<int> before{1, 1, 2, 1, 1111};
        // The file's record is seeded with values that differ from the screen's in every column.
        for (std::size_t i = 0; i < before.size(); ++i) storeConfig(Columns[i], before[i]);
        // A local list, separate from the fixture's messages, filled by the step that answers
        // through topBox.
        std::vector<QString> messages;
        // Defaults opposite to a store: a step that never ran would leave changedAfter true and
        // fail the store checks.
        bool changedBefore = false, changedAfter = true, focusOnPace = false;
        auto s = script();
        s.call([] {
            // A menu is opened and shown afresh each case, and button 104 brings up the screen.
            auto* menu = static_cast<MenuGenerale*>(openMainMenu());
            menu->showFullScreenFixed();
            menu->TastoMenùVelpo_Click(104);
        });
        s.call([&] {
            auto* w = screen();
            ASSERT_TRUE(w);
            for (const Edit& e : c.edits) e(w);
            // Read after the edits: changed whenever any edit was made, even edits that undo each
            // other.
            changedBefore = w->settingsChanged();
            w->modeOption(104)->setFocus();  // where the assistant's last click left it
            w->registraButton()->click();
        });
        s.call([&] {
            ASSERT_TRUE(topBox());
            messages.push_back(S.MessageText);
            // 102 dismisses the box, confirmation or refusal.
            topBox()->Click(102);
        });
        s.call([&] {
            changedAfter = screen()->settingsChanged();
            // A refused pace takes the keys back into its box; a stored one leaves them.
            focusOnPace = screen()->focusWidget() == screen()->latencyBox();
            screen()->unload();
        });
        s.run();
        EXPECT_EQ(changedBefore, !c.edits.empty());
        ASSERT_EQ(messages.size(), 1u);
        // A refusal writes nothing to the file and leaves the program's settings as the screen
        // opened with them.
        if (c.stored.empty()) {
            EXPECT_EQ(messages[0], TooShort);
            EXPECT_TRUE(changedAfter);
            EXPECT_TRUE(focusOnPace);
            EXPECT_EQ(storedRecordInTheFile(), before);
            EXPECT_EQ(settingsNow(), (std::vector<int>{2, 2, 1, 2, 2750}));
        } else {
            // A store writes every column, and the program's settings follow the record; with no
            // edit it writes the opening settings over the seeded ones.
            EXPECT_EQ(messages[0], Stored);
            EXPECT_FALSE(changedAfter);
            EXPECT_FALSE(focusOnPace);
            EXPECT_EQ(storedRecordInTheFile(), c.stored);
            EXPECT_EQ(settingsNow(), c.stored);
        }
        // A new run with the databases reopened, so the next case starts like a fresh test.
        startAnotherRun();
        openDatabases();
    }
}

// A quick key stores without a word; the next Registra confirms again.
TEST_F(SettingsScreenTest, AfterAQuietQuickKeyRegistraConfirmsAgain) {
    // Mode 2, so that F9 counts.
    useSwitches({.mode = 2, .select = 1, .inversion = 1, .latencyMs = 1500});
    std::vector<QString> messages;
    auto s = script();
    s.call([] {
        auto* menu = static_cast<MenuGenerale*>(openMainMenu());
        menu->showFullScreenFixed();
        menu->TastoMenùVelpo_Click(104);
    });
    // F9 stored the inversion with no box on top.
    s.key(Qt::Key_F9).call([&] {
        EXPECT_EQ(topBox(), nullptr);
        EXPECT_EQ(storedConfig("TipoInversioneScansione"), 2);
        // The following Registra still shows the confirmation.
        screen()->registraButton()->click();
    });
    s.call([&] {
        ASSERT_TRUE(topBox());
        messages.push_back(S.MessageText);
        topBox()->Click(102);
    });
    s.call([] { screen()->unload(); });
    s.run();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Stored);
}

TEST_F(SettingsScreenTest, AClosedSettingsScreenStoresNothing) {
    // Program and record both at mode 1, so the later mode 4 is the one write to look for.
    useSwitches({.select = 1, .latencyMs = 1000});
    S.OperatingMode = 1;
    storeConfig("ModalitàFunzionamento", 1);
    int beeps = 0;
    script()
        .call([&] {
            auto* w = new ConfigurazioniGenerali;
            w->AttivaConfigurazioniGenerali();
            w->showFullScreenFixed();
            beeps = beepCount();
            w->Click(3);  // no such button
            EXPECT_FALSE(w->isUnloaded());
            EXPECT_EQ(beepCount(), beeps);
            // Choosing mode 4 is the change Registra then stores.
            w->OpzioneModalitàFunzionamento_Click(104);
            S.SettingsFilling = 0;
            w->Click(1);  // Registra
        })
        .call([&] {
            ASSERT_TRUE(findForm<QuadroMessaggi>());
            // 102 answers the confirmation.
            findForm<QuadroMessaggi>()->Click(102);
        })
        .call([&] {
            auto* w = findForm<ConfigurazioniGenerali>();
            ASSERT_TRUE(w);
            w->Click(2);  // Chiudi: nothing changed since, straight back
            EXPECT_TRUE(w->isUnloaded());
            beeps = beepCount();
            // Calls on the unloaded screen are ignored: the mode 2 click and Registra store
            // nothing and raise no box.
            w->OpzioneModalitàFunzionamento_Click(102);
            w->Click(1);  // gone: no store, no message
            EXPECT_EQ(beepCount(), beeps);
        })
        .run();
    // Mode 4 from the first Registra stays in the record and in the program.
    EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 4);
    EXPECT_EQ(S.OperatingMode, 4);
    EXPECT_TRUE(findForm<MenuGenerale>());
}

TEST_F(SettingsScreenTest, TheSettingsScreenInEachStoredModeAndAfterEachChoice) {
    useTestSwitches();
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        useSwitches({.mode = mode, .select = 1, .inversion = 1, .latencyMs = 1000});
        auto s = script();
        s.call([] { pressMenuButton(104); });
        s.call([mode] {
            auto* w = screen();
            ASSERT_TRUE(w);
            // One image per stored mode, taken as the screen opens.
            EXPECT_TRUE(matchesGolden(w, QStringLiteral("frame/settings-mode%1").arg(mode)));
            // The box takes the keys where it shows; else the stored mode's option does.
            QWidget* focus = mode <= 2 ? static_cast<QWidget*>(w->latencyBox()) : w->modeOption(100 + mode);
            EXPECT_EQ(w->focusWidget(), focus);
        });
        // The four clicks go on the same screen, so each image also shows the clicks before it,
        // the stored mode's own option included.
        for (int chosen = 1; chosen <= 4; ++chosen)
            s.call([mode, chosen] {
                auto* w = screen();
                ASSERT_TRUE(w);
                w->modeOption(100 + chosen)->click();
                EXPECT_TRUE(matchesGolden(w, QStringLiteral("frame/settings-mode%1-chose-mode%2").arg(mode).arg(chosen)));
            });
        s.call([] { screen()->unload(); });
        s.run();
        // A fresh run with the databases reopened before the next mode.
        startAnotherRun();
        openDatabases();
    }
}

TEST_F(SettingsScreenTest, TheSettingsScreenWithEachKeyAndInversionChoice) {
    useTestSwitches();
    // Stored: Space selects, inversion with a stop; then each option of both groups chosen.
    useSwitches({.mode = 2, .select = 2, .inversion = 2, .latencyMs = 2500});
    // Applied in this order on one screen, each image after every earlier click: Enter, then
    // Space, then simple inversion, then inversion with a stop again.
    const struct Step {
        const char* name;
        int group;  // 0 keys, 1 inversion
        int index;
    } steps[] = {{"settings-mode2-chose-enter-selects", 0, 101}, {"settings-mode2-chose-space-selects", 0, 102},
                 {"settings-mode2-chose-simple-inversion", 1, 101}, {"settings-mode2-chose-inversion-with-stop", 1, 102}};
    auto s = script();
    s.call([] { pressMenuButton(104); }).call([] {
        auto* w = screen();
        ASSERT_TRUE(w);
        EXPECT_TRUE(matchesGolden(w, "frame/settings-mode2-space-selects-inversion-with-stop"));
    });
    for (const Step& st : steps)
        s.call([st] {
            auto* w = screen();
            ASSERT_TRUE(w);
            (st.group == 0 ? w->keyOption(st.index) : w->inversionOption(st.index))->click();
            EXPECT_TRUE(matchesGolden(w, QStringLiteral("frame/") + QString::fromUtf8(st.name)));
        });
    s.call([] { screen()->unload(); });
    s.run();
}

// A mode outside 1 to 4 in the program's settings: no option chosen, no frame shown, and the
// screen itself takes the keys.
TEST_F(SettingsScreenTest, TheSettingsScreenWithNoValidModeChosen) {
    useTestSwitches();
    // 0 lies outside 1 to 4.
    S.OperatingMode = 0;
    auto s = script();
    s.call([] { pressMenuButton(104); }).call([] {
        auto* w = screen();
        ASSERT_TRUE(w);
        EXPECT_TRUE(matchesGolden(w, "frame/settings-mode0"));
        EXPECT_EQ(w->focusWidget(), w);
        w->unload();
    });
    s.run();
}
