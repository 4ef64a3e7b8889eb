/*
 * Applies one arrow-key step of an edit command to a shape's working record. Step copies the
 * record and dispatches on the command number in the context (105 to 114) to move a point, turn
 * arc angles, reshape radii, resize, move, or shift a fill point. The copy replaces the record
 * only when the step is accepted. Two-point kinds change their start and end coordinates, arcs and
 * ellipses their centre and radii, and a fill its centre. In object mode, 111 to 113 test against
 * bounds kept in the shared state S, and a refused object step records its key in the context so
 * that the same key is refused again at once.
 */
#include "drawing/EditSteps.h"

#include "drawing/CheckedArithmetic.h"
#include "drawing/Selection.h"
#include "frame/State.h"
#include "platform/System.h"

#include <cmath>

namespace velpo {

namespace {

using i32 = std::int32_t;
using checked::add;
using checked::sub;

// ApplyEditStep relies on these codes being consecutive, 37 to 40, to ignore every other key.
constexpr int KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40;
constexpr float MinimumRadius = 40;
constexpr float FillPointMargin = 50;

// These kinds are drawn from XInizio/YInizio to XFine/YFine; round kinds use a centre and two
// radii, and a fill uses only a centre.
bool isTwoPointKind(i32 kind) {
    return kind == KindLine || kind == KindRectangle || kind == KindText || kind == KindImage ||
           kind == KindSelectionRectangle;
}
bool isRoundKind(i32 kind) { return kind == KindArc || kind == KindEllipse; }
bool isCentreKind(i32 kind) { return isRoundKind(kind) || kind == KindFill; }

struct Direction {
    int key;
    bool right() const { return key == KeyRight; }
    bool left() const { return key == KeyLeft; }
    bool up() const { return key == KeyUp; }
    bool down() const { return key == KeyDown; }
    bool horizontal() const { return right() || left(); }
    // +1 where the coordinate grows (Right, Down), -1 where it falls (Left, Up).
    int sign() const { return right() || down() ? 1 : -1; }
};

// One step works on a copy, which replaces the record only when the step is accepted; a
// refusal returns false (the caller beeps).
class Step {
public:
    // The copy w is taken here, so every change below touches only the copy until ApplyEditStep
    // accepts it; ms and the canvas size are read once per step.
    Step(const WorkRecord& r, EditContext& c)
        : w(r), ctx(c), dir{c.editKeyCode}, ms(S.MoveStep), width(c.canvasWidth), height(c.canvasHeight) {}

    bool run() {
        // 105 to 109 are never refused; a command number without a case leaves the copy unchanged
        // and is accepted.
        switch (ctx.modifyButton) {
        case 105: movePoint(w.XInizio, w.YInizio); return true;
        case 106: movePoint(w.XFine, w.YFine); return true;
        case 107: turnAngles(true, false); return true;
        case 108: turnAngles(false, true); return true;
        case 109: turnAngles(true, true); return true;
        case 110: return reshapeRadii();
        case 111:
        case 112: return ctx.objectMode ? objectResize(ctx.modifyButton == 111) : elementResize(ctx.modifyButton == 111);
        case 113: return ctx.objectMode ? objectMove() : elementMove();
        case 114: return moveFillPoint();
        default: return true;
        }
    }

    WorkRecord w;

private:
    // ---- 105, 106
    void movePoint(i32& x, i32& y) {
        // There is no canvas test here: a point may leave the canvas, and only an int32 overflow
        // stops it.
        if (dir.horizontal()) x = dir.right() ? add(x, ms) : sub(x, ms);
        else y = dir.down() ? add(y, ms) : sub(y, ms);
    }

    // ---- 107, 108, 109: Right and Up raise, Left and Down lower; each angle wraps first.
    void turnAngles(bool start, bool end) {
        const float step = S.AngleStep;
        const bool raise = dir.right() || dir.up();
        auto wrap = [&](float& a) {
            // Wrapping happens before the step: with step 0.5, raising an angle 0.2 below FullTurn
            // sets it to 0 and then to 0.5, and lowering one below step sets it to FullTurn minus
            // step.
            if (raise) {
                if (a + step > FullTurn) a = 0;
            } else {
                if (a - step < 0) a = FullTurn;
            }
        };
        // For 109 both angles are wrapped and stepped independently, each by the same step.
        if (start) wrap(w.RadIniz);
        if (end) wrap(w.RadFine);
        if (start) w.RadIniz = raise ? w.RadIniz + step : w.RadIniz - step;
        if (end) w.RadFine = raise ? w.RadFine + step : w.RadFine - step;
    }

