/*
 * Builds drawing actions from two points or from a centre and radii, fills an action list with
 * lines whose points differ, makes one-colour pictures, and renders a picture as text rows so that
 * pixel assertions read as character grids.
 */
#include "support/Fixtures.h"

namespace velpo::test {

DrawingAction twoPoint(std::int32_t kind, int x1, int y1, int x2, int y2) {
    DrawingAction a;
    a.TipoAzione = kind;
    a.XInizio = x1;
    a.YInizio = y1;
    a.XFine = x2;
    a.YFine = y2;
    return a;
}

ActionArray lines(int n) {
    ActionArray list;
    redim(list, std::size_t(n));
    // Index 0 is left as redim made it; line i runs from (i, 10i) to (100i, 1000i), so i = 2 gives
    // (2, 20) to (200, 2000).
    for (int i = 1; i <= n; ++i) list[std::size_t(i)] = twoPoint(KindLine, i, i * 10, i * 100, i * 1000);
    return list;
}

QImage solidPicture(const QColor& colour) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

DrawingAction shape(std::int32_t kind, float x, float y, float rOriz, float rVert, float from, float to) {
    DrawingAction a;
    a.TipoAzione = kind;
    a.XCentro = x;
    a.YCentro = y;
    a.RaggioOriz = rOriz;
    a.RaggioVert = rVert;
    a.RadIniz = from;
    a.RadFine = to;
    return a;
}

std::string ascii(const QImage& image) {
    std::string out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const VbColour c = pixelAt(image, x, y);
            out += c == PictureBack ? '.' : c == PictureInk ? '#' : c == PictureZone ? 'o' : '?';
        }
        out += '\n';
    }
    return out;
}

}  // namespace velpo::test
