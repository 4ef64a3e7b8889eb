/*
 * Builds sample drawing actions, one helper per element kind, each setting colour, width, fill
 * flag or font on top of the points from twoPoint or shape. drawing() maps a state name to a list
 * of those actions, and states() lists the names it recognises. The picture element only carries a
 * file name, so a test writes the file first, for instance with writeSixteenColours, and passes
 * its path to drawing().
 */
#include "support/ElementSamples.h"

#include "support/Fixtures.h"

#include <QImage>

namespace velpo::test::samples {

DrawingAction line(int x1, int y1, int x2, int y2, VbColour colour, int width) {
    DrawingAction a = twoPoint(KindLine, x1, y1, x2, y2);
    a.ColLinea = colour;
    a.SpessLinea = width;
    return a;
}

DrawingAction arc() {
    DrawingAction a = shape(KindArc, 3500, 6500, 2500, 2000, 0.5f, 4.0f);
    // Colour values carry red in the low byte, which is why 0x800080 and the other literals here
    // match the colour names in their comments.
    a.ColLinea = 0x800080;  // purple
    a.SpessLinea = 3;
    return a;
}

DrawingAction rectangle(int x1, int y1, int x2, int y2, int flag) {
    DrawingAction a = twoPoint(KindRectangle, x1, y1, x2, y2);
    a.ColLinea = 0x008000;  // green
    a.ColZona = 0x00FFFF;   // yellow
    a.FlagPienoVuoto = flag;
    a.SpessLinea = 2;
    return a;
}

DrawingAction ellipse(float cx, float cy, float rOriz, float rVert, int flag) {
    DrawingAction a = shape(KindEllipse, cx, cy, rOriz, rVert);
    a.ColLinea = 0xFF0000;  // blue
    a.ColZona = 0xFFFF00;   // cyan
    a.FlagPienoVuoto = flag;
    a.SpessLinea = 4;
    return a;
}

DrawingAction fill(float x, float y, int flag, VbColour edge) {
    DrawingAction a = shape(KindFill, x, y, 0, 0);
    a.ColLinea = edge;
    a.ColZona = 0x0080FF;  // orange
    a.FlagPienoVuoto = flag;
    return a;
}

DrawingAction text() {
    DrawingAction a = twoPoint(KindText, 8500, 600, 13500, 2400);
    a.ColLinea = 0x000080;  // dark red
    a.Testo = QStringLiteral("Ciao\rmondo");  // lines end in a carriage return, as the writer joins them
    a.NomeFont = QStringLiteral("Liberation Serif");
    a.SizeFont = 20;
    a.Corsivo = 1;
    a.Grassetto = 1;
    a.InterlineaTesto = 150;
    a.SpessLinea = 1;
    return a;
}

DrawingAction picture(const QString& file) {
    DrawingAction a = twoPoint(KindImage, 9000, 6500, 13000, 9500);
    a.NomeFileImmagine = file;
    return a;
}

QString writeSixteenColours(const QString& path) {
    QImage img(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img.setPixel(x, y, qRgb(x * 85, y * 85, 255 - (x + y) * 40));
    img.save(path, "BMP");
    return path;
}

const std::vector<QString>& states() {
    static const std::vector<QString> all{"line", "arc", "rectangle", "ellipse", "fill", "text", "picture", "all"};
    return all;
}

std::vector<DrawingAction> drawing(const QString& state, const QString& pictureFile) {
    if (state == "line") return {line(500, 9500, 13500, 500, 0x0000FF, 1), line(500, 500, 13500, 9500, 0x008080, 5)};
    if (state == "arc") return {arc()};
    if (state == "rectangle") return {rectangle(1000, 1000, 6000, 5000, 1), rectangle(7000, 4000, 13000, 9000, 2)};
    if (state == "ellipse") return {ellipse(4000, 3000, 3000, 2000, 1), ellipse(10000, 7000, 2500, 2500, 2)};
    // A flood inside a box, and a fill shown as its disc.
    if (state == "fill") return {rectangle(2000, 2000, 8000, 8000, 1), fill(5000, 5000, 2, 0x008000), fill(11000, 5000, 1, 0x000000)};
    if (state == "text") return {text()};
    if (state == "picture") return {picture(pictureFile)};
    if (state == "all")
        return {
            // The fill's point (7250, 4250) is the centre of this rectangle, and its edge colour
            // 0x008000 is the rectangle's outline colour, so the flood is bounded by this outline.
            rectangle(6000, 3000, 8500, 5500, 1),
            fill(7250, 4250, 2, 0x008000),
            ellipse(2500, 2500, 1800, 1200, 2),
            arc(),
            line(500, 9500, 13500, 500, 0x0000FF, 1),
            line(500, 500, 13500, 9500, 0x008080, 5),
            fill(12000, 5000, 1, 0x000000),
            text(),
            picture(pictureFile),
        };
    // Unknown names, an empty one included, fall through to an empty drawing.
    return {};
}

}  // namespace velpo::test::samples
