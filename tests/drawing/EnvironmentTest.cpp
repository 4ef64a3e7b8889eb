#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/EnvironmentFixture.h"

#include <QCoreApplication>
#include <QCursor>

using namespace velpo;
using velpo::test::env;

namespace {
int frameColourAt(int index) {
    auto* f = env()->frame(index);
    return f->isVisible() ? f->colour() : -1;
}
}  // namespace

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
        DrawingAction line;
        line.TipoAzione = KindLine;
        line.XInizio = 1000, line.YInizio = 1000, line.XFine = 2000, line.YFine = 2000;
        redim(S.ActionList, 1);
        S.ActionList[1] = line;
        S.ActionCount = 1;
        return SelectByRectangle(env()->fields().Selection, 0, 0, 3000, 3000);
    }
    int chooserOpened = 0;
    int nextDirection = 5;
};

TEST_F(EnvironmentTest, OpeningValuesTitleAndFirstHighlight) {
    open(1);
    const auto& f = env()->fields();
    EXPECT_EQ(S.EnvironmentTitle, "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Animali   [ 0007 ] » ");
    EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Primitiva Linea »");
    EXPECT_EQ(env()->infoLabel()->text(), "Primitiva Linea");
    EXPECT_EQ(f.CanvasCentreX, 7072);
    EXPECT_EQ(f.CanvasCentreY, 5000);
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
    EXPECT_EQ(env()->canvas()->pixelSize(), QSize(943, 667));
    EXPECT_EQ(frameColourAt(101), colours::Green);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
    // The caption names the highlighted command on the window's own caption bar.
    const QImage img = snapshot(env(), "drawing-environment");
    EXPECT_EQ(img.size(), QSize(1024, 768));
    EXPECT_TRUE(test::captionShows(img, env(), S.EnvironmentTitle + "  #  COMANDO: « Primitiva Linea »"));
}

TEST_F(EnvironmentTest, UndoCodeStartsAtTheLargestStoredSnapshot) {
    for (int code : {1000001, 1000002, 1000005})
        S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (?, ?, 1)",
                                 {code, QString::number(code)});
    open(3);
    EXPECT_EQ(S.UndoCode, 1000005);
}

TEST_F(EnvironmentTest, ModeFourStartsOnNewDrawingAsTheDefaultButtonAndEnterNeverReachesTheKeys) {
    open(4);
    EXPECT_EQ(env()->scanState().ScanPosition, 119);
    EXPECT_EQ(env()->defaultButton(), env()->button(119));
    // Move to 101 and select it with Enter: the default button is clicked.
    auto s = script();
    for (int i = 0; i < 15; ++i) s.key(Qt::Key_Right);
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
        S.ElementButton = 0;
        env()->TastoDisegno_Click(c.index);
        EXPECT_EQ(S.ElementButton, c.index);
        EXPECT_EQ(env()->fields().NewElement, c.expected) << c.index;
        EXPECT_EQ(env()->frame(c.index)->colour(), colours::Blue);
        EXPECT_TRUE(env()->canvas()->hasTemporary());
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
    EXPECT_EQ(kept.pixel(px, py), qRgb(192, 192, 192));
}

TEST_F(EnvironmentTest, FillStartsAtTheCanvasCentreWithItsCrosshairAndMovesOnlyItsPoint) {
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
    EXPECT_EQ(env()->crosshairPlace(), QPointF(6842, 4770));
    script().key(Qt::Key_Right).key(Qt::Key_Up).run();
    EXPECT_FLOAT_EQ(env()->fields().NewElement.XCentro, 7122);
    EXPECT_FLOAT_EQ(env()->fields().NewElement.YCentro, 4950);
    EXPECT_EQ(env()->crosshairPlace(), QPointF(6892, 4720));
    EXPECT_EQ(S.ActiveObjectActions[1], S.ActionList[1]);
}

