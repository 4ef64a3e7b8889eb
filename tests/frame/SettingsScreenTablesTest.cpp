// The settings screen by its tables: every text and place, every key in every mode chosen on the
// screen with either switch assignment, the latency box's filter and value, and the limits of
// the pace where its frame shows and where it is hidden.
#include "LabelLookup.h"
#include "MessageBoxHelpers.h"
#include "SettingsScreenTexts.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::labelWithText;
using velpo::test::AboveRefusal;
using velpo::test::BelowRefusal;
using velpo::test::box;
using velpo::test::Confirmation;
using velpo::test::lines;
using velpo::test::UnsavedQuestion;

namespace {
// This is the settings form currently loaded, or null once it has been unloaded; the key tests
// rely on that null after Enter leaves the screen.
ConfigurazioniGenerali* screen() { return findForm<ConfigurazioniGenerali>(); }

// The column order fixes the order of storedRecord. The tests compare it with mode, select key,
// scan key, inversion and latency in that order.
const char* const Columns[] = {"ModalitàFunzionamento", "TastoScelta", "TastoScansione", "TipoInversioneScansione",
                               "TempoLatenzaScansione"};
}  // namespace

class SettingsScreenTablesTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
    }
    // All four settings go to useSwitches together, so each test states the complete starting
    // configuration.
    void setSettings(int mode, int select, int inversion, int latency) {
        useSwitches({.mode = mode, .select = select, .inversion = inversion, .latencyMs = latency});
    }
    // Activation fills the screen from the current settings before it is shown full screen. The
    // tests call this inside a script step so that any message it raises can be answered.
    static ConfigurazioniGenerali* openScreen() {
        auto* w = new ConfigurazioniGenerali;
        w->AttivaConfigurazioniGenerali();
        w->showFullScreenFixed();
        return w;
    }
    // There is no WHERE clause, so the value is written to every row of the table. Column names
    // contain non-ASCII letters, which is why they are read as UTF-8 and double-quoted as SQL
    // identifiers.
    void store(const char* column, int value) {
        S.ConfigDatabase->exec(QString("UPDATE ConfigurazioniGenerali SET \"%1\" = ?").arg(QString::fromUtf8(column)),
                               {value});
    }
    // This reads one column back as an integer, from the single value the scalar query returns.
    int stored(const char* column) {
        return S.ConfigDatabase->scalar(QString("SELECT \"%1\" FROM ConfigurazioniGenerali").arg(QString::fromUtf8(column)))
            .toInt();
    }
    std::vector<int> storedRecord() {
        std::vector<int> r;
        for (const char* c : Columns) r.push_back(stored(c));
        return r;
    }
    // Records the message on show and answers it with the box's button `index`.
    std::function<void()> answer(int index) {
        // The returned step fails if no message box is up. Otherwise it records S.MessageText and
        // clicks the button with the given index, so a script can both answer the box and check
        // what it said.
        return [this, index] {
            ASSERT_TRUE(box()) << "no message box";
            messages.push_back(S.MessageText);
            box()->Click(index);
        };
    }
    // This collects every message answered in a test. Tests that loop clear it at the start of
    // each case.
    std::vector<QString> messages;
};

TEST_F(SettingsScreenTablesTest, EveryTextAndPlaceOfTheScreen) {
    // Mode 2 with select and inversion 1 makes option 102 and the first option of the other two
    // groups the checked ones. The pixel checks below depend on that.
    setSettings(2, 1, 1, 1500);
    ConfigurazioniGenerali* w = nullptr;
    script().call([&] { w = openScreen(); }).run();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), " Programma «VELPO» - CONFIGURAZIONI GENERALI");
    // Twips are divided by 15 to get pixels: 15270 by 11145 twips gives a client area of 1018 by
    // 743 pixels.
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
    // Each position is relative to the label's own parent. That is why two headings can both sit
    // at 75, 90 inside different frames.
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
        // An ASSERT here ends the whole test, not just this row, because the checks below would
        // otherwise use a null label.
        Label* l = labelWithText(w, QString::fromUtf8(t.text));
        ASSERT_TRUE(l);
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
    // The latency frame and the key frame share one parent, which also holds the four mode options
    // listed below. The inversion frame's parent is not checked here.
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
    // Options are looked up by index. The geometry is again in twips relative to each option's
    // parent, and the captions include their trailing blanks.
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
        // This is the centre of a 13-pixel mark centred vertically, 9 pixels in from the left. For
        // a 570-twip option, 38 pixels tall, it is (38 - 13) / 2 + 6 = 18 rows down.
        const QPoint mark(r.left() + 9, r.top() + (r.height() - 13) / 2 + 6);
        EXPECT_EQ(img.pixelColor(mark), o.button->isChecked() ? QColor(0, 0, 0) : QColor(255, 255, 255));
    }
    EXPECT_TRUE(w->modeOption(102)->isChecked());
    EXPECT_TRUE(w->keyOption(101)->isChecked());
    EXPECT_TRUE(w->inversionOption(101)->isChecked());
    // Indexes outside 101 to 104 for modes, and outside 101 to 102 for the other groups, return
    // null rather than a button.
    EXPECT_EQ(w->modeOption(100), nullptr);
    EXPECT_EQ(w->modeOption(105), nullptr);
    EXPECT_EQ(w->keyOption(103), nullptr);
    EXPECT_EQ(w->inversionOption(103), nullptr);

    LatencyBox* lb = w->latencyBox();
    EXPECT_EQ(lb->parentWidget(), w->latencyFrame());
    EXPECT_EQ(lb->geometry(), twipsRect(3105, 480, 1005, 480));
    EXPECT_EQ(lb->font(), classicFont("Times New Roman", 15.75, true));
    // The box holds at most four characters and shows green text on black.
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

