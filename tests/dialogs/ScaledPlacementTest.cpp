// Where the windows that place themselves stand while the program is drawn at a factor: on the
// 1024 x 768 layout, wherever the layout stands on the screen. Each suite runs only through its
// own runner on its own screen (tests/CMakeLists.txt): LargeScreenPlacement on 1920 x 1080 at the
// factor that fits it, 1.40625 (the layout in the middle of a 1365 x 768 logical screen), and
// ScaleBelowOnePlacement on 1024 x 768 at 0.8 (the layout in the middle of a 1280 x 960 logical
// screen). Each checks first that it stands on its screen at its factor. On the larger screen the
// canvas and a preview are held too: shown enlarged pixel for pixel, never smoothed.
#include "archive/ChoiceLists.h"
#include "dialogs/DialogFixture.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "frame/VideaAvanzamento.h"
#include "platform/DisplayScale.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

using namespace velpo;
using velpo::test::env;
using velpo::test::findForm;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

// One window as its opener opens it over the drawing environment (mode 3, one step each, the
// window in question on top after the last), and its frame in the 1024 x 768 layout: the place
// it has on the 1024 x 768 screen drawn as laid out. No frame: centred in the layout, the space
// left over shared equally with the odd pixel below and to the right (a box that takes its size
// from its text). `close`, where given, closes it as a user would.
struct Row {
    const char* window;
    std::vector<std::function<void()>> open;
    std::optional<QRect> frame;
    std::function<void()> close = {};
};

std::unique_ptr<ProgressNotice> g_notice;

// The window on top: one of the program's, or the system message box.
QWidget* topWindow() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return box;
    return Form::topForm();
}

}  // namespace

// The windows and their places. The font panel stands where its opener says, moved inside the
// layout where it would reach beyond it.
class ScaledPlacement : public velpo::test::DialogFixture {
protected:
    void TearDown() override {
        g_notice.reset();
        DialogFixture::TearDown();
    }

    // The run stands on a screen of `logical` pixels at `factor`, the layout at `layout`.
    static void standsOn(double factor, const QRect& logical, const QRect& layout) {
        const QScreen* s = QGuiApplication::primaryScreen();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->devicePixelRatio(), factor) << "run this suite through its own ctest entry";
        ASSERT_EQ(displayScale(), factor);
        ASSERT_TRUE(layoutCentred());
        ASSERT_EQ(s->geometry(), logical);
        ASSERT_EQ(layoutArea(), layout);
    }

    void expectEachWindowInItsLayoutPlace() {
        const Row rows[] = {
            {"settings panel", {[] { env()->TastoDisegno_Click(124); }}, QRect(905, 78, 55, 653)},
            {"font panel from the settings panel",
             {[] { env()->TastoDisegno_Click(124); },
              [] { findForm<QuadroSettaggi>()->Click(QuadroSettaggi::FontButton); }},
             QRect(850, 127, 55, 254)},
            {"font panel from the text writer",
             {[] {
                  S.TextLineCount = 0;
                  S.TextMaxLength = 40;
                  frameDialogs().showTextWriter();
              },
              [] { findForm<QuadroScriviTesto>()->TastoFunzTesto_Click(QuadroScriviTesto::FnFont); }},
             QRect(268, 83, 55, 254)},
            {"font panel opened beyond the layout's right and bottom edges",
             {[] { ShowFontSettings(99999, 99999); }},
             QRect(969, 514, 55, 254)},
            {"font panel opened beyond the layout's left and top edges",
             {[] { ShowFontSettings(-2000, -15); }},
             QRect(0, 0, 55, 254)},
            {"colour chooser", {[] { env()->TastoDisegno_Click(115); }}, QRect(311, 298, 401, 171)},
            {"flip chooser", {[] { ChooseFlip(); }}, QRect(890, 110, 55, 254)},
            {"direction chooser", {[] { toolDialogs().chooseDirection(); }}, QRect(378, 357, 267, 54)},
            {"list chooser",
             {[] {
                 S.ListKind = ListDrawingFolders;
                 S.ListSubMode = 2;
                 ShowChoiceList();
             }},
             QRect(295, 63, 433, 641)},
            {"message box", {[] { ShowMessage(QStringLiteral("Prova"), 1, 1); }}, QRect(350, 203, 323, 362)},
            {"text writer",
             {[] {
                 S.TextLineCount = 0;
                 S.TextMaxLength = 40;
                 frameDialogs().showTextWriter();
             }},
             QRect(323, 83, 377, 601)},
            {"undo timeline", {[] { toolDialogs().showUndoTimeline(); }}, QRect(0, 0, 1024, 768)},
            {"element selector",
             {[this] {
                 setLineDrawing(2);
                 ChooseElement();
             }},
             QRect(0, 0, 1024, 768)},
            {"progress window",
             {[] { g_notice = std::make_unique<ProgressNotice>(QStringLiteral("ATTENDERE !")); }},
             QRect(161, 328, 701, 112),
             [] { g_notice.reset(); }},
            {"system message box",
             {[this] {
                 useRealSystemMessageBox();
                 showSystemMessage({SystemIcon::Exclamation, QStringLiteral("VELPO"), QStringLiteral("Prova")});
             }},
             std::nullopt,
             [] { velpo::test::pressKey(Qt::Key_Space); }},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.window);
            begin(3);
            toolDialogs().chooseColour = nullptr;
            S.UndoCode = UndoCodeBase + 1;
            auto s = script();
            for (const auto& step : r.open) s.call(step);
            s.call([&r] {
                const QWidget* top = topWindow();
                ASSERT_TRUE(top);
                const QRect frame = top->frameGeometry();
                const QPoint inLayout = frame.topLeft() - layoutArea().topLeft();
                if (r.frame) {
                    EXPECT_EQ(QRect(inLayout, frame.size()), *r.frame);
                } else {
                    EXPECT_EQ(inLayout, QPoint((1024 - frame.width()) / 2, (768 - frame.height()) / 2))
                        << frame.width() << " x " << frame.height();
                }
            });
            if (r.close) s.call(r.close);
            s.allowModalAtEnd().run();
        }
    }
};

