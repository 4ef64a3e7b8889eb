/*
 * Tests that a PictureSurface maps scale units onto pixels, draws shapes, text and pictures
 * exactly to the pixel, and keeps a persistent picture under a temporary layer. The helpers read
 * pixels back as VbColour values and summarise an image by its set of colours, the count of one
 * colour, or the box around one colour; inkNear probes for Ink around a point given in scale
 * units. PixelSurface and Canvas build the two scale setups used by most tests, both persistent so
 * that drawing lands in persistentImage(). Several tests chain steps on one surface, so each
 * expectation depends on the state the previous calls left.
 */
#include "platform/Error.h"
#include "platform/PictureSurface.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <string>

using namespace velpo;

namespace {

// In the ascii pictures Back shows as '.', Ink as '#' and Zone as 'o', as the stretched-picture
// test shows by drawing known Ink and Zone pixels.
constexpr VbColour Back = test::PictureBack;
constexpr VbColour Ink = test::PictureInk;
constexpr VbColour Zone = test::PictureZone;
using test::ascii;

VbColour at(const QImage& image, int x, int y) { return test::pixelAt(image, x, y); }

// Gathers every distinct colour, so a test can prove that no blended or antialiased shade was
// produced.
std::set<VbColour> coloursOf(const QImage& image) {
    std::set<VbColour> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(at(image, x, y));
    return seen;
}

// The comparison yields a bool, which adds 0 or 1 per pixel.
int countOf(const QImage& image, VbColour colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += at(image, x, y) == colour;
    return n;
}

// Bounding box of the pixels of one colour.
QRect extentOf(const QImage& image, VbColour colour) {
    // A default QRect is null, and uniting a null rect with another gives the other, so the first
    // match starts the box; if the colour never occurs the result stays empty.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
}

// Converts the scale point to its rounded pixel and searches the square of side 2*reach+1 around
// it; reach 1 checks a 3 x 3 block. The bounds check keeps every read inside the image, so points
// near an edge are safe to probe.
bool inkNear(const PictureSurface& s, double x, double y, int reach) {
    const int c = s.pixelColumn(x), r = s.pixelRow(y);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (QRect(QPoint(0, 0), s.pixelSize()).contains(c + dx, r + dy) &&
                at(s.persistentImage(), c + dx, r + dy) == Ink)
                return true;
    return false;
}

// A small surface in pixel units, white, drawing on its persistent layer.
struct PixelSurface {
    // Pixels mode makes every coordinate a pixel index, so the ascii pictures can be read against
    // the drawing calls directly.
    PictureSurface s;
    PixelSurface(int w, int h) : s(w, h) {
        s.setScaleMode(ScaleMode::Pixels);
        s.setBackColour(Back);
        s.setPersistent(true);
    }
};

// The drawing canvas: 943 x 667 pixels under a 0..14144 x 0..10000 user scale.
struct Canvas {
    // 943 columns over 14144 units is just under 15 units a pixel; the half-width 7072 lands at
    // 471.5, which exercises rounding.
    PictureSurface s{943, 667};
    Canvas() {
        s.setScale(0, 0, 14144, 10000);
        s.setBackColour(Back);
        s.setPersistent(true);
    }
};

}  // namespace