    // ---- 110: only the right and the bottom edge are tested.
    bool reshapeRadii() {
        // Right and Up grow the horizontal and vertical radius, and Left and Down shrink them:
        // XCentro 100, RaggioOriz 50 and step 10 on a canvas 155 wide refuse Right, since 160 >
        // 155; shrinking stops before a radius reaches zero.
        if (dir.right()) {
            if (double(w.XCentro) + w.RaggioOriz + ms > width) return false;
            w.RaggioOriz = float(double(w.RaggioOriz) + ms);
        } else if (dir.left()) {
            const double r = double(w.RaggioOriz) - ms;
            if (r <= 0) return false;
            w.RaggioOriz = float(r);
        } else if (dir.up()) {
            if (double(w.YCentro) + w.RaggioVert + ms > height) return false;
            w.RaggioVert = float(double(w.RaggioVert) + ms);
        } else {
            const double r = double(w.RaggioVert) - ms;
            if (r <= 0) return false;
            w.RaggioVert = float(r);
        }
        return true;
    }

    // ---- 114: the fill point, 50 units from the left and top edges at least.
    bool moveFillPoint() {
        // Any kind other than a fill is accepted unchanged.
        if (w.TipoAzione != KindFill) return true;
        if (dir.horizontal()) {
            const double x = double(w.XCentro) + dir.sign() * double(ms);
            // Right and Down are bounded by the canvas size, and Left and Up by the 50-unit
            // margin: XCentro 55 with step 10 refuses Left, as 45 < 50.
            if (dir.right() ? x > width : x < FillPointMargin) return false;
            w.XCentro = float(x);
        } else {
            const double y = double(w.YCentro) + dir.sign() * double(ms);
            if (dir.down() ? y > height : y < FillPointMargin) return false;
            w.YCentro = float(y);
        }
        return true;
    }

    // ---- 111, 112 on the element in progress
    bool elementResize(bool first) {
        // 111 moves the start point and 112 the end point, each kept between 0 and the canvas
        // size.
        if (isTwoPointKind(w.TipoAzione)) {
            i32& x = first ? w.XInizio : w.XFine;
            i32& y = first ? w.YInizio : w.YFine;
            if (dir.horizontal()) {
                const i32 v = dir.right() ? add(x, ms) : sub(x, ms);
                if (dir.right() ? v > width : v < 0) return false;
                x = v;
            } else {
                const i32 v = dir.down() ? add(y, ms) : sub(y, ms);
                if (dir.down() ? v > height : v < 0) return false;
                y = v;
            }
            return true;
        }
        if (isRoundKind(w.TipoAzione)) {
            // Right and Up enlarge both radii by the same factor, refused if either would pass
            // half the canvas. With ResizeFactorStep 0.1, radii 50 and 60 shrink to 45 and 54,
            // then 40.5 and 48.6, and a third shrink is refused, since 36.45 is not above 40.
            const bool grow = dir.right() || dir.up();
            const float factor = grow ? 1.0f + S.ResizeFactorStep : 1.0f - S.ResizeFactorStep;
            const float vert = w.RaggioVert * factor;
            const float oriz = w.RaggioOriz * factor;
            if (grow) {
                if (double(vert) > height / 2.0 || double(oriz) > width / 2.0) return false;
            } else {
                if (!(vert > MinimumRadius && oriz > MinimumRadius)) return false;
            }
            w.RaggioVert = vert;
            w.RaggioOriz = oriz;
        }
        return true;  // a fill has no size
    }

    // ---- 113 on the element in progress: it stays wholly inside the canvas.
    bool elementMove() {
        // Both points move together, and the step is refused if either would cross the edge it
        // moves toward; for a centre kind only the centre is tested, not the radii.
        const i32 d = checked::mul(dir.sign(), ms);
        if (isTwoPointKind(w.TipoAzione)) {
            if (dir.horizontal()) {
                const i32 a = add(w.XInizio, d), b = add(w.XFine, d);
                if (dir.right() ? (a > width || b > width) : (a < 0 || b < 0)) return false;
                w.XInizio = a;
                w.XFine = b;
            } else {
                const i32 a = add(w.YInizio, d), b = add(w.YFine, d);
                if (dir.down() ? (a > height || b > height) : (a < 0 || b < 0)) return false;
                w.YInizio = a;
                w.YFine = b;
            }
        } else if (isCentreKind(w.TipoAzione)) {
            if (dir.horizontal()) {
                const double x = double(w.XCentro) + d;
                if (dir.right() ? x > width : x < 0) return false;
                w.XCentro = float(x);
            } else {
                const double y = double(w.YCentro) + d;
                if (dir.down() ? y > height : y < 0) return false;
                w.YCentro = float(y);
            }
        }
        return true;
    }

