// Every edit step in every direction on every kind it works on, with its exact change, and
// the limits of each step on each axis at the bound and one unit beyond it.
#include "EditStepsFixture.h"
#include "drawing/EditSteps.h"
#include "drawing/Selection.h"
#include "frame/State.h"
#include "platform/Error.h"
#include "platform/System.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace velpo {
// A record that differs from the one expected shows its fields.
void PrintTo(const WorkRecord& w, std::ostream* os) {
    *os << "{kind " << w.TipoAzione << ", points (" << w.XInizio << ", " << w.YInizio << ") (" << w.XFine << ", "
        << w.YFine << "), colours " << w.ColLinea << " " << w.ColZona << ", fill " << w.FlagPienoVuoto << ", width "
        << w.SpessLinea << ", centre (" << w.XCentro << ", " << w.YCentro << "), angles " << w.RadIniz << " "
        << w.RadFine << ", radii vert " << w.RaggioVert << " oriz " << w.RaggioOriz << '}';
}
}  // namespace velpo

using namespace velpo;
using velpo::test::EditStepsFixture;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

// The four arrow keys, named as keyName names them. Every table below steps only on these codes,
// and OnlyTheFourArrowsStep shows that codes just outside 37..40 do nothing.
constexpr int Left = 37, Up = 38, Right = 39, Down = 40;
constexpr int Step = 37;  // a move step of no round size, so that no other constant stands in for it

// Turns a key code into a readable name for SCOPED_TRACE messages, so a failing row names its
// arrow instead of a bare number. Any code other than the four arrows shows as "other".
const char* keyName(int key) {
    switch (key) {
    case Left: return "Left";
    case Up: return "Up";
    case Right: return "Right";
    case Down: return "Down";
    default: return "other";
    }
}

// A fill record at the given point. Besides the kind and FlagPienoVuoto, only the centre is set.
// Fill steps move XCentro and YCentro, so a whole-record comparison catches a write to any other
// field.
DrawingAction fillAt(float x, float y) {
    DrawingAction a;
    a.TipoAzione = KindFill;
    a.XCentro = x;
    a.YCentro = y;
    a.FlagPienoVuoto = 2;
    return a;
}

// A record with every field of its own, so that a field changed by mistake shows.
DrawingAction full(int kind) {
    DrawingAction a;
    a.TipoAzione = kind;
    // Points, colours, centre and radii all get distinct values, so a step that writes the wrong
    // field or copies one field into another fails the per-field checks. RadIniz 1 and RadFine 2
    // are where the angle rows start, which is why those rows set 1.02 or 1.98 instead of adding.
    a.XInizio = 3000, a.YInizio = 2000, a.XFine = 5000, a.YFine = 4000;
    a.ColLinea = 11, a.ColZona = 12, a.FlagPienoVuoto = 2, a.SpessLinea = 3;
    a.XCentro = 6000, a.YCentro = 5000, a.RadIniz = 1, a.RadFine = 2, a.RaggioVert = 1000, a.RaggioOriz = 2000;
    return a;
}


class EditStepsTest : public EditStepsFixture {
protected:
    // A move step of 50, the round size that most worked numbers in these tests use. For example,
    // a fill at x 100 moved left lands on 50. Angle and resize steps stay 0.02 and 0.025.
    EditStepsTest() : EditStepsFixture(50) {}

    // One step on a record; tells whether it was refused (a beep).
    bool refused(WorkRecord& w, int button, int key, bool object = false) {
        // A refusal shows only as a beep, so the count is read before the step and compared after.
        // Each test checks the record itself separately.
        const int before = beepCount();
        // This passes stepX and stepY and the object flag, so these tests can drive object mode
        // too. refusedKey is read back after a step, because the step sets it through this
        // context.
        EditContext ctx{.modifyButton = button, .editKeyCode = key, .objectMode = object,
                        .refusedKeyCode = refusedKey, .objectStepX = stepX, .objectStepY = stepY};
        ApplyEditStep(w, ctx);
        return beepCount() > before;
    }
};

// Tests with the move step 37 (Step), so every position in the tables sits off any round number. A
// bound that is hit exactly can then be told apart from one passed by a single unit.
class EditStepsTestTables : public EditStepsFixture {
protected:
    EditStepsTestTables() : EditStepsFixture(Step) {}

    bool refused(WorkRecord& w, int button, int key) {
        const int before = beepCount();
        // Unlike EditStepsTest::refused, this context leaves out the object flag and the object
        // steps, which take their defaults. Only element steps are exercised through it.
        EditContext ctx{.modifyButton = button, .editKeyCode = key, .refusedKeyCode = refusedKey};
        ApplyEditStep(w, ctx);
        return beepCount() > before;
    }
};

// toWorkRecord keeps the kind, but storeWorkRecord does not write it back. The KindLine set in the
// work record never reaches the action, while XInizio and RaggioOriz do.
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
    // ColZona went into the work record as 8 and comes back as 8. Testo lies outside the work
    // record, so it must keep its text.
    EXPECT_EQ(a.ColZona, 8);
    EXPECT_EQ(a.Testo, QStringLiteral("x"));
}

// The step is the AngleStep 0.02 set in SetUp. Wrapping does not keep the remainder. 6.27 + 0.02 =
// 6.29 passes the turn, and the angle becomes 0.02, not 0.0068. 0.01 - 0.02 drops below 0 and
// becomes FullTurn - 0.02.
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
        // Each row starts from a fresh arc at (5000, 5000) with radii 1000. No limit on position
        // or size can interfere, so only the angles decide.
        WorkRecord w = toWorkRecord(shape(KindArc, 5000, 5000, 1000, 1000, c.from, c.to));
        EXPECT_FALSE(refused(w, c.button, c.key));
        EXPECT_NEAR(w.RadIniz, c.wantFrom, 1e-5);
        EXPECT_NEAR(w.RadFine, c.wantTo, 1e-5);
    }
    // Pins the value FullTurn - 0.02 that the rows expect, so a change to FullTurn also shows up
    // here.
    EXPECT_NEAR(FullTurn - 0.02f, 6.2632f, 1e-4);
}

// With button 110 and step 50, Right and Left change the horizontal radius, and Up and Down the
// vertical one, with Up growing it. Growth is refused when centre plus radius would pass the edge:
// 13994 + 100 + 50 = 14144 equals the width and passes, while 13995 gives 14145. Shrinking is
// refused when the radius would reach 0: 50 - 50 = 0.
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
        // A refused row must leave both radii as given, which is why its want columns repeat the
        // inputs.
        EXPECT_EQ(refused(w, 110, c.key), c.refused);
        EXPECT_EQ(w.RaggioOriz, c.wantOriz);
        EXPECT_EQ(w.RaggioVert, c.wantVert);
    }
}

