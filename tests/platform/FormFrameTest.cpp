// The frame every window draws itself: the caption bar with the window's title, the border, and
// the client area in which the controls keep their places.
#include "platform/Controls.h"
#include "platform/DisplayScale.h"
#include "platform/Form.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <set>

using namespace velpo;

namespace {

// A window with two controls placed in twips, one of them hidden before the first show.
struct Probe : Form {
    PictureBox* corner;
    PictureBox* hiddenBox;
    Probe() {
        setBackColour(0x808000);
        corner = new PictureBox(this, colours::Red);
        placeTwips(corner, 0, 0, 150, 150);
        hiddenBox = new PictureBox(this, colours::Yellow);
        placeTwips(hiddenBox, 300, 300, 150, 150);
        hiddenBox->hide();
    }
};

// The picture of the window as the screen shows it.
QImage onScreen(QWidget* w) {
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(FormFrameTest, WindowIsItsClientAreaAndItsFrame) {
    struct Case {
        bool caption;
        int widthTwips, heightTwips;
        QSize window;
        QPoint client;
    } cases[] = {
        {true, 4755, 5055, {317 + 6, 337 + 25}, {3, 22}},  // border 3, title strip 18, a line under it
        {false, 3975, 780, {265 + 2, 52 + 2}, {1, 1}},     // no caption: a thin border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption ? "with a caption" : "without a caption");
        auto* w = new Probe;  // unload() deletes it
        w->setCaptionBar(c.caption);
        w->setClientSizeTwips(c.widthTwips, c.heightTwips);
        w->setWindowTitle(QStringLiteral("Programma «VELPO»  -  Prova"));
        w->showModeless();
        EXPECT_EQ(w->size(), c.window);
        EXPECT_EQ(w->clientRect(), QRect(c.client, QSize(twipsToPx(c.widthTwips), twipsToPx(c.heightTwips))));
        EXPECT_EQ(w->clientArea()->geometry(), w->clientRect());
        // The controls keep their client places, and what was hidden stays hidden.
        EXPECT_EQ(w->corner->parentWidget(), w->clientArea());
        EXPECT_EQ(w->corner->geometry(), QRect(0, 0, 10, 10));
        EXPECT_EQ(w->corner->mapTo(w, QPoint(0, 0)), c.client);
        EXPECT_TRUE(w->corner->isVisible());
        EXPECT_FALSE(w->hiddenBox->isVisible());
        const QImage img = w->grab().toImage();
        EXPECT_EQ(test::pixelAt(img, c.client.x(), c.client.y()), colours::Red);
        EXPECT_EQ(test::pixelAt(img, c.client.x() + 25, c.client.y() + 25), VbColour(0x808000));  // not the hidden box
        if (c.caption) {
            EXPECT_TRUE(test::captionShows(img, w, QStringLiteral("Programma «VELPO»  -  Prova")));
            EXPECT_EQ(w->captionRect(), QRect(3, 3, c.window.width() - 6, 18));
        } else {
            EXPECT_TRUE(w->captionRect().isEmpty());
            for (QPoint p : {QPoint(0, 0), QPoint(c.window.width() - 1, 30), QPoint(40, c.window.height() - 1)})
                EXPECT_EQ(test::pixelAt(img, p.x(), p.y()), colours::Black) << p.x() << ", " << p.y();
        }
        w->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window centred on the screen, modeless or modal, of even and odd sizes: the space left over
// is shared equally, an odd pixel going right or below; a window of the screen's size stands at
// its corner.
TEST(FormFrameTest, CentredWindowSharesTheSpaceLeftEqually) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen, QRect(0, 0, 1024, 768));
    struct Case {
        int widthTwips, heightTwips;
        QRect place;
    } cases[] = {
        {4740, 5040, {351, 203, 322, 361}},   // 702 and 407 pixels left over
        {4755, 5055, {350, 203, 323, 362}},   // 701 and 406
        {4755, 5040, {350, 203, 323, 361}},   // 701 and 407
        {15270, 11145, {0, 0, 1024, 768}},    // the screen's size, as the full-screen dialogs
        {15255, 11130, {0, 0, 1023, 767}},    // one pixel less: the pixel left over lies right and below
    };
    for (const Case& c : cases)
        for (bool modal : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.widthTwips << " x " << c.heightTwips << (modal ? " modal" : " modeless"));
            auto* w = new Probe;  // unload() deletes it
            w->setClientSizeTwips(c.widthTwips, c.heightTwips);
            QRect place;
            if (modal) {
                QTimer::singleShot(0, w, [&] {
                    place = w->geometry();
                    w->unload();
                });
                w->showModal();
            } else {
                w->showModeless();
                place = w->geometry();
                w->unload();
            }
            EXPECT_EQ(place, c.place);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

TEST(FormFrameTest, FullScreenWindowFillsTheScreenWithItsCaptionAndClientArea) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1024, 768));
    auto* w = new Probe;  // unload() deletes it
    w->setClientSizeTwips(15270, 11145);
    w->setWindowTitle(QStringLiteral("Menù"));
    w->showFullScreenFixed();
    EXPECT_EQ(w->geometry(), screen);
    EXPECT_EQ(w->clientRect(), QRect(3, 22, 15270 / 15, 11145 / 15));
    const QImage img = onScreen(w);
    ASSERT_EQ(img.size(), QSize(1024, 768));
    // No band: the client area's last row is the window's colour, the three rows under it the
    // border (from the inside out: its face, its shadow and its dark outer line), and the screen
    // ends there.
    const int clientBottom = w->clientRect().bottom();
    EXPECT_EQ(clientBottom, 768 - 3 - 1);
    EXPECT_EQ(test::pixelAt(img, 500, clientBottom), VbColour(0x808000));
    const VbColour border[] = {0xC0C0C0, 0x808080, 0x404040};
    for (int y = clientBottom + 1; y < 768; ++y) EXPECT_EQ(test::pixelAt(img, 500, y), border[y - clientBottom - 1]) << y;
    // The border's dark outer line runs along the screen's last row and column.
    EXPECT_EQ(test::pixelAt(img, 500, 767), VbColour(0x404040));
    EXPECT_EQ(test::pixelAt(img, 1023, 400), VbColour(0x404040));
    EXPECT_TRUE(test::captionShows(img, w, QStringLiteral("Menù")));
    w->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where layouts are centred (the program drawn at a factor on a larger screen), a full-screen
// window's layout stands in the middle of the screen, its frame and caption around it, and the
// window's colour fills the rest; other windows are centred on the layout.
TEST(FormFrameTest, FullScreenWindowWithCentredLayoutsStandsInTheMiddle) {
    struct Centred {
        Centred() { setLayoutCentred(true); }
        ~Centred() { setLayoutCentred(false); }
    } centred;
    auto* w = new Probe;  // unload() deletes it
    w->setClientSizeTwips(9000, 6000);  // 600 x 400, and the frame: 606 x 425
    w->setWindowTitle(QStringLiteral("Menù"));
    w->showFullScreenFixed();
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1024, 768));
    const QRect layout((1024 - 606) / 2, (768 - 425) / 2, 606, 425);  // the odd pixel to the right
    EXPECT_EQ(w->layoutRect(), layout);
    EXPECT_EQ(w->clientRect(), QRect(layout.topLeft() + QPoint(3, 22), QSize(600, 400)));
    EXPECT_EQ(w->clientArea()->geometry(), w->clientRect());
    EXPECT_EQ(w->captionRect(), QRect(layout.topLeft() + QPoint(3, 3), QSize(600, 18)));
    EXPECT_EQ(w->corner->mapTo(w, QPoint(0, 0)), w->clientRect().topLeft());
    const QImage img = onScreen(w);
    EXPECT_EQ(test::pixelAt(img, 0, 0), VbColour(0x808000));
    EXPECT_EQ(test::pixelAt(img, 1023, 767), VbColour(0x808000));
    EXPECT_EQ(test::pixelAt(img, layout.left() - 1, 400), VbColour(0x808000));
    EXPECT_EQ(test::pixelAt(img, layout.right() + 1, 400), VbColour(0x808000));
    EXPECT_EQ(test::pixelAt(img, layout.left(), 400), VbColour(0xC0C0C0));   // the border's outer ring
    EXPECT_EQ(test::pixelAt(img, layout.right(), 400), VbColour(0x404040));
    EXPECT_EQ(test::pixelAt(img, 500, layout.bottom()), VbColour(0x404040));
    EXPECT_EQ(test::pixelAt(img, 500, layout.bottom() + 1), VbColour(0x808000));
    EXPECT_EQ(test::pixelAt(img, w->clientRect().left(), w->clientRect().top()), colours::Red);
    EXPECT_TRUE(test::captionShows(img, w, QStringLiteral("Menù")));
    // A window centred by the code stands in the middle of the layout.
    EXPECT_EQ(Form::centredOnScreen(QSize(300, 201)), QPoint(362, 283));
    w->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// On a screen drawn at a factor the caption strip has that many more pixels: its letters are
