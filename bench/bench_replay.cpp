// Replay speed of a drawing on the canvas (943 x 667 pixels, user scale 14144 x 10000): 5,000
// mixed actions (lines, arcs, rectangles, ellipses, texts and a few flood fills) replayed with
// replayActions onto a cleared canvas, beside the same primitives drawn with bare QPainter calls
// on a QImage of the same size (one painter, ended only around the flood fills). The goal is a
// replay at most 1.3 times the bare drawing: BM_ReplayOverBare's replay/bare.
#include "drawing/Paint.h"
#include "drawing/Rendering.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>

using namespace velpo;

namespace {

constexpr int CanvasWidth = 943;
constexpr int CanvasHeight = 667;
constexpr double UnitsWide = 14144;
constexpr double UnitsHigh = 10000;
constexpr int ActionCount = 5000;
constexpr int FillCount = 8;

const VbColour Palette[] = {colours::Black, colours::Red, colours::Blue, colours::Green, colours::Yellow,
                            colours::Magenta, colours::Teal, vbRgb(128, 64, 0)};
const int Widths[] = {1, 2, 4, 6};

std::vector<DrawingAction> makeDrawing() {
    std::mt19937 random(20261214);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto colour = [&] { return Palette[between(0, 7)]; };
    std::vector<DrawingAction> actions;
    actions.reserve(ActionCount);
    for (int i = 0; i < ActionCount; ++i) {
        DrawingAction a;
        a.ColLinea = colour();
        a.ColZona = colour();
        a.SpessLinea = Widths[between(0, 3)];
        const int roll = between(0, 99);
        if (i % (ActionCount / FillCount) == ActionCount / FillCount - 1) {
            a.TipoAzione = KindFill;
            a.FlagPienoVuoto = 2;
            a.XCentro = float(between(0, 14144));
            a.YCentro = float(between(0, 10000));
        } else if (roll < 40) {
            a.TipoAzione = KindLine;
            a.XInizio = between(0, 14144), a.YInizio = between(0, 10000);
            a.XFine = a.XInizio + between(-3000, 3000), a.YFine = a.YInizio + between(-3000, 3000);
        } else if (roll < 55) {
            a.TipoAzione = KindRectangle;
            a.FlagPienoVuoto = between(1, 2);
            a.XInizio = between(0, 14144), a.YInizio = between(0, 10000);
            a.XFine = a.XInizio + between(-2000, 2000), a.YFine = a.YInizio + between(-2000, 2000);
        } else if (roll < 85) {
            a.TipoAzione = roll < 70 ? KindEllipse : KindArc;
            a.FlagPienoVuoto = a.TipoAzione == KindEllipse ? between(1, 2) : 0;
            a.XCentro = float(between(0, 14144)), a.YCentro = float(between(0, 10000));
            a.RaggioOriz = float(between(100, 2000)), a.RaggioVert = float(between(100, 2000));
            if (a.TipoAzione == KindArc) {
                a.RadIniz = float(between(0, 628)) / 100;
                a.RadFine = float(between(0, 628)) / 100;
            }
        } else {
            a.TipoAzione = KindText;
            a.SpessLinea = 1;
            a.XInizio = between(0, 12000), a.YInizio = between(0, 9000);
            a.Testo = QString("Ciao") + QChar(13) + QStringLiteral("mondo %1").arg(i);
            a.NomeFont = between(0, 1) ? QStringLiteral("Liberation Sans") : QStringLiteral("Liberation Serif");
            a.SizeFont = 8 + 2 * between(0, 8);
            a.Corsivo = between(0, 2);
            a.Grassetto = between(0, 2);
            a.InterlineaTesto = i16(between(0, 200));
        }
        actions.push_back(a);
    }
    return actions;
}

// The canvas with the drawing as its action list.
struct ReplayCanvas {
    PictureSurface canvas{CanvasWidth, CanvasHeight};
    ReplayCanvas() {
        const std::vector<DrawingAction> drawing = makeDrawing();
        resetProgramState();
        redim(S.ActionList, drawing.size());
        std::copy(drawing.begin(), drawing.end(), S.ActionList.begin() + 1);
        S.ActionCount = ActionCount;
        canvas.setBackColour(colours::White);
        canvas.setScale(0, 0, UnitsWide, UnitsHigh);
    }
    void replay() {
        canvas.clearPicture();
        S.ReplayFrom = 1;
        S.ReplayTo = ActionCount;
        replayActions(canvas);
        benchmark::DoNotOptimize(canvas.persistentImage().constBits());
    }
};

void BM_ReplayActions(benchmark::State& state) {
    ReplayCanvas c;
    for (auto _ : state) c.replay();
    state.counters["actions/s"] = benchmark::Counter(double(ActionCount), benchmark::Counter::kIsIterationInvariantRate);
}

// The same drawing with plain QPainter calls: units converted to pixels, pen and brush set per
// primitive, the font set per text, the flood fill run on the image between two painters.
void drawBare(QImage& image, const std::vector<DrawingAction>& drawing) {
    const double kx = CanvasWidth / UnitsWide, ky = CanvasHeight / UnitsHigh;
    auto px = [&](double x) { return int(std::nearbyint(x * kx)); };
    auto py = [&](double y) { return int(std::nearbyint(y * ky)); };
    auto pen = [](VbColour c, int w) {
        QPen p(toQColor(c), w);
        p.setCapStyle(w <= 1 ? Qt::SquareCap : Qt::RoundCap);
        return p;
    };
    bool italic = false, bold = false;
    QPainter p(&image);
    for (const DrawingAction& a : drawing) {
        switch (a.TipoAzione) {
        case KindLine:
            p.setPen(pen(a.ColLinea, a.SpessLinea));
            p.drawLine(px(a.XInizio), py(a.YInizio), px(a.XFine), py(a.YFine));
            break;
        case KindRectangle: {
            const QRect r = QRect(QPoint(px(a.XInizio), py(a.YInizio)), QPoint(px(a.XFine), py(a.YFine))).normalized();
            if (a.FlagPienoVuoto == 2) p.fillRect(r, toQColor(a.ColZona));
            p.setPen(pen(a.ColLinea, a.SpessLinea));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            break;
        }
        case KindEllipse:
        case KindArc: {
            const double rx = a.RaggioOriz * kx, ry = a.RaggioVert * ky;
            const QRectF r(px(a.XCentro) - rx, py(a.YCentro) - ry, 2 * rx, 2 * ry);
            p.setPen(pen(a.ColLinea, a.SpessLinea));
            if (a.TipoAzione == KindEllipse) {
                p.setBrush(a.FlagPienoVuoto == 2 ? QBrush(toQColor(a.ColZona)) : QBrush());
                p.drawEllipse(r);
            } else {
                const double degrees = 180 / std::numbers::pi;
                double sweep = std::fmod(a.RadFine - a.RadIniz, 2 * std::numbers::pi);
                if (sweep <= 0) sweep += 2 * std::numbers::pi;
                p.drawArc(r, int(a.RadIniz * degrees * 16), int(sweep * degrees * 16));
            }
            break;
        }
        case KindText: {
            if (a.Corsivo) italic = a.Corsivo == 1;
            if (a.Grassetto) bold = a.Grassetto == 1;
            QFont f(a.NomeFont);
            f.setPixelSize(int(std::lround(a.SizeFont * 96.0 / 72.0)));
            f.setItalic(italic);
            f.setBold(bold);
            f.setStyleStrategy(QFont::NoAntialias);
            f.setHintingPreference(QFont::PreferFullHinting);
            p.setFont(f);
            p.setPen(toQColor(a.ColLinea));
            const QFontMetrics fm(f, &image);
            int y = py(a.YInizio);
            for (const QString& line : a.Testo.split(QChar(13))) {
                p.drawText(px(a.XInizio), y + fm.ascent(), line);
                y += fm.height() + py(a.InterlineaTesto);
            }
            break;
        }
        case KindFill:
            p.end();
            Paint::floodFill(image, px(a.XCentro), py(a.YCentro), toArgb32(a.ColZona));
            p.begin(&image);
            break;
        default: break;
        }
    }
}

struct BareCanvas {
    const std::vector<DrawingAction> drawing = makeDrawing();
    QImage image{CanvasWidth, CanvasHeight, QImage::Format_RGB32};
    void draw() {
        image.fill(Qt::white);
        drawBare(image, drawing);
        benchmark::DoNotOptimize(image.constBits());
    }
};

void BM_BareQPainter(benchmark::State& state) {
    BareCanvas c;
    for (auto _ : state) c.draw();
    state.counters["actions/s"] = benchmark::Counter(double(ActionCount), benchmark::Counter::kIsIterationInvariantRate);
}

// The figure to hold against the goal: both drawings in turn within each iteration, so that a
// change in the machine's load falls on both alike; replay/bare is the ratio of their times.
void BM_ReplayOverBare(benchmark::State& state) {
    ReplayCanvas replay;
    BareCanvas bare;
    using Clock = std::chrono::steady_clock;
    Clock::duration replayTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        replay.replay();
        const auto t1 = Clock::now();
        bare.draw();
        replayTime += t1 - t0;
        bareTime += Clock::now() - t1;
    }
    const double iterations = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["replay_ms"] = std::chrono::duration<double, std::milli>(replayTime).count() / iterations;
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bareTime).count() / iterations;
    state.counters["replay/bare"] = double(replayTime.count()) / double(std::max<Clock::rep>(1, bareTime.count()));
}

}  // namespace

BENCHMARK(BM_ReplayActions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayOverBare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
