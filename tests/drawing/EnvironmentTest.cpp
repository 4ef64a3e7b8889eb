/*
 * Exercises the drawing environment window by driving its command dispatcher TastoDisegno_Click,
 * its scan highlight and scripted key, switch and clock events, then reading back the shared state
 * S, the window's fields, its frames and the canvas layers. Four fixtures prepare the window
 * differently: EnvironmentTest opens on the Animali folder with a counting direction chooser,
 * EnvironmentTestTables on folder 42, EnvironmentTestRecords already open in mode 4, and
 * EnvironmentTestInventory reopens a fresh run per state and compares each control with golden
 * inventories. The helpers in the anonymous namespace turn canvas units into pixels, find colours
 * in the composed or persistent images and build DrawingAction records. S outlives each window, so
 * tests set its fields directly and reset the ones a later case would misread. Commands refuse by
 * beeping, and most tests detect a refusal by comparing beepCount before and after a click.
 */
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/DrawingCommands.h"
#include "drawing/Rendering.h"
#include "drawing/ToolDialogs.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/EnvironmentFixture.h"
#include "support/Fixtures.h"
#include "support/WindowInventory.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <vector>

using namespace velpo;
using velpo::test::env;
using velpo::test::matchesGolden;

namespace {
int frameColourAt(int index) {
    // A hidden frame gives -1, a value no colour constant in these tests uses, so one comparison
    // tells both whether the frame shows and in which colour.
    auto* f = env()->frame(index);
    return f->isVisible() ? f->colour() : -1;
}

// Undo snapshots are stored as rows of Disegni with codes above 1000000, the UndoCode the opening
// starts from, so this count is the number of snapshots stored since then; the drawings of the
// folders themselves have small codes and stay out of it.
int snapshotCount() {
    return S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno > 1000000").toInt();
}
QRgb canvasPixel(double x, double y) {
    // Reads the persistent layer only, so a preview on the temporary layer never changes the
    // result; pixelColumn and pixelRow map canvas units to pixels by the canvas scale, e.g. 7072
    // of the 14144 units across lands near column 471 of 943.
    auto* c = env()->canvas();
    return c->persistentImage().pixel(c->pixelColumn(x), c->pixelRow(y));
}

// The smallest pixel rectangle of the shown canvas holding the colour (null when there is none).
QRect shownExtent(VbColour colour) {
    // composedImage holds the temporary layer over the drawing, so the extent covers previews and
    // handle dots as the user sees them; every pixel is visited, which is slow but exact.
    const QImage img = env()->canvas()->composedImage();
    // A null QRect united with a one-pixel rectangle gives that rectangle, so the first matching
    // pixel starts the box and each later one only widens it; with no match the null rectangle is
    // returned and compares equal to QRect().
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (fromArgb32(img.pixel(x, y)) == colour) r |= QRect(x, y, 1, 1);
    return r;
}
// The pixel rectangle of a box given in canvas units.
QRect pixelBox(double x1, double y1, double x2, double y2) {
    auto* c = env()->canvas();
    // QRect built from two points includes both corner pixels, so the result can be compared with
    // shownExtent, which also counts the last row and column that hold the colour.
    return QRect(QPoint(c->pixelColumn(x1), c->pixelRow(y1)), QPoint(c->pixelColumn(x2), c->pixelRow(y2)));
}

// One expected row per command of the window: its index, the description shown in the caption and
// info label, and the picture name without folder or extension.
struct CommandRow {
    int index;
    const char* description;
    const char* picture;
};
// Covers every index from 101 to 133 in order, 33 commands, the same ring the scan walks;
// EachCommandHasItsDescriptionPictureAndCaption walks it to check each button's caption, picture
// and highlight.
const CommandRow CommandRows[] = {
    {101, "Primitiva Linea", "cmd-line"},
    {102, "Primitiva Arco", "cmd-arc"},
    {103, "Primitiva Rettangolo", "cmd-rectangle"},
    {104, "Primitiva Ellisse", "cmd-ellipse"},
    {105, "Modifica Inizio Linea", "cmd-line-start"},
    {106, "Modifica Fine Linea", "cmd-line-end"},
    {107, "Modifica Inizio Arco", "cmd-arc-start"},
    {108, "Modifica Fine Arco", "cmd-arc-end"},
    {109, "Ruota Intero Arco", "cmd-arc-rotate"},
    {110, "Modifica Forma Ellisse o Arco", "cmd-ellipse-shape"},
    {111, "Modifica Grandezza 1", "cmd-resize-1"},
    {112, "Modifica Grandezza 2", "cmd-resize-2"},
    {113, "Muove l'Elemento Attivo", "cmd-move"},
    {114, "Colora Zona", "cmd-fill"},
    {115, "Scelta Colore Zona", "cmd-fill-colour"},
    {116, "Scelta Forme Piene o Vuote", "cmd-shapes-empty"},
    {117, "Fissa le modifiche sul Disegno", "cmd-commit"},
    {118, "Annulla Operazioni", "cmd-undo"},
    {119, "Nuovo Disegno", "cmd-new"},
    {120, "Seleziona un Oggetto", "cmd-select"},
    {121, "Sceglie/Cambia l'Elemento Attivo", "cmd-pick-element"},
    {122, "Duplica l'Ultima Primitiva disegnata", "cmd-duplicate"},
    {123, "Ribalta l'Oggetto Attivo", "cmd-flip"},
    {124, "Accesso ad Utilità e Settaggi", "cmd-tools"},
    {125, "Disegna l'Ultimo Oggetto Attivo", "cmd-redraw-object"},
    {126, "Sceglie fra Copia o Sposta l'Oggetto Selezionato", "cmd-object-copy"},
    {127, "Elimina Oggetto Selezionato", "cmd-delete"},
    {128, "Scrittura Testi", "cmd-text"},
    {129, "Importa Immagine Da File", "cmd-picture"},
    {130, "Leggi Disegno", "cmd-open"},
    {131, "Salva Disegno", "cmd-save"},
    {132, "Stampa Disegno", "cmd-print"},
    {133, "Chiudi l'Ambiente di Disegno", "cmd-close"},
};

// A label of the window by its text.
Label* labelWithText(const QString& text) {
    // Returns the first label whose text matches exactly, or nullptr when none does; the
    // status-row test asserts the result before reading its geometry or palette.
    for (Label* l : env()->findChildren<Label*>())
        if (l->text() == text) return l;
    return nullptr;
}

// A label of the window by its place.
Label* labelAt(const QRect& place) {
    // Matches the whole geometry, position and size, so a label moved by one pixel is not found
    // and the caller's ASSERT_TRUE reports it.
    for (Label* l : env()->findChildren<Label*>())
        if (l->geometry() == place) return l;
    return nullptr;
}

// A label paints its text with the WindowText role and, with autoFillBackground on, its background
// with the Window role, so these two palette entries are the colours the status row shows.
VbColour foreOf(const QWidget* w) { return fromQColor(w->palette().color(QPalette::WindowText)); }
VbColour backOf(const QWidget* w) { return fromQColor(w->palette().color(QPalette::Window)); }

DrawingAction lineAt(int x1, int y1, int x2, int y2) {
    // Only the kind, the end points and a width of 1 are set; every other field keeps
    // DrawingAction's defaults, which is what the committed and stored records are compared
    // against.
    DrawingAction a;
    a.TipoAzione = KindLine;
    a.XInizio = x1, a.YInizio = y1, a.XFine = x2, a.YFine = y2;
    a.SpessLinea = 1;
    return a;
}
ActionArray storedSnapshot(std::int32_t code) {
    // Sets DrawingCodeToLoad and reads LoadedActions as side effects, so a test that calls it
    // afterwards finds both left at this snapshot.
    S.DrawingCodeToLoad = code;
    LoadDrawingActions();
    return S.LoadedActions;
}

// The smallest rectangle of the picture holding the colour.
QRect extentOf(const QImage& image, VbColour colour, const QRect& within) {
    // Scans only inside `within`, both bottom and right edges included, so callers pass
    // image.rect() to search the whole picture.
    QRect r;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (fromArgb32(image.pixel(x, y)) == colour) r |= QRect(x, y, 1, 1);
    return r;
}
int rowsWith(const QImage& image, VbColour colour) {
    // Counts separate bands of rows that hold the colour, not rows: with ink on rows 10 to 14 and
    // 20 to 24 it returns 2, which lets a test count the lines of a text.
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // The inner loop stops at the first matching pixel of a row, since one is enough to mark
        // it.
        for (int x = 0; x < image.width() && !ink; ++x) ink = fromArgb32(image.pixel(x, y)) == colour;
        // A band starts only where a row with ink follows a row without, so consecutive inked rows
        // count once.
        if (ink && !inside) ++runs;
        inside = ink;
    }
    return runs;
}

DrawingAction record(std::int32_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::int32_t flag, std::int32_t width, float cx, float cy, float r0, float r1, float radius) {
    // Every field is set explicitly, unlike lineAt, so an expected record names each value the
    // code under test must produce.
    DrawingAction a;
    a.TipoAzione = kind;
    a.XInizio = x1, a.YInizio = y1, a.XFine = x2, a.YFine = y2;
    // Line and zone colours get two fixed, different values, so a field copied into the wrong
    // member or left at its default shows as a mismatch.
    a.ColLinea = 0x112233;
    a.ColZona = 0x445566;
    a.FlagPienoVuoto = flag;
    a.SpessLinea = width;
    a.XCentro = cx, a.YCentro = cy;
    a.RadIniz = r0, a.RadFine = r1;
    // One radius for both axes, so the arcs and ellipses built here are circular.
    a.RaggioVert = a.RaggioOriz = radius;
    return a;
}

// What an earlier drawing may have left on the canvas.
struct Leftover {
    // Names the case in SCOPED_TRACE output; apply changes one setting of the canvas as an earlier
    // drawing could have left it.
    const char* name;
    std::function<void(PictureSurface&)> apply;
};
// Each entry sets a width, draw style, fill style or colour different from cleanCanvas. The
// records tests draw once after cleanCanvas alone and once after each entry, and expect identical
// images, so a drawing call that relies on whatever the canvas holds instead of setting what it
// needs fails here.
const Leftover Leftovers[] = {
    {"wide pen", [](PictureSurface& c) { c.setDrawWidth(9); }},
    {"dotted pen", [](PictureSurface& c) { c.setDrawStyle(DrawStyle::Dot); }},
    {"solid pen", [](PictureSurface& c) { c.setDrawStyle(DrawStyle::Solid); }},
    {"transparent fill", [](PictureSurface& c) { c.setFillStyle(FillStyle::Transparent); }},
    {"red solid fill",
     [](PictureSurface& c) {
         c.setFillStyle(FillStyle::Solid);
         c.setFillColour(colours::Red);
     }},
    {"red pen", [](PictureSurface& c) { c.setForeColour(colours::Red); }},
};
// The canvas as the opening leaves it.
void cleanCanvas(PictureSurface& c) {
    // A width of 1, solid pen, transparent fill and black pen and fill colours: the settings the
    // tests take as the canvas's state at the opening.
    c.setDrawWidth(1);
    c.setDrawStyle(DrawStyle::Solid);
    c.setFillStyle(FillStyle::Transparent);
    c.setFillColour(colours::Black);
    c.setForeColour(colours::Black);
}

int pixelsOf(const QImage& img, VbColour colour) {
    // Compares through test::pixelAt, which yields a VbColour, so the colour constants can be used
    // directly without converting to QRgb.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += velpo::test::pixelAt(img, x, y) == colour;
    return n;
}

// One record of each kind: a level line at y 5000 from x 2000 to 8000, an arc round (7000, 5000)
// of radius 2000 from 0.5 to 2.5 radians, an empty rectangle, an empty ellipse and a selection
// rectangle. The selection rectangle is last, since AnActiveObjectLooksTheSame drops the final
// entry with end() - 1.
const DrawingAction Shapes[] = {
    record(KindLine, 2000, 5000, 8000, 5000, 0, 1, 0, 0, 0, 0, 0),
    record(KindArc, 0, 0, 0, 0, 0, 1, 7000, 5000, 0.5f, 2.5f, 2000),
    record(KindRectangle, 2000, 2000, 6000, 6000, 1, 1, 0, 0, 0, 0, 0),
    record(KindEllipse, 0, 0, 0, 0, 1, 1, 7000, 5000, 0, 0, 2000),
    record(KindSelectionRectangle, 2000, 2000, 6000, 6000, 2, 1, 0, 0, 0, 0, 0),
};

// What a user does to choose a command: the scan reaches it, then the select switch acts.
void choose(int index) {
    // The scan position is set and highlighted before the click so the frame, the caption and, in
    // mode 3 or 4, the default button point at the chosen command, as when a user's scan reaches
    // it.
    env()->scanState().ScanPosition = i16(index);
    env()->HighlightCurrentButton();
    env()->TastoDisegno_Click(index);
}

// A text or a picture in progress as their commands (another module's) leave the window: the
// element's frame blue, the move command red under the highlight.
void standInElement(int index, std::int32_t kind) {
    // The block is registered on the class, so it stays for every later window until cleared with
    // nullptr, as EnvironmentTestInventory's TearDown does; index and kind are captured by value
    // because the block runs only when the command is clicked.
    AmbienteDisegno::registerCommandBlock(index, [index, kind](AmbienteDisegno& w) {
        DrawingAction e;
        e.TipoAzione = kind;
        // The element's box lies inside the default box from (5572, 3500) to (8572, 6500), the
        // same place oneLine uses.
        e.XInizio = 6000, e.YInizio = 4000, e.XFine = 8000, e.YFine = 5000;
        e.SpessLinea = 1;
        w.fields().NewElement = e;
        // ElementButton is set before TracciaElementoAttivo so the window draws this element's
        // preview and treats the command as the one in progress.
        S.ElementButton = i16(index);
        w.TracciaElementoAttivo();
        // The move 113 starts at once, as after 120; the scan is put on 113 and highlighted before
        // the frames are painted, so the red and blue set next are the colours the window keeps.
        S.ModifyButton = 113;
        w.scanState().ScanPosition = 113;
        w.HighlightCurrentButton();
        w.paintFrame(113, colours::Red);
        w.paintFrame(index, colours::Blue);
        // Starts the direction stepping of the move, the same call the window's own commands end
        // with.
        w.RunDirectionScanCommand();
    });
}
}  // namespace

// Opens on the Animali folder, code 7, which the title's "[ 0007 ]" shows. The direction chooser
// is replaced by a lambda that counts its openings, writes the answer to S.ChosenDirection as the
// window reads it, and returns nextDirection. The tests use 1 left, 2 right, 3 up, 4 down, and 5
// to end an edit as the chooser's Chiudi does.
class EnvironmentTest : public velpo::test::EnvironmentFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithAnimaliActive();
        toolDialogs().chooseDirection = [this] {
            ++chooserOpened;
            S.ChosenDirection = i16(nextDirection);
            return nextDirection;
        };
    }
    // One committed line, so that the commands that need a drawing accept.
    void oneAction() {
        // Lists are 1-based: redim to 1 leaves slot 0 unused and slot 1 for the action, as the
        // emptied list keeps a size of 1.
        DrawingAction a;
        a.TipoAzione = KindLine;
        a.XInizio = 100;
        a.YInizio = 100;
        a.XFine = 200;
        a.YFine = 200;
        a.SpessLinea = 1;
        redim(S.ActionList, 1);
        S.ActionList[1] = a;
        S.ActionCount = 1;
    }
    // A drawing of one line from (1000, 1000) to (2000, 2000), selected as the active object.
    bool selectOneLine() {
        // The line lies within the box from (0, 0) to (3000, 3000), so SelectByRectangle should
        // take it as the active object; callers assert the result because every later step works
        // on ActiveObjectActions[1].
        DrawingAction line;
        line.TipoAzione = KindLine;
        line.XInizio = 1000, line.YInizio = 1000, line.XFine = 2000, line.YFine = 2000;
        redim(S.ActionList, 1);
        S.ActionList[1] = line;
        S.ActionCount = 1;
        return SelectByRectangle(env()->fields().Selection, 0, 0, 3000, 3000);
    }
    // How many times the chooser opened; tests compare it to tell whether a select asked for a new
    // direction or ended the edit without asking.
    int chooserOpened = 0;
    // Starts at 5, the answer that ends an edit, so an edit that asks without the test choosing a
    // direction ends at once.
    int nextDirection = 5;
};

// Opens on folder 42 named "Case", a code with two digits so the title's zero padding to four
// digits shows; the switches repeat every 1000 ms unless a test sets another latency.
class EnvironmentTestTables : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        // The folder row must exist in CartelleDisegni before the window opens, since the title is
        // built from the active folder.
        S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (42, 'Case')");
        S.ActiveFolderCode = 42;
        S.ActiveFolderName = "Case";
        useSwitches({.latencyMs = 1000});
        toolDialogs().chooseDirection = [this] {
            ++chooserOpened;
            S.ChosenDirection = i16(direction);
            return direction;
        };
    }
    void open(int mode) {
        // OperatingMode is set first because openEnvironment reads it to pick the start position,
        // the default button and whether the scan runs.
        S.OperatingMode = i16(mode);
        openEnvironment();
        ASSERT_TRUE(env());
    }
    int direction = 5;
    int chooserOpened = 0;
};

class EnvironmentTestRecords : public velpo::test::AppFixture {
protected:
    // Every test of this fixture starts with the window already open in mode 4, where the arrows
    // act directly, on folder 1.
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.ActiveFolderCode = 1;
        useSwitches({.latencyMs = 1000});
        // The chooser always answers 5, so any edit that asks for a direction ends at once; these
        // tests step objects with the arrows instead.
        toolDialogs().chooseDirection = [] {
            S.ChosenDirection = 5;
            return 5;
        };
        S.OperatingMode = 4;
        openEnvironment();
        ASSERT_TRUE(env());
    }
    void TearDown() override {
        // S outlives the window, and these tests set ElementButton and ObjectMode by hand;
        // clearing them keeps the next test from opening with an element or an object marked in
        // progress.
        S.ElementButton = 0;
        S.ObjectMode = 0;
        AppFixture::TearDown();
    }
    // The temporary layer's picture of what TracciaElementoAttivo shows, drawn after `before`.
    QImage shown(const std::function<void(PictureSurface&)>& before) {
        // The canvas is reset to the opening's settings and then changed by `before`, so comparing
        // two results isolates what the leftover setting does to TracciaElementoAttivo.
        PictureSurface& c = *env()->canvas();
        cleanCanvas(c);
        before(c);
        env()->TracciaElementoAttivo();
        return c.composedImage();
    }
};

