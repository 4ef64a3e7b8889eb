// Each drawing call shows on the surface at once: it asks for a repaint of the widget.
#include "platform/Colour.h"
#include "platform/PictureSurface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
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

TEST(PictureSurfaceRepaint, EveryDrawingCallAsksForARepaint) {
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
