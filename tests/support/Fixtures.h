#pragma once
// Small builders and views shared by the drawing tests.
#include "frame/DrawingAction.h"
#include "platform/Colour.h"

#include <QImage>
#include <string>

namespace velpo::test {

// An action carried by two points (line, rectangle, text, picture, selection rectangle).
DrawingAction twoPoint(std::int32_t kind, int x1, int y1, int x2, int y2);
// An action carried by its centre and radii (arc, ellipse, fill), with arc angles.
DrawingAction shape(std::int32_t kind, float x, float y, float rOriz, float rVert, float from = 0, float to = 0);
// n lines, each with points of its own, as an action list (data from element 1).
ActionArray lines(int n);
// A small picture of one colour (a drawing's bitmap).
QImage solidPicture(const QColor& colour);

// Colours of the pixel pictures: background, ink and zone.
constexpr VbColour PictureBack = colours::White;
constexpr VbColour PictureInk = colours::Black;
constexpr VbColour PictureZone = colours::Red;
inline VbColour pixelAt(const QImage& image, int x, int y) { return fromArgb32(image.pixel(x, y)); }
// The picture as rows of characters: '.' background, '#' ink, 'o' zone colour, '?' other.
std::string ascii(const QImage& image);

}  // namespace velpo::test