    // ---- Object steps: the memory of the refused key, then fresh bounds.
    bool beginObjectStep() {
        // A key refused on the previous object step is refused again without recomputing the
        // bounds, and any other key clears that memory; BoundsIncludeArcAxes is set before the
        // bounds are recomputed for the tests below.
        if (ctx.refusedKeyCode == ctx.editKeyCode) return false;
        ctx.refusedKeyCode = 0;
        S.BoundsIncludeArcAxes = 1;
        ComputeActiveObjectBounds();
        return true;
    }

    // The limit of a move (113) or of an enlarging resize: the middle of the box stays more
    // than one step away from the canvas edge it approaches.
    bool middleLimitRefuses() const {
        // Middle plus one step against the edge: ObjectMinX 700, ObjectHalfWidth 50, step 10 and
        // width 755 refuse Right, since 760 > 755. The final return serves Down.
        if (dir.right()) return add(add(S.ObjectMinX, S.ObjectHalfWidth), ms) > width;
        if (dir.left()) return sub(sub(S.ObjectMaxX, S.ObjectHalfWidth), ms) < 0;
        if (dir.up()) return sub(sub(S.ObjectMaxY, S.ObjectHalfHeight), ms) < 0;
        return add(add(S.ObjectMinY, S.ObjectHalfHeight), ms) > height;
    }

    bool objectMove() {
        if (!beginObjectStep()) return false;
        if (middleLimitRefuses()) return false;
        // A move shifts points and centres only; radii stay untouched.
        const i32 d = checked::mul(dir.sign(), ms);
        if (isTwoPointKind(w.TipoAzione)) {
            if (dir.horizontal()) {
                w.XInizio = add(w.XInizio, d);
                w.XFine = add(w.XFine, d);
            } else {
                w.YInizio = add(w.YInizio, d);
                w.YFine = add(w.YFine, d);
            }
        } else if (isCentreKind(w.TipoAzione)) {
            if (dir.horizontal()) w.XCentro = float(double(w.XCentro) + d);
            else w.YCentro = float(double(w.YCentro) + d);
        }
        return true;
    }

    bool objectResizeRefused(bool first) const {
        if (first) {
            // 111: Right and Down shrink toward the far corner, Left and Up enlarge.
            if (dir.right()) return add(S.ObjectMinX, ms) >= sub(S.SavedBoundsMaxX, ctx.objectStepX);
            if (dir.down()) return add(S.ObjectMinY, ms) >= sub(S.SavedBoundsMaxY, ctx.objectStepY);
            return middleLimitRefuses();
        }
        // 112: Left and Up shrink toward the near corner, Right and Down enlarge.
        if (dir.left()) return sub(S.ObjectMaxX, ms) <= add(S.SavedBoundsMinX, ctx.objectStepX);
        if (dir.up()) return sub(S.ObjectMaxY, ms) <= add(S.SavedBoundsMinY, ctx.objectStepY);
        return middleLimitRefuses();
    }

