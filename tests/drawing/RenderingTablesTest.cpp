// The settings each kind of action leaves on the surface it is drawn on (pen, fill, font), the
// fields the commit stamps on each kind, and the shapes of wide and tall ellipses and arcs.
#include "drawing/Rendering.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

using namespace velpo;

namespace {

VbColour at(const QImage& image, int x, int y) { return fromArgb32(image.pixel(x, y)); }

QRect extent(const QImage& image, VbColour colour) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
}

// Whether anything but the white background is on the picture.
bool inked(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != colours::White) return true;
    return false;
}

struct Canvas {
    PictureSurface s{943, 667};
    Canvas() {
        s.setBackColour(colours::White);
        s.setScale(0, 0, 14144, 10000);
    }
};

DrawingAction action(int kind) {
    DrawingAction a;
    a.TipoAzione = kind;
    a.XInizio = 1000, a.YInizio = 1000, a.XFine = 3000, a.YFine = 2000;
    a.ColLinea = colours::Blue;
    a.ColZona = colours::Red;
    a.FlagPienoVuoto = 7;
    a.SpessLinea = 9;
    a.XCentro = 7000, a.YCentro = 5000, a.RaggioOriz = 1000, a.RaggioVert = 500, a.RadIniz = 0, a.RadFine = 2;
    return a;
}

DrawingAction text(int size, int italic, int bold, const char* font = "Liberation Serif") {
    DrawingAction a;
    a.TipoAzione = KindText;
    a.XInizio = 1000, a.YInizio = 1000;
    a.ColLinea = colours::Green;
    a.Testo = "Hi";
    a.NomeFont = font;
    a.SizeFont = size;
    a.Corsivo = italic;
    a.Grassetto = bold;
    return a;
}

class RenderingTables : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }
};

}  // namespace

TEST_F(RenderingTables, TheTextFontFollowsEachTextAndKeepsWhatATextLeavesUnsaid) {
    struct Case {
        DrawingAction a;
        const char* font;
        double size;
        bool italic, bold;
    };
    // One surface through the whole table: each row starts from what the one before left.
    const Case cases[] = {
        {text(24, 1, 1), "Liberation Serif", 24, true, true},
        {text(0, 0, 0, "Liberation Sans"), "Liberation Sans", 24, true, true},  // 0: unchanged
        {text(10, 2, 2), "Liberation Serif", 10, false, false},
        {text(-3, 3, 3), "Liberation Serif", 10, false, false},                // other values: unchanged
        {text(16, 2, 1), "Liberation Serif", 16, false, true},
        {text(1, 1, 2), "Liberation Serif", 1, true, false},
    };
    Canvas c;
    c.s.setFontName("Liberation Mono");
    c.s.setFontSize(12);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "size " << k.a.SizeFont << " italic " << k.a.Corsivo << " bold " << k.a.Grassetto);
        drawAction(c.s, k.a);
        EXPECT_EQ(c.s.fontName(), k.font);
        EXPECT_EQ(c.s.fontSize(), k.size);
        EXPECT_EQ(c.s.fontItalic(), k.italic);
        EXPECT_EQ(c.s.fontBold(), k.bold);
        EXPECT_EQ(c.s.foreColour(), colours::Green);
    }
}

TEST_F(RenderingTables, PenAndFillEachKindLeavesOnTheSurface) {
    struct Case {
        const char* what;
        DrawingAction a;
        int width;
        FillStyle fill;
        VbColour fillColour, fore;
    };
    auto with = [](int kind, int flag, int width) {
        DrawingAction a = action(kind);
        a.FlagPienoVuoto = flag;
        a.SpessLinea = width;
        return a;
    };
    // The surface starts each row solid-filled in yellow, pen 5, fore black.
    const std::vector<Case> cases{
        {"line of width 3", with(KindLine, 0, 3), 3, FillStyle::Solid, colours::Yellow, colours::Black},
        {"line of width 0 draws 1", with(KindLine, 0, 0), 1, FillStyle::Solid, colours::Yellow, colours::Black},
        {"line of width -2 draws 1", with(KindLine, 0, -2), 1, FillStyle::Solid, colours::Yellow, colours::Black},
        {"empty rectangle", with(KindRectangle, 1, 2), 2, FillStyle::Transparent, colours::Yellow, colours::Black},
        {"filled rectangle", with(KindRectangle, 2, 1), 1, FillStyle::Solid, colours::Red, colours::Blue},
        {"rectangle of flag 0 keeps the fill", with(KindRectangle, 0, 1), 1, FillStyle::Solid, colours::Yellow,
         colours::Black},
        {"empty ellipse", with(KindEllipse, 1, 4), 4, FillStyle::Transparent, colours::Yellow, colours::Black},
        {"filled ellipse", with(KindEllipse, 2, 1), 1, FillStyle::Solid, colours::Red, colours::Blue},
        {"ellipse of flag 3 keeps the fill", with(KindEllipse, 3, 1), 1, FillStyle::Solid, colours::Yellow,
         colours::Black},
        {"arc keeps the fill style", with(KindArc, 2, 6), 6, FillStyle::Solid, colours::Yellow, colours::Black},
        {"fill marker", with(KindFill, 1, 9), 1, FillStyle::Transparent, colours::Red, colours::Blue},
        {"flood", with(KindFill, 2, 9), 5, FillStyle::Transparent, colours::Red, colours::Blue},
        {"selection rectangle draws nothing", with(KindSelectionRectangle, 2, 9), 5, FillStyle::Solid, colours::Yellow,
         colours::Black},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c;
        c.s.setFillStyle(FillStyle::Solid);
        c.s.setFillColour(colours::Yellow);
        c.s.setDrawWidth(5);
        c.s.setDrawStyle(DrawStyle::Dot);
        c.s.setForeColour(colours::Black);
        c.s.setPersistent(true);
        drawAction(c.s, k.a);
        c.s.setPersistent(false);
        EXPECT_EQ(c.s.drawWidth(), k.width);
        EXPECT_EQ(c.s.fillStyle(), k.fill);
        EXPECT_EQ(c.s.fillColour(), k.fillColour);
        EXPECT_EQ(c.s.foreColour(), k.fore);
        const bool draws = k.a.TipoAzione != KindSelectionRectangle;
        EXPECT_EQ(inked(c.s.persistentImage()), draws);
        if (k.a.TipoAzione != KindFill && draws) {
            EXPECT_EQ(c.s.drawStyle(), DrawStyle::Solid);
        }
    }
}

