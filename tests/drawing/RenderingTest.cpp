#include "drawing/Rendering.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velpo;

namespace {

constexpr VbColour Back = colours::White;
constexpr VbColour Ink = colours::Black;
constexpr VbColour Zone = colours::Red;
constexpr VbColour Blue = colours::Blue;

VbColour at(const QImage& image, int x, int y) { return fromArgb32(image.pixel(x, y)); }

// The smallest rectangle holding every pixel of the colour (null when there is none).
QRect extent(const QImage& image, VbColour colour) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
}

int countOf(const QImage& image, VbColour colour, QRect area) {
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += at(image, x, y) == colour;
    return n;
}

// First row of each run of rows that hold the colour.
std::vector<int> inkRunTops(const QImage& image, VbColour colour) {
    std::vector<int> tops;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        const bool ink = countOf(image, colour, QRect(0, y, image.width(), 1)) > 0;
        if (ink && !inside) tops.push_back(y);
        inside = ink;
    }
    return tops;
}

// The drawing canvas: 943 x 667 pixels under the user scale 0..14144 x 0..10000, white.
struct Canvas {
    PictureSurface s{943, 667};
    Canvas() {
        s.setBackColour(Back);
        s.setScale(0, 0, 14144, 10000);
    }
    const QImage& image() const { return s.persistentImage(); }
    int col(double x) const { return s.pixelColumn(x); }
    int row(double y) const { return s.pixelRow(y); }
    // Replays the whole list as the drawing window does.
    void replay(const std::vector<DrawingAction>& actions) {
        redim(S.ActionList, actions.size());
        for (std::size_t i = 0; i < actions.size(); ++i) S.ActionList[i + 1] = actions[i];
        S.ActionCount = i32(actions.size());
        S.ReplayFrom = 1;
        S.ReplayTo = i16(actions.size());
        replayActions(s);
    }
};

DrawingAction line(int x1, int y1, int x2, int y2, VbColour colour = Ink, int width = 1) {
    DrawingAction a;
    a.TipoAzione = KindLine;
    a.XInizio = x1, a.YInizio = y1, a.XFine = x2, a.YFine = y2;
    a.ColLinea = colour;
    a.SpessLinea = width;
    return a;
}

DrawingAction rectangle(int x1, int y1, int x2, int y2, int flag) {
    DrawingAction a = line(x1, y1, x2, y2);
    a.TipoAzione = KindRectangle;
    a.ColZona = Zone;
    a.FlagPienoVuoto = flag;
    return a;
}

DrawingAction ellipse(float cx, float cy, float vertical, float horizontal, int flag, ActionKind kind = KindEllipse) {
    DrawingAction a;
    a.TipoAzione = kind;
    a.XCentro = cx, a.YCentro = cy;
    a.RaggioVert = vertical, a.RaggioOriz = horizontal;
    a.ColLinea = Ink;
    a.ColZona = Zone;
    a.FlagPienoVuoto = flag;
    a.SpessLinea = 1;
    return a;
}

DrawingAction arc(float cx, float cy, float vertical, float horizontal, float from, float to) {
    DrawingAction a = ellipse(cx, cy, vertical, horizontal, 0, KindArc);
    a.RadIniz = from, a.RadFine = to;
    return a;
}

DrawingAction fill(float x, float y, int flag, VbColour edge = Ink) {
    DrawingAction a;
    a.TipoAzione = KindFill;
    a.XCentro = x, a.YCentro = y;
    a.ColLinea = edge;
    a.ColZona = Zone;
    a.FlagPienoVuoto = flag;
    return a;
}

DrawingAction text(int x, int y, const QString& testo, int spacing, int italic = 2) {
    DrawingAction a;
    a.TipoAzione = KindText;
    a.XInizio = x, a.YInizio = y;
    a.ColLinea = Blue;
    a.Testo = testo;
    a.NomeFont = QStringLiteral("Liberation Sans");
    a.SizeFont = 24;
    a.Corsivo = italic;
    a.Grassetto = 2;
    a.InterlineaTesto = i16(spacing);
    a.SpessLinea = 1;
    return a;
}

