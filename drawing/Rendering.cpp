/*
 * Turns stored drawing actions into calls on a PictureSurface. drawAction picks the work by the
 * action's kind and uses the small helpers to set pen width, fill and font before making the shape
 * call. replayActions runs drawAction over ReplayFrom..ReplayTo of S.ActionList with persistent
 * drawing on, and repaintWorkingDrawing sets the background and then replays the whole list.
 * commitNewElementDrawing stamps a new element with the current settings from S and draws it once,
 * under error section 1400. Fill style, font and colours set for one action stay on the surface
 * unless the code restores them, so the next action may inherit them.
 */
#include "drawing/Rendering.h"

#include "drawing/Paint.h"
#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/PictureSurface.h"

#include <QImageReader>
#include <algorithm>
#include <limits>

namespace velpo {

namespace {
void prepareOutline(PictureSurface& c, const DrawingAction& a) {
    // The pen is never thinner than 1, so a stored width of 0 or a negative width still gives a
    // visible outline.
    c.setDrawWidth(std::max(1, a.SpessLinea));
    c.setDrawStyle(DrawStyle::Solid);
}

void prepareShapeFill(PictureSurface& c, const DrawingAction& a) {
    // Flag 1 makes the shape hollow and flag 2 fills it with ColZona. Any other value leaves the
    // fill exactly as the previous action on this surface left it.
    if (a.FlagPienoVuoto == 1) {
        c.setFillStyle(FillStyle::Transparent);
    } else if (a.FlagPienoVuoto == 2) {
        c.setFillStyle(FillStyle::Solid);
        c.setFillColour(a.ColZona);
        c.setForeColour(a.ColLinea);
    }
}

QString withoutCarriageReturn(QString line) {
    // Only one trailing carriage return (character 13) is removed, so "abc\r" becomes "abc".
    if (line.endsWith(QChar(13))) line.chop(1);
    return line;
}

}  // namespace

QImage readActionPicture(const QString& path) {
    // Only a regular file is opened: a pipe or a device could block the reading for good.
    if (!FileExists(path)) return {};
    QImageReader reader(path);
    // Auto-transform is off, so the pixels are drawn as stored in the file, with no orientation
    // correction from the file's metadata.
    reader.setAutoTransform(false);
    return reader.read();
}

QStringList textActionLines(const QString& testo) {
    // This uses the shared splitter, which takes its input from S.TextToSplit and returns
    // S.SplitLines 1..SplitLineCount. Those fields therefore lose whatever an earlier split left
    // in them.
    S.TextToSplit = testo;
    SplitTextLines();
    QStringList lines;
    for (int k = 1; k <= S.SplitLineCount; ++k) lines << withoutCarriageReturn(S.SplitLines[k]);
    return lines;
}

void applyTextFont(PictureSurface& c, const DrawingAction& a) {
    c.setFontName(a.NomeFont);
    // A size of 0 or less keeps the surface's current font size.
    if (a.SizeFont > 0) c.setFontSize(a.SizeFont);
    c.setForeColour(a.ColLinea);
    if (a.Corsivo == 1) c.setFontItalic(true);
    else if (a.Corsivo == 2) c.setFontItalic(false);
    if (a.Grassetto == 1) c.setFontBold(true);
    else if (a.Grassetto == 2) c.setFontBold(false);
}

void writeTextLines(PictureSurface& c, const QStringList& lines, double x, double y, double spacing) {
    // For an empty list the current position is not moved.
    if (lines.isEmpty()) return;
    c.setCurrentX(x);
    c.setCurrentY(y);
    c.print(lines.at(0));
    for (qsizetype k = 1; k < lines.size(); ++k) {
        c.setCurrentX(x);
        c.setCurrentY(c.currentY() + spacing);
        c.print(lines.at(k));
    }
}

void drawEllipseShape(PictureSurface& c, const DrawingAction& a, bool arc) {
    // The aspect is vertical over horizontal; a flat shape (horizontal radius 0) is asked for
    // with an infinite aspect, which the surface draws as the line it collapses to.
    const float aspect = a.RaggioOriz != 0 ? a.RaggioVert / a.RaggioOriz : std::numeric_limits<float>::infinity();
    // The horizontal radius is passed while the aspect is at most 1, and the vertical radius above
    // that. A flat shape has an infinite aspect, so it is drawn with RaggioVert.
    const double radius = aspect <= 1.0f ? a.RaggioOriz : a.RaggioVert;
    if (arc)
        c.circle(a.XCentro, a.YCentro, radius, a.ColLinea, double(a.RadIniz), double(a.RadFine), aspect);
    else
        c.circle(a.XCentro, a.YCentro, radius, a.ColLinea, std::nullopt, std::nullopt, aspect);
}

void drawAction(PictureSurface& c, const DrawingAction& a) {
    switch (a.TipoAzione) {
    case KindLine:
        prepareOutline(c, a);
        c.line(a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea);
        break;
    case KindArc:
        prepareOutline(c, a);
        {
            // The fill style is restored after the arc, so an arc never changes the fill that the
            // next action finds.
            const FillStyle keep = c.fillStyle();
            drawEllipseShape(c, a, true);
            c.setFillStyle(keep);
        }
        break;
    case KindRectangle:
        prepareOutline(c, a);
        // These fill settings are not restored after the box, so a following action inherits them.
        prepareShapeFill(c, a);
        c.box(a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea);
        break;
    case KindEllipse:
        prepareOutline(c, a);
        prepareShapeFill(c, a);
        drawEllipseShape(c, a, false);
        break;
    case KindFill:
        // The flood tool is created on first use and kept in S. Before each fill it is pointed at
        // the surface being drawn.
        if (!S.PaintTool) S.PaintTool = std::make_shared<Paint>();
        S.PaintTool->Device(c);
        c.setFillStyle(FillStyle::Solid);
        c.setFillColour(a.ColZona);
        c.setForeColour(a.ColLinea);
        // Only flag 2 floods the area. Any other flag, such as the 1 that selection and deletion
        // store, draws a circle of radius FillMarkerRadius at the point as a marker.
        if (a.FlagPienoVuoto == 2) {
            S.PaintTool->Flood(a.XCentro, a.YCentro);
        } else {
            c.setDrawWidth(1);
            c.setDrawStyle(DrawStyle::Solid);
            c.circle(a.XCentro, a.YCentro, FillMarkerRadius, a.ColLinea);
        }
        // After a fill the surface goes back to a transparent fill, so the next outline shape is
        // hollow unless it sets its own fill.
        c.setFillStyle(FillStyle::Transparent);
        break;
    case KindText: {
        applyTextFont(c, a);
        writeTextLines(c, textActionLines(a.Testo), a.XInizio, a.YInizio, a.InterlineaTesto);
        break;
    }
    case KindImage: {
        const QImage picture = readActionPicture(a.NomeFileImmagine);
        if (!picture.isNull()) {
            // Width and height are end minus start, so a box from (100,100) to (400,300) gives 300
            // by 200.
            c.paintPicture(picture, a.XInizio, a.YInizio, a.XFine - a.XInizio, a.YFine - a.YInizio);
        } else {
            // A missing or unreadable picture shows as its frame, and the drawing goes on.
            const FillStyle keep = c.fillStyle();
            c.setFillStyle(FillStyle::Transparent);
            c.setDrawStyle(DrawStyle::Solid);
            c.setDrawWidth(1);
            c.box(a.XInizio, a.YInizio, a.XFine, a.YFine, a.ColLinea);
            c.setFillStyle(keep);
        }
        break;
    }
    default: break;  // the selection rectangle is never replayed
    }
}

void replayActions(PictureSurface& c) {
    {
        PersistentDrawing on(c);
        for (int i = S.ReplayFrom; i <= S.ReplayTo; ++i) {
            // Indices outside 1..size-1 are skipped without an error. A ReplayFrom of 0 or a
            // ReplayTo past the end therefore only draws less, and element 0 is never drawn.
            if (i < 1 || i >= int(S.ActionList.size())) continue;
            drawAction(c, S.ActionList[i]);
        }
    }
    // The refresh comes after the persistent scope has closed, once every action of the range has
    // been drawn.
    c.refresh();
}

void repaintWorkingDrawing(PictureSurface& c) {
    {
        PersistentDrawing on(c);
        c.setBackColour(S.BackgroundColour);
    }
    S.ReplayFrom = 1;
    // ReplayTo is capped at 32767, so a drawing with more actions replays only its first 32767.
    S.ReplayTo = i16(std::min<i32>(S.ActionCount, 32767));
    replayActions(c);
}

void commitNewElementDrawing(PictureSurface& c, DrawingAction& e, int shapeFillFlag) {
    // trap.run reports errors under section 1400 and returns false. trap.end is called only when
    // the body finished without an error.
    ErrorTrap trap(1400);
    bool goOn = true;
    {
        PersistentDrawing on(c);
        goOn = trap.run([&] {
            switch (e.TipoAzione) {
            case KindLine:
            case KindArc:
            case KindRectangle:
            case KindEllipse:
                e.ColLinea = S.LineColour;
                e.ColZona = S.ZoneColour;
                // Lines and arcs get flag 0, which prepareShapeFill ignores. Only rectangles and
                // ellipses take the fill flag passed in.
                e.FlagPienoVuoto = (e.TipoAzione == KindRectangle || e.TipoAzione == KindEllipse) ? shapeFillFlag : 0;
                e.SpessLinea = S.LineWidth;
                drawAction(c, e);
                break;
            case KindFill:
                e.ColLinea = S.LineColour;
                e.ColZona = S.ZoneColour;
                // A committed fill always floods now. Selection and deletion later turn stored
                // fills into markers with flag 1.
                e.FlagPienoVuoto = 2;
                drawAction(c, e);
                break;
            case KindText: {
                // The text keeps the look it was placed with; its lines are the text writer's.
                applyTextFont(c, e);
                QStringList lines;
                // The count is capped by the array, whose element 0 is unused. For example,
                // TextLineCount 5 with 4 elements gives 3 lines.
                const int count = std::min<int>(S.TextLineCount, int(S.TextLines.size()) - 1);
                for (int k = 1; k <= count; ++k) lines << withoutCarriageReturn(S.TextLines[k]);
                writeTextLines(c, lines, e.XInizio, e.YInizio, S.TextLineSpacing);
                break;
            }
            case KindImage:
                drawAction(c, e);
                break;
            default: break;
            }
        });
    }
    if (goOn) trap.end();
}

}  // namespace velpo