TEST_F(RenderingTables, ALineIsAsWideAsItsWidth) {
    for (int width : {1, 2, 5}) {
        SCOPED_TRACE(width);
        Canvas c;
        DrawingAction a = action(KindLine);
        a.XInizio = 0, a.YInizio = 5000, a.XFine = 14144, a.YFine = 5000;
        a.SpessLinea = width;
        c.s.setPersistent(true);
        drawAction(c.s, a);
        c.s.setPersistent(false);
        EXPECT_EQ(extent(c.s.persistentImage(), colours::Blue).height(), width);
    }
}

TEST_F(RenderingTables, WideAndTallEllipsesTakeTheirRadiiOnTheirOwnAxes) {
    struct Case {
        float across, down;
    };
    const Case cases[] = {{3000, 1000}, {1000, 3000}, {2000, 2000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.across << " x " << k.down);
        for (int kind : {KindEllipse, KindArc}) {
            Canvas c;
            DrawingAction a = action(kind);
            a.XCentro = 7072, a.YCentro = 5000, a.RaggioOriz = k.across, a.RaggioVert = k.down;
            a.RadIniz = 0, a.RadFine = 6.2831f;  // an arc all the way round
            a.FlagPienoVuoto = 1;
            a.SpessLinea = 1;
            c.s.setPersistent(true);
            drawAction(c.s, a);
            c.s.setPersistent(false);
            const QRect e = extent(c.s.persistentImage(), colours::Blue);
            EXPECT_NEAR((e.width() - 1) * 14144.0 / 943, 2 * k.across, 40) << kind;
            EXPECT_NEAR((e.height() - 1) * 10000.0 / 667, 2 * k.down, 40) << kind;
        }
    }
}

TEST_F(RenderingTables, TheCommitStampsEachKindWithTheSettingsItTakes) {
    S.LineColour = 0x010203;
    S.ZoneColour = 0x040506;
    S.LineWidth = 3;
    S.TextLines = {QString(), QStringLiteral("Hi")};
    S.TextLineCount = 1;
    struct Case {
        int kind;
        int fillFlag;
        std::function<void(DrawingAction&)> stamp;
    };
    const std::vector<Case> cases{
        {KindLine, 2, [](DrawingAction& a) { a.ColLinea = 0x010203, a.ColZona = 0x040506, a.FlagPienoVuoto = 0, a.SpessLinea = 3; }},
        {KindArc, 2, [](DrawingAction& a) { a.ColLinea = 0x010203, a.ColZona = 0x040506, a.FlagPienoVuoto = 0, a.SpessLinea = 3; }},
        {KindRectangle, 2, [](DrawingAction& a) { a.ColLinea = 0x010203, a.ColZona = 0x040506, a.FlagPienoVuoto = 2, a.SpessLinea = 3; }},
        {KindRectangle, 1, [](DrawingAction& a) { a.ColLinea = 0x010203, a.ColZona = 0x040506, a.FlagPienoVuoto = 1, a.SpessLinea = 3; }},
        {KindEllipse, 1, [](DrawingAction& a) { a.ColLinea = 0x010203, a.ColZona = 0x040506, a.FlagPienoVuoto = 1, a.SpessLinea = 3; }},
        {KindEllipse, 2, [](DrawingAction& a) { a.ColLinea = 0x010203, a.ColZona = 0x040506, a.FlagPienoVuoto = 2, a.SpessLinea = 3; }},
        {KindFill, 1, [](DrawingAction& a) { a.ColLinea = 0x010203, a.ColZona = 0x040506, a.FlagPienoVuoto = 2; }},
        {KindText, 1, [](DrawingAction&) {}},
        {KindImage, 1, [](DrawingAction&) {}},
        {KindSelectionRectangle, 1, [](DrawingAction&) {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " flag " << k.fillFlag);
        Canvas c;
        DrawingAction e = action(k.kind);
        if (k.kind == KindText) {
            e.NomeFont = "Liberation Sans";
            e.SizeFont = 12;
        }
        DrawingAction want = e;
        k.stamp(want);
        commitNewElementDrawing(c.s, e, k.fillFlag);
        EXPECT_EQ(e, want);
        EXPECT_EQ(S.ErrorSection, 1490);
        EXPECT_FALSE(c.s.persistent());
        const bool draws = k.kind != KindSelectionRectangle;
        EXPECT_EQ(inked(c.s.persistentImage()), draws);
    }
}
