// The picture box's settings: what a new one starts with, the limits of its pen and font with
// the error that refuses a value past them, the scale modes and conversions between units, and
// what resizing, clearing and replacing the picture keep.
#include "platform/Error.h"
#include "platform/PictureSurface.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace velpo;

namespace {

// Runs f and returns the VbError's number and description, or {0, empty} if f returns normally;
// exceptions of other types pass through.
std::pair<int, QString> errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return {e.number(), e.description()};
    }
    return {0, {}};
}

// Reads a pixel through fromArgb32, so the result compares directly with the VbColour values given
// to the setters.
VbColour at(const QImage& img, int x, int y) { return fromArgb32(img.pixel(x, y)); }

}  // namespace

// A new surface starts with a grey back colour, black fore colour, transparent fill, solid pen of
// width 1, drawing that is not persistent, and a twips scale. The twips scale has 15 twips to the
// pixel: 30 px gives 450 and 20 px gives 300.
TEST(PictureSurfaceSettingsTest, ANewSurfaceAndItsEnumerations) {
    EXPECT_EQ(int(ScaleMode::User), 0);
    EXPECT_EQ(int(ScaleMode::Twips), 1);
    EXPECT_EQ(int(ScaleMode::Pixels), 3);
    EXPECT_EQ(int(FillStyle::Solid), 0);
    EXPECT_EQ(int(FillStyle::Transparent), 1);
    EXPECT_EQ(int(DrawStyle::Solid), 0);
    EXPECT_EQ(int(DrawStyle::Dot), 2);
    PictureSurface s(30, 20);
    EXPECT_EQ(s.pixelSize(), QSize(30, 20));
    EXPECT_EQ(s.size(), QSize(30, 20));
    EXPECT_EQ(s.backColour(), 0xC0C0C0);
    EXPECT_EQ(s.foreColour(), 0x000000);
    EXPECT_EQ(s.fillStyle(), FillStyle::Transparent);
    EXPECT_EQ(s.drawStyle(), DrawStyle::Solid);
    EXPECT_EQ(s.drawWidth(), 1);
    EXPECT_FALSE(s.persistent());
    EXPECT_FALSE(s.hasTemporary());
    EXPECT_EQ(s.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(s.scaleMode(), ScaleMode::Twips);
    EXPECT_EQ(s.scaleLeft(), 0);
    EXPECT_EQ(s.scaleTop(), 0);
    EXPECT_EQ(s.scaleWidth(), 450);
    EXPECT_EQ(s.scaleHeight(), 300);
    EXPECT_EQ(s.currentX(), 0);
    EXPECT_EQ(s.currentY(), 0);
    EXPECT_EQ(at(s.persistentImage(), 0, 0), 0xC0C0C0);
    EXPECT_EQ(s.persistentImage().dotsPerMeterX(), 3780);
    EXPECT_EQ(s.persistentImage().dotsPerMeterY(), 3780);
    // Colours keep their 24 bits.
    s.setForeColour(0x7F123456);
    // Only the low 24 bits are kept: 0x7F123456 is read back as 0x123456.
    EXPECT_EQ(s.foreColour(), 0x123456);
    s.setFillColour(0x01FFFFFF);
    EXPECT_EQ(s.fillColour(), 0xFFFFFF);
    s.setBackColour(0x7F00FF00);
    EXPECT_EQ(s.backColour(), 0x00FF00);
    // Setting a new back colour repaints the persistent image, so even the far corner (29,19)
    // takes it.
    EXPECT_EQ(at(s.persistentImage(), 29, 19), 0x00FF00);
    // A surface is never smaller than a pixel.
    PictureSurface none(0, -3);
    // Each dimension below 1 is raised to 1.
    EXPECT_EQ(none.pixelSize(), QSize(1, 1));
}

// Every refused value throws error 380 with "Invalid property value". Pen widths run from 1 to
// 32767 and font sizes from above 0 up to 2160; NaN is refused. Scale sizes refuse 0, NaN and
// infinity but allow negative or fractional values. setScale refuses corners that are equal across
// or down, or an infinite extent, but accepts reversed corners.
TEST(PictureSurfaceSettingsTest, PenFontAndScaleLimits) {
    PictureSurface s(20, 10);
    const QString invalid = "Invalid property value";
    struct Case {
        const char* name;
        std::function<void()> f;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"pen 1", [&] { s.setDrawWidth(1); }, false},
        {"pen 32767", [&] { s.setDrawWidth(32767); }, false},
        {"pen 0", [&] { s.setDrawWidth(0); }, true},
        {"pen -1", [&] { s.setDrawWidth(-1); }, true},
        {"pen 32768", [&] { s.setDrawWidth(32768); }, true},
        {"font 0.01", [&] { s.setFontSize(0.01); }, false},
        {"font 2160", [&] { s.setFontSize(2160); }, false},
        {"font 0", [&] { s.setFontSize(0); }, true},
        {"font -1", [&] { s.setFontSize(-1); }, true},
        {"font 2160.5", [&] { s.setFontSize(2160.5); }, true},
        {"font NaN", [&] { s.setFontSize(std::nan("")); }, true},
        {"scale width 0", [&] { s.setScaleWidth(0); }, true},
        {"scale width infinite", [&] { s.setScaleWidth(std::numeric_limits<double>::infinity()); }, true},
        {"scale width -1", [&] { s.setScaleWidth(-1); }, false},
        {"scale height 0", [&] { s.setScaleHeight(0); }, true},
        {"scale height NaN", [&] { s.setScaleHeight(std::nan("")); }, true},
        {"scale height 0.5", [&] { s.setScaleHeight(0.5); }, false},
        {"scale flat across", [&] { s.setScale(5, 0, 5, 10); }, true},
        {"scale flat down", [&] { s.setScale(0, 5, 10, 5); }, true},
        {"scale infinite", [&] { s.setScale(0, 0, std::numeric_limits<double>::infinity(), 1); }, true},
        {"scale infinite down", [&] { s.setScale(0, 0, 1, std::numeric_limits<double>::infinity()); }, true},
        {"scale reversed", [&] { s.setScale(10, 10, 0, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [n, text] = errorOf(c.f);
        EXPECT_EQ(n, c.refused ? 380 : 0);
        EXPECT_EQ(text, c.refused ? invalid : QString());
    }
    // A refused value leaves the setting as it was.
    s.setDrawWidth(4);
    errorOf([&] { s.setDrawWidth(0); });
    EXPECT_EQ(s.drawWidth(), 4);
    s.setFontSize(12);
    errorOf([&] { s.setFontSize(0); });
    EXPECT_EQ(s.fontSize(), 12);
    s.setScale(0, 0, 40, 20);
    // Equal x corners (1 and 1) give a zero width, so the call is refused.
    errorOf([&] { s.setScale(1, 1, 1, 2); });
    EXPECT_EQ(s.scaleLeft(), 0);
    EXPECT_EQ(s.scaleWidth(), 40);
}

TEST(PictureSurfaceSettingsTest, FontFollowsItsSettings) {
    PictureSurface s(20, 10);
    s.setFontName("Times New Roman");
    EXPECT_EQ(s.fontName(), "Times New Roman");
    struct Case {
        double points;
        int pixels;
    };
    for (const Case& c : {Case{12, 16}, Case{9, 12}, Case{8.25, 11}, Case{0.3, 1}, Case{0.4, 1}, Case{1.13, 2}}) {
        SCOPED_TRACE(c.points);
        s.setFontSize(c.points);
        EXPECT_EQ(s.textFont().pixelSize(), c.pixels);
    }
    EXPECT_FALSE(s.textFont().bold());
    EXPECT_FALSE(s.textFont().italic());
    s.setFontBold(true);
    EXPECT_TRUE(s.fontBold());
    EXPECT_TRUE(s.textFont().bold());
    s.setFontItalic(true);
    EXPECT_TRUE(s.fontItalic());
    EXPECT_TRUE(s.textFont().italic());
    // Text is drawn without antialiasing and with full hinting.
    EXPECT_EQ(s.textFont().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
    EXPECT_EQ(s.textFont().hintingPreference(), QFont::PreferFullHinting);
}

// setScale(100, 50, 300, 0) stores the first corner as left and top and the difference as the
// size: width 200, height -50. Pixels and Twips reset the origin to 0,0 and the size to the
// surface (20×10 px, 300×150 twips). Setting any single edge or size switches to User and keeps
// the other values from the current mode.
TEST(PictureSurfaceSettingsTest, ScaleModesAndUnitConversions) {
    PictureSurface s(20, 10);
    s.setScale(100, 50, 300, 0);
    struct Step {
        const char* name;
        std::function<void()> act;
        ScaleMode mode;
        double left, top, width, height;
    };
    const std::vector<Step> steps = {
        {"user", [&] {}, ScaleMode::User, 100, 50, 200, -50},
        {"back to user keeps the corners", [&] { s.setScaleMode(ScaleMode::User); }, ScaleMode::User, 100, 50, 200, -50},
        {"pixels", [&] { s.setScaleMode(ScaleMode::Pixels); }, ScaleMode::Pixels, 0, 0, 20, 10},
        {"twips", [&] { s.setScaleMode(ScaleMode::Twips); }, ScaleMode::Twips, 0, 0, 300, 150},
        {"a left edge makes it a user scale", [&] { s.setScaleLeft(7); }, ScaleMode::User, 7, 0, 300, 150},
        {"pixels again", [&] { s.setScaleMode(ScaleMode::Pixels); }, ScaleMode::Pixels, 0, 0, 20, 10},
        {"a top edge", [&] { s.setScaleTop(-3); }, ScaleMode::User, 0, -3, 20, 10},
        {"twips again", [&] { s.setScaleMode(ScaleMode::Twips); }, ScaleMode::Twips, 0, 0, 300, 150},
        {"a width", [&] { s.setScaleWidth(40); }, ScaleMode::User, 0, 0, 40, 150},
        {"pixels once more", [&] { s.setScaleMode(ScaleMode::Pixels); }, ScaleMode::Pixels, 0, 0, 20, 10},
        {"a height", [&] { s.setScaleHeight(-5); }, ScaleMode::User, 0, 0, 20, -5},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.act();
        EXPECT_EQ(s.scaleMode(), st.mode);
        EXPECT_DOUBLE_EQ(s.scaleLeft(), st.left);
        EXPECT_DOUBLE_EQ(s.scaleTop(), st.top);
        EXPECT_DOUBLE_EQ(s.scaleWidth(), st.width);
        EXPECT_DOUBLE_EQ(s.scaleHeight(), st.height);
    }
    // Resizing: twips and pixels follow the new size, a user scale keeps its corners.
    s.setScaleMode(ScaleMode::Twips);
    s.setPixelSize(QSize(40, 30));
    EXPECT_DOUBLE_EQ(s.scaleWidth(), 600);
    EXPECT_DOUBLE_EQ(s.scaleHeight(), 450);
    s.setScaleMode(ScaleMode::Pixels);
    s.setPixelSize(QSize(8, 6));
    EXPECT_DOUBLE_EQ(s.scaleWidth(), 8);
    EXPECT_DOUBLE_EQ(s.scaleHeight(), 6);

    // Conversions: user scale 4 units to the pixel across, 2 down.
    PictureSurface u(10, 10);
    u.setScale(0, 0, 40, 20);
    struct Conv {
        double value;
        ScaleMode from, to;
        double x, y;
    };
    const Conv convs[] = {
        {8, ScaleMode::User, ScaleMode::Pixels, 2, 4},     {8, ScaleMode::User, ScaleMode::Twips, 30, 60},
        {8, ScaleMode::User, ScaleMode::User, 8, 8},       {3, ScaleMode::Pixels, ScaleMode::User, 12, 6},
        {3, ScaleMode::Pixels, ScaleMode::Twips, 45, 45},  {3, ScaleMode::Pixels, ScaleMode::Pixels, 3, 3},
        {30, ScaleMode::Twips, ScaleMode::User, 8, 4},     {30, ScaleMode::Twips, ScaleMode::Pixels, 2, 2},
        {30, ScaleMode::Twips, ScaleMode::Twips, 30, 30},
    };
    for (const Conv& c : convs) {
        SCOPED_TRACE(testing::Message() << c.value << " " << int(c.from) << "->" << int(c.to));
        EXPECT_DOUBLE_EQ(u.scaleX(c.value, c.from, c.to), c.x);
        EXPECT_DOUBLE_EQ(u.scaleY(c.value, c.from, c.to), c.y);
    }
    // Positions: rounded to the nearest pixel, halves to the even one.
    PictureSurface p(100, 100);
    p.setScale(0, 0, 100, 100);
    const std::pair<double, int> rounding[] = {{0.4, 0}, {0.5, 0}, {0.6, 1}, {1.5, 2}, {2.5, 2},
                                               {-0.5, 0}, {-1.5, -2}, {99.5, 100}, {1e30, 1 << 24},
                                               {-1e30, -(1 << 24)}};
    for (const auto& [x, col] : rounding) {
        EXPECT_EQ(p.pixelColumn(x), col) << x;
        EXPECT_EQ(p.pixelRow(x), col) << x;
    }
    EXPECT_EQ(p.pixelColumn(std::nan("")), -(1 << 24));
    // At one unit per pixel, converting pixel 25 back gives 25.
    EXPECT_DOUBLE_EQ(p.fromPixelX(25), 25);
}

// A resize keeps what still fits at the top left and fills the new area with the back colour.
TEST(PictureSurfaceSettingsTest, ResizingClearingAndReplacingThePicture) {
    PictureSurface s(4, 3);
    s.setScaleMode(ScaleMode::Pixels);
    s.setBackColour(0x0000FF);
    s.setPersistent(true);
    s.pset(0, 0, 0x00FF00);
    s.pset(3, 2, 0xFF0000);
    s.setPixelSize(QSize(3, 4));
    EXPECT_EQ(s.pixelSize(), QSize(3, 4));
    EXPECT_EQ(s.size(), QSize(3, 4));
    EXPECT_EQ(at(s.persistentImage(), 0, 0), 0x00FF00);  // what fits stays at the top left
    EXPECT_EQ(at(s.persistentImage(), 2, 3), 0x0000FF);  // the rest takes the back colour
    // Drawing off the persistent layer goes to the temporary one, which a refresh drops.
    s.setPersistent(false);
    s.pset(1, 1, 0xFFFFFF);
    EXPECT_TRUE(s.hasTemporary());
    EXPECT_EQ(at(s.composedImage(), 1, 1), 0xFFFFFF);
    EXPECT_EQ(at(s.persistentImage(), 1, 1), 0x0000FF);
    s.refresh();
    EXPECT_FALSE(s.hasTemporary());
    EXPECT_EQ(at(s.composedImage(), 1, 1), 0x0000FF);
    // cls with persistent drawing off keeps the persistent picture, and puts the position home.
    s.pset(2, 2, 0xFFFFFF);
    EXPECT_EQ(s.currentX(), 2);
    // With persistent drawing off, cls drops the temporary layer and returns the position to 0,0,
    // but leaves the persistent image as it was.
    s.cls();
    EXPECT_FALSE(s.hasTemporary());
    EXPECT_EQ(s.currentX(), 0);
    EXPECT_EQ(s.currentY(), 0);
    EXPECT_EQ(at(s.persistentImage(), 0, 0), 0x00FF00);
    // With it on, cls erases the picture.
    s.setPersistent(true);
    s.cls();
    EXPECT_EQ(at(s.persistentImage(), 0, 0), 0x0000FF);
    // A picture of another size is stretched over the surface; a null one leaves it empty.
    QImage pic(1, 2, QImage::Format_RGB32);
    pic.setPixel(0, 0, qRgb(255, 255, 0));
    pic.setPixel(0, 1, qRgb(0, 255, 0));
    s.setPersistent(false);
    s.pset(0, 0, 0xFFFFFF);
    // Replacing the picture also drops the temporary drawing made just before.
    s.setPicture(pic);
    EXPECT_FALSE(s.hasTemporary());
    EXPECT_EQ(at(s.persistentImage(), 2, 0), 0x00FFFF);
    EXPECT_EQ(at(s.persistentImage(), 2, 1), 0x00FFFF);
    EXPECT_EQ(at(s.persistentImage(), 0, 2), 0x00FF00);
    EXPECT_EQ(at(s.persistentImage(), 2, 3), 0x00FF00);
    // A null image leaves the surface filled with the back colour.
    s.setPicture(QImage());
    EXPECT_EQ(at(s.persistentImage(), 0, 0), 0x0000FF);
    s.pset(1, 1, 0xFFFFFF);
    // clearPicture drops the temporary layer too, so the composed pixel returns to the back
    // colour.
    s.clearPicture();
    EXPECT_FALSE(s.hasTemporary());
    EXPECT_EQ(at(s.composedImage(), 1, 1), 0x0000FF);
    // A new back colour erases both layers to it.
    s.pset(1, 1, 0xFFFFFF);
    // A new back colour erases both layers, leaving the composed pixel in the new colour.
    s.setBackColour(0x808080);
    EXPECT_FALSE(s.hasTemporary());
    EXPECT_EQ(at(s.composedImage(), 1, 1), 0x808080);
}

// Whichever order the corners come in, the edges cover x 2..9 and y 3..7 inclusive, and the
// position ends at the second corner. box fills the interior with the fill colour because the fill
// style is solid, while filledBox fills it with the line colour.
TEST(PictureSurfaceSettingsTest, BoxesTakeTheirCornersInEitherOrder) {
    struct Corners {
        double x1, y1, x2, y2;
    };
    const Corners orders[] = {{2, 3, 9, 7}, {9, 7, 2, 3}, {2, 7, 9, 3}, {9, 3, 2, 7}};
    for (bool filled : {false, true}) {
        for (const Corners& c : orders) {
            SCOPED_TRACE(testing::Message() << (filled ? "filled " : "box ") << c.x1 << "," << c.y1 << " " << c.x2
                                            << "," << c.y2);
            PictureSurface s(12, 10);
            s.setScaleMode(ScaleMode::Pixels);
            s.setBackColour(0xFFFFFF);
            s.setPersistent(true);
            s.setFillStyle(FillStyle::Solid);
            s.setFillColour(0x00FF00);
            if (filled) s.filledBox(c.x1, c.y1, c.x2, c.y2, 0x0000FF);
            else s.box(c.x1, c.y1, c.x2, c.y2, 0x0000FF);
            EXPECT_EQ(s.currentX(), c.x2);
            EXPECT_EQ(s.currentY(), c.y2);
            const QImage& img = s.persistentImage();
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x) {
                    const bool onEdge = ((x == 2 || x == 9) && y >= 3 && y <= 7) || ((y == 3 || y == 7) && x >= 2 && x <= 9);
                    const bool within = x > 2 && x < 9 && y > 3 && y < 7;
                    const VbColour want = onEdge ? 0x0000FF : within ? (filled ? 0x0000FF : 0x00FF00) : 0xFFFFFF;
                    EXPECT_EQ(at(img, x, y), want) << x << "," << y;
                }
        }
    }
}