class EnvironmentTestInventory : public velpo::test::AppFixture {
protected:
    // Every inventory test begins on folder 7 "Animali" with the test switches, like reopen does
    // for each state.
    void SetUp() override {
        AppFixture::SetUp();
        install();
        prepare();
    }
    void TearDown() override {
        // standInElement registers blocks for 128 and 129 on the class; clearing them keeps those
        // commands from running the test's block in later tests.
        AmbienteDisegno::registerCommandBlock(128, nullptr);
        AmbienteDisegno::registerCommandBlock(129, nullptr);
        AppFixture::TearDown();
    }
    void prepare() {
        openDatabases();
        // INSERT OR IGNORE, since reopen runs prepare again after startAnotherRun and a second
        // plain insert of code 7 would fail on the existing key.
        S.DrawingsDatabase->exec(
            "INSERT OR IGNORE INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (7, 'Animali')");
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Animali";
        useTestSwitches();
        // The chooser answers 1, left, so an edit started in these states keeps running rather
        // than ending, and the golden inventories show it in progress.
        toolDialogs().chooseDirection = [] {
            S.ChosenDirection = 1;
            return 1;
        };
    }
    void open(int mode) {
        S.OperatingMode = i16(mode);
        openEnvironment();
        ASSERT_TRUE(env());
    }
    void reopen(int mode) {
        // A fresh run, then the same preparation and opening, so each state is captured from a
        // newly opened window and not from what the previous one left.
        startAnotherRun();
        prepare();
        open(mode);
    }
    // One committed line inside the default selection box.
    static void oneLine() {
        DrawingAction a;
        a.TipoAzione = KindLine;
        // The line lies inside the default selection box from (5572, 3500) to (8572, 6500), so a
        // selection started with 120 and committed takes it as the active object.
        a.XInizio = 6000, a.YInizio = 4000, a.XFine = 7000, a.YFine = 5000;
        a.SpessLinea = 1;
        redim(S.ActionList, 1);
        S.ActionList[1] = a;
        S.ActionCount = 1;
    }
};

TEST_F(EnvironmentTest, OpeningValuesTitleAndFirstHighlight) {
    // Mode 1, in which the scan runs by itself from the first command.
    open(1);
    const auto& f = env()->fields();
    EXPECT_EQ(S.EnvironmentTitle, "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Animali   [ 0007 ] » ");
    EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Primitiva Linea »");
    EXPECT_EQ(env()->infoLabel()->text(), "Primitiva Linea");
    // The canvas centre is half the scale: 14144 / 2 = 7072 across and 10000 / 2 = 5000 down.
    EXPECT_EQ(f.CanvasCentreX, 7072);
    EXPECT_EQ(f.CanvasCentreY, 5000);
    // The default box reaches 1500 units each side of the centre: 7072 - 1500 = 5572 on the left
    // and 5000 + 1500 = 6500 at the bottom.
    EXPECT_EQ(f.DefaultBoxLeft, 5572);
    EXPECT_EQ(f.DefaultBoxBottom, 6500);
    EXPECT_EQ(f.DefaultArcEnd, 2);
    EXPECT_EQ(f.ShapeFillFlag, 1);
    EXPECT_EQ(S.UndoCode, 1000000);
    EXPECT_EQ(S.MoveStep, 50);
    EXPECT_EQ(S.LineWidth, 2);
    EXPECT_EQ(S.BackgroundColour, 0xC0C0C0);
    EXPECT_EQ(S.FontName, "Times New Roman");
    EXPECT_EQ(S.TextLineSpacing, 18);
    EXPECT_FLOAT_EQ(S.AngleStep, 0.02f);
    // 943 by 667 pixels carry the 14144 by 10000 units, about 15 units per pixel each way.
    EXPECT_EQ(env()->canvas()->pixelSize(), QSize(943, 667));
    // The highlight starts on 101, the first command, with its frame green.
    EXPECT_EQ(frameColourAt(101), colours::Green);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
    // The caption names the highlighted command on the window's own caption bar.
    const QImage img = snapshot(env(), "drawing-environment");
    // The snapshot is of the whole window, caption bar included, so captionShows can look for the
    // text where the window draws it.
    EXPECT_EQ(img.size(), QSize(1024, 768));
    EXPECT_TRUE(test::captionShows(img, env(), S.EnvironmentTitle + "  #  COMANDO: « Primitiva Linea »"));
}

TEST_F(EnvironmentTest, UndoCodeStartsAtTheLargestStoredSnapshot) {
    // The three snapshot codes leave a gap at 1000003 and 1000004, so a result of 1000005 shows
    // the largest code is taken, not the number of rows.
    for (int code : {1000001, 1000002, 1000005})
        S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (?, ?, 1)",
                                 {code, QString::number(code)});
    open(3);
    EXPECT_EQ(S.UndoCode, 1000005);
}

TEST_F(EnvironmentTest, ModeFourStartsOnNewDrawingAsTheDefaultButtonAndEnterNeverReachesTheKeys) {
    // Mode 4 opens on 119, Nuovo Disegno, which is also the default button.
    open(4);
    EXPECT_EQ(env()->scanState().ScanPosition, 119);
    EXPECT_EQ(env()->defaultButton(), env()->button(119));
    // Move to 101 and select it with Enter: the default button is clicked.
    auto s = script();
    // From 119, fourteen steps reach 133 and the fifteenth wraps round the ring of 33 commands to
    // 101.
    for (int i = 0; i < 15; ++i) s.key(Qt::Key_Right);
    // Enter clicks the default button, which follows the highlight, so 101 becomes the element;
    // the key itself is never delivered to the buttons.
    s.call([] { EXPECT_EQ(env()->scanState().ScanPosition, 101); }).enter().call([] {
        EXPECT_EQ(S.ElementButton, 101);
    });
    s.run();
}

TEST_F(EnvironmentTest, ElementCommandsPutTheirDefaultsOnTheCanvas) {
    struct Case {
        int index;
        DrawingAction expected;
    };
    auto make = [](int kind, int x1, int y1, int x2, int y2, float cx, float cy, float r0, float r1, float rad,
                   int flag) {
        DrawingAction a;
        a.TipoAzione = kind;
        a.XInizio = x1, a.YInizio = y1, a.XFine = x2, a.YFine = y2;
        a.ColLinea = 0;
        a.ColZona = 0xFFFFFF;
        a.FlagPienoVuoto = flag;
        a.SpessLinea = 1;
        a.XCentro = cx, a.YCentro = cy;
        a.RadIniz = r0, a.RadFine = r1;
        a.RaggioVert = a.RaggioOriz = rad;
        return a;
    };
    const Case cases[] = {
        {101, make(1, 5572, 3500, 8572, 6500, 0, 0, 0, 0, 0, 0)},
        {102, make(2, 0, 0, 0, 0, 7072, 5000, 0, 2, 2000, 0)},
        {103, make(3, 5572, 3500, 8572, 6500, 0, 0, 0, 0, 0, 1)},
        {104, make(4, 0, 0, 0, 0, 7072, 5000, 0, 0, 2000, 1)},
    };
    open(3);
    for (const Case& c : cases) {
        // Cleared before each click because an element command is refused while another element is
        // in progress, as RefusalTable's Element column shows.
        S.ElementButton = 0;
        env()->TastoDisegno_Click(c.index);
        EXPECT_EQ(S.ElementButton, c.index);
        EXPECT_EQ(env()->fields().NewElement, c.expected) << c.index;
        EXPECT_EQ(env()->frame(c.index)->colour(), colours::Blue);
        EXPECT_TRUE(env()->canvas()->hasTemporary());
        // Hiding the frame keeps each case's blue frame from being read as the next one's.
        env()->frame(c.index)->hide();
    }
    // The line preview is dotted on the temporary layer and leaves the drawing untouched.
    S.ElementButton = 0;
    env()->TastoDisegno_Click(101);
    const QImage shown = env()->canvas()->composedImage();
    const QImage kept = env()->canvas()->persistentImage();
    const int px = env()->canvas()->pixelColumn(7072), py = env()->canvas()->pixelRow(5000);
    // Every column of the box holds one pixel of the line; dotted, about every other one is ink.
    const int left = env()->canvas()->pixelColumn(5572), right = env()->canvas()->pixelColumn(8572);
    const int top = env()->canvas()->pixelRow(3500), bottom = env()->canvas()->pixelRow(6500);
    int inkColumns = 0;
    for (int x = left; x <= right; ++x) {
        bool ink = false;
        for (int y = top; y <= bottom; ++y) ink = ink || shown.pixel(x, y) == qRgb(0, 0, 0);
        inkColumns += ink;
    }
    const int columns = right - left + 1;
    EXPECT_GT(inkColumns, columns / 3) << inkColumns << " of " << columns;
    EXPECT_LT(inkColumns, columns * 2 / 3) << inkColumns << " of " << columns;
    // The persistent layer keeps the background grey 192, 192, 192, the 0xC0C0C0 the opening sets,
    // at the canvas centre where the preview passes.
    EXPECT_EQ(kept.pixel(px, py), qRgb(192, 192, 192));
}

TEST_F(EnvironmentTest, FillStartsAtTheCanvasCentreWithItsCrosshairAndMovesOnlyItsPoint) {
    // Mode 4, so the arrows step the fill point directly.
    open(4);
    oneAction();
    // An active object is shown: the fill's keys must not move it.
    S.ObjectMode = 1;
    S.ActiveObjectActionCount = 1;
    redim(S.ActiveObjectActions, 1);
    S.ActiveObjectActions[1] = S.ActionList[1];
    env()->TastoDisegno_Click(114);
    EXPECT_EQ(S.ElementButton, 114);
    EXPECT_EQ(S.ModifyButton, 114);
    EXPECT_TRUE(env()->crosshairVisible());
    // The crosshair picture is placed 230 units up and left of the fill point (7072, 5000), so
    // that its centre falls on the point.
    EXPECT_EQ(env()->crosshairPlace(), QPointF(6842, 4770));
    script().key(Qt::Key_Right).key(Qt::Key_Up).run();
    // Right adds one step of 50 across, 7072 + 50 = 7122; Up takes 50 down, 5000 - 50 = 4950; the
    // crosshair follows to (6892, 4720).
    EXPECT_FLOAT_EQ(env()->fields().NewElement.XCentro, 7122);
    EXPECT_FLOAT_EQ(env()->fields().NewElement.YCentro, 4950);
    EXPECT_EQ(env()->crosshairPlace(), QPointF(6892, 4720));
    EXPECT_EQ(S.ActiveObjectActions[1], S.ActionList[1]);
}

TEST_F(EnvironmentTest, SelectionRectangleStartsAsAMoveOfTheDefaultBox) {
    // Mode 3, where an edit asks the chooser for its direction.
    open(3);
    oneAction();
    nextDirection = 2;
    // The selection rectangle starts as a move of the default box: ModifyButton becomes 113, the
    // scan goes to 113 with a red frame, and the chooser opens once.
    env()->TastoDisegno_Click(120);
    EXPECT_EQ(S.ElementButton, 120);
    EXPECT_EQ(S.ModifyButton, 113);
    EXPECT_EQ(env()->scanState().ScanPosition, 113);
    EXPECT_EQ(env()->frame(113)->colour(), colours::Red);
    EXPECT_EQ(env()->fields().NewElement.TipoAzione, KindSelectionRectangle);
    EXPECT_EQ(env()->fields().NewElement.XInizio, 5572);
    EXPECT_EQ(chooserOpened, 1);
}

TEST_F(EnvironmentTest, RefusalTable) {
    // The states a command can meet: nothing in progress, an element, an edit on that element, an
    // active object, and an empty drawing.
    enum State { Idle, Element, Edit, Object, Empty };
    // Expected acceptance of each implemented command in each state.
    struct Case {
        int index;
        bool accepted[5];
    };
    // A case is accepted when the click does not beep; 105 is accepted on the line started in the
    // Element and Edit states, and 110 has no state at all here since the element is a line.
    const Case cases[] = {
        {101, {true, false, false, false, true}},
        {104, {true, false, false, false, true}},
        {114, {true, false, false, true, false}},
        {120, {true, false, false, false, false}},
        {105, {false, true, true, false, false}},  // the element is a line
        {110, {false, false, false, false, false}},
        {111, {false, false, false, true, false}},
        {113, {false, true, true, true, false}},
    };
    open(3);
    for (const Case& c : cases) {
        for (int state = Idle; state <= Empty; ++state) {
            // Each state is built from nothing: no element, edit or object, and an empty list.
            S.ElementButton = S.ModifyButton = S.ObjectMode = 0;
            S.ActionCount = 0;
            redim(S.ActionList, 0);
            if (state != Empty) oneAction();
            // The element is a line started by 101; its frame is hidden so only the command under
            // test shows a frame afterwards.
            if (state == Element || state == Edit) {
                env()->TastoDisegno_Click(101);
                env()->frame(101)->hide();
            }
            // The edit is set directly, without its frame or chooser.
            if (state == Edit) S.ModifyButton = 106;
            if (state == Object) {
                S.ObjectMode = 1;
                S.ActiveObjectActionCount = 1;
                redim(S.ActiveObjectActions, 1);
                S.ActiveObjectActions[1] = S.ActionList[1];
            }
            // Recorded before the click so a refusal can be checked to leave the element, the edit
            // and the element record unchanged.
            const auto before = env()->fields().NewElement;
            const int beeps = beepCount();
            const int element = S.ElementButton, modify = S.ModifyButton;
            env()->TastoDisegno_Click(c.index);
            const bool accepted = beepCount() == beeps;
            EXPECT_EQ(accepted, c.accepted[state]) << c.index << " in state " << state;
            if (!accepted) {
                EXPECT_EQ(S.ElementButton, element);
                EXPECT_EQ(S.ModifyButton, modify);
                EXPECT_EQ(env()->fields().NewElement, before);
            }
            // The frame of an edit the click started is hidden so the next state starts without
            // it; 106 was only set by hand.
            if (S.ModifyButton > 0 && S.ModifyButton != 106) env()->frame(S.ModifyButton)->hide();
        }
    }
}

TEST_F(EnvironmentTest, QuickKeysAreIgnoredWhileWorkIsInProgress) {
    // Mode 1: one latency period of 1000 ms moves the highlight from 101 to 102.
    open(1);
    script().advance(1000).call([] { EXPECT_EQ(env()->scanState().ScanPosition, 102); }).run();
    oneAction();
    // Each kind of work in progress alone: an element, an edit, the active object shown.
    struct Case {
        const char* name;
        int element, modify, object;
    };
    // Each case puts one kind of work in progress alone, and F12, the quick key that would switch
    // modes, must leave both the mode and its stored config at 1.
    const Case cases[] = {{"element", 101, 0, 0}, {"edit", 0, 113, 0}, {"active object", 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S.ElementButton = i16(c.element);
        S.ModifyButton = i16(c.modify);
        S.ObjectMode = i16(c.object);
        S.ActiveObjectActionCount = i16(c.object);
        redim(S.ActiveObjectActions, std::size_t(c.object));
        // Slot 1 is written only when the object is shown; with no object the list is redimmed to
        // its empty size.
        if (c.object) S.ActiveObjectActions[1] = S.ActionList[1];
        script().key(Qt::Key_F12).run();
        EXPECT_EQ(S.OperatingMode, 1);
        EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 1);
    }
    S.ElementButton = S.ModifyButton = S.ObjectMode = 0;
    // With nothing in progress F12 switches mode 1 to mode 4 and stores it under
    // ModalitàFunzionamento.
    script().key(Qt::Key_F12).run();
    EXPECT_EQ(S.OperatingMode, 4);
    EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 4);
}

TEST_F(EnvironmentTest, ModeTwoInversionWithStop) {
    // With inversion 2 the select switch cycles the scan through stop, backward, stop and forward.
    useSwitches({.inversion = 2});
    open(2);
    auto s = script();
    auto at = [](int pos) { return [pos] { EXPECT_EQ(env()->scanState().ScanPosition, pos); }; };
    // After 1000 ms the scan is at 102; space stops it, and 3000 ms later it is still there.
    s.advance(1000).call(at(102)).space().advance(3000).call(at(102));      // stop
    // Space again runs it backward: 102 to 101, then round the ring from 101 to 133.
    s.space().advance(1000).call(at(101)).advance(1000).call(at(133));       // backward, wraps
    // Space stops it at 133; space again runs it forward, and 133 wraps to 101.
    s.space().advance(2000).call(at(133)).space().advance(1000).call(at(101));  // stop, forward
    s.run();
}

TEST_F(EnvironmentTest, HighlightOnTheElementCommandIsMagenta) {
    // Mode 4 with no element, so the Enter after fifteen Right presses chooses 101, as in
    // ModeFourStartsOnNewDrawing.
    open(4);
    S.ElementButton = 0;
    auto s = script();
    for (int i = 0; i < 15; ++i) s.key(Qt::Key_Right);
    s.enter().call([] { EXPECT_EQ(frameColourAt(101), colours::Blue); });
    s.key(Qt::Key_Right).call([] {
        EXPECT_EQ(frameColourAt(101), colours::Blue);
        EXPECT_EQ(frameColourAt(102), colours::Green);
    });
    // The element command's frame is blue while the highlight is elsewhere and turns magenta when
    // the highlight comes back to it.
    s.key(Qt::Key_Left).call([] { EXPECT_EQ(frameColourAt(101), colours::Magenta); });
    s.run();
}

TEST_F(EnvironmentTest, HandleDotsOfTheActiveObject) {
    // An arc and a rectangle are put into the active object by hand, then drawn with their handle
    // dots.
    open(3);
    DrawingAction arc;
    arc.TipoAzione = KindArc;
    arc.XCentro = 5000;
    arc.YCentro = 5000;
    arc.RaggioOriz = arc.RaggioVert = 2000;
    arc.RadIniz = 0;
    // A quarter turn: angle 0 puts the arc's start at (7000, 5000) and the quarter turn its end at
    // (5000, 3000), so the y axis runs downward.
    arc.RadFine = 1.5707964f;
    arc.SpessLinea = 1;
    DrawingAction box;
    box.TipoAzione = KindRectangle;
    // The rectangle is given from its bottom-right corner, and its dots still appear on all four
    // corners.
    box.XInizio = 12000, box.YInizio = 9000, box.XFine = 10000, box.YFine = 7000;  // bottom-right first
    box.FlagPienoVuoto = 1;
    box.SpessLinea = 1;
    // Outlines in blue, so that black shows the dots alone.
    arc.ColLinea = box.ColLinea = colours::Blue;
    S.ObjectMode = 1;
    S.ActiveObjectActionCount = 2;
    redim(S.ActiveObjectActions, 2);
    S.ActiveObjectActions[1] = arc;
    S.ActiveObjectActions[2] = box;
    env()->TracciaElementoAttivo();
    const QImage img = env()->canvas()->composedImage();
    auto colourAt = [&](double x, double y) {
        return fromArgb32(img.pixel(env()->canvas()->pixelColumn(x), env()->canvas()->pixelRow(y)));
    };
    // Each dot is read 20 units from its centre along both axes: inside the disc of radius 50,
    // beside the outline that runs through the centre.
    for (auto [x, y] : {std::pair{7000, 5000}, {5000, 3000}, {12000, 9000}, {10000, 7000}, {12000, 7000}, {10000, 9000}})
        for (auto [dx, dy] : {std::pair{-20, -20}, {20, -20}, {-20, 20}, {20, 20}})
            EXPECT_EQ(colourAt(x + dx, y + dy), colours::Black) << x << "," << y << " off by " << dx << "," << dy;
    // The rectangle's flag is 1 and its middle keeps the canvas grey, so the dots checked above
    // are not part of a fill.
    EXPECT_EQ(colourAt(11000, 8000), colours::LightGrey);  // an empty box
    // With nothing in progress a call only repaints.
    S.ObjectMode = 0;
    env()->TracciaElementoAttivo();
    EXPECT_FALSE(env()->canvas()->hasTemporary());
}

