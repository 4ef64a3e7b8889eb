/*
 * Drives the drawing environment's settings panel through scripted user actions: each test opens
 * it from the environment's button 124 and presses its thirteen buttons by click, scan switch,
 * Enter or arrow keys. Fakes stand in for the colour chooser, the list chooser and the text
 * writer. They read and write the fields the panel shares with them (chosen colour, list kind and
 * row, text lines), so a test sets the answers beforehand and inspects afterwards what was asked.
 * Stored objects are written to and read back from the objects database with plain SQL, and canvas
 * pixels are sampled to check repaints. Script steps run in order while modal windows are open, so
 * an assertion inside a step sees the state between two user actions.
 */
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/Selection.h"
#include "drawing/ToolDialogs.h"
#include "frame/DialogRegistry.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"
#include "support/AppFixture.h"
#include "dialogs/StoredValues.h"
#include "support/EnvironmentFixture.h"
#include "support/Fixtures.h"
#include "dialogs/DialogFixture.h"

#include <QApplication>
#include <QCursor>
#include <cmath>
#include <QGuiApplication>
#include <QScreen>
#include <map>

using namespace velpo;
using velpo::test::choose;
using velpo::test::chooser;
using velpo::test::drawPrato;
using velpo::test::expectScanGoesOn;
using velpo::test::overflowReport;
using velpo::test::stopOn;
using velpo::test::StoredValue;
using velpo::test::storedValues;
using velpo::test::storeTheRowsOfRotto;
using velpo::test::storeValue;
using velpo::test::kept;
using velpo::test::stepOn;
using velpo::test::env;
using velpo::test::findForm;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

// Carriage return, the line separator in the program's message texts; the expected messages below
// are built by joining their lines with it.
const QChar CR(13);

// Each finder returns the open window of that type; the tests treat a null result as proof that
// the window has closed.
QuadroSettaggi* panel() { return findForm<QuadroSettaggi>(); }
QuadroSettaggiFont* fontPanel() { return findForm<QuadroSettaggiFont>(); }
QuadroMessaggi* messageBox() { return findForm<QuadroMessaggi>(); }

// Windows that still exist, loaded or not.
int windowsAlive() {
    // Counts every top-level Form, shown or hidden, so a closed window still counts until it is
    // destroyed, not just until it is hidden.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<Form*>(w) != nullptr;
    return n;
}

// Converts drawing coordinates to the canvas's pixel column and row and reads the persistent image
// rather than the composed one; for example (1000, 9000) samples the spot outside the test box
// where a flood fill at (1000, 1000) lands.
VbColour canvasPixel(double x, double y) {
    auto* c = env()->canvas();
    return fromArgb32(c->persistentImage().pixel(c->pixelColumn(x), c->pixelRow(y)));
}

void setDrawing(const std::vector<DrawingAction>& actions) {
    // The lists are used from index 1: the loop writes the n actions to indexes 1..n and sets
    // ActionCount to n alongside, so an empty vector gives a count of 0.
    redim(S.ActionList, actions.size());
    S.ActionCount = std::int32_t(actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) S.ActionList[i + 1] = actions[i];
}

DrawingAction fillAt(float x, float y, VbColour zone, int flag) {
    // The fill is seeded at (x, y) with no size. Its flag picks how it is shown: 1 as a disc and 2
    // as a real flood, as the fill tests check after the panel's two fill buttons.
    DrawingAction f = shape(KindFill, x, y, 0, 0);
    f.ColLinea = colours::Black;
    f.ColZona = zone;
    f.FlagPienoVuoto = flag;
    return f;
}

DrawingAction blackBox(int l, int t, int r, int b) {
    // An outlined rectangle with a black line of width 1; a flood fill started outside or inside
    // it stops at its outline.
    DrawingAction a = twoPoint(KindRectangle, l, t, r, b);
    a.ColLinea = colours::Black;
    a.FlagPienoVuoto = 1;
    a.SpessLinea = 1;
    return a;
}

// The fake list chooser: the row it answers for each kind (none: left without a choice).
struct FakeLists {
    // Maps a list kind to the row text the fake answers; a kind with no entry leaves
    // ChosenListItem empty, which the panel treats as no choice.
    std::map<int, QString> rowFor;
    std::vector<std::pair<int, int>> asked;  // kind, sub-mode
};
// Global because the chooser is registered as a plain function; SetUp replaces it with a fresh
// value for each test.
FakeLists g_lists;

void fakeListChooser() {
    // The request is recorded before it is answered, so a list left without a choice still shows
    // up in asked; e.g. reading an object records folders and then objects, both with sub-mode 1.
    g_lists.asked.emplace_back(S.ListKind, S.ListSubMode);
    auto it = g_lists.rowFor.find(S.ListKind);
    S.ChosenListItem = it == g_lists.rowFor.end() ? QString() : it->second;
}

// The fake text writer: one answer per opening (an empty list closes it without a text); it
// remembers the lines it was opened with.
struct FakeWriter {
    // Used front first: each opening takes and removes one answer, and once the list is empty
    // every further opening gets no lines, which closes the writer without a text.
    std::vector<QStringList> answers;
    // One entry per opening, in order: the lines the panel put in the writer before it opened, and
    // the length limit it set.
    std::vector<QStringList> presets;
    std::vector<int> maxLengths;
};
FakeWriter g_writer;

void fakeTextWriter() {
    QStringList preset;
    for (int i = 1; i <= S.TextLineCount && i < int(S.TextLines.size()); ++i) preset << S.TextLines[std::size_t(i)];
    g_writer.presets.push_back(preset);
    g_writer.maxLengths.push_back(S.TextMaxLength);
    const QStringList answer = g_writer.answers.empty() ? QStringList() : g_writer.answers.front();
    if (!g_writer.answers.empty()) g_writer.answers.erase(g_writer.answers.begin());
    // The answer is written back in the panel's 1-based form: the count first, then the lines from
    // index 1; an empty answer gives a count of 0, which ends the command without a name.
    S.TextLineCount = i16(answer.size());
    redim(S.TextLines, std::size_t(answer.size()));
    for (int i = 0; i < answer.size(); ++i) S.TextLines[std::size_t(i) + 1] = answer[i];
}

// Answers the message box on top with one of its buttons (101 OK / S I, 103 Annulla) and
// keeps its text.
std::function<void()> answer(int button, QString* text = nullptr) {
    return [button, text] {
        // Fails the step if no message box is open. The text is read before the click, because the
        // tests check right after that the box is gone.
        ASSERT_TRUE(messageBox());
        if (text) *text = messageBox()->textBox()->plainTextCr();
        messageBox()->Click(button);
    };
}

struct StoredObject {
    int code;
    QString name;
    int folder;
    int actionCount;
};

std::vector<StoredObject> storedObjects() {
    std::vector<StoredObject> r;
    // Gives one row per stored object, ordered by code, with the number of its actions counted in
    // AzioniOggetti, so a test can compare the whole store at once, e.g. {5, "Casa", 3, 1}.
    const QueryResult q = S.ObjectsDatabase->query(
        "SELECT o.CodiceOggetto, o.NomeOggetto, o.CodiceCartellaObj, "
        "(SELECT count(*) FROM AzioniOggetti a WHERE a.CodiceOggetto = o.CodiceOggetto) "
        "FROM Oggetti o ORDER BY o.CodiceOggetto");
    // Columns in query order: code, name, folder code, action count.
    for (const auto& row : q.rows) r.push_back({row[0].toInt(), row[1].toString(), row[2].toInt(), row[3].toInt()});
    return r;
}

// Together with the printer below, this lets EXPECT_EQ work on StoredObject vectors: gtest
// compares with == and prints mismatches with <<.
bool operator==(const StoredObject& a, const StoredObject& b) {
    return a.code == b.code && a.name == b.name && a.folder == b.folder && a.actionCount == b.actionCount;
}
std::ostream& operator<<(std::ostream& os, const StoredObject& o) {
    return os << "{" << o.code << ", " << o.name.toStdString() << ", " << o.folder << ", " << o.actionCount << "}";
}

}  // namespace

// Each test starts from a fresh install with the Animali folder active, two more object folders,
// and the fake chooser, list and writer installed.
class SettingsPanelTest : public velpo::test::DialogFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithAnimaliActive();
        // Folders 3 'Case' and 4 'Alberi' are where objects are saved and read; the listEntry rows
        // in the tests refer to them by these codes.
        S.ObjectsDatabase->exec("INSERT INTO CartelleOggetti (CodiceCartellaObj, NomeCartellaObj) VALUES (3, 'Case')");
        S.ObjectsDatabase->exec("INSERT INTO CartelleOggetti (CodiceCartellaObj, NomeCartellaObj) VALUES (4, 'Alberi')");
        useSwitches({.select = 1});
        // The table is sized so that index 4 exists. Entry 4 is the notice of the import and
        // export buttons, and the tests compare the notice text against it.
        redim(S.MessageTable, 12);
        S.MessageTable[4] = QStringLiteral("ATTENZIONE!") + CR + QStringLiteral("Il presente Tasto NON è attualmente operativo!");
        // The fake records the colour the panel preset in ChosenColour, then answers nextColour
        // both there and as the return value. With nextColour at -1 the line colour stays as it
        // was, which is how tests leave the chooser without a colour.
        toolDialogs().chooseColour = [this] {
            coloursAsked.push_back(S.ChosenColour);
            S.ChosenColour = nextColour;
            return nextColour;
        };
        // The fakes are namespace globals, so without this reset answers and records would carry
        // over from the previous test.
        g_lists = FakeLists{};
        g_writer = FakeWriter{};
        // The writer goes into the frame's dialog hooks and the list chooser into the registry;
        // registerSettingsPanelCommand makes button 124 open the panel.
        frameDialogs().showTextWriter = fakeTextWriter;
        registerListChooser(fakeListChooser);
        registerSettingsPanelCommand();
    }
    // Command 124 from the environment's button; the steps run while the panel is open.
    void withPanel(const std::function<void(velpo::test::Script&)>& steps) {
        // Queues four things and then runs the script: opening the panel, a check that it opened,
        // then the caller's steps. Callers end their steps by closing the panel with CloseButton
        // or with a command that closes it.
        auto s = script();
        s.call([] {
            // As the select switch does: the environment's scan stops before the command.
            env()->StopScanning();
            // Putting the scan on 124 before the click makes the panel's button the one under the
            // cursor when the switch selects it.
            env()->scanState().ScanPosition = 124;
            env()->TastoDisegno_Click(124);
        });
        s.call([] { ASSERT_TRUE(panel()); });
        steps(s);
        s.run();
    }
    static std::function<void()> press(int index) {
        // Asserts that the panel is still open before clicking, so a panel that closed too early
        // fails the step instead of dereferencing null.
        return [index] {
            ASSERT_TRUE(panel());
            panel()->Click(index);
        };
    }
    void storeObject(int code, const QString& name, int folder, const std::vector<DrawingAction>& actions) {
        // The object row goes in first, then its actions under the same code through writeActions,
        // indexed from 1 like the drawing.
        S.ObjectsDatabase->exec("INSERT INTO Oggetti (CodiceOggetto, NomeOggetto, CodiceCartellaObj) VALUES (?, ?, ?)",
                                {code, name, folder});
        ActionArray list;
        redim(list, actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) list[i + 1] = actions[i];
        writeActions(*S.ObjectsDatabase, S.ObjectActionsTable, "CodiceOggetto", code, list, i32(actions.size()));
    }
    // An active object of two lines on a drawing of one action.
    void activeObject() {
        // The drawing holds one box, so it is not empty; the two lines span x 1000..3000.
        setDrawing({blackBox(100, 100, 200, 200)});
        redim(S.ActiveObjectActions, 2);
        S.ActiveObjectActions[1] = twoPoint(KindLine, 1000, 1000, 2000, 1500);
        S.ActiveObjectActions[2] = twoPoint(KindLine, 2000, 1500, 3000, 1000);
        S.ActiveObjectActionCount = 2;
        // Mode 1 marks the active object as shown, the state in which background colour, fills,
        // reading and folders are refused.
        S.ObjectMode = 1;
    }

    // The colours the panel preset before each opening of the chooser, in order; e.g. LightGrey
    // for the background button on a fresh install.
    std::vector<int> coloursAsked;
    // What the fake chooser answers; -1 leaves it without a colour.
    int nextColour = -1;
};