// With button 114 and step 50, the point may not go below 50 on either axis, but it may land
// exactly on the width 14144 or the height 10000. 14094 + 50 = 14144 passes, while 14095 would
// give 14145.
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
        WorkRecord w = toWorkRecord(fillAt(c.x, c.y));
        EXPECT_EQ(refused(w, 114, c.key), c.refused);
        EXPECT_EQ(w.XCentro, c.wantX);
        EXPECT_EQ(w.YCentro, c.wantY);
    }
    // Another kind of record is never moved by a fill step.
    for (const DrawingAction& a : {shape(KindEllipse, 500, 500, 100, 100), twoPoint(KindRectangle, 1, 2, 3, 4)}) {
        // 114 leaves an ellipse or a rectangle as it was, and it does not beep either.
        WorkRecord w = toWorkRecord(a);
        EXPECT_FALSE(refused(w, 114, Right));
        EXPECT_EQ(w, toWorkRecord(a));
    }
}

// Under 111 and 112, round kinds scale both radii by 0.975 (Left) or 1.025 (Right, Up). A shrink
// is refused when a radius would drop below 40: 41 × 0.975 = 39.975. A growth is refused when a
// radius would pass half the canvas on its axis, 7072 across or 5000 down. Two-point and centre
// kinds are refused when the moved point would leave 0..14144 x 0..10000.
TEST_F(EditStepsTest, ElementResizeAndMoveLimits) {
    struct Case {
        const char* what;
        DrawingAction a;
        int button, key;
        bool refused;
        DrawingAction after;  // where the step is taken; radii scale by 1 - 0.025 or 1 + 0.025
    } cases[] = {
        {"radii 41 shrink to 39.975", shape(KindEllipse, 5000, 5000, 41, 41), 111, Left, true, {}},
        {"radii 42 shrink to 40.95", shape(KindEllipse, 5000, 5000, 42, 42), 111, Left, false,
         shape(KindEllipse, 5000, 5000, 42 * 0.975f, 42 * 0.975f)},
        {"radius beyond half the width", shape(KindArc, 5000, 5000, 6900, 100), 112, Right, true, {}},
        {"radius within half the height", shape(KindArc, 5000, 5000, 100, 4878), 112, Up, false,
         shape(KindArc, 5000, 5000, 100 * 1.025f, 4878 * 1.025f)},
        {"first point past the top", twoPoint(KindRectangle, 100, 40, 500, 500), 111, Up, true, {}},
        {"second point past the right", twoPoint(KindSelectionRectangle, 100, 100, 14100, 500), 112, Right, true, {}},
        {"second point onto the bottom", twoPoint(KindRectangle, 100, 100, 500, 9950), 112, Down, false,
         twoPoint(KindRectangle, 100, 100, 500, 10000)},
        {"line end at 14100 moved right", twoPoint(KindLine, 100, 100, 14100, 500), 113, Right, true, {}},
        {"text top at 40 moved up", twoPoint(KindText, 100, 40, 900, 400), 113, Up, true, {}},
        {"ellipse centre onto the left edge", shape(KindEllipse, 50, 500, 400, 400), 113, Left, false,
         shape(KindEllipse, 0, 500, 400, 400)},
        {"fill point past the bottom", fillAt(500, 9960), 113, Down, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkRecord w = toWorkRecord(c.a);
        EXPECT_EQ(refused(w, c.button, c.key), c.refused);
        // A refused row must leave the record exactly as given. An accepted one must equal the
        // after column in every field the work record holds.
        EXPECT_EQ(w, toWorkRecord(c.refused ? c.a : c.after));
    }
    EXPECT_EQ(refusedKey, 0);  // element steps never touch the object's memory
}

// With step 50, 105 moves only the start of a line and 106 only its end, with no canvas limit. On
// a rectangle, 111 Right moves the first x (100 → 150), 112 Up moves the second y (500 → 450), and
// 113 Down moves both y values by 50. The result is (150, 150)-(500, 500).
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
    // Up grows both arc radii by 1.025: 200 → 205 and 100 → 102.5. The table rows show that 111 Up
    // does the same.
    EXPECT_FALSE(refused(arc, 112, Up));
    EXPECT_FLOAT_EQ(arc.RaggioOriz, 205);
    EXPECT_FLOAT_EQ(arc.RaggioVert, 102.5f);

    WorkRecord f = toWorkRecord(fillAt(500, 500));
    EXPECT_FALSE(refused(f, 111, Right));  // a fill has no size
    EXPECT_EQ(f, toWorkRecord(fillAt(500, 500)));

    WorkRecord any = toWorkRecord(twoPoint(KindLine, 10, 20, 30, 40));
    EXPECT_FALSE(refused(any, 105, 13));  // not an arrow: nothing
    EXPECT_EQ(any, toWorkRecord(twoPoint(KindLine, 10, 20, 30, 40)));
}

// The start x sits 10 below the int32 maximum, so adding the step 50 overflows. The step raises
// VbError number 6 instead of storing a wrapped value, and the record must come out exactly as it
// went in.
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

// The rectangle is the whole object, so its box 1000..2000 is the selected box and stepX is 1000 /
// 10 = 100. 111 Right moves the left edge toward the anchor at x 2000 by 50 × (2000 - left) /
// 1000, rounded. That is 50 on the first key and about 8 near the end. The key is refused once the
// edge reaches 2000 - 100 - 50 = 1850.
TEST_F(EditStepsTest, ShrinkingTowardTheFarCornerSlowsDownAndStopsOneObjectStepAway) {
    takeObject({twoPoint(KindRectangle, 1000, 1000, 2000, 1500)});
    ASSERT_EQ(stepX, 100);
    // lastShift starts at the full step 50, the largest shift possible, since the first key moves
    // the edge by the whole step.
    int lastShift = 50;
    int steps = 0;
    for (;;) {
        const int left = S.ActiveObjectActions[1].XInizio;
        const auto before = S.ActiveObjectActions;
        const int beeps = beepCount();
        // A refusal must beep exactly once, leave every action as it was before the key, and
        // remember Right as the refused key.
        if (!objectKey(111, Right)) {
            EXPECT_GE(left, 1850);
            EXPECT_EQ(beepCount(), beeps + 1);
            EXPECT_EQ(S.ActiveObjectActions, before);
            EXPECT_EQ(refusedKey, Right);
            break;
        }
        // An accepted key must have started from an edge below the limit. Otherwise the refusal
        // came too late.
        ASSERT_LT(left, 1850);
        const int shift = S.ActiveObjectActions[1].XInizio - left;
        EXPECT_GT(shift, 0);
        EXPECT_LE(shift, lastShift);
        lastShift = shift;
        EXPECT_EQ(S.ActiveObjectActions[1].XFine, 2000);  // on the anchor
        // A cap of 100 keys, so a step that is never refused fails the test instead of looping
        // forever.
        ASSERT_LT(++steps, 100);
    }
    // More than ten keys and a last shift under 10 show that the shift shrank with the distance
    // instead of staying at 50.
    EXPECT_GT(steps, 10);
    EXPECT_LT(lastShift, 10);
    EXPECT_EQ(S.ActiveObjectActions[1].XFine, 2000);
    EXPECT_EQ(S.ActiveObjectActions[1].YInizio, 1000);
}

