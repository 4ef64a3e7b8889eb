// What the drawing environment stores and draws that its window's look does not show: every
// field of each kind of element as committed and as read back from its stored rows, the
// window's scratch values where they reach a step, and the canvas settings each drawing call
// takes for itself, whatever an earlier drawing left on the canvas.
#include "drawing/AmbienteDisegno.h"
#include "drawing/Rendering.h"
#include "drawing/ToolDialogs.h"
#include "archive/ActionStore.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <functional>
#include <vector>

using namespace velpo;

namespace {
// Looked up on every call, never stored, so each use reaches the window of the current opening.
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

// Every record has line colour 0x112233 and zone colour 0x445566, so a lost or swapped colour
// shows in the comparisons. A single radius fills both RaggioVert and RaggioOriz.
DrawingAction record(std::int32_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::int32_t flag, std::int32_t width, float cx, float cy, float r0, float r1, float radius) {
    DrawingAction a;
    a.TipoAzione = kind;
    a.XInizio = x1, a.YInizio = y1, a.XFine = x2, a.YFine = y2;
    a.ColLinea = 0x112233;
    a.ColZona = 0x445566;
    a.FlagPienoVuoto = flag;
    a.SpessLinea = width;
    a.XCentro = cx, a.YCentro = cy;
    a.RadIniz = r0, a.RadFine = r1;
    a.RaggioVert = a.RaggioOriz = radius;
    return a;
}

// What an earlier drawing may have left on the canvas.
struct Leftover {
    const char* name;
    std::function<void(PictureSurface&)> apply;
};
// Each entry changes one canvas setting away from what cleanCanvas sets.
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
    c.setDrawWidth(1);
    c.setDrawStyle(DrawStyle::Solid);
    c.setFillStyle(FillStyle::Transparent);
    c.setFillColour(colours::Black);
    c.setForeColour(colours::Black);
}

// Counts the pixels exactly equal to `colour`; no near shades are counted.
int pixelsOf(const QImage& img, VbColour colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += velpo::test::pixelAt(img, x, y) == colour;
    return n;
}

// Each entry is a different kind of element. The selection rectangle comes last, so later tests
// can drop it with std::end - 1 or by filtering on its kind.
const DrawingAction Shapes[] = {
    record(KindLine, 2000, 5000, 8000, 5000, 0, 1, 0, 0, 0, 0, 0),
    record(KindArc, 0, 0, 0, 0, 0, 1, 7000, 5000, 0.5f, 2.5f, 2000),
    record(KindRectangle, 2000, 2000, 6000, 6000, 1, 1, 0, 0, 0, 0, 0),
    record(KindEllipse, 0, 0, 0, 0, 1, 1, 7000, 5000, 0, 0, 2000),
    record(KindSelectionRectangle, 2000, 2000, 6000, 6000, 2, 1, 0, 0, 0, 0, 0),
};
}  // namespace

class EnvironmentRecordsTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.ActiveFolderCode = 1;
        // Switches answer after 1000 ms; the direction stub always answers 5, and mode 4 is set
        // before the opening.
        useSwitches({.latencyMs = 1000});
        toolDialogs().chooseDirection = [] {
            S.ChosenDirection = 5;
            return 5;
        };
        S.OperatingMode = 4;
        openEnvironment();
        ASSERT_TRUE(env());
    }
    void TearDown() override {
        // ElementButton and ObjectMode are written directly by these tests, so they are reset
        // before the base teardown.
        S.ElementButton = 0;
        S.ObjectMode = 0;
        AppFixture::TearDown();
    }
    // The temporary layer's picture of what TracciaElementoAttivo shows, drawn after `before`.
    QImage shown(const std::function<void(PictureSurface&)>& before) {
        // cleanCanvas runs first and `before` second, so two calls differ only by the leftover.
        // composedImage is read right after TracciaElementoAttivo.
        PictureSurface& c = *env()->canvas();
        cleanCanvas(c);
        before(c);
        env()->TracciaElementoAttivo();
        return c.composedImage();
    }
};

