#pragma once
// The drawing environment's commands that change the drawing settings, the active object or
// the drawing without creating an element: the fill colour (115), filled or empty shapes (116),
// the flip of the active object (123), copy or move (126) and the deletion of the selected
// elements (127).
namespace velpo {

// Fills the handlers of 115, 116, 123, 126 and 127, its rows of the command table
// (drawing/DrawingCommands.h).
void registerColourFlipObjectCommands();

// Flips every action of the active object about a side of its bounding box, the box taken with
// arcs counted by the arc itself (BoundsIncludeArcAxes = 2): side 1 the right, 2 the left, 3 the
// lower and 4 the upper side. Lines, rectangles, ellipses and fills are reflected point by
// point; an arc is reflected with its angles exchanged so that it keeps its shape; a text or a
// picture keeps its box orientation. The bounds stay those of the object before the flip.
// Returns false, leaving the object as it was, for any other side and when the flipped object
// would not fit: a value beyond the range of its field or of the box, or a box whose centre
// lies outside the canvas (canvasWidth x canvasHeight), the same limit that an object move keeps.
bool FlipActiveObject(int side, double canvasWidth = 14144, double canvasHeight = 10000);

}  // namespace velpo