DrawingAction picture(int x1, int y1, int x2, int y2, const QString& file) {
    DrawingAction a = line(x1, y1, x2, y2, Blue);
    a.TipoAzione = KindImage;
    a.SpessLinea = 0;
    a.NomeFileImmagine = file;
    return a;
}

// Lines of the text drawn one line height plus the spacing (in pixels) apart.
void expectLineSteps(const Canvas& c, int lines, int spacingUnits) {
    const int lineHeight = QFontMetrics(c.s.textFont(), &c.image()).height();
    const std::vector<int> tops = inkRunTops(c.image(), Blue);
    ASSERT_EQ(tops.size(), std::size_t(lines));
    const double step = lineHeight + spacingUnits * 667.0 / 10000.0;
    for (int k = 1; k < lines; ++k) EXPECT_NEAR(tops[k] - tops[k - 1], step, 1.0) << "line " << k + 1;
}

class RenderingTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }
};

}  // namespace

TEST_F(RenderingTest, EachKindDrawsAsReplayed) {
    test::TempDir dir;
    // A 2 x 2 bitmap, one colour a quadrant, and a plain red JPEG; a file that is no picture.
    QImage quarters(2, 2, QImage::Format_RGB32);
    quarters.setPixel(0, 0, toArgb32(colours::Red));
    quarters.setPixel(1, 0, toArgb32(colours::Green));
    quarters.setPixel(0, 1, toArgb32(colours::Blue));
    quarters.setPixel(1, 1, toArgb32(colours::Yellow));
    const QString bmp = dir.qpath() + "/quarters.bmp", jpg = dir.qpath() + "/red.jpg";
    ASSERT_TRUE(quarters.save(bmp, "BMP"));
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(toArgb32(colours::Red));
    ASSERT_TRUE(red.save(jpg, "JPG", 100));
    const QString broken = dir.qpath() + "/broken.jpg";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    struct Case {
        const char* name;
        std::vector<DrawingAction> actions;
        std::function<void(const Canvas&)> check;
    };
    // The rectangle (3000, 2000) - (9000, 7000) in pixels.
    const QRect box(QPoint(200, 133), QPoint(600, 467));
    const QRect inside = box.adjusted(1, 1, -1, -1);
    const std::vector<Case> cases{
        {"empty rectangle, corners bottom-right first",
         {rectangle(9000, 7000, 3000, 2000, 1)},
         [&](const Canvas& c) {
             EXPECT_EQ(extent(c.image(), Ink), box);
             EXPECT_EQ(countOf(c.image(), Back, inside), inside.width() * inside.height());
         }},
        {"filled rectangle, corners bottom-left first",
         {rectangle(3000, 7000, 9000, 2000, 2)},
         [&](const Canvas& c) {
             EXPECT_EQ(extent(c.image(), Ink), box);
             EXPECT_EQ(countOf(c.image(), Zone, inside), inside.width() * inside.height());
             EXPECT_EQ(extent(c.image(), Zone), inside);
         }},
        {"filled ellipse of radii 2000 across and 3000 down",
         {ellipse(7072, 5000, 3000, 2000, 2)},
         [&](const Canvas& c) {
             const QRect e = extent(c.image(), Ink);
             EXPECT_NEAR((e.width() - 1) * 14144.0 / 943, 4000, 25);
             EXPECT_NEAR((e.height() - 1) * 10000.0 / 667, 6000, 25);
             EXPECT_NEAR(e.left() + e.right(), 2 * 472, 1);
             EXPECT_NEAR(e.top() + e.bottom(), 2 * 334, 1);
             EXPECT_EQ(at(c.image(), 472, 334), Zone);
         }},
        {"default arc 0 to 2 radians, counter-clockwise from the right",
         {arc(7072, 5000, 3000, 3000, 0, 2)},
         [&](const Canvas& c) {
             // From (672, 334) at angle 0 up over the top (472, 134) to (389, 152) at angle 2.
             const QRect e = extent(c.image(), Ink);
             EXPECT_NEAR(e.left(), 389, 2);
             EXPECT_NEAR(e.right(), 672, 2);
             EXPECT_NEAR(e.top(), 134, 2);
             EXPECT_NEAR(e.bottom(), 334, 2);
         }},
        {"an empty rectangle and an empty ellipse after filled ones stay empty",
         {rectangle(1000, 1000, 2000, 2000, 2), rectangle(3000, 2000, 9000, 7000, 1), ellipse(12000, 8000, 500, 500, 2),
          ellipse(12000, 3000, 1000, 1000, 1)},
         [&](const Canvas& c) {
             EXPECT_EQ(at(c.image(), c.col(1500), c.row(1500)), Zone);
             EXPECT_EQ(countOf(c.image(), Back, inside), inside.width() * inside.height());
             EXPECT_EQ(at(c.image(), c.col(12000), c.row(8000)), Zone);
             EXPECT_EQ(at(c.image(), c.col(12000), c.row(3000)), Back);
         }},
        {"flat ellipse and flat arc: a line and nothing, and the drawing goes on",
         {ellipse(7072, 5000, 2000, 0, 1), arc(3000, 3000, 0, 0, 0, 2), line(100, 9000, 1000, 9000, Blue)},
         [&](const Canvas& c) {
             const QRect e = extent(c.image(), Ink);
             EXPECT_EQ(e.left(), 472);
             EXPECT_EQ(e.width(), 1);
             EXPECT_NEAR(e.height(), 267, 2);
             EXPECT_FALSE(extent(c.image(), Blue).isNull());
         }},
        {"fill inside a closed rectangle, then a line over it",
         {rectangle(3000, 2000, 9000, 7000, 1), fill(6000, 4500, 2), line(0, 4500, 14144, 4500)},
         [&](const Canvas& c) {
             const int lineRow = c.row(4500);
             EXPECT_EQ(countOf(c.image(), Zone, inside), inside.width() * (inside.height() - 1));
             EXPECT_EQ(at(c.image(), 400, lineRow), Ink);
             EXPECT_EQ(at(c.image(), 100, 100), Back);
         }},
        {"fill after a line across the canvas colours the side it starts on",
         {line(0, 5000, 14144, 5000), fill(100, 100, 2)},
         [&](const Canvas& c) {
             const int lineRow = c.row(5000);
             EXPECT_EQ(extent(c.image(), Zone), QRect(0, 0, 943, lineRow));
             EXPECT_EQ(countOf(c.image(), Zone, c.image().rect()), 943 * lineRow);
             EXPECT_EQ(at(c.image(), 5, lineRow + 1), Back);
         }},
        {"fill marker leaves the region around it unchanged",
         {rectangle(3000, 2000, 9000, 7000, 1), fill(6000, 4500, 1, Blue)},
         [&](const Canvas& c) {
             // Radius 50 units: 3.3 pixels around the point's pixel (400, 300), outline and all.
             const QRect disc(QPoint(396, 296), QPoint(403, 303));
             EXPECT_EQ(at(c.image(), 400, 300), Zone);
             EXPECT_EQ(extent(c.image(), Blue), disc);
             EXPECT_EQ(extent(c.image(), Zone), disc.adjusted(1, 1, -1, -1));
             EXPECT_EQ(extent(c.image(), Ink), box);
             EXPECT_EQ(countOf(c.image(), Back, inside), inside.width() * inside.height() - 64 +
                                                              countOf(c.image(), Back, disc));
         }},
        {"three lines of text with their spacing",
         {text(1000, 1000, "Hi\rHi\rHi", 300)},
         [&](const Canvas& c) { expectLineSteps(c, 3, 300); }},
        {"a text's trailing blank piece is no line",
         {text(1000, 1000, "Hi\rHi\r   ", 300)},
         [&](const Canvas& c) { expectLineSteps(c, 2, 300); }},
        {"italic 0 keeps the italic of the text before, 2 turns it off",
         {text(1000, 1000, "IIIII", 0, 1), text(1000, 5000, "IIIII", 0, 0), text(1000, 8000, "IIIII", 0, 2)},
         [&](const Canvas& c) {
             const QRect first(0, c.row(1000), 943, 60);
             const QImage italic = c.image().copy(first);
             ASSERT_GT(countOf(italic, Blue, italic.rect()), 0);
             EXPECT_EQ(c.image().copy(first.translated(0, c.row(5000) - c.row(1000))), italic);
             // The third is drawn upright, as the same text alone on a canvas.
             const QRect third = first.translated(0, c.row(8000) - c.row(1000));
             Canvas alone;
             alone.replay({text(1000, 8000, "IIIII", 0, 2)});
             const QImage upright = alone.image().copy(third);
             EXPECT_EQ(c.image().copy(third), upright);
             EXPECT_NE(upright, italic);
         }},
        {"pictures stretched over their boxes",
         {picture(1000, 1000, 4000, 3000, bmp), picture(8000, 1000, 12000, 3000, jpg)},
         [&](const Canvas& c) {
             // Box 1: columns 67..266, rows 67..199.
             EXPECT_EQ(at(c.image(), 67 + 50, 67 + 33), colours::Red);
             EXPECT_EQ(at(c.image(), 67 + 150, 67 + 33), colours::Green);
             EXPECT_EQ(at(c.image(), 67 + 50, 67 + 100), colours::Blue);
             EXPECT_EQ(at(c.image(), 266, 199), colours::Yellow);
             EXPECT_EQ(at(c.image(), 267, 199), Back);
             EXPECT_EQ(at(c.image(), 266, 200), Back);
             EXPECT_EQ(at(c.image(), 66, 67), Back);
             const QColor middle = toQColor(at(c.image(), c.col(10000), c.row(2000)));
             EXPECT_GT(middle.red(), 240);
             EXPECT_LT(middle.green() + middle.blue(), 20);
         }},
        {"missing and unreadable pictures drawn as frames, later actions still drawn",
         {picture(2000, 2000, 6000, 5000, dir.qpath() + "/missing.bmp"), picture(8000, 2000, 12000, 5000, broken),
          line(0, 8000, 14144, 8000)},
         [&](const Canvas& c) {
             EXPECT_EQ(extent(c.image(), Blue), QRect(QPoint(c.col(2000), c.row(2000)), QPoint(c.col(12000), c.row(5000))));
             EXPECT_EQ(at(c.image(), c.col(4000), c.row(3500)), Back);
             EXPECT_EQ(at(c.image(), c.col(6000), c.row(3500)), Blue);
             EXPECT_EQ(at(c.image(), c.col(8000), c.row(3500)), Blue);
             EXPECT_EQ(at(c.image(), 10, c.row(8000)), Ink);
             EXPECT_EQ(c.s.fillStyle(), FillStyle::Transparent);
         }},
        {"a missing picture after a filled rectangle is an empty frame: the rectangle's fill goes no further",
         {rectangle(500, 500, 1500, 1500, 2), picture(2000, 2000, 6000, 5000, dir.qpath() + "/missing.bmp")},
         [&](const Canvas& c) {
             EXPECT_EQ(at(c.image(), c.col(1000), c.row(1000)), Zone);
             EXPECT_EQ(at(c.image(), c.col(6000), c.row(3500)), Blue);
             EXPECT_EQ(at(c.image(), c.col(4000), c.row(3500)), Back);
             EXPECT_EQ(countOf(c.image(), Zone, QRect(QPoint(c.col(2000) + 1, c.row(2000) + 1),
                                                      QPoint(c.col(6000) - 1, c.row(5000) - 1))),
                       0);
         }},
    };

    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        c.replay(k.actions);
        EXPECT_FALSE(c.s.persistent());
        k.check(c);
    }
}

