/*
 * Tests rectangle selection over the shared program state `S`, which `SetUp` resets before each
 * test. `actionInsideRectangle` decides per action kind whether an action lies in a rectangle.
 * `SelectByRectangle` copies the matching actions into the active object, computes its bounds and
 * reports through a `SelectionDisplay`. `ComputeActiveObjectBounds` boxes the object in two arc
 * modes, and `DeleteSelectedActions` removes selected actions from the drawing. Every list keeps
 * an empty slot 0, so action numbers are one-based.
 */
#include "drawing/Selection.h"
#include "frame/State.h"
#include "platform/System.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace velpo;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

// Builds a fill action at one point; a `FlagPienoVuoto` of 2 is the drawing's flood fill, which
// selection and deletion turn into a marker of value 1.
DrawingAction fill(float x, float y) {
    DrawingAction a = shape(KindFill, x, y, 0, 0);
    a.FlagPienoVuoto = 2;
    return a;
}

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        resetBeepCount();
    }
    // Replaces the drawing with the given actions after an empty slot 0; `ActionCount` counts only
    // the real actions, not the slot.
    void drawing(std::initializer_list<DrawingAction> actions) {
        S.ActionList.assign(1, DrawingAction{});
        for (const auto& a : actions) S.ActionList.push_back(a);
        S.ActionCount = std::int32_t(actions.size());
    }
    // Same layout for the active object, whose count is 16-bit.
    void object(std::initializer_list<DrawingAction> actions) {
        S.ActiveObjectActions.assign(1, DrawingAction{});
        for (const auto& a : actions) S.ActiveObjectActions.push_back(a);
        S.ActiveObjectActionCount = std::int16_t(actions.size());
    }
    struct Box {
        int minX, minY, maxX, maxY;
        bool operator==(const Box&) const = default;
    };
    static Box bounds() { return {S.ObjectMinX, S.ObjectMinY, S.ObjectMaxX, S.ObjectMaxY}; }

    ObjectSelection sel;
    int shown = 0, nothing = 0;
    // The first callback counts selections shown, the second counts reports that nothing was
    // selected.
    SelectionDisplay display{[this] { ++shown; }, [this] { ++nothing; }};
};

// Arcs are judged by their end points only: centre 2000 and radius 1400 from 45° to 135° puts both
// ends at 2000±990, inside, although the bulge reaches 3400. Fill points are compared unrounded,
// so 999.6 is outside.
TEST_F(SelectionTest, InclusionRulesPerKindWithBordersIncluded) {
    // The rectangle 1000..3000 by 1000..3000.
    struct Case {
        const char* what;
        DrawingAction a;
        bool inside;
    } cases[] = {
        {"line corner to corner", twoPoint(KindLine, 1000, 1000, 3000, 3000), true},
        {"line one unit left", twoPoint(KindLine, 999, 2000, 2000, 2000), false},
        {"rectangle one unit below", twoPoint(KindRectangle, 1500, 1500, 2000, 3001), false},
        {"rectangle corners reversed", twoPoint(KindRectangle, 3000, 3000, 1000, 1000), true},
        {"text box", twoPoint(KindText, 1200, 1200, 2800, 1400), true},
        {"picture one unit right", twoPoint(KindImage, 1200, 1200, 3001, 1400), false},
        {"arc ends inside, bulge outside", shape(KindArc, 2000, 2000, 1400, 1400, 0.7854f, 2.3562f), true},
        {"arc with one end outside", shape(KindArc, 2000, 2000, 1400, 1400, 0.0f, 1.5708f), false},
        {"ellipse box on the border", shape(KindEllipse, 2000, 2000, 1000, 1000), true},
        {"ellipse box rounds onto the border", shape(KindEllipse, 2000.4f, 2000, 1000, 1000), true},
        {"ellipse box one unit out", shape(KindEllipse, 2000, 2000, 1001, 1000), false},
        {"fill on the corner", fill(1000, 3000), true},
        {"fill just left, not rounded", fill(999.6f, 2000), false},
        {"selection rectangle", twoPoint(KindSelectionRectangle, 1500, 1500, 2000, 2000), false},
    };
    // The case name tells which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(actionInsideRectangle(c.a, 1000, 1000, 3000, 3000), c.inside) << c.what;
    }
    // A rectangle drawn from right to left holds nothing.
    EXPECT_FALSE(actionInsideRectangle(cases[0].a, 3000, 3000, 1000, 1000));
}