TEST_F(EnvironmentTest, CloseAsksAndReturnsToTheScanningMainMenu) {
    // A stored snapshot, so the close can be seen to remove it.
    S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (1000001, '1000001', 1)");
    open(1);
    // 133 is reached by going backward in mode 2 would be faster; in mode 1 select it from code.
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(133); })
        .call([] { EXPECT_EQ(S.MessageDefaultButton, 3); })
        .enter()  // Annulla is highlighted first
        .call([] {
            ASSERT_TRUE(env());
            EXPECT_EQ(env()->scanState().ScanRunning, 1);
        })
        .call([] { env()->TastoDisegno_Click(133); })
        .advance(1000)  // to OK
        .enter();
    s.run();
    EXPECT_EQ(env(), nullptr);
    // Closing removes every snapshot, codes from 1000000 up, and leaves DrawingState at 2.
    EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno >= 1000000").toInt(), 0);
    EXPECT_EQ(S.DrawingState, 2);
    MenuGenerale* menu = nullptr;
    // The main menu is found among the loaded forms, and its own scan has been started.
    for (Form* f : Form::loadedForms())
        if (auto* m = qobject_cast<MenuGenerale*>(f)) menu = m;
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->scanState().ScanRunning, 1);
}

// ---- Commit, cancel and undo

TEST_F(EnvironmentTest, CloseReportsSnapshotsThatCannotBeDiscardedAndClosesAllTheSame) {
    // One snapshot exists before the window opens, so the close has something to remove.
    S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (1000001, '1000001', 1)");
    open(3);
    // query_only makes SQLite refuse every write, so the close's delete of the snapshots fails.
    S.DrawingsDatabase->exec("PRAGMA query_only = ON");  // every write fails as on a read-only disk
    auto s = script();
    // Space moves the message's highlight from Annulla to OK, and Enter confirms.
    s.call([] { env()->TastoDisegno_Click(133); }).space().enter();  // Annulla, then OK
    s.run();
    S.DrawingsDatabase->exec("PRAGMA query_only = OFF");
    // The failure is reported once, with the text and the error and section numbers the message
    // shows; the window still closes, the menu is loaded, and the snapshot row is still there.
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, "ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA! (70/1278)");
    EXPECT_EQ(env(), nullptr);
    EXPECT_TRUE(velpo::test::findForm<MenuGenerale>());
    EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno > 1000000").toInt(), 1);
}

TEST_F(EnvironmentTest, CommittingANewLineAppendsDrawsItAndStoresASnapshot) {
    // Mode 3; S.LineColour is set before the element starts, since the committed element takes it.
    open(3);
    S.LineColour = 0x0000FF;
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ActionCount, 1);
    // The committed line takes the current line colour and the line width of 2 the opening set,
    // not the preview's black width 1.
    EXPECT_EQ(S.ActionList[1].ColLinea, 0x0000FF);
    EXPECT_EQ(S.ActionList[1].SpessLinea, 2);
    EXPECT_EQ(S.ElementButton, 0);
    // One commit stores one snapshot, with the next code after 1000000.
    EXPECT_EQ(S.UndoCode, 1000001);
    EXPECT_EQ(snapshotCount(), 1);
    // VbColour keeps red in its low byte, so 0x0000FF shows as qRgb(255, 0, 0) on the persistent
    // layer at the canvas centre.
    EXPECT_EQ(canvasPixel(7072, 5000), qRgb(255, 0, 0));
    EXPECT_FALSE(env()->canvas()->hasTemporary());
    // The scan stays on 117 after the commit.
    EXPECT_EQ(env()->scanState().ScanPosition, 117);
    // Nothing in progress: 117 beeps.
    const int beeps = beepCount();
    // With nothing in progress 117 refuses with a beep and stores no snapshot.
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.UndoCode, 1000001);
}

TEST_F(EnvironmentTest, CommittingAReEditedElementReplacesItInPlace) {
    open(3);
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    env()->TastoDisegno_Click(103);
    env()->TastoDisegno_Click(117);
    // Take action 1 again and change it, as the element selector would.
    S.ElementButton = 101;
    S.ReEditFlag = 1;
    env()->fields().ReEditedAction = 1;
    env()->fields().NewElement = S.ActionList[1];
    env()->fields().NewElement.XFine = 9000;
    env()->TastoDisegno_Click(117);
    // The re-edited action replaces slot 1 and the count stays at 2; both re-edit markers are
    // cleared.
    EXPECT_EQ(S.ActionCount, 2);
    EXPECT_EQ(S.ActionList[1].XFine, 9000);
    EXPECT_EQ(S.ActionList[2].TipoAzione, KindRectangle);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(env()->fields().ReEditedAction, 0);
}

TEST_F(EnvironmentTest, CommittingAFillMovesTheNextFillPoint) {
    // Mode 4: two Down presses move the fill point 2 × 50 down, from 5000 to 5100.
    open(4);
    oneAction();
    env()->TastoDisegno_Click(114);
    script().key(Qt::Key_Down).key(Qt::Key_Down).run();
    env()->TastoDisegno_Click(117);
    // After the commit the next fill starts where this one ended, FillPointY 5100, and the
    // crosshair hides.
    EXPECT_FLOAT_EQ(env()->fields().FillPointY, 5100);
    EXPECT_FALSE(env()->crosshairVisible());
    EXPECT_EQ(S.ActionCount, 2);
    EXPECT_EQ(S.ActionList[2].TipoAzione, KindFill);
    EXPECT_EQ(S.ModifyButton, 0);
}

TEST_F(EnvironmentTest, SelectionCommitTakesTheObjectWithoutASnapshot) {
    open(3);
    // A selection box from (0, 0) to (300, 300) takes the one line at (100, 100) to (200, 200).
    oneAction();  // a line from (100,100) to (200,200)
    nextDirection = 5;
    env()->TastoDisegno_Click(120);
    env()->fields().NewElement.XInizio = 0;
    env()->fields().NewElement.YInizio = 0;
    env()->fields().NewElement.XFine = 300;
    env()->fields().NewElement.YFine = 300;
    env()->TastoDisegno_Click(117);
    // The first 117 turns the selection into the active object without storing a snapshot, so
    // UndoCode stays 1000000.
    EXPECT_EQ(S.ObjectMode, 1);
    EXPECT_EQ(S.ActiveObjectActionCount, 1);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.UndoCode, 1000000);
    // Copy mode: committing the object appends a copy and keeps the original.
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.ActionCount, 2);
    EXPECT_EQ(S.UndoCode, 1000001);
}

TEST_F(EnvironmentTest, EmptySelectionTellsTheUserAndChangesNothing) {
    // The default selection box from (5572, 3500) to (8572, 6500) does not reach the line near the
    // origin, so the selection finds nothing.
    open(3);
    oneAction();
    nextDirection = 5;
    env()->TastoDisegno_Click(120);
    // The commit shows a message window; Enter closes it, and nothing is selected, added or
    // stored.
    script()
        .call([] { env()->TastoDisegno_Click(117); })
        .call([] { EXPECT_TRUE(qobject_cast<QuadroMessaggi*>(Form::topForm())); })
        .enter()
        .run();
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.UndoCode, 1000000);
}

TEST_F(EnvironmentTest, ModeOneStoresTheFillAndTheObjectBeforeTheScanRestarts) {
    // Mode 1: the fill and the active object are both committed by one 117.
    open(1);
    oneAction();
    S.ObjectMode = 1;
    S.ActiveObjectActionCount = 1;
    redim(S.ActiveObjectActions, 1);
    S.ActiveObjectActions[1] = S.ActionList[1];
    nextDirection = 5;
    env()->TastoDisegno_Click(114);
    // Set by hand, as the chooser's Chiudi would have ended the fill's stepping.
    S.ModifyButton = 0;  // the direction chooser's Chiudi ended the fill's move
    env()->TastoDisegno_Click(117);
    // Two actions are added, the fill first and then the object's copy, each with its own
    // snapshot, so UndoCode reaches 1000002; the scan restarts.
    EXPECT_EQ(S.ActionCount, 3);  // the fill, then the object
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.UndoCode, 1000002);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
}

TEST_F(EnvironmentTest, CancelHidesTheObjectOrDropsTheElement) {
    // Mode 3; 118 with an object shown only hides it, ObjectMode 0.
    open(3);
    oneAction();
    S.ObjectMode = 1;
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(S.ObjectMode, 0);
    // A fill in progress is dropped by 118: element and edit cleared, crosshair hidden, the scan
    // and default button back on 114, the list unchanged.
    env()->TastoDisegno_Click(114);
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_FALSE(env()->crosshairVisible());
    EXPECT_EQ(env()->scanState().ScanPosition, 114);
    EXPECT_EQ(env()->defaultButton(), env()->button(114));
    EXPECT_EQ(S.ActionCount, 1);
    // Nothing in progress and no snapshot: undo beeps.
    const int beeps = beepCount();
    // With nothing in progress and no snapshot stored, 118 refuses with a beep.
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(beepCount(), beeps + 1);
}

TEST_F(EnvironmentTest, UndoToAnEarlierStepKeepsTheLaterSnapshots) {
    open(3);
    // Five lines committed, five snapshots, codes 1000001 to 1000005.
    for (int i = 0; i < 5; ++i) {
        env()->TastoDisegno_Click(101);
        env()->TastoDisegno_Click(117);
    }
    ASSERT_EQ(S.UndoCode, 1000005);
    // The timeline dialog answers step 2, so the drawing as it was after the second commit comes
    // back.
    toolDialogs().showUndoTimeline = [] { return 2; };
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(118); })
        .call([] { EXPECT_EQ(S.MessageText, "Recupero precedente Disegno?"); })
        .space()  // Annulla is first: move to OK
        .enter()
        .run();
    // Undo loads step 2 and keeps every later snapshot; the next commit gets 1000006 and six
    // snapshots remain.
    EXPECT_EQ(S.ActionCount, 2);
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.UndoCode, 1000006);
    EXPECT_EQ(snapshotCount(), 6);
    S.DrawingCodeToLoad = 1000006;
    // Annulla changes nothing; step 0 empties the drawing but keeps the timeline.
    toolDialogs().showUndoTimeline = [] { return 0; };
    // Enter on the confirmation's first choice, Annulla, changes nothing: the three actions stay.
    script().call([] { env()->TastoDisegno_Click(118); }).enter().run();
    EXPECT_EQ(S.ActionCount, 3);
    S.ActiveDrawingName = "Casa";
    // Space then Enter confirms step 0: the drawing empties, its name goes, DrawingState becomes
    // 2, and the six snapshots stay.
    script().call([] { env()->TastoDisegno_Click(118); }).space().enter().run();
    EXPECT_EQ(S.ActionCount, 0);
    EXPECT_TRUE(S.ActiveDrawingName.isEmpty());
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_EQ(snapshotCount(), 6);
}

// The background colour chosen on the settings panel stays the canvas's through Nuovo Disegno
// and the undo back to the empty drawing; only Leggi Disegno brings back the grey.
TEST_F(EnvironmentTest, TheBackgroundChosenOnThePanelOutlivesANewOrEmptiedDrawingButNotALoad) {
    // "Prato" (5) of the active folder: one black line across the middle of the canvas.
    S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (5, 'Prato', 7)");
    // The drawing Prato is stored with one black line from (2000, 5000) to (12000, 5000), and the
    // list chooser is made to pick it for Leggi Disegno.
    ActionArray prato;
    redim(prato, 1);
    prato[1] = lineAt(2000, 5000, 12000, 5000);
    writeActions(*S.DrawingsDatabase, "AzioniDisegni", "CodiceDisegno", 5, prato, 1);
    registerListChooser([] { S.ChosenListItem = listEntry(ListDrawings, "Prato", 5); });
    struct Case {
        const char* what;
        // Each case picks a different palette button, so a colour left from the previous case
        // cannot pass for this one.
        int colourButton;  // the colour chosen on the panel first
        std::function<void(velpo::test::Script&)> command;
        bool kept;  // the chosen colour stays, else the grey is back
    };
    const Case cases[] = {
        {"Nuovo Disegno", 112,
         [](velpo::test::Script& s) { s.call([] { env()->TastoDisegno_Click(119); }).key(Qt::Key_Left).enter(); },  // S I
         true},
        {"undo to the empty drawing", 104,
         [](velpo::test::Script& s) {
             // Left and Enter take step 0 on the timeline, then Left and Enter confirm the undo.
             s.call([] { env()->TastoDisegno_Click(118); }).key(Qt::Key_Left).enter();  // step 0
             s.key(Qt::Key_Left).enter();                                               // OK
         },
         true},
        {"Leggi Disegno", 107, [](velpo::test::Script& s) { s.call([] { env()->TastoDisegno_Click(130); }); }, false},
    };
    open(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The colour the panel's button sets, read from the same palette the panel uses.
        const VbColour chosen = QuadroSceltaColore1::paletteColour(c.colourButton);
        auto s = script();
        // Opens the settings panel through 124, picks the background button and the case's colour,
        // closes the panel, then commits one line so the timeline has a step.
        s.call([] { env()->TastoDisegno_Click(124); })
            .call([] { velpo::test::findForm<QuadroSettaggi>()->Click(QuadroSettaggi::BackgroundButton); })
            .call([&c] { velpo::test::findForm<QuadroSceltaColore1>()->Click(c.colourButton); })
            .call([] { velpo::test::findForm<QuadroSettaggi>()->Click(QuadroSettaggi::CloseButton); })
            .call([] {
                // One line committed: a step on the time line.
                env()->TastoDisegno_Click(101);
                env()->TastoDisegno_Click(117);
            });
        // Before the command both S and the canvas's top-left pixel hold the chosen colour.
        s.call([&] {
            ASSERT_EQ(S.BackgroundColour, chosen);
            ASSERT_EQ(velpo::test::pixelAt(env()->canvas()->composedImage(), 0, 0), chosen);
        });
        c.command(s);
        s.run();
        // A new or emptied drawing keeps the chosen background; a load brings back light grey.
        const VbColour background = c.kept ? chosen : colours::LightGrey;
        EXPECT_EQ(S.BackgroundColour, background);
        EXPECT_EQ(env()->canvas()->backColour(), background);
        const QImage shown = env()->canvas()->composedImage();
        if (c.kept) {
            EXPECT_EQ(S.ActionCount, 0);
            // The emptied canvas is nothing but the background, every pixel of it.
            EXPECT_EQ(pixelsOf(shown, background), shown.width() * shown.height());  // the empty canvas
        } else {
            EXPECT_EQ(S.ActiveDrawingName, "Prato");
            EXPECT_EQ(pixelsOf(shown, chosen), 0);
            // The loaded drawing is the grey background and the black line only, with no trace of
            // the chosen colour.
            EXPECT_EQ(pixelsOf(shown, background) + pixelsOf(shown, colours::Black), shown.width() * shown.height());
            EXPECT_GT(pixelsOf(shown, colours::Black), 0);  // the line on the grey
        }
    }
}

TEST_F(EnvironmentTest, AFailedCommandEndsTheEditAndTheScanGoesOn) {
    // Mode 1, so the scan's restart after the failure can be seen.
    open(1);
    env()->TastoDisegno_Click(101);
    // Without AzioniDisegni the commit's store fails, raising a reported error.
    S.DrawingsDatabase->exec("DROP TABLE AzioniDisegni");
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(systemMessages_.size(), 1u);
    // The section is the one the last trapping step left: the commit drawing ends at 1490.
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 3146/1490")) << systemMessages_[0].text.toStdString();
    // The failure ends the edit, restarts the scan and stores no snapshot.
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
    EXPECT_EQ(S.UndoCode, 1000000);
}

// ---- Direction-scanning edits

TEST_F(EnvironmentTest, EditCommandsAcceptWhatFitsTheWorkInProgress) {
    // Columns: nothing, line, arc, rectangle, ellipse, selection rectangle, active object.
    struct Case {
        // One case per edit command 105 to 113, with its acceptance in each of the seven states
        // below.
        int index;
        bool accepted[7];
    };
    const Case cases[] = {
        {105, {false, true, false, false, false, false, false}}, {106, {false, true, false, false, false, false, false}},
        {107, {false, false, true, false, false, false, false}}, {108, {false, false, true, false, false, false, false}},
        {109, {false, false, true, false, false, false, false}}, {110, {false, false, true, false, true, false, false}},
        {111, {false, false, true, true, true, true, true}},     {112, {false, false, true, true, true, true, true}},
        {113, {false, true, true, true, true, true, true}},
    };
    open(4);
    oneAction();
    // The element each state starts: none, line, arc, rectangle, ellipse and selection rectangle;
    // the last state has no element and an active object instead.
    const int elementOf[7] = {0, 101, 102, 103, 104, 120, 0};
    for (const Case& c : cases) {
        for (int state = 0; state < 7; ++state) {
            S.ElementButton = i16(elementOf[state]);
            S.ModifyButton = 0;
            // Only the last state shows an active object.
            S.ObjectMode = state == 6 ? 1 : 0;
            const int beeps = beepCount();
            env()->TastoDisegno_Click(c.index);
            const bool accepted = beepCount() == beeps;
            EXPECT_EQ(accepted, c.accepted[state]) << c.index << " with state " << state;
            // An accepted edit becomes the ModifyButton and turns its frame red; a refused one
            // leaves ModifyButton at 0.
            EXPECT_EQ(S.ModifyButton, accepted ? c.index : 0);
            if (accepted) {
                EXPECT_EQ(env()->frame(c.index)->colour(), colours::Red);
            }
            env()->frame(c.index)->hide();
        }
    }
}

TEST_F(EnvironmentTest, ModeOneRepeatsTheStepEachPeriodUntilSelectThenChiudiEnds) {
    // Mode 1; the chooser answers 2, right, for 106, the end of the line.
    open(1);
    nextDirection = 2;  // right
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(106);
    ASSERT_EQ(S.ModifyButton, 106);
    EXPECT_EQ(chooserOpened, 1);
    // The scan stops while the edit repeats.
    EXPECT_EQ(env()->scanState().ScanRunning, 0);
    auto x = [] { return env()->fields().NewElement.XFine; };
    auto s = script();
    // One latency period of 1000 ms steps the end from 8572 to 8622; 3000 ms more gives three more
    // steps, 8772.
    s.advance(999).call([&] { EXPECT_EQ(x(), 8572); })
        .advance(1)
        .call([&] { EXPECT_EQ(x(), 8622); })
        .advance(3000)
        .call([&] { EXPECT_EQ(x(), 8772); })
        .call([this] { nextDirection = 4; })  // the chooser answers down next time
        .enter()                                 // select: pause and ask again
        .advance(1000)
        .call([&] {
            EXPECT_EQ(chooserOpened, 2);
            EXPECT_EQ(x(), 8772);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6550);
        })
        .call([this] { nextDirection = 5; })
        .enter()  // select again: Chiudi ends the edit and the scan goes on
        .call([&] {
            EXPECT_EQ(S.ModifyButton, 0);
            EXPECT_EQ(S.ElementButton, 101);
            EXPECT_EQ(env()->scanState().ScanRunning, 1);
            // Only the scan's timer remains, so the repetition no longer steps: 5000 ms later
            // YFine is unchanged.
            EXPECT_EQ(clock_.pendingTimers(), 1u);  // only the scan's own
        })
        .advance(5000)
        .call([&] { EXPECT_EQ(env()->fields().NewElement.YFine, 6550); })
        .run();
}