TEST_F(EnvironmentTest, SelectionRectangleStartsAsAMoveOfTheDefaultBox) {
    open(3);
    oneAction();
    nextDirection = 2;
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
    enum State { Idle, Element, Edit, Object, Empty };
    // Expected acceptance of each implemented command in each state.
    struct Case {
        int index;
        bool accepted[5];
    };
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
            S.ElementButton = S.ModifyButton = S.ObjectMode = 0;
            S.ActionCount = 0;
            redim(S.ActionList, 0);
            if (state != Empty) oneAction();
            if (state == Element || state == Edit) {
                env()->TastoDisegno_Click(101);
                env()->frame(101)->hide();
            }
            if (state == Edit) S.ModifyButton = 106;
            if (state == Object) {
                S.ObjectMode = 1;
                S.ActiveObjectActionCount = 1;
                redim(S.ActiveObjectActions, 1);
                S.ActiveObjectActions[1] = S.ActionList[1];
            }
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
            if (S.ModifyButton > 0 && S.ModifyButton != 106) env()->frame(S.ModifyButton)->hide();
        }
    }
}

TEST_F(EnvironmentTest, QuickKeysAreIgnoredWhileWorkIsInProgress) {
    open(1);
    script().advance(1000).call([] { EXPECT_EQ(env()->scanState().ScanPosition, 102); }).run();
    oneAction();
    // Each kind of work in progress alone: an element, an edit, the active object shown.
    struct Case {
        const char* name;
        int element, modify, object;
    };
    const Case cases[] = {{"element", 101, 0, 0}, {"edit", 0, 113, 0}, {"active object", 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S.ElementButton = i16(c.element);
        S.ModifyButton = i16(c.modify);
        S.ObjectMode = i16(c.object);
        S.ActiveObjectActionCount = i16(c.object);
        redim(S.ActiveObjectActions, std::size_t(c.object));
        if (c.object) S.ActiveObjectActions[1] = S.ActionList[1];
        script().key(Qt::Key_F12).run();
        EXPECT_EQ(S.OperatingMode, 1);
        EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 1);
    }
    S.ElementButton = S.ModifyButton = S.ObjectMode = 0;
    script().key(Qt::Key_F12).run();
    EXPECT_EQ(S.OperatingMode, 4);
    EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 4);
}

TEST_F(EnvironmentTest, ModeTwoInversionWithStop) {
    S.ScanInversionMode = 2;
    open(2);
    auto s = script();
    auto at = [](int pos) { return [pos] { EXPECT_EQ(env()->scanState().ScanPosition, pos); }; };
    s.advance(1000).call(at(102)).space().advance(3000).call(at(102));      // stop
    s.space().advance(1000).call(at(101)).advance(1000).call(at(133));       // backward, wraps
    s.space().advance(2000).call(at(133)).space().advance(1000).call(at(101));  // stop, forward
    s.run();
}

TEST_F(EnvironmentTest, HighlightOnTheElementCommandIsMagenta) {
    open(4);
    S.ElementButton = 0;
    auto s = script();
    for (int i = 0; i < 15; ++i) s.key(Qt::Key_Right);
    s.enter().call([] { EXPECT_EQ(frameColourAt(101), colours::Blue); });
    s.key(Qt::Key_Right).call([] {
        EXPECT_EQ(frameColourAt(101), colours::Blue);
        EXPECT_EQ(frameColourAt(102), colours::Green);
    });
    s.key(Qt::Key_Left).call([] { EXPECT_EQ(frameColourAt(101), colours::Magenta); });
    s.run();
}

TEST_F(EnvironmentTest, HandleDotsOfTheActiveObject) {
    open(3);
    DrawingAction arc;
    arc.TipoAzione = KindArc;
    arc.XCentro = 5000;
    arc.YCentro = 5000;
    arc.RaggioOriz = arc.RaggioVert = 2000;
    arc.RadIniz = 0;
    arc.RadFine = 1.5707964f;
    arc.SpessLinea = 1;
    DrawingAction box;
    box.TipoAzione = KindRectangle;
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
    EXPECT_EQ(colourAt(11000, 8000), colours::LightGrey);  // an empty box
    // With nothing in progress a call only repaints.
    S.ObjectMode = 0;
    env()->TracciaElementoAttivo();
    EXPECT_FALSE(env()->canvas()->hasTemporary());
}