TEST(PictureSurfaceTest, ScaleUnitsMapOntoPixels) {
    PictureSurface s(20, 10);
    // A new surface starts in twips at 15 a pixel: 20 pixels give 300 units, and 45 twips give
    // column 3.
    EXPECT_EQ(s.scaleMode(), ScaleMode::Twips);
    EXPECT_DOUBLE_EQ(s.scaleWidth(), 300);
    EXPECT_DOUBLE_EQ(s.scaleHeight(), 150);
    EXPECT_EQ(s.pixelColumn(45), 3);

    s.setScaleMode(ScaleMode::Pixels);
    EXPECT_DOUBLE_EQ(s.scaleWidth(), 20);
    // 2 pixels at 15 twips each give 30 twips.
    EXPECT_DOUBLE_EQ(s.scaleX(2, ScaleMode::Pixels, ScaleMode::Twips), 30);

    // Left 100, top 50, right 300, bottom 0 over 20 x 10 pixels gives 10 units a pixel across and
    // -5 down. So 200 maps to (200-100)/10 = 10, y 0 maps to (0-50)/-5 = 10, and pixel row 2 maps
    // back to 50 + 2*(-5) = 40.
    s.setScale(100, 50, 300, 0);  // y up
    EXPECT_EQ(s.scaleMode(), ScaleMode::User);
    EXPECT_DOUBLE_EQ(s.scaleHeight(), -50);
    EXPECT_DOUBLE_EQ(s.toPixelX(200), 10);
    EXPECT_DOUBLE_EQ(s.toPixelY(0), 10);
    EXPECT_DOUBLE_EQ(s.fromPixelY(2), 40);
    // 15 twips is one pixel, which is 10 units across and -5 units down under this scale.
    EXPECT_DOUBLE_EQ(s.scaleX(15, ScaleMode::Twips, ScaleMode::User), 10);
    EXPECT_DOUBLE_EQ(s.scaleY(1, ScaleMode::Pixels, ScaleMode::User), -5);

    Canvas canvas;
    EXPECT_DOUBLE_EQ(canvas.s.toPixelX(7072), 471.5);
    EXPECT_EQ(canvas.s.pixelColumn(7072), 472);  // a half goes to the even pixel
    // The far corner maps to one past the last column and row, 943 and 667.
    EXPECT_EQ(canvas.s.pixelColumn(14144), 943);
    EXPECT_EQ(canvas.s.pixelRow(10000), 667);
    canvas.s.setPixelSize(QSize(100, 50));  // a user scale keeps its corners
    EXPECT_DOUBLE_EQ(canvas.s.toPixelX(14144), 100);

    // A zero-width scale, a zero pen width and a zero font size each raise VbError.
    EXPECT_THROW(s.setScale(5, 0, 5, 10), VbError);
    EXPECT_THROW(s.setDrawWidth(0), VbError);
    EXPECT_THROW(s.setFontSize(0), VbError);
}

