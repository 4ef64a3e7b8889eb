#pragma once
// The active object: taking it from the drawing with a selection rectangle, its bounding box,
// and removing the selected actions from the drawing.
#include "frame/DrawingAction.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace velpo {

// What the drawing window keeps of the last rectangle selection.
struct ObjectSelection {
    // The numbers (positions in ActionList) of the actions the selection took, ascending:
    // elements 1 to SelectedActionCount. Empty when the active object did not come from a
    // selection of the current drawing.
    std::int16_t SelectedActionCount = 0;
    OneBased<std::int16_t> SelectedActionNumbers;
    // A tenth of the selected box's width and height: the smallest extent an object resize keeps.
    std::int32_t ObjectStepX = 0;
    std::int32_t ObjectStepY = 0;
};

// How the selection shows its result; each is run inside the selection's error trap.
struct SelectionDisplay {
    // Draws the object just taken (with its handles). Nothing when empty.
    std::function<void()> showObject;
    // Tells the user that nothing was taken. When empty: the message box with
    // nothingSelectedText(), the pointer parked first.
    std::function<void()> showNothingTaken;
};

// The message shown when a selection rectangle takes no action.
QString nothingSelectedText();

// Whether an action lies inside the rectangle (borders included) by the rules of its kind:
// both points of a line, rectangle, text or picture; the two end points of an arc (its bulge
// is not tested); the box corners of an ellipse; the point of a fill. The selection rectangle
// kind and unknown kinds are never inside. A rectangle whose left is right of its right (or top
// below bottom) holds nothing.
bool actionInsideRectangle(const DrawingAction& a, int left, int top, int right, int bottom);

// Recomputes ObjectMinX..ObjectMaxY, ObjectHalfWidth and ObjectHalfHeight from
// ActiveObjectActions. Arcs count with their whole ellipse while BoundsIncludeArcAxes is 1, and
// with the arc itself (end points and the axis points it passes) otherwise. Box values are
// 16-bit: a value outside that range raises the overflow error (6). Traps no errors.
void ComputeActiveObjectBounds();

// Recomputes the bounds with arcs counted whole (BoundsIncludeArcAxes = 1) and keeps them as
// the saved box, the anchor of the object resizes; with a selection, its object steps become a
// tenth of that box.
void SaveActiveObjectBounds(ObjectSelection* selection = nullptr);

// Takes into ActiveObjectActions a copy of every action of ActionList inside the rectangle
// (fills copied as markers, FlagPienoVuoto 1) and their numbers into `selection`. When anything
// was taken: bounds computed (BoundsIncludeArcAxes 1), saved box and object steps set,
// ObjectMode 1, display.showObject; returns true. When nothing was: display.showNothingTaken,
// ObjectMode unchanged; returns false. Reports its own errors (section 2600; 2690 at the end).
bool SelectByRectangle(ObjectSelection& selection, int left, int top, int right, int bottom,
                       const SelectionDisplay& display = {});

// Turns every fill of ActionList into a marker, removes the selected actions from it keeping
// the order of the others, and empties the selection. Traps no errors.
void DeleteSelectedActions(ObjectSelection& selection);

}  // namespace velpo