TEST_F(EnvironmentTest, CloseAsksAndReturnsToTheScanningMainMenu) {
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
    EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno >= 1000000").toInt(), 0);
    EXPECT_EQ(S.DrawingState, 2);
    MenuGenerale* menu = nullptr;
    for (Form* f : Form::loadedForms())
        if (auto* m = qobject_cast<MenuGenerale*>(f)) menu = m;
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->scanState().ScanRunning, 1);
}

// ---- Commit, cancel and undo

namespace {
int snapshotCount() {
    return S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno > 1000000").toInt();
}
QRgb canvasPixel(double x, double y) {
    auto* c = env()->canvas();
    return c->persistentImage().pixel(c->pixelColumn(x), c->pixelRow(y));
}
}  // namespace

TEST_F(EnvironmentTest, CloseReportsSnapshotsThatCannotBeDiscardedAndClosesAllTheSame) {
    S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (1000001, '1000001', 1)");
    open(3);
    S.DrawingsDatabase->exec("PRAGMA query_only = ON");  // every write fails as on a read-only disk
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(133); }).space().enter();  // Annulla, then OK
    s.run();
    S.DrawingsDatabase->exec("PRAGMA query_only = OFF");
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, "ERRORE: Il Disco in uso e` PROTETTO da SCRITTURA! (70/1278)");
    EXPECT_EQ(env(), nullptr);
    EXPECT_TRUE(velpo::test::findForm<MenuGenerale>());
    EXPECT_EQ(S.DrawingsDatabase->scalar("SELECT COUNT(*) FROM Disegni WHERE CodiceDisegno > 1000000").toInt(), 1);
}

TEST_F(EnvironmentTest, CommittingANewLineAppendsDrawsItAndStoresASnapshot) {
    open(3);
    S.LineColour = 0x0000FF;
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ActionList[1].ColLinea, 0x0000FF);
    EXPECT_EQ(S.ActionList[1].SpessLinea, 2);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.UndoCode, 1000001);
    EXPECT_EQ(snapshotCount(), 1);
    EXPECT_EQ(canvasPixel(7072, 5000), qRgb(255, 0, 0));
    EXPECT_FALSE(env()->canvas()->hasTemporary());
    EXPECT_EQ(env()->scanState().ScanPosition, 117);
    // Nothing in progress: 117 beeps.
    const int beeps = beepCount();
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
    EXPECT_EQ(S.ActionCount, 2);
    EXPECT_EQ(S.ActionList[1].XFine, 9000);
    EXPECT_EQ(S.ActionList[2].TipoAzione, KindRectangle);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(env()->fields().ReEditedAction, 0);
}

TEST_F(EnvironmentTest, CommittingAFillMovesTheNextFillPoint) {
    open(4);
    oneAction();
    env()->TastoDisegno_Click(114);
    script().key(Qt::Key_Down).key(Qt::Key_Down).run();
    env()->TastoDisegno_Click(117);
    EXPECT_FLOAT_EQ(env()->fields().FillPointY, 5100);
    EXPECT_FALSE(env()->crosshairVisible());
    EXPECT_EQ(S.ActionCount, 2);
    EXPECT_EQ(S.ActionList[2].TipoAzione, KindFill);
    EXPECT_EQ(S.ModifyButton, 0);
}

TEST_F(EnvironmentTest, SelectionCommitTakesTheObjectWithoutASnapshot) {
    open(3);
    oneAction();  // a line from (100,100) to (200,200)
    nextDirection = 5;
    env()->TastoDisegno_Click(120);
    env()->fields().NewElement.XInizio = 0;
    env()->fields().NewElement.YInizio = 0;
    env()->fields().NewElement.XFine = 300;
    env()->fields().NewElement.YFine = 300;
    env()->TastoDisegno_Click(117);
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
    open(3);
    oneAction();
    nextDirection = 5;
    env()->TastoDisegno_Click(120);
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
    open(1);
    oneAction();
    S.ObjectMode = 1;
    S.ActiveObjectActionCount = 1;
    redim(S.ActiveObjectActions, 1);
    S.ActiveObjectActions[1] = S.ActionList[1];
    nextDirection = 5;
    env()->TastoDisegno_Click(114);
    S.ModifyButton = 0;  // the direction chooser's Chiudi ended the fill's move
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.ActionCount, 3);  // the fill, then the object
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.UndoCode, 1000002);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
}

