// Replay speed of a drawing on the canvas (943 x 667 pixels, user scale 14144 x 10000): 5,000
// mixed actions (lines, arcs, rectangles, ellipses, texts and a few flood fills) replayed with
// replayActions onto a cleared canvas, beside the same primitives drawn with bare QPainter calls
// on a QImage of the same size (one painter, ended only around the flood fills). The goal is a
// replay at most 1.3 times the bare drawing: BM_ReplayOverBare's replay/bare.
#include "BenchDrawing.h"
#include "drawing/Rendering.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"
#include "BenchRun.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>

using namespace velpo;
using namespace velpo::bench;

namespace {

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
    return velpo::bench::runBenchmarks(argc, argv);
}
