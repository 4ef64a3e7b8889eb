#include "drawing/Paint.h"
#include "platform/Error.h"
#include "platform/PictureSurface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPoint>
#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <queue>
#include <random>
#include <string>

using namespace velpo;

namespace {

constexpr VbColour Back = test::PictureBack;
constexpr VbColour Ink = test::PictureInk;
constexpr VbColour Zone = test::PictureZone;
using test::ascii;

VbColour at(const QImage& image, int x, int y) { return test::pixelAt(image, x, y); }

// A surface in pixel units, white, drawing on its picture, bound to a Paint.
struct Fixture {
    PictureSurface s;
    Paint paint;
    Fixture(int w, int h) : s(w, h) {
        s.setScaleMode(ScaleMode::Pixels);
        s.setBackColour(Back);
        s.setPersistent(true);
        paint.Device(s);
    }
    // Fills as the drawing code does: solid fill style around the Flood, then transparent.
    void fill(float x, float y, VbColour colour = Zone) {
        s.setFillStyle(FillStyle::Solid);
        s.setFillColour(colour);
        paint.Flood(x, y);
        s.setFillStyle(FillStyle::Transparent);
    }
};

// The plain fill the span fill must agree with: breadth first, one pixel at a time.
std::int64_t referenceFill(QImage& image, int x, int y, QRgb newPixel) {
    const QRgb old = image.pixel(x, y);
    if (old == newPixel) return 0;
    std::int64_t n = 0;
    std::queue<QPoint> queue;
    queue.push({x, y});
    image.setPixel(x, y, newPixel);
    while (!queue.empty()) {
        const QPoint p = queue.front();
        queue.pop();
        ++n;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + d;
            if (image.rect().contains(q) && image.pixel(q) == old) {
                image.setPixel(q, newPixel);
                queue.push(q);
            }
        }
    }
    return n;
}

}  // namespace

TEST(PaintTest, DeviceCapturesTheScaleAndLeavesItAsItWas) {
    PictureSurface canvas(943, 667);
    canvas.setScale(0, 0, 14144, 10000);
    Paint paint;
    paint.Device(canvas);
    EXPECT_EQ(canvas.scaleMode(), ScaleMode::User);
    EXPECT_EQ(canvas.scaleLeft(), 0);
    EXPECT_EQ(canvas.scaleTop(), 0);
    EXPECT_EQ(canvas.scaleWidth(), 14144);
    EXPECT_EQ(canvas.scaleHeight(), 10000);
    EXPECT_EQ(paint.ToPixelX(7072), 472);  // 471.5 goes to the even column
    EXPECT_EQ(paint.ToPixelY(5000), 333);
    EXPECT_EQ(paint.ToPixelX(14144), 943);

    PictureSurface preview(943, 667);  // a preview drawn in twips
    paint.Device(preview);
    EXPECT_EQ(paint.surface(), &preview);
    EXPECT_EQ(preview.scaleMode(), ScaleMode::Twips);
    EXPECT_EQ(preview.scaleWidth(), 14145);
    EXPECT_EQ(paint.ToPixelX(150), 10);

    // A user scale too fine for single precision across or down: no unit to fill by, error 11,
    // and the scale as it was.
    const struct {
        double left, top, right, bottom;
    } fine[] = {{1e8, 0, 1e8 + 1, 10000}, {0, 1e8, 14144, 1e8 + 1}};
    for (const auto& f : fine) {
        SCOPED_TRACE(testing::Message() << f.left << ", " << f.top);
        PictureSurface flat(943, 667);
        flat.setScale(f.left, f.top, f.right, f.bottom);
        int number = 0;
        try {
            paint.Device(flat);
        } catch (const VbError& e) {
            number = e.number();
        }
        EXPECT_EQ(number, 11);
        EXPECT_EQ(flat.scaleMode(), ScaleMode::User);
        EXPECT_EQ(flat.scaleTop(), f.top);
        EXPECT_EQ(flat.scaleHeight(), f.bottom - f.top);
        EXPECT_EQ(flat.scaleWidth(), f.right - f.left);
    }
}