TEST_F(EnvironmentTest, ModeThreeStepsOncePerScanSwitchAndEnterOnTheCommandAsksAgain) {
    // Mode 3, where each press of the scan switch is one step in the chosen direction.
    open(3);
    nextDirection = 1;  // left
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(105);
    // In mode 3 the edit command is the highlighted, default button.
    env()->scanState().ScanPosition = 105;
    env()->HighlightCurrentButton();
    env()->frame(105)->setColour(colours::Red);
    auto s = script();
    // Two presses step the start of the line left twice: 5572 - 2 × 50 = 5472; time alone adds no
    // steps.
    s.space().space().advance(5000).call([] { EXPECT_EQ(env()->fields().NewElement.XInizio, 5472); });
    // Enter on the command asks the chooser again, and 5 ends the edit, turning the frame back to
    // green.
    s.call([this] { nextDirection = 5; }).enter().call([this] {
        EXPECT_EQ(chooserOpened, 2);
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(env()->frame(105)->colour(), colours::Green);
    });
    s.run();
}

TEST_F(EnvironmentTest, ModeThreeChooserOpensAgainWhereThePointerIs) {
    open(3);
    std::vector<QPoint> pointerAtOpening;
    // Records where the pointer is each time the chooser opens.
    toolDialogs().chooseDirection = [&] {
        pointerAtOpening.push_back(QCursor::pos());
        S.ChosenDirection = 1;
        return 1;
    };
    env()->TastoDisegno_Click(101);
    env()->scanState().ScanPosition = 105;
    env()->HighlightCurrentButton();
    auto s = script();
    // The first Enter starts the edit 105 on the highlighted command; its chooser opens with the
    // pointer at (10000, 10000), off the screen.
    s.enter()  // the edit starts: its chooser opens with the pointer parked
        .call([] { QCursor::setPos(300, 200); })
        .enter()  // the command again: the chooser opens where the pointer is
        .run();
    ASSERT_EQ(pointerAtOpening.size(), 2u);
    EXPECT_EQ(pointerAtOpening[0], QPoint(10000, 10000));  // parked off the screen
    EXPECT_EQ(pointerAtOpening[1], QPoint(300, 200));
}

TEST_F(EnvironmentTest, ModeFourArrowsStepDirectlyAndEnterEndsTheEdit) {
    // Mode 4 with an ellipse started by 104; the shape edit 110 uses the arrows and never opens
    // the chooser.
    open(4);
    env()->TastoDisegno_Click(104);
    // Make the command the highlighted default button, as choosing it with Enter does.
    env()->scanState().ScanPosition = 110;
    env()->HighlightCurrentButton();
    env()->TastoDisegno_Click(110);
    EXPECT_EQ(chooserOpened, 0);
    auto s = script();
    // Right widens the horizontal radius from 2000 to 2050; each Up adds 50 to the vertical one,
    // 2000 to 2100.
    s.key(Qt::Key_Right).key(Qt::Key_Up).key(Qt::Key_Up).call([] {
        EXPECT_FLOAT_EQ(env()->fields().NewElement.RaggioOriz, 2050);
        EXPECT_FLOAT_EQ(env()->fields().NewElement.RaggioVert, 2100);
    });
    // Enter on the command ends the edit, and the next Right only moves the highlight from 110 to
    // 111, leaving the radius at 2050.
    s.enter().call([] { EXPECT_EQ(S.ModifyButton, 0); });
    s.key(Qt::Key_Right).call([] {
        EXPECT_FLOAT_EQ(env()->fields().NewElement.RaggioOriz, 2050);  // now the arrows scan again
        EXPECT_EQ(env()->scanState().ScanPosition, 111);
    });
    s.run();
}

TEST_F(EnvironmentTest, ARefusedObjectStepLeavesTheWholeObjectAsItWas) {
    // Mode 4 with the move 113; the object is built of two short lines near the right edge of the
    // 14144-unit canvas.
    open(4);
    oneAction();
    // The first line may move right; the box recomputed for the second one then has its middle
    // within one step of the edge, so the key is refused half-way through the object.
    auto line = [](int x1, int x2) {
        DrawingAction a;
        a.TipoAzione = KindLine;
        a.XInizio = x1, a.YInizio = 100, a.XFine = x2, a.YFine = 200;
        return a;
    };
    S.ObjectMode = 1;
    S.ActiveObjectActionCount = 2;
    redim(S.ActiveObjectActions, 2);
    S.ActiveObjectActions[1] = line(14060, 14070);
    S.ActiveObjectActions[2] = line(14090, 14100);
    // A copy of the whole object to compare after the refused key.
    const auto before = S.ActiveObjectActions;
    env()->TastoDisegno_Click(113);
    const int beeps = beepCount();
    script().key(Qt::Key_Right).run();
    // The refused Right beeps, changes neither line and records the refused key's code.
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ActiveObjectActions, before);
    EXPECT_EQ(env()->fields().RefusedKeyCode, 39);
    // Left is another key, so it is taken: each line moves 50 left, 14060 to 14010 and 14090 to
    // 14040, and the refused code is cleared.
    script().key(Qt::Key_Left).run();
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 14010);
    EXPECT_EQ(S.ActiveObjectActions[2].XInizio, 14040);
    EXPECT_EQ(env()->fields().RefusedKeyCode, 0);
}

TEST_F(EnvironmentTest, ChiudiAfterAnObjectResizeTakesTheNewBoxForTheNextOne) {
    // Mode 1; the selected line from (1000, 1000) to (2000, 2000) has a saved box whose left edge
    // is 1000.
    open(1);
    ASSERT_TRUE(selectOneLine());
    EXPECT_EQ(S.SavedBoundsMinX, 1000);
    nextDirection = 2;
    // Direction 2 with 111 moves the left edge right, so the object shrinks by one step each
    // period.
    env()->TastoDisegno_Click(111);  // shrink from the left, one step per period
    auto s = script();
    // After two periods the chooser answers 5 and the edit ends.
    s.advance(2000).call([this] { nextDirection = 5; }).enter().run();
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_GT(S.ActiveObjectActions[1].XInizio, 1000);
    // Ending the edit takes the object's new left edge as the saved box.
    EXPECT_EQ(S.SavedBoundsMinX, S.ActiveObjectActions[1].XInizio);
    // The smallest size a resize keeps is a tenth of the object as it was selected.
    EXPECT_EQ(env()->fields().Selection.ObjectStepX, 100);
}

TEST_F(EnvironmentTest, RoundsOfShrinkingNeverTakeTheObjectBelowATenthOfItsSelectedSize) {
    open(1);
    // Mode 1 with the selected line; its object step is 100, a tenth of its width of 1000.
    ASSERT_TRUE(selectOneLine());
    ASSERT_EQ(env()->fields().Selection.ObjectStepX, 100);
    // Each round grows the object by one step, then shrinks it until the steps are refused;
    // every end of the edit takes the box again.
    const auto edit = [this](int direction, std::uint32_t ms) {
        // Each edit starts 111 with the given direction, runs for `ms`, then ends with the answer
        // 5.
        nextDirection = direction;
        env()->TastoDisegno_Click(111);
        auto s = script();
        s.advance(ms).call([this] { nextDirection = 5; }).enter().run();
        ASSERT_EQ(S.ModifyButton, 0);
    };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // One period to the left grows the object by a step; 120000 ms to the right shrinks it
        // until the steps are refused with beeps, and the width never falls to 100 or below.
        edit(1, 1000);  // left: one step larger
        const int beeps = beepCount();
        edit(2, 120000);  // right: smaller, until refused
        EXPECT_GT(beepCount(), beeps);
        EXPECT_EQ(env()->fields().Selection.ObjectStepX, 100);
        EXPECT_GT(S.ActiveObjectActions[1].XFine - S.ActiveObjectActions[1].XInizio, 100);
    }
}

TEST_F(EnvironmentTest, ModeThreeSwitchesKeepTheirRolesWhicheverKeyEachIs) {
    struct Case {
        int selectKey, select, scan;
    };
    // The select key setting swaps the roles of Return and Space, and each case checks the roles
    // follow the setting, not the key.
    const Case cases[] = {{1, Qt::Key_Return, Qt::Key_Space}, {2, Qt::Key_Space, Qt::Key_Return}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "select key " << c.selectKey);
        // Every form is unloaded and its deferred deletion run before reopening, so the second
        // case starts from a new window.
        Form::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        useSwitches({.select = c.selectKey});
        chooserOpened = 0;
        nextDirection = 1;  // left
        open(3);
        auto s = script();
        // The select switch chooses; the scan switch moves the highlight and chooses nothing.
        s.key(c.select).call([] { EXPECT_EQ(S.ElementButton, 101); });
        for (int i = 0; i < 4; ++i) s.key(c.scan);
        s.call([] {
            EXPECT_EQ(env()->scanState().ScanPosition, 105);
            EXPECT_EQ(S.ModifyButton, 0);
        });
        // The edit command: the scan switch steps in the chosen direction, the select switch on
        // the command asks for a direction again, and "Chiudi" ends it.
        s.key(c.select).call([this] {
            EXPECT_EQ(S.ModifyButton, 105);
            EXPECT_EQ(chooserOpened, 1);
        });
        s.key(c.scan).key(c.scan).call([] { EXPECT_EQ(env()->fields().NewElement.XInizio, 5472); });
        // With the answer 5, the select switch asks again and ends the edit; the scan switch then
        // only moves the highlight to 106.
        s.call([this] { nextDirection = 5; }).key(c.select).call([this] {
            EXPECT_EQ(chooserOpened, 2);
            EXPECT_EQ(S.ModifyButton, 0);
        });
        s.key(c.scan).call([] {
            EXPECT_EQ(env()->scanState().ScanPosition, 106);
            EXPECT_EQ(env()->fields().NewElement.XInizio, 5472);
        });
        s.run();
    }
}

// ---- What the canvas shows of the work in progress

TEST_F(EnvironmentTest, AFillOfTheActiveObjectShowsOnlyAsItsDiscOfRadiusFifty) {
    // Mode 3; a fill alone is put into the active object.
    open(3);
    // On the empty grey canvas a flood would colour everything; the object shows its disc alone.
    DrawingAction fill;
    fill.TipoAzione = KindFill;
    fill.XCentro = 3000;
    fill.YCentro = 4000;
    fill.ColLinea = colours::Blue;
    fill.ColZona = colours::Red;
    fill.FlagPienoVuoto = 2;
    S.ObjectMode = 1;
    S.ActiveObjectActionCount = 1;
    redim(S.ActiveObjectActions, 1);
    S.ActiveObjectActions[1] = fill;
    env()->TracciaElementoAttivo();
    // The point is pixel (200, 267); 50 units are 3.3 pixels across and down.
    const QRect disc(QPoint(196, 263), QPoint(203, 270));
    ASSERT_EQ(env()->canvas()->pixelColumn(3000), 200);
    ASSERT_EQ(env()->canvas()->pixelRow(4000), 267);
    // The outline in the line colour fills the disc's box and the zone colour one pixel inside it;
    // the persistent layer keeps the grey at the point.
    EXPECT_EQ(shownExtent(colours::Blue), disc);
    EXPECT_EQ(shownExtent(colours::Red), disc.adjusted(1, 1, -1, -1));
    EXPECT_EQ(env()->canvas()->persistentImage().pixel(env()->canvas()->pixelColumn(3000),
                                                        env()->canvas()->pixelRow(4000)),
              qRgb(192, 192, 192));
    // A line's handle dots are black discs of the same radius.
    S.ActiveObjectActions[1] = velpo::DrawingAction{};
    S.ActiveObjectActions[1].TipoAzione = KindLine;
    S.ActiveObjectActions[1].XInizio = 3000, S.ActiveObjectActions[1].YInizio = 4000;
    // A line of zero length at the same point shows its handle dot: a black disc of the same
    // extent.
    S.ActiveObjectActions[1].XFine = 3000, S.ActiveObjectActions[1].YFine = 4000;
    env()->TracciaElementoAttivo();
    EXPECT_EQ(shownExtent(colours::Black), disc);
    // Each record's dots come right after it: the fill that follows the line covers its dot.
    S.ActiveObjectActionCount = 2;
    // redimPreserve keeps the line in slot 1 while adding slot 2.
    redimPreserve(S.ActiveObjectActions, 2);
    ASSERT_EQ(S.ActiveObjectActions[1].TipoAzione, KindLine);
    S.ActiveObjectActions[2] = fill;
    // The fill drawn after the line covers the line's dot, so no black remains.
    env()->TracciaElementoAttivo();
    EXPECT_EQ(shownExtent(colours::Red), disc.adjusted(1, 1, -1, -1));
    EXPECT_EQ(shownExtent(colours::Black), QRect());
}

TEST_F(EnvironmentTest, PreviewsOfArcsAndEllipsesKeepTheirAspectAndAreDotted) {
    // Mode 3; the arc and ellipse previews are started by their commands, then their radii and
    // angles changed.
    open(3);
    struct Case {
        int index;
        float from, to;
        QRect (*expected)();
    };
    // Radii 2000 across and 3000 down around the centre (7072, 5000).
    const Case cases[] = {
        {104, 0, 0, [] { return pixelBox(5072, 2000, 9072, 8000); }},
        // A quarter from the right end up to the top.
        {102, 0, 1.5707964f, [] { return pixelBox(7072, 2000, 9072, 5000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        S.ElementButton = 0;
        env()->TastoDisegno_Click(c.index);
        DrawingAction& e = env()->fields().NewElement;
        e.ColLinea = colours::Blue;
        e.RaggioOriz = 2000;
        e.RaggioVert = 3000;
        e.RadIniz = c.from;
        e.RadFine = c.to;
        env()->TracciaElementoAttivo();
        const QRect shown = shownExtent(colours::Blue);
        const QRect expected = c.expected();
        // Each edge may differ by a pixel from the box's own conversion.
        EXPECT_NEAR(shown.left(), expected.left(), 1);
        EXPECT_NEAR(shown.right(), expected.right(), 1);
        EXPECT_NEAR(shown.top(), expected.top(), 1);
        EXPECT_NEAR(shown.bottom(), expected.bottom(), 1);
        // Dotted: along the outline's right end, the row through the centre holds ink but the
        // column of outline pixels has gaps.
        const QImage img = env()->canvas()->composedImage();
        int ink = 0, rows = 0;
        // Counts the rows of the outline's extent holding blue; a dotted outline leaves some rows
        // without ink, so the count stays below the number of rows.
        for (int y = shown.top(); y <= shown.bottom(); ++y, ++rows)
            for (int x = shown.left(); x <= shown.right(); ++x)
                if (fromArgb32(img.pixel(x, y)) == colours::Blue) {
                    ++ink;
                    break;
                }
        EXPECT_GT(ink, 0);
        EXPECT_LT(ink, rows);
        // The frame is hidden so the next case starts without it.
        env()->frame(c.index)->hide();
    }
}

TEST_F(EnvironmentTest, AnEditCommandTakesTheObjectsBoxAgainAfterAMoveEndedWithEnter) {
    // Mode 4; the selected line ends at 2000, the saved box's right edge.
    open(4);
    ASSERT_TRUE(selectOneLine());
    ASSERT_EQ(S.SavedBoundsMaxX, 2000);
    // Move 20 steps right with 113, end it with Enter on the highlighted command.
    env()->scanState().ScanPosition = 113;
    env()->HighlightCurrentButton();
    // 113 is started from the highlighted default button, so Enter on it ends the move.
    env()->TastoDisegno_Click(113);
    auto s = script();
    for (int i = 0; i < 20; ++i) s.key(Qt::Key_Right);
    s.enter().call([] {
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 2000);
        EXPECT_EQ(S.ActiveObjectActions[1].XFine, 3000);
    });
    s.run();
    // One step left of 111: the near edge moves a whole step away from the moved far corner.
    env()->scanState().ScanPosition = 111;
    env()->HighlightCurrentButton();
    env()->TastoDisegno_Click(111);
    script().key(Qt::Key_Left).run();
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 1950);
    EXPECT_EQ(S.ActiveObjectActions[1].XFine, 3000);
}

TEST_F(EnvironmentTest, ModeThreeEnterOnTheCommandGoesOnWithANewDirectionOrEndsAfterAPause) {
    // Mode 3 with the start of a line edited to the left.
    open(3);
    nextDirection = 1;  // left
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(105);
    env()->scanState().ScanPosition = 105;
    env()->HighlightCurrentButton();
    env()->frame(105)->setColour(colours::Red);
    auto x = [] { return env()->fields().NewElement.XInizio; };
    auto s = script();
    // One scan press steps left: 5572 - 50 = 5522.
    s.space().call([&] { EXPECT_EQ(x(), 5522); });
    // A new direction: the edit goes on, the scan switch now steps right.
    s.call([this] { nextDirection = 2; }).enter().call([&] {
        EXPECT_EQ(chooserOpened, 2);
        EXPECT_EQ(S.ModifyButton, 105);
        EXPECT_EQ(env()->frame(105)->colour(), colours::Red);
    });
    // Two presses now step right: 5522 + 2 × 50 = 5622.
    s.space().space().call([&] { EXPECT_EQ(x(), 5622); });
    // After a pause of the select switch the command's button ends the edit without asking.
    s.call([] { env()->fields().DirectionStepping = 0; }).call([] { env()->TastoDisegno_Click(105); }).call([&] {
        EXPECT_EQ(chooserOpened, 2);
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(S.ElementButton, 101);
        EXPECT_EQ(x(), 5622);
    });
    s.run();
}

// ---- The command table: one row per command

TEST_F(EnvironmentTest, EachCommandHasOneRowWithItsDescriptionPictureSectionAndHandler) {
    using enum CommandProvider;
    // The expected row of each command: its description, picture, error section and the provider
    // expected to fill its handler.
    struct Row {
        int index;
        const char* description;
        const char* picture;
        int section;
        CommandProvider provider;
    };
    const Row expected[] = {
        {101, "Primitiva Linea", "cmd-line", 1204, Environment},
        {102, "Primitiva Arco", "cmd-arc", 1206, Environment},
        {103, "Primitiva Rettangolo", "cmd-rectangle", 1208, Environment},
        {104, "Primitiva Ellisse", "cmd-ellipse", 1210, Environment},
        {105, "Modifica Inizio Linea", "cmd-line-start", 1212, Environment},
        {106, "Modifica Fine Linea", "cmd-line-end", 1214, Environment},
        {107, "Modifica Inizio Arco", "cmd-arc-start", 1216, Environment},
        {108, "Modifica Fine Arco", "cmd-arc-end", 1218, Environment},
        {109, "Ruota Intero Arco", "cmd-arc-rotate", 1220, Environment},
        {110, "Modifica Forma Ellisse o Arco", "cmd-ellipse-shape", 1222, Environment},
        {111, "Modifica Grandezza 1", "cmd-resize-1", 1224, Environment},
        {112, "Modifica Grandezza 2", "cmd-resize-2", 1226, Environment},
        {113, "Muove l'Elemento Attivo", "cmd-move", 1228, Environment},
        {114, "Colora Zona", "cmd-fill", 1230, Environment},
        {115, "Scelta Colore Zona", "cmd-fill-colour", 1232, ObjectCommands},
        {116, "Scelta Forme Piene o Vuote", "cmd-shapes-empty", 1234, ObjectCommands},
        {117, "Fissa le modifiche sul Disegno", "cmd-commit", 1202, Environment},
        {118, "Annulla Operazioni", "cmd-undo", 1240, Environment},
        {119, "Nuovo Disegno", "cmd-new", 1242, FileCommands},
        {120, "Seleziona un Oggetto", "cmd-select", 1244, Environment},
        {121, "Sceglie/Cambia l'Elemento Attivo", "cmd-pick-element", 1246, ElementCommands},
        {122, "Duplica l'Ultima Primitiva disegnata", "cmd-duplicate", 1248, ElementCommands},
        {123, "Ribalta l'Oggetto Attivo", "cmd-flip", 1250, ObjectCommands},
        {124, "Accesso ad Utilità e Settaggi", "cmd-tools", 1254, SettingsPanel},
        {125, "Disegna l'Ultimo Oggetto Attivo", "cmd-redraw-object", 1258, ElementCommands},
        {126, "Sceglie fra Copia o Sposta l'Oggetto Selezionato", "cmd-object-copy", 1260, ObjectCommands},
        {127, "Elimina Oggetto Selezionato", "cmd-delete", 1262, ObjectCommands},
        {128, "Scrittura Testi", "cmd-text", 1264, ElementCommands},
        {129, "Importa Immagine Da File", "cmd-picture", 1266, ElementCommands},
        {130, "Leggi Disegno", "cmd-open", 1268, LoadSaveCommands},
        {131, "Salva Disegno", "cmd-save", 1270, LoadSaveCommands},
        {132, "Stampa Disegno", "cmd-print", 1276, FileCommands},
        {133, "Chiudi l'Ambiente di Disegno", "cmd-close", 1278, Environment},
    };
    // registerWindows fills the handlers of every provider before the table is read.
    registerWindows();
    const std::span<const DrawingCommand> rows = drawingCommands();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const Row& e = expected[k];
        SCOPED_TRACE(e.index);
        // Each index must appear once in the table.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const DrawingCommand& r) { return r.index == e.index; }), 1);
        // The rows are in index order, so row k must be the k-th expected row, and drawingCommand
        // must return that very row.
        const DrawingCommand& r = rows[k];  // in index order: the buttons are made in this order
        EXPECT_EQ(r.index, e.index);
        EXPECT_EQ(drawingCommand(e.index), &r);
        EXPECT_STREQ(r.description, e.description);
        EXPECT_STREQ(r.picture, e.picture);
        // Pictures are looked up as :/pictures/<name>.svg, and the file must exist in the
        // resources.
        EXPECT_EQ(r.picturePath().toStdString(), std::string(":/pictures/") + e.picture + ".svg");
        EXPECT_TRUE(QFile::exists(r.picturePath()));
        EXPECT_EQ(r.section, e.section);
        EXPECT_EQ(int(r.provider), int(e.provider));
        EXPECT_TRUE(r.handler);
    }
    // Indexes outside 101 to 133 have no row.
    EXPECT_EQ(drawingCommand(100), nullptr);
    EXPECT_EQ(drawingCommand(134), nullptr);
    EXPECT_TRUE(commandsWithoutHandler().empty());

    // A click on an index that is no command only beeps, under the dispatcher's own section; so
    // does one on a row left without a handler, under the row's section.
    open(3);
    // An index with no row beeps under NoCommandSection, 1290.
    for (int index : {100, 134}) {
        SCOPED_TRACE(index);
        const int beeps = beepCount();
        env()->TastoDisegno_Click(index);
        EXPECT_EQ(S.ErrorSection, NoCommandSection);
        EXPECT_EQ(NoCommandSection, 1290);
        EXPECT_EQ(beepCount(), beeps + 1);
    }
    // A row without a handler beeps under its own section, 1262 for 127; registerWindows then
    // fills the row again for later tests.
    AmbienteDisegno::registerCommandBlock(127, nullptr);
    const int beeps = beepCount();
    env()->TastoDisegno_Click(127);
    EXPECT_EQ(S.ErrorSection, 1262);
    EXPECT_EQ(beepCount(), beeps + 1);
    registerWindows();
    EXPECT_TRUE(commandsWithoutHandler().empty());
}