TEST_F(SettingsPanelTest, OpensBesideButtons120And121AndTheCaptionCarriesProgrammaAfterwards) {
    // Mode 3 moves the cursor only on the scan switch, so the panel's cursor stays on its first
    // button, 134, until a space.
    open(3);
    const QString before = S.EnvironmentTitle;
    EXPECT_TRUE(before.startsWith("«VELPO»"));
    QString notice;
    withPanel([&](auto& s) {
        s.call([&] {
            QuadroSettaggi* p = panel();
            // 13569 twips / 15 = 904.6, which rounds to 905; 1165 / 15 = 77.7, which rounds to 78.
            EXPECT_EQ(p->placedAtTwips(), QPoint(13569, 1165));
            EXPECT_EQ(p->pos(), QPoint(905, 78));
            // The outer size is the client area plus one pixel on each side: 53 + 2 = 55 and 651 +
            // 2 = 653.
            EXPECT_EQ(p->clientArea()->size(), QSize(53, 651));
            EXPECT_EQ(p->size(), QSize(55, 653));  // no caption: a thin border only
            EXPECT_EQ(p->scanState().ScanPosition, 134);
            EXPECT_TRUE(p->frame(134)->isVisible());
            EXPECT_EQ(p->frame(134)->colour(), colours::Green);
            // Only the frame of the button under the cursor is shown; the other twelve stay
            // hidden.
            for (int i = 135; i <= 146; ++i) EXPECT_FALSE(p->frame(i)->isVisible()) << i;
            EXPECT_EQ(p->defaultButton(), p->button(134));  // mode 3
            // The step and width buttons show the current levels, both 2 after the install.
            EXPECT_EQ(p->button(135)->picturePath(), ":/pictures/panel-step-2.svg");
            EXPECT_EQ(p->button(136)->picturePath(), ":/pictures/panel-width-2.svg");
            // While the panel is open, the environment's caption adds the command of the button
            // under the cursor.
            EXPECT_EQ(env()->windowTitle(), before + "  #  COMANDO: « Selezione Cartelle »");
            EXPECT_EQ(env()->infoLabel()->text(), "Selezione Cartelle");
            snapshot(p, "settings-panel");
        });
        // The scan switch moves the cursor and the caption follows it.
        s.space().call([] {
            EXPECT_EQ(panel()->scanState().ScanPosition, 135);
            EXPECT_EQ(env()->infoLabel()->text(), "Scelta Passo Spostamento");
        });
        // The two buttons without a function yet: the notice, and the panel stays.
        s.call(press(QuadroSettaggi::ImportButton)).call(answer(101, &notice)).call([&] {
            // The notice is message 4 as SetUp put it.
            EXPECT_EQ(notice, S.MessageTable[4]);
            EXPECT_TRUE(panel());
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    EXPECT_FALSE(panel());
    // After closing, the stored title is rebuilt with the active folder's name and its zero-padded
    // code, and the caption names button 124's own command.
    const QString title = "Programma «VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Animali   [ 0007 ] » ";
    EXPECT_EQ(S.EnvironmentTitle, title);
    EXPECT_EQ(env()->windowTitle(), title + "  #  COMANDO: « Accesso ad Utilità e Settaggi »");
    EXPECT_EQ(env()->infoLabel()->text(), "Accesso ad Utilità e Settaggi");
}

TEST_F(SettingsPanelTest, ByOneSwitchTheWidthIsChangedAndThePanelClosedAndTheEnvironmentScansOn) {
    // Mode 1 scans by itself, one button per pace; the only switch pressed here is Enter.
    open(1);
    const std::uint32_t pace = 1000;
    auto s = script();
    // After 23 paces from opening, the environment's scan stands on 124.
    s.advance(23 * pace)
        .call([] { EXPECT_EQ(env()->scanState().ScanPosition, 124); })
        .enter()
        .call([] {
            ASSERT_TRUE(panel());
            // While the panel is open its own scan runs and the environment's is stopped.
            EXPECT_EQ(env()->scanState().ScanRunning, 0);
            EXPECT_EQ(panel()->scanState().ScanRunning, 1);
        })
        .advance(2 * pace)  // 134 -> 136
        .enter()
        .call([] {
            // The width level went from 2 to 3, whose line width is 4; the panel keeps scanning
            // from the button just chosen.
            EXPECT_EQ(S.LineWidth, 4);
            EXPECT_EQ(panel()->scanState().ScanPosition, 136);
            EXPECT_EQ(panel()->scanState().ScanRunning, 1);
        })
        .advance(4 * pace)  // 136 -> 140
        .enter()
        .call([] {
            // Four more paces reach 140, Chiudi: the panel closes and the environment scans on
            // from 124, reaching 125 one pace later.
            EXPECT_FALSE(panel());
            EXPECT_EQ(env()->scanState().ScanPosition, 124);
            EXPECT_EQ(env()->scanState().ScanRunning, 1);
            EXPECT_TRUE(env()->windowTitle().startsWith("Programma «VELPO»"));
        })
        .advance(pace)
        .call([] { EXPECT_EQ(env()->scanState().ScanPosition, 125); });
    s.run();
}

TEST_F(SettingsPanelTest, StepAndWidthLevelsCycleWithTheirPictures) {
    open(3);
    // One row of the level table: the step and width values that a level sets.
    struct Level {
        int level;
        i32 step;
        float resize, angle;
        i16 width;
    };
    // From the opening's level 2 on: 3, 4, then round to 1 and 2.
    const Level levels[] = {
        {3, 150, 0.075f, 0.06f, 4}, {4, 300, 0.15f, 0.12f, 6}, {1, 15, 0.0075f, 0.006f, 1}, {2, 50, 0.025f, 0.02f, 2}};
    withPanel([&](auto& s) {
        for (const Level& l : levels) {
            // Each round presses both buttons once, so the two levels move together: 2→3→4→1→2;
            // level 3 gives step 150, resize 0.075, angle 0.06 and width 4.
            s.call(press(QuadroSettaggi::StepButton)).call(press(QuadroSettaggi::WidthButton)).call([l] {
                SCOPED_TRACE(l.level);
                EXPECT_EQ(S.MoveStepLevel, l.level);
                EXPECT_EQ(S.MoveStep, l.step);
                EXPECT_FLOAT_EQ(S.ResizeFactorStep, l.resize);
                EXPECT_FLOAT_EQ(S.AngleStep, l.angle);
                EXPECT_EQ(S.LineWidthLevel, l.level);
                EXPECT_EQ(S.LineWidth, l.width);
                // The faces come from the same static functions the panel uses, so they track the
                // level after every press.
                EXPECT_EQ(panel()->button(135)->picturePath(), QuadroSettaggi::stepPicture(l.level));
                EXPECT_EQ(panel()->button(136)->picturePath(), QuadroSettaggi::widthPicture(l.level));
            });
        }
        // The levels change nothing else: the cursor stays where it was in mode 3.
        s.call([] { EXPECT_EQ(panel()->scanState().ScanPosition, 134); });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    // A panel opened at level 4 shows the level-4 faces.
    S.MoveStepLevel = 4;
    S.LineWidthLevel = 1;
    withPanel([&](auto& s) {
        s.call([] {
            EXPECT_EQ(panel()->button(135)->picturePath(), ":/pictures/panel-step-4.svg");
            EXPECT_EQ(panel()->button(136)->picturePath(), ":/pictures/panel-width-1.svg");
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
}

TEST_F(SettingsPanelTest, LineColourIsChosenInEveryStateAndLeavingTheChooserChangesNothing) {
    open(1);
    // With the object shown several commands are refused; the line colour is not, and this checks
    // it.
    activeObject();  // the line colour is accepted while the active object is shown
    const std::uint32_t pace = 1000;
    withPanel([&](auto& s) {
        nextColour = -1;
        // Four paces from 134 put the panel's cursor on 138, the line colour button.
        s.advance(4 * pace).call([] { EXPECT_EQ(panel()->scanState().ScanPosition, 138); });
        s.enter().call([&] {
            // The chooser was preset with the current line colour, black; since it answered -1,
            // the colour stays black.
            EXPECT_EQ(coloursAsked, std::vector<int>{colours::Black});
            EXPECT_EQ(S.LineColour, colours::Black);
            EXPECT_EQ(panel()->scanState().ScanRunning, 1);  // mode 1: the panel scans again
            nextColour = colours::Red;
        });
        // A second opening, this time by click, answers red, and the environment's swatch follows.
        s.call(press(QuadroSettaggi::LineColourButton)).call([&] {
            EXPECT_EQ(S.LineColour, colours::Red);
            EXPECT_EQ(env()->lineColourSwatch()->palette().color(QPalette::Window), toQColor(colours::Red));
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    // The object stays shown and the environment scans again once the panel closes.
    EXPECT_EQ(S.ObjectMode, 1);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
}

TEST_F(SettingsPanelTest, WindowsClosedWhileThePanelStaysOpenGo) {
    open(4);
    // The real colour chooser, fifty times, each time left with a colour or with Annulla.
    toolDialogs().chooseColour = nullptr;
    // The window count taken with the panel open is the baseline that every closed chooser must
    // return to.
    int before = -1;
    withPanel([&](auto& s) {
        s.call([&] { before = windowsAlive(); });
        for (int i = 0; i < 50; ++i) {
            s.call(press(QuadroSettaggi::LineColourButton)).call([i] {
                // Odd turns press Annulla; even turns pick colour First + i % 22, i.e. the offsets
                // 0, 2, ... 20, since i is even there.
                auto* chooser = findForm<QuadroSceltaColore1>();
                ASSERT_TRUE(chooser);
                chooser->Click(i % 2 ? QuadroSceltaColore1::CancelButton : QuadroSceltaColore1::First + i % 22);
            });
        }
        // A turn of the panel's loop, in which the chooser closed last goes.
        s.call([] {}).call([&] { EXPECT_EQ(windowsAlive(), before); });
        s.call(press(QuadroSettaggi::CloseButton));
    });

    // The name of an object and the question about a taken name, asked again and again within
    // one press of the panel's button: the boxes answered go while the next ones are open.
    storeObject(5, "Casa", 3, {twoPoint(KindLine, 1, 1, 2, 2)});
    activeObject();
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
    // Twenty 'casa' answers and then an empty one: after the twentieth Annulla the writer closes
    // without a text and the command ends.
    g_writer.answers.assign(20, QStringList{"casa"});
    g_writer.answers.emplace_back();
    std::vector<int> alive;
    withPanel([&](auto& s) {
        // OK to "Salvare l'Oggetto Attivo?", then the folder comes from the fake list.
        s.call(press(QuadroSettaggi::SaveObjectButton)).call(answer(101));
        // Each round counts the windows while the warning is open, then answers it with Annulla,
        // which reopens the writer.
        for (int i = 0; i < 20; ++i) s.call([&] { alive.push_back(windowsAlive()); }).call(answer(103));
        s.call(press(QuadroSettaggi::CloseButton));
    });
    ASSERT_EQ(alive.size(), 20u);
    // Comparing the last count with the second shows the count stays flat while boxes keep opening
    // and closing.
    EXPECT_EQ(alive.back(), alive.at(1));
    // Every warning was answered with Annulla, so the old object stays with its single action.
    EXPECT_EQ(storedObjects(), (std::vector<StoredObject>{{5, "Casa", 3, 1}}));
}

TEST_F(SettingsPanelTest, BackgroundColourRepaintsTheDrawingAndItsFillsFloodTheNewBackground) {
    open(3);
    // A box on the grey background, and a fill outside it that floods the background.
    setDrawing({blackBox(2000, 2000, 6000, 6000), fillAt(1000, 1000, colours::Red, 2)});
    env()->redrawWholeDrawing();
    // Before the change, the inside of the box shows the grey background and the outside shows the
    // flood's red.
    ASSERT_EQ(canvasPixel(4000, 4000), colours::LightGrey);
    ASSERT_EQ(canvasPixel(1000, 9000), colours::Red);
    nextColour = colours::Blue;
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::BackgroundButton)).call([&] {
            // The chooser was preset with the current background, LightGrey.
            EXPECT_EQ(coloursAsked, std::vector<int>{colours::LightGrey});
            EXPECT_EQ(S.BackgroundColour, colours::Blue);
            EXPECT_EQ(env()->canvas()->backColour(), colours::Blue);
            // x = 2000 is the box's left edge, so the third sample hits its black outline after
            // the repaint.
            EXPECT_EQ(canvasPixel(4000, 4000), colours::Blue);  // inside the box: the new background
            EXPECT_EQ(canvasPixel(1000, 9000), colours::Red);   // the fill flooded the new background
            EXPECT_EQ(canvasPixel(2000, 4000), colours::Black);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });

    // Refused while the active object is shown or an element is in progress; the chooser is
    // not opened.
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(state);
        coloursAsked.clear();
        S.ObjectMode = state == 0 ? 1 : 0;
        S.ElementButton = state == 1 ? 101 : 0;
        // The beep is the only sign of refusal; the chooser must not open, so coloursAsked stays
        // empty.
        resetBeepCount();
        withPanel([&](auto& s) {
            s.call(press(QuadroSettaggi::BackgroundButton)).call([&] {
                EXPECT_EQ(beepCount(), 1);
                EXPECT_TRUE(coloursAsked.empty());
                // Still the blue from the first part of the test.
                EXPECT_EQ(S.BackgroundColour, colours::Blue);
            });
            s.call(press(QuadroSettaggi::CloseButton));
        });
    }
}

TEST_F(SettingsPanelTest, FillsShowAsRealFloodsOrDiscs) {
    open(3);
    // Two disc fills (flag 1): red outside the box and green inside it.
    setDrawing({blackBox(2000, 2000, 6000, 6000), fillAt(1000, 1000, colours::Red, 1), fillAt(4000, 4000, colours::Green, 1)});
    env()->redrawWholeDrawing();
    // As discs, the fills leave the far sample at (1000, 9000) grey.
    ASSERT_EQ(canvasPixel(1000, 9000), colours::LightGrey);
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::RealFillsButton)).call([] {
            // RealFills sets flag 2 only on fill actions; the box keeps its flag 1, and the
            // repaint floods red outside and green inside.
            EXPECT_EQ(S.ActionList[2].FlagPienoVuoto, 2);
            EXPECT_EQ(S.ActionList[3].FlagPienoVuoto, 2);
            EXPECT_EQ(S.ActionList[1].FlagPienoVuoto, 1);  // the box is not a fill
            EXPECT_EQ(canvasPixel(1000, 9000), colours::Red);
            EXPECT_EQ(canvasPixel(5500, 2500), colours::Green);
        });
        // DiscFills turns them back into discs, and both samples show the background again.
        s.call(press(QuadroSettaggi::DiscFillsButton)).call([] {
            EXPECT_EQ(S.ActionList[2].FlagPienoVuoto, 1);
            EXPECT_EQ(S.ActionList[3].FlagPienoVuoto, 1);
            EXPECT_EQ(canvasPixel(1000, 9000), colours::LightGrey);
            EXPECT_EQ(canvasPixel(5500, 2500), colours::LightGrey);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    // Refused on an empty drawing and while the active object is shown.
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(state);
        // State 0 has nothing drawn; state 1 shows the active object over a drawing of one box.
        if (state == 0) setDrawing({});
        else activeObject();
        // Compared by size only: a refusal must neither add nor drop actions.
        const auto before = S.ActionList;
        resetBeepCount();
        withPanel([&](auto& s) {
            s.call(press(QuadroSettaggi::RealFillsButton)).call([&] {
                EXPECT_EQ(beepCount(), 1);
                EXPECT_EQ(S.ActionList.size(), before.size());
            });
            s.call(press(QuadroSettaggi::CloseButton));
        });
    }
}

TEST_F(SettingsPanelTest, FontPanelSetsNameSizeBoldAndItalic) {
    open(3);
    // The font row carries its name; the size row has no name and is read by its number, 24.
    g_lists.rowFor[ListFonts] = listEntry(ListFonts, "Liberation Serif", 12);
    g_lists.rowFor[ListFontSizes] = listEntry(ListFontSizes, QString(), 24);
    const QString bold = ":/pictures/font-bold-", italic = ":/pictures/font-italic-";
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::FontButton));
        s.call([&] {
            QuadroSettaggiFont* f = fontPanel();
            ASSERT_TRUE(f);
            // 13569 − 820 = 12749 twips, /15 = 849.9, rounding to 850; 1165 + 740 = 1905, /15 =
            // 127.
            EXPECT_EQ(f->placedAtTwips(), QPoint(13569 - 820, 1165 + 740));
            EXPECT_EQ(f->pos(), QPoint(850, 127));
            // The font panel's cursor starts on its first button, 101.
            EXPECT_EQ(f->scanState().ScanPosition, 101);
            EXPECT_EQ(f->button(103)->picturePath(), bold + "off.svg");
            EXPECT_EQ(f->button(104)->picturePath(), italic + "off.svg");
            EXPECT_EQ(env()->infoLabel()->text(), "Scelta Font");
            snapshot(f, "font-panel");
            // 101 opens the font list and 102 the size list, each once and with sub-mode 0.
            f->Click(101);
            f->Click(102);
            EXPECT_EQ(g_lists.asked, (std::vector<std::pair<int, int>>{{ListFonts, 0}, {ListFontSizes, 0}}));
            EXPECT_EQ(S.FontName, "Liberation Serif");
            EXPECT_EQ(S.FontSize, 24);
            // Lists left without a choice keep the name and the size.
            g_lists.rowFor.clear();
            f->Click(101);
            f->Click(102);
            EXPECT_EQ(S.FontName, "Liberation Serif");
            EXPECT_EQ(S.FontSize, 24);
            // Bold goes to 1 (on) and then 2 (off), and the face follows each value.
            f->Click(103);
            EXPECT_EQ(S.FontBold, 1);
            EXPECT_EQ(f->button(103)->picturePath(), bold + "on.svg");
            f->Click(103);
            EXPECT_EQ(S.FontBold, 2);
            EXPECT_EQ(f->button(103)->picturePath(), bold + "off.svg");
            S.FontItalic = 0;  // any value but 1 turns italic on
            f->Click(104);
            EXPECT_EQ(S.FontItalic, 1);
            EXPECT_EQ(f->button(104)->picturePath(), italic + "on.svg");
            // 105 closes only the font panel; the settings panel stays open behind it.
            f->Click(105);
        });
        s.call([] {
            EXPECT_FALSE(fontPanel());
            EXPECT_TRUE(panel());
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    // The choices stay after both panels have closed.
    EXPECT_EQ(S.FontName, "Liberation Serif");
    EXPECT_EQ(S.FontSize, 24);
    EXPECT_EQ(S.FontBold, 2);
    EXPECT_EQ(S.FontItalic, 1);
}

TEST_F(SettingsPanelTest, ReadObjectMakesTheStoredObjectActiveAndClosesThePanel) {
    open(3);
    const DrawingAction line = twoPoint(KindLine, 1000, 1000, 3000, 2000);
    const DrawingAction box = blackBox(1500, 500, 2500, 1500);
    // Object 9 holds a line over x 1000..3000 and a box over 1500..2500; the drawing is emptied.
    storeObject(9, "Casa", 3, {line, box});
    setDrawing({});

    // Leaving the folder list, then the object list, without a choice: the panel stays.
    withPanel([&](auto& s) {
        // On the first press there is no folder row, so the folder list ends without a choice; the
        // row is set only afterwards.
        s.call(press(QuadroSettaggi::ReadObjectButton)).call([] {
            g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
        });
        // On the second press the folder is chosen, but the object list has no row; the panel
        // stays and keeps the folder.
        s.call(press(QuadroSettaggi::ReadObjectButton)).call([] {
            EXPECT_TRUE(panel());
            EXPECT_EQ(S.ObjectMode, 0);
            EXPECT_EQ(g_lists.asked, (std::vector<std::pair<int, int>>{{ListObjectFolders, 1}, {ListObjectFolders, 1},
                                                                        {ListObjects, 1}}));
            EXPECT_EQ(S.ObjectFolderCode, 3);
            EXPECT_EQ(S.ObjectFolderName, "Case");
            g_lists.rowFor[ListObjects] = listEntry(ListObjects, "Casa", 9);
        });
        // The third press reads object 9 and closes the panel itself, so no close step follows.
        s.call(press(QuadroSettaggi::ReadObjectButton));
    });
    EXPECT_FALSE(panel());
    EXPECT_EQ(S.ObjectMode, 1);
    EXPECT_EQ(S.ObjectName, "Casa");
    ASSERT_EQ(S.ActiveObjectActionCount, 2);
    // XFine of the first action is the line's end, x 3000.
    EXPECT_EQ(S.ActiveObjectActions[1].XFine, 3000);
    EXPECT_EQ(S.ActiveObjectActions[2].TipoAzione, KindRectangle);
    EXPECT_EQ(env()->fields().Selection.SelectedActionCount, 0);
    EXPECT_EQ(env()->fields().Selection.ObjectStepX, 200);  // a tenth of the box 1000..3000
    // The environment shows the object on its temporary layer.
    EXPECT_TRUE(env()->canvas()->hasTemporary());

    // With an object shown, reading another one only beeps.
    g_lists.asked.clear();
    resetBeepCount();
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::ReadObjectButton)).call([] {
            EXPECT_EQ(beepCount(), 1);
            EXPECT_TRUE(g_lists.asked.empty());
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
}

TEST_F(SettingsPanelTest, AnObjectReadAfterAnEarlierSelectionIsCommittedInMoveModeWithoutDeletingAnything) {
    const DrawingAction outside = blackBox(100, 100, 200, 200), inside = blackBox(6000, 4000, 7000, 5000),
                        farAway = blackBox(10000, 8000, 11000, 9000);
    const DrawingAction line = twoPoint(KindLine, 1000, 1000, 3000, 2000);
    storeObject(9, "Casa", 3, {line, blackBox(1500, 500, 2500, 1500)});
    // What becomes of the earlier selection before the object is read: committed as a copy
    // (117), or cancelled (118). Either way the selection's numbers stay on record.
    const std::pair<int, int> cases[] = {{117, 4}, {118, 3}};
    open(3);
    for (const auto& [ending, drawingSize] : cases) {
        SCOPED_TRACE(ending);
        setDrawing({outside, inside, farAway});
        // Move mode stays on from the previous case, so 126 switches back to copy before
        // selecting.
        if (S.ObjectCopyOrMove == 2) env()->TastoDisegno_Click(126);  // back to copy
        // The rectangle 5000..8000 × 3000..6000 encloses only the middle box, 6000..7000 ×
        // 4000..5000.
        ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, 5000, 3000, 8000, 6000));
        ASSERT_EQ(env()->fields().Selection.SelectedActionCount, 1);
        env()->TastoDisegno_Click(ending);
        ASSERT_EQ(S.ObjectMode, 0);
        ASSERT_EQ(S.ActionCount, drawingSize);
        // The drawing as it stands before the object is read, kept to compare each action
        // afterwards.
        const ActionArray before = S.ActionList;
        // 126 now switches to move mode, ObjectCopyOrMove 2, the mode in which the object is
        // committed.
        env()->TastoDisegno_Click(126);
        ASSERT_EQ(S.ObjectCopyOrMove, 2);

        g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
        g_lists.rowFor[ListObjects] = listEntry(ListObjects, "Casa", 9);
        // The fake lists answer 'Case' and then 'Casa'; reading closes the panel, so these steps
        // do not close it.
        withPanel([](auto& s) { s.call(press(QuadroSettaggi::ReadObjectButton)); });
        ASSERT_EQ(S.ObjectMode, 1);
        // 117 commits the object read from the store.
        env()->TastoDisegno_Click(117);

        // The drawing keeps every action it had, and the object follows them.
        ASSERT_EQ(S.ActionCount, drawingSize + 2);
        for (int i = 1; i <= drawingSize; ++i) {
            EXPECT_EQ(S.ActionList[i].XInizio, before[i].XInizio) << i;
            EXPECT_EQ(S.ActionList[i].YFine, before[i].YFine) << i;
        }
        EXPECT_EQ(S.ActionList[drawingSize + 1].XFine, line.XFine);
        EXPECT_EQ(S.ActionList[drawingSize + 2].TipoAzione, KindRectangle);
    }
}

TEST_F(SettingsPanelTest, SaveObjectStoresNormalisedNamesWithApostrophes) {
    open(3);
    activeObject();
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
    // Leading, trailing and repeated blanks around an apostrophe.
    g_writer.answers = {{"  L'albero   di  casa "}};
    QString confirmation;
    withPanel([&](auto& s) {
        // Three boxes in turn: the question, then the confirmation with the folder's name.
        s.call(press(QuadroSettaggi::SaveObjectButton))
            .call(answer(101))  // "Salvare l'Oggetto Attivo?"
            .call(answer(101, &confirmation))
            .call([] { EXPECT_TRUE(panel()); })
            .call(press(QuadroSettaggi::CloseButton));
    });
    // The name is trimmed and its runs of blanks shrunk to one; the apostrophe is stored as typed;
    // the object takes code 1, the first free one, with the active object's 2 actions.
    EXPECT_EQ(storedObjects(), (std::vector<StoredObject>{{1, "L'albero di casa", 3, 2}}));
    // The writer opened once, empty, with a 40-character limit.
    EXPECT_EQ(g_writer.maxLengths, std::vector<int>{40});
    EXPECT_EQ(g_writer.presets, std::vector<QStringList>{QStringList()});
    EXPECT_EQ(confirmation, QStringLiteral("L'Oggetto è stato correttamente salvato nella") + CR + "Cartella denominata:" + CR +
                                "« Case »." + CR + "Premere «OK» per continuare!");
    // Saving leaves the object active, so the panel can save it again below.
    EXPECT_EQ(S.ObjectMode, 1);  // the object stays active

    // The same name in another folder is stored without a warning.
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Alberi", 4);
    g_writer.answers = {{"L'albero di casa"}};
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::SaveObjectButton)).call(answer(101)).call(answer(101)).call(press(QuadroSettaggi::CloseButton));
    });
    EXPECT_EQ(storedObjects().size(), 2u);
    EXPECT_EQ(storedObjects()[1], (StoredObject{2, "L'albero di casa", 4, 2}));
}

TEST_F(SettingsPanelTest, SaveObjectUnderATakenNameAsksAndReplacesOnlyOnOk) {
    open(3);
    storeObject(5, "Casa", 3, {twoPoint(KindLine, 1, 1, 2, 2)});
    activeObject();
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);

    // Annulla to the warning: the writer comes back with the name; closed without a text.
    g_writer.answers = {{"casa"}, {}};
    QString warning;
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::SaveObjectButton))
            .call(answer(101))
            .call([&] {
                ASSERT_TRUE(messageBox());
                // The warning's cursor starts on Annulla, 103.
                EXPECT_EQ(messageBox()->scanState().ScanPosition, 103);  // Annulla first
            })
            .call(answer(103, &warning))
            .call([] { EXPECT_TRUE(panel()); })
            .call(press(QuadroSettaggi::CloseButton));
    });
    EXPECT_TRUE(warning.startsWith(QStringLiteral("ATTENZIONE! L'Oggetto è già esistente!") + CR));
    // The first opening was empty; the second was preset with the name typed before.
    EXPECT_EQ(g_writer.presets, (std::vector<QStringList>{{}, {"casa"}}));
    EXPECT_EQ(storedObjects(), (std::vector<StoredObject>{{5, "Casa", 3, 1}}));

    // A save that fails after the old object was deleted leaves the old object in place.
    const QString actionsTable = S.ObjectActionsTable;
    S.ObjectActionsTable = "AzioniMancanti";
    // Cleared so that the count below includes only this save's report.
    systemMessages_.clear();
    g_writer.answers = {{"Casa"}};
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::SaveObjectButton))
            .call(answer(101))
            .call(answer(101))  // replace
            .call([] {
                EXPECT_TRUE(panel());
                EXPECT_FALSE(messageBox());  // no confirmation
            })
            .call(press(QuadroSettaggi::CloseButton));
    });
    S.ObjectActionsTable = actionsTable;
    // The failure is reported once, and neither a confirmation nor a change to the store follows.
    EXPECT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(storedObjects(), (std::vector<StoredObject>{{5, "Casa", 3, 1}}));

    // OK to the warning replaces the old object and its actions; the new one takes the
    // smallest free code.
    g_writer.answers = {{"Casa"}};
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::SaveObjectButton))
            .call(answer(101))
            .call(answer(101))
            .call(answer(101))
            .call(press(QuadroSettaggi::CloseButton));
    });
    // The new object takes code 1, the smallest free one, with the active object's two actions.
    EXPECT_EQ(storedObjects(), (std::vector<StoredObject>{{1, "Casa", 3, 2}}));
    // The old object's actions are gone with its row.
    EXPECT_EQ(S.ObjectsDatabase->scalar("SELECT count(*) FROM AzioniOggetti WHERE CodiceOggetto = 5").toInt(), 0);
}