TEST_F(EnvironmentTest, CancelHidesTheObjectOrDropsTheElement) {
    open(3);
    oneAction();
    S.ObjectMode = 1;
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(S.ObjectMode, 0);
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
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(beepCount(), beeps + 1);
}

TEST_F(EnvironmentTest, UndoToAnEarlierStepKeepsTheLaterSnapshots) {
    open(3);
    for (int i = 0; i < 5; ++i) {
        env()->TastoDisegno_Click(101);
        env()->TastoDisegno_Click(117);
    }
    ASSERT_EQ(S.UndoCode, 1000005);
    toolDialogs().showUndoTimeline = [] { return 2; };
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(118); })
        .call([] { EXPECT_EQ(S.MessageText, "Recupero precedente Disegno?"); })
        .space()  // Annulla is first: move to OK
        .enter()
        .run();
    EXPECT_EQ(S.ActionCount, 2);
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.UndoCode, 1000006);
    EXPECT_EQ(snapshotCount(), 6);
    S.DrawingCodeToLoad = 1000006;
    // Annulla changes nothing; step 0 empties the drawing but keeps the timeline.
    toolDialogs().showUndoTimeline = [] { return 0; };
    script().call([] { env()->TastoDisegno_Click(118); }).enter().run();
    EXPECT_EQ(S.ActionCount, 3);
    S.ActiveDrawingName = "Casa";
    script().call([] { env()->TastoDisegno_Click(118); }).space().enter().run();
    EXPECT_EQ(S.ActionCount, 0);
    EXPECT_TRUE(S.ActiveDrawingName.isEmpty());
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_EQ(snapshotCount(), 6);
}

TEST_F(EnvironmentTest, AFailedCommandEndsTheEditAndTheScanGoesOn) {
    open(1);
    env()->TastoDisegno_Click(101);
    S.DrawingsDatabase->exec("DROP TABLE AzioniDisegni");
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(systemMessages_.size(), 1u);
    // The section is the one the last trapping step left: the commit drawing ends at 1490.
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 3146/1490")) << systemMessages_[0].text.toStdString();
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
    EXPECT_EQ(S.UndoCode, 1000000);
}

// ---- Direction-scanning edits

TEST_F(EnvironmentTest, EditCommandsAcceptWhatFitsTheWorkInProgress) {
    // Columns: nothing, line, arc, rectangle, ellipse, selection rectangle, active object.
    struct Case {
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
    const int elementOf[7] = {0, 101, 102, 103, 104, 120, 0};
    for (const Case& c : cases) {
        for (int state = 0; state < 7; ++state) {
            S.ElementButton = i16(elementOf[state]);
            S.ModifyButton = 0;
            S.ObjectMode = state == 6 ? 1 : 0;
            const int beeps = beepCount();
            env()->TastoDisegno_Click(c.index);
            const bool accepted = beepCount() == beeps;
            EXPECT_EQ(accepted, c.accepted[state]) << c.index << " with state " << state;
            EXPECT_EQ(S.ModifyButton, accepted ? c.index : 0);
            if (accepted) {
                EXPECT_EQ(env()->frame(c.index)->colour(), colours::Red);
            }
            env()->frame(c.index)->hide();
        }
    }
}

TEST_F(EnvironmentTest, ModeOneRepeatsTheStepEachPeriodUntilSelectThenChiudiEnds) {
    open(1);
    nextDirection = 2;  // right
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(106);
    ASSERT_EQ(S.ModifyButton, 106);
    EXPECT_EQ(chooserOpened, 1);
    EXPECT_EQ(env()->scanState().ScanRunning, 0);
    auto x = [] { return env()->fields().NewElement.XFine; };
    auto s = script();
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
            EXPECT_EQ(clock_.pendingTimers(), 1u);  // only the scan's own
        })
        .advance(5000)
        .call([&] { EXPECT_EQ(env()->fields().NewElement.YFine, 6550); })
        .run();
}

