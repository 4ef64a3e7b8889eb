// The environment's object commands: the fill colour (115), filled or empty shapes (116), the
// flip (123), copy or move (126) and delete (127).
#include "dialogs/ObjectCommandsFixture.h"

// Every test here runs with the fixture's setup: test switches, the object commands registered, a
// direction chooser that always answers 5, and the tool captions collected.
class ObjectCommandsTest : public ObjectCommandsFixture {};

// Colours are written as red + 256 x green + 65536 x blue, so 0x0000FF is full red with no green
// or blue.
TEST_F(ObjectCommandsTest, FillColourIsChosenOnTheChooserAndAppliesToNewElements) {
    openEnvironment(3);
    S.ElementButton = 0;
    // Button 101 begins a line element and leaves it in progress, so the colour command is tried
    // while an element is open.
    env()->TastoDisegno_Click(101);  // an element in progress does not refuse the colour
    const int beeps = beepCount();
    auto s = script();
    // The first call opens the modal chooser and the steps after it are delivered to that chooser.
    // The scan starts on 101, and three Spaces move it through 102 and 103 to 104, which Enter
    // selects.
    s.call([] { env()->TastoDisegno_Click(115); })
        .call([] {
            ASSERT_TRUE(colours_());
            EXPECT_EQ(position<QuadroSceltaColore1>(), 101);  // the opening's white
        })
        .space()
        .space()
        .space()
        .enter()  // 104, light red
        .run();
    EXPECT_EQ(S.ZoneColour, 0x0000FF);
    EXPECT_EQ(swatchColour(), 0x0000FF);
    // An unchanged beep count means the colour command was accepted, not refused.
    EXPECT_EQ(beepCount(), beeps);
    // The title still names the line element begun with 101.
    EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Primitiva Linea »");
    // Left without a choice: colour and swatch stay.
    auto t = script();
    // On reopening, the scan starts on 104, the colour just chosen. One Space moves it on, and
    // button 124 then ends the chooser, so the moved scan position must not be taken as a choice.
    t.call([] { env()->TastoDisegno_Click(115); })
        .call([] { EXPECT_EQ(position<QuadroSceltaColore1>(), 104); })
        .key(Qt::Key_Space)
        .call([] { colours_()->button(124)->click(); })
        .run();
    EXPECT_EQ(S.ZoneColour, 0x0000FF);
    EXPECT_EQ(swatchColour(), 0x0000FF);
    // The next element and its commit carry it.
    env()->TastoDisegno_Click(117);
    env()->TastoDisegno_Click(103);
    EXPECT_EQ(env()->fields().NewElement.ColZona, 0x0000FF);
}

// Each case clicks its colour button directly instead of scanning to it.
TEST_F(ObjectCommandsTest, FillColourTakesBlackAndTheLastColourOfTheChooser) {
    openEnvironment(3);
    // Black is 0, which a chooser's answer must not be mistaken for "no choice"; mint green
    // is the last colour button.
    const std::pair<int, VbColour> cases[] = {{115, 0x000000}, {QuadroSceltaColore1::LastColour, 0xA7F25B}};
    for (const auto& [button, colour] : cases) {
        SCOPED_TRACE(button);
        auto s = script();
        s.call([] { env()->TastoDisegno_Click(115); })
            .call([button = button] {
                ASSERT_TRUE(colours_());
                colours_()->button(button)->click();
            })
            .run();
        EXPECT_EQ(S.ZoneColour, colour);
        EXPECT_EQ(swatchColour(), colour);
        env()->TastoDisegno_Click(103);
        EXPECT_EQ(env()->fields().NewElement.ColZona, colour);
        env()->TastoDisegno_Click(117);
        // The action arrays are indexed from 1, so ActionList[ActionCount] is the element just
        // committed by 117.
        EXPECT_EQ(S.ActionList[S.ActionCount].ColZona, colour);
    }
}