// A provider fills exactly its own rows, and the start-up stops on a row left without a handler:
// a command is never lost, nor claimed twice.
TEST_F(EnvironmentTest, EachProviderFillsExactlyItsRowsAndTheStartUpStopsOnARowWithoutAHandler) {
    using enum CommandProvider;
    // The threadsafe style runs each death statement in a newly started process of the test
    // binary, so the parent's open windows do not interfere.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A handler that does nothing, to fill rows.
    const CommandHandler stub = [](AmbienteDisegno&) {};
    // FileCommands must provide both 119 and 132: leaving one out, adding another provider's row
    // such as 130, repeating 119 or providing a null handler each stops the program with a message
    // naming the command.
    EXPECT_DEATH(provideCommandHandlers(FileCommands, {{119, stub}}), "FileCommands provides no handler for command 132");
    EXPECT_DEATH(provideCommandHandlers(FileCommands, {{119, stub}, {132, stub}, {130, stub}}),
                 "FileCommands provides a handler for command 130");
    EXPECT_DEATH(provideCommandHandlers(FileCommands, {{119, stub}, {119, stub}}),
                 "FileCommands provides a handler for command 119");
    EXPECT_DEATH(provideCommandHandlers(FileCommands, {{119, stub}, {132, nullptr}}),
                 "FileCommands provides a handler for command 132");
    // Two handlers cleared, then the start-up check names both commands in one message.
    EXPECT_DEATH(
        {
            replaceCommandHandler(128, nullptr);
            replaceCommandHandler(130, nullptr);
            requireEveryCommandHandler();
        },
        "No handler was registered for drawing command 128, 130");
}

TEST_F(EnvironmentTest, BusyIsAnElementOrAnEditInProgressOrAnActiveObject) {
    struct Case {
        int modifyButton, elementButton, objectMode;
        bool editInProgress, busy;
    };
    // Only positive button values mean work in progress: -1 counts as none. ObjectMode 1 makes the
    // window busy without an edit in progress; ObjectMode 2 does not.
    const Case cases[] = {
        {0, 0, 0, false, false}, {113, 0, 0, true, true}, {0, 101, 0, true, true}, {114, 114, 0, true, true},
        {0, 0, 1, false, true},  {0, 0, 2, false, false}, {-1, -1, 0, false, false}, {113, 120, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifyButton << ' ' << c.elementButton << ' ' << c.objectMode);
        S.ModifyButton = i16(c.modifyButton);
        S.ElementButton = i16(c.elementButton);
        S.ObjectMode = i16(c.objectMode);
        EXPECT_EQ(editInProgress(), c.editInProgress);
        EXPECT_EQ(busy(), c.busy);
    }
}

// ---- The drawing environment's fixed tables: its commands (descriptions, pictures, places), the
// labels of its status row, the values it opens with, the error section of each command and
// its texts.

TEST_F(EnvironmentTestTables, EachCommandHasItsDescriptionPictureAndCaption) {
    // Mode 3, where the highlighted command is also the default button.
    open(3);
    const QString title = S.EnvironmentTitle;
    // The folder code 42 is padded to four digits in the title.
    ASSERT_EQ(title, "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Case   [ 0042 ] » ");
    for (const CommandRow& c : CommandRows) {
        SCOPED_TRACE(c.index);
        const QString d = QString::fromUtf8(c.description);
        EXPECT_EQ(env()->description(c.index), d);
        // 116 and 126 show the picture of their current choice, not a fixed one.
        if (c.index != 116 && c.index != 126) {
            // these two show the picture of their current choice
            EXPECT_EQ(env()->button(c.index)->picturePath(), QStringLiteral(":/pictures/%1.svg").arg(c.picture));
        }
        // Highlighting each command puts its description in the caption after the folder title and
        // in the info label, and shows its frame in green.
        env()->scanState().ScanPosition = c.index;
        env()->HighlightCurrentButton();
        EXPECT_EQ(env()->windowTitle(), title + "  #  COMANDO: « " + d + " »");
        EXPECT_EQ(env()->infoLabel()->text(), d);
        EXPECT_EQ(env()->frame(c.index)->colour(), colours::Green);
        EXPECT_TRUE(env()->frame(c.index)->isVisible());
        EXPECT_EQ(env()->defaultButton(), env()->button(c.index));  // mode 3 marks the highlighted button
    }
    // Indexes outside the ring have an empty description.
    EXPECT_EQ(env()->description(100), QString());
    EXPECT_EQ(env()->description(134), QString());
    // The opening shows the first choices of the two toggles.
    EXPECT_EQ(env()->button(116)->picturePath(), ":/pictures/cmd-shapes-empty.svg");
    EXPECT_EQ(env()->button(126)->picturePath(), ":/pictures/cmd-object-copy.svg");
    // The info label takes its larger letters with the first description shown.
    const QFont f = env()->infoLabel()->font();
    EXPECT_EQ(f.family(), "Liberation Serif");
    EXPECT_EQ(f.pixelSize(), 17);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
}

TEST_F(EnvironmentTestTables, HighlightShowsOnlyTheCurrentFrameAndTheElementCommand) {
    // Mode 1, where no button is marked as default.
    open(1);
    // An element is set and its frame shown, so the highlight can be seen to keep it.
    S.ElementButton = 104;
    env()->frame(104)->show();
    for (int pos : {101, 104, 133}) {
        SCOPED_TRACE(pos);
        env()->scanState().ScanPosition = pos;
        env()->HighlightCurrentButton();
        // Only the highlighted frame and the element's frame show; the element's frame is magenta
        // when the highlight is on it and blue otherwise.
        for (int i = 101; i <= 133; ++i) {
            const bool shown = i == pos || i == 104;
            EXPECT_EQ(env()->frame(i)->isVisible(), shown) << i;
        }
        EXPECT_EQ(env()->frame(104)->colour(), pos == 104 ? colours::Magenta : colours::Blue);
        if (pos != 104) {
            EXPECT_EQ(env()->frame(pos)->colour(), colours::Green);
        }
        EXPECT_EQ(env()->defaultButton(), nullptr);  // modes 1 and 2 mark no button
    }
    S.ElementButton = 0;
}

TEST_F(EnvironmentTestTables, ButtonsAndFramesStandInTheirPlaces) {
    open(3);
    struct Place {
        double left, top, width, height;
    };
    // The places of the buttons in twips: four element commands from 90 every 795 across, the
    // fourteen commands from 105 on from 3375 every 795, 119 alone at the top right, and the
    // commands from 120 down the right side every 750, 128 starting 15 twips further right.
    auto placeOf = [](int i) -> Place {
        if (i <= 104) return {90.0 + 795 * (i - 101), 75, 705, 660};
        if (i <= 118) return {3375.0 + 795 * (i - 105), 75, 705, 660};
        if (i == 119) return {14505, 75, 705, 525};
        return {i == 128 ? 14520.0 : 14505.0, 690.0 + 750 * (i - 120), 705, 660};
    };
    // A few places written out in pixels, 15 twips each.
    EXPECT_EQ(env()->button(101)->geometry(), QRect(6, 5, 47, 44));
    EXPECT_EQ(env()->button(104)->geometry(), QRect(165, 5, 47, 44));
    EXPECT_EQ(env()->button(105)->geometry(), QRect(225, 5, 47, 44));
    EXPECT_EQ(env()->button(118)->geometry(), QRect(914, 5, 47, 44));
    // 119 is 525 twips tall, 35 pixels; 133 is 13 places down, 690 + 13 × 750 = 10440 twips, row
    // 696.
    EXPECT_EQ(env()->button(119)->geometry(), QRect(967, 5, 47, 35));
    EXPECT_EQ(env()->button(120)->geometry(), QRect(967, 46, 47, 44));
    EXPECT_EQ(env()->button(128)->geometry(), QRect(968, 446, 47, 44));
    EXPECT_EQ(env()->button(133)->geometry(), QRect(967, 696, 47, 44));
    for (int i = 101; i <= 133; ++i) {
        SCOPED_TRACE(i);
        const Place p = placeOf(i);
        EXPECT_EQ(env()->button(i)->geometry(), twipsRect(p.left, p.top, p.width, p.height));
        // 128's frame starts at 14460 with the standard width, rather than at its button's left
        // edge minus 45.
        if (i == 128)
            EXPECT_EQ(env()->frame(i)->geometry(), twipsRect(14460, p.top - 45, 795, 750));
        else
            EXPECT_EQ(env()->frame(i)->geometry(), twipsRect(p.left - 45, p.top - 45, p.width + 90, p.height + 90));
        const QFont f = env()->button(i)->font();
        EXPECT_EQ(f.family(), "Liberation Sans");
        EXPECT_EQ(f.pixelSize(), i == 119 ? 15 : 17);
        EXPECT_TRUE(f.bold());
    }
    // The opening turns every frame green and shows only the highlighted one.
    for (int i = 101; i <= 133; ++i) {
        // After opening all frames are green and only 101's shows.
        EXPECT_EQ(env()->frame(i)->colour(), colours::Green) << i;
        EXPECT_EQ(env()->frame(i)->isVisible(), i == 101) << i;
    }
}

TEST_F(EnvironmentTestTables, WindowCanvasAndStatusRow) {
    // Mode 3; checks the window's size, background and font, the canvas, the status row and the
    // pointer.
    open(3);
    EXPECT_EQ(env()->windowTitle().left(1), "«");
    EXPECT_EQ(env()->clientRect().size(), QSize(1018, 743));
    EXPECT_EQ(env()->backColour(), 0x808080);
    EXPECT_EQ(env()->font().family(), "Liberation Sans");
    EXPECT_EQ(env()->font().pixelSize(), 17);
    EXPECT_TRUE(env()->font().bold());

    PictureSurface* canvas = env()->canvas();
    // The canvas is 943 by 667 pixels at (1, 52) and measures 14144 by 10000 units, the scale
    // every unit-to-pixel conversion in these tests uses.
    EXPECT_EQ(canvas->geometry(), QRect(1, 52, 943, 667));
    EXPECT_EQ(canvas->scaleWidth(), 14144);
    EXPECT_EQ(canvas->scaleHeight(), 10000);
    EXPECT_EQ(canvas->backColour(), colours::LightGrey);

    struct LabelRow {
        const char* what;
        Label* label;
        QRect place;
        VbColour fore, back;
        const char* family;
        int pixelSize;
        bool border;
        Qt::Alignment alignment;
    };
    // Each status-row label: its place, text and background colours, font when it has one, border
    // and alignment; the swatches show the opening's line and zone colours.
    const std::vector<LabelRow> rows{
        {"line swatch", env()->lineColourSwatch(), QRect(2, 720, 168, 23), colours::Black, colours::Black, nullptr, 0, false, {}},
        {"zone swatch", env()->zoneColourSwatch(), QRect(186, 720, 168, 23), colours::White, colours::White, nullptr, 0, false, {}},
        {"line caption", labelWithText("Colore Linea"), QRect(48, 720, 72, 15), colours::Black, colours::White,
         "Liberation Serif", 11, false, Qt::AlignCenter},
        {"zone caption", labelWithText("Colore Zona"), QRect(227, 720, 88, 15), colours::Black, colours::White,
         "Liberation Serif", 11, false, Qt::AlignCenter},
        {"drawing name", env()->drawingNameLabel(), QRect(363, 720, 318, 23), colours::Black, colours::LightGrey,
         "Liberation Serif", 11, true, Qt::AlignCenter},
        {"info", env()->infoLabel(), QRect(690, 720, 273, 23), colours::Black, 0xC0FFFF, "Liberation Serif", 17, true, {}},
        {"strip", labelAt(QRect(944, 52, 19, 667)), QRect(944, 52, 19, 667), colours::Black, colours::LightGrey, nullptr, 0,
         true, {}},
        {"divider", labelAt(QRect(217, 0, 3, 53)), QRect(217, 0, 3, 53), colours::White, colours::White, nullptr, 0, false, {}},
    };
    for (const LabelRow& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(r.label);
        EXPECT_EQ(r.label->geometry(), r.place);
        EXPECT_EQ(foreOf(r.label), r.fore);
        EXPECT_EQ(backOf(r.label), r.back);
        EXPECT_TRUE(r.label->autoFillBackground());
        EXPECT_EQ(r.label->frameShape() == QFrame::Box, r.border);
        if (r.family) {
            EXPECT_EQ(r.label->font().family(), r.family);
            EXPECT_EQ(r.label->font().pixelSize(), r.pixelSize);
            EXPECT_TRUE(r.label->font().bold());
        }
        if (r.alignment) {
            EXPECT_EQ(r.label->alignment(), r.alignment);
        }
    }
    EXPECT_EQ(env()->drawingNameLabel()->text(), QString());
    // The pointer: the arrow picture with its tip as the hot spot, on the window and the canvas.
    for (const QWidget* w : {static_cast<const QWidget*>(env()), static_cast<const QWidget*>(canvas)}) {
        EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(w->cursor().hotSpot(), QPoint(5, 3));
    }
    // The crosshair waits hidden at the top right of the canvas.
    EXPECT_FALSE(env()->crosshairVisible());
    // The hidden crosshair waits at (10575, 45), the top right of the canvas.
    EXPECT_EQ(env()->crosshairPlace(), QPointF(10575, 45));
}