// Each shape, drawn on a 12 x 9 pixel surface, against the picture it must give.
TEST(PictureSurfaceTest, ShapesExactPixels) {
    struct Case {
        const char* name;
        std::function<void(PictureSurface&)> draw;
        const char* picture;
    };
    // Each case gets a fresh 12 x 9 PixelSurface, so cases cannot leak into one another.
    const Case cases[] = {
        {"empty box", [](PictureSurface& s) { s.box(2, 1, 8, 5); },
         "............\n"
         "..#######...\n"
         "..#.....#...\n"
         "..#.....#...\n"
         "..#.....#...\n"
         "..#######...\n"
         "............\n"
         "............\n"
         "............\n"},
        {"empty box, corners swapped", [](PictureSurface& s) { s.box(8, 5, 2, 1); },
         "............\n"
         "..#######...\n"
         "..#.....#...\n"
         "..#.....#...\n"
         "..#.....#...\n"
         "..#######...\n"
         "............\n"
         "............\n"
         "............\n"},
        {"filled box, other diagonal",
         [](PictureSurface& s) {
             // With a solid fill the interior takes the fill colour while the outline keeps the
             // drawing colour.
             s.setFillStyle(FillStyle::Solid);
             s.setFillColour(Zone);
             s.box(8, 1, 2, 5);
         },
         "............\n"
         "..#######...\n"
         "..#ooooo#...\n"
         "..#ooooo#...\n"
         "..#ooooo#...\n"
         "..#######...\n"
         "............\n"
         "............\n"
         "............\n"},
        {"box filled with its colour", [](PictureSurface& s) { s.filledBox(1, 6, 3, 7, Zone); },
         "............\n"
         "............\n"
         "............\n"
         "............\n"
         "............\n"
         "............\n"
         ".ooo........\n"
         ".ooo........\n"
         "............\n"},
        {"line with both ends, and a one-pixel box", [](PictureSurface& s) {
             // Both ends of the line are drawn, and a box whose corners coincide is a single
             // pixel.
             s.line(1, 1, 5, 5);
             s.box(9, 7, 9, 7);
         },
         "............\n"
         ".#..........\n"
         "..#.........\n"
         "...#........\n"
         "....#.......\n"
         ".....#......\n"
         "............\n"
         ".........#..\n"
         "............\n"},
        {"flat boxes are lines: one row, one column",
         [](PictureSurface& s) {
             s.box(2, 1, 8, 1);
             s.box(10, 2, 10, 6);
         },
         "............\n"
         "..#######...\n"
         "..........#.\n"
         "..........#.\n"
         "..........#.\n"
         "..........#.\n"
         "..........#.\n"
         "............\n"
         "............\n"},
        {"a one-pixel box with a three-pixel pen is the pen's dot",
         [](PictureSurface& s) {
             // The 3-pixel pen is centred on its point, covering 4..6 around 5.
             s.setDrawWidth(3);
             s.box(5, 5, 5, 5);
         },
         "............\n"
         "............\n"
         "............\n"
         "............\n"
         "....###.....\n"
         "....###.....\n"
         "....###.....\n"
         "............\n"
         "............\n"},
        {"flat ellipses drawn with a wide pen are wide lines",
         [](PictureSurface& s) {
             // The radius lies along the larger axis: aspect 0 leaves radius 3 across and nothing
             // vertically, a row from 2 to 8; infinite aspect gives a column 3..7 at x 9. The wide
             // pen thickens each to 3 pixels.
             s.setDrawWidth(3);
             s.circle(5, 2, 3, {}, {}, {}, 0);
             s.circle(9, 5, 2, {}, {}, {}, std::numeric_limits<double>::infinity());
         },
         "............\n"
         ".#########..\n"
         ".##########.\n"
         ".##########.\n"
         "........###.\n"
         "........###.\n"
         "........###.\n"
         "........###.\n"
         "........###.\n"},
        {"two-pixel box: the pen's second pixel lies right of and below the edge",
         [](PictureSurface& s) {
             // The box edges run from 2 to 7 and 2 to 6; the pen's second pixel makes the outline
             // 2..8 by 2..7.
             s.setDrawWidth(2);
             s.box(2, 2, 7, 6);
         },
         "............\n"
         "............\n"
         "..#######...\n"
         "..#######...\n"
         "..##...##...\n"
         "..##...##...\n"
         "..#######...\n"
         "..#######...\n"
         "............\n"},
        {"three-pixel box and a three-pixel dot",
         [](PictureSurface& s) {
             // Widened to 1..7 each way, the box leaves only its centre pixel, (4, 4), unpainted;
             // the zero-length line is a 3 x 3 dot at 9..11, 1..3.
             s.setDrawWidth(3);
             s.box(2, 2, 6, 6);
             s.line(10, 2, 10, 2);
         },
         "............\n"
         ".#######.###\n"
         ".#######.###\n"
         ".#######.###\n"
         ".###.###....\n"
         ".#######....\n"
         ".#######....\n"
         ".#######....\n"
         "............\n"},
        {"flat ellipses collapse to lines", [](PictureSurface& s) {
             s.circle(2, 4, 3, {}, {}, {}, std::numeric_limits<double>::infinity());
             s.circle(7, 4, 3, {}, {}, {}, 0);
             // A radius of 0 draws nothing: row 1, column 10 stays back.
             s.circle(10, 1, 0);
         },
         "............\n"
         "..#.........\n"
         "..#.........\n"
         "..#.........\n"
         "..#.#######.\n"
         "..#.........\n"
         "..#.........\n"
         "..#.........\n"
         "............\n"},
        {"flat arc from 0 to pi/2 is the upper half of the line", [](PictureSurface& s) {
             // Angles run counter-clockwise from east, so 0 is the centre of a flat vertical
             // ellipse and pi/2 its top end, giving rows 1..4.
             s.circle(5, 4, 3, {}, 0.0, std::numbers::pi / 2, std::numeric_limits<double>::infinity());
         },
         "............\n"
         ".....#......\n"
         ".....#......\n"
         ".....#......\n"
         ".....#......\n"
         "............\n"
         "............\n"
         "............\n"
         "............\n"},
    };
    for (const Case& c : cases) {
        PixelSurface p(12, 9);
        c.draw(p.s);
        // The case name labels any mismatch.
        EXPECT_EQ(ascii(p.s.persistentImage()), c.picture) << c.name;
    }
}