// ShapeFillFlag is 1 for empty shapes and 2 for filled ones, and each press of 116 flips it and
// swaps the button's picture.
TEST_F(ObjectCommandsTest, FilledOrEmptyShapesToggleAndNewRectanglesTakeTheFlag) {
    openEnvironment(1);
    auto* b = env()->button(116);
    EXPECT_EQ(b->picturePath(), ":/pictures/cmd-shapes-empty.svg");
    env()->TastoDisegno_Click(116);
    EXPECT_EQ(env()->fields().ShapeFillFlag, 2);
    EXPECT_EQ(b->picturePath(), ":/pictures/cmd-shapes-filled.svg");
    // After the toggle the environment's scan is running again (ScanRunning 1).
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
    env()->TastoDisegno_Click(103);
    EXPECT_EQ(env()->fields().NewElement.FlagPienoVuoto, 2);
    env()->TastoDisegno_Click(117);
    // The element begun with 103 and committed with 117 is the first action of the drawing.
    ASSERT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ActionList[1].FlagPienoVuoto, 2);
    // Two presses are back to empty shapes, also while an element is in progress.
    env()->TastoDisegno_Click(104);
    const int beeps = beepCount();
    env()->TastoDisegno_Click(116);
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_EQ(env()->fields().ShapeFillFlag, 1);
    EXPECT_EQ(b->picturePath(), ":/pictures/cmd-shapes-empty.svg");
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.ActionList[2].FlagPienoVuoto, 1);
}

// Only line b, spanning 1000..1200, lies inside the selection rectangle 900..1300, so b alone
// becomes the active object.
TEST_F(ObjectCommandsTest, CopyOrMoveDecidesWhatTheObjectCommitDoesWithTheSelectedActions) {
    openEnvironment(3);
    const DrawingAction a = twoPoint(KindLine, 100, 100, 200, 200), b = twoPoint(KindLine, 1000, 1000, 1200, 1200),
                        c = twoPoint(KindLine, 5000, 5000, 5100, 5100);
    auto* button = env()->button(126);
    EXPECT_EQ(S.ObjectCopyOrMove, 1);
    // Copy: the selected line stays and its copy is added.
    setDrawing({a, b, c});
    select(900, 900, 1300, 1300);
    env()->TastoDisegno_Click(117);
    // Copy appends the object, so the count goes from 3 to 4, b stays at index 2 and its copy
    // lands at index 4.
    ASSERT_EQ(S.ActionCount, 4);
    EXPECT_EQ(S.ActionList[2].XInizio, 1000);
    EXPECT_EQ(S.ActionList[4].XInizio, 1000);
    // Move: the selected line leaves its place and comes back at the end.
    env()->TastoDisegno_Click(126);
    EXPECT_EQ(S.ObjectCopyOrMove, 2);
    EXPECT_EQ(button->picturePath(), ":/pictures/cmd-object-move.svg");
    setDrawing({a, b, c});
    select(900, 900, 1300, 1300);
    env()->TastoDisegno_Click(117);
    // Move keeps the count at 3. a stays first, c shifts down to index 2, and b is appended at
    // index 3.
    ASSERT_EQ(S.ActionCount, 3);
    EXPECT_EQ(S.ActionList[1].XInizio, 100);
    EXPECT_EQ(S.ActionList[2].XInizio, 5000);
    EXPECT_EQ(S.ActionList[3].XInizio, 1000);
    // Accepted while the object is shown; back to copy.
    select(900, 900, 1300, 1300);
    const int beeps = beepCount();
    env()->TastoDisegno_Click(126);
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_EQ(S.ObjectCopyOrMove, 1);
    EXPECT_EQ(button->picturePath(), ":/pictures/cmd-object-copy.svg");
}

