// Each drawing call shows on the surface at once: it asks for a repaint of the widget.
#include "platform/Colour.h"
#include "platform/PictureSurface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace velpo;

namespace {
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
}  // namespace

TEST(PictureSurfaceRepaintTest, EveryDrawingCallAsksForARepaint) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const std::vector<std::pair<const char*, std::function<void(PictureSurface&)>>> calls = {
        {"line", [](PictureSurface& s) { s.line(1, 1, 20, 20, colours::Blue); }},
        {"box", [](PictureSurface& s) { s.box(2, 2, 30, 20, colours::Blue); }},
        {"filled box", [](PictureSurface& s) { s.filledBox(2, 2, 30, 20, colours::Blue); }},
        {"circle", [](PictureSurface& s) { s.circle(30, 20, 10, colours::Blue); }},
        {"point", [](PictureSurface& s) { s.pset(5, 5, colours::Blue); }},
        {"text", [](PictureSurface& s) { s.print(QStringLiteral("Ab")); }},
        {"picture", [&](PictureSurface& s) { s.paintPicture(picture, 10, 10, 8, 8); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        PictureSurface s(80, 60);
        s.setScaleMode(ScaleMode::Pixels);
        s.setPersistent(true);
        s.show();
        QCoreApplication::processEvents();
        PaintCounter counter;
        s.installEventFilter(&counter);
        call(s);
        QCoreApplication::processEvents();
        EXPECT_GE(counter.paints, 1);
    }
}

// A flat ellipse drawn with a thin pen is the segment between its rounded ends, a pixel at each.
TEST(PictureSurfaceRepaintTest, FlatEllipseAThinPensSegmentRunsBetweenTheRoundedEnds) {
    struct Case {
        double cx, cy, radius, aspect;
        QRect ink;
    };
    // Half-pixel ends round to even pixels: 14.5 and 25.5 to 14 and 26, 15.5 and 24.5 to 16 and 24.
    const Case cases[] = {
        {20, 10, 5.5, 0, QRect(QPoint(14, 10), QPoint(26, 10))},
        {20, 10, 4.5, 0, QRect(QPoint(16, 10), QPoint(24, 10))},
    };
    for (const Case& c : cases) {
        PictureSurface s(60, 40);
        s.setScaleMode(ScaleMode::Pixels);
        s.setPersistent(true);
        s.circle(c.cx, c.cy, c.radius, colours::Blue, std::nullopt, std::nullopt, c.aspect);
        const QImage img = s.persistentImage();
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (fromArgb32(img.pixel(x, y)) == colours::Blue) ink |= QRect(x, y, 1, 1);
        EXPECT_EQ(ink, c.ink) << c.radius;
    }
}

// A flat arc is the part of the segment its angles sweep: from the cosine (flat across) or the
// negated sine (flat down) of one end to that of the other, out to the tip it passes on the way.
TEST(PictureSurfaceRepaintTest, FlatEllipseAFlatArcCoversTheRangeItsAnglesSweep) {
    struct Case {
        const char* name;
        double aspect, from, to;
        QRect ink;
    };
    const double across = 0, down = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"across, between its ends", across, 0.2, 1.0, QRect(QPoint(35, 20), QPoint(40, 20))},
        {"across, past the left tip", across, 2.0, 4.0, QRect(QPoint(20, 20), QPoint(26, 20))},
        {"across, past the right tip", across, 5.0, 1.0, QRect(QPoint(33, 20), QPoint(40, 20))},
        {"down, between its ends", down, 0.2, 1.0, QRect(QPoint(30, 12), QPoint(30, 18))},
        {"down, past the top tip", down, 1.0, 2.0, QRect(QPoint(30, 10), QPoint(30, 12))},
        {"down, past the bottom tip", down, 4.0, 5.0, QRect(QPoint(30, 28), QPoint(30, 30))},
    };
    for (const Case& c : cases) {
        PictureSurface s(60, 40);
        s.setScaleMode(ScaleMode::Pixels);
        s.setPersistent(true);
        s.circle(30, 20, 10, colours::Blue, c.from, c.to, c.aspect);
        const QImage img = s.persistentImage();
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (fromArgb32(img.pixel(x, y)) == colours::Blue) ink |= QRect(x, y, 1, 1);
        EXPECT_EQ(ink, c.ink) << c.name;
    }
}
