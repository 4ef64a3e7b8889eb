#include "EditStepsFixture.h"
#include "drawing/EditSteps.h"
#include "drawing/Selection.h"
#include "frame/State.h"
#include "platform/Error.h"
#include "platform/System.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <limits>

using namespace velpo;
using velpo::test::EditStepsFixture;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

constexpr int Left = 37, Up = 38, Right = 39, Down = 40;

class EditStepsTest : public EditStepsFixture {
protected:
    EditStepsTest() : EditStepsFixture(50) {}

    // One step on a record; tells whether it was refused (a beep).
    bool refused(WorkRecord& w, int button, int key, bool object = false) {
        const int before = beepCount();
        EditContext ctx{.modifyButton = button, .editKeyCode = key, .objectMode = object,
                        .refusedKeyCode = refusedKey, .objectStepX = stepX, .objectStepY = stepY};
        ApplyEditStep(w, ctx);
        return beepCount() > before;
    }
};

DrawingAction fill(float x, float y) {
    DrawingAction a;
    a.TipoAzione = KindFill;
    a.XCentro = x;
    a.YCentro = y;
    a.FlagPienoVuoto = 2;
    return a;
}

TEST_F(EditStepsTest, WorkRecordCopiesFieldsTwoToFifteenBackButNeverTheKind) {
    DrawingAction a = shape(KindArc, 1, 2, 3, 4, 5, 6);
    a.XInizio = 7;
    a.ColZona = 8;
    a.Testo = QStringLiteral("x");
    WorkRecord w = toWorkRecord(a);
    EXPECT_EQ(w.TipoAzione, KindArc);
    w.TipoAzione = KindLine;
    w.XInizio = 70;
    w.RaggioOriz = 30;
    storeWorkRecord(w, a);
    EXPECT_EQ(a.TipoAzione, KindArc);
    EXPECT_EQ(a.XInizio, 70);
    EXPECT_EQ(a.RaggioOriz, 30);
    EXPECT_EQ(a.ColZona, 8);
    EXPECT_EQ(a.Testo, QStringLiteral("x"));
}

TEST_F(EditStepsTest, AnglesWrapAroundTheFullTurn) {
    struct Case {
        int button, key;
        float from, to, wantFrom, wantTo;
    } cases[] = {
        {107, Right, 6.27f, 1.0f, 0.02f, 1.0f},    // 6.29 exceeds the turn: restart from 0
        {107, Down, 0.01f, 1.0f, FullTurn - 0.02f, 1.0f},  // 6.2632
        {107, Up, 1.0f, 2.0f, 1.02f, 2.0f},
        {108, Left, 1.0f, 2.0f, 1.0f, 1.98f},
        {108, Right, 1.0f, 6.26f, 1.0f, 6.28f},    // 6.28 is still within the turn
        {109, Right, 6.27f, 1.0f, 0.02f, 1.02f},   // each angle wraps on its own
        {109, Down, 3.0f, 0.0f, 2.98f, FullTurn - 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " key " << c.key << " from " << c.from);
        WorkRecord w = toWorkRecord(shape(KindArc, 5000, 5000, 1000, 1000, c.from, c.to));
        EXPECT_FALSE(refused(w, c.button, c.key));
        EXPECT_NEAR(w.RadIniz, c.wantFrom, 1e-5);
        EXPECT_NEAR(w.RadFine, c.wantTo, 1e-5);
    }
    EXPECT_NEAR(FullTurn - 0.02f, 6.2632f, 1e-4);
}

TEST_F(EditStepsTest, RadiiChangeWithinTheRightAndBottomEdges) {
    struct Case {
        int key;
        float x, y, rOriz, rVert;
        bool refused;
        float wantOriz, wantVert;
    } cases[] = {
        {Right, 13994, 5000, 100, 100, false, 150, 100},  // right edge reached exactly
        {Right, 13995, 5000, 100, 100, true, 100, 100},
        {Left, 5000, 5000, 50, 100, true, 50, 100},        // the radius would be 0
        {Left, 5000, 5000, 51, 100, false, 1, 100},
        {Up, 5000, 9900, 100, 50, false, 100, 100},        // bottom edge reached exactly
        {Up, 5000, 9900, 100, 51, true, 100, 51},
        {Down, 5000, 5000, 100, 50, true, 100, 50},
        {Left, 50, 5000, 100, 100, false, 50, 100},        // the left edge is not tested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " x " << c.x << " r " << c.rOriz);
        WorkRecord w = toWorkRecord(shape(KindEllipse, c.x, c.y, c.rOriz, c.rVert));
        EXPECT_EQ(refused(w, 110, c.key), c.refused);
        EXPECT_EQ(w.RaggioOriz, c.wantOriz);
        EXPECT_EQ(w.RaggioVert, c.wantVert);
    }
}