TEST_F(EnvironmentTest, ModeThreeStepsOncePerScanSwitchAndEnterOnTheCommandAsksAgain) {
    open(3);
    nextDirection = 1;  // left
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(105);
    // In mode 3 the edit command is the highlighted, default button.
    env()->scanState().ScanPosition = 105;
    env()->HighlightCurrentButton();
    env()->frame(105)->setColour(colours::Red);
    auto s = script();
    s.space().space().advance(5000).call([] { EXPECT_EQ(env()->fields().NewElement.XInizio, 5472); });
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
    toolDialogs().chooseDirection = [&] {
        pointerAtOpening.push_back(QCursor::pos());
        S.ChosenDirection = 1;
        return 1;
    };
    env()->TastoDisegno_Click(101);
    env()->scanState().ScanPosition = 105;
    env()->HighlightCurrentButton();
    auto s = script();
    s.enter()  // the edit starts: its chooser opens with the pointer parked
        .call([] { QCursor::setPos(300, 200); })
        .enter()  // the command again: the chooser opens where the pointer is
        .run();
    ASSERT_EQ(pointerAtOpening.size(), 2u);
    EXPECT_NE(pointerAtOpening[0], QPoint(300, 200));
    EXPECT_EQ(pointerAtOpening[1], QPoint(300, 200));
}

TEST_F(EnvironmentTest, ModeFourArrowsStepDirectlyAndEnterEndsTheEdit) {
    open(4);
    env()->TastoDisegno_Click(104);
    // Make the command the highlighted default button, as choosing it with Enter does.
    env()->scanState().ScanPosition = 110;
    env()->HighlightCurrentButton();
    env()->TastoDisegno_Click(110);
    EXPECT_EQ(chooserOpened, 0);
    auto s = script();
    s.key(Qt::Key_Right).key(Qt::Key_Up).key(Qt::Key_Up).call([] {
        EXPECT_FLOAT_EQ(env()->fields().NewElement.RaggioOriz, 2050);
        EXPECT_FLOAT_EQ(env()->fields().NewElement.RaggioVert, 2100);
    });
    s.enter().call([] { EXPECT_EQ(S.ModifyButton, 0); });
    s.key(Qt::Key_Right).call([] {
        EXPECT_FLOAT_EQ(env()->fields().NewElement.RaggioOriz, 2050);  // now the arrows scan again
        EXPECT_EQ(env()->scanState().ScanPosition, 111);
    });
    s.run();
}

TEST_F(EnvironmentTest, ARefusedObjectStepLeavesTheWholeObjectAsItWas) {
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
    const auto before = S.ActiveObjectActions;
    env()->TastoDisegno_Click(113);
    const int beeps = beepCount();
    script().key(Qt::Key_Right).run();
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ActiveObjectActions, before);
    EXPECT_EQ(env()->fields().RefusedKeyCode, 39);
    script().key(Qt::Key_Left).run();
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 14010);
    EXPECT_EQ(S.ActiveObjectActions[2].XInizio, 14040);
    EXPECT_EQ(env()->fields().RefusedKeyCode, 0);
}

TEST_F(EnvironmentTest, ChiudiAfterAnObjectResizeTakesTheNewBoxForTheNextOne) {
    open(1);
    ASSERT_TRUE(selectOneLine());
    EXPECT_EQ(S.SavedBoundsMinX, 1000);
    nextDirection = 2;
    env()->TastoDisegno_Click(111);  // shrink from the left, one step per period
    auto s = script();
    s.advance(2000).call([this] { nextDirection = 5; }).enter().run();
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_GT(S.ActiveObjectActions[1].XInizio, 1000);
    EXPECT_EQ(S.SavedBoundsMinX, S.ActiveObjectActions[1].XInizio);
    // The smallest size a resize keeps is a tenth of the object as it was selected.
    EXPECT_EQ(env()->fields().Selection.ObjectStepX, 100);
}