// Sides run 1 right, 2 left, 3 lower and 4 upper, and each mirrors the object across that edge of
// its box. For line x 4000..6000, side 1 maps x to 2 x 6000 - x, so 4000 becomes 8000. Side 3 maps
// y to 2 x 2500 - y, so 2000 becomes 3000.
TEST_F(ObjectCommandsTest, FlipTableByKindAndSide) {
    constexpr double P = 3.14159265;
    struct Case {
        const char* what;
        std::vector<DrawingAction> object;
        int side;
        std::vector<DrawingAction> expected;
    };
    const DrawingAction line = twoPoint(KindLine, 4000, 2000, 6000, 2500);
    // The arc's box comes from its angles 0..2 at radius 1000: 5000 + 1000 cos 2 is about 4584,
    // angle 0 gives 6000, and y reaches up to 4000 at a quarter turn.
    const DrawingAction arc = shape(KindArc, 5000, 5000, 1000, 1000, 0, 2);  // box 4584..6000 x 4000..5000
    const DrawingAction ellipse = shape(KindEllipse, 5000, 5000, 1000, 500);
    const DrawingAction fill = shape(KindFill, 5000, 6000, 0, 0);
    const DrawingAction wide = twoPoint(KindLine, 4000, 5000, 7000, 7000);
    auto withXY = [](DrawingAction a, int x1, int y1, int x2, int y2) {
        a.XInizio = x1, a.YInizio = y1, a.XFine = x2, a.YFine = y2;
        return a;
    };
    auto centred = [](DrawingAction a, float x, float y, float from = 0, float to = 0) {
        a.XCentro = x, a.YCentro = y, a.RadIniz = from, a.RadFine = to;
        return a;
    };
    DrawingAction rect = line;
    rect.TipoAzione = KindRectangle;
    // Text and pictures move with the mirror but keep their start as the left or top corner.
    // Mirrored across x 3000, text at 2000..3000 becomes 3000..4000, not 4000..3000.
    DrawingAction text = twoPoint(KindText, 2000, 600, 3000, 700);
    text.Testo = "Casa";
    DrawingAction picture = text;
    picture.TipoAzione = KindImage;
    const DrawingAction pointer = twoPoint(KindLine, 1000, 500, 2000, 800);
    // A start of 5 and an end of 1 run through angle 0. Mirroring left to right maps an angle a to
    // P - a, with start and end swapping places, so the case expects P - 1 up to P - 5 lifted by a
    // turn to 3P - 5.
    const DrawingAction throughZero = shape(KindArc, 5000, 5000, 1000, 1000, 5, 1);
    // A whole turn only moves its centre: the box's left edge is 4000, so the centre 5000 goes to
    // 3000.
    const DrawingAction wholeTurn = shape(KindArc, 5000, 5000, 1000, 1000, 0, float(2 * P));
    const Case cases[] = {
        {"line right", {line}, 1, {withXY(line, 8000, 2000, 6000, 2500)}},
        {"line left", {line}, 2, {withXY(line, 4000, 2000, 2000, 2500)}},
        {"line lower", {line}, 3, {withXY(line, 4000, 3000, 6000, 2500)}},
        {"line upper", {line}, 4, {withXY(line, 4000, 2000, 6000, 1500)}},
        {"rectangle right", {rect}, 1, {withXY(rect, 8000, 2000, 6000, 2500)}},
        {"arc right", {arc}, 1, {centred(arc, 7000, 5000, float(P - 2), float(P))}},
        {"arc left", {arc}, 2, {centred(arc, 4168, 5000, float(P - 2), float(P))}},
        {"arc lower", {arc}, 3, {centred(arc, 5000, 5000, float(2 * P - 2), float(2 * P))}},
        {"arc upper", {arc}, 4, {centred(arc, 5000, 3000, float(2 * P - 2), float(2 * P))}},
        {"arc through 0, right", {throughZero}, 1, {centred(throughZero, 7000, 5000, float(P - 1), float(3 * P - 5))}},
        {"whole turn keeps its angles", {wholeTurn}, 2, {centred(wholeTurn, 3000, 5000, 0, float(2 * P))}},
        {"ellipse left", {ellipse}, 2, {centred(ellipse, 3000, 5000)}},
        {"ellipse upper", {ellipse}, 4, {centred(ellipse, 5000, 4000)}},
        {"fill right", {fill, wide}, 1, {centred(fill, 9000, 6000), withXY(wide, 10000, 5000, 7000, 7000)}},
        {"fill lower", {fill, wide}, 3, {centred(fill, 5000, 8000), withXY(wide, 4000, 9000, 7000, 7000)}},
        {"text keeps its orientation", {pointer, text}, 1,
         {withXY(pointer, 5000, 500, 4000, 800), withXY(text, 3000, 600, 4000, 700)}},
        {"picture upper", {pointer, picture}, 4,
         {withXY(pointer, 1000, 500, 2000, 200), withXY(picture, 2000, 300, 3000, 400)}},
        {"fill on its own axis stays", {fill}, 2, {fill}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setObject(c.object);
        // Each case sets up a fresh object, because the table's flips are not cumulative.
        ASSERT_TRUE(FlipActiveObject(c.side));
        ASSERT_EQ(S.ActiveObjectActionCount, i16(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            DrawingAction got = S.ActiveObjectActions[i + 1];
            const DrawingAction& want = c.expected[i];
            // Angles are compared with a tolerance and then copied over, so that the exact
            // comparison that follows checks every other field.
            EXPECT_NEAR(got.RadIniz, want.RadIniz, 1e-6);
            EXPECT_NEAR(got.RadFine, want.RadFine, 1e-6);
            got.RadIniz = want.RadIniz, got.RadFine = want.RadFine;
            EXPECT_EQ(got, want) << "action " << i + 1;
        }
        // Each successful flip leaves BoundsIncludeArcAxes at 2.
        EXPECT_EQ(S.BoundsIncludeArcAxes, 2);
    }
    // The box stays as it was before the flip.
    setObject({arc});
    // Although the arc's centre moves to 7000, the object bounds afterwards still read the arc's
    // box from before the flip.
    ASSERT_TRUE(FlipActiveObject(1));
    EXPECT_EQ(S.ObjectMinX, 4584);
    EXPECT_EQ(S.ObjectMaxX, 6000);
    EXPECT_EQ(S.ObjectMinY, 4000);
    EXPECT_EQ(S.ObjectMaxY, 5000);
}

// A flip to one side and a flip back to the opposite side return the object to where it was. After
// flipping right, the box's left edge is the old right edge, so flipping left mirrors across that
// same line.
TEST_F(ObjectCommandsTest, FlippingToOneSideAndBackRestoresTheObject) {
    const std::vector<DrawingAction> object = {
        twoPoint(KindLine, 4000, 2000, 6000, 2500), shape(KindArc, 5000, 5000, 1000, 700, 5.5f, 1.2f),
        shape(KindArc, 6000, 4000, 800, 800, 0.3f, 2.9f), shape(KindEllipse, 5500, 3000, 300, 200),
        shape(KindFill, 5200, 3300, 0, 0), twoPoint(KindText, 4500, 2600, 5200, 2900)};
    for (auto [there, back] : {std::pair{1, 2}, {2, 1}, {3, 4}, {4, 3}}) {
        SCOPED_TRACE(testing::Message() << "side " << there << " then " << back);
        setObject(object);
        ASSERT_TRUE(FlipActiveObject(there));
        ASSERT_TRUE(FlipActiveObject(back));
        for (std::size_t i = 0; i < object.size(); ++i) {
            DrawingAction got = S.ActiveObjectActions[i + 1];
            // The angles and XCentro go through floating-point arithmetic twice, so they are
            // checked within a tolerance instead of exactly.
            EXPECT_NEAR(got.RadIniz, object[i].RadIniz, 1e-5) << i;
            EXPECT_NEAR(got.RadFine, object[i].RadFine, 1e-5) << i;
            EXPECT_NEAR(got.XCentro, object[i].XCentro, 1e-3) << i;
            got.RadIniz = object[i].RadIniz, got.RadFine = object[i].RadFine, got.XCentro = object[i].XCentro;
            EXPECT_EQ(got, object[i]) << i;
        }
    }
}

TEST_F(ObjectCommandsTest, FlipsThatWouldLeaveTheCanvasOrOverflowAreRefused) {
    struct Case {
        const char* what;
        DrawingAction action;
        int side;
    };
    // An arc whose far-away centre lies left of it: its whole ellipse fits the box values, but
    // once reflected to the right it would not.
    const DrawingAction farCentre = shape(KindArc, -10000, 5000, 20000, 100, 6.2f, 0.08f);
    const Case cases[] = {
        {"right beyond the canvas", twoPoint(KindLine, 9000, 1000, 14000, 2000), 1},
        {"left beyond the canvas", twoPoint(KindLine, 100, 1000, 3000, 2000), 2},
        {"lower beyond the canvas", twoPoint(KindRectangle, 100, 5000, 300, 9000), 3},
        {"upper beyond the canvas", shape(KindEllipse, 5000, 1000, 500, 900), 4},
        {"box values overflow", farCentre, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setObject({c.action});
        // The box is computed before the flip so the test can check that a refusal leaves the box
        // untouched as well as the action.
        S.BoundsIncludeArcAxes = 2;
        ComputeActiveObjectBounds();
        const i32 box[] = {S.ObjectMinX, S.ObjectMinY, S.ObjectMaxX, S.ObjectMaxY};
        EXPECT_FALSE(FlipActiveObject(c.side));
        EXPECT_EQ(S.ActiveObjectActions[1], c.action);
        const i32 after[] = {S.ObjectMinX, S.ObjectMinY, S.ObjectMaxX, S.ObjectMaxY};
        EXPECT_TRUE(std::equal(std::begin(box), std::end(box), std::begin(after)));
    }
    // Half off the canvas is still accepted, as an object move would leave it.
    setObject({twoPoint(KindLine, 10000, 1000, 12000, 2000)});
    EXPECT_TRUE(FlipActiveObject(1));
    // The line's start mirrors across its right edge, 2 x 12000 - 10000 = 14000.
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 14000);
}

TEST_F(ObjectCommandsTest, FlipCommandAsksTheChooserFlipsShowsAndRefuses) {
    openEnvironment(3);
    DrawingAction line = twoPoint(KindLine, 4000, 2000, 6000, 2500);
    line.SpessLinea = 1;
    setDrawing({line});
    select(0, 0, 10000, 10000);
    // The scan is placed on command 123 and highlighted, as if the user had reached it by
    // scanning.
    env()->scanState().ScanPosition = 123;
    env()->HighlightCurrentButton();
    // "Chiudi" changes nothing and does not beep.
    int beeps = beepCount();
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(123); });
    // Four Spaces followed by Enter reach Chiudi, the item the leading comment names.
    for (int i = 0; i < 4; ++i) s.space();
    s.enter().run();
    EXPECT_EQ(beepCount(), beeps);
    EXPECT_EQ(S.ActiveObjectActions[1], line);
    EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Ribalta l'Oggetto Attivo »");
    // The lower side, shown on the temporary layer; the drawing itself is untouched.
    auto t = script();
    // Two Spaces pick the lower side. The line's y of 2000 mirrors across 2500 to 3000, while
    // ActionList keeps the original.
    t.call([] { env()->TastoDisegno_Click(123); }).space().space().enter().run();
    EXPECT_EQ(beepCount(), beeps);
    DrawingAction flipped = line;
    flipped.YInizio = 3000;
    EXPECT_EQ(S.ActiveObjectActions[1], flipped);
    EXPECT_EQ(S.ActionList[1], line);
    EXPECT_EQ(S.ObjectMode, 1);
    EXPECT_TRUE(env()->canvas()->hasTemporary());
    // Showing the flip leaves the undo code at its base value.
    EXPECT_EQ(S.UndoCode, UndoCodeBase);
    // A flip beyond the canvas beeps after the choice and leaves the object.
    setObject({twoPoint(KindLine, 9000, 1000, 14000, 2000)});
    auto u = script();
    // Enter with no Space takes the chooser's first item, the right side. Of the four sides, that
    // is the only one on which this line's mirror is refused here.
    u.call([] { env()->TastoDisegno_Click(123); }).enter().run();
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 9000);
    // Refused before the chooser opens: something in progress, or no object.
    struct Refusal {
        int element, modify, objectMode;
    };
    // The cases are an element in progress (101), an object edit in progress (113), a fill in
    // progress (114), and no active object. Each one must beep before any modal window opens.
    for (const Refusal& r : {Refusal{101, 0, 1}, Refusal{0, 113, 1}, Refusal{114, 114, 1}, Refusal{0, 0, 0}}) {
        S.ElementButton = i16(r.element);
        S.ModifyButton = i16(r.modify);
        S.ObjectMode = i16(r.objectMode);
        beeps = beepCount();
        env()->TastoDisegno_Click(123);  // would block if the chooser opened
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 9000);
    }
}

