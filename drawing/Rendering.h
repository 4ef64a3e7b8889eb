#pragma once
// Drawing actions on a picture surface: one action by its kind, a replay of a range of the
// drawing onto the persistent layer, and the full repaint on a new background.
#include "frame/DrawingAction.h"

#include <QImage>

namespace velpo {

class PictureSurface;

constexpr int FillMarkerRadius = 50;

// The picture file of an image action, or a null image when the path names no regular file
// or the file cannot be read as a picture.
QImage readActionPicture(const QString& path);

// Draws one action on the layer the surface's persistent setting selects, as the replay does.
// A picture that cannot be loaded is drawn as its frame in ColLinea.
void drawAction(PictureSurface& canvas, const DrawingAction& a);
// Draws an arc or ellipse outline the way the replay asks the surface for it (radius by the
// aspect), without dividing by zero for a flat shape.
void drawEllipseShape(PictureSurface& canvas, const DrawingAction& a, bool arc);
// Writes lines of text from (x, y), each further line at the left edge, `spacing` below where
// the previous one left the current position.
void writeTextLines(PictureSurface& canvas, const QStringList& lines, double x, double y, double spacing);
// Sets the surface's font from a text action (Corsivo / Grassetto: 1 on, 2 off, else unchanged).
void applyTextFont(PictureSurface& canvas, const DrawingAction& a);
// The lines of a text action, without their carriage returns.
QStringList textActionLines(const QString& testo);

// Actions ReplayFrom..ReplayTo of ActionList onto the persistent layer; persistent drawing is
// off afterwards and the canvas repainted.
void replayActions(PictureSurface& canvas);
// The canvas erased to BackgroundColour and the whole drawing replayed.
void repaintWorkingDrawing(PictureSurface& canvas);

// The element just committed: stamped with the current drawing settings (LineColour,
// ZoneColour, LineWidth and, for rectangles and ellipses, shapeFillFlag; a Fill always floods)
// and drawn on the persistent layer, a text from TextLines / TextLineCount with
// TextLineSpacing. Errors go to ReportError (section 1400); persistent drawing is off
// afterwards and the canvas is not repainted.
void commitNewElementDrawing(PictureSurface& canvas, DrawingAction& newElement, int shapeFillFlag);

}  // namespace velpo