TEST_F(EditStepsTest, FillPointStaysFiftyUnitsFromTheLeftAndTopEdges) {
    struct Case {
        int key;
        float x, y;
        bool refused;
        float wantX, wantY;
    } cases[] = {
        {Left, 90, 500, true, 90, 500},  // 40 < 50
        {Left, 100, 500, false, 50, 500},
        {Up, 500, 99, true, 500, 99},
        {Up, 500, 100, false, 500, 50},
        {Right, 14094, 500, false, 14144, 500},
        {Right, 14095, 500, true, 14095, 500},
        {Down, 500, 9951, true, 500, 9951},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " at " << c.x << "," << c.y);
        WorkRecord w = toWorkRecord(fill(c.x, c.y));
        EXPECT_EQ(refused(w, 114, c.key), c.refused);
        EXPECT_EQ(w.XCentro, c.wantX);
        EXPECT_EQ(w.YCentro, c.wantY);
    }
    // Another kind of record is never moved by a fill step.
    for (const DrawingAction& a : {shape(KindEllipse, 500, 500, 100, 100), twoPoint(KindRectangle, 1, 2, 3, 4)}) {
        WorkRecord w = toWorkRecord(a);
        EXPECT_FALSE(refused(w, 114, Right));
        EXPECT_EQ(w, toWorkRecord(a));
    }
}