    bool objectResize(bool first) {
        if (!beginObjectStep()) return false;
        if (objectResizeRefused(first)) return false;

        const bool horizontal = dir.horizontal();
        // The anchor is the saved edge that stays put, the max one for 111 and the min one for
        // 112; extent is the saved width or height that scales each shift.
        const i32 anchor = horizontal ? (first ? S.SavedBoundsMaxX : S.SavedBoundsMinX)
                                      : (first ? S.SavedBoundsMaxY : S.SavedBoundsMinY);
        const i32 extent = horizontal ? checked::abs(sub(S.SavedBoundsMaxX, S.SavedBoundsMinX))
                                      : checked::abs(sub(S.SavedBoundsMaxY, S.SavedBoundsMinY));
        // An object without width (or height) has nothing to scale on that axis.
        if (extent == 0) return true;
        const int s = dir.sign();

        // The test is strict, so a point lying on the anchor never moves.
        auto onFreeSide = [&](double p) { return first ? p < anchor : p > anchor; };
        // A point shifts by ms times its distance from the anchor, divided by extent, so the
        // opposite saved edge moves a whole step and nearer points less. Anchor 300, extent 200,
        // ms 10 and Left under 111 take 100 to 90 and 200 to 195, rounded half to even.
        auto shiftedInt = [&](i32 p) {
            const i32 distance = checked::abs(sub(anchor, p));
            return checked::roundTo32(double(p) + s * double(checked::mul(ms, distance)) / extent);
        };
        auto shiftedFloat = [&](double p) { return p + s * double(ms) * std::fabs(anchor - p) / extent; };

        if (isTwoPointKind(w.TipoAzione)) {
            i32& a = horizontal ? w.XInizio : w.YInizio;
            i32& b = horizontal ? w.XFine : w.YFine;
            const i32 na = onFreeSide(a) ? shiftedInt(a) : a;
            const i32 nb = onFreeSide(b) ? shiftedInt(b) : b;
            a = na;
            b = nb;
        } else if (isRoundKind(w.TipoAzione)) {
            float& centre = horizontal ? w.XCentro : w.YCentro;
            float& radius = horizontal ? w.RaggioOriz : w.RaggioVert;
            // A round shape changes only when its centre lies on the free side, or in the upward
            // arc case below.
            bool change = onFreeSide(centre);
            if (first && dir.up() && !change) {
                // Growing upwards also takes an arc whose centre lies on or below the anchor
                // line when both its ends lie above it.
                auto endY = [&](float angle) {
                    // The end's y subtracts the sine because y grows downwards; it is rounded half
                    // to even before the comparison.
                    return checked::roundHalfEven(double(w.YCentro) - double(w.RaggioVert) * std::sin(double(angle)));
                };
                change = endY(w.RadIniz) < anchor && endY(w.RadFine) < anchor;
            }
            if (change) {
                // The box edges pass through S.EllipseBox*, which is left holding the new box.
                // Edges and centre shift by the same rule, so the centre stays the midpoint:
                // centre 200, radius 50, anchor 300, extent 200, ms 10 and Left give edges 142.5
                // and 247.5, radius 52.5 and centre 195.
                float& low = horizontal ? S.EllipseBoxLeft : S.EllipseBoxTop;
                float& high = horizontal ? S.EllipseBoxRight : S.EllipseBoxBottom;
                low = centre - radius;
                high = centre + radius;
                low = float(shiftedFloat(low));
                high = float(shiftedFloat(high));
                radius = std::fabs(high - low) / 2;
                centre = float(shiftedFloat(centre));
            }
        } else if (w.TipoAzione == KindFill) {
            // A fill's point moves only when it lies on the free side; a fill has no size to
            // scale.
            float& p = horizontal ? w.XCentro : w.YCentro;
            if (onFreeSide(p)) p = float(shiftedFloat(p));
        }
        return true;
    }

    // ctx is held by reference, so beginObjectStep's reset of refusedKeyCode reaches the caller's
    // context even when the step is refused later.
    EditContext& ctx;
    Direction dir;
    i32 ms;
    double width;
    double height;
};

// Only object-mode 111 to 113 remember a refused key, matching the steps that call
// beginObjectStep.
bool isObjectStep(const EditContext& c) {
    return c.objectMode && (c.modifyButton == 111 || c.modifyButton == 112 || c.modifyButton == 113);
}

}  // namespace

// The brace list is positional and must follow WorkRecord's field order; these fifteen fields are
// the ones an edit step reads or changes.
WorkRecord toWorkRecord(const DrawingAction& a) {
    return WorkRecord{a.TipoAzione, a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea,
                      a.ColZona, a.FlagPienoVuoto, a.SpessLinea, a.XCentro, a.YCentro, a.RadIniz,
                      a.RadFine, a.RaggioVert, a.RaggioOriz};
}

// Writes back every field but TipoAzione, so the target keeps its kind.
void storeWorkRecord(const WorkRecord& w, DrawingAction& a) {
    a.XInizio = w.XInizio;
    a.YInizio = w.YInizio;
    a.XFine = w.XFine;
    a.YFine = w.YFine;
    a.ColLinea = w.ColLinea;
    a.ColZona = w.ColZona;
    a.FlagPienoVuoto = w.FlagPienoVuoto;
    a.SpessLinea = w.SpessLinea;
    a.XCentro = w.XCentro;
    a.YCentro = w.YCentro;
    a.RadIniz = w.RadIniz;
    a.RadFine = w.RadFine;
    a.RaggioVert = w.RaggioVert;
    a.RaggioOriz = w.RaggioOriz;
}

void ApplyEditStep(WorkRecord& record, EditContext& context) {
    const int key = context.editKeyCode;
    // Any key that is not an arrow returns at once, with no step, no beep and the refusal memory
    // untouched.
    if (key < KeyLeft || key > KeyDown) return;
    Step step(record, context);
    // The record is replaced only after run returns true; a refusal leaves it as it was.
    if (step.run()) {
        record = step.w;
        return;
    }
    // Every refusal beeps, but only object steps store the key for the repeat test in
    // beginObjectStep.
    if (isObjectStep(context)) context.refusedKeyCode = std::int16_t(key);
    beep();
}

}  // namespace velpo