TEST_F(SettingsScreenTablesTest, TheScreenIsFilledFromEveryStoredCombination) {
    struct Case {
        int mode, select, inversion, latency;
    };
    // Together the cases cover every mode and both values of select and inversion. The latency
    // 9999 lies outside the limits the pace test enforces, so it shows the box displays the stored
    // text as it is.
    const Case cases[] = {{1, 1, 1, 500}, {2, 2, 2, 5000}, {3, 2, 1, 1234}, {4, 1, 2, 9999}, {2, 1, 2, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << c.select << c.inversion << " " << c.latency);
        Form::unloadAll();
        setSettings(c.mode, c.select, c.inversion, c.latency);
        ConfigurazioniGenerali* w = nullptr;
        script().call([&] { w = openScreen(); }).run();
        for (int i = 101; i <= 104; ++i) {
            // Only the option numbered 100 plus the stored value is checked and red; the others
            // are black. For example, mode 3 gives option 103.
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
        // The filling flag is back to 0 once activation ends, so later edits count as changes.
        EXPECT_EQ(S.SettingsFilling, 0);
        // The box takes the keys where it shows, else the chosen mode's option.
        EXPECT_EQ(w->focusWidget(), c.mode <= 2 ? static_cast<QWidget*>(w->latencyBox())
                                                : static_cast<QWidget*>(w->modeOption(100 + c.mode)));
    }
}

TEST_F(SettingsScreenTablesTest, ThePointerGoesToTheMiddleOfTheScreen) {
    // Each case gives pixel width, pixel height and twips per pixel, then the expected pointer
    // position. The odd size shows a half pixel rounds up: 801 by 601 gives 401, 301. With 0 twips
    // per pixel the pointer stays where it was put.
    const std::tuple<int, int, int, QPoint> cases[] = {
        {1024, 768, 15, QPoint(512, 384)}, {1280, 1024, 15, QPoint(640, 512)}, {801, 601, 12, QPoint(401, 301)},
        {1024, 768, 0, QPoint(3, 3)}};  // a screen that gives no measure: the pointer stays
    for (const auto& [wpx, hpx, tpp, at] : cases) {
        SCOPED_TRACE(wpx);
        Form::unloadAll();
        setScreen(wpx, hpx, tpp);
        // The pointer is placed at 3, 3 first, so the case with no screen measure can prove that
        // activation left it alone.
        QCursor::setPos(3, 3);
        setSettings(1, 1, 1, 1000);
        auto* w = new ConfigurazioniGenerali;
        // Activation alone moves the pointer; the screen is never shown in this test.
        w->AttivaConfigurazioniGenerali();
        EXPECT_EQ(QCursor::pos(), at);
        w->unload();
    }
}

TEST_F(SettingsScreenTablesTest, EditingHandlersDoNothingWhileTheScreenIsFilled) {
    setSettings(1, 1, 1, 1000);
    ConfigurazioniGenerali* w = nullptr;
    script().call([&] { w = openScreen(); }).run();
    // Setting the filling flag by hand makes each handler below behave as it does during
    // activation. They ignore the clicks and the typed text.
    S.SettingsFilling = 1;
    w->OpzioneModalitàFunzionamento_Click(104);
    w->OpzioneTastiSceltaScansione_Click(102);
    w->OpzioneInversioneScan_Click(102);
    w->latencyBox()->setText("777");
    S.SettingsFilling = 0;
    EXPECT_FALSE(w->settingsChanged());
    EXPECT_EQ(w->pendingOperatingMode(), 1);
    EXPECT_EQ(w->modeOption(104)->foreColour(), colours::Black);
    EXPECT_EQ(w->keyOption(102)->foreColour(), colours::Black);
    EXPECT_EQ(w->inversionOption(102)->foreColour(), colours::Black);
    // Option 104 was clicked while filling, yet the latency frame is still visible. The frame is
    // hidden in modes 3 and 4, so this shows the click was not applied.
    EXPECT_TRUE(w->latencyFrame()->isVisible());
    // Each change by itself marks the screen changed.
    for (const auto& change : std::vector<std::function<void()>>{
             [&w] { w->OpzioneModalitàFunzionamento_Click(101); }, [&w] { w->OpzioneTastiSceltaScansione_Click(101); },
             [&w] { w->OpzioneInversioneScan_Click(101); }, [&w] { w->latencyBox()->setText("1001"); }}) {
        // The screen is reopened for each change so that no earlier change is carried over into
        // the next check of settingsChanged.
        Form::unloadAll();
        script().call([&] { w = openScreen(); }).run();
        EXPECT_FALSE(w->settingsChanged());
        change();
        EXPECT_TRUE(w->settingsChanged());
    }
}

TEST_F(SettingsScreenTablesTest, TheKeysOfTheScreenInEveryChosenMode) {
    // Nothing keeps the screen with the choice shown. Stores writes the settings and keeps the
    // screen. Leaves unloads the screen back to the main menu.
    enum Outcome { Nothing, Stores, Leaves };
    struct Case {
        int mode, select, inversion, key;
        Outcome outcome;
        // These are the values expected on screen after the key, and stored as well when the
        // outcome is Stores.
        int mode2, select2, inversion2;
    };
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
        // Deletions queued by the previous case are run now, so no form left from it can be found
        // by findForm in this case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setSettings(c.mode, c.select, c.inversion, 1500);
        // Every column is zeroed so a stored record differs from both the settings and any real
        // value. A nonzero column can only come from the key.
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
                EXPECT_EQ(w->settingsChanged(), c.outcome != Stores);
            })
            .run();
        if (c.outcome == Stores) {
            // The scan key is always the other of the two switches. Select 1 stores scan 2, and
            // select 2 stores scan 1.
            EXPECT_EQ(storedRecord(), (std::vector<int>{c.mode2, c.select2, 3 - c.select2, c.inversion2, 800}));
            EXPECT_EQ(S.OperatingMode, c.mode2);
            EXPECT_EQ(S.SelectKey, c.select2);
            EXPECT_EQ(S.ScanKey, 3 - c.select2);
            EXPECT_EQ(S.ScanInversionMode, c.inversion2);
            EXPECT_EQ(S.ScanLatencyMs, 800);
        } else {
            // Keys that store nothing leave every zeroed column in place, and keep the settings
            // the screen was opened with.
            EXPECT_EQ(storedRecord(), (std::vector<int>{0, 0, 0, 0, 0}));
            EXPECT_EQ(S.OperatingMode, c.mode);
            EXPECT_EQ(S.ScanLatencyMs, 1500);
        }
    }
}

