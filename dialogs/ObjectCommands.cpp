#include "dialogs/ObjectCommands.h"

#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/DrawingCommands.h"
#include "drawing/EditSteps.h"
#include "drawing/Selection.h"
#include "frame/State.h"
#include "platform/Error.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velpo {

namespace {

// Half a turn and a full turn, in double precision.
constexpr double HalfTurn = 180 * DegreeToRadian;
constexpr double WholeTurn = 360 * DegreeToRadian;
// Angles are kept as 32-bit floats: a stored angle this close to a limit counts as on it.
constexpr double AngleTolerance = 1e-6;

QString picture(const char* name) { return QStringLiteral(":/pictures/%1.svg").arg(QString::fromLatin1(name)); }

// An angle brought into 0 .. 2P (2P itself stays: an arc ending there ends a whole turn).
double withinTurn(double t) {
    if (t >= 0 && t <= WholeTurn) return t;
    double a = std::fmod(t, WholeTurn);
    if (a < 0) a += WholeTurn;
    return a;
}

float clampedAngle(double t) { return float(std::clamp(t, 0.0, WholeTurn)); }

// The reflection of an angle about a vertical axis: P - t up to half a turn, 3P - t beyond.
double acrossVertical(double t) { return t <= HalfTurn + AngleTolerance ? HalfTurn - t : 3 * HalfTurn - t; }
// About a horizontal axis: 2P - t.
double acrossHorizontal(double t) { return WholeTurn - t; }

struct Bounds {
    i32 minX, minY, maxX, maxY, halfWidth, halfHeight;
    static Bounds current() {
        return {S.ObjectMinX, S.ObjectMinY, S.ObjectMaxX, S.ObjectMaxY, S.ObjectHalfWidth, S.ObjectHalfHeight};
    }
    void restore() const {
        S.ObjectMinX = minX, S.ObjectMinY = minY, S.ObjectMaxX = maxX, S.ObjectMaxY = maxY;
        S.ObjectHalfWidth = halfWidth, S.ObjectHalfHeight = halfHeight;
    }
};

// Reflections about the axis line at `axis`, noting any result that its field cannot hold.
struct Reflector {
    std::int64_t axis;
    bool fits = true;

    std::int32_t whole(std::int32_t v) {
        const std::int64_t r = 2 * axis - v;
        if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) {
            fits = false;
            return v;
        }
        return std::int32_t(r);
    }
    float centre(float v) {
        const double r = 2.0 * double(axis) - double(v);
        if (!std::isfinite(r) || std::fabs(r) > double(std::numeric_limits<float>::max())) {
            fits = false;
            return v;
        }
        return float(r);
    }
};

void flipAction(DrawingAction& a, bool vertical, Reflector& r) {
    switch (a.TipoAzione) {
    case KindLine:
    case KindRectangle:
        if (vertical) a.XInizio = r.whole(a.XInizio), a.XFine = r.whole(a.XFine);
        else a.YInizio = r.whole(a.YInizio), a.YFine = r.whole(a.YFine);
        break;
    case KindArc: {
        if (vertical) a.XCentro = r.centre(a.XCentro);
        else a.YCentro = r.centre(a.YCentro);
        // A whole turn stays a whole turn: exchanged, its two reflected ends would meet.
        if (double(a.RadFine) - double(a.RadIniz) >= WholeTurn - AngleTolerance) break;
        const double start = withinTurn(a.RadIniz), end = withinTurn(a.RadFine);
        // The reflection reverses the turning sense: the ends change places.
        if (vertical) {
            a.RadIniz = clampedAngle(acrossVertical(end));
            a.RadFine = clampedAngle(acrossVertical(start));
        } else {
            a.RadIniz = clampedAngle(acrossHorizontal(end));
            a.RadFine = clampedAngle(acrossHorizontal(start));
        }
        break;
    }
    case KindEllipse:
    case KindFill:
        if (vertical) a.XCentro = r.centre(a.XCentro);
        else a.YCentro = r.centre(a.YCentro);
        break;
    case KindText:
    case KindImage: {
        // The box moves to its reflected place and keeps its orientation.
        if (vertical) {
            const std::int32_t start = r.whole(a.XFine), end = r.whole(a.XInizio);
            a.XInizio = start, a.XFine = end;
        } else {
            const std::int32_t start = r.whole(a.YFine), end = r.whole(a.YInizio);
            a.YInizio = start, a.YFine = end;
        }
        break;
    }
    default: break;
    }
}