TEST(PaintTest, FloodFillsTheRegionOfTheSeedColourOnly) {
    // A closed rectangle split by a diagonal one-pixel line; the fill stays on its side.
    Fixture f(14, 10);
    f.s.box(1, 1, 12, 8, Ink);
    f.s.line(1, 1, 8, 8, Ink);
    f.fill(9, 3);
    EXPECT_EQ(ascii(f.s.persistentImage()),
              "..............\n"
              ".############.\n"
              ".##ooooooooo#.\n"
              ".#.#oooooooo#.\n"
              ".#..#ooooooo#.\n"
              ".#...#oooooo#.\n"
              ".#....#ooooo#.\n"
              ".#.....#oooo#.\n"
              ".############.\n"  // the diagonal ends on the bottom edge
              "..............\n");

    // A one-pixel gap in a wall lets the fill through to the other side.
    Fixture g(14, 7);
    g.s.box(1, 1, 12, 5, Ink);
    g.s.line(6, 1, 6, 2, Ink);
    g.s.line(6, 4, 6, 5, Ink);
    g.fill(3, 3);
    EXPECT_EQ(ascii(g.s.persistentImage()),
              "..............\n"
              ".############.\n"
              ".#oooo#ooooo#.\n"
              ".#oooooooooo#.\n"
              ".#oooo#ooooo#.\n"
              ".############.\n"
              "..............\n");

    // A seed on a one-pixel line recolours that line, not the area around it.
    Fixture h(10, 5);
    h.s.line(1, 2, 8, 2, Ink);
    h.fill(4, 2, colours::Blue);
    EXPECT_EQ(at(h.s.persistentImage(), 1, 2), colours::Blue);
    EXPECT_EQ(at(h.s.persistentImage(), 8, 2), colours::Blue);
    EXPECT_EQ(at(h.s.persistentImage(), 4, 1), Back);
}

TEST(PaintTest, FloodChangesNothingWhenThereIsNothingToFill) {
    Fixture f(12, 8);
    f.s.box(2, 2, 9, 5, Ink);
    f.s.filledBox(4, 3, 6, 4, Zone);
    const QImage before = f.s.persistentImage().copy();

    f.fill(5, 3);   // the seed already has the fill colour
    f.fill(-1, 3);  // outside the surface
    f.fill(3, 12);
    f.s.setFillStyle(FillStyle::Transparent);  // no pattern to paint with
    f.paint.Flood(0, 0);
    EXPECT_EQ(f.s.persistentImage(), before);

    QImage copy = before.copy();
    EXPECT_EQ(Paint::floodFill(copy, 5, 3, toArgb32(Zone)), 0);
    EXPECT_EQ(Paint::floodFill(copy, 12, 3, toArgb32(Ink)), 0);
}

TEST(PaintTest, FloodWorksOnThePictureAndNeedsABoundSurface) {
    // Two fills after one Device; the temporary layer neither bounds nor receives the fill.
    Fixture f(10, 6);
    f.s.line(5, 0, 5, 5, Ink);
    f.s.setPersistent(false);
    f.s.line(0, 3, 9, 3, colours::Blue);
    f.fill(1, 1);
    f.fill(8, 4, colours::Green);
    EXPECT_EQ(at(f.s.persistentImage(), 1, 5), Zone);
    EXPECT_EQ(at(f.s.persistentImage(), 7, 0), colours::Green);
    EXPECT_EQ(at(f.s.persistentImage(), 3, 3), Zone);
    EXPECT_EQ(at(f.s.composedImage(), 3, 3), colours::Blue);

    Paint unbound;
    try {
        unbound.Flood(1, 1);
        FAIL() << "a fill without a surface must fail";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 91);
    }
    {
        auto gone = std::make_unique<PictureSurface>(4, 4);
        unbound.Device(*gone);
    }
    EXPECT_THROW(unbound.Flood(1, 1), VbError);  // the surface went away
}

TEST(PaintTest, FloodAgreesWithAPlainFillOnNoise) {
    // Random pictures of two or three colours give every shape of region: the span fill
    // must paint exactly the pixels a plain pixel-by-pixel fill paints.
    std::mt19937 random(7);
    const QRgb palette[] = {toArgb32(Back), toArgb32(Ink), toArgb32(colours::Blue)};
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + int(random() % 40), h = 1 + int(random() % 30), kinds = 2 + round % 2;
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, palette[random() % kinds]);
        const int sx = int(random() % w), sy = int(random() % h);
        QImage expected = image.copy();
        const std::int64_t n = referenceFill(expected, sx, sy, toArgb32(Zone));
        EXPECT_EQ(Paint::floodFill(image, sx, sy, toArgb32(Zone)), n) << "round " << round;
        EXPECT_EQ(image, expected) << "round " << round;
    }
}

// A fill shows on the surface at once: it asks for a repaint when it filled something, and
// only then.
TEST(PaintTest, FloodAsksForARepaintWhenItFilledAndOnlyThen) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    };
    Fixture f(12, 8);
    f.s.box(2, 2, 9, 5, Ink);
    f.s.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    f.s.installEventFilter(&counter);

    f.fill(5, 3);  // the inside of the box
    QCoreApplication::processEvents();
    EXPECT_EQ(at(f.s.persistentImage(), 5, 3), Zone);
    EXPECT_GE(counter.paints, 1);

    counter.paints = 0;
    f.fill(5, 3);  // already filled: nothing to paint
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
}