TEST_F(SettingsPanelTest, SaveObjectRefusalsAndEndingsWithoutAName) {
    open(1);
    // Nothing to save: no active object, or a drawing without actions.
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(state);
        activeObject();
        // State 0 hides the object; state 1 keeps it shown over an empty drawing; both are refused
        // with one beep.
        if (state == 0) S.ObjectMode = 0;
        else setDrawing({});
        resetBeepCount();
        withPanel([&](auto& s) {
            s.call(press(QuadroSettaggi::SaveObjectButton)).call([] {
                EXPECT_EQ(beepCount(), 1);
                EXPECT_FALSE(messageBox());
                // In mode 1 the panel scans again after the refusal.
                EXPECT_EQ(panel()->scanState().ScanRunning, 1);
            });
            s.call(press(QuadroSettaggi::CloseButton));
        });
    }
    // A name of blanks is asked again; a writer closed without a text ends the command.
    activeObject();
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
    // The blank name is refused quietly and asked again; the empty second answer ends the command.
    g_writer.answers = {{"   "}, {}};
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::SaveObjectButton)).call(answer(101)).call([] {
            EXPECT_EQ(g_writer.presets.size(), 2u);
            EXPECT_EQ(panel()->scanState().ScanRunning, 1);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    EXPECT_TRUE(storedObjects().empty());
}

TEST_F(SettingsPanelTest, SaveObjectStoresANameOfFortyLettersWholeAndAsksAgainForALongerOne) {
    // The writer is opened for names of at most 40 characters, the width of a list row's name.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString forty = (letters + letters).left(40);
    struct Case {
        QString typed;
        bool stored;
    };
    // Exactly 40 letters are stored; 41 letters are refused, and since the fake ignores the limit
    // the panel must check the length itself.
    const Case cases[] = {{forty, true}, {forty + "Z", false}};
    open(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.size());
        // Each case starts with no stored objects, so the stored one takes code 1.
        S.ObjectsDatabase->exec("DELETE FROM Oggetti");
        activeObject();
        g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
        // A fresh writer, so presets and limits count only this case's openings.
        g_writer = FakeWriter{};
        g_writer.answers = {{c.typed}, {}};  // the second opening is closed without a text
        withPanel([&](auto& s) {
            s.call(press(QuadroSettaggi::SaveObjectButton)).call(answer(101));  // "Salvare l'Oggetto Attivo?"
            if (c.stored) s.call(answer(101));                                  // the confirmation
            s.call(press(QuadroSettaggi::CloseButton));
        });
        if (c.stored) {
            EXPECT_EQ(storedObjects(), (std::vector<StoredObject>{{1, forty, 3, 2}}));
            EXPECT_EQ(g_writer.maxLengths, std::vector<int>{40});
            // Listed whole: the name fills the row's name width and reads back unchanged.
            S.ObjectFolderCode = 3;
            FillObjectList();
            ASSERT_EQ(S.ListRowCount, 1);
            const auto row = readListEntry(S.ListRows[1]);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->name, forty);
            EXPECT_EQ(row->number, 1);
        } else {
            // Longer than a name can be: refused, and the writer asks again afresh.
            EXPECT_TRUE(storedObjects().empty());
            // Refused: the writer opened twice, both times empty and limited to 40.
            EXPECT_EQ(g_writer.maxLengths, (std::vector<int>{40, 40}));
            EXPECT_EQ(g_writer.presets, (std::vector<QStringList>{{}, {}}));
        }
    }
}