TEST_F(ObjectCommandsTest, DeleteRemovesExactlyTheSelectedActionsAndEndsTheObject) {
    openEnvironment(1);
    std::vector<DrawingAction> lines;
    // The five lines start at x 1000, 2000, 3000, 4000 and 5000, each 500 long at y 1000.
    for (int k = 1; k <= 5; ++k) lines.push_back(twoPoint(KindLine, 1000 * k, 1000, 1000 * k + 500, 1000));
    DrawingAction fill = shape(KindFill, 9000, 9000, 0, 0);
    fill.FlagPienoVuoto = 2;
    lines.push_back(fill);
    setDrawing(lines);
    env()->redrawWholeDrawing();
    // Lines 2 and 4 are selected.
    select(2000, 900, 2500, 1100);
    ASSERT_EQ(S.ActiveObjectActionCount, 1);
    auto& sel = env()->fields().Selection;
    sel.SelectedActionCount = 2;
    sel.SelectedActionNumbers = {0, 2, 4};
    // This draws the active object so the test can check that delete removes it from the canvas.
    env()->TracciaElementoAttivo();
    const i32 undo = S.UndoCode;
    const int beeps = beepCount();
    env()->TastoDisegno_Click(127);
    EXPECT_EQ(beepCount(), beeps);
    // Deleting 2 of the 6 actions leaves 4: the lines at 1000, 3000 and 5000, followed by the
    // fill.
    ASSERT_EQ(S.ActionCount, 4);
    EXPECT_EQ(S.ActionList[1].XInizio, 1000);
    EXPECT_EQ(S.ActionList[2].XInizio, 3000);
    EXPECT_EQ(S.ActionList[3].XInizio, 5000);
    EXPECT_EQ(S.ActionList[4].FlagPienoVuoto, 1);  // fills become markers
    EXPECT_EQ(sel.SelectedActionCount, 0);
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.ActiveObjectActionCount, 1);  // kept for drawing it again
    // Delete leaves the undo code as it was.
    EXPECT_EQ(S.UndoCode, undo);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
    // The canvas shows the drawing without the deleted lines and without the object.
    auto* c = env()->canvas();
    EXPECT_FALSE(c->hasTemporary());
    const QImage img = c->persistentImage();
    // The pixel at x 1250 lies on the kept first line and is black. The pixels at 2250 and 4250,
    // where the deleted lines were, show the grey background 192.
    EXPECT_EQ(img.pixel(c->pixelColumn(1250), c->pixelRow(1000)), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(c->pixelColumn(2250), c->pixelRow(1000)), qRgb(192, 192, 192));
    EXPECT_EQ(img.pixel(c->pixelColumn(4250), c->pixelRow(1000)), qRgb(192, 192, 192));
}