TEST_F(EnvironmentTestTables, OpeningValues) {
    // Whatever the last drawing left behind, the opening sets its own values.
    S.ResizeFactorStep = 0.5f;
    S.AngleStep = 1;
    S.ObjectCopyOrMove = 2;
    S.PaperFormat = 2;
    S.MoveStepLevel = 5;
    S.MoveStep = 7;
    S.LineWidthLevel = 5;
    S.LineWidth = 9;
    S.LineColour = colours::Red;
    S.ZoneColour = colours::Red;
    S.BackgroundColour = colours::Red;
    S.FontName = "Arial";
    S.FontSize = 30;
    S.FontItalic = 1;
    S.FontBold = 1;
    S.TextLineSpacing = 99;
    S.ObjectMode = 1;
    S.ModifyButton = 113;
    S.ElementButton = 101;
    S.ActionCount = 3;
    redim(S.ActionList, 3);
    S.ActiveObjectActionCount = 2;
    redim(S.ActiveObjectActions, 2);
    // Mode 2, where the scan starts at 101 with no default button.
    open(2);
    const auto& f = env()->fields();
    // The conversion factor from degrees to radians is π / 180.
    EXPECT_DOUBLE_EQ(f.DegreeToRadian, 3.14159265 / 180);
    EXPECT_EQ(f.CanvasCentreX, 7072);
    EXPECT_EQ(f.CanvasCentreY, 5000);
    EXPECT_EQ(f.DefaultBoxLeft, 5572);
    EXPECT_EQ(f.DefaultBoxTop, 3500);
    EXPECT_EQ(f.DefaultBoxRight, 8572);
    EXPECT_EQ(f.DefaultBoxBottom, 6500);
    EXPECT_EQ(f.DefaultRadius, 2000);
    EXPECT_EQ(f.DefaultArcStart, 0);
    EXPECT_EQ(f.DefaultArcEnd, 2);
    EXPECT_FLOAT_EQ(f.FillPointX, 7072);
    EXPECT_FLOAT_EQ(f.FillPointY, 5000);
    EXPECT_EQ(f.ShapeFillFlag, 1);
    EXPECT_EQ(f.ReEditedAction, 0);
    EXPECT_EQ(f.Selection.SelectedActionCount, 0);
    // Emptied lists keep only slot 0, size 1.
    EXPECT_EQ(f.Selection.SelectedActionNumbers.size(), 1u);
    EXPECT_FLOAT_EQ(S.ResizeFactorStep, 0.025f);
    EXPECT_FLOAT_EQ(S.AngleStep, 0.02f);
    EXPECT_EQ(S.ObjectCopyOrMove, 1);
    EXPECT_EQ(S.PaperFormat, 1);
    EXPECT_EQ(S.MoveStepLevel, 2);
    EXPECT_EQ(S.MoveStep, 50);
    EXPECT_EQ(S.LineWidthLevel, 2);
    EXPECT_EQ(S.LineWidth, 2);
    EXPECT_EQ(S.LineColour, colours::Black);
    EXPECT_EQ(S.ZoneColour, colours::White);
    EXPECT_EQ(S.BackgroundColour, colours::LightGrey);
    EXPECT_EQ(S.FontName, "Times New Roman");
    EXPECT_EQ(S.FontSize, 12);
    EXPECT_EQ(S.FontItalic, 2);
    EXPECT_EQ(S.FontBold, 2);
    EXPECT_EQ(S.TextLineSpacing, 18);
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ActionCount, 0);
    EXPECT_EQ(S.ActionList.size(), 1u);
    EXPECT_EQ(S.ActiveObjectActionCount, 0);
    EXPECT_EQ(S.ActiveObjectActions.size(), 1u);
    EXPECT_EQ(foreOf(env()->lineColourSwatch()), colours::Black);
    EXPECT_EQ(backOf(env()->lineColourSwatch()), colours::Black);
    EXPECT_EQ(foreOf(env()->zoneColourSwatch()), colours::White);
    EXPECT_EQ(backOf(env()->zoneColourSwatch()), colours::White);
    EXPECT_EQ(env()->scanState().ScanPosition, 101);
    EXPECT_EQ(env()->defaultButton(), nullptr);
    // 1090 is the section the opening ends in when nothing fails.
    EXPECT_EQ(S.ErrorSection, 1090);  // the opening's normal end
}

TEST_F(EnvironmentTestTables, TitleAfterTheSettingsPanelStartsWithProgramma) {
    // The folder name is trimmed in the title, and its code padded with zeros to four digits; a
    // code of five digits keeps all five.
    S.ActiveFolderName = "  Mare  ";
    S.ActiveFolderCode = 123;
    // `true` adds "Programma " before the title, the form used after the settings panel.
    EXPECT_EQ(AmbienteDisegno::folderTitle(true),
              "Programma «VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Mare   [ 0123 ] » ");
    S.ActiveFolderCode = 12345;
    EXPECT_EQ(AmbienteDisegno::folderTitle(false),
              "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Mare   [ 12345 ] » ");
}

TEST_F(EnvironmentTestTables, EachCommandRunsUnderItsOwnErrorSection) {
    // Mode 3; every command is clicked once and the error section it leaves is compared.
    open(3);
    // The commands another layer provides: stand-ins that note the section they run under.
    int seen = 0;
    // The commands of other providers are replaced by blocks that record the section set when they
    // run, so the section must already be set before the block is called.
    for (int i : {115, 116, 119, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132})
        AmbienteDisegno::registerCommandBlock(i, [&seen](AmbienteDisegno&) { seen = S.ErrorSection; });
    struct Case {
        int index, section;
    };
    const Case cases[] = {
        {101, 1204}, {102, 1206}, {103, 1208}, {104, 1210}, {105, 1212}, {106, 1214}, {107, 1216},
        {108, 1218}, {109, 1220}, {110, 1222}, {111, 1224}, {112, 1226}, {113, 1228}, {114, 1230},
        {115, 1232}, {116, 1234}, {117, 1202}, {118, 1240}, {119, 1242}, {120, 1244}, {121, 1246},
        {122, 1248}, {123, 1250}, {124, 1254}, {125, 1258}, {126, 1260}, {127, 1262}, {128, 1264},
        {129, 1266}, {130, 1268}, {131, 1270}, {132, 1276}, {133, 1278},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        S.ElementButton = S.ModifyButton = S.ObjectMode = 0;
        S.ErrorSection = 0;
        seen = 0;
        // 133 opens its confirmation; Enter on the first choice, Annulla, keeps the window.
        if (c.index == 133) {
            auto s = script();
            s.call([] { env()->TastoDisegno_Click(133); }).enter();  // Annulla
            s.run();
            ASSERT_TRUE(env());
        } else {
            env()->TastoDisegno_Click(c.index);
        }
        EXPECT_EQ(S.ErrorSection, c.section);
        // Only the replaced commands record a section; the window's own ones leave `seen` at 0.
        const bool provided = c.index == 115 || c.index == 116 || c.index == 119 || (c.index >= 121 && c.index <= 132);
        EXPECT_EQ(seen, provided ? c.section : 0);
        // The element's frame is hidden so the next command starts clean.
        if (S.ElementButton > 0) env()->frame(S.ElementButton)->hide();
    }
    S.ElementButton = S.ModifyButton = 0;
    // The command's own button pressed again while it runs ends it under the dispatcher's section.
    S.ElementButton = 101;
    env()->TastoDisegno_Click(113);
    ASSERT_EQ(S.ModifyButton, 113);  // mode 3: the edit waits for the switches
    S.ErrorSection = 0;
    env()->TastoDisegno_Click(113);
    EXPECT_EQ(S.ErrorSection, 1200);
    EXPECT_EQ(S.ModifyButton, 0);
}

TEST_F(EnvironmentTestTables, TheFillAndTheSelectionRectangleStartWithTheirWholeRecords) {
    // Mode 4, with a line in the drawing so the fill is accepted.
    open(4);
    DrawingAction line;
    line.TipoAzione = KindLine;
    line.XFine = line.YFine = 10;
    redim(S.ActionList, 1);
    S.ActionList[1] = line;
    S.ActionCount = 1;
    // The fill takes the current line and zone colours; every other field is compared too.
    S.LineColour = 0x123456;
    S.ZoneColour = 0x654321;
    env()->TastoDisegno_Click(114);
    DrawingAction fill;
    fill.TipoAzione = KindFill;
    fill.ColLinea = 0x123456;
    fill.ColZona = 0x654321;
    fill.FlagPienoVuoto = 2;
    // The fill starts at the canvas centre (7072, 5000) with flag 2 and width 0.
    fill.XCentro = 7072;
    fill.YCentro = 5000;
    EXPECT_EQ(env()->fields().NewElement, fill);
    EXPECT_TRUE(env()->frame(114)->isVisible());
    EXPECT_EQ(env()->frame(114)->colour(), colours::Blue);
    // 118 drops the fill so 120 can start.
    env()->TastoDisegno_Click(118);  // dropped
    ASSERT_EQ(S.ElementButton, 0);

    env()->TastoDisegno_Click(120);
    DrawingAction box;
    box.TipoAzione = KindSelectionRectangle;
    // The selection rectangle is the default box, flag 2, width 1; it starts the move 113, so both
    // frames show, 120 blue and 113 red.
    box.XInizio = 5572, box.YInizio = 3500, box.XFine = 8572, box.YFine = 6500;
    box.FlagPienoVuoto = 2;
    box.SpessLinea = 1;
    EXPECT_EQ(env()->fields().NewElement, box);
    EXPECT_EQ(S.ModifyButton, 113);
    EXPECT_TRUE(env()->frame(120)->isVisible());
    EXPECT_EQ(env()->frame(120)->colour(), colours::Blue);
    EXPECT_TRUE(env()->frame(113)->isVisible());
    EXPECT_EQ(env()->frame(113)->colour(), colours::Red);
}

TEST_F(EnvironmentTestTables, KeysThatStepTheStartOfALineInEachMode) {
    struct Case {
        int mode, chosen;
        Qt::Key key;
        int dx, dy;
    };
    // For each mode, the key pressed and the step it should give to the start of a line:
    // directions 1 to 4 step by 50, while 0, 5 and keys without a role do nothing.
    const Case cases[] = {
        // Mode 3: the scan switch steps in the chosen direction; arrows step on their own.
        {3, 1, Qt::Key_Space, -50, 0},
        {3, 2, Qt::Key_Space, 50, 0},
        {3, 3, Qt::Key_Space, 0, -50},
        {3, 4, Qt::Key_Space, 0, 50},
        {3, 5, Qt::Key_Space, 0, 0},
        {3, 0, Qt::Key_Space, 0, 0},
        {3, 5, Qt::Key_Left, -50, 0},
        {3, 5, Qt::Key_Down, 0, 50},
        {3, 1, Qt::Key_Home, 0, 0},
        // Mode 4: the arrows.
        {4, 0, Qt::Key_Left, -50, 0},
        {4, 0, Qt::Key_Right, 50, 0},
        {4, 0, Qt::Key_Up, 0, -50},
        {4, 0, Qt::Key_Down, 0, 50},
        {4, 0, Qt::Key_Space, 0, 0},
        {4, 0, Qt::Key_PageUp, 0, 0},
        // Modes 1 and 2: an arrow steps at once besides the repetition; the scan switch does not.
        {1, 2, Qt::Key_Up, 0, -50},
        {1, 2, Qt::Key_Space, 0, 0},
        {2, 2, Qt::Key_Right, 50, 0},
        {2, 2, Qt::Key_Space, 0, 0},
    };
    // The window is reopened only when the mode changes; a new run needs its databases opened
    // again before opening.
    int openMode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " chosen " << c.chosen << " key " << c.key);
        if (c.mode != openMode) {
            if (openMode) {
                startAnotherRun();
                openDatabases();
            }
            open(c.mode);
            openMode = c.mode;
        }
        // Ends whatever edit the previous case left, so 101 and 105 start from nothing.
        env()->endEditInProgress();
        S.ElementButton = 0;
        env()->TastoDisegno_Click(101);
        direction = c.chosen;
        env()->TastoDisegno_Click(105);
        ASSERT_EQ(S.ModifyButton, 105);
        auto s = script();
        s.key(c.key);
        s.run();
        // Only the start moves; the end stays at (8572, 6500) and the edit remains running.
        EXPECT_EQ(env()->fields().NewElement.XInizio, 5572 + c.dx);
        EXPECT_EQ(env()->fields().NewElement.YInizio, 3500 + c.dy);
        EXPECT_EQ(env()->fields().NewElement.XFine, 8572);
        EXPECT_EQ(env()->fields().NewElement.YFine, 6500);
        EXPECT_EQ(env()->fields().NewElement.TipoAzione, KindLine);
        EXPECT_EQ(S.ModifyButton, 105);
    }
}

TEST_F(EnvironmentTestTables, TheRepetitionStepsInTheChosenDirectionEachPeriod) {
    open(1);
    // A latency of 700 ms: at 699 ms nothing has moved, at 700 one step, and 1400 ms later two
    // more, three steps in all; direction 0 never moves.
    useSwitches({.latencyMs = 700});
    struct Case {
        int chosen;
        int dx, dy;
    };
    const Case cases[] = {{1, -50, 0}, {2, 50, 0}, {3, 0, -50}, {4, 0, 50}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        env()->endEditInProgress();
        S.ElementButton = 0;
        env()->TastoDisegno_Click(101);
        direction = c.chosen;
        env()->TastoDisegno_Click(106);
        ASSERT_EQ(S.ModifyButton, 106);
        auto s = script();
        s.advance(699).call([] {
            EXPECT_EQ(env()->fields().NewElement.XFine, 8572);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6500);
        });
        s.advance(1).call([&] {
            EXPECT_EQ(env()->fields().NewElement.XFine, 8572 + c.dx);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6500 + c.dy);
        });
        s.advance(1400).call([&] {
            EXPECT_EQ(env()->fields().NewElement.XFine, 8572 + 3 * c.dx);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6500 + 3 * c.dy);
            EXPECT_EQ(env()->fields().NewElement.XInizio, 5572);
            EXPECT_EQ(env()->fields().NewElement.YInizio, 3500);
        });
        s.run();
    }
    // The last case's edit is ended so the repetition timer does not outlive the test.
    env()->endEditInProgress();
}

TEST_F(EnvironmentTestTables, CommittingTheObjectAppendsItAndAMoveRemovesWhatWasSelected) {
    // Mode 3; the same object is committed in copy mode and then in move mode.
    open(3);
    for (int copyOrMove : {1, 2}) {
        SCOPED_TRACE(copyOrMove == 1 ? "copy" : "move");
        DrawingAction spot;
        spot.TipoAzione = KindFill;
        spot.XCentro = spot.YCentro = 7000;
        spot.FlagPienoVuoto = 2;
        const DrawingAction a = lineAt(100, 100, 200, 200), b = lineAt(1000, 1000, 2000, 2000),
                            c = lineAt(5000, 5000, 6000, 6000);
        // Lines a, b and c and a fill; the box from (900, 900) to (2100, 2100) selects b alone.
        S.ActionList = {DrawingAction{}, a, b, c, spot};
        S.ActionCount = 4;
        ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, 900, 900, 2100, 2100));
        // The object is moved 50 to the right before the commit.
        S.ActiveObjectActions[1].XInizio += 50;
        S.ActiveObjectActions[1].XFine += 50;
        DrawingAction moved = b;
        moved.XInizio += 50, moved.XFine += 50;
        S.ObjectCopyOrMove = i16(copyOrMove);
        const std::int32_t code = S.UndoCode;
        env()->TastoDisegno_Click(117);
        DrawingAction marker = spot;
        // A move removes b from the list, keeps a and c, turns every fill into a marker with flag
        // 1, and appends the moved copy; a copy keeps the list and appends the copy.
        marker.FlagPienoVuoto = 1;  // a move takes every fill as its marker
        const ActionArray want = copyOrMove == 1 ? ActionArray{DrawingAction{}, a, b, c, spot, moved}
                                                 : ActionArray{DrawingAction{}, a, c, marker, moved};
        EXPECT_EQ(S.ActionCount, i32(want.size() - 1));
        EXPECT_EQ(S.ActionList, want);
        EXPECT_EQ(S.ObjectMode, 0);
        EXPECT_TRUE(systemMessages_.empty()) << systemMessages_.front().text.toStdString();
        EXPECT_EQ(S.UndoCode, code + 1);
        // The commit stores one snapshot holding exactly the new list.
        EXPECT_EQ(storedSnapshot(code + 1), want);
        // After a copy the selection still holds one action; after a move it is empty.
        EXPECT_EQ(env()->fields().Selection.SelectedActionCount, copyOrMove == 1 ? 1 : 0);
        EXPECT_EQ(env()->scanState().ScanPosition, 117);
        EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Fissa le modifiche sul Disegno »");
    }
}

TEST_F(EnvironmentTestTables, CommitEndsAMoveStillRunningOnTheElement) {
    // Mode 3 with the line's move still running.
    open(3);
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(113);
    ASSERT_EQ(S.ModifyButton, 113);
    ASSERT_TRUE(env()->frame(113)->isVisible());
    // The commit ends the move, hides its frame and returns it to green, and stores the line in
    // the default box.
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_FALSE(env()->frame(113)->isVisible());
    EXPECT_EQ(env()->frame(113)->colour(), colours::Green);
    EXPECT_EQ(S.ActionCount, 1);
    DrawingAction stored = lineAt(5572, 3500, 8572, 6500);
    // The committed line takes the opening's line width of 2 and white zone, unlike the preview.
    stored.SpessLinea = 2;  // the line width and zone colour of the opening
    stored.ColZona = colours::White;
    EXPECT_EQ(S.ActionList[1], stored);
    EXPECT_EQ(env()->scanState().ScanPosition, 117);
}

TEST_F(EnvironmentTestTables, NoElementIsAddedBeyondTheLast16BitNumber) {
    open(3);
    // 32767 actions, the largest 16-bit count, plus slot 0.
    S.ActionList.assign(32768, lineAt(1, 1, 2, 2));
    S.ActionCount = 32767;
    env()->TastoDisegno_Click(101);
    // The commit of one more line fails with an error under section 1490, and nothing is added or
    // stored.
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 6/1490")) << systemMessages_[0].text.toStdString();
    EXPECT_EQ(S.ActionCount, 32767);
    EXPECT_EQ(S.ActionList.size(), 32768u);
    EXPECT_EQ(S.UndoCode, 1000000);

    // The object part counts the actions it would add.
    systemMessages_.clear();
    S.ElementButton = 0;
    // With 32766 actions and an object of two, the copy would exceed the count; the error comes
    // under section 1202 and the count stays.
    S.ActionList.assign(32767, lineAt(1, 1, 2, 2));
    S.ActionCount = 32766;
    S.ObjectMode = 1;
    S.ActiveObjectActions = {DrawingAction{}, lineAt(3, 3, 4, 4), lineAt(5, 5, 6, 6)};
    S.ActiveObjectActionCount = 2;
    S.ObjectCopyOrMove = 1;
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 6/1202")) << systemMessages_[0].text.toStdString();
    EXPECT_EQ(S.ActionCount, 32766);
    EXPECT_EQ(S.UndoCode, 1000000);
}