namespace {

// A surface that shows a drawing, as it is painted on its window at the factor: its own picture
// enlarged, each pixel on the screen of the colour of a pixel of the picture that it covers (the
// nearest, as Qt enlarges a window), so that no colour shows that the picture lacks. Smoothing
// would mix the colours of neighbouring pixels.
void expectShownPixelForPixel(PictureSurface* surface, double factor) {
    ASSERT_TRUE(surface);
    const QImage own = surface->composedImage().convertToFormat(QImage::Format_RGB32);
    const QPixmap grabbed = surface->grab();
    ASSERT_EQ(grabbed.devicePixelRatio(), factor);
    const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(qRound(own.width() * factor), qRound(own.height() * factor)));
    std::set<QRgb> ownColours, shownColours;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) ownColours.insert(own.pixel(x, y));
    ASSERT_GE(ownColours.size(), 3u) << "a drawing of a few colours";
    // The pixels of the picture that the screen's pixel p covers: from p / factor up to, not
    // including, (p + 1) / factor.
    const auto covered = [factor](int p, int size) {
        const int first = int(std::floor(p / factor));
        const int last = std::min(size - 1, int(std::ceil((p + 1) / factor)) - 1);
        return std::pair{first, std::max(first, last)};
    };
    int wrong = 0;
    QString firstWrong;
    for (int y = 0; y < shown.height(); ++y) {
        const auto [top, bottom] = covered(y, own.height());
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            shownColours.insert(c);
            const auto [left, right] = covered(x, own.width());
            bool found = false;
            for (int v = top; v <= bottom && !found; ++v)
                for (int u = left; u <= right && !found; ++u) found = own.pixel(u, v) == c;
            if (!found && wrong++ == 0)
                firstWrong = QStringLiteral("(%1, %2) shows #%3").arg(x).arg(y).arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    }
    QStringList lacking;
    for (QRgb c : shownColours)
        if (!ownColours.count(c)) lacking << QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    EXPECT_TRUE(lacking.isEmpty()) << lacking.size() << " colours the picture lacks: "
                                   << lacking.mid(0, 8).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(wrong, 0) << "pixels of no pixel they cover, the first at " << firstWrong.toStdString();
}

}  // namespace

class LargeScreenPlacement : public ScaledPlacement {
protected:
    void SetUp() override {
        ScaledPlacement::SetUp();
        // 1920 x 1080 at 1920 / 1024 or 1080 / 768, the smaller: 1080 / 768 = 1.40625, so
        // 1365 x 768 logical pixels (1920 / 1.40625 = 1365.33), the layout at (1365 - 1024) / 2.
        ASSERT_NO_FATAL_FAILURE(standsOn(1.40625, QRect(0, 0, 1365, 768), QRect(170, 0, 1024, 768)));
    }
};

class ScaleBelowOnePlacement : public ScaledPlacement {
protected:
    void SetUp() override {
        ScaledPlacement::SetUp();
        // 1024 x 768 at 0.8: 1280 x 960 logical pixels, the layout at (128, 96).
        ASSERT_NO_FATAL_FAILURE(standsOn(0.8, QRect(0, 0, 1280, 960), QRect(128, 96, 1024, 768)));
    }
};

TEST_F(LargeScreenPlacement, EachWindowStandsWhereItStandsInTheLayout) { expectEachWindowInItsLayoutPlace(); }

// The canvas keeps its pixels on the larger screen, and so does the element selector's preview.
TEST_F(LargeScreenPlacement, TheCanvasAndThePreviewShowTheirPixelsEnlargedUnsmoothed) {
    begin(3);
    DrawingAction box = twoPoint(KindRectangle, 2000, 2000, 6000, 5000);
    box.ColLinea = colours::Blue;
    box.FlagPienoVuoto = 1;
    DrawingAction fill = shape(KindFill, 4000, 3500, 0, 0);
    fill.FlagPienoVuoto = 2;
    fill.ColZona = colours::Yellow;
    DrawingAction line = twoPoint(KindLine, 500, 9000, 13000, 700);
    line.ColLinea = colours::Red;
    DrawingAction ellipse = shape(KindEllipse, 10000, 6000, 2500, 1500);
    ellipse.ColLinea = colours::Black;
    for (DrawingAction* a : {&box, &line, &ellipse}) a->SpessLinea = 1;
    redim(S.ActionList, 4);
    S.ActionCount = 4;
    S.ActionList[1] = box, S.ActionList[2] = fill, S.ActionList[3] = line, S.ActionList[4] = ellipse;
    env()->redrawWholeDrawing();
    expectShownPixelForPixel(env()->canvas(), 1.40625);
    script()
        .call([] { ChooseElement(); })
        .call([] {
            auto* selector = findForm<QuadroSelectPrimitiva>();
            ASSERT_TRUE(selector);
            expectShownPixelForPixel(selector->preview(), 1.40625);
        })
        .allowModalAtEnd()
        .run();
}

TEST_F(ScaleBelowOnePlacement, EachWindowStandsWhereItStandsInTheLayout) { expectEachWindowInItsLayoutPlace(); }
