#pragma once
// Drawings of every kind of element, each in a colour, a width, a fill and a font other than the
// defaults: what the pictures of a printed page and of a bitmap export are held on.
#include "frame/DrawingAction.h"
#include "platform/Colour.h"

#include <QString>
#include <vector>

namespace velpo::test::samples {

DrawingAction line(int x1, int y1, int x2, int y2, VbColour colour, int width);
// A purple arc, 3 wide, from 0.5 to 4 radians.
DrawingAction arc();
// Green outline, 2 wide; flag 1 empty, 2 filled in yellow.
DrawingAction rectangle(int x1, int y1, int x2, int y2, int flag);
// Blue outline, 4 wide; flag 1 empty, 2 filled in cyan.
DrawingAction ellipse(float cx, float cy, float rOriz, float rVert, int flag);
// An orange fill: a flood up to the edge colour (flag 2), or shown as its disc (flag 1).
DrawingAction fill(float x, float y, int flag, VbColour edge);
// Two lines in dark red, Liberation Serif 20 points, bold and italic, spaced by 150 twips.
DrawingAction text();
// The picture file stretched over (9000, 6500) - (13000, 9500).
DrawingAction picture(const QString& file);
// Writes a 4 x 4 bitmap of sixteen colours at path (for picture elements) and returns the path.
QString writeSixteenColours(const QString& path);

// The drawing of one state, with its picture element showing pictureFile: one of states(), or
// any other name for an empty drawing.
std::vector<DrawingAction> drawing(const QString& state, const QString& pictureFile);
// The drawings of one kind of element each ("line", "arc", "rectangle", "ellipse", "fill",
// "text", "picture") and of every kind together ("all").
const std::vector<QString>& states();

}  // namespace velpo::test::samples