TEST_F(EnvironmentTestTables, UndoAsksAndLoadsTheChosenSnapshotExactly) {
    // Mode 3; two commits store snapshots 1000001 and 1000002.
    open(3);
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    const ActionArray first = S.ActionList;
    env()->TastoDisegno_Click(103);
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ActionCount, 2);
    ASSERT_EQ(S.UndoCode, 1000002);
    // The timeline answers step 1; the confirmation asks with MessageKind 2 and Annulla, button 3,
    // first.
    toolDialogs().showUndoTimeline = [] { return 1; };
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(118); })
        .call([] {
            EXPECT_EQ(S.MessageText, "Recupero precedente Disegno?");
            EXPECT_EQ(S.MessageKind, 2);
            EXPECT_EQ(S.MessageDefaultButton, 3);
        })
        .space()
        .enter();
    s.run();
    // Step 1 loads snapshot 1000001 exactly, leaving the later one stored.
    EXPECT_EQ(S.UndoStep, 1);
    EXPECT_EQ(S.DrawingCodeToLoad, 1000001);
    EXPECT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ActionList, first);
    EXPECT_EQ(S.UndoCode, 1000002);  // the later snapshot stays
    // Without the timeline, undo beeps.
    toolDialogs().showUndoTimeline = nullptr;
    const int beeps = beepCount();
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ActionCount, 1);
    // Step 0: the empty drawing, its list emptied.
    toolDialogs().showUndoTimeline = [] { return 0; };
    // Step 0 empties the list to its slot 0 only.
    script().call([] { env()->TastoDisegno_Click(118); }).space().enter().run();
    EXPECT_EQ(S.ActionCount, 0);
    EXPECT_EQ(S.ActionList.size(), 1u);
    EXPECT_EQ(S.UndoCode, 1000002);
}

TEST_F(EnvironmentTestTables, CancelOfAnEditOnAnElementReturnsTheScanToTheEditCommand) {
    // Mode 3 with an arc and its shape edit 110, marked as a re-edit.
    open(3);
    env()->TastoDisegno_Click(102);
    env()->scanState().ScanPosition = 110;
    env()->HighlightCurrentButton();
    env()->TastoDisegno_Click(110);
    ASSERT_EQ(S.ModifyButton, 110);
    S.ReEditFlag = 1;
    env()->fields().ReEditedAction = 1;
    // 118 drops the element and the edit, clears the re-edit markers, and returns the scan to 110
    // with its frame green and default button; the arc's command frame hides.
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(env()->fields().ReEditedAction, 0);
    EXPECT_EQ(env()->scanState().ScanPosition, 110);
    EXPECT_EQ(env()->defaultButton(), env()->button(110));
    EXPECT_TRUE(env()->frame(110)->isVisible());
    EXPECT_EQ(env()->frame(110)->colour(), colours::Green);
    EXPECT_FALSE(env()->frame(102)->isVisible());  // the element's command gives way to the edit's
    EXPECT_FALSE(env()->canvas()->hasTemporary());
}

TEST_F(EnvironmentTestTables, CloseAsksWithItsWholeText) {
    // Mode 3; the confirmation's full text uses carriage returns between its lines.
    open(3);
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(133); })
        .call([] {
            EXPECT_EQ(S.MessageText,
                      "E' stata richiesta l'USCITA dal Disegno Attivo.\rATTENZIONE!\rTutte le modifiche finora "
                      "effettuate saranno\rPERSE se non sono state salvate!\rPremere «OK» per continuare o "
                      "«Annulla»\rper abbandonare!");
            EXPECT_EQ(S.MessageKind, 2);
            EXPECT_EQ(S.MessageDefaultButton, 3);
        })
        .enter();
    s.run();
    ASSERT_TRUE(env());
    EXPECT_EQ(S.ErrorSection, 1278);
}

TEST_F(EnvironmentTestTables, EndingAnObjectEditTakesTheObjectsNewBoxAsTheAnchor) {
    struct Case {
        int button;
        Qt::Key key;
        int minX, minY, maxX, maxY;
    };
    // Each case's key changes one edge of the box by a step of 50; 113 moves both edges.
    const Case cases[] = {
        {111, Qt::Key_Right, 1050, 1000, 2000, 2000},
        {111, Qt::Key_Up, 1000, 950, 2000, 2000},
        {112, Qt::Key_Right, 1000, 1000, 2050, 2000},
        {112, Qt::Key_Up, 1000, 1000, 2000, 1950},
        {113, Qt::Key_Right, 1050, 1000, 2050, 2000},
        {113, Qt::Key_Down, 1000, 1050, 2000, 2050},
    };
    // Mode 4; each case selects the line from (1000, 1000) to (2000, 2000) again.
    open(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " key " << c.key);
        S.ActionList = {DrawingAction{}, lineAt(1000, 1000, 2000, 2000)};
        S.ActionCount = 1;
        ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, 0, 0, 3000, 3000));
        // Cleared so no earlier refusal blocks the key.
        env()->fields().RefusedKeyCode = 0;
        env()->TastoDisegno_Click(c.button);
        ASSERT_EQ(S.ModifyButton, c.button);
        auto s = script();
        s.key(c.key);
        s.run();
        // The saved box does not follow the step while the edit runs.
        EXPECT_EQ(S.SavedBoundsMinX, 1000);  // not yet
        EXPECT_EQ(S.SavedBoundsMaxY, 2000);
        // Clicking the command again ends the edit, and the saved box becomes the object's new
        // box; the object steps stay at a tenth of 1000.
        env()->TastoDisegno_Click(c.button);  // the command again ends it
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(S.SavedBoundsMinX, c.minX);
        EXPECT_EQ(S.SavedBoundsMinY, c.minY);
        EXPECT_EQ(S.SavedBoundsMaxX, c.maxX);
        EXPECT_EQ(S.SavedBoundsMaxY, c.maxY);
        EXPECT_EQ(env()->fields().Selection.ObjectStepX, 100);
        EXPECT_EQ(env()->fields().Selection.ObjectStepY, 100);
        S.ObjectMode = 0;
    }
}

TEST_F(EnvironmentTestTables, ATextInProgressShowsItsLinesInsideADottedBlackFrame) {
    // Mode 3; a text record and its lines are set as the text command would leave them.
    open(3);
    DrawingAction t;
    t.TipoAzione = KindText;
    t.XInizio = 1500, t.YInizio = 1000, t.XFine = 9000, t.YFine = 4000;
    t.ColLinea = colours::Blue;
    t.NomeFont = "Arial";
    t.SizeFont = 20;
    t.Corsivo = 2;
    t.Grassetto = 2;
    S.TextLines = {QString(), QString("Ab") + QChar(13), QString("Cd") + QChar(13), QString("Ef")};
    // Only TextLineCount lines are drawn, so the third line stays out.
    S.TextLineCount = 2;  // the third line is not part of the text
    S.TextLineSpacing = 300;
    S.ElementButton = 128;
    env()->fields().NewElement = t;
    env()->TracciaElementoAttivo();
    PictureSurface* c = env()->canvas();
    const QImage shown = c->composedImage();
    // The frame starts at the text's top-left corner and ends at (9000, 3700), the bottom the
    // window draws for these lines.
    const QRect frame(QPoint(c->pixelColumn(1500), c->pixelRow(1000)), QPoint(c->pixelColumn(9000), c->pixelRow(3700)));
    EXPECT_EQ(extentOf(shown, colours::Black, shown.rect()), frame);
    // Dotted: about every other pixel of its top edge is black.
    int black = 0;
    // A dotted top edge is black in roughly every other pixel.
    for (int x = frame.left(); x <= frame.right(); ++x) black += fromArgb32(shown.pixel(x, frame.top())) == colours::Black;
    EXPECT_GT(black, frame.width() / 3);
    EXPECT_LT(black, frame.width() * 2 / 3);
    // Two lines of blue text from the frame's top-left corner, nothing of the third.
    EXPECT_EQ(rowsWith(shown, colours::Blue), 2);
    const QRect ink = extentOf(shown, colours::Blue, shown.rect());
    EXPECT_GE(ink.left(), frame.left());
    EXPECT_LT(ink.left(), frame.left() + 4);
    EXPECT_GE(ink.top(), frame.top());
    EXPECT_LT(ink.top(), frame.top() + 8);
    // The drawing itself is untouched.
    EXPECT_EQ(extentOf(c->persistentImage(), colours::Blue, shown.rect()), QRect());
    S.ElementButton = 0;
}

TEST_F(EnvironmentTestTables, ALongFolderNameGivesWayInTheCaptionAndTheCommandStaysWhole) {
    // The name is long enough that the caption cannot show the whole title.
    const QString name = QString("Cartella dei disegni della classe terza ").repeated(4).trimmed();
    S.ActiveFolderName = name;
    open(3);
    const QString head = "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « ";
    const QString tail = "   [ 0042 ] »   #  COMANDO: « Primitiva Linea »";
    ASSERT_EQ(env()->windowTitle(), head + name + tail);
    // The caption shortens the folder name, given by its start and length, so the command's part
    // stays whole.
    EXPECT_EQ(env()->captionImage(),
              Form::captionImage(env()->windowTitle(), env()->captionRect().size(), head.size(), name.size()));
    EXPECT_NE(env()->captionImage(), Form::captionImage(env()->windowTitle(), env()->captionRect().size()));
    const QImage img = snapshot(env(), "drawing-environment-long-folder");
    EXPECT_TRUE(test::captionHoldsWhole(img, env(), "  #  COMANDO: « Primitiva Linea »"));
    EXPECT_TRUE(test::captionHoldsWhole(img, env(), "[ 0042 ] »"));
}

TEST_F(EnvironmentTestTables, ARefusalStartsTheScanAgainOnlyInTheAutomaticModes) {
    // Each mode in a fresh run; a refusal restarts the scan in modes 1 and 2 only.
    for (int mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        if (mode > 1) {
            startAnotherRun();
            openDatabases();
        }
        open(mode);
        env()->StopScanning();
        ASSERT_EQ(env()->scanState().ScanRunning, 0);
        const int beeps = beepCount();
        // With no element, 105 has nothing to edit and refuses.
        env()->TastoDisegno_Click(105);  // nothing to edit
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(env()->scanState().ScanRunning, mode <= 2 ? 1 : 0);
    }
}

TEST_F(EnvironmentTestTables, WithoutTheDirectionChooserAnEditIsReportedAndEnds) {
    open(1);
    // Without a chooser the edit cannot start; the error is reported under section 1212, the edit
    // ends, the element stays and the scan restarts.
    toolDialogs().chooseDirection = nullptr;
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(105);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, "ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/1212)");
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ElementButton, 101);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
}

TEST_F(EnvironmentTestTables, AMouseClickOnTheWindowOnlyBeeps) {
    open(3);
    const int beeps = beepCount();
    // A left press at (500, 300) on the window only beeps and chooses nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 300), QPointF(500, 300), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(env(), &press);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ElementButton, 0);
}

TEST_F(EnvironmentTestTables, TheCrosshairIsAPictureOfSixteenHundredthsOfTheCanvasAroundItsPoint) {
    open(4);
    PictureBox* cross = nullptr;
    // The crosshair is found by its picture among the canvas's children.
    for (PictureBox* p : env()->canvas()->findChildren<PictureBox*>())
        if (p->picturePath() == ":/pictures/crosshair.svg") cross = p;
    ASSERT_TRUE(cross);
    // It is 32 pixels square and lets mouse events through to the canvas.
    EXPECT_EQ(cross->geometry(), QRect(705, 3, 32, 32));  // (10575, 45) in canvas units
    EXPECT_TRUE(cross->testAttribute(Qt::WA_TransparentForMouseEvents));
    DrawingAction line;
    line.TipoAzione = KindLine;
    S.ActionList = {DrawingAction{}, line};
    S.ActionCount = 1;
    // A fill moves it to (6842, 4770), the centre minus its offset; Right and Down move it by a
    // step each way.
    env()->TastoDisegno_Click(114);
    EXPECT_TRUE(cross->isVisible());
    EXPECT_EQ(cross->geometry(), QRect(456, 318, 32, 32));  // (6842, 4770)
    script().key(Qt::Key_Right).key(Qt::Key_Down).run();
    EXPECT_EQ(env()->crosshairPlace(), QPointF(6892, 4820));
    EXPECT_EQ(cross->geometry(), QRect(459, 321, 32, 32));
}

TEST_F(EnvironmentTestTables, TheSelectSwitchPausesTheRepetitionAndAsksAgainInModesOneAndTwo) {
    // Modes 1 and 2 each in a fresh run.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        if (mode > 1) {
            startAnotherRun();
            openDatabases();
        }
        chooserOpened = 0;
        useSwitches({.latencyMs = 1000});
        open(mode);
        env()->TastoDisegno_Click(101);
        direction = 2;
        env()->TastoDisegno_Click(106);
        ASSERT_EQ(chooserOpened, 1);
        auto s = script();
        // One period steps the end right to 8622; Enter pauses, asks again, and the answer 4 steps
        // YFine to 6550 while XFine stays.
        s.advance(1000).call([] { EXPECT_EQ(env()->fields().NewElement.XFine, 8622); });
        s.call([this] { direction = 4; }).enter().call([this] {
            EXPECT_EQ(chooserOpened, 2);
            EXPECT_EQ(S.ModifyButton, 106);
        });
        s.advance(1000).call([] {
            EXPECT_EQ(env()->fields().NewElement.XFine, 8622);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6550);
        });
        // The answer 5 ends the edit, its frame back to green and the scan running.
        s.call([this] { direction = 5; }).enter().call([this] {
            EXPECT_EQ(chooserOpened, 3);
            EXPECT_EQ(S.ModifyButton, 0);
            EXPECT_EQ(env()->frame(106)->colour(), colours::Green);
            EXPECT_EQ(env()->scanState().ScanRunning, 1);
        });
        s.run();
    }
}

TEST_F(EnvironmentTestTables, EachEditCommandAcceptsTheElementsItWorksOn) {
    open(4);
    // 0 is no element; 114 fill, 120 selection, 128 text and 129 picture.
    const int elements[] = {0, 101, 102, 103, 104, 114, 120, 128, 129};
    // The rule each case is checked against: the line edits need a line, the arc edits an arc, 110
    // an arc or ellipse, the size edits any shape with a box or an object, and the move any
    // element or an object.
    auto accepts = [](int button, int element, bool object) {
        switch (button) {
        case 105:
        case 106: return element == 101;
        case 107:
        case 108:
        case 109: return element == 102;
        case 110: return element == 102 || element == 104;
        case 111:
        case 112: return object || element == 102 || element == 103 || element == 104 || element == 120;
        default: return object || element != 0;  // 113
        }
    };
    for (int button = 105; button <= 113; ++button) {
        for (int element : elements) {
            for (bool object : {false, true}) {
                SCOPED_TRACE(testing::Message() << button << " on " << element << (object ? " with the object" : ""));
                S.ModifyButton = 0;
                S.ElementButton = i16(element);
                S.ObjectMode = object ? 1 : 0;
                const int beeps = beepCount();
                env()->TastoDisegno_Click(button);
                const bool accepted = accepts(button, element, object);
                EXPECT_EQ(S.ModifyButton, accepted ? button : 0);
                EXPECT_EQ(beepCount(), beeps + (accepted ? 0 : 1));
                if (accepted) {
                    EXPECT_EQ(env()->frame(button)->colour(), colours::Red);
                }
                env()->frame(button)->hide();
            }
        }
    }
    S.ModifyButton = S.ElementButton = S.ObjectMode = 0;
}

TEST_F(EnvironmentTestTables, AnActiveObjectsFillIsShownAsAOnePixelMarkerWhateverWidthTheCanvasWasLeftWith) {
    // Mode 3; an active fill is drawn after the canvas was left with width 1 and width 6.
    open(3);
    PictureSurface* c = env()->canvas();
    DrawingAction fill;
    fill.TipoAzione = KindFill;
    fill.XCentro = 6000, fill.YCentro = 4500;
    fill.ColLinea = colours::Blue;
    fill.ColZona = colours::Red;
    fill.FlagPienoVuoto = 1;
    S.ObjectMode = 1;
    S.ActiveObjectActions = {DrawingAction{}, fill};
    S.ActiveObjectActionCount = 1;
    for (int width : {1, 6}) {
        SCOPED_TRACE(width);
        c->setDrawWidth(width);  // as the last element drawn left it
        env()->TracciaElementoAttivo();
        const QImage shown = c->composedImage();
        // A disc of 3.3 pixels round the point's pixel, its outline one pixel wide.
        const QRect disc(QPoint(c->pixelColumn(6000) - 4, c->pixelRow(4500) - 4),
                         QPoint(c->pixelColumn(6000) + 3, c->pixelRow(4500) + 3));
        EXPECT_EQ(extentOf(shown, colours::Blue, shown.rect()), disc);
        EXPECT_EQ(extentOf(shown, colours::Red, shown.rect()), disc.adjusted(1, 1, -1, -1));
    }
}

// ---- What the drawing environment stores and draws that its window's look does not show: every
// field of each kind of element as committed and as read back from its stored rows, the
// window's scratch values where they reach a step, and the canvas settings each drawing call
// takes for itself, whatever an earlier drawing left on the canvas.

TEST_F(EnvironmentTestRecords, EachKindOfElementStoresEveryFieldAndReadsBackTheSame) {
    // The colours and width every new element takes.
    S.LineColour = 0x112233;
    S.ZoneColour = 0x445566;
    S.LineWidth = 3;
    // A text and a picture as their commands leave them, committed by 117 as they are.
    DrawingAction text = record(KindText, 1000, 1200, 3000, 1800, 0, 1, 0, 0, 0, 0, 0);
    text.ColZona = 0;
    text.InterlineaTesto = 18;
    text.Testo = QString("Ab") + QChar(13) + "Cd";
    text.NomeFont = "Arial";
    text.SizeFont = 14;
    text.Corsivo = 1;
    text.Grassetto = 2;
    DrawingAction picture = record(KindImage, 4000, 4200, 4500, 4700, 0, 1, 0, 0, 0, 0, 0);
    picture.ColLinea = picture.ColZona = 0;
    picture.NomeFileImmagine = "nessuna.bmp";
    S.TextLines = {QString(), QString("Ab") + QChar(13), QString("Cd")};
    S.TextLineCount = 2;

    const std::vector<DrawingAction> expected = {
        record(KindLine, 5572, 3500, 8572, 6500, 0, 3, 0, 0, 0, 0, 0),
        record(KindArc, 0, 0, 0, 0, 0, 3, 7072, 5000, 0, 2, 2000),
        record(KindRectangle, 5572, 3500, 8572, 6500, 1, 3, 0, 0, 0, 0, 0),
        record(KindEllipse, 0, 0, 0, 0, 1, 3, 7072, 5000, 0, 0, 2000),
        // A fill keeps the line width it started with: none.
        record(KindFill, 0, 0, 0, 0, 2, 0, 7072, 5000, 0, 0, 0),
        text,
        picture,
    };
    // Each element command starts its element and 117 commits it.
    for (int command : {101, 102, 103, 104, 114}) {
        env()->TastoDisegno_Click(command);
        ASSERT_EQ(S.ElementButton, command);
        env()->TastoDisegno_Click(117);
        ASSERT_EQ(S.ElementButton, 0);
    }
    for (const DrawingAction& a : {text, picture}) {
        // The element command is set by hand for text and picture, with their record placed as
        // NewElement.
        S.ElementButton = a.TipoAzione == KindText ? 128 : 129;
        env()->fields().NewElement = a;
        env()->TastoDisegno_Click(117);
        ASSERT_EQ(S.ElementButton, 0);
    }
    ASSERT_EQ(S.ActionCount, 7);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(S.ActionList[i], expected[std::size_t(i - 1)]) << i;
    // The last snapshot's rows give every field back.
    S.DrawingCodeToLoad = S.UndoCode;
    LoadDrawingActions();
    ASSERT_EQ(S.LoadedActionCount, 7);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(S.LoadedActions[i], expected[std::size_t(i - 1)]) << i;
}