namespace {
// Holds the writing end of a named pipe: whoever opens the pipe for reading is let through at
// once (and reads an empty file) and is counted, so that a reader never blocks the test.
class PipeWatch {
public:
    explicit PipeWatch(std::string path)
        : thread_([this, path] {
              while (!stop_) {
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);  // fails while no reader waits
                  if (fd >= 0) {
                      opened_ = true;
                      ::close(fd);
                  } else {
                      std::this_thread::yield();
                  }
              }
          }) {}
    ~PipeWatch() {
        stop_ = true;
        thread_.join();
    }
    bool opened() const { return opened_; }

private:
    std::atomic<bool> stop_{false}, opened_{false};
    std::thread thread_;
};
}  // namespace

TEST_F(RenderingTest, APicturePathThatNamesNoRegularFileIsDrawnAsAMissingPictureWithoutOpeningIt) {
    test::TempDir dir;
    const std::string fifo = (dir / "pipe.bmp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.bmp");
    Canvas missing;
    missing.replay({picture(2000, 2000, 6000, 5000, dir.qpath() + "/missing.bmp")});
    ASSERT_EQ(at(missing.image(), missing.col(6000), missing.row(3500)), Blue);  // its frame

    PipeWatch watch(fifo);
    for (const QString& path : {QString::fromStdString(fifo), dir.qpath() + "/folder.bmp"}) {
        SCOPED_TRACE(path.toStdString());
        Canvas c;
        c.replay({picture(2000, 2000, 6000, 5000, path)});
        EXPECT_EQ(c.image(), missing.image());
        EXPECT_EQ(readActionPicture(path), QImage());
    }
    EXPECT_FALSE(watch.opened());
}