TEST_F(EditStepsTest, ObjectResizeScalesEveryKindAboutTheAnchor) {
    // Box 1000..2000 across; 112 Right enlarges from the near corner x 1000.
    takeObject({twoPoint(KindLine, 1000, 1000, 2000, 1200), shape(KindEllipse, 1500, 1100, 500, 100),
                fillAt(1200, 1100), twoPoint(KindText, 1000, 1000, 1600, 1100)});
    ASSERT_EQ(S.SavedBoundsMinX, 1000);
    ASSERT_EQ(S.SavedBoundsMaxX, 2000);
    // The near edge moves by 50 on an extent of 1000, so every x scales about 1000 by 1.05. That
    // gives 2000 → 2050, centre 1500 → 1525, radius 500 → 525, fill 1200 → 1210 and text end 1600
    // → 1630. The vertical radius and the y values stay.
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

// 113 Right with step 50 moves the rectangle 13000..14000, middle 13500. Each key is accepted
// while the middle is at most 14144 - 50 = 14094. Twelve keys bring the middle to 14100, the
// thirteenth is refused, and Right is remembered.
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
    // 112 is refused on Right at once, even though a different button was refused before. The
    // memory holds the key, not the button.
    EXPECT_FALSE(objectKey(112, Right));
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ObjectMinX, -1);
    EXPECT_EQ(S.ActiveObjectActions, before);
    // Left is a different key, so it is tried and accepted, and refusedKey goes back to 0.
    EXPECT_TRUE(objectKey(112, Left));  // another key clears the memory
    EXPECT_EQ(refusedKey, 0);
}

// The line has a width of 0, so stepX is 0. Every horizontal resize must leave the object exactly
// as it was, whether it is accepted or refused.
TEST_F(EditStepsTest, ObjectWithoutWidthResizesOnlyVertically) {
    takeObject({twoPoint(KindLine, 3000, 1000, 3000, 2000)});
    ASSERT_EQ(stepX, 0);
    const auto before = S.ActiveObjectActions;
    for (int button : {111, 112}) {
        for (int key : {Left, Right}) {
            // refusedKey is cleared before each key, so a refusal of one combination does not
            // block the next one with the same key.
            refusedKey = 0;
            objectKey(button, key);  // accepted or refused, never a division by zero
            EXPECT_EQ(S.ActiveObjectActions, before) << button << " key " << key;
        }
    }
    refusedKey = 0;
    // Vertically the box is 1000..2000, so 112 Down scales about 1000 by (1000 + 50) / 1000,
    // taking 2000 → 2050. The x values stay.
    ASSERT_TRUE(objectKey(112, Down));
    EXPECT_EQ(S.ActiveObjectActions[1].YFine, 2050);
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, 3000);
}

// The arc centred at (1500, 2000) with radius 500 and the line from (1000, 1000) to (2000, 2500)
// form the object. 111 Up then enlarges toward the top about an anchor line moved up to 1900.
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
        // The remembered key and the object are reset for each row, so the second row starts from
        // the same state as the first.
        refusedKey = 0;
        takeObject({shape(KindArc, 1500, 2000, 500, 500, c.from, c.to), twoPoint(KindLine, 1000, 1000, 2000, 2500)});
        S.SavedBoundsMaxY = 1900;  // the anchor line runs above the arc's centre
        const float centre = S.ActiveObjectActions[1].YCentro;
        ASSERT_TRUE(objectKey(111, Up));
        // Only the first row may move the arc's centre, the one whose ends the case comments place
        // above the anchor line.
        EXPECT_EQ(S.ActiveObjectActions[1].YCentro != centre, c.changed);
    }
}

// The rectangle 100..300 has its middle at 200, and each 113 Left takes 50 off. The fourth key
// leaves the middle at 0 with XInizio at -100, so a move accepts a middle landing exactly on the
// edge. The fifth would take the middle to -50 and is refused.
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
    // Each of the first three keys moves both actions by 50: the rectangle's left edge goes 100 →
    // -50 and the arc's centre 200 → 50.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(objectKey(113, Left)) << i;
    EXPECT_EQ(S.ActiveObjectActions[1].XInizio, -50);
    EXPECT_FLOAT_EQ(S.ActiveObjectActions[2].XCentro, 50);
    // The fourth key passes the first action (middle 50 - 50 = 0) but is refused for the second
    // (box -100..150, middle 25): the first action is put back as well.
    const auto before = S.ActiveObjectActions;
    EXPECT_FALSE(objectKey(113, Left));
    // The comparison covers the whole list, so a first action left moved would fail it.
    EXPECT_EQ(S.ActiveObjectActions, before);
}