TEST(PictureSurfaceTest, ShapesEllipseOnTheCanvasScale) {
    // Vertical radius 3000, horizontal 2000: requested as radius 3000 and aspect 1.5.
    Canvas c;
    c.s.setFillStyle(FillStyle::Solid);
    c.s.setFillColour(Zone);
    // Aspect 1.5 makes the radius of 3000 vertical and the horizontal one 2000, so the outline
    // spans 5000..9000 across and 2000..8000 down.
    c.s.circle(7000, 5000, 3000, Ink, {}, {}, 1.5);
    const QImage& im = c.s.persistentImage();
    const QRect ink = extentOf(im, Ink);
    EXPECT_NEAR(ink.left(), c.s.toPixelX(5000), 1);
    EXPECT_NEAR(ink.right(), c.s.toPixelX(9000), 1);
    EXPECT_NEAR(ink.top(), c.s.toPixelY(2000), 1);
    EXPECT_NEAR(ink.bottom(), c.s.toPixelY(8000), 1);
    // Solid inside, back colour outside, nothing else.
    EXPECT_EQ(at(im, c.s.pixelColumn(7000), c.s.pixelRow(5000)), Zone);
    // (5200-7000)/2000 and (2300-5000)/3000 are both -0.9; 0.81 + 0.81 = 1.62 > 1, so this point
    // lies outside the ellipse.
    EXPECT_EQ(at(im, c.s.pixelColumn(5200), c.s.pixelRow(2300)), Back);
    EXPECT_EQ(coloursOf(im), (std::set<VbColour>{Back, Ink, Zone}));
    // The outline closes: no inside pixel touches the outside sideways.
    const QRect zone = extentOf(im, Zone);
    // The fill's extent grown by one pixel on each side still fits in the outline's extent, so the
    // outline surrounds the fill.
    EXPECT_TRUE(ink.contains(zone.adjusted(-1, -1, 1, 1)));
    // Drawing the circle leaves the current position at its centre.
    EXPECT_EQ(c.s.currentX(), 7000);
}

TEST(PictureSurfaceTest, ShapesArcsRunCounterClockwise) {
    const double cx = 7072, cy = 5000, rx = 2000, ry = 3000;
    // y is subtracted because the canvas y grows downward, so increasing angles climb on screen,
    // counter-clockwise.
    auto pointAt = [&](double t) { return QPointF(cx + rx * std::cos(t), cy - ry * std::sin(t)); };
    struct Case {
        double start, end;
        std::vector<double> on, off;
    };
    const Case cases[] = {
        {0, 2, {0, 0.5, 1, 1.5, 2}, {2.5, 3, 4, 5, 6}},     // a little less than a third
        {5, 1, {5, 5.5, 6, 0, 0.5, 1}, {1.6, 2.5, 3, 4.4}},  // through angle 0
        {2, 2, {0, 1.5, 3, 4.5}, {}},                        // equal angles: the whole ellipse
    };
    for (const Case& k : cases) {
        Canvas c;
        c.s.setFillStyle(FillStyle::Solid);  // arcs are never filled
        c.s.setFillColour(Zone);
        c.s.circle(cx, cy, ry, Ink, k.start, k.end, ry / rx);
        for (double t : k.on)
            EXPECT_TRUE(inkNear(c.s, pointAt(t).x(), pointAt(t).y(), 1)) << k.start << ".." << k.end << " at " << t;
        for (double t : k.off)
            EXPECT_FALSE(inkNear(c.s, pointAt(t).x(), pointAt(t).y(), 3)) << k.start << ".." << k.end << " at " << t;
        EXPECT_EQ(countOf(c.s.persistentImage(), Zone), 0);
    }
}

TEST(PictureSurfaceTest, ShapesDottedAndSolidPens) {
    // Draws a level line from 0 to 35 on row 2 and reads that row back as '#' for Ink and '.'
    // otherwise.
    auto run = [](DrawStyle style, int width) {
        PixelSurface p(40, 5);
        p.s.setDrawStyle(style);
        p.s.setDrawWidth(width);
        p.s.line(0, 2, 35, 2);
        std::string row;
        for (int x = 0; x < 40; ++x) row += at(p.s.persistentImage(), x, 2) == Ink ? '#' : '.';
        return row;
    };
    EXPECT_EQ(run(DrawStyle::Solid, 1), "####################################....");
    // The dotted pen alternates 3 on and 3 off; 36 pixels hold six such pairs, the last off run
    // being 33..35.
    EXPECT_EQ(run(DrawStyle::Dot, 1), "###...###...###...###...###...###.......");
    // A wider pen is always solid.
    EXPECT_EQ(run(DrawStyle::Dot, 2).substr(2, 32), std::string(32, '#'));
}