TEST_F(ObjectCommandsTest, DeleteRefusals) {
    openEnvironment(3);
    const DrawingAction line = twoPoint(KindLine, 1000, 1000, 2000, 2000);
    struct Case {
        const char* what;
        int actions, element, modify, objectMode;
    };
    // Every case leaves one action selected, so that a refusal can be told apart from a delete by
    // the selection count.
    const Case cases[] = {
        {"empty drawing", 0, 0, 0, 1},
        {"element in progress", 1, 101, 0, 1},
        {"fill in progress", 1, 114, 114, 1},
        {"object edit in progress", 1, 0, 113, 1},
        {"no active object", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty-drawing case has no actions, which makes delete refuse even though an object
        // and a selection are set.
        setDrawing(c.actions ? std::vector<DrawingAction>{line} : std::vector<DrawingAction>{});
        setObject({line});
        env()->fields().Selection.SelectedActionCount = 1;
        env()->fields().Selection.SelectedActionNumbers = {0, 1};
        S.ObjectMode = i16(c.objectMode);
        S.ElementButton = i16(c.element);
        S.ModifyButton = i16(c.modify);
        const int beeps = beepCount();
        env()->TastoDisegno_Click(127);
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(S.ActionCount, c.actions);
        EXPECT_EQ(S.ObjectMode, c.objectMode);
        EXPECT_EQ(env()->fields().Selection.SelectedActionCount, 1);
    }
    // An object that no selection of this drawing took removes nothing, and ends.
    S.ElementButton = S.ModifyButton = 0;
    setDrawing({line});
    setObject({line});
    // With no selected actions, delete finds nothing in the drawing to remove, yet it still ends
    // object mode.
    env()->fields().Selection.SelectedActionCount = 0;
    env()->TastoDisegno_Click(127);
    EXPECT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ObjectMode, 0);
}