// Whether the object as it now stands can be worked on: its box values fit (arcs counted both
// ways, as the flip and the object edits count them) and the centre of its box lies on the canvas.
bool objectFits(double canvasWidth, double canvasHeight) {
    try {
        S.BoundsIncludeArcAxes = 1;
        ComputeActiveObjectBounds();
        S.BoundsIncludeArcAxes = 2;
        ComputeActiveObjectBounds();
    } catch (const VbError& e) {
        S.BoundsIncludeArcAxes = 2;
        if (e.number() == err::Overflow) return false;
        throw;
    }
    const double cx = (double(S.ObjectMinX) + S.ObjectMaxX) / 2, cy = (double(S.ObjectMinY) + S.ObjectMaxY) / 2;
    return cx >= 0 && cx <= canvasWidth && cy >= 0 && cy <= canvasHeight;
}

// ---- The command blocks

// 115: the fill colour of the elements committed from now on, chosen on the colour chooser.
void chooseZoneColour(AmbienteDisegno& w) {
    S.ChosenColour = S.ZoneColour;
    parkPointer();
    ChooseColour();
    if (w.isUnloaded()) return;
    if (S.ChosenColour >= 0) {
        S.ZoneColour = S.ChosenColour;
        w.zoneColourSwatch()->setColours(S.ZoneColour, S.ZoneColour);
    }
    w.restartScan();
}

// 116: new rectangles and ellipses empty or filled.
void toggleShapeFill(AmbienteDisegno& w) {
    auto& flag = w.fields().ShapeFillFlag;
    flag = flag == 1 ? 2 : 1;
    w.button(116)->setPicture(picture(flag == 2 ? "cmd-shapes-filled" : "cmd-shapes-empty"));
    w.button(116)->update();
    w.restartScan();
}

// 123: the active object flipped about a side of its box.
void flipObject(AmbienteDisegno& w) {
    if (editInProgress()) return w.refuse();
    if (S.ObjectMode == 0) return w.refuse();
    const int side = ChooseFlip();
    if (w.isUnloaded()) return;
    if (side < 1 || side > 4) return w.restartScan();
    if (!FlipActiveObject(side, w.canvas()->scaleWidth(), w.canvas()->scaleHeight())) return w.refuse();
    w.TracciaElementoAttivo();
    w.restartScan();
}

// 126: the next object commit copies the selected elements, or moves them.
void toggleCopyOrMove(AmbienteDisegno& w) {
    S.ObjectCopyOrMove = S.ObjectCopyOrMove == 1 ? 2 : 1;
    w.button(126)->setPicture(picture(S.ObjectCopyOrMove == 2 ? "cmd-object-move" : "cmd-object-copy"));
    w.button(126)->update();
    w.restartScan();
}

// 127: the elements the last selection took are removed from the drawing; the active object
// ends but keeps its actions, so that it can be drawn again. No undo snapshot is written.
void deleteSelection(AmbienteDisegno& w) {
    if (S.ActionCount == 0) return w.refuse();
    if (editInProgress()) return w.refuse();
    if (S.ObjectMode == 0) return w.refuse();
    DeleteSelectedActions(w.fields().Selection);
    w.fields().Selection.SelectedActionCount = 0;
    S.ObjectMode = 0;
    w.redrawWholeDrawing();
    w.restartScan();
}

}  // namespace

bool FlipActiveObject(int side, double canvasWidth, double canvasHeight) {
    if (side < 1 || side > 4) return false;
    S.BoundsIncludeArcAxes = 2;
    ComputeActiveObjectBounds();
    const Bounds before = Bounds::current();
    const i32 count = std::min<i32>(S.ActiveObjectActionCount, i32(S.ActiveObjectActions.size()) - 1);
    if (count <= 0) return true;

    const bool vertical = side <= 2;
    Reflector r{side == 1 ? before.maxX : side == 2 ? before.minX : side == 3 ? before.maxY : before.minY};
    ActionArray flipped = S.ActiveObjectActions;
    for (i32 i = 1; i <= count; ++i) flipAction(flipped[std::size_t(i)], vertical, r);
    if (!r.fits) return false;

    ActionArray original = std::move(S.ActiveObjectActions);
    S.ActiveObjectActions = std::move(flipped);
    const bool fits = objectFits(canvasWidth, canvasHeight);
    if (!fits) S.ActiveObjectActions = std::move(original);
    before.restore();
    return fits;
}

void registerColourFlipObjectCommands() {
    provideCommandHandlers(CommandProvider::ObjectCommands,
                           {{115, chooseZoneColour},
                            {116, toggleShapeFill},
                            {123, flipObject},
                            {126, toggleCopyOrMove},
                            {127, deleteSelection}});
}

}  // namespace velpo