TEST_F(SettingsPanelTest, SaveObjectRefusesANameThatCannotBeAFileName) {
    open(3);
    activeObject();
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
    // Four names that are refused, then an empty answer that ends the command.
    g_writer.answers = {{"A/B"}, {".."}, {"."}, {"a\\b"}, {}};
    std::vector<QString> refusals;
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::SaveObjectButton)).call(answer(101));
        // Each refusal box is answered with OK and its text kept; after each, the writer reopens.
        for (int i = 0; i < 4; ++i) s.call([&] {
            QString text;
            answer(101, &text)();
            refusals.push_back(text);
        });
        s.call([] { EXPECT_TRUE(panel()); }).call(press(QuadroSettaggi::CloseButton));
    });
    const QString refusal = QStringLiteral("ATTENZIONE!") + CR + "Il Nome scelto non può essere il nome di un File!" + CR +
                            "Non può contenere i caratteri «/» e «\\»" + CR + "e non può essere «.» oppure «..»." + CR +
                            "Si prega di cambiare il Nome scelto." + CR + "Premere «OK» per proseguire!";
    // The same refusal each time, for a slash, '..', '.' and a backslash.
    EXPECT_EQ(refusals, std::vector<QString>(4, refusal));
    // Each time the writer opens again with the text as the user left it.
    EXPECT_EQ(g_writer.presets, (std::vector<QStringList>{{}, {"A/B"}, {".."}, {"."}, {"a\\b"}}));
    // No name was accepted, so nothing was stored.
    EXPECT_TRUE(storedObjects().empty());
}