TEST_F(EditStepsTest, ElementResizeAndMoveLimits) {
    struct Case {
        const char* what;
        DrawingAction a;
        int button, key;
        bool refused;
    } cases[] = {
        {"radii 41 shrink to 39.975", shape(KindEllipse, 5000, 5000, 41, 41), 111, Left, true},
        {"radii 42 shrink to 40.95", shape(KindEllipse, 5000, 5000, 42, 42), 111, Left, false},
        {"radius beyond half the width", shape(KindArc, 5000, 5000, 6900, 100), 112, Right, true},
        {"radius within half the height", shape(KindArc, 5000, 5000, 100, 4878), 112, Up, false},
        {"first point past the top", twoPoint(KindRectangle, 100, 40, 500, 500), 111, Up, true},
        {"second point past the right", twoPoint(KindSelectionRectangle, 100, 100, 14100, 500), 112, Right, true},
        {"second point onto the bottom", twoPoint(KindRectangle, 100, 100, 500, 9950), 112, Down, false},
        {"line end at 14100 moved right", twoPoint(KindLine, 100, 100, 14100, 500), 113, Right, true},
        {"text top at 40 moved up", twoPoint(KindText, 100, 40, 900, 400), 113, Up, true},
        {"ellipse centre onto the left edge", shape(KindEllipse, 50, 500, 400, 400), 113, Left, false},
        {"fill point past the bottom", fill(500, 9960), 113, Down, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkRecord w = toWorkRecord(c.a);
        EXPECT_EQ(refused(w, c.button, c.key), c.refused);
        if (c.refused) EXPECT_EQ(w, toWorkRecord(c.a));
        else EXPECT_NE(w, toWorkRecord(c.a));
    }
    EXPECT_EQ(refusedKey, 0);  // element steps never touch the object's memory
}

TEST_F(EditStepsTest, ElementStepsChangeTheNamedFields) {
    WorkRecord line = toWorkRecord(twoPoint(KindLine, 10, 20, 30, 40));
    EXPECT_FALSE(refused(line, 105, Left));  // no limit: the start may leave the canvas
    EXPECT_FALSE(refused(line, 106, Down));
    EXPECT_EQ(line, toWorkRecord(twoPoint(KindLine, -40, 20, 30, 90)));

    WorkRecord box = toWorkRecord(twoPoint(KindRectangle, 100, 100, 500, 500));
    EXPECT_FALSE(refused(box, 111, Right));
    EXPECT_FALSE(refused(box, 112, Up));
    EXPECT_FALSE(refused(box, 113, Down));
    EXPECT_EQ(box, toWorkRecord(twoPoint(KindRectangle, 150, 150, 500, 500)));

    WorkRecord arc = toWorkRecord(shape(KindArc, 1000, 1000, 200, 100));
    EXPECT_FALSE(refused(arc, 112, Up));
    EXPECT_FLOAT_EQ(arc.RaggioOriz, 205);
    EXPECT_FLOAT_EQ(arc.RaggioVert, 102.5f);

    WorkRecord f = toWorkRecord(fill(500, 500));
    EXPECT_FALSE(refused(f, 111, Right));  // a fill has no size
    EXPECT_EQ(f, toWorkRecord(fill(500, 500)));

    WorkRecord any = toWorkRecord(twoPoint(KindLine, 10, 20, 30, 40));
    EXPECT_FALSE(refused(any, 105, 13));  // not an arrow: nothing
    EXPECT_EQ(any, toWorkRecord(twoPoint(KindLine, 10, 20, 30, 40)));
}

TEST_F(EditStepsTest, IntegerOverflowRaisesErrorSixAndLeavesTheRecord) {
    const DrawingAction a = twoPoint(KindLine, std::numeric_limits<std::int32_t>::max() - 10, 0, 0, 0);
    WorkRecord w = toWorkRecord(a);
    EditContext ctx{.modifyButton = 105, .editKeyCode = Right, .refusedKeyCode = refusedKey};
    try {
        ApplyEditStep(w, ctx);
        FAIL() << "no overflow";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(w, toWorkRecord(a));
}

TEST_F(EditStepsTest, ShrinkingTowardTheFarCornerSlowsDownAndStopsOneObjectStepAway) {
    takeObject({twoPoint(KindRectangle, 1000, 1000, 2000, 1500)});
    ASSERT_EQ(stepX, 100);
    int lastShift = 50;
    int steps = 0;
    for (;;) {
        const int left = S.ActiveObjectActions[1].XInizio;
        const auto before = S.ActiveObjectActions;
        const int beeps = beepCount();
        if (!objectKey(111, Right)) {
            EXPECT_GE(left, 1850);
            EXPECT_EQ(beepCount(), beeps + 1);
            EXPECT_EQ(S.ActiveObjectActions, before);
            EXPECT_EQ(refusedKey, Right);
            break;
        }
        ASSERT_LT(left, 1850);
        const int shift = S.ActiveObjectActions[1].XInizio - left;
        EXPECT_GT(shift, 0);
        EXPECT_LE(shift, lastShift);
        lastShift = shift;
        EXPECT_EQ(S.ActiveObjectActions[1].XFine, 2000);  // on the anchor
        ASSERT_LT(++steps, 100);
    }
    EXPECT_GT(steps, 10);
    EXPECT_LT(lastShift, 10);
    EXPECT_EQ(S.ActiveObjectActions[1].XFine, 2000);
    EXPECT_EQ(S.ActiveObjectActions[1].YInizio, 1000);
}

TEST_F(EditStepsTest, ObjectResizeScalesEveryKindAboutTheAnchor) {
    // Box 1000..2000 across; 112 Right enlarges from the near corner x 1000.
    takeObject({twoPoint(KindLine, 1000, 1000, 2000, 1200), shape(KindEllipse, 1500, 1100, 500, 100),
                fill(1200, 1100), twoPoint(KindText, 1000, 1000, 1600, 1100)});
    ASSERT_EQ(S.SavedBoundsMinX, 1000);
    ASSERT_EQ(S.SavedBoundsMaxX, 2000);
    ASSERT_TRUE(objectKey(112, Right));
    const auto& o = S.ActiveObjectActions;
    EXPECT_EQ(o[1].XInizio, 1000);  // on the anchor: unchanged
    EXPECT_EQ(o[1].XFine, 2050);
    EXPECT_FLOAT_EQ(o[2].XCentro, 1525);
    EXPECT_FLOAT_EQ(o[2].RaggioOriz, 525);
    EXPECT_FLOAT_EQ(o[2].RaggioVert, 100);
    EXPECT_FLOAT_EQ(o[3].XCentro, 1210);
    EXPECT_EQ(o[4].XFine, 1630);
    EXPECT_EQ(o[1].YFine, 1200);  // the other axis stays
    EXPECT_EQ(refusedKey, 0);
}

TEST_F(EditStepsTest, RefusedKeyIsRememberedUntilAnotherKeyIsTried) {
    takeObject({twoPoint(KindRectangle, 13000, 1000, 14000, 2000)});
    for (int steps = 0; objectKey(113, Right); ++steps) {
        ASSERT_LE(S.ActiveObjectActions[1].XInizio, 14144);
        ASSERT_LT(steps, 100) << "the move never stops";
    }
    EXPECT_EQ(refusedKey, Right);
    const auto before = S.ActiveObjectActions;
    S.ObjectMinX = -1;  // a step refused at once does not even recompute the box
    const int beeps = beepCount();
    EXPECT_FALSE(objectKey(112, Right));
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ObjectMinX, -1);
    EXPECT_EQ(S.ActiveObjectActions, before);
    EXPECT_TRUE(objectKey(112, Left));  // another key clears the memory
    EXPECT_EQ(refusedKey, 0);
}

TEST_F(EditStepsTest, ObjectWithoutWidthResizesOnlyVertically) {
    takeObject({twoPoint(KindLine, 3000, 1000, 3000, 2000)});
    ASSERT_EQ(stepX, 0);
    const auto before = S.ActiveObjectActions;
    for (int button : {111, 112}) {
        for (int key : {Left, Right}) {
            refusedKey = 0;
            objectKey(button, key);  // accepted or refused, never a division by zero
            EXPECT_EQ(S.ActiveObjectActions, before) << button << " key " << key;
        }
    }
    refusedKey = 0;
    ASSERT_TRUE(objectKey(112, Down));
    EXPECT_EQ(S.ActiveObjectActions[1].YFine, 2050);
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 3000);
}