// drawn at them, sharp, and the strip shows the same title.
TEST(FormFrameTest, CaptionAtAFactorHasItsPixels) {
    const QString title = QStringLiteral("Programma «VELPO»  -  Prova");
    const QImage one = Form::captionImage(title, QSize(300, 18));
    const QImage twice = Form::captionImage(title, QSize(300, 18), 0, 0, 2.0);
    EXPECT_EQ(one.size(), QSize(300, 18));
    EXPECT_EQ(twice.size(), QSize(600, 36));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    // Only the strip's blue and the letters' white: one exact colour per pixel.
    std::set<QRgb> colours;
    int white = 0, whiteOnce = 0;
    for (int y = 0; y < twice.height(); ++y)
        for (int x = 0; x < twice.width(); ++x) {
            colours.insert(twice.pixel(x, y));
            white += twice.pixel(x, y) == qRgb(255, 255, 255);
        }
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) whiteOnce += one.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(0, 0, 128), qRgb(255, 255, 255)}));
    // The letters cover about four times as many pixels: drawn at the finer grid, not enlarged
    // pixel by pixel (which would give exactly four times).
    EXPECT_GT(white, 3 * whiteOnce);
    EXPECT_LT(white, 5 * whiteOnce);
    EXPECT_NE(white, 4 * whiteOnce);
}