TEST(PictureSurfaceTest, ShapesNoAntialiasingAnywhere) {
    Canvas c;
    c.s.setFillStyle(FillStyle::Solid);
    c.s.setFillColour(Zone);
    // Every pen width draws a line, a closed ellipse, an arc and a box, all on one canvas, so
    // overlaps also have to stay unblended.
    for (int w : {1, 2, 4, 6}) {
        c.s.setDrawWidth(w);
        c.s.line(100 * w, 200, 9000 + 300 * w, 9000 - 700 * w, Ink);
        c.s.circle(3000 + 1500 * w, 4000, 1300, Ink, {}, {}, 0.7);
        c.s.circle(3000 + 1500 * w, 8000, 1000, Ink, 1, 5, 1.3);
        c.s.box(10000, 500 * w, 13000 + 100 * w, 800 * w + 300, Ink);
    }
    c.s.setFontItalic(true);
    c.s.setForeColour(Ink);
    c.s.setCurrentX(500);
    c.s.setCurrentY(500);
    c.s.print(QStringLiteral("Prova di scrittura"));
    // Later drawing goes to the temporary layer, so composedImage covers both layers and both must
    // hold only the three colours.
    c.s.setPersistent(false);
    c.s.setFontSize(20);
    c.s.print(QStringLiteral("Anteprima"));
    c.s.setDrawStyle(DrawStyle::Dot);
    c.s.setDrawWidth(1);
    c.s.circle(7000, 5000, 2500, Zone, {}, {}, 1);
    EXPECT_EQ(coloursOf(c.s.composedImage()), (std::set<VbColour>{Back, Ink, Zone}));
}

TEST(PictureSurfaceTest, TextHeightCountsCarriageReturnsAndPrintMovesDown) {
    Canvas c;
    c.s.setFontName(QStringLiteral("Times New Roman"));
    c.s.setFontSize(12);
    const double one = c.s.textHeight(QStringLiteral("Ag"));
    EXPECT_GT(one, 0);
    // A lone return and a return plus line feed each end a line, so three lines are three times
    // one line's height.
    EXPECT_DOUBLE_EQ(c.s.textHeight(QStringLiteral("uno\rdue\rtre")), 3 * one);
    EXPECT_DOUBLE_EQ(c.s.textHeight(QStringLiteral("uno\r\ndue\r\ntre")), 3 * one);
    EXPECT_DOUBLE_EQ(c.s.textHeight(QStringLiteral("uno\r")), 2 * one);  // a closing return opens a line
    EXPECT_DOUBLE_EQ(c.s.textHeight(QString()), one);
    // The width of several lines is that of the widest.
    EXPECT_DOUBLE_EQ(c.s.textWidth(QStringLiteral("i\rWWWW\rii")), c.s.textWidth(QStringLiteral("WWWW")));
    EXPECT_GT(c.s.textWidth(QStringLiteral("WWWW")), c.s.textWidth(QStringLiteral("ii")));
    // A larger font is taller.
    c.s.setFontSize(24);
    EXPECT_GT(c.s.textHeight(QStringLiteral("A")), 1.8 * one);
    c.s.setFontSize(12);

    c.s.setForeColour(Ink);
    c.s.setCurrentX(2000);
    c.s.setCurrentY(3000);
    // Printing moves the current position down one line per line printed and back to x 0.
    c.s.print(QStringLiteral("HHH\rHHH\rHHH"));
    EXPECT_DOUBLE_EQ(c.s.currentY(), 3000 + 3 * one);
    EXPECT_DOUBLE_EQ(c.s.currentX(), 0);  // back to the left edge
    const QRect ink = extentOf(c.s.persistentImage(), Ink);
    EXPECT_GE(ink.top(), c.s.pixelRow(3000));
    EXPECT_LE(ink.bottom(), c.s.pixelRow(3000 + 3 * one));
    EXPECT_GE(ink.left(), 0);
    // The ink spans more than two lines' height in pixels, so all three lines were drawn.
    EXPECT_GT(ink.height(), 2 * c.s.scaleY(one, ScaleMode::User, ScaleMode::Pixels));
}

TEST(PictureSurfaceTest, ImagesPictureIsStretchedOverItsBox) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, toArgb32(Ink));
    picture.setPixel(1, 0, toArgb32(Zone));
    picture.setPixel(0, 1, toArgb32(Zone));
    picture.setPixel(1, 1, toArgb32(Ink));
    PixelSurface p(12, 9);
    // The 2 x 2 picture stretched over 8 x 6 pixels makes each source pixel a 4 x 3 block.
    p.s.paintPicture(picture, 1, 1, 8, 6);
    // Width -2 anchored at x 11 covers columns 9 and 10, reversed: the top row shows Zone then
    // Ink.
    p.s.paintPicture(picture, 11, 7, -2, 2);  // negative width: mirrored
    EXPECT_EQ(ascii(p.s.persistentImage()),
              "............\n"
              ".####oooo...\n"
              ".####oooo...\n"
              ".####oooo...\n"
              ".oooo####...\n"
              ".oooo####...\n"
              ".oooo####...\n"
              ".........o#.\n"
              ".........#o.\n");
}