// Actions 1, 3 and 5 are inside (rectangle, fill, text). The line and the far ellipse stay out.
TEST_F(SelectionTest, SelectionCopiesTheActionsInsideWithFillsAsMarkers) {
    drawing({twoPoint(KindRectangle, 1000, 2000, 3000, 2500), twoPoint(KindLine, 0, 0, 5000, 5000), fill(2000, 2200),
             shape(KindEllipse, 8000, 8000, 100, 100), twoPoint(KindText, 1500, 2100, 2500, 2400)});
    S.ObjectMode = 0;
    ASSERT_TRUE(SelectByRectangle(sel, 1000, 2000, 3000, 2500, display));
    EXPECT_EQ(sel.SelectedActionCount, 3);
    // Slot 0 of the numbers list is the placeholder; numbers refer to `ActionList` indices.
    EXPECT_EQ(sel.SelectedActionNumbers, (OneBased<std::int16_t>{0, 1, 3, 5}));
    ASSERT_EQ(S.ActiveObjectActionCount, 3);
    ASSERT_EQ(S.ActiveObjectActions.size(), 4u);
    EXPECT_EQ(S.ActiveObjectActions[1], S.ActionList[1]);
    EXPECT_EQ(S.ActiveObjectActions[2].FlagPienoVuoto, 1);
    EXPECT_EQ(S.ActionList[3].FlagPienoVuoto, 2);  // the drawing keeps its flood fill
    EXPECT_EQ(S.ActiveObjectActions[3], S.ActionList[5]);
    EXPECT_EQ(bounds(), (Box{1000, 2000, 3000, 2500}));
    // Half sizes of the 1000..3000 by 2000..2500 box: 2000/2 and 500/2.
    EXPECT_EQ(S.ObjectHalfWidth, 1000);
    EXPECT_EQ(S.ObjectHalfHeight, 250);
    EXPECT_EQ(S.SavedBoundsMinX, 1000);
    EXPECT_EQ(S.SavedBoundsMinY, 2000);
    EXPECT_EQ(S.SavedBoundsMaxX, 3000);
    EXPECT_EQ(S.SavedBoundsMaxY, 2500);
    // Here the steps are a fifth of the half sizes: 1000/5 and 250/5.
    EXPECT_EQ(sel.ObjectStepX, 200);
    EXPECT_EQ(sel.ObjectStepY, 50);
    // A successful selection switches to object mode 1 and to the whole-ellipse arc mode.
    EXPECT_EQ(S.ObjectMode, 1);
    EXPECT_EQ(S.BoundsIncludeArcAxes, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(nothing, 0);
    EXPECT_EQ(S.ErrorSection, 2690);
}

// A prior object and selection are given so the test can check that a failed selection clears both
// down to the placeholder.
TEST_F(SelectionTest, EmptySelectionEmptiesTheListsAndTellsTheUser) {
    drawing({twoPoint(KindLine, 0, 0, 5000, 5000)});
    object({twoPoint(KindLine, 1, 1, 2, 2)});
    sel.SelectedActionCount = 1;
    sel.SelectedActionNumbers = {0, 4};
    S.ObjectMode = 0;
    EXPECT_FALSE(SelectByRectangle(sel, 1000, 1000, 3000, 3000, display));
    EXPECT_EQ(nothing, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.ActiveObjectActionCount, 0);
    EXPECT_EQ(S.ActiveObjectActions.size(), 1u);
    EXPECT_EQ(sel.SelectedActionCount, 0);
    EXPECT_EQ(sel.SelectedActionNumbers.size(), 1u);
    // Only the start and end of the message are checked.
    EXPECT_TRUE(nothingSelectedText().startsWith(QStringLiteral("ATTENZIONE!\rNessun Elemento del Disegno è stato")));
    EXPECT_TRUE(nothingSelectedText().endsWith(QStringLiteral("Selezione.\rPremere «OK» per proseguire!")));
}

// The line reaches x = 40000, past the 16-bit range, so the box cannot be stored.
TEST_F(SelectionTest, ABoxBeyondSixteenBitsIsReportedAsAnOverflow) {
    drawing({twoPoint(KindLine, 100, 100, 40000, 200)});
    QString reported;
    setSystemMessageHook([&](const SystemMessage& m) { reported = m.text; });
    EXPECT_FALSE(SelectByRectangle(sel, 0, 0, 50000, 1000, display));
    // The hook captures a local by reference, so it is cleared before the test returns.
    setSystemMessageHook(nullptr);
    EXPECT_TRUE(reported.contains(QStringLiteral("6/2600"))) << reported.toStdString();
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(shown, 0);
}

// In mode 2 y grows downward from the centre. For the last case, from 5.5 to 0.5 radians: the ends
// are x = 5000 + 1000·cos(5.5) ≈ 5709 and y = 5000 + 500·0.7055 ≈ 5353, and y = 5000 −
// 500·sin(0.5) ≈ 4760. Passing angle 0 adds x = 6000.
TEST_F(SelectionTest, ArcBoundsInBothModes) {
    struct Case {
        const char* what;
        DrawingAction arc;
        std::int16_t mode;
        Box box;
    } cases[] = {
        {"quarter, whole ellipse", shape(KindArc, 5000, 5000, 1000, 1000, 0.0f, 1.5708f), 1, {4000, 4000, 6000, 6000}},
        {"quarter, arc itself", shape(KindArc, 5000, 5000, 1000, 1000, 0.0f, 1.5708f), 2, {5000, 4000, 6000, 5000}},
        {"through 180 and 270", shape(KindArc, 5000, 5000, 1000, 500, 1.5708f, 4.7124f), 2, {4000, 4500, 5000, 5500}},
        {"through 0", shape(KindArc, 5000, 5000, 1000, 500, 5.5f, 0.5f), 2, {5709, 4760, 6000, 5353}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object({c.arc});
        S.BoundsIncludeArcAxes = c.mode;
        ComputeActiveObjectBounds();
        EXPECT_EQ(bounds(), c.box);
    }
}

// In the first case the arc stays at y ≤ 0, so max y is the starting 0, not a point on the arc. In
// the second case the arc stops short of 270°, giving 29999 rather than 30000.
TEST_F(SelectionTest, AnArcWidensItsBoxOnlyAtTheAxisAnglesItPasses) {
    // A circle of radius 30000 about (0, 0): half a degree short of an axis or past it moves
    // the end point one unit from the circle's edge. The box starts from 14144 x 10000 and 0.
    struct Case {
        const char* what;
        float from, to;
        Box box;
    } cases[] = {
        {"5.7 to 179.5 degrees", 0.1f, 3.1329f, {-29999, -30000, 29850, 0}},
        {"180.5 to 269.5 degrees", 3.1503f, 4.7037f, {-29999, 261, 0, 29999}},
        {"90.5 to 359.5 degrees", 1.5795f, 6.2745f, {-30000, -29999, 29999, 30000}},
        {"270.5 through 0 to 89.5 degrees", 4.7211f, 1.5621f, {261, -29999, 30000, 29999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object({shape(KindArc, 0, 0, 30000, 30000, c.from, c.to)});
        S.BoundsIncludeArcAxes = 2;
        ComputeActiveObjectBounds();
        EXPECT_EQ(bounds(), c.box);
        // Mode 1 ignores the angles and takes the whole circle every time.
        S.BoundsIncludeArcAxes = 1;  // the whole circle
        ComputeActiveObjectBounds();
        EXPECT_EQ(bounds(), (Box{-30000, -30000, 30000, 30000}));
    }
}

// With no actions the starting box is returned as it is, min above max.
TEST_F(SelectionTest, BoundsOfSeveralKindsAndOfAnEmptyObject) {
    object({});
    ComputeActiveObjectBounds();
    EXPECT_EQ(bounds(), (Box{14144, 10000, 0, 0}));
    // Half sizes are half the distance between the bounds: 14144/2 and 10000/2.
    EXPECT_EQ(S.ObjectHalfWidth, 7072);
    EXPECT_EQ(S.ObjectHalfHeight, 5000);

    // The line gives y 2000..2001, the fill rounds 500.5 to 500 and 7000.5 to 7000, and the
    // ellipse spans x 3900..4100, so the box is 500..4100 by 2000..7000.
    object({twoPoint(KindLine, 3000, 2000, 1000, 2001), fill(500.5f, 7000.5f), shape(KindEllipse, 4000, 3000, 100, 50)});
    ComputeActiveObjectBounds();
    EXPECT_EQ(bounds(), (Box{500, 2000, 4100, 7000}));  // fill point rounded half to even
    EXPECT_EQ(S.ObjectHalfWidth, 1800);
    EXPECT_EQ(S.ObjectHalfHeight, 2500);
}

// Actions 2 and 4 are deleted. The survivors 1, 3 and 5 move down to slots 1 to 3, which `XInizio`
// (or the fill's `XCentro`) identifies.
TEST_F(SelectionTest, DeletingTheSelectedActionsKeepsTheOthersInOrder) {
    drawing({twoPoint(KindLine, 1, 0, 0, 0), twoPoint(KindLine, 2, 0, 0, 0), fill(3, 0), twoPoint(KindLine, 4, 0, 0, 0),
             twoPoint(KindLine, 5, 0, 0, 0)});
    sel.SelectedActionCount = 2;
    sel.SelectedActionNumbers = {0, 2, 4};
    DeleteSelectedActions(sel);
    ASSERT_EQ(S.ActionCount, 3);
    EXPECT_EQ(S.ActionList[1].XInizio, 1);
    EXPECT_EQ(S.ActionList[2].XCentro, 3);
    EXPECT_EQ(S.ActionList[2].FlagPienoVuoto, 1);  // every fill of the drawing becomes a marker
    EXPECT_EQ(S.ActionList[3].XInizio, 5);
    // The selection is emptied, so the next call deletes nothing.
    EXPECT_EQ(sel.SelectedActionCount, 0);

    // With an empty selection nothing goes; selecting everything leaves an empty drawing.
    DeleteSelectedActions(sel);
    EXPECT_EQ(S.ActionCount, 3);
    sel.SelectedActionCount = 3;
    sel.SelectedActionNumbers = {0, 1, 2, 3};
    DeleteSelectedActions(sel);
    EXPECT_EQ(S.ActionCount, 0);

    // The last action of a drawing, as a move takes the element just drawn, in a drawing of 64
    // actions: a whole word of marks, so that a mark one past the end would lie beyond it (which
    // the sanitizer build tells).
    S.ActionList.assign(1, DrawingAction{});
    // Each line's `XInizio` equals its index, so the order after deletion can be checked.
    for (int i = 1; i <= 64; ++i) S.ActionList.push_back(twoPoint(KindLine, i, 0, 0, 0));
    S.ActionCount = 64;
    sel.SelectedActionCount = 1;
    sel.SelectedActionNumbers = {0, 64};
    DeleteSelectedActions(sel);
    ASSERT_EQ(S.ActionCount, 63);
    for (int i = 1; i <= 63; ++i) EXPECT_EQ(S.ActionList[std::size_t(i)].XInizio, i);
}

}  // namespace