TEST(FormFrameTest, CaptionFollowsTheTitleOnTheScreenAndCutsALongOneShort) {
    auto* w = new Probe;  // unload() deletes it
    w->setClientSizeTwips(4755, 1500);
    w->setWindowTitle(QStringLiteral("|"));
    w->showModeless();
    EXPECT_TRUE(test::captionShows(onScreen(w), w, QStringLiteral("|")));
    // A change of the title alone repaints the strip on the screen.
    const QString title = QStringLiteral("«VELPO»  #  COMANDO: « Primitiva Linea »");
    w->setWindowTitle(title);
    EXPECT_TRUE(test::captionShows(onScreen(w), w, title));
    // A title longer than the strip ends in an ellipsis inside it, clear of the border.
    const QString longTitle = QString(QStringLiteral("Programma «VELPO» ")).repeated(6);
    w->setWindowTitle(longTitle);
    const QImage img = onScreen(w);
    EXPECT_TRUE(test::captionShows(img, w, longTitle));
    const QRect strip = w->captionRect();
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.right() - 1; x <= strip.right(); ++x)
            EXPECT_EQ(test::pixelAt(img, x, y), VbColour(0x800000)) << x << ", " << y;  // the strip's blue
    w->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A caption with a middle part that is too long for the strip: the middle gives up letters
// between its beginning and its end, and what comes before and after it is drawn whole. Once
// the window has another title, a caption too long is cut short at its end.
TEST(FormFrameTest, CaptionTooLongShortensItsMiddlePartOnly) {
    auto* w = new Probe;  // unload() deletes it
    w->setClientSizeTwips(4755, 1500);
    w->showModeless();
    const QString head = QStringLiteral("Cartella: « "), tail = QStringLiteral(" »  #  COMANDO: « Chiudi »");
    const QString middle = QStringLiteral("Abc") + QString(60, QLatin1Char('W')) + QStringLiteral("xyz");
    w->setCaption(head, middle, tail);
    EXPECT_EQ(w->windowTitle(), head + middle + tail);
    QImage img = onScreen(w);
    EXPECT_TRUE(test::captionHoldsWhole(img, w, QStringLiteral("Cartella: « AbcW")));
    EXPECT_TRUE(test::captionHoldsWhole(img, w, QStringLiteral("Wxyz »  #  COMANDO: « Chiudi »")));
    EXPECT_FALSE(test::captionHoldsWhole(img, w, QString(60, QLatin1Char('W'))));
    // A plain title keeps its beginning.
    const QString plain = head + middle + tail + QStringLiteral(" ");
    w->setWindowTitle(plain);
    img = onScreen(w);
    EXPECT_TRUE(test::captionShows(img, w, plain));
    EXPECT_TRUE(test::captionHoldsWhole(img, w, head + QStringLiteral("AbcWWW")));
    EXPECT_FALSE(test::captionHoldsWhole(img, w, QStringLiteral("Chiudi")));
    w->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