TEST_F(EnvironmentTest, RoundsOfShrinkingNeverTakeTheObjectBelowATenthOfItsSelectedSize) {
    open(1);
    ASSERT_TRUE(selectOneLine());
    ASSERT_EQ(env()->fields().Selection.ObjectStepX, 100);
    // Each round grows the object by one step, then shrinks it until the steps are refused;
    // every end of the edit takes the box again.
    const auto edit = [this](int direction, std::uint32_t ms) {
        nextDirection = direction;
        env()->TastoDisegno_Click(111);
        auto s = script();
        s.advance(ms).call([this] { nextDirection = 5; }).enter().run();
        ASSERT_EQ(S.ModifyButton, 0);
    };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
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
    const Case cases[] = {{1, Qt::Key_Return, Qt::Key_Space}, {2, Qt::Key_Space, Qt::Key_Return}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "select key " << c.selectKey);
        Form::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        S.SelectKey = std::int16_t(c.selectKey);
        S.ScanKey = std::int16_t(3 - c.selectKey);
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

namespace {
// The smallest pixel rectangle of the shown canvas holding the colour (null when there is none).
QRect shownExtent(VbColour colour) {
    const QImage img = env()->canvas()->composedImage();
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (fromArgb32(img.pixel(x, y)) == colour) r |= QRect(x, y, 1, 1);
    return r;
}
// The pixel rectangle of a box given in canvas units.
QRect pixelBox(double x1, double y1, double x2, double y2) {
    auto* c = env()->canvas();
    return QRect(QPoint(c->pixelColumn(x1), c->pixelRow(y1)), QPoint(c->pixelColumn(x2), c->pixelRow(y2)));
}
}  // namespace

TEST_F(EnvironmentTest, AFillOfTheActiveObjectShowsOnlyAsItsDiscOfRadiusFifty) {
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
    EXPECT_EQ(shownExtent(colours::Blue), disc);
    EXPECT_EQ(shownExtent(colours::Red), disc.adjusted(1, 1, -1, -1));
    EXPECT_EQ(env()->canvas()->persistentImage().pixel(env()->canvas()->pixelColumn(3000),
                                                        env()->canvas()->pixelRow(4000)),
              qRgb(192, 192, 192));
    // A line's handle dots are black discs of the same radius.
    S.ActiveObjectActions[1] = velpo::DrawingAction{};
    S.ActiveObjectActions[1].TipoAzione = KindLine;
    S.ActiveObjectActions[1].XInizio = 3000, S.ActiveObjectActions[1].YInizio = 4000;
    S.ActiveObjectActions[1].XFine = 3000, S.ActiveObjectActions[1].YFine = 4000;
    env()->TracciaElementoAttivo();
    EXPECT_EQ(shownExtent(colours::Black), disc);
    // Each record's dots come right after it: the fill that follows the line covers its dot.
    S.ActiveObjectActionCount = 2;
    redimPreserve(S.ActiveObjectActions, 2);
    ASSERT_EQ(S.ActiveObjectActions[1].TipoAzione, KindLine);
    S.ActiveObjectActions[2] = fill;
    env()->TracciaElementoAttivo();
    EXPECT_EQ(shownExtent(colours::Red), disc.adjusted(1, 1, -1, -1));
    EXPECT_EQ(shownExtent(colours::Black), QRect());
}

TEST_F(EnvironmentTest, PreviewsOfArcsAndEllipsesKeepTheirAspectAndAreDotted) {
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
        EXPECT_NEAR(shown.left(), expected.left(), 1);
        EXPECT_NEAR(shown.right(), expected.right(), 1);
        EXPECT_NEAR(shown.top(), expected.top(), 1);
        EXPECT_NEAR(shown.bottom(), expected.bottom(), 1);
        // Dotted: along the outline's right end, the row through the centre holds ink but the
        // column of outline pixels has gaps.
        const QImage img = env()->canvas()->composedImage();
        int ink = 0, rows = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y, ++rows)
            for (int x = shown.left(); x <= shown.right(); ++x)
                if (fromArgb32(img.pixel(x, y)) == colours::Blue) {
                    ++ink;
                    break;
                }
        EXPECT_GT(ink, 0);
        EXPECT_LT(ink, rows);
        env()->frame(c.index)->hide();
    }
}