TEST_F(EnvironmentTestRecords, TheFirstObjectStepInEachDirectionIsTaken) {
    // No step has been refused yet: the remembered key is none, so no first key is refused. The
    // line is its own box, 1000 by 1000, so each free end moves by the whole step of 50.
    struct Case {
        // Each case moves one end, or both for 113, by one step in one direction.
        int command, key;
        std::int32_t x1, y1, x2, y2;
    };
    const Case cases[] = {
        {111, Qt::Key_Left, 5950, 4000, 7000, 5000},  {111, Qt::Key_Right, 6050, 4000, 7000, 5000},
        {111, Qt::Key_Up, 6000, 3950, 7000, 5000},    {111, Qt::Key_Down, 6000, 4050, 7000, 5000},
        {112, Qt::Key_Left, 6000, 4000, 6950, 5000},  {112, Qt::Key_Right, 6000, 4000, 7050, 5000},
        {112, Qt::Key_Up, 6000, 4000, 7000, 4950},    {112, Qt::Key_Down, 6000, 4000, 7000, 5050},
        {113, Qt::Key_Left, 5950, 4000, 6950, 5000},  {113, Qt::Key_Right, 6050, 4000, 7050, 5000},
        {113, Qt::Key_Up, 6000, 3950, 7000, 4950},    {113, Qt::Key_Down, 6000, 4050, 7000, 5050},
    };
    for (const Case& c : cases) {
        const int command = c.command, key = c.key;
        SCOPED_TRACE(command);
        SCOPED_TRACE(key);
        // A fresh run per case, so no refusal or object is left from the previous one.
        startAnotherRun();
        openDatabases();
        S.ActiveFolderCode = 1;
        S.OperatingMode = 4;
        openEnvironment();
        ASSERT_EQ(env()->fields().RefusedKeyCode, 0);
        DrawingAction line = record(KindLine, 6000, 4000, 7000, 5000, 0, 1, 0, 0, 0, 0, 0);
        redim(S.ActionList, 1);
        S.ActionList[1] = line;
        S.ActionCount = 1;
        // 120 and 117 select the line as the active object.
        env()->TastoDisegno_Click(120);
        env()->TastoDisegno_Click(117);
        ASSERT_EQ(S.ObjectMode, 1);
        env()->TastoDisegno_Click(command);
        ASSERT_EQ(S.ModifyButton, command);
        ASSERT_EQ(S.MoveStep, 50);
        ASSERT_EQ(S.ActiveObjectActions[1], line);
        const int beeps = velpo::beepCount();
        script().key(key).run();
        // The first key is taken, without a beep, and leaves the refused code at 0.
        EXPECT_EQ(velpo::beepCount(), beeps);
        EXPECT_EQ(S.ActiveObjectActions[1], record(KindLine, c.x1, c.y1, c.x2, c.y2, 0, 1, 0, 0, 0, 0, 0));
        EXPECT_EQ(env()->fields().RefusedKeyCode, 0);
    }
}

TEST_F(EnvironmentTestRecords, APreviewIsADottedThinOutlineInItsLineColourWhateverTheCanvasWasLeftWith) {
    // Each shape is drawn as a preview after a clean canvas and after each leftover setting, and
    // the images must match.
    for (const DrawingAction& shape : Shapes) {
        SCOPED_TRACE(shape.TipoAzione);
        DrawingAction a = shape;
        a.ColLinea = colours::Blue;
        a.ColZona = colours::Green;
        // The element command for each kind is 100 plus its kind, except the selection rectangle's
        // 120.
        S.ElementButton = a.TipoAzione == KindSelectionRectangle ? 120 : 100 + a.TipoAzione;
        env()->fields().NewElement = a;
        const QImage clean = shown([](PictureSurface&) {});
        // Only the outline's own colour, never the zone's: the inside stays as it was.
        const int ink = pixelsOf(clean, colours::Blue);
        // Only the line colour appears; the zone colour never does, and every other pixel is grey.
        EXPECT_GT(ink, 20);
        EXPECT_EQ(pixelsOf(clean, colours::Green), 0);
        EXPECT_EQ(pixelsOf(clean, colours::Blue) + pixelsOf(clean, colours::LightGrey), clean.width() * clean.height());
        for (const Leftover& l : Leftovers) {
            SCOPED_TRACE(l.name);
            EXPECT_EQ(shown(l.apply), clean);
        }
    }
    // Dotted and one pixel wide: a level line is about every other pixel of one row.
    S.ElementButton = 101;
    env()->fields().NewElement = Shapes[0];
    env()->fields().NewElement.ColLinea = colours::Blue;
    const QImage line = shown([](PictureSurface&) {});
    PictureSurface& c = *env()->canvas();
    const int row = c.pixelRow(5000);
    const int from = c.pixelColumn(2000), to = c.pixelColumn(8000);
    int onRow = 0;
    for (int x = from; x <= to; ++x) onRow += velpo::test::pixelAt(line, x, row) == colours::Blue;
    EXPECT_EQ(pixelsOf(line, colours::Blue), onRow);
    EXPECT_GT(onRow, (to - from) / 3);
    EXPECT_LT(onRow, (to - from) * 2 / 3);
}

TEST_F(EnvironmentTestRecords, AnActiveObjectLooksTheSameWhateverTheCanvasWasLeftWith) {
    // A text, a picture and a fill are added to the shapes without the selection rectangle.
    DrawingAction text = record(KindText, 3000, 3000, 6000, 4000, 0, 1, 0, 0, 0, 0, 0);
    text.Testo = "";
    text.NomeFont = "Arial";
    text.SizeFont = 12;
    DrawingAction picture = record(KindImage, 8000, 3000, 10000, 5000, 0, 1, 0, 0, 0, 0, 0);
    picture.NomeFileImmagine = "nessuna.bmp";
    DrawingAction fill = record(KindFill, 0, 0, 0, 0, 2, 0, 9000, 8000, 0, 0, 0);
    std::vector<DrawingAction> objects(std::begin(Shapes), std::end(Shapes) - 1);
    objects.push_back(text);
    objects.push_back(picture);
    objects.push_back(fill);
    for (const DrawingAction& a : objects) {
        SCOPED_TRACE(a.TipoAzione);
        S.ElementButton = 0;
        S.ObjectMode = 1;
        S.ActiveObjectActionCount = 1;
        redim(S.ActiveObjectActions, 1);
        S.ActiveObjectActions[1] = a;
        const QImage clean = shown([](PictureSurface&) {});
        // Each object shows some black or zone colour, and the same image after every leftover.
        EXPECT_GT(pixelsOf(clean, colours::Black) + pixelsOf(clean, 0x445566), 20);
        for (const Leftover& l : Leftovers) {
            SCOPED_TRACE(l.name);
            EXPECT_EQ(shown(l.apply), clean);
        }
    }
}

TEST_F(EnvironmentTestRecords, ACommittedElementIsDrawnTheSameWhateverTheCanvasWasLeftWith) {
    // The colours and width the committed elements take.
    S.LineColour = colours::Blue;
    S.ZoneColour = colours::Green;
    S.LineWidth = 3;
    std::vector<DrawingAction> elements;
    for (const DrawingAction& s : Shapes)
        if (s.TipoAzione != KindSelectionRectangle) elements.push_back(s);
    elements.push_back(record(KindFill, 0, 0, 0, 0, 2, 0, 4000, 4000, 0, 0, 0));
    for (int shapeFill : {1, 2})
    for (const DrawingAction& a : elements) {
        SCOPED_TRACE(a.TipoAzione);
        SCOPED_TRACE(shapeFill);
        // Each commit starts from a cleared canvas with a blue rectangle drawn persistently to
        // flood inside.
        auto commitOn = [&](const std::function<void(PictureSurface&)>& before) {
            PictureSurface& c = *env()->canvas();
            c.clearPicture();
            // A rectangle to flood inside.
            DrawingAction frame = record(KindRectangle, 2000, 2000, 6000, 6000, 2, 1, 0, 0, 0, 0, 0);
            frame.ColLinea = colours::Blue;
            {
                // Persistent only for the frame, so the state before the commit is set on the
                // normal layer.
                c.setPersistent(true);
                drawAction(c, frame);
                c.setPersistent(false);
            }
            cleanCanvas(c);
            before(c);
            DrawingAction e = a;
            commitNewElementDrawing(c, e, shapeFill);
            return c.persistentImage();
        };
        const QImage clean = commitOn([](PictureSurface&) {});
        EXPECT_GT(pixelsOf(clean, colours::Blue), 20);
        // Filled: the rectangles and ellipses of the filled setting, and the fill.
        const bool filled = a.TipoAzione == KindFill || (shapeFill == 2 && a.TipoAzione != KindLine && a.TipoAzione != KindArc);
        EXPECT_EQ(pixelsOf(clean, colours::Green) > 1000, filled);
        for (const Leftover& l : Leftovers) {
            SCOPED_TRACE(l.name);
            // Each leftover must give the same persistent image.
            EXPECT_EQ(commitOn(l.apply), clean);
        }
    }
}

TEST_F(EnvironmentTestRecords, TheFillCrosshairShowsOnlyWhileAFillIsInProgress) {
    struct Case {
        const char* name;
        std::vector<int> commands;  // 0: one step down
        bool visible;
        QPointF place;
    };
    // The crosshair's place for a fill at the centre: the point minus the offset on both axes.
    const QPointF centre(7072 - AmbienteDisegno::CrosshairOffset, 5000 - AmbienteDisegno::CrosshairOffset);
    // Each case's commands; 0 is one Down step. Only a fill still in progress shows the crosshair;
    // after a committed stepped fill, the next fill starts one step lower.
    const Case cases[] = {
        {"opened", {}, false, QPointF(10575, 45)},
        {"fill", {114}, true, centre},
        {"fill stepped down", {114, 0}, true, centre + QPointF(0, 50)},
        {"fill cancelled", {114, 118}, false, centre},
        {"fill committed", {114, 117}, false, centre},
        {"fill stepped and committed, then the next fill", {114, 0, 117, 114}, true, centre + QPointF(0, 50)},
        {"line", {101}, false, QPointF(10575, 45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run per case, in mode 4 with one line.
        startAnotherRun();
        openDatabases();
        S.ActiveFolderCode = 1;
        S.OperatingMode = 4;
        openEnvironment();
        DrawingAction line = record(KindLine, 6000, 4000, 7000, 5000, 0, 1, 0, 0, 0, 0, 0);
        redim(S.ActionList, 1);
        S.ActionList[1] = line;
        S.ActionCount = 1;
        for (int command : c.commands) {
            if (command == 0) script().key(Qt::Key_Down).run();
            else env()->TastoDisegno_Click(command);
        }
        EXPECT_EQ(env()->crosshairVisible(), c.visible);
        EXPECT_EQ(env()->crosshairPlace(), c.place);
        // A visible crosshair goes with the fill's edit 114 running.
        if (c.visible) EXPECT_EQ(S.ModifyButton, 114);
        else EXPECT_EQ(S.ModifyButton, 0);
    }
}

// ---- The drawing environment control by control, in the states a user meets it in: opened in each
// mode, the highlight at each command of its ring, each kind of element and each edit command in
// progress, an active object, after a cancel and after an undo. Held against the inventories
// kept in tests/golden/drawing.

TEST_F(EnvironmentTestInventory, OpenedInEachMode) {
    // Each mode in a fresh run, compared to its own inventory.
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        reopen(mode);
        EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/open-mode%1").arg(mode)));
    }
}

TEST_F(EnvironmentTestInventory, TheHighlightAtEachCommandOfTheRing) {
    struct Ring {
        int mode;
        int first;
        int key;  // 0: the scan steps by itself
    };
    // Mode 1 steps by time, mode 3 by the space key, mode 4 by Right from 119; each walks all 33
    // commands.
    for (const Ring r : {Ring{1, 101, 0}, Ring{3, 101, Qt::Key_Space}, Ring{4, 119, Qt::Key_Right}}) {
        SCOPED_TRACE(r.mode);
        reopen(r.mode);
        auto s = script();
        for (int step = 0; step < 33; ++step) {
            // The expected position wraps round the ring: from 119 in mode 4, step 15 is 101 + (18
            // + 15) % 33 = 101.
            const int expected = 101 + (r.first - 101 + step) % 33;
            s.call([r, expected] {
                ASSERT_EQ(env()->scanState().ScanPosition, expected);
                EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/ring-mode%1-at-%2").arg(r.mode).arg(expected)));
            });
            if (r.key) s.key(r.key);
            else s.advance(1000);
        }
        s.run();
    }
}

TEST_F(EnvironmentTestInventory, ElementsAndEditCommandsInProgress) {
    struct State {
        const char* name;
        bool drawing;  // a committed line on the canvas first
        std::vector<int> commands;
        bool coloured = false;  // red lines, green zones and filled shapes, as the tools leave them
        int mode = 3;
    };
    // Each state is a list of commands chosen in order; a negative value moves the scan to that
    // command without choosing it.
    const State states[] = {
        {"line-in-progress", false, {101}},
        {"line-in-progress-scan-at-102", false, {101, -102}},
        {"line-in-progress-scan-back-at-101", false, {101, -102, -101}},
        {"arc-in-progress", false, {102}},
        {"rectangle-in-progress", false, {103}},
        {"ellipse-in-progress", false, {104}},
        {"fill-in-progress", true, {114}},
        {"text-in-progress", false, {128}},
        {"picture-in-progress", false, {129}},
        {"selection-rectangle-in-progress", true, {120}},
        {"edit-105-on-line", false, {101, 105}},
        {"edit-106-on-line", false, {101, 106}},
        {"edit-107-on-arc", false, {102, 107}},
        {"edit-108-on-arc", false, {102, 108}},
        {"edit-109-on-arc", false, {102, 109}},
        {"edit-110-on-ellipse", false, {104, 110}},
        {"edit-111-on-rectangle", false, {103, 111}},
        {"edit-112-on-rectangle", false, {103, 112}},
        {"edit-113-on-line", false, {101, 113}},
        {"edit-113-ended", false, {101, 113, 113}},
        {"line-committed", false, {101, 117}},
        {"line-cancelled", false, {101, 118}},
        {"edit-105-cancelled", false, {101, 105, 118}},
        {"object-active", true, {120, 117}},
        {"object-active-edit-113", true, {120, 117, 113}},
        {"object-active-edit-111", true, {120, 117, 111}},
        {"object-committed", true, {120, 117, 117}},
        {"object-hidden-by-cancel", true, {120, 117, 118}},
        {"fill-cancelled", true, {114, 118}},
        {"selection-rectangle-cancelled", true, {120, 118}},
        {"text-cancelled", false, {128, 118}},
        {"fill-in-progress-coloured", true, {114}, true},
        {"filled-rectangle-committed-coloured", false, {103, 117}, true},
        {"filled-ellipse-in-progress-coloured", false, {104}, true},
        {"mode1-line-in-progress", false, {101}, false, 1},
        {"mode1-edit-105-on-line", false, {101, 105}, false, 1},
        {"mode1-fill-in-progress", true, {114}, false, 1},
        {"mode1-selection-rectangle-in-progress", true, {120}, false, 1},
        {"mode1-object-active", true, {120, 117}, false, 1},
        {"mode2-edit-113-on-line", false, {101, 113}, false, 2},
        {"mode4-line-in-progress", false, {101}, false, 4},
        {"mode4-edit-105-on-line", false, {101, 105}, false, 4},
        {"mode4-fill-in-progress", true, {114}, false, 4},
        {"mode4-object-active-edit-112", true, {120, 117, 112}, false, 4},
    };
    for (const State& st : states) {
        SCOPED_TRACE(st.name);
        // Fresh run, then the text and picture blocks registered for this window.
        reopen(st.mode);
        standInElement(128, KindText);
        standInElement(129, KindImage);
        if (st.drawing) oneLine();
        // The colours and filled shapes as the tools would leave them, swatches included.
        if (st.coloured) {
            S.LineColour = colours::Red;
            env()->lineColourSwatch()->setColours(colours::Red, colours::Red);
            S.ZoneColour = colours::Green;
            env()->zoneColourSwatch()->setColours(colours::Green, colours::Green);
            env()->fields().ShapeFillFlag = 2;
        }
        for (int c : st.commands) {
            if (c > 0) {
                choose(c);
            } else {
                // The scan moves on without a choice.
                env()->scanState().ScanPosition = i16(-c);
                env()->HighlightCurrentButton();
            }
        }
        // The whole window is compared control by control with the named inventory.
        EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/%1").arg(QString::fromLatin1(st.name))));
    }
}

TEST_F(EnvironmentTestInventory, AfterAnUndoToAnEarlierDrawing) {
    // Mode 3; two commits, then undo to step 1.
    open(3);
    choose(101);
    choose(117);
    choose(103);
    choose(117);
    ASSERT_EQ(S.ActionCount, 2);
    toolDialogs().showUndoTimeline = [] { return 1; };
    auto s = script();
    s.call([] { choose(118); }).space().enter();
    s.run();
    ASSERT_EQ(S.ActionCount, 1);
    EXPECT_TRUE(matchesGolden(env(), "drawing/after-undo"));
    // Back to the empty drawing: the name of the drawing that was loaded goes too.
    S.ActiveDrawingName = "Casa";
    env()->drawingNameLabel()->setText("Casa");
    toolDialogs().showUndoTimeline = [] { return 0; };
    script().call([] { choose(118); }).space().enter().run();
    ASSERT_EQ(S.ActionCount, 0);
    EXPECT_TRUE(matchesGolden(env(), "drawing/after-undo-to-empty"));
}

TEST_F(EnvironmentTestInventory, AnEditEndedByChiudiInTheAutomaticModes) {
    // Modes 1 and 2, each in a fresh run.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        reopen(mode);
        choose(101);
        choose(105);
        ASSERT_EQ(S.ModifyButton, 105);
        // The chooser answers left while the edit repeats, then 5 to end it.
        int direction = 1;
        toolDialogs().chooseDirection = [&direction] {
            S.ChosenDirection = i16(direction);
            return direction;
        };
        auto s = script();
        // The inventory is taken while repeating, after Chiudi ends the edit, and after the scan
        // has moved on for one period.
        s.advance(1000)
            .call([mode] { EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/mode%1-edit-105-repeating").arg(mode))); })
            .call([&direction] { direction = 5; })
            .enter()
            .call([mode] {
                ASSERT_EQ(S.ModifyButton, 0);
                EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/mode%1-edit-105-ended-by-chiudi").arg(mode)));
            })
            .advance(1000)
            .call([mode] {
                EXPECT_TRUE(matchesGolden(env(), QStringLiteral("drawing/mode%1-edit-105-ended-scan-moved-on").arg(mode)));
            });
        s.run();
    }
}
