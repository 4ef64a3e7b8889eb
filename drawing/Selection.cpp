/*
 * Takes the active object out of the drawing and measures it. SelectByRectangle tests each action
 * of S.ActionList with actionInsideRectangle, copies every hit into S.ActiveObjectActions and
 * records its number in the ObjectSelection. SaveActiveObjectBounds and ComputeActiveObjectBounds
 * then build the box from the extent of each kind, found by extentOf. DeleteSelectedActions uses
 * the stored numbers to remove those actions from ActionList, so the numbers are meaningful only
 * while ActionList keeps its order. The arrays are one-based: element 0 is a placeholder, and each
 * count names the last element in use.
 */
#include "drawing/Selection.h"

#include "drawing/CheckedArithmetic.h"
#include "drawing/EditSteps.h"
#include "frame/ErrorReporting.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/System.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace velpo {

namespace {

using i16 = std::int16_t;
using i32 = std::int32_t;
using checked::roundHalfEven;
using checked::roundTo16;

// The box starts inverted at these canvas limits, so the first extent found replaces them.
constexpr i32 CanvasWidth = 14144;
constexpr i32 CanvasHeight = 10000;

struct Point {
    double x, y;
};

// The point of an arc's ellipse at an angle.
Point arcPoint(const DrawingAction& a, float angle) {
    // Y subtracts the sine because y grows downward. Centre (100,100) with radii 50 and 30 at
    // angle π/2 gives (100,70), the top of the ellipse.
    return {double(a.XCentro) + double(a.RaggioOriz) * std::cos(double(angle)),
            double(a.YCentro) - double(a.RaggioVert) * std::sin(double(angle))};
}

bool inside(double x, double y, int left, int top, int right, int bottom) {
    return left <= x && x <= right && top <= y && y <= bottom;
}

// Whether an arc passes the axis angle of `degrees` (90, 180 or 270; 0 only when it runs
// through it, from a start above its end).
bool passes(const DrawingAction& a, int degrees) {
    // Angles are in radians. When start ≤ end the arc cannot cross 0 and passes only the axes
    // between its ends. When start > end it wraps through 0, so 0 is always passed, along with any
    // axis at or after the start or at or before the end. For example, an arc from 300° to 60°
    // passes 0 but not 90, 180 or 270.
    const double start = a.RadIniz, end = a.RadFine;
    if (start <= end) {
        if (degrees == 0) return false;
        const double axis = degrees * DegreeToRadian;
        return start <= axis && axis <= end;
    }
    if (degrees == 0) return true;
    const double axis = degrees * DegreeToRadian;
    return axis >= start || axis <= end;
}

struct Extent {
    i16 x1, x2, y1, y2;
};

Extent ellipseExtent(const DrawingAction& a) {
    // Each edge is rounded to 16 bits. A value outside that range raises the overflow error.
    return {roundTo16(a.XCentro - a.RaggioOriz), roundTo16(a.XCentro + a.RaggioOriz),
            roundTo16(a.YCentro - a.RaggioVert), roundTo16(a.YCentro + a.RaggioVert)};
}

// The arc itself: its end points, widened to the ellipse's edge at every axis angle it passes.
Extent arcExtent(const DrawingAction& a) {
    // For example, an arc from 0 to 90° with centre (100,100) and radii 50 and 30 has the end
    // points (150,100) and (100,70). Only 90 is passed, so the box is 100..150 by 70..100.
    const Point p = arcPoint(a, a.RadIniz), q = arcPoint(a, a.RadFine);
    const i16 px = roundTo16(p.x), qx = roundTo16(q.x), py = roundTo16(p.y), qy = roundTo16(q.y);
    Extent e{std::min(px, qx), std::max(px, qx), std::min(py, qy), std::max(py, qy)};
    if (passes(a, 180)) e.x1 = roundTo16(a.XCentro - a.RaggioOriz);
    if (passes(a, 0)) e.x2 = roundTo16(a.XCentro + a.RaggioOriz);
    if (passes(a, 90)) e.y1 = roundTo16(a.YCentro - a.RaggioVert);
    if (passes(a, 270)) e.y2 = roundTo16(a.YCentro + a.RaggioVert);
    return e;
}

// The kind's x and y extremes, or nothing for a kind that has no place in the box.
std::optional<Extent> extentOf(const DrawingAction& a, bool arcWithWholeEllipse) {
    switch (a.TipoAzione) {
    case KindLine:
    case KindRectangle:
    case KindText:
    case KindImage:
        // Two-point kinds give their points in stored order. The caller sorts them with min and
        // max.
        return Extent{roundTo16(a.XInizio), roundTo16(a.XFine), roundTo16(a.YInizio), roundTo16(a.YFine)};
    case KindArc:
        return arcWithWholeEllipse ? ellipseExtent(a) : arcExtent(a);
    case KindEllipse:
        return ellipseExtent(a);
    case KindFill: {
        const i16 x = roundTo16(a.XCentro), y = roundTo16(a.YCentro);
        // A fill is a single point, so its box has no size.
        return Extent{x, x, y, y};
    }
    default:
        return std::nullopt;
    }
}

// This is half the span whatever the order of the values, so 100 and 350 give 125.
i32 halfOf(i32 max, i32 min) { return checked::roundTo32(std::fabs(double(max) - double(min)) / 2.0); }

i16 nextCount(i16 count) {
    // Counts are 16-bit, so adding to 32767 raises the overflow error instead of wrapping.
    if (count == std::numeric_limits<i16>::max()) checked::overflow();
    return i16(count + 1);
}

// Action i of a list whose count may claim more than the array holds.
template <class List>
auto& actionAt(List& list, i32 i) {
    // A negative index, or a count claiming more than the array holds, raises SubscriptOutOfRange
    // instead of reading outside the array.
    if (i < 0 || std::size_t(i) >= list.size()) raise(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return list[std::size_t(i)];
}

void showNothingSelectedMessage() {
    parkPointer();
    ShowMessage(nothingSelectedText(), 1, 1);
}

}  // namespace

QString nothingSelectedText() {
    const QChar cr(13);
    return QStringLiteral("ATTENZIONE!") + cr + QStringLiteral("Nessun Elemento del Disegno è stato selezionato!") + cr +
           QStringLiteral("E' necessario modificare il Rettangolo di Selezione.") + cr +
           QStringLiteral("Premere «OK» per proseguire!");
}

bool actionInsideRectangle(const DrawingAction& a, int left, int top, int right, int bottom) {
    auto in = [&](double x, double y) { return inside(x, y, left, top, right, bottom); };
    switch (a.TipoAzione) {
    case KindLine:
    case KindRectangle:
    case KindText:
    case KindImage:
        return in(a.XInizio, a.YInizio) && in(a.XFine, a.YFine);
    case KindArc: {
        // For arcs and ellipses the computed points are rounded half-to-even before the test. A
        // point at x 199.5 counts as 200 and so lies inside a right edge of 200. The points of
        // other kinds are compared as stored.
        const Point p = arcPoint(a, a.RadIniz), q = arcPoint(a, a.RadFine);
        return in(roundHalfEven(p.x), roundHalfEven(p.y)) && in(roundHalfEven(q.x), roundHalfEven(q.y));
    }
    case KindEllipse:
        return in(roundHalfEven(double(a.XCentro - a.RaggioOriz)), roundHalfEven(double(a.YCentro - a.RaggioVert))) &&
               in(roundHalfEven(double(a.XCentro + a.RaggioOriz)), roundHalfEven(double(a.YCentro + a.RaggioVert)));
    case KindFill:
        return in(a.XCentro, a.YCentro);
    default:
        return false;
    }
}

void SaveActiveObjectBounds(ObjectSelection* selection) {
    // The flag is left at 1, so later ComputeActiveObjectBounds calls also count arcs with their
    // whole ellipse.
    S.BoundsIncludeArcAxes = 1;
    ComputeActiveObjectBounds();
    S.SavedBoundsMinX = S.ObjectMinX;
    S.SavedBoundsMinY = S.ObjectMinY;
    S.SavedBoundsMaxX = S.ObjectMaxX;
    S.SavedBoundsMaxY = S.ObjectMaxY;
    if (!selection) return;
    // A saved box spanning 1000..3000 gives a step of 200.
    selection->ObjectStepX = checked::roundTo32((double(S.SavedBoundsMaxX) - S.SavedBoundsMinX) / 10.0);
    selection->ObjectStepY = checked::roundTo32((double(S.SavedBoundsMaxY) - S.SavedBoundsMinY) / 10.0);
}

void ComputeActiveObjectBounds() {
    // When no action has an extent the box stays inverted: the minimums stay at 14144 and 10000,
    // the maximums at 0, and the halves become 7072 and 5000.
    S.ObjectMinX = CanvasWidth;
    S.ObjectMinY = CanvasHeight;
    S.ObjectMaxX = 0;
    S.ObjectMaxY = 0;
    S.ObjectHalfWidth = 0;
    S.ObjectHalfHeight = 0;
    const bool wholeEllipse = S.BoundsIncludeArcAxes == 1;
    for (int i = 1; i <= S.ActiveObjectActionCount; ++i) {
        const DrawingAction& a = actionAt(S.ActiveObjectActions, i);
        const std::optional<Extent> found = extentOf(a, wholeEllipse);
        if (!found) continue;
        const Extent& e = *found;
        // Both ends go into the minimum and the maximum because two-point kinds may be stored in
        // either order.
        S.ObjectMinX = std::min({S.ObjectMinX, i32(e.x1), i32(e.x2)});
        S.ObjectMaxX = std::max({S.ObjectMaxX, i32(e.x1), i32(e.x2)});
        S.ObjectMinY = std::min({S.ObjectMinY, i32(e.y1), i32(e.y2)});
        S.ObjectMaxY = std::max({S.ObjectMaxY, i32(e.y1), i32(e.y2)});
    }
    S.ObjectHalfWidth = halfOf(S.ObjectMaxX, S.ObjectMinX);
    S.ObjectHalfHeight = halfOf(S.ObjectMaxY, S.ObjectMinY);
}

bool SelectByRectangle(ObjectSelection& selection, int left, int top, int right, int bottom,
                       const SelectionDisplay& display) {
    ErrorTrap trap(2600);
    const bool listed = trap.run([&] {
        // The previous selection and active object are cleared before the scan. If the scan fails,
        // they keep the partial list and the function returns false.
        selection.SelectedActionCount = 0;
        redim(selection.SelectedActionNumbers, 0);
        S.ActiveObjectActionCount = 0;
        redim(S.ActiveObjectActions, 0);
        for (i32 i = 1; i <= S.ActionCount; ++i) {
            const DrawingAction& a = actionAt(S.ActionList, i);
            if (!actionInsideRectangle(a, left, top, right, bottom)) continue;
            // Action numbers are stored as 16-bit, so a hit beyond 32767 raises the overflow
            // error.
            if (i > std::numeric_limits<i16>::max()) checked::overflow();
            selection.SelectedActionCount = nextCount(selection.SelectedActionCount);
            selection.SelectedActionNumbers.push_back(i16(i));
            S.ActiveObjectActionCount = nextCount(S.ActiveObjectActionCount);
            S.ActiveObjectActions.push_back(a);
            // Only the copy becomes a marker, so the object shows the fill as a circle. The fill
            // in ActionList is unchanged here.
            if (a.TipoAzione == KindFill) S.ActiveObjectActions.back().FlagPienoVuoto = 1;
        }
    });
    if (!listed) return false;

    // On this path ObjectMode is not touched and trap.end is not reached.
    if (S.ActiveObjectActionCount == 0) {
        trap.run([&] {
            if (display.showNothingTaken) display.showNothingTaken();
            else showNothingSelectedMessage();
        });
        return false;
    }

    const bool taken = trap.run([&] {
        SaveActiveObjectBounds(&selection);
        S.ObjectMode = 1;
    });
    if (!taken) return false;
    // A failure while showing the object still returns true, because the object was taken.
    // trap.end runs only when showing succeeded.
    if (!trap.run([&] {
            if (display.showObject) display.showObject();
        }))
        return true;
    trap.end();
    return true;
}

void DeleteSelectedActions(ObjectSelection& selection) {
    for (i32 i = 1; i <= S.ActionCount; ++i) {
        DrawingAction& a = actionAt(S.ActionList, i);
        // Every fill in ActionList becomes a marker, whether it is selected or not.
        if (a.TipoAzione == KindFill) a.FlagPienoVuoto = 1;
    }
    // One flag per action number 1..ActionCount, with slot 0 unused. A negative count is taken as
    // 0.
    std::vector<bool> selected(std::size_t(std::max<i32>(S.ActionCount, 0)) + 1, false);
    // SelectedActionCount is capped by the number of elements the array really holds. Numbers
    // outside 1..ActionCount are ignored, and a duplicate only sets the same flag again.
    const std::size_t listed = std::min<std::size_t>(std::size_t(std::max<int>(selection.SelectedActionCount, 0)),
                                                     selection.SelectedActionNumbers.empty() ? 0 : selection.SelectedActionNumbers.size() - 1);
    for (std::size_t k = 1; k <= listed; ++k) {
        const i32 number = selection.SelectedActionNumbers[k];
        if (number >= 1 && number <= S.ActionCount) selected[std::size_t(number)] = true;
    }

    ActionArray kept;
    redim(kept, 0);
    for (i32 i = 1; i <= S.ActionCount; ++i) {
        if (!selected[std::size_t(i)]) kept.push_back(actionAt(S.ActionList, i));
    }
    // Slot 0 is counted in the size, so size minus 1 is the new count. For example, 10 actions
    // with 3 selected leave 7.
    const auto keptCount = kept.size() - 1;
    S.ActionCount = i32(keptCount);
    S.ActionList = std::move(kept);

    selection.SelectedActionCount = 0;
    redim(selection.SelectedActionNumbers, 0);
}

}  // namespace velpo