TEST_F(SettingsPanelTest, ObjectFoldersAreManagedOnlyWhenNothingIsInProgress) {
    open(3);
    withPanel([&](auto& s) {
        // The folders button opens the folder list with sub-mode 2, not the 1 used for reading and
        // saving.
        s.call(press(QuadroSettaggi::FoldersButton)).call([] {
            EXPECT_EQ(g_lists.asked, (std::vector<std::pair<int, int>>{{ListObjectFolders, 2}}));
            EXPECT_TRUE(panel());
            // An element in progress (button 103) from now on.
            S.ElementButton = 103;
            resetBeepCount();
        });
        s.call(press(QuadroSettaggi::FoldersButton)).call([] {
            EXPECT_EQ(beepCount(), 1);
            // Refused with a beep; no second list was opened.
            EXPECT_EQ(g_lists.asked.size(), 1u);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
}

TEST_F(SettingsPanelTest, ObjectCommandsAndFoldersAreRefusedWhileWorkIsInProgress) {
    open(1);
    storeObject(9, "Casa", 3, {twoPoint(KindLine, 1000, 1000, 3000, 2000)});
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
    g_lists.rowFor[ListObjects] = listEntry(ListObjects, "Casa", 9);
    struct Case {
        const char* name;
        int button;
        int element, modify, object;
    };
    // Each case pairs a refused button with one kind of work: an element drawn, an edit through
    // ModifyButton, or the object shown.
    const Case cases[] = {
        {"read while an element is drawn", QuadroSettaggi::ReadObjectButton, 101, 0, 0},
        {"read during an edit", QuadroSettaggi::ReadObjectButton, 0, 106, 0},
        {"folders while an object is shown", QuadroSettaggi::FoldersButton, 0, 0, 1},
        {"folders during an edit", QuadroSettaggi::FoldersButton, 0, 113, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // activeObject sets mode 1, and the case then sets it to 0 or 1 as it needs.
        activeObject();
        S.ObjectMode = i16(c.object);
        const ActionArray objectBefore = S.ActiveObjectActions;
        g_lists.asked.clear();
        withPanel([&](auto& s) {
            // The work in progress is set inside the script, after the panel has opened.
            s.call([&] {
                S.ElementButton = i16(c.element);
                S.ModifyButton = i16(c.modify);
                resetBeepCount();
            });
            s.call(press(c.button)).call([&] {
                EXPECT_EQ(beepCount(), 1);
                EXPECT_TRUE(g_lists.asked.empty());
                ASSERT_TRUE(panel());
                EXPECT_EQ(panel()->scanState().ScanRunning, 1);
                EXPECT_EQ(S.ObjectMode, c.object);
                // A refusal leaves the active object's actions exactly as they were.
                EXPECT_EQ(S.ActiveObjectActions, objectBefore);
                // Cleared before closing, so the next case starts with nothing in progress.
                S.ElementButton = S.ModifyButton = 0;
            });
            s.call(press(QuadroSettaggi::CloseButton));
        });
    }
}

TEST_F(SettingsPanelTest, SaveObjectEndsWithNothingStoredOnAnnullaOrWithoutAFolder) {
    open(1);
    storeObject(5, "Casa", 3, {twoPoint(KindLine, 1, 1, 2, 2)});
    activeObject();
    // These answers must stay unused: neither ending reaches the writer.
    g_writer.answers = {{"Albero"}, {"Albero"}};
    // Annulla to "Salvare l'Oggetto Attivo?": no folder is asked for.
    QString question;
    withPanel([&](auto& s) {
        // Annulla to the first question ends the command before any list or writer opens.
        s.call(press(QuadroSettaggi::SaveObjectButton)).call(answer(103, &question)).call([] {
            EXPECT_TRUE(g_lists.asked.empty());
            EXPECT_TRUE(g_writer.presets.empty());
            EXPECT_FALSE(messageBox());
            ASSERT_TRUE(panel());
            EXPECT_EQ(panel()->scanState().ScanRunning, 1);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    EXPECT_EQ(question, "Salvare l'Oggetto Attivo?");
    // OK, then the folder list left without a choice: no name is asked for.
    withPanel([&](auto& s) {
        // OK leads to the folder list, sub-mode 1; without a folder the command ends and no name
        // is asked.
        s.call(press(QuadroSettaggi::SaveObjectButton)).call(answer(101)).call([] {
            EXPECT_EQ(g_lists.asked, (std::vector<std::pair<int, int>>{{ListObjectFolders, 1}}));
            EXPECT_TRUE(g_writer.presets.empty());
            EXPECT_FALSE(messageBox());
            ASSERT_TRUE(panel());
            EXPECT_EQ(panel()->scanState().ScanRunning, 1);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    // The store and the shown object are unchanged.
    EXPECT_EQ(storedObjects(), (std::vector<StoredObject>{{5, "Casa", 3, 1}}));
    EXPECT_EQ(S.ObjectMode, 1);
    EXPECT_TRUE(systemMessages_.empty());  // quiet endings, no error reports
}

TEST_F(SettingsPanelTest, EachCommandWorksUnderItsOwnErrorSection) {
    open(3);
    // The box keeps the drawing from being empty and the fill gives the fill buttons something to
    // change, so neither command is refused before it sets its section.
    setDrawing({blackBox(100, 100, 200, 200), fillAt(5000, 5000, colours::Red, 2)});
    // What a failure would report: the section as a dialog opened by the command sees it, or as
    // the command leaves it when it opens none.
    int seen = 0;
    // Both fakes record the section current while they are open and then answer as if left without
    // a choice.
    toolDialogs().chooseColour = [&] {
        seen = S.ErrorSection;
        S.ChosenColour = -1;
        return -1;
    };
    registerListChooser([&] {
        seen = S.ErrorSection;
        S.ChosenListItem.clear();
    });
    struct Case {
        int button;
        int section;
    };
    const Case cases[] = {
        {QuadroSettaggi::FoldersButton, 1300},    {QuadroSettaggi::StepButton, 1310},
        {QuadroSettaggi::WidthButton, 1310},      {QuadroSettaggi::LineColourButton, 1320},
        {QuadroSettaggi::BackgroundButton, 1325}, {QuadroSettaggi::RealFillsButton, 1335},
        {QuadroSettaggi::DiscFillsButton, 1340},  {QuadroSettaggi::ReadObjectButton, 1346},
        {QuadroSettaggi::SaveObjectButton, 1350}, {QuadroSettaggi::ImportButton, 1360},
        {QuadroSettaggi::ExportButton, 1370},
    };
    withPanel([&](auto& s) {
        for (const Case& c : cases) {
            s.call([&] {
                seen = 0;
                S.ErrorSection = 0;
            });
            s.call(press(c.button));
            if (c.button == QuadroSettaggi::ImportButton || c.button == QuadroSettaggi::ExportButton) s.call(answer(101));
            s.call([&] {
                // The section a dialog saw takes precedence, else the one the command left set;
                // e.g. Step and Width share 1310.
                EXPECT_EQ(seen ? seen : S.ErrorSection, c.section) << c.button;
            });
        }
        s.call(press(QuadroSettaggi::CloseButton));
    });
}

// ---- The panel's buttons, one by one

namespace {

// The layout of one button, in twips: the button's top, its frame's top and height, the caption
// description and the picture name.
struct PanelRow {
    int index;
    const char16_t* description;
    const char* picture;
    double top, frameTop, frameHeight;
};

// Rows run from 134 to 146. Buttons stand 750 twips apart except one step of 735 after 139, and
// the frames start just above their buttons.
const PanelRow PanelRows[13] = {
    {134, u"Selezione Cartelle", "panel-object-folders", 75, 30, 750},
    {135, u"Scelta Passo Spostamento", "panel-step-2", 810, 780, 750},
    {136, u"Scelta Spessore Linea", "panel-width-2", 1560, 1530, 750},
    {137, u"Scelta caratteristice del Testo", "panel-font", 2310, 2280, 750},
    {138, u"Scelta Colore Linea", "panel-line-colour", 3060, 3030, 750},
    {139, u"Scelta Colore Sfondo", "panel-background-colour", 3810, 3780, 735},
    {140, u"Chiudi", "panel-close", 4560, 4515, 750},
    {141, u"Da Tondini a Colorazione", "panel-fills-real", 5295, 5265, 750},
    {142, u"Da Colorazione a Tondini", "panel-fills-discs", 6045, 6015, 750},
    {143, u"Leggi Oggetto", "panel-object-read", 6795, 6765, 750},
    {144, u"Salva Oggetto", "panel-object-save", 7545, 7515, 750},
    {145, u"Importa Disegno", "panel-import-drawing", 8295, 8265, 750},
    {146, u"Esporta Disegno", "panel-export-drawing", 9045, 9015, 750},
};

}  // namespace

TEST_F(SettingsPanelTest, ScanRunsDownTheThirteenButtonsAndNamesEachInTheCaption) {
    // Indexes 133 and 147, just outside 134..146, have no description.
    for (const PanelRow& r : PanelRows) EXPECT_EQ(QuadroSettaggi::description(r.index), QString::fromUtf16(r.description));
    EXPECT_EQ(QuadroSettaggi::description(133), QString());
    EXPECT_EQ(QuadroSettaggi::description(147), QString());
    open(3);
    withPanel([](auto& s) {
        // Fourteen checks with k from 0 to 13; 13 % 13 = 0, so the last check finds the cursor
        // back on 134 after a wrap.
        for (int k = 0; k <= 13; ++k) {
            const PanelRow& r = PanelRows[k % 13];
            s.call([&r] {
                QuadroSettaggi* p = panel();
                SCOPED_TRACE(r.index);
                EXPECT_EQ(p->scanState().ScanPosition, r.index);
                for (int i = 134; i <= 146; ++i) EXPECT_EQ(p->frame(i)->isVisible(), i == r.index) << i;
                EXPECT_EQ(p->frame(r.index)->colour(), colours::Green);
                // The button under the cursor is the default button, so Enter presses it.
                EXPECT_EQ(p->defaultButton(), p->button(r.index));
                const QString d = QString::fromUtf16(r.description);
                EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « " + d + " »");
                EXPECT_EQ(env()->infoLabel()->text(), d);
            });
            s.space();
        }
        s.call(press(QuadroSettaggi::CloseButton));
    });
    // Five-key mode: the arrows go both ways round, the automatic scan goes down.
    open(4);
    // From 134, Up wraps to 146 and Down back to 134; Left wraps to 146 and Right to 134, then on
    // to 135.
    const std::pair<int, int> keys[] = {{Qt::Key_Up, 146}, {Qt::Key_Down, 134}, {Qt::Key_Left, 146}, {Qt::Key_Right, 134},
                                        {Qt::Key_Right, 135}};
    withPanel([&keys](auto& s) {
        for (auto [k, expected] : keys)
            s.key(k).call([expected] {
                EXPECT_EQ(panel()->scanState().ScanPosition, expected);
                EXPECT_EQ(panel()->defaultButton(), panel()->button(expected));
            });
        s.call(press(QuadroSettaggi::CloseButton));
    });
}

TEST_F(SettingsPanelTest, ButtonsFramesAndPicturesStandWhereTheLayoutPutsThem) {
    // Twips to pixels at 15 per pixel, rounded to the nearest one.
    const auto px = [](double twips) { return int(std::lround(twips / 15)); };
    // Each edge is rounded on its own: rect(45, 75, 705, 660) gives px(45)=3, px(75)=5,
    // px(750)=50, px(735)=49, so QRect(3, 5, 47, 44).
    const auto rect = [px](double l, double t, double w, double h) {
        return QRect(px(l), px(t), px(l + w) - px(l), px(t + h) - px(t));
    };
    open(3);
    withPanel([&](auto& s) {
        s.call([&] {
            QuadroSettaggi* p = panel();
            EXPECT_FALSE(p->hasCaptionBar());
            EXPECT_EQ(p->windowTitle(), QString());
            EXPECT_EQ(p->backColour(), colours::LightGrey);
            EXPECT_EQ(p->cursor().shape(), Qt::BitmapCursor);
            for (const PanelRow& r : PanelRows) {
                SCOPED_TRACE(r.index);
                // Every button is 705 × 660 twips at x 45; its frame spans x 0..795.
                EXPECT_EQ(p->button(r.index)->geometry(), rect(45, r.top, 705, 660));
                EXPECT_EQ(p->frame(r.index)->geometry(), rect(0, r.frameTop, 795, r.frameHeight));
                EXPECT_EQ(p->button(r.index)->picturePath(), QStringLiteral(":/pictures/%1.svg").arg(r.picture));
                // The picture renders at the button's 47 × 44 pixels.
                EXPECT_FALSE(renderPicture(p->button(r.index)->picturePath(), QSize(47, 44)).isNull());
                EXPECT_EQ(p->button(r.index)->font().family(), "Liberation Sans");
                EXPECT_EQ(p->button(r.index)->font().pixelSize(), 17);
                EXPECT_TRUE(p->button(r.index)->font().bold());
                EXPECT_EQ(p->frame(r.index)->colour(), colours::Green);
            }
            const QImage img = p->grab().toImage();
            // Two pixels of the grabbed panel: one on the top row that is black, one inside on the
            // left that is the grey back colour.
            EXPECT_EQ(fromArgb32(img.pixel(p->clientRect().topLeft() + QPoint(26, 0))), colours::Black);
            EXPECT_EQ(fromArgb32(img.pixel(p->clientRect().topLeft() + QPoint(1, 300))), colours::LightGrey);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
}

TEST_F(SettingsPanelTest, LevelsOutsideOneToFourKeepTheLayoutPicturesAndGoToOne) {
    for (int level : {1, 2, 3, 4}) {
        EXPECT_EQ(QuadroSettaggi::stepPicture(level), QStringLiteral(":/pictures/panel-step-%1.svg").arg(level));
        EXPECT_EQ(QuadroSettaggi::widthPicture(level), QStringLiteral(":/pictures/panel-width-%1.svg").arg(level));
    }
    // Levels outside 1..4 have no picture path.
    for (int level : {0, 5, -1}) {
        EXPECT_EQ(QuadroSettaggi::stepPicture(level), QString()) << level;
        EXPECT_EQ(QuadroSettaggi::widthPicture(level), QString()) << level;
    }
    open(3);
    // (level at the opening, level after one press)
    const std::pair<int, int> cases[] = {{0, 1}, {5, 1}, {-1, 1}, {1, 2}};
    for (auto [before, after] : cases) {
        SCOPED_TRACE(before);
        S.MoveStepLevel = i16(before);
        S.LineWidthLevel = i16(before);
        withPanel([&](auto& s) {
            s.call([&] {
                // A panel opened at an out-of-range level shows the layout's level-2 faces.
                const bool inRange = before >= 1 && before <= 4;
                EXPECT_EQ(panel()->button(135)->picturePath(),
                          inRange ? QuadroSettaggi::stepPicture(before) : ":/pictures/panel-step-2.svg");
                EXPECT_EQ(panel()->button(136)->picturePath(),
                          inRange ? QuadroSettaggi::widthPicture(before) : ":/pictures/panel-width-2.svg");
            });
            s.call(press(QuadroSettaggi::StepButton)).call(press(QuadroSettaggi::WidthButton)).call([&] {
                EXPECT_EQ(S.MoveStepLevel, after);
                EXPECT_EQ(S.LineWidthLevel, after);
                // The values at level 1 or 2, as in the table of the cycling test.
                EXPECT_EQ(S.MoveStep, after == 1 ? 15 : 50);
                EXPECT_EQ(S.LineWidth, after == 1 ? 1 : 2);
                EXPECT_FLOAT_EQ(S.ResizeFactorStep, after == 1 ? 0.0075f : 0.025f);
                EXPECT_FLOAT_EQ(S.AngleStep, after == 1 ? 0.006f : 0.02f);
                EXPECT_EQ(panel()->button(135)->picturePath(), QuadroSettaggi::stepPicture(after));
                EXPECT_EQ(panel()->button(136)->picturePath(), QuadroSettaggi::widthPicture(after));
            });
            s.call(press(QuadroSettaggi::CloseButton));
        });
    }
}

TEST_F(SettingsPanelTest, EveryCommandThatLeavesThePanelOpenScansAgainInTheAutomaticModes) {
    struct Case {
        int button;
        int answer;  // a message to answer with OK (101), or 0
        bool fontPanel;
    };
    // Every button except Chiudi, 140. Import and export need their notice answered; the font
    // button opens a second panel, which must be closed.
    const Case cases[] = {
        {134, 0, false}, {135, 0, false}, {136, 0, false}, {137, 0, true},  {138, 0, false}, {139, 0, false},
        {141, 0, false}, {142, 0, false}, {143, 0, false}, {144, 0, false}, {145, 101, false}, {146, 101, false},
    };
    open(1);
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        S.OperatingMode = i16(mode);
        // The disc fill gives both fill buttons work; there is no active object, so the save is
        // refused.
        setDrawing({blackBox(100, 100, 200, 200), fillAt(5000, 5000, colours::Red, 1)});
        // -1 leaves the colour choosers without a choice, so the colours stay.
        nextColour = -1;
        withPanel([&](auto& s) {
            for (const Case& c : cases) {
                s.call([&c] {
                    SCOPED_TRACE(c.button);
                    // The scan is stopped before each click, so a running scan afterwards is the
                    // command's doing.
                    panel()->StopScanning();
                    resetBeepCount();
                    panel()->Click(c.button);
                });
                if (c.answer) s.call(answer(c.answer));
                if (c.fontPanel) s.call([] {
                    ASSERT_TRUE(fontPanel());
                    fontPanel()->Click(QuadroSettaggiFont::CloseButton);
                });
                s.call([&c, mode] {
                    SCOPED_TRACE(c.button);
                    ASSERT_TRUE(panel());
                    // Modes 1 and 2 resume the panel's scan; mode 3 leaves it stopped.
                    EXPECT_EQ(panel()->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                    // Only the refused save and the two buttons without a function beep, these
                    // also with the message's own beep.
                    EXPECT_EQ(beepCount(), c.button >= 145 ? 2 : c.button == 144 ? 1 : 0);
                });
            }
            s.call(press(QuadroSettaggi::CloseButton));
        });
    }
}

TEST_F(SettingsPanelTest, ImportAndExportShowTheNoticeThatTheyAreNotOperative) {
    open(3);
    for (int button : {QuadroSettaggi::ImportButton, QuadroSettaggi::ExportButton}) {
        SCOPED_TRACE(button);
        QString notice;
        withPanel([&](auto& s) {
            s.call([&] {
                resetBeepCount();
                // The pointer starts at (0, 0), so its move to (10000, 10000) shows that the
                // message parked it.
                QCursor::setPos(0, 0);
            });
            s.call(press(button)).call([] {
                ASSERT_TRUE(messageBox());
                EXPECT_EQ(beepCount(), 2);  // the button's and the message's own
                // Kind 1 with default button 1, unlike the save question's kind 2.
                EXPECT_EQ(S.MessageKind, 1);
                EXPECT_EQ(S.MessageDefaultButton, 1);
                EXPECT_EQ(QCursor::pos(), QPoint(10000, 10000));  // the pointer is parked off the screen
            });
            s.call(answer(101, &notice)).call([] { EXPECT_TRUE(panel()); });
            s.call(press(QuadroSettaggi::CloseButton));
        });
        EXPECT_EQ(notice, QStringLiteral("ATTENZIONE!") + CR + "Il presente Tasto NON è attualmente operativo!");
    }
}

TEST_F(SettingsPanelTest, ChiudiClosesUnderItsOwnSection) {
    open(3);
    auto s = script();
    // Opened directly rather than through button 124, so only the close can set the section.
    s.call([] { ShowSettingsPanel(); });
    s.call([] {
        ASSERT_TRUE(panel());
        // Reset so that 1330 can come only from Chiudi.
        S.ErrorSection = 0;
        panel()->Click(QuadroSettaggi::CloseButton);
    });
    s.run();
    EXPECT_FALSE(panel());
    EXPECT_EQ(S.ErrorSection, 1330);
}

TEST_F(SettingsPanelTest, SaveObjectQuestionsAndTheWarningAboutATakenNameWordForWord) {
    open(3);
    storeObject(5, "Casa", 3, {twoPoint(KindLine, 1, 1, 2, 2)});
    activeObject();
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
    g_writer.answers = {{"Casa"}, {}};
    QString question, warning;
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::SaveObjectButton)).call([] {
            ASSERT_TRUE(messageBox());
            // The question is kind 2 with its first button as default.
            EXPECT_EQ(S.MessageKind, 2);
            EXPECT_EQ(S.MessageDefaultButton, 1);
        });
        s.call(answer(101, &question)).call([] {
            ASSERT_TRUE(messageBox());
            EXPECT_EQ(S.MessageKind, 2);
            // The warning is kind 2 too, but with its third button, Annulla, as default.
            EXPECT_EQ(S.MessageDefaultButton, 3);
        });
        s.call(answer(103, &warning));
        s.call(press(QuadroSettaggi::CloseButton));
    });
    EXPECT_EQ(question, "Salvare l'Oggetto Attivo?");
    EXPECT_EQ(warning, QStringLiteral("ATTENZIONE! L'Oggetto è già esistente!") + CR +
                           "Se si prosegue,  il vecchio Oggetto verrà" + CR + "cancellato e sovrapposto con il presente." +
                           CR + "Premere «OK» per proseguire o «Annulla»" + CR + "per modificare il nome dell'Oggetto.");
    EXPECT_EQ(storedObjects(), (std::vector<StoredObject>{{5, "Casa", 3, 1}}));
}

TEST_F(SettingsPanelTest, AfterThePanelTheElementInProgressTakesTheNewLineColour) {
    open(3);
    // No element: the new element keeps its colour.
    nextColour = colours::Red;
    withPanel([](auto& s) { s.call(press(QuadroSettaggi::LineColourButton)).call(press(QuadroSettaggi::CloseButton)); });
    // Without an element the colour is only stored; the empty element keeps its black.
    EXPECT_EQ(S.LineColour, colours::Red);
    EXPECT_EQ(env()->fields().NewElement.TipoAzione, 0);
    EXPECT_EQ(env()->fields().NewElement.ColLinea, colours::Black);  // the empty element's

    // A rectangle in progress takes the colour chosen on the panel, and is shown again.
    env()->TastoDisegno_Click(103);
    ASSERT_EQ(S.ElementButton, 103);
    ASSERT_EQ(env()->fields().NewElement.TipoAzione, KindRectangle);
    nextColour = colours::Blue;
    withPanel([](auto& s) { s.call(press(QuadroSettaggi::LineColourButton)).call(press(QuadroSettaggi::CloseButton)); });
    EXPECT_EQ(S.LineColour, colours::Blue);
    // The rectangle in progress takes the new colour, is shown again, and the scan returns to 124.
    EXPECT_EQ(env()->fields().NewElement.ColLinea, colours::Blue);
    EXPECT_TRUE(env()->canvas()->hasTemporary());
    EXPECT_EQ(env()->scanState().ScanPosition, 124);
}

TEST_F(SettingsPanelTest, ReadObjectTakesOnlyCodesOfOneToTheLargestShort) {
    open(1);
    storeObject(9, "Casa", 3, {twoPoint(KindLine, 1000, 1000, 3000, 2000)});
    // Object 10 has no actions.
    storeObject(10, "Vuoto", 3, {});
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
    struct Case {
        int code;
        bool reported;  // an error report under the command's section
        bool read;
    };
    // 0 and 32768 fall outside 1..32767 and are reported; 32767 names no stored object and 10 has
    // no actions, so neither is read; only 9 is read.
    const Case cases[] = {{0, true, false}, {32768, true, false}, {32767, false, false}, {10, false, false}, {9, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The row is the name padded to 40 with 36 blanks, then the code padded to at least four
        // digits: 9 gives "[ 0009 ]" and 32768 gives "[ 32768 ]".
        g_lists.rowFor[ListObjects] = "Casa" + QString(36, u' ') + QStringLiteral(" [ %1 ]").arg(c.code, 4, 10, QChar(u'0'));
        systemMessages_.clear();
        S.ObjectMode = 0;
        resetBeepCount();
        withPanel([&](auto& s) {
            s.call(press(QuadroSettaggi::ReadObjectButton));
            // Only the cases that are not read need closing; a read closes the panel itself.
            if (!c.read)
                s.call([&] {
                    ASSERT_TRUE(panel());
                    EXPECT_EQ(panel()->scanState().ScanRunning, 1);
                    EXPECT_EQ(S.ObjectMode, 0);
                    EXPECT_EQ(beepCount(), 1);  // the report's beep or the refusal's
                })
                    .call(press(QuadroSettaggi::CloseButton));
        });
        EXPECT_FALSE(panel());
        ASSERT_EQ(systemMessages_.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            // The report names section 1348.
            EXPECT_TRUE(systemMessages_[0].text.contains("1348")) << systemMessages_[0].text.toStdString();
        }
        EXPECT_EQ(S.ObjectMode, c.read ? 1 : 0);
        if (c.read) {
            EXPECT_EQ(S.ObjectName, "Casa");
            EXPECT_EQ(S.ObjectCodeToLoad, 9);
            // The environment shows it.
            EXPECT_TRUE(env()->canvas()->hasTemporary());
        }
    }
}

TEST_F(SettingsPanelTest, SaveObjectWithoutATextWriterOnlyBeeps) {
    open(1);
    activeObject();
    g_lists.rowFor[ListObjectFolders] = listEntry(ListObjectFolders, "Case", 3);
    // With no writer hook, the save cannot ask for a name.
    frameDialogs().showTextWriter = nullptr;
    withPanel([&](auto& s) {
        // Counted from after the question, so the single beep is the refusal's.
        s.call(press(QuadroSettaggi::SaveObjectButton)).call([] { resetBeepCount(); }).call(answer(101)).call([] {
            EXPECT_EQ(beepCount(), 1);
            EXPECT_FALSE(messageBox());
            ASSERT_TRUE(panel());
            EXPECT_EQ(panel()->scanState().ScanRunning, 1);
            // The folder chosen before the refusal stays set.
            EXPECT_EQ(S.ObjectFolderCode, 3);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    EXPECT_TRUE(storedObjects().empty());
    EXPECT_EQ(S.ObjectMode, 1);
}

TEST_F(SettingsPanelTest, BlackIsAColourLikeAnyOtherForTheLineAndTheBackground) {
    open(1);
    S.LineColour = colours::Red;
    // The swatch starts red, so a change to black can be seen.
    env()->lineColourSwatch()->setColours(colours::Red, colours::Red);
    nextColour = 0;  // black: the chooser's lowest colour, not its "none"
    withPanel([&](auto& s) {
        s.call(press(QuadroSettaggi::LineColourButton)).call(press(QuadroSettaggi::BackgroundButton)).call([&] {
            // The presets were the current red line and the LightGrey background; both then take
            // 0.
            EXPECT_EQ(coloursAsked, (std::vector<int>{colours::Red, colours::LightGrey}));
            EXPECT_EQ(S.LineColour, 0);
            EXPECT_EQ(env()->lineColourSwatch()->palette().color(QPalette::Window), toQColor(0));
            EXPECT_EQ(S.BackgroundColour, 0);
            EXPECT_EQ(env()->canvas()->backColour(), 0);
            EXPECT_EQ(panel()->scanState().ScanRunning, 1);
        });
        s.call(press(QuadroSettaggi::CloseButton));
    });
}

TEST_F(SettingsPanelTest, TheElementInProgressIsShownAgainAfterThePanelRedrewTheDrawing) {
    open(3);
    // A disc fill so that RealFills has work and redraws the drawing.
    setDrawing({blackBox(100, 100, 200, 200), fillAt(5000, 5000, colours::Red, 1)});
    env()->TastoDisegno_Click(103);
    ASSERT_EQ(S.ElementButton, 103);
    ASSERT_TRUE(env()->canvas()->hasTemporary());
    withPanel([](auto& s) {
        // The redraw removes the temporary layer while the panel is open.
        s.call(press(QuadroSettaggi::RealFillsButton)).call([] { EXPECT_FALSE(env()->canvas()->hasTemporary()); });
        s.call(press(QuadroSettaggi::CloseButton));
    });
    // After closing, the rectangle in progress is shown again.
    EXPECT_TRUE(env()->canvas()->hasTemporary());
}

TEST_F(SettingsPanelTest, SettingsPanelInEachModeAtEachButton) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        // begin starts the environment in the mode; each loop takes a snapshot per button.
        begin(mode);
        auto s = script();
        s.call([] {
            env()->scanState().ScanPosition = 124;
            env()->TastoDisegno_Click(124);
        });
        // kept saves the panel's look with the cursor on button b; stepOn then moves the cursor
        // one button as that mode does.
        for (int b = QuadroSettaggi::First; b <= QuadroSettaggi::Last; ++b) {
            s.call(kept<QuadroSettaggi>(QStringLiteral("settings-mode%1-%2").arg(mode).arg(b)));
            stepOn(s, mode);
        }
        s.call(kept<QuadroSettaggi>(QStringLiteral("settings-mode%1-%2").arg(mode).arg(QuadroSettaggi::First)));
        // The panel is still open when the script ends, so the script is allowed to end on a modal
        // window.
        s.allowModalAtEnd().run();
    }
}

TEST_F(SettingsPanelTest, SettingsPanelShowsEachStepAndWidthLevel) {
    // Opened on each level, and each press of the two buttons shows the next level round.
    begin(3);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        auto s = script();
        s.call([level] {
            // Step and width levels mirror each other: level 1 opens with width 4, level 4 with
            // width 1.
            S.MoveStepLevel = i16(level);
            S.LineWidthLevel = i16(5 - level);
            env()->TastoDisegno_Click(124);
        });
        s.call(kept<QuadroSettaggi>(QStringLiteral("settings-step%1-width%2").arg(level).arg(5 - level)));
        s.call([] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::CloseButton); });
        s.run();
    }
    S.MoveStepLevel = 1;
    S.LineWidthLevel = 1;
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(124); });
    for (int press = 1; press <= 4; ++press) {
        // Both start at 1, so press n shows level n % 4 + 1: 2, 3, 4, and then back to 1.
        const int level = press % 4 + 1;
        s.call([] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::StepButton); });
        s.call([] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::WidthButton); });
        s.call(kept<QuadroSettaggi>(QStringLiteral("settings-pressed-step%1-width%1").arg(level)));
    }
    s.call([] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::CloseButton); });
    s.run();
}

// Where the panel stands on the 1024 x 768 screen, its frame included, opened over the
// environment: beside the buttons that open it.
TEST_F(SettingsPanelTest, StandsWhereItsOpenerPutsIt) {
    // The same place the first test measured: 905, 78 and 55 × 653.
    expectStandsAt({[] { env()->TastoDisegno_Click(124); }}, QRect(905, 78, 55, 653));
}

// Each button of the settings panel that opens no window of its own chosen by the select
// switch at its highlight, in each mode, on an empty drawing with no object: its effect, its
// beep where it is refused, the highlight kept on it, and the scan going on by itself where it
// ran by itself.
TEST_F(SettingsPanelTest, SettingsPanelButtonsChosenBySwitchInEachMode) {
    struct Case {
        int button;
        int beeps;
        std::function<void()> check;
    };
    // Only the kind of each list the fake was asked for.
    std::vector<int> listsAsked;
    // The expected effects start from level 2 and an empty drawing without an object: levels go to
    // 3, the fill buttons are refused (nothing drawn), and the save is refused (no object).
    const Case cases[] = {
        {QuadroSettaggi::FoldersButton, 0, [&] { EXPECT_EQ(listsAsked, std::vector<int>{ListObjectFolders}); }},
        {QuadroSettaggi::StepButton, 0,
         [] {
             EXPECT_EQ(S.MoveStepLevel, 3);
             EXPECT_EQ(S.MoveStep, 150);
         }},
        {QuadroSettaggi::WidthButton, 0,
         [] {
             EXPECT_EQ(S.LineWidthLevel, 3);
             EXPECT_EQ(S.LineWidth, 4);
         }},
        {QuadroSettaggi::LineColourButton, 0, [] { EXPECT_EQ(S.LineColour, 0x00FF00); }},
        {QuadroSettaggi::BackgroundButton, 0, [] { EXPECT_EQ(S.BackgroundColour, 0x00FF00); }},
        {QuadroSettaggi::RealFillsButton, 1, [] {}},   // nothing drawn
        {QuadroSettaggi::DiscFillsButton, 1, [] {}},
        {QuadroSettaggi::ReadObjectButton, 0, [&] { EXPECT_EQ(listsAsked, std::vector<int>{ListObjectFolders}); }},
        {QuadroSettaggi::SaveObjectButton, 1, [&] { EXPECT_TRUE(listsAsked.empty()); }},  // no object
    };
    for (int mode = 1; mode <= 4; ++mode) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", button " << c.button);
            // Each case gets a fresh run and environment, so a level or colour from one button
            // does not reach the next.
            freshRun();
            useTestSwitches();
            S.OperatingMode = i16(mode);
            openEnvironment();
            ASSERT_TRUE(env());
            env()->StopScanning();
            // Both levels start at 2, so one press of the step or width button yields 3.
            ASSERT_EQ(S.MoveStepLevel, 2);
            ASSERT_EQ(S.LineWidthLevel, 2);
            listsAsked.clear();
            registerListChooser([&listsAsked] {
                listsAsked.push_back(S.ListKind);
                S.ChosenListItem.clear();
            });
            // Answers 0x00FF00 both ways, which the line and background cases then expect.
            toolDialogs().chooseColour = [] {
                S.ChosenColour = 0x00FF00;
                return 0x00FF00;
            };
            int beeps = 0;
            auto s = script();
            s.call([] { env()->TastoDisegno_Click(124); });
            // One step per button before the target: e.g. StepButton, one after First, takes one
            // pace, space or Right key.
            for (int i = QuadroSettaggi::First; i < c.button; ++i) {
                if (mode <= 2) s.advance(1000);
                else if (mode == 3) s.space();
                else s.key(Qt::Key_Right);
            }
            s.call([&] {
                auto* w = findForm<QuadroSettaggi>();
                ASSERT_TRUE(w);
                EXPECT_EQ(w->scanState().ScanPosition, c.button);
                // The count before Enter, so only the command's own beeps are compared.
                beeps = beepCount();
            });
            s.enter();
            s.call([&, mode] {
                auto* w = findForm<QuadroSettaggi>();
                ASSERT_TRUE(w);
                EXPECT_EQ(beepCount(), beeps + c.beeps);
                EXPECT_EQ(w->scanState().ScanPosition, c.button);
                // The highlight stays on the button chosen, and the panel scans again only in the
                // modes that scan by themselves.
                EXPECT_EQ(w->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                c.check();
                w->Click(QuadroSettaggi::CloseButton);
            });
            s.run();
            EXPECT_FALSE(findForm<QuadroSettaggi>());
        }
    }
    // Unregistered because the chooser captures listsAsked, which dies with this test.
    registerListChooser(nullptr);
}

// An object stored under a code beyond the 16-bit codes the program gives (a row from outside):
// Leggi Oggetto reports it as an overflow, and the active object stays as it was.
TEST_F(SettingsPanelTest, LeggiOggettoReportsAnObjectCodeBeyondSixteenBits) {
    // Stores the folder and object rows that choose() finds by name below.
    storeTheRowsOfRotto();
    // 40000 exceeds 32767, the largest 16-bit code.
    S.ObjectsDatabase->exec("UPDATE Oggetti SET CodiceOggetto = 40000 WHERE CodiceOggetto = 9");
    openEnvironmentIn(4);
    redim(S.ActiveObjectActions, 1);
    // A one-line active object that must survive the failed read.
    S.ActiveObjectActions[1] = twoPoint(KindLine, 10, 10, 20, 20);
    S.ActiveObjectActionCount = 1;
    systemMessages_.clear();
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(124); });
    s.call([] {
        ASSERT_TRUE(panel());
        panel()->Click(QuadroSettaggi::ReadObjectButton);
    });
    s.call([] { choose("Case"); });
    s.call([] { choose("Rotto"); });
    s.call([&] {
        ASSERT_TRUE(panel());
        ASSERT_EQ(systemMessages_.size(), 1u);
        // Reported as an overflow under section 1348; the panel stays and the old object is
        // untouched.
        EXPECT_EQ(systemMessages_[0].text, overflowReport(1348));
        EXPECT_EQ(S.ObjectMode, 0);
        EXPECT_EQ(S.ActiveObjectActionCount, 1);
        EXPECT_EQ(S.ActiveObjectActions[1].XFine, 20);
        panel()->Click(QuadroSettaggi::CloseButton);
    });
    s.run();
}

TEST_F(SettingsPanelTest, LeggiOggettoReportsAnObjectThatCannotBeReadAndThePanelScansOn) {
    storeTheRowsOfRotto();  // the rows whose values are read
    // Mode 4 is driven by keys, mode 1 scans by itself; expectScanGoesOn checks the scan in each.
    for (int mode : {4, 1}) {
        SCOPED_TRACE(mode);
        openEnvironmentIn(mode);
        for (const StoredValue& v : storedValues()) {
            SCOPED_TRACE(v.what);
            // Each stored value replaces the object's actions with one unreadable variant before
            // the read.
            storeValue(*S.ObjectsDatabase, "AzioniOggetti", "CodiceOggetto", 9, v);
            // Reset each round so a read from the previous value does not carry over.
            S.ObjectMode = 0;
            redim(S.ActiveObjectActions, 1);
            S.ActiveObjectActions[1] = twoPoint(KindLine, 10, 10, 20, 20);
            S.ActiveObjectActionCount = 1;
            S.ObjectName = "Prima";
            systemMessages_.clear();

            auto s = script();
            s.call([] {
                // stopOn holds the scan on the button about to be clicked, as the switch would.
                stopOn(env(), 124);
                env()->TastoDisegno_Click(124);
            });
            s.call([] {
                ASSERT_TRUE(panel());
                stopOn(panel(), QuadroSettaggi::ReadObjectButton);
                panel()->Click(QuadroSettaggi::ReadObjectButton);
            });
            s.call([] { choose("Case"); });
            s.call([] { choose("Rotto"); });
            // Values that load still fail when drawn: the panel has closed, the name is taken, and
            // the report starts with the 6/1255 prefix.
            if (v.objectLoads) {
                // Read, but it cannot be drawn: reported where the environment shows it, and no
                // object stays active that nothing shows.
                s.call([&] {
                    EXPECT_EQ(panel(), nullptr);
                    EXPECT_EQ(S.ObjectName, "Rotto");
                    ASSERT_EQ(systemMessages_.size(), 1u);
                    EXPECT_TRUE(systemMessages_[0].text.startsWith(QStringLiteral("ERRORE 6/1255: ")))
                        << systemMessages_[0].text.toStdString();
                    EXPECT_EQ(S.ObjectMode, 0);
                });
                expectScanGoesOn(s, [] { return env(); }, 124);
                s.run();
                continue;
            }
            // Values that fail while loading are reported under section 1348; the panel stays and
            // the old object is kept.
            s.call([&] {
                ASSERT_TRUE(panel());
                ASSERT_EQ(systemMessages_.size(), 1u);
                EXPECT_EQ(systemMessages_[0].text, overflowReport(1348));
                EXPECT_EQ(S.ObjectMode, 0);
                EXPECT_EQ(S.ActiveObjectActionCount, 1);
                EXPECT_EQ(S.ActiveObjectActions[1].XFine, 20);
            });
            expectScanGoesOn(s, [] { return panel(); }, QuadroSettaggi::ReadObjectButton);
            s.call([] { panel()->Click(QuadroSettaggi::CloseButton); });
            s.run();
        }
    }
}

TEST_F(SettingsPanelTest, LeggiOggettoWhoseLaterRecordCannotBeDrawnLeavesNothingOfItOnTheCanvas) {
    storeTheRowsOfRotto();  // the rows whose values are read
    // The records before the one that fails are drawn already when it fails.
    QString lines;
    // 100000 lines of text, the record that fails when drawn.
    for (int i = 0; i < 100000; ++i) lines += QStringLiteral("riga") + CR;
    DrawingAction text = twoPoint(KindText, 1000, 1000, 3000, 2000);
    text.Testo = lines;
    text.NomeFont = "Arial";
    text.SizeFont = 12;
    text.InterlineaTesto = 10;
    DrawingAction line = twoPoint(KindLine, 500, 500, 9000, 7000);
    DrawingAction box = twoPoint(KindRectangle, 4000, 1000, 8000, 6000);
    // An ellipse centred at (6000, 4000) with a 1500 × 1000 size, filled.
    DrawingAction ellipse = shape(KindEllipse, 6000, 4000, 1500, 1000);
    ellipse.FlagPienoVuoto = 1;
    struct Case {
        const char* what;
        std::vector<DrawingAction> records;
    };
    // In both cases the records before the text draw first, so any trace of them would show on the
    // canvas.
    const Case cases[] = {
        {"a line, then the text", {line, text}},
        {"a box and an ellipse, then the text", {box, ellipse, text}},
    };
    openEnvironmentIn(4);
    // Draws a background scene so that leftovers of the object would show against it.
    drawPrato();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S.ObjectsDatabase->exec("DELETE FROM AzioniOggetti");
        ActionArray list;
        redim(list, c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i) list[i + 1] = c.records[i];
        // Only the records of object 9 are replaced; its row stays from storeTheRowsOfRotto.
        writeActions(*S.ObjectsDatabase, "AzioniOggetti", "CodiceOggetto", 9, list, i32(c.records.size()));
        S.ObjectMode = 0;
        env()->canvas()->refresh();
        // The composed image before the read, to compare with the one after the failure.
        const QImage before = env()->canvas()->composedImage();
        systemMessages_.clear();

        auto s = script();
        s.call([] {
            stopOn(env(), 124);
            env()->TastoDisegno_Click(124);
        });
        s.call([] {
            stopOn(panel(), QuadroSettaggi::ReadObjectButton);
            panel()->Click(QuadroSettaggi::ReadObjectButton);
        });
        s.call([] { choose("Case"); });
        s.call([] { choose("Rotto"); });
        s.call([&] {
            EXPECT_EQ(panel(), nullptr);
            ASSERT_EQ(systemMessages_.size(), 1u);
            EXPECT_TRUE(systemMessages_[0].text.startsWith(QStringLiteral("ERRORE 6/1255: ")))
                << systemMessages_[0].text.toStdString();
            EXPECT_EQ(S.ObjectMode, 0);
            EXPECT_FALSE(env()->canvas()->hasTemporary());
            // The canvas must match the image from before exactly: no part of the object drawn
            // before the failure may stay.
            EXPECT_TRUE(env()->canvas()->composedImage() == before) << "the canvas shows part of the object";
        });
        expectScanGoesOn(s, [] { return env(); }, 124);
        s.run();
    }
}