TEST_F(SettingsScreenTablesTest, ThePaceAtAndBeyondItsLimitsInEveryMode) {
    struct Case {
        const char* text;
        // With the frame shown, in modes 1 and 2, a pace that is out of range is refused with its
        // message, and the stored pace stays.
        int shownStores;  // with the frame shown: stored, else refused (0) with the message
        const QString* refusal;
        // With the frame hidden, in modes 3 and 4, the same limits apply without a refusal. The
        // confirmation is shown and an out-of-range pace leaves 1500 stored.
        int hiddenStores;  // with the frame hidden: stored, else the stored pace stays (0)
    };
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
            // For example, "499" in mode 1 expects 1500, since it is refused. "5 00" expects 500
            // in any mode, because the blank is dropped when the digits are read.
            const int expected = shown ? (c.shownStores ? c.shownStores : 1500) : (c.hiddenStores ? c.hiddenStores : 1500);
            script()
                .call([&] {
                    openScreen()->latencyBox()->setText(QString::fromUtf8(c.text));
                    screen()->registraButton()->click();
                })
                .call(answer(102))
                .call([&] {
                    ASSERT_TRUE(screen());
                    // The screen stays marked changed only when the pace was refused on a shown
                    // frame.
                    EXPECT_EQ(screen()->settingsChanged(), shown && !c.shownStores);
                })
                .run();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], shown && !c.shownStores ? *c.refusal : Confirmation);
            EXPECT_EQ(S.ScanLatencyMs, expected);
            EXPECT_EQ(stored("TempoLatenzaScansione"), expected);
        }
}