// The rule these cases bear out is that the mirrored box's centre must lie on the canvas, edges
// included. For example, across (x 1000..3000) mirrored right becomes 3000..5000 with its centre
// at 4000: a width of 4000 is accepted and 3999 is refused.
TEST_F(ObjectCommandsTest, FlipLimitsAtTheCanvasEdgesTheFieldRangesAndTheSides) {
    struct Case {
        const char* what;
        DrawingAction action;
        int side;
        double width, height;
        bool flipped;
    };
    const DrawingAction across = twoPoint(KindLine, 1000, 1000, 3000, 1000);
    const DrawingAction down = twoPoint(KindLine, 1000, 1000, 1000, 3000);
    // A line whose box is centred on the canvas's edge but whose reflection would leave the
    // range of a box value.
    const DrawingAction wide = twoPoint(KindLine, -20000, 1000, 20000, 1000);
    const DrawingAction tall = twoPoint(KindLine, 1000, -20000, 1000, 20000);
    const Case cases[] = {
        {"right: the centre on the right edge", across, 1, 4000, 10000, true},
        {"right: the centre past the right edge", across, 1, 3999, 10000, false},
        {"left: the centre on the left edge", across, 2, 14144, 10000, true},
        {"left: the centre past the left edge", twoPoint(KindLine, 999, 1000, 2999, 1000), 2, 14144, 10000, false},
        {"lower: the centre on the bottom edge", down, 3, 14144, 4000, true},
        {"lower: the centre past the bottom edge", down, 3, 14144, 3999, false},
        {"upper: the centre on the top edge", down, 4, 14144, 10000, true},
        {"upper: the centre past the top edge", twoPoint(KindLine, 1000, 999, 1000, 2999), 4, 14144, 10000, false},
        {"right: beyond the range of a box value", wide, 1, 14144, 10000, false},
        {"left: beyond the range of a box value", wide, 2, 14144, 10000, false},
        {"lower: beyond the range of a box value", tall, 3, 14144, 10000, false},
        {"upper: beyond the range of a box value", tall, 4, 14144, 10000, false},
        {"no side 0", across, 0, 14144, 10000, false},
        {"no side 5", across, 5, 14144, 10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setObject({c.action});
        // Width and height are passed explicitly here, unlike the other tests, which use the call
        // with only a side.
        EXPECT_EQ(FlipActiveObject(c.side, c.width, c.height), c.flipped);
        EXPECT_EQ(S.ActiveObjectActions[1] == c.action, !c.flipped);
        EXPECT_EQ(S.ActiveObjectActionCount, 1);
        EXPECT_EQ(S.BoundsIncludeArcAxes, 2);
    }
    // An object without actions flips as it is.
    setObject({});
    EXPECT_TRUE(FlipActiveObject(1));
    EXPECT_EQ(S.ActiveObjectActionCount, 0);
}

TEST_F(ObjectCommandsTest, FlippedArcAnglesAreTakenWithinOneTurn) {
    constexpr double P = 3.14159265358979;
    struct Case {
        const char* what;
        float from, to;
        int side;
        double wantFrom, wantTo;
    };
    // Each resulting angle lies between 0 and 2P. For example, 7..8 flipped lower becomes -8..-7,
    // and two added turns give 4P - 8, about 4.57, and 4P - 7, about 5.57.
    const Case cases[] = {
        {"upper half, right", 0, float(P), 1, 0, P},
        {"upper half, lower", 0, float(P), 3, P, 2 * P},
        {"from below zero, lower", -1, 0.5f, 3, 2 * P - 0.5, 1},
        {"from below zero, left", -1, 0.5f, 2, P - 0.5, P + 1},
        {"past a whole turn, lower", 7, 8, 3, 4 * P - 8, 4 * P - 7},
        {"past a whole turn, right", 7, 8, 1, 3 * P - 8, 3 * P - 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setObject({shape(KindArc, 5000, 5000, 1000, 1000, c.from, c.to)});
        ASSERT_TRUE(FlipActiveObject(c.side));
        EXPECT_NEAR(S.ActiveObjectActions[1].RadIniz, c.wantFrom, 1e-5);
        EXPECT_NEAR(S.ActiveObjectActions[1].RadFine, c.wantTo, 1e-5);
    }
}
