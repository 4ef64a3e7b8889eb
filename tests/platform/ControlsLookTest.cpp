// The controls windows are made of, as they look and as they keep what they are given: fonts by
// their classic names, places in twips, the picture button's face, edges, default mark and
// caption, highlight frames, labels, plain picture boxes, the read-only text box, control
// arrays and pictures rendered from files.
#include "platform/Controls.h"
#include "platform/Form.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace velpo;

namespace {

// Grabs a widget's rendering as 32-bit RGB so its pixels compare directly with qRgb values.
QImage pictureOf(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

std::set<QRgb> coloursIn(const QImage& img, const QRect& r) {
    std::set<QRgb> s;
    // QRect's bottom() and right() are inclusive, so the loops cover exactly width by height
    // pixels.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) s.insert(img.pixel(x, y));
    return s;
}

}  // namespace

TEST(ControlsLookTest, ClassicFontsByNameAndSize) {
    struct Case {
        const char* name;
        double points;
        bool bold, italic;
        const char* family;
        int pixels;
    };
    // Family names match without case. Arial, Times New Roman and Courier New become their
    // Liberation look-alikes, while other names pass through. The pixel size is the points times
    // 4/3, rounded, and never below 1: 9 gives 12, 10 gives 13.33 and so 13, 0.37 gives 0.49 yet
    // still 1, and 1.13 gives 1.51 and so 2.
    const Case cases[] = {
        {"Arial", 9, true, false, "Liberation Sans", 12},
        {"ARIAL", 12, false, false, "Liberation Sans", 16},
        {"Times New Roman", 8.25, true, false, "Liberation Serif", 11},
        {"times new roman", 15.75, false, true, "Liberation Serif", 21},
        {"Courier New", 10, false, false, "Liberation Mono", 13},
        {"Verdana", 12.75, true, true, "Verdana", 17},
        {"Arial Narrow", 9, false, false, "Arial Narrow", 12},
        {"Arial", 0.1, false, false, "Liberation Sans", 1},
        {"Arial", 0.37, false, false, "Liberation Sans", 1},
        {"Arial", 1.13, false, false, "Liberation Sans", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.points);
        const QFont f = classicFont(QString::fromUtf8(c.name), c.points, c.bold, c.italic);
        EXPECT_EQ(f.family(), QString::fromUtf8(c.family));
        EXPECT_EQ(f.pixelSize(), c.pixels);
        EXPECT_EQ(f.bold(), c.bold);
        EXPECT_EQ(f.italic(), c.italic);
        // Every classic font is drawn without antialiasing and with full hinting.
        EXPECT_EQ(f.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
        EXPECT_EQ(f.hintingPreference(), QFont::PreferFullHinting);
    }
    QWidget w;
    // 15 twips make one pixel: (15, 30, 150, 300) places the widget at (1, 2) with size 10 by 20.
    placeTwips(&w, 15, 30, 150, 300);
    EXPECT_EQ(w.geometry(), QRect(1, 2, 10, 20));
}

TEST(ControlsLookTest, PictureButtonFaceEdgesMarkAndCaption) {
    PictureButton b(nullptr, 3);
    EXPECT_EQ(b.index(), 3);
    // Colours are held as 0x00BBGGRR, so 0xC0C0C0 is the grey face 192, 192, 192.
    EXPECT_EQ(b.backColour(), 0xC0C0C0);
    EXPECT_EQ(b.caption(), "");
    EXPECT_EQ(b.picturePath(), "");
    EXPECT_FALSE(b.hasDefaultMark());
    b.resize(60, 40);
    const QRgb face = qRgb(192, 192, 192), white = qRgb(255, 255, 255), dark = qRgb(64, 64, 64), black = qRgb(0, 0, 0);
    {
        const QImage img = pictureOf(&b);
        // On a 60 by 40 button the outer row and column are white at top and left and dark grey at
        // bottom and right; the face starts one pixel in.
        EXPECT_EQ(img.pixel(30, 20), face);
        EXPECT_EQ(img.pixel(30, 0), white);   // lit from the top left
        EXPECT_EQ(img.pixel(0, 20), white);
        EXPECT_EQ(img.pixel(30, 39), dark);   // shadowed at the bottom right
        EXPECT_EQ(img.pixel(59, 20), dark);
        EXPECT_EQ(img.pixel(30, 1), face);
    }
    // The default mark puts a black outline on the outermost pixels and moves the white and dark
    // edges one pixel inward.
    b.setDefaultMark(true);
    EXPECT_TRUE(b.hasDefaultMark());
    {
        const QImage img = pictureOf(&b);
        for (QPoint p : {QPoint(30, 0), QPoint(0, 20), QPoint(30, 39), QPoint(59, 20)})
            EXPECT_EQ(img.pixel(p), black) << p.x() << "," << p.y();  // the mark's outline
        EXPECT_EQ(img.pixel(30, 1), white);  // the edge inside it
        EXPECT_EQ(img.pixel(1, 20), white);
        EXPECT_EQ(img.pixel(30, 38), dark);
        EXPECT_EQ(img.pixel(58, 20), dark);
    }
    b.setDefaultMark(false);
    // In that byte order 0x0000FF is red and 0xFF0000 is blue.
    b.setBackColour(0x0000FF);
    EXPECT_EQ(b.backColour(), 0x0000FF);
    b.setCaption("Annulla");
    EXPECT_EQ(b.caption(), "Annulla");
    b.setForeColour(0xFF0000);
    b.setFont(classicFont("Arial", 9, true));
    {
        const QImage img = pictureOf(&b);
        EXPECT_EQ(img.pixel(2, 2), qRgb(255, 0, 0));  // the face in the back colour
        // Inside the edges only the face and caption colours appear, since the caption is drawn
        // without antialiasing.
        const std::set<QRgb> inner = coloursIn(img, QRect(3, 3, 54, 34));
        EXPECT_EQ(inner, (std::set<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));  // the caption in blue
    }
}

TEST(ControlsLookTest, PictureButtonPressedByTheMouseSinksAndClicksOnRelease) {
    auto* w = new Form;
    w->setClientSizeTwips(3000, 3000);
    auto* b = new PictureButton(w, 5);
    // 150 twips make 10 pixels and 900 by 600 make 60 by 40, so the button lies inside a window
    // that is shown.
    placeTwips(b, 150, 150, 900, 600);
    std::vector<int> clicks;
    QObject::connect(b, &PictureButton::clicked, [&](int i) { clicks.push_back(i); });
    w->showModeless();
    QCoreApplication::processEvents();
    auto mouse = [&](QEvent::Type t, Qt::MouseButton button, QPoint at) {
        // The buttons field names the button on a press and none on a release, as Qt's own events
        // do.
        QMouseEvent e(t, QPointF(at), b->mapToGlobal(QPointF(at)), button,
                      t == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(b, &e);
    };
    // A press alone only sinks the face: the edges swap, dark on top and white below, and no click
    // is sent.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
    {
        const QImage img = pictureOf(b);
        EXPECT_EQ(img.pixel(20, 0), qRgb(64, 64, 64));  // pressed: shadowed at the top left
        EXPECT_EQ(img.pixel(20, b->height() - 1), qRgb(255, 255, 255));
    }
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, {5, 5});  // not the button pressed
    EXPECT_TRUE(clicks.empty());
    // The click comes on the release of the button that was pressed and carries the button's
    // index.
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
    EXPECT_EQ(clicks, std::vector<int>{5});
    EXPECT_EQ(pictureOf(b).pixel(20, 0), qRgb(255, 255, 255));  // raised again
    // With no press pending, a release sends nothing.
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});  // no press before it
    EXPECT_EQ(clicks.size(), 1u);
    // A window that keeps the base's answer lets Enter press its default button.
    w->setDefaultButton(b);
    EXPECT_TRUE(w->enterActivatesDefault());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // Enter goes to the window, which clicks its default button, so the same index arrives again.
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_EQ(clicks, (std::vector<int>{5, 5}));
    w->unload();
    // Delivers pending deferred deletions before the test returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ControlsLookTest, FramesLabelsBoxesAndTheTextBox) {
    HighlightFrame frame(nullptr);
    // A frame fills its whole area with its colour, green by default, and lets the mouse pass
    // through to what lies below.
    EXPECT_EQ(frame.colour(), 0x00FF00);
    EXPECT_TRUE(frame.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(frame.focusPolicy(), Qt::NoFocus);
    frame.resize(8, 6);
    EXPECT_EQ(coloursIn(pictureOf(&frame), QRect(0, 0, 8, 6)), std::set<QRgb>{qRgb(0, 255, 0)});
    frame.setColour(0xFF00FF);
    EXPECT_EQ(frame.colour(), 0xFF00FF);
    EXPECT_EQ(coloursIn(pictureOf(&frame), QRect(0, 0, 8, 6)), std::set<QRgb>{qRgb(255, 0, 255)});
    HighlightFrame red(nullptr, 0x0000FF);
    EXPECT_EQ(red.colour(), 0x0000FF);

    Label label(nullptr, "<b>testo</b>");
    // Plain text, so markup such as "<b>" is shown as written.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
    // In the 0x00BBGGRR order, 0x0000FF is red text and 0x00FFFF a yellow background.
    label.setColours(0x0000FF, 0x00FFFF);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_TRUE(label.autoFillBackground());
    // A true third argument leaves the background unfilled, so whatever lies behind shows through.
    label.setColours(0, 0xFFFFFF, true);
    EXPECT_FALSE(label.autoFillBackground());
    label.setBorder(true);
    EXPECT_EQ(label.frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_EQ(label.lineWidth(), 1);
    label.setBorder(false);
    EXPECT_EQ(label.frameStyle(), QFrame::NoFrame);

    PictureBox strip(nullptr);
    strip.resize(5, 5);
    // With no colour given a picture box is black; 0x808000 is teal, RGB 0, 128, 128.
    EXPECT_EQ(coloursIn(pictureOf(&strip), QRect(0, 0, 5, 5)), std::set<QRgb>{qRgb(0, 0, 0)});
    PictureBox teal(nullptr, 0x808000);
    teal.resize(5, 5);
    EXPECT_EQ(coloursIn(pictureOf(&teal), QRect(0, 0, 5, 5)), std::set<QRgb>{qRgb(0, 128, 128)});
    EXPECT_EQ(teal.picturePath(), "");
    EXPECT_EQ(teal.focusPolicy(), Qt::NoFocus);

    RichTextBox box(nullptr);
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_EQ(box.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(box.textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Carriage returns, CR LF pairs and line feeds each become one paragraph break, giving four
    // lines.
    box.setPlainTextCr("uno\rdue\r\ntre\nquattro");
    EXPECT_EQ(box.toPlainText(), "uno\ndue\ntre\nquattro");
    EXPECT_EQ(box.document()->blockCount(), 4);
    // Read back, every break is a single carriage return, so a CR LF pair does not survive the
    // round trip.
    EXPECT_EQ(box.plainTextCr(), "uno\rdue\rtre\rquattro");
    box.setPlainTextCr("<b>x</b>");
    // Set as plain text, the markup stays literal.
    EXPECT_EQ(box.plainTextCr(), "<b>x</b>");
}

TEST(ControlsLookTest, ControlArraysKeepControlsByIndex) {
    ControlArray<QWidget> a;
    QWidget w1, w3;
    // A missing index gives false and a null pointer rather than an error.
    EXPECT_FALSE(a.contains(1));
    EXPECT_EQ(a.at(1), nullptr);
    a[3] = &w3;
    a[1] = &w1;
    EXPECT_TRUE(a.contains(1));
    EXPECT_TRUE(a.contains(3));
    EXPECT_FALSE(a.contains(2));
    EXPECT_EQ(a.at(3), &w3);
    EXPECT_EQ(a.at(2), nullptr);
    std::vector<int> order;
    // Iteration runs by ascending index, not by insertion order: 3 was set before 1.
    for (const auto& [i, w] : a) order.push_back(i);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

// A button's picture is scaled to fit inside its edges, keeping its shape, and stands in the
// middle of the room it is given: a wide picture with room above and below, a tall one with room
// at its sides.
TEST(ControlsLookTest, AButtonsPictureStandsInTheMiddleOfItsRoom) {
    test::TempDir dir;
    struct Case {
        const char* name;
        QSize picture;
        QRect expected;
    };
    // Inside the 60 by 40 button's edges the room is 54 by 34 from (3, 3). A 20 by 10 picture
    // scales by 2.7 to 54 by 27; the spare 7 rows halve to 3, so it starts at y 6. A 10 by 20
    // picture scales by 1.7 to 17 by 34; the spare 37 columns halve to 18, so it starts at x 21.
    const Case cases[] = {
        {"wide", QSize(20, 10), QRect(3, 6, 54, 27)},
        {"tall", QSize(10, 20), QRect(21, 3, 17, 34)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString png = dir.qpath() + "/" + c.name + ".png";
        QImage img(c.picture, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 255));
        ASSERT_TRUE(img.save(png));
        PictureButton b(nullptr, 1);
        b.resize(60, 40);
        b.setPicture(png);
        const QImage shown = pictureOf(&b);
        QRect blue;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) == qRgb(0, 0, 255)) blue |= QRect(x, y, 1, 1);
        EXPECT_EQ(blue, c.expected);
    }
}

TEST(ControlsLookTest, PicturesRenderedFromFilesKeepTheirShape) {
    test::TempDir dir;
    const QString svg = dir.qpath() + "/p.svg";
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" viewBox="0 0 10 20">)"
                R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)");
    }
    const QString png = dir.qpath() + "/p.png";
    {
        QImage img(10, 20, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 255));
        ASSERT_TRUE(img.save(png));
    }
    const QPixmap s = renderPicture(svg, QSize(40, 40));
    ASSERT_FALSE(s.isNull());
    // Fitting 10 by 20 into 40 by 40 keeps the shape: the height limits, giving 20 by 40.
    EXPECT_EQ(s.size(), QSize(20, 40));
    const QImage si = s.toImage();
    EXPECT_EQ(si.pixelColor(10, 10), QColor(255, 0, 0));
    // The SVG's red square fills the top half; the bottom half, never drawn on, stays transparent.
    EXPECT_EQ(si.pixelColor(10, 30).alpha(), 0);  // nothing drawn: transparent
    // The name in upper case finds nothing, so the path is used as written.
    EXPECT_EQ(renderPicture(dir.qpath() + "/P.SVG", QSize(40, 40)).isNull(), true);
    const QPixmap b = renderPicture(png, QSize(40, 40));
    EXPECT_EQ(b.size(), QSize(20, 40));
    EXPECT_EQ(b.toImage().pixelColor(10, 20), QColor(0, 0, 255));
    EXPECT_TRUE(renderPicture("", QSize(40, 40)).isNull());
    // An empty path, a zero width or height, or a missing file each give a null pixmap.
    EXPECT_TRUE(renderPicture(png, QSize(0, 40)).isNull());
    EXPECT_TRUE(renderPicture(png, QSize(40, 0)).isNull());
    EXPECT_TRUE(renderPicture(dir.qpath() + "/none.png", QSize(40, 40)).isNull());
    EXPECT_TRUE(renderPicture(dir.qpath() + "/none.svg", QSize(40, 40)).isNull());
    // On a screen drawn at a factor the picture has that many more pixels, at the same logical
    // size: an SVG is drawn anew at them, sharp (its edge falls between two pixels, no blur).
    const QPixmap sharp = renderPicture(svg, QSize(40, 40), 2.5);
    // At a factor of 2.5 the 20 by 40 logical size becomes 50 by 100 device pixels. The square's
    // 10 units become 50 rows, ending on row 49, so row 50 stays clear.
    EXPECT_EQ(sharp.size(), QSize(50, 100));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.5);
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(20, 40));
    const QImage sharpImage = sharp.toImage();
    EXPECT_EQ(sharpImage.pixelColor(25, 49), QColor(255, 0, 0));
    EXPECT_EQ(sharpImage.pixelColor(25, 50).alpha(), 0);
    // A bitmap at a factor is scaled to the same device and logical sizes as the SVG.
    const QPixmap scaledBitmap = renderPicture(png, QSize(40, 40), 2.5);
    EXPECT_EQ(scaledBitmap.size(), QSize(50, 100));
    EXPECT_EQ(scaledBitmap.deviceIndependentSize(), QSizeF(20, 40));
    // A picture box stretches its picture over itself.
    PictureBox box(nullptr, 0x00FF00);
    box.setPicture(png);
    EXPECT_EQ(box.picturePath(), png);
    box.resize(30, 30);
    // The 10 by 20 picture is stretched over the 30 by 30 box without keeping its shape, so none
    // of the green back colour remains.
    EXPECT_EQ(coloursIn(pictureOf(&box), QRect(0, 0, 30, 30)), std::set<QRgb>{qRgb(0, 0, 255)});
    // A picture button shows its picture above its caption.
    PictureButton button(nullptr, 1);
    button.setPicture(png);
    EXPECT_EQ(button.picturePath(), png);
    button.resize(60, 60);
    // The middle pixel of a 60 by 60 button falls inside the picture.
    EXPECT_EQ(pictureOf(&button).pixel(30, 30), qRgb(0, 0, 255));
}