TEST_F(SettingsScreenTablesTest, TheLatencyValueIsTheDigitsInTheirOrder) {
    // The result is -1 when the text has no digit. Otherwise every other character is ignored and
    // the digits are read in order, so "a1b2" gives 12 and "-5" gives 5. At most nine digits
    // count: "12345678901" gives 123456789.
    const std::pair<const char*, int> cases[] = {
        {"", -1},       {" ", -1},       {"abc", -1},          {"0", 0},           {"0600", 600},
        {" 600", 600},  {"6 00", 600},   {"60 0", 600},        {"1 2 3 4", 1234},  {"9999", 9999},
        {"a1b2", 12},   {"123456789", 123456789}, {"12345678901", 123456789}, {"-5", 5},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(latencyValue(QString::fromUtf8(text)), value) << text;
}

TEST_F(SettingsScreenTablesTest, TheLatencyBoxFiltersTypedCharacters) {
    struct Case {
        int key;
        const char* text;
        const char* result;  // the box after the key, from "12"
        bool beeps;
    };
    // Each key is pressed into a box holding "12", with the cursor left at the end by setText.
    // Digits and the blank are added. Other printable characters are dropped with a beep,
    // including '/' and ':', which lie next to the digits. Enter, Tab and the arrows pass without
    // change or beep, and Backspace removes the last character.
    const Case cases[] = {
        {Qt::Key_3, "3", "123", false},        {Qt::Key_0, "0", "120", false},   {Qt::Key_9, "9", "129", false},
        {Qt::Key_Space, " ", "12 ", false},    {Qt::Key_A, "a", "12", true},     {Qt::Key_Minus, "-", "12", true},
        {Qt::Key_Slash, "/", "12", true},      {Qt::Key_Colon, ":", "12", true}, {Qt::Key_Return, "\r", "12", false},
        {Qt::Key_Enter, "\r", "12", false},    {Qt::Key_Tab, "\t", "12", false}, {Qt::Key_Backtab, "", "12", false},
        {Qt::Key_Backspace, "\b", "1", false}, {Qt::Key_Left, "", "12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LatencyBox b(nullptr);
        b.setText("12");
        const int beeps = beepCount();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
        QCoreApplication::sendEvent(&b, &press);
        EXPECT_EQ(b.text(), c.result);
        EXPECT_EQ(beepCount(), beeps + (c.beeps ? 1 : 0));
    }
    // Delete deletes.
    LatencyBox b(nullptr);
    b.setText("12");
    // With the cursor at the start, Delete removes the character after it and leaves "2".
    b.setCursorPosition(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString());
    QCoreApplication::sendEvent(&b, &del);
    EXPECT_EQ(b.text(), "2");
}

TEST_F(SettingsScreenTablesTest, ChiudiAsksWithAnnullaFirstAndEachAnswerDoesItsPart) {
    // Two answers are tried against the same unsaved change. Reply 101 leaves to the main menu and
    // reply 103 keeps the screen.
    for (int reply : {101, 103}) {
        SCOPED_TRACE(reply);
        Form::unloadAll();
        messages.clear();
        setSettings(1, 1, 1, 1500);
        script()
            .call([] {
                // Clicking option 103 makes an unsaved change, so Chiudi has to ask before it
                // goes.
                openScreen()->OpzioneModalitàFunzionamento_Click(103);
                screen()->chiudiButton()->click();
            })
            .call([] {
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
        // Neither answer stores the change, so the operating mode is still 1.
        EXPECT_EQ(S.OperatingMode, 1);
    }
}

namespace {
// The option's caption area drawn as the given lines, beside the same area of the option itself.
bool captionDrawnAs(OptionButton* o, const QString& lines) {
    // The option as drawn is compared with white filled behind the given lines. They are painted
    // in the option's colour and font in the text area, which starts 21 pixels in from the left, 1
    // from the top and bottom, and ends 5 from the right.
    const QImage actual = o->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(actual.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    const QRect textArea = QRect(QPoint(0, 0), actual.size()).adjusted(15 + 6, 1, -5, -1);
    {
        QPainter p(&expected);
        p.setPen(toQColor(o->foreColour()));
        p.setFont(o->font());
        p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, lines);
    }
    // Only an inner part of the text area is compared. It is inset 3 pixels on the left, 1 on the
    // top and right, and 2 on the bottom.
    const QRect inner = textArea.adjusted(3, 1, -1, -2);
    return actual.copy(inner) == expected.copy(inner);
}
}  // namespace

TEST_F(SettingsScreenTablesTest, LongCaptionsBreakAtTheirRunOfBlanks) {
    setSettings(1, 1, 1, 1000);
    ConfigurazioniGenerali* w = nullptr;
    script().call([&] { w = openScreen(); }).run();
    struct Case {
        OptionButton* option;
        QString brokenAtGap, asWritten;
    };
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
        // Drawing an empty caption must not match, which shows the option really draws text in the
        // compared area.
        EXPECT_FALSE(captionDrawnAs(c.option, QString()));  // something is drawn
    }
}

TEST_F(SettingsScreenTablesTest, TheFocusedOptionShowsADottedFrameOneDotWide) {
    // In mode 3 the latency box is hidden, so option 103 has focus and its frame can be read.
    setSettings(3, 1, 1, 1000);  // no pace to type: the chosen mode's option takes the keys
    ConfigurazioniGenerali* w = nullptr;
    script().call([&] { w = openScreen(); }).run();
    ASSERT_TRUE(w->modeOption(103)->hasFocus());
    auto column = [](const QImage& img, int x) {
        int black = 0, white = 0;
        // Each pixel in one column is counted as black or white. The 3 top rows and the 4 bottom
        // rows of the image are skipped.
        for (int y = 3; y < img.height() - 4; ++y) {
            const QColor c = img.pixelColor(x, y);
            black += c == QColor(0, 0, 0);
            white += c == QColor(255, 255, 255);
        }
        return std::pair<int, int>(black, white);
    };
    const QImage focused = w->modeOption(103)->grab().toImage();
    const auto [dots, gaps] = column(focused, 19);
    EXPECT_GT(dots, 3);
    EXPECT_GT(gaps, 3);  // dotted, not a line
    // There is no black in the columns on either side of column 19, so the dotted frame is exactly
    // one pixel wide.
    EXPECT_EQ(column(focused, 18).first, 0);
    EXPECT_EQ(column(focused, 20).first, 0);
    const QImage other = w->modeOption(101)->grab().toImage();
    // The option without focus has no black in that column, so the dots come from focus alone.
    EXPECT_EQ(column(other, 19).first, 0);
}

// The round mark of an option, pixel by pixel: '#' black, 'o' the ring's grey, '.' white.
TEST(SettingsScreenOptionMark, TheRingAndTheChosenDotArePixelExact) {
    // A 13 by 13 square is read from column 3 and row 4 of a 21-pixel-tall option, the rows a
    // 13-pixel mark takes when centred, since (21 - 13) / 2 = 4. Any colour other than the three
    // named ones gives '?', which fails the match.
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
TEST(SettingsScreenOptionMark, ACaptionBreaksAtItsRunOfBlanks) {
    // The same font the settings screen gives its options is used here.
    const QFont font = velpo::classicFont("Times New Roman", 11.25, true);
    const QFontMetrics fm(font);
    const QString padded = QStringLiteral("Aa     Bb Cc Dd");
    // Room for "Aa     Bb Cc", not for the whole caption; the text starts 21 pixels in and
    // stops 5 before the edge.
    const int width = fm.horizontalAdvance(QStringLiteral("Aa     Bb Cc")) + 2 + 26;
    ASSERT_GT(fm.horizontalAdvance(padded), width - 26);
    const auto drawn = [&](const QString& caption) {
        velpo::OptionButton b(nullptr, 101, caption);
        b.setFont(font);
        b.resize(width, 60);
        return b.grab().toImage();
    };
    // The caption breaks at the run of blanks and drops it. A word wrap would instead have kept
    // "Aa     Bb Cc" together and moved only "Dd" down.
    EXPECT_EQ(drawn(padded), drawn(QStringLiteral("Aa\nBb Cc Dd")));
    EXPECT_NE(drawn(padded), drawn(QStringLiteral("Aa     Bb Cc\nDd")));
    // Two blanks are no break: the caption wraps as words do.
    EXPECT_NE(drawn(QStringLiteral("Aa  Bb Cc Dd")), drawn(QStringLiteral("Aa\nBb Cc Dd")));
}