// Each row starts from full(kind) and builds its expected record by applying only the named
// change. Every other field must keep its full() value. The step is 37, angles step by 0.02, and
// round kinds under 111 and 112 scale by 1.025 or 0.975.
TEST_F(EditStepsTestTables, EachElementStepChangesExactlyItsFields) {
    struct Case {
        int button, kind, key;
        std::function<void(DrawingAction&)> change;
    };
    // These are 1 ± ResizeFactorStep, the 0.025 set in SetUp.
    const float grow = 1.025f, shrink = 0.975f;
    const std::vector<Case> cases{
        {105, KindLine, Left, [](DrawingAction& a) { a.XInizio -= Step; }},
        {105, KindLine, Right, [](DrawingAction& a) { a.XInizio += Step; }},
        {105, KindLine, Up, [](DrawingAction& a) { a.YInizio -= Step; }},
        {105, KindLine, Down, [](DrawingAction& a) { a.YInizio += Step; }},
        {106, KindLine, Left, [](DrawingAction& a) { a.XFine -= Step; }},
        {106, KindLine, Right, [](DrawingAction& a) { a.XFine += Step; }},
        {106, KindLine, Up, [](DrawingAction& a) { a.YFine -= Step; }},
        {106, KindLine, Down, [](DrawingAction& a) { a.YFine += Step; }},
        {107, KindArc, Right, [](DrawingAction& a) { a.RadIniz = 1.02f; }},
        {107, KindArc, Up, [](DrawingAction& a) { a.RadIniz = 1.02f; }},
        {107, KindArc, Left, [](DrawingAction& a) { a.RadIniz = 0.98f; }},
        {107, KindArc, Down, [](DrawingAction& a) { a.RadIniz = 0.98f; }},
        {108, KindArc, Right, [](DrawingAction& a) { a.RadFine = 2.02f; }},
        {108, KindArc, Up, [](DrawingAction& a) { a.RadFine = 2.02f; }},
        {108, KindArc, Left, [](DrawingAction& a) { a.RadFine = 1.98f; }},
        {108, KindArc, Down, [](DrawingAction& a) { a.RadFine = 1.98f; }},
        {109, KindArc, Up, [](DrawingAction& a) { a.RadIniz = 1.02f, a.RadFine = 2.02f; }},
        {109, KindArc, Left, [](DrawingAction& a) { a.RadIniz = 0.98f, a.RadFine = 1.98f; }},
        {110, KindEllipse, Right, [](DrawingAction& a) { a.RaggioOriz += Step; }},
        {110, KindEllipse, Left, [](DrawingAction& a) { a.RaggioOriz -= Step; }},
        {110, KindArc, Up, [](DrawingAction& a) { a.RaggioVert += Step; }},
        {110, KindArc, Down, [](DrawingAction& a) { a.RaggioVert -= Step; }},
        {111, KindRectangle, Left, [](DrawingAction& a) { a.XInizio -= Step; }},
        {111, KindRectangle, Right, [](DrawingAction& a) { a.XInizio += Step; }},
        {111, KindText, Up, [](DrawingAction& a) { a.YInizio -= Step; }},
        {111, KindImage, Down, [](DrawingAction& a) { a.YInizio += Step; }},
        {112, KindSelectionRectangle, Left, [](DrawingAction& a) { a.XFine -= Step; }},
        {112, KindLine, Right, [](DrawingAction& a) { a.XFine += Step; }},
        {112, KindRectangle, Up, [](DrawingAction& a) { a.YFine -= Step; }},
        {112, KindRectangle, Down, [](DrawingAction& a) { a.YFine += Step; }},
        {111, KindEllipse, Right, [=](DrawingAction& a) { a.RaggioVert *= grow, a.RaggioOriz *= grow; }},
        {111, KindArc, Up, [=](DrawingAction& a) { a.RaggioVert *= grow, a.RaggioOriz *= grow; }},
        {112, KindEllipse, Left, [=](DrawingAction& a) { a.RaggioVert *= shrink, a.RaggioOriz *= shrink; }},
        {112, KindArc, Down, [=](DrawingAction& a) { a.RaggioVert *= shrink, a.RaggioOriz *= shrink; }},
        {111, KindFill, Up, [](DrawingAction&) {}},
        {113, KindLine, Left, [](DrawingAction& a) { a.XInizio -= Step, a.XFine -= Step; }},
        {113, KindRectangle, Right, [](DrawingAction& a) { a.XInizio += Step, a.XFine += Step; }},
        {113, KindText, Up, [](DrawingAction& a) { a.YInizio -= Step, a.YFine -= Step; }},
        {113, KindImage, Down, [](DrawingAction& a) { a.YInizio += Step, a.YFine += Step; }},
        {113, KindArc, Left, [](DrawingAction& a) { a.XCentro -= Step; }},
        {113, KindEllipse, Right, [](DrawingAction& a) { a.XCentro += Step; }},
        {113, KindFill, Up, [](DrawingAction& a) { a.YCentro -= Step; }},
        {113, KindEllipse, Down, [](DrawingAction& a) { a.YCentro += Step; }},
        {114, KindFill, Left, [](DrawingAction& a) { a.XCentro -= Step; }},
        {114, KindFill, Right, [](DrawingAction& a) { a.XCentro += Step; }},
        {114, KindFill, Up, [](DrawingAction& a) { a.YCentro -= Step; }},
        {114, KindFill, Down, [](DrawingAction& a) { a.YCentro += Step; }},
        {114, KindArc, Down, [](DrawingAction&) {}},
        {104, KindEllipse, Down, [](DrawingAction&) {}},  // not an edit command
        {115, KindEllipse, Down, [](DrawingAction&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " kind " << c.kind << " " << keyName(c.key));
        const DrawingAction a = full(c.kind);
        DrawingAction want = a;
        // The change edits the copy only, so want differs from a in exactly the fields the row
        // names.
        c.change(want);
        WorkRecord w = toWorkRecord(a);
        EXPECT_FALSE(refused(w, c.button, c.key));
        EXPECT_EQ(w.TipoAzione, want.TipoAzione);
        EXPECT_EQ(w.XInizio, want.XInizio);
        EXPECT_EQ(w.YInizio, want.YInizio);
        EXPECT_EQ(w.XFine, want.XFine);
        EXPECT_EQ(w.YFine, want.YFine);
        // No element step changes the colours, fill flag or width, so these are checked against
        // the literal values that full() set.
        EXPECT_EQ(w.ColLinea, 11);
        EXPECT_EQ(w.ColZona, 12);
        EXPECT_EQ(w.FlagPienoVuoto, 2);
        EXPECT_EQ(w.SpessLinea, 3);
        EXPECT_FLOAT_EQ(w.XCentro, want.XCentro);
        EXPECT_FLOAT_EQ(w.YCentro, want.YCentro);
        EXPECT_FLOAT_EQ(w.RadIniz, want.RadIniz);
        EXPECT_FLOAT_EQ(w.RadFine, want.RadFine);
        EXPECT_FLOAT_EQ(w.RaggioVert, want.RaggioVert);
        EXPECT_FLOAT_EQ(w.RaggioOriz, want.RaggioOriz);
    }
}

TEST_F(EditStepsTestTables, OnlyTheFourArrowsStep) {
    // 36 and 41 sit one code below and one above the arrows 37..40. The buttons cover line points,
    // radii, resize, move and fill.
    for (int key : {0, 13, 32, 36, 41, 100}) {
        for (int button : {105, 106, 110, 111, 113, 114}) {
            SCOPED_TRACE(testing::Message() << button << " key " << key);
            // 114 gets a fill and 110 an ellipse, kinds those buttons act on, so a missing change
            // can only come from the key.
            const DrawingAction a = button == 114 ? fillAt(500, 500) : full(button == 110 ? KindEllipse : KindLine);
            WorkRecord w = toWorkRecord(a);
            EXPECT_FALSE(refused(w, button, key));
            EXPECT_EQ(w, toWorkRecord(a));
        }
    }
    for (int key : {Left, Down}) {  // the ends of the range act: the start moves one step
        WorkRecord w = toWorkRecord(full(KindLine));
        EXPECT_FALSE(refused(w, 105, key));
        DrawingAction moved = full(KindLine);
        if (key == Left) moved.XInizio -= Step;
        else moved.YInizio += Step;
        EXPECT_EQ(w, toWorkRecord(moved)) << key;
    }
}

// Each pair sets a position where a step of 37 lands exactly on a bound against one a unit
// further, which is refused. 37 - 37 = 0 passes and 36 - 37 = -1 fails. 14107 + 37 = 14144 and
// 9963 + 37 = 10000 pass. For 114 the lower bound is 50: 87 - 37 = 50 passes.
TEST_F(EditStepsTestTables, ElementLimitsOnEachAxisAtTheBoundAndOneBeyond) {
    // The canvas is 14144 x 10000; the step is 37.
    struct Case {
        const char* what;
        DrawingAction a;
        int button, key;
        bool refused;
        DrawingAction after;  // where the step is taken: moved by 37, or radii scaled by 1 -+ 0.025
    };
    const std::vector<Case> cases{
        // 111 and 112 on two-point kinds: the point moved stays on the canvas.
        {"111 left onto 0", twoPoint(KindRectangle, 37, 500, 900, 900), 111, Left, false,
         twoPoint(KindRectangle, 0, 500, 900, 900)},
        {"111 left to -1", twoPoint(KindRectangle, 36, 500, 900, 900), 111, Left, true, {}},
        {"111 up onto 0", twoPoint(KindRectangle, 500, 37, 900, 900), 111, Up, false,
         twoPoint(KindRectangle, 500, 0, 900, 900)},
        {"111 up to -1", twoPoint(KindRectangle, 500, 36, 900, 900), 111, Up, true, {}},
        {"111 right onto the width", twoPoint(KindRectangle, 14107, 500, 900, 900), 111, Right, false,
         twoPoint(KindRectangle, 14144, 500, 900, 900)},
        {"111 right past the width", twoPoint(KindRectangle, 14108, 500, 900, 900), 111, Right, true, {}},
        {"111 down onto the height", twoPoint(KindRectangle, 500, 9963, 900, 900), 111, Down, false,
         twoPoint(KindRectangle, 500, 10000, 900, 900)},
        {"111 down past the height", twoPoint(KindRectangle, 500, 9964, 900, 900), 111, Down, true, {}},
        {"112 left onto 0", twoPoint(KindText, 500, 500, 37, 900), 112, Left, false,
         twoPoint(KindText, 500, 500, 0, 900)},
        {"112 left to -1", twoPoint(KindText, 500, 500, 36, 900), 112, Left, true, {}},
        {"112 up onto 0", twoPoint(KindImage, 500, 500, 900, 37), 112, Up, false,
         twoPoint(KindImage, 500, 500, 900, 0)},
        {"112 up to -1", twoPoint(KindImage, 500, 500, 900, 36), 112, Up, true, {}},
        {"112 right onto the width", twoPoint(KindLine, 500, 500, 14107, 900), 112, Right, false,
         twoPoint(KindLine, 500, 500, 14144, 900)},
        {"112 right past the width", twoPoint(KindLine, 500, 500, 14108, 900), 112, Right, true, {}},
        {"112 down onto the height", twoPoint(KindSelectionRectangle, 500, 500, 900, 9963), 112, Down, false,
         twoPoint(KindSelectionRectangle, 500, 500, 900, 10000)},
        {"112 down past the height", twoPoint(KindSelectionRectangle, 500, 500, 900, 9964), 112, Down, true, {}},
        // 113 on two-point kinds: both points stay on the canvas.
        {"113 left, start onto 0", twoPoint(KindLine, 37, 500, 900, 900), 113, Left, false,
         twoPoint(KindLine, 0, 500, 863, 900)},
        {"113 left, start to -1", twoPoint(KindLine, 36, 500, 900, 900), 113, Left, true, {}},
        {"113 left, end onto 0", twoPoint(KindLine, 900, 500, 37, 900), 113, Left, false,
         twoPoint(KindLine, 863, 500, 0, 900)},
        {"113 left, end to -1", twoPoint(KindLine, 900, 500, 36, 900), 113, Left, true, {}},
        {"113 up, start onto 0", twoPoint(KindRectangle, 500, 37, 900, 900), 113, Up, false,
         twoPoint(KindRectangle, 500, 0, 900, 863)},
        {"113 up, start to -1", twoPoint(KindRectangle, 500, 36, 900, 900), 113, Up, true, {}},
        {"113 up, end onto 0", twoPoint(KindRectangle, 500, 900, 900, 37), 113, Up, false,
         twoPoint(KindRectangle, 500, 863, 900, 0)},
        {"113 up, end to -1", twoPoint(KindRectangle, 500, 900, 900, 36), 113, Up, true, {}},
        {"113 right, start onto the width", twoPoint(KindText, 14107, 500, 900, 900), 113, Right, false,
         twoPoint(KindText, 14144, 500, 937, 900)},
        {"113 right, start past the width", twoPoint(KindText, 14108, 500, 900, 900), 113, Right, true, {}},
        {"113 right, end onto the width", twoPoint(KindText, 900, 500, 14107, 900), 113, Right, false,
         twoPoint(KindText, 937, 500, 14144, 900)},
        {"113 right, end past the width", twoPoint(KindText, 900, 500, 14108, 900), 113, Right, true, {}},
        {"113 down, start onto the height", twoPoint(KindImage, 500, 9963, 900, 900), 113, Down, false,
         twoPoint(KindImage, 500, 10000, 900, 937)},
        {"113 down, start past the height", twoPoint(KindImage, 500, 9964, 900, 900), 113, Down, true, {}},
        {"113 down, end onto the height", twoPoint(KindImage, 500, 900, 900, 9963), 113, Down, false,
         twoPoint(KindImage, 500, 937, 900, 10000)},
        {"113 down, end past the height", twoPoint(KindImage, 500, 900, 900, 9964), 113, Down, true, {}},
        // 113 on centre kinds: the centre stays on the canvas.
        {"113 centre left onto 0", shape(KindEllipse, 37, 500, 100, 100), 113, Left, false,
         shape(KindEllipse, 0, 500, 100, 100)},
        {"113 centre left to -1", shape(KindEllipse, 36, 500, 100, 100), 113, Left, true, {}},
        {"113 centre up onto 0", shape(KindArc, 500, 37, 100, 100), 113, Up, false, shape(KindArc, 500, 0, 100, 100)},
        {"113 centre up to -1", shape(KindArc, 500, 36, 100, 100), 113, Up, true, {}},
        {"113 centre right onto the width", fillAt(14107, 500), 113, Right, false, fillAt(14144, 500)},
        {"113 centre right past the width", fillAt(14108, 500), 113, Right, true, {}},
        {"113 centre down onto the height", fillAt(500, 9963), 113, Down, false, fillAt(500, 10000)},
        {"113 centre down past the height", fillAt(500, 9964), 113, Down, true, {}},
        // 114: the fill point, 50 from the left and top edges, up to the right and bottom ones.
        {"114 left onto 50", fillAt(87, 500), 114, Left, false, fillAt(50, 500)},
        {"114 left to 49", fillAt(86, 500), 114, Left, true, {}},
        {"114 up onto 50", fillAt(500, 87), 114, Up, false, fillAt(500, 50)},
        {"114 up to 49", fillAt(500, 86), 114, Up, true, {}},
        {"114 right onto the width", fillAt(14107, 500), 114, Right, false, fillAt(14144, 500)},
        {"114 right past the width", fillAt(14108, 500), 114, Right, true, {}},
        {"114 down onto the height", fillAt(500, 9963), 114, Down, false, fillAt(500, 10000)},
        {"114 down past the height", fillAt(500, 9964), 114, Down, true, {}},
        // 110: the horizontal radius grows to the right edge, the vertical one to the bottom edge,
        // and each shrinks while it stays above 0.
        {"110 right onto the width", shape(KindEllipse, 14000, 500, 107, 100), 110, Right, false,
         shape(KindEllipse, 14000, 500, 144, 100)},
        {"110 right past the width", shape(KindEllipse, 14000, 500, 108, 100), 110, Right, true, {}},
        {"110 up onto the height", shape(KindArc, 500, 9900, 100, 63), 110, Up, false,
         shape(KindArc, 500, 9900, 100, 100)},
        {"110 up past the height", shape(KindArc, 500, 9900, 100, 64), 110, Up, true, {}},
        {"110 left to 1", shape(KindEllipse, 500, 500, 38, 100), 110, Left, false,
         shape(KindEllipse, 500, 500, 1, 100)},
        {"110 left to 0", shape(KindEllipse, 500, 500, 37, 100), 110, Left, true, {}},
        {"110 down to 1", shape(KindEllipse, 500, 500, 100, 38), 110, Down, false,
         shape(KindEllipse, 500, 500, 100, 1)},
        {"110 down to 0", shape(KindEllipse, 500, 500, 100, 37), 110, Down, true, {}},
        // 111 and 112 on round kinds: each radius grows up to half the canvas on its axis and
        // both shrink while they stay above 40.
        {"grow, vertical radius to 4999.95", shape(KindEllipse, 7000, 5000, 100, 4878), 111, Right, false,
         shape(KindEllipse, 7000, 5000, 100 * 1.025f, 4878 * 1.025f)},
        {"grow, vertical radius to 5000.975", shape(KindEllipse, 7000, 5000, 100, 4879), 111, Right, true, {}},
        {"grow, horizontal radius to 7071.475", shape(KindArc, 7000, 5000, 6899, 100), 112, Up, false,
         shape(KindArc, 7000, 5000, 6899 * 1.025f, 100 * 1.025f)},
        {"grow, horizontal radius to 7072.5", shape(KindArc, 7000, 5000, 6900, 100), 112, Up, true, {}},
        {"shrink, both radii to 40.004", shape(KindEllipse, 7000, 5000, 41.03f, 41.03f), 112, Left, false,
         shape(KindEllipse, 7000, 5000, 41.03f * 0.975f, 41.03f * 0.975f)},
        {"shrink, horizontal radius to 39.975", shape(KindEllipse, 7000, 5000, 41, 500), 111, Down, true, {}},
        {"shrink, vertical radius to 39.975", shape(KindArc, 7000, 5000, 500, 41), 112, Down, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkRecord w = toWorkRecord(c.a);
        // For 110 the radius is checked together with its centre: 14000 + 107 + 37 = 14144. For
        // 111 and 112 each radius is checked against half the canvas alone. At centre 7000, a
        // radius of 7072.5 is refused although 7000 + 7072.5 still lies inside the width.
        // Shrinking stops at 40 for these buttons but at 0 for 110.
        EXPECT_EQ(refused(w, c.button, c.key), c.refused);
        EXPECT_EQ(w, toWorkRecord(c.refused ? c.a : c.after));
    }
}

// Stepping onto the full turn or onto 0 keeps the value, and only passing them wraps. A wrap drops
// the remainder: turn - 0.01 + 0.02 becomes 0.02, and 0.01 - 0.02 becomes turn - 0.02. Under 109
// each angle wraps on its own.
TEST_F(EditStepsTestTables, AnglesWrapAtTheFullTurnInBothDirections) {
    const float turn = FullTurn;
    struct Case {
        int button, key;
        float from, to, wantFrom, wantTo;
    };
    const Case cases[] = {
        {107, Right, turn - 0.02f, 1, turn, 1},      // onto the full turn: no wrap
        {107, Up, turn - 0.01f, 1, 0.02f, 1},        // beyond it: from 0
        {107, Left, 0.02f, 1, 0, 1},                 // onto 0: no wrap
        {107, Down, 0.01f, 1, turn - 0.02f, 1},      // below it: from the full turn
        {108, Up, 1, turn - 0.01f, 1, 0.02f},
        {108, Down, 1, 0.01f, 1, turn - 0.02f},
        {108, Right, 1, turn - 0.02f, 1, turn},
        {108, Left, 1, 0.02f, 1, 0},
        {109, Up, turn - 0.01f, 0.5f, 0.02f, 0.52f},
        {109, Down, 0.5f, 0.01f, 0.48f, turn - 0.02f},
        {109, Right, 1, turn - 0.01f, 1.02f, 0.02f},
        {109, Left, 0.01f, 1, turn - 0.02f, 0.98f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << keyName(c.key) << " from " << c.from << " to " << c.to);
        WorkRecord w = toWorkRecord(shape(KindArc, 5000, 5000, 1000, 1000, c.from, c.to));
        EXPECT_FALSE(refused(w, c.button, c.key));
        EXPECT_NEAR(w.RadIniz, c.wantFrom, 1e-5);
        EXPECT_NEAR(w.RadFine, c.wantTo, 1e-5);
    }
    // FullTurn is 2π to within 1e-6.
    EXPECT_NEAR(FullTurn, 6.2831853f, 1e-6);
}

TEST_F(EditStepsTestTables, ObjectResizeAndMoveInEachDirectionScaleEachKindOnItsOwnAxis) {
    // The box 1000..2000 across and 1000..1500 down: every action touches it, none passes it.
    const DrawingAction box = twoPoint(KindRectangle, 1000, 1000, 2000, 1500);
    const DrawingAction line = twoPoint(KindLine, 1500, 1250, 2000, 1500);
    const DrawingAction oval = shape(KindEllipse, 1500, 1250, 500, 250);
    const DrawingAction spot = fillAt(1200, 1100);
    // Overrides the 37 from SetUp so the scale factors come out round. 50 on an extent of 1000
    // gives 1.05 or 0.95, and 50 on 500 gives 1.1 or 0.9.
    S.MoveStep = 50;
    struct Case {
        int button, key;
        std::function<void(DrawingAction&, DrawingAction&, DrawingAction&, DrawingAction&)> change;
    };
    const std::vector<Case> cases{
        {111, Left,
         [](auto& b, auto& l, auto& o, auto& f) {
             // 111 Left grows about the anchor x 2000 by 1.05, so each x becomes 2000 - (2000 - x)
             // × 1.05. That gives 1000 → 950, 1500 → 1475, 1200 → 1160 and radius 500 → 525. The
             // line's end at 2000 lies on the anchor and stays.
             b.XInizio = 950;
             l.XInizio = 1475;
             o.XCentro = 1475, o.RaggioOriz = 525;
             f.XCentro = 1160;
         }},
        {111, Right,
         [](auto& b, auto& l, auto& o, auto& f) {
             // 111 Right shrinks about x 2000 by 0.95: 1000 → 1050, 1500 → 1525, 1200 → 1240,
             // radius 500 → 475.
             b.XInizio = 1050;
             l.XInizio = 1525;
             o.XCentro = 1525, o.RaggioOriz = 475;
             f.XCentro = 1240;
         }},
        {111, Up,
         [](auto& b, auto& l, auto& o, auto& f) {
             // 111 Up grows about y 1500 by 1.1: 1000 → 950, 1250 → 1225, 1100 → 1060, radius 250
             // → 275.
             b.YInizio = 950;
             l.YInizio = 1225;
             o.YCentro = 1225, o.RaggioVert = 275;
             f.YCentro = 1060;
         }},
        {111, Down,
         [](auto& b, auto& l, auto& o, auto& f) {
             // 111 Down shrinks about y 1500 by 0.9: 1000 → 1050, 1250 → 1275, 1100 → 1140, radius
             // 250 → 225.
             b.YInizio = 1050;
             l.YInizio = 1275;
             o.YCentro = 1275, o.RaggioVert = 225;
             f.YCentro = 1140;
         }},
        {112, Right,
         [](auto& b, auto& l, auto& o, auto& f) {
             // 112 Right grows about the near corner x 1000 by 1.05, so each x becomes 1000 + (x -
             // 1000) × 1.05. That gives 2000 → 2050, 1500 → 1525 and 1200 → 1210.
             b.XFine = 2050;
             l.XInizio = 1525, l.XFine = 2050;
             o.XCentro = 1525, o.RaggioOriz = 525;
             f.XCentro = 1210;
         }},
        {112, Left,
         [](auto& b, auto& l, auto& o, auto& f) {
             // 112 Left shrinks about x 1000 by 0.95: 2000 → 1950, 1500 → 1475, 1200 → 1190,
             // radius 500 → 475.
             b.XFine = 1950;
             l.XInizio = 1475, l.XFine = 1950;
             o.XCentro = 1475, o.RaggioOriz = 475;
             f.XCentro = 1190;
         }},
        {112, Down,
         [](auto& b, auto& l, auto& o, auto& f) {
             // 112 Down grows about y 1000 by 1.1: 1500 → 1550, 1250 → 1275, 1100 → 1110, radius
             // 250 → 275.
             b.YFine = 1550;
             l.YInizio = 1275, l.YFine = 1550;
             o.YCentro = 1275, o.RaggioVert = 275;
             f.YCentro = 1110;
         }},
        {112, Up,
         [](auto& b, auto& l, auto& o, auto& f) {
             // 112 Up shrinks about y 1000 by 0.9: 1500 → 1450, 1250 → 1225, 1100 → 1090, radius
             // 250 → 225.
             b.YFine = 1450;
             l.YInizio = 1225, l.YFine = 1450;
             o.YCentro = 1225, o.RaggioVert = 225;
             f.YCentro = 1090;
         }},
        {113, Left,
         [](auto& b, auto& l, auto& o, auto& f) {
             // A move shifts every point and centre by the step and leaves the radii alone.
             b.XInizio -= 50, b.XFine -= 50, l.XInizio -= 50, l.XFine -= 50, o.XCentro -= 50, f.XCentro -= 50;
         }},
        {113, Right,
         [](auto& b, auto& l, auto& o, auto& f) {
             b.XInizio += 50, b.XFine += 50, l.XInizio += 50, l.XFine += 50, o.XCentro += 50, f.XCentro += 50;
         }},
        {113, Up,
         [](auto& b, auto& l, auto& o, auto& f) {
             b.YInizio -= 50, b.YFine -= 50, l.YInizio -= 50, l.YFine -= 50, o.YCentro -= 50, f.YCentro -= 50;
         }},
        {113, Down,
         [](auto& b, auto& l, auto& o, auto& f) {
             b.YInizio += 50, b.YFine += 50, l.YInizio += 50, l.YFine += 50, o.YCentro += 50, f.YCentro += 50;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << keyName(c.key));
        refusedKey = 0;
        takeObject({box, line, oval, spot});
        ASSERT_EQ(S.SavedBoundsMinX, 1000);
        ASSERT_EQ(S.SavedBoundsMaxX, 2000);
        ASSERT_EQ(S.SavedBoundsMinY, 1000);
        ASSERT_EQ(S.SavedBoundsMaxY, 1500);
        // Each row starts from fresh copies and a freshly taken object, so no row sees another's
        // result.
        DrawingAction b = box, l = line, o = oval, f = spot;
        c.change(b, l, o, f);
        ASSERT_TRUE(objectKey(c.button, c.key));
        const auto& got = S.ActiveObjectActions;
        EXPECT_EQ(got[1], b);
        EXPECT_EQ(got[2], l);
        // The ellipse's position and radii are compared one by one before the whole record, so a
        // failure names the field that differs.
        EXPECT_EQ(got[3].XCentro, o.XCentro);
        EXPECT_EQ(got[3].YCentro, o.YCentro);
        EXPECT_EQ(got[3].RaggioOriz, o.RaggioOriz);
        EXPECT_EQ(got[3].RaggioVert, o.RaggioVert);
        EXPECT_EQ(got[3], o);
        EXPECT_EQ(got[4], f);
        EXPECT_EQ(refusedKey, 0);
    }
}

TEST_F(EditStepsTestTables, ObjectLimitsOnEachAxisAtTheBoundAndOneBeyond) {
    S.MoveStep = 50;
    // An object 200 across and 100 down (half 100 and 50) at (x, y); its selected box, the
    // anchor of a resize, is the one given (with its tenth as the smallest extent).
    struct Case {
        const char* what;
        int x, y;
        int button, key;
        bool refused;
        int x1, y1, x2, y2;  // the box where the step is taken: its free edges moved by the step
    };
    // Middle limits: the middle stays more than one step inside the edge approached.
    const std::vector<Case> cases{
        {"move right, middle onto width - step", 13994, 500, 113, Right, false, 14044, 500, 14244, 600},
        {"move right, middle one beyond", 13995, 500, 113, Right, true, 0, 0, 0, 0},
        {"move left, middle onto the step", -50, 500, 113, Left, false, -100, 500, 100, 600},
        {"move left, middle one short of it", -51, 500, 113, Left, true, 0, 0, 0, 0},
        {"move down, middle onto height - step", 500, 9900, 113, Down, false, 500, 9950, 700, 10050},
        {"move down, middle one beyond", 500, 9901, 113, Down, true, 0, 0, 0, 0},
        {"move up, middle onto the step", 500, 0, 113, Up, false, 500, -50, 700, 50},
        {"move up, middle one short of it", 500, -1, 113, Up, true, 0, 0, 0, 0},
        {"111 left enlarges to the left edge", -50, 500, 111, Left, false, -100, 500, 150, 600},
        {"111 left one short", -51, 500, 111, Left, true, 0, 0, 0, 0},
        {"111 up enlarges to the top edge", 500, 0, 111, Up, false, 500, -50, 700, 100},
        {"111 up one short", 500, -1, 111, Up, true, 0, 0, 0, 0},
        {"112 right enlarges to the right edge", 13994, 500, 112, Right, false, 13994, 500, 14244, 600},
        {"112 right one beyond", 13995, 500, 112, Right, true, 0, 0, 0, 0},
        {"112 down enlarges to the bottom edge", 500, 9900, 112, Down, false, 500, 9900, 700, 10050},
        {"112 down one beyond", 500, 9901, 112, Down, true, 0, 0, 0, 0},
    };
    // Moves and the enlarging steps share one limit on the middle before the step. Moving right, x
    // 13994 puts the middle at 14094 = 14144 - 50 and passes, while 13995 is refused. Moving left,
    // x -50 puts it at 50 and passes, while -51 puts it at 49.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        refusedKey = 0;
        // The rectangle is the whole object, so its box becomes the selected box and the anchor of
        // a resize.
        takeObject({twoPoint(KindRectangle, c.x, c.y, c.x + 200, c.y + 100)});
        const auto before = S.ActiveObjectActions;
        EXPECT_EQ(!objectKey(c.button, c.key), c.refused);
        // A refused key must leave the object as it was and be remembered in refusedKey, which is
        // cleared at the top of each row.
        if (c.refused) {
            EXPECT_EQ(S.ActiveObjectActions, before);
            EXPECT_EQ(refusedKey, c.key);
        } else {
            auto after = before;
            after[1] = twoPoint(KindRectangle, c.x1, c.y1, c.x2, c.y2);
            EXPECT_EQ(S.ActiveObjectActions, after);
        }
    }

    // Shrink limits: selected box 1000..2000 x 1000..1500 (tenths 100 and 50); the near edge
    // stays more than a step away from the far one less a tenth.
    struct Shrink {
        const char* what;
        int x1, y1, x2, y2;
        int button, key;
        bool refused;
        int moved;  // the near edge where the step is taken: moved toward the anchor by
                    // 50 x its distance from it / the selected box's extent, rounded
    };
    // For 111 Right the near edge must stay below 2000 - 100 - 50 = 1850, and for 111 Down below
    // 1500 - 50 - 50 = 1400. For 112 Left it must stay above 1000 + 100 + 50 = 1150, and for 112
    // Up above 1000 + 50 + 50 = 1100. At 1849 the shift is 50 × 151 / 1000 = 7.55, rounded to 8.
    const Shrink shrinks[] = {
        {"111 right, left edge 1849", 1849, 1000, 2000, 1500, 111, Right, false, 1857},  // + 7.55
        {"111 right, left edge 1850", 1850, 1000, 2000, 1500, 111, Right, true, 0},
        {"111 down, top edge 1399", 1000, 1399, 2000, 1500, 111, Down, false, 1409},  // + 10.1
        {"111 down, top edge 1400", 1000, 1400, 2000, 1500, 111, Down, true, 0},
        {"112 left, right edge 1151", 1000, 1000, 1151, 1500, 112, Left, false, 1143},  // - 7.55
        {"112 left, right edge 1150", 1000, 1000, 1150, 1500, 112, Left, true, 0},
        {"112 up, bottom edge 1101", 1000, 1000, 2000, 1101, 112, Up, false, 1091},  // - 10.1
        {"112 up, bottom edge 1100", 1000, 1000, 2000, 1100, 112, Up, true, 0},
    };
    for (const Shrink& c : shrinks) {
        SCOPED_TRACE(c.what);
        refusedKey = 0;
        takeObject({twoPoint(KindRectangle, 1000, 1000, 2000, 1500)});
        ASSERT_EQ(stepX, 100);
        ASSERT_EQ(stepY, 50);
        // Replaces the action after the selection was saved. The anchor and the extents 1000 and
        // 500 stay those of 1000..2000 x 1000..1500, while the near edge starts at the row's
        // value.
        S.ActiveObjectActions[1] = twoPoint(KindRectangle, c.x1, c.y1, c.x2, c.y2);
        const auto before = S.ActiveObjectActions;
        EXPECT_EQ(!objectKey(c.button, c.key), c.refused);
        auto after = before;
        if (!c.refused) {
            const bool horizontal = c.key == Left || c.key == Right;
            // Only the coordinate on the key's axis moves, at the point the button owns: 111 moves
            // the first point and 112 the second.
            after[1] = c.button == 111 ? (horizontal ? twoPoint(KindRectangle, c.moved, c.y1, c.x2, c.y2)
                                                     : twoPoint(KindRectangle, c.x1, c.moved, c.x2, c.y2))
                                       : (horizontal ? twoPoint(KindRectangle, c.x1, c.y1, c.moved, c.y2)
                                                     : twoPoint(KindRectangle, c.x1, c.y1, c.x2, c.moved));
        }
        EXPECT_EQ(S.ActiveObjectActions, after);
    }
}

TEST_F(EditStepsTestTables, TheWorkRecordReadsTheFirstFifteenFieldsAndWritesBackAllButTheKind) {
    DrawingAction a;
    a.TipoAzione = 1, a.XInizio = 2, a.YInizio = 3, a.XFine = 4, a.YFine = 5, a.ColLinea = 6, a.ColZona = 7;
    a.FlagPienoVuoto = 8, a.SpessLinea = 9, a.XCentro = 10.5f, a.YCentro = 11.5f, a.RadIniz = 12.5f;
    a.RadFine = 13.5f, a.RaggioVert = 14.5f, a.RaggioOriz = 15.5f;
    a.InterlineaTesto = 16, a.Testo = "t", a.NomeFont = "f", a.SizeFont = 17, a.Corsivo = 18, a.Grassetto = 19;
    a.NomeFileImmagine = "p";
    const WorkRecord w = toWorkRecord(a);
    // The work record's fifteen members follow the action's first fifteen fields in order. The
    // text, font and image fields after them are not carried.
    EXPECT_EQ(w, (WorkRecord{1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5f, 11.5f, 12.5f, 13.5f, 14.5f, 15.5f}));

    const WorkRecord other{101, 102, 103, 104, 105, 106, 107, 108, 109, 110.5f, 111.5f, 112.5f, 113.5f, 114.5f, 115.5f};
    DrawingAction back = a;
    storeWorkRecord(other, back);
    DrawingAction want = a;
    want.XInizio = 102, want.YInizio = 103, want.XFine = 104, want.YFine = 105, want.ColLinea = 106;
    want.ColZona = 107, want.FlagPienoVuoto = 108, want.SpessLinea = 109, want.XCentro = 110.5f;
    want.YCentro = 111.5f, want.RadIniz = 112.5f, want.RadFine = 113.5f, want.RaggioVert = 114.5f;
    want.RaggioOriz = 115.5f;
    // Writing back replaces fields two to fifteen with the other record's values but keeps
    // TipoAzione 1 and the text, font and image fields of a.
    EXPECT_EQ(back, want);
}

}  // namespace