TEST_F(EnvironmentRecordsTest, EachKindOfElementStoresEveryFieldAndReadsBackTheSame) {
    // These current settings become the colours and the width 3 of the shapes committed below.
    S.LineColour = 0x112233;
    S.ZoneColour = 0x445566;
    S.LineWidth = 3;
    // A text and a picture as their commands leave them, committed by 117 as they are.
    DrawingAction text = record(KindText, 1000, 1200, 3000, 1800, 0, 1, 0, 0, 0, 0, 0);
    text.ColZona = 0;
    text.InterlineaTesto = 18;
    // QChar(13) splits the text into the two entries of TextLines. Entry 0 is left empty because
    // the list is used from index 1.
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

    // Every shape is centred on 7072,5000: the line and the rectangle run 1500 to either side, and
    // the arc and the ellipse have radius 2000.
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
    // For each command, clicking it sets ElementButton, and 117 commits the element and clears
    // ElementButton to 0.
    for (int command : {101, 102, 103, 104, 114}) {
        env()->TastoDisegno_Click(command);
        ASSERT_EQ(S.ElementButton, command);
        env()->TastoDisegno_Click(117);
        ASSERT_EQ(S.ElementButton, 0);
    }
    for (const DrawingAction& a : {text, picture}) {
        // The text and picture commands are not run. The button is set to 128 or 129 and the
        // record is placed in NewElement by hand, then committed with 117.
        S.ElementButton = a.TipoAzione == KindText ? 128 : 129;
        env()->fields().NewElement = a;
        env()->TastoDisegno_Click(117);
        ASSERT_EQ(S.ElementButton, 0);
    }
    ASSERT_EQ(S.ActionCount, 7);
    // ActionList is used from index 1 and `expected` from 0, so action i is compared with
    // expected[i - 1].
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(S.ActionList[i], expected[std::size_t(i - 1)]) << i;
    // The last snapshot's rows give every field back.
    S.DrawingCodeToLoad = S.UndoCode;
    LoadDrawingActions();
    ASSERT_EQ(S.LoadedActionCount, 7);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(S.LoadedActions[i], expected[std::size_t(i - 1)]) << i;
}

TEST_F(EnvironmentRecordsTest, TheFirstObjectStepInEachDirectionIsTaken) {
    // No step has been refused yet: the remembered key is none, so no first key is refused.
    for (int command : {111, 112, 113}) {
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            SCOPED_TRACE(command);
            SCOPED_TRACE(key);
            // All 12 pairs of command and key start a new run, so RefusedKeyCode begins at 0 each
            // time.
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
            // A selection rectangle committed with 117 around the one line makes it the active
            // object, so ObjectMode is 1.
            env()->TastoDisegno_Click(120);
            env()->TastoDisegno_Click(117);
            ASSERT_EQ(S.ObjectMode, 1);
            env()->TastoDisegno_Click(command);
            ASSERT_EQ(S.ModifyButton, command);
            const DrawingAction before = S.ActiveObjectActions[1];
            const int beeps = velpo::beepCount();
            // One key must change the object without a beep and without storing a refused key.
            script().key(key).run();
            EXPECT_EQ(velpo::beepCount(), beeps);
            EXPECT_NE(S.ActiveObjectActions[1], before);
            EXPECT_EQ(env()->fields().RefusedKeyCode, 0);
        }
    }
}

TEST_F(EnvironmentRecordsTest, APreviewIsADottedThinOutlineInItsLineColourWhateverTheCanvasWasLeftWith) {
    for (const DrawingAction& shape : Shapes) {
        SCOPED_TRACE(shape.TipoAzione);
        DrawingAction a = shape;
        a.ColLinea = colours::Blue;
        a.ColZona = colours::Green;
        // A shape's command is its kind plus 100, except the selection rectangle, whose command is
        // 120.
        S.ElementButton = a.TipoAzione == KindSelectionRectangle ? 120 : 100 + a.TipoAzione;
        env()->fields().NewElement = a;
        const QImage clean = shown([](PictureSurface&) {});
        // Only the outline's own colour, never the zone's: the inside stays as it was.
        const int ink = pixelsOf(clean, colours::Blue);
        EXPECT_GT(ink, 20);
        EXPECT_EQ(pixelsOf(clean, colours::Green), 0);
        // Every pixel is either the blue outline or the LightGrey background, so no fill and no
        // other colour is drawn.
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
    // The level line at y 5000 runs from x 2000 to 8000. All its blue pixels must lie on that row,
    // and they must cover between a third and two thirds of its span; with a 300-pixel span, that
    // is 101 to 199.
    const int row = c.pixelRow(5000);
    const int from = c.pixelColumn(2000), to = c.pixelColumn(8000);
    int onRow = 0;
    for (int x = from; x <= to; ++x) onRow += velpo::test::pixelAt(line, x, row) == colours::Blue;
    EXPECT_EQ(pixelsOf(line, colours::Blue), onRow);
    EXPECT_GT(onRow, (to - from) / 3);
    EXPECT_LT(onRow, (to - from) * 2 / 3);
}

TEST_F(EnvironmentRecordsTest, AnActiveObjectLooksTheSameWhateverTheCanvasWasLeftWith) {
    DrawingAction text = record(KindText, 3000, 3000, 6000, 4000, 0, 1, 0, 0, 0, 0, 0);
    text.Testo = "";
    text.NomeFont = "Arial";
    text.SizeFont = 12;
    DrawingAction picture = record(KindImage, 8000, 3000, 10000, 5000, 0, 1, 0, 0, 0, 0, 0);
    picture.NomeFileImmagine = "nessuna.bmp";
    DrawingAction fill = record(KindFill, 0, 0, 0, 0, 2, 0, 9000, 8000, 0, 0, 0);
    // The active objects are every Shape except the selection rectangle, plus a text, a picture
    // and a fill.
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
        // Counts black and the record's zone colour, 0x445566, together.
        EXPECT_GT(pixelsOf(clean, colours::Black) + pixelsOf(clean, 0x445566), 20);
        for (const Leftover& l : Leftovers) {
            SCOPED_TRACE(l.name);
            EXPECT_EQ(shown(l.apply), clean);
        }
    }
}