TEST_F(EnvironmentTest, AnEditCommandTakesTheObjectsBoxAgainAfterAMoveEndedWithEnter) {
    open(4);
    ASSERT_TRUE(selectOneLine());
    ASSERT_EQ(S.SavedBoundsMaxX, 2000);
    // Move 20 steps right with 113, end it with Enter on the highlighted command.
    env()->scanState().ScanPosition = 113;
    env()->HighlightCurrentButton();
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
    open(3);
    nextDirection = 1;  // left
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(105);
    env()->scanState().ScanPosition = 105;
    env()->HighlightCurrentButton();
    env()->frame(105)->setColour(colours::Red);
    auto x = [] { return env()->fields().NewElement.XInizio; };
    auto s = script();
    s.space().call([&] { EXPECT_EQ(x(), 5522); });
    // A new direction: the edit goes on, the scan switch now steps right.
    s.call([this] { nextDirection = 2; }).enter().call([&] {
        EXPECT_EQ(chooserOpened, 2);
        EXPECT_EQ(S.ModifyButton, 105);
        EXPECT_EQ(env()->frame(105)->colour(), colours::Red);
    });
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

#include "dialogs/Registration.h"
#include "drawing/DrawingCommands.h"
#include "platform/System.h"

#include <QFile>
#include <algorithm>

TEST_F(EnvironmentTest, EachCommandHasOneRowWithItsDescriptionPictureSectionAndHandler) {
    using enum CommandProvider;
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
    registerWindows();
    const std::span<const DrawingCommand> rows = drawingCommands();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const Row& e = expected[k];
        SCOPED_TRACE(e.index);
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const DrawingCommand& r) { return r.index == e.index; }), 1);
        const DrawingCommand& r = rows[k];  // in index order: the buttons are made in this order
        EXPECT_EQ(r.index, e.index);
        EXPECT_EQ(drawingCommand(e.index), &r);
        EXPECT_STREQ(r.description, e.description);
        EXPECT_STREQ(r.picture, e.picture);
        EXPECT_EQ(r.picturePath().toStdString(), std::string(":/pictures/") + e.picture + ".svg");
        EXPECT_TRUE(QFile::exists(r.picturePath()));
        EXPECT_EQ(r.section, e.section);
        EXPECT_EQ(int(r.provider), int(e.provider));
        EXPECT_TRUE(r.handler);
    }
    EXPECT_EQ(drawingCommand(100), nullptr);
    EXPECT_EQ(drawingCommand(134), nullptr);
    EXPECT_TRUE(commandsWithoutHandler().empty());

    // A click on an index that is no command only beeps, under the dispatcher's own section; so
    // does one on a row left without a handler, under the row's section.
    open(3);
    for (int index : {100, 134}) {
        SCOPED_TRACE(index);
        const int beeps = beepCount();
        env()->TastoDisegno_Click(index);
        EXPECT_EQ(S.ErrorSection, NoCommandSection);
        EXPECT_EQ(NoCommandSection, 1290);
        EXPECT_EQ(beepCount(), beeps + 1);
    }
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CommandHandler stub = [](AmbienteDisegno&) {};
    EXPECT_DEATH(provideCommandHandlers(FileCommands, {{119, stub}}), "FileCommands provides no handler for command 132");
    EXPECT_DEATH(provideCommandHandlers(FileCommands, {{119, stub}, {132, stub}, {130, stub}}),
                 "FileCommands provides a handler for command 130");
    EXPECT_DEATH(provideCommandHandlers(FileCommands, {{119, stub}, {119, stub}}),
                 "FileCommands provides a handler for command 119");
    EXPECT_DEATH(provideCommandHandlers(FileCommands, {{119, stub}, {132, nullptr}}),
                 "FileCommands provides a handler for command 132");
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