TEST(PictureSurfaceTest, LayersTemporaryLayerShowsOverThePersistentPicture) {
    PixelSurface p(10, 6);
    PictureSurface& s = p.s;
    s.pset(1, 1, Ink);
    EXPECT_EQ(s.point(1, 1), Ink);
    // point returns -1 for a position off the surface on either side.
    EXPECT_EQ(s.point(-1, 0), -1);
    EXPECT_EQ(s.point(10, 0), -1);

    // Drawing now goes to the temporary layer until persistence is turned on again.
    s.setPersistent(false);
    s.line(0, 3, 9, 3, Zone);
    EXPECT_TRUE(s.hasTemporary());
    EXPECT_EQ(countOf(s.persistentImage(), Zone), 0);  // the picture is untouched
    EXPECT_EQ(s.point(4, 3), Back);                    // point reads the picture
    // The line covers columns 0..9 on the composed view, ten pixels.
    EXPECT_EQ(countOf(s.composedImage(), Zone), 10);
    EXPECT_EQ(at(s.composedImage(), 1, 1), Ink);

    // refresh discards the temporary layer.
    s.refresh();
    EXPECT_FALSE(s.hasTemporary());
    EXPECT_EQ(countOf(s.composedImage(), Zone), 0);

    s.line(0, 3, 9, 3, Zone);
    s.setCurrentX(4);
    // With persistence off, cls clears only the temporary layer and returns currentX to 0.
    s.cls();  // drawing off the picture: only the temporary layer goes
    EXPECT_EQ(countOf(s.composedImage(), Zone), 0);
    EXPECT_EQ(s.point(1, 1), Ink);
    EXPECT_EQ(s.currentX(), 0);

    s.line(0, 3, 9, 3, Zone);
    s.setPersistent(true);
    s.cls();  // on the picture: both layers go
    EXPECT_EQ(coloursOf(s.composedImage()), std::set<VbColour>{Back});

    s.pset(1, 1, Ink);
    s.setBackColour(Zone);  // a new back colour erases everything
    EXPECT_EQ(coloursOf(s.composedImage()), std::set<VbColour>{Zone});
    s.pset(1, 1, Ink);
    s.setBackColour(Back);
    s.pset(2, 2, Ink);
    s.clearPicture();
    EXPECT_EQ(coloursOf(s.persistentImage()), std::set<VbColour>{Back});

    // 96 dots per inch is 96 / 0.0254, about 3780 dots per metre.
    EXPECT_EQ(s.persistentImage().dotsPerMeterX(), 3780);  // 96 dpi
    EXPECT_EQ(s.focusPolicy(), Qt::NoFocus);
}

TEST(PictureSurfaceTest, LayersPaintEventDrawsBothLayers) {
    PixelSurface p(10, 6);
    p.s.pset(1, 1, Ink);
    p.s.setPersistent(false);
    p.s.pset(2, 2, Zone);
    // grab renders through the widget's paint path, so both layers must appear in what is shown.
    const QImage shown = p.s.grab().toImage();
    EXPECT_EQ(fromArgb32(shown.pixel(1, 1)), Ink);
    EXPECT_EQ(fromArgb32(shown.pixel(2, 2)), Zone);
    EXPECT_EQ(fromArgb32(shown.pixel(3, 3)), Back);
}

// A one-pixel line that is neither level, upright nor at 45 degrees: its steps, pixel for pixel,
// solid and dotted, both ends included.
TEST(PictureSurfaceShapes, SlantedOnePixelLinesExactPixels) {
    PixelSurface solid(12, 6);
    // From (1,1) to (10,4) the line takes 10 columns over 4 rows, so it moves in runs of about
    // three pixels a row; the second line is steep and moves in columns instead.
    solid.s.line(1, 1, 10, 4);
    solid.s.line(11, 0, 9, 5);
    EXPECT_EQ(ascii(solid.s.persistentImage()),
              "...........#\n"
              ".###......#.\n"
              "....###...#.\n"
              ".......###..\n"
              ".........##.\n"
              ".........#..\n");
    PixelSurface dotted(12, 6);
    dotted.s.setDrawStyle(DrawStyle::Dot);
    // The dot pattern counts along the line's steps, so the 3-on 3-off runs follow the slant.
    dotted.s.line(0, 5, 11, 1);
    EXPECT_EQ(ascii(dotted.s.persistentImage()),
              "............\n"
              "............\n"
              "......###...\n"
              "............\n"
              ".##.........\n"
              "#...........\n");
}