TEST_F(EnvironmentRecordsTest, ACommittedElementIsDrawnTheSameWhateverTheCanvasWasLeftWith) {
    S.LineColour = colours::Blue;
    S.ZoneColour = colours::Green;
    S.LineWidth = 3;
    std::vector<DrawingAction> elements;
    for (const DrawingAction& s : Shapes)
        if (s.TipoAzione != KindSelectionRectangle) elements.push_back(s);
    elements.push_back(record(KindFill, 0, 0, 0, 0, 2, 0, 4000, 4000, 0, 0, 0));
    // Each element is committed with shapeFill 1 and with shapeFill 2.
    for (int shapeFill : {1, 2})
    for (const DrawingAction& a : elements) {
        SCOPED_TRACE(a.TipoAzione);
        SCOPED_TRACE(shapeFill);
        auto commitOn = [&](const std::function<void(PictureSurface&)>& before) {
            PictureSurface& c = *env()->canvas();
            // The picture is cleared, then a blue rectangle is drawn onto the persistent layer, so
            // a fill at 4000,4000 has a closed area to flood. The canvas is reset only after that.
            c.clearPicture();
            // A rectangle to flood inside.
            DrawingAction frame = record(KindRectangle, 2000, 2000, 6000, 6000, 2, 1, 0, 0, 0, 0, 0);
            frame.ColLinea = colours::Blue;
            {
                c.setPersistent(true);
                drawAction(c, frame);
                c.setPersistent(false);
            }
            cleanCanvas(c);
            before(c);
            // A copy is committed, so every run starts from the same record.
            DrawingAction e = a;
            commitNewElementDrawing(c, e, shapeFill);
            return c.persistentImage();
        };
        const QImage clean = commitOn([](PictureSurface&) {});
        EXPECT_GT(pixelsOf(clean, colours::Blue), 20);
        // Filled: the rectangles and ellipses of the filled setting, and the fill.
        const bool filled = a.TipoAzione == KindFill || (shapeFill == 2 && a.TipoAzione != KindLine && a.TipoAzione != KindArc);
        // More than 1000 green pixels means the element was filled. A fill always is, rectangles
        // and ellipses only with shapeFill 2, and lines and arcs never.
        EXPECT_EQ(pixelsOf(clean, colours::Green) > 1000, filled);
        for (const Leftover& l : Leftovers) {
            SCOPED_TRACE(l.name);
            EXPECT_EQ(commitOn(l.apply), clean);
        }
    }
}

TEST_F(EnvironmentRecordsTest, TheFillCrosshairShowsOnlyWhileAFillIsInProgress) {
    struct Case {
        const char* name;
        std::vector<int> commands;  // 0: one step down
        bool visible;
        QPointF place;
    };
    // The fill crosshair is centred on 7072,5000, moved back by CrosshairOffset on both axes. Each
    // step down moves it 50.
    const QPointF centre(7072 - AmbienteDisegno::CrosshairOffset, 5000 - AmbienteDisegno::CrosshairOffset);
    // 10575,45 is where the crosshair sits when no fill has been started. The last case shows that
    // a new fill starts where the previous fill's crosshair was left.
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
        // A visible crosshair goes with 114 as the running edit; a hidden one goes with no edit.
        if (c.visible) EXPECT_EQ(S.ModifyButton, 114);
        else EXPECT_EQ(S.ModifyButton, 0);
    }
}