TEST_F(EditStepsTest, GrowingUpwardTakesAnArcWhoseCentreLiesBelowTheAnchorWhenBothEndsLieAbove) {
    struct Case {
        float from, to;
        bool changed;
    } cases[] = {
        {0.5f, 2.5f, true},    // both ends above the anchor line
        {0.0f, 1.5708f, false}, // the start lies below it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        refusedKey = 0;
        takeObject({shape(KindArc, 1500, 2000, 500, 500, c.from, c.to), twoPoint(KindLine, 1000, 1000, 2000, 2500)});
        S.SavedBoundsMaxY = 1900;  // the anchor line runs above the arc's centre
        const float centre = S.ActiveObjectActions[1].YCentro;
        ASSERT_TRUE(objectKey(111, Up));
        EXPECT_EQ(S.ActiveObjectActions[1].YCentro != centre, c.changed);
    }
}

TEST_F(EditStepsTest, ObjectMoveStopsWhenTheMiddleComesWithinOneStepOfTheEdge) {
    takeObject({twoPoint(KindRectangle, 100, 100, 300, 200)});
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(objectKey(113, Left)) << i;  // middle 200 down to 0
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, -100);
    EXPECT_FALSE(objectKey(113, Left));
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, -100);
    EXPECT_EQ(refusedKey, Left);
}

TEST_F(EditStepsTest, BoxIsRecomputedBeforeEveryActionAndARefusalPutsTheWholeObjectBack) {
    // The second action sees the first one already moved: its box is 50..300, not 100..300.
    takeObject({twoPoint(KindRectangle, 100, 100, 300, 200), shape(KindArc, 200, 150, 100, 50, 0, 2)});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(objectKey(113, Left)) << i;
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, -50);
    EXPECT_FLOAT_EQ(S.ActiveObjectActions[2].XCentro, 50);
    // The fourth key passes the first action (middle 50 - 50 = 0) but is refused for the second
    // (box -100..150, middle 25): the first action is put back as well.
    const auto before = S.ActiveObjectActions;
    EXPECT_FALSE(objectKey(113, Left));
    EXPECT_EQ(S.ActiveObjectActions, before);
}

}  // namespace