TEST_F(RenderingTest, ReplayDrawsItsRangeAndAlwaysDropsTheTemporaryLayer) {
    Canvas c;
    redim(S.ActionList, 3);
    S.ActionList[1] = line(0, 1000, 14144, 1000);
    S.ActionList[2] = line(0, 5000, 14144, 5000);
    S.ActionList[3] = line(0, 9000, 14144, 9000);
    S.ActionCount = 3;
    const auto drawn = [&] {
        std::vector<int> rows;
        for (int y : {1000, 5000, 9000}) rows.push_back(at(c.image(), 10, c.row(y)) == Ink);
        return rows;
    };

    c.s.line(0, 0, 14144, 10000, Blue);  // a preview on the temporary layer
    ASSERT_TRUE(c.s.hasTemporary());
    S.ReplayFrom = 3, S.ReplayTo = 2;
    replayActions(c.s);
    EXPECT_EQ(drawn(), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(c.s.hasTemporary());
    EXPECT_FALSE(c.s.persistent());

    S.ReplayFrom = 2, S.ReplayTo = 3;
    replayActions(c.s);
    EXPECT_EQ(drawn(), (std::vector<int>{0, 1, 1}));
}

TEST_F(RenderingTest, RepaintOnANewBackgroundEvaluatesEveryFillAgain) {
    Canvas c;
    redim(S.ActionList, 2);
    S.ActionList[1] = rectangle(3000, 2000, 9000, 7000, 1);
    S.ActionList[2] = fill(6000, 4500, 2);
    S.ActionCount = 2;
    S.BackgroundColour = colours::Yellow;
    // Stale drawing that is not in the list: a line splitting the rectangle, and a preview.
    c.s.setPersistent(true);
    c.s.line(6000, 0, 6000, 10000);
    c.s.setPersistent(false);
    c.s.line(0, 0, 14144, 10000, Blue);

    repaintWorkingDrawing(c.s);
    const QRect inside(QPoint(201, 134), QPoint(599, 466));
    EXPECT_EQ(countOf(c.image(), Zone, inside), inside.width() * inside.height());
    EXPECT_EQ(at(c.image(), 100, 100), colours::Yellow);
    EXPECT_EQ(at(c.image(), 800, 600), colours::Yellow);
    EXPECT_EQ(c.s.backColour(), colours::Yellow);
    EXPECT_FALSE(c.s.hasTemporary());
    EXPECT_FALSE(c.s.persistent());
}

TEST_F(RenderingTest, CommitStampsTheElementWithTheCurrentSettingsAndDrawsIt) {
    S.LineColour = Blue;
    S.ZoneColour = colours::Green;
    S.LineWidth = 4;

    {
        SCOPED_TRACE("rectangle takes the shape fill flag");
        Canvas c;
        DrawingAction e = rectangle(3000, 2000, 9000, 7000, 1);
        commitNewElementDrawing(c.s, e, 2);
        EXPECT_EQ(e.ColLinea, Blue);
        EXPECT_EQ(e.ColZona, colours::Green);
        EXPECT_EQ(e.FlagPienoVuoto, 2);
        EXPECT_EQ(e.SpessLinea, 4);
        EXPECT_EQ(at(c.image(), 400, 300), colours::Green);
        EXPECT_EQ(at(c.image(), 200, 300), Blue);
        EXPECT_EQ(countOf(c.image(), Blue, QRect(190, 290, 21, 1)), 4);  // 4 pixels wide
        EXPECT_FALSE(c.s.persistent());
        EXPECT_EQ(S.ErrorSection, 1490);
    }
    {
        SCOPED_TRACE("a line's flag is 0; the preview stays until the caller repaints");
        Canvas c;
        c.s.line(0, 0, 100, 100, Zone);  // preview
        DrawingAction e = line(0, 5000, 14144, 5000);
        e.FlagPienoVuoto = 2;
        commitNewElementDrawing(c.s, e, 2);
        EXPECT_EQ(e.FlagPienoVuoto, 0);
        EXPECT_EQ(e.ColZona, colours::Green);
        EXPECT_EQ(at(c.image(), 10, c.row(5000)), Blue);
        EXPECT_TRUE(c.s.hasTemporary());
    }
    {
        SCOPED_TRACE("a fill always floods");
        Canvas c;
        DrawingAction e = fill(100, 100, 1);
        commitNewElementDrawing(c.s, e, 1);
        EXPECT_EQ(e.FlagPienoVuoto, 2);
        EXPECT_EQ(e.ColLinea, Blue);
        EXPECT_EQ(countOf(c.image(), colours::Green, c.image().rect()), 943 * 667);
        EXPECT_EQ(c.s.fillStyle(), FillStyle::Transparent);
    }
    {
        SCOPED_TRACE("a text keeps its look and writes the text writer's lines");
        Canvas c;
        DrawingAction e = text(1000, 1000, "ignored", 0);
        const DrawingAction before = e;
        redim(S.TextLines, 3);
        S.TextLines[1] = QString("Hi") + QChar(13);
        S.TextLines[2] = QString("Hi") + QChar(13);
        S.TextLines[3] = "Hi";
        S.TextLineCount = 3;
        S.TextLineSpacing = 450;
        commitNewElementDrawing(c.s, e, 2);
        EXPECT_EQ(e, before);
        expectLineSteps(c, 3, 450);
    }
}

TEST_F(RenderingTest, CommitReportsAFailureAndEndsWithPersistentDrawingOff) {
    std::vector<QString> shown;
    setSystemMessageHook([&](const SystemMessage& m) { shown.push_back(m.text); });
    Canvas c;
    DrawingAction e = text(1000, 1000, "", 0);
    e.SizeFont = 100000;  // not a font size
    S.TextLines = {QString(), QStringLiteral("Hi")};
    S.TextLineCount = 1;
    commitNewElementDrawing(c.s, e, 2);
    setSystemMessageHook(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("ERRORE 380/1400")) << shown[0].toStdString();
    EXPECT_FALSE(c.s.persistent());
    EXPECT_EQ(S.ErrorSection, 1400);
    EXPECT_TRUE(extent(c.image(), Blue).isNull());
}

// The rendering by its tables.
// The settings each kind of action leaves on the surface it is drawn on (pen, fill, font), the
// fields the commit stamps on each kind, and the shapes of wide and tall ellipses and arcs.
namespace tables {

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


}  // namespace

TEST_F(RenderingTest, TheTextFontFollowsEachTextAndKeepsWhatATextLeavesUnsaid) {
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

TEST_F(RenderingTest, PenAndFillEachKindLeavesOnTheSurface) {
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

TEST_F(RenderingTest, ALineIsAsWideAsItsWidth) {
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

TEST_F(RenderingTest, WideAndTallEllipsesTakeTheirRadiiOnTheirOwnAxes) {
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

TEST_F(RenderingTest, TheCommitStampsEachKindWithTheSettingsItTakes) {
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

}  // namespace tables
