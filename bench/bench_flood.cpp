// Flood fill speed on the drawing canvas (943 x 667 pixels): the whole empty canvas, and a
// maze whose corridors make the fill turn at every step. Each case runs the span fill used
// by the program (through Paint::Flood on a picture surface) beside a plain queue fill that
// reads and writes one pixel at a time with QImage::pixel / setPixel, and reports megapixels
// filled per second.
#include "drawing/Paint.h"
#include "platform/PictureSurface.h"
#include "BenchRun.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <queue>
#include <random>
#include <vector>

using namespace velpo;

namespace {

constexpr int CanvasWidth = 943;
constexpr int CanvasHeight = 667;
constexpr VbColour Back = colours::LightGrey;
constexpr VbColour Wall = colours::Black;
// Each run fills with the other colour, so the region is the same size every time without
// restoring the picture.
constexpr VbColour Fills[2] = {colours::Red, colours::LightGrey};

std::int64_t queueFill(QImage& image, int x, int y, QRgb newPixel) {
    const QRgb old = image.pixel(x, y);
    if (old == newPixel) return 0;
    std::int64_t n = 0;
    std::queue<QPoint> queue;
    queue.push({x, y});
    image.setPixel(x, y, newPixel);
    while (!queue.empty()) {
        const QPoint p = queue.front();
        queue.pop();
        ++n;
        const QPoint next[] = {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
        for (const QPoint& q : next) {
            if (q.x() >= 0 && q.y() >= 0 && q.x() < image.width() && q.y() < image.height() && image.pixel(q) == old) {
                image.setPixel(q, newPixel);
                queue.push(q);
            }
        }
    }
    return n;
}

// A perfect maze of 3-pixel corridors and 1-pixel walls (cells 4 pixels apart), carved by
// a depth-first walk from a fixed seed.
void drawMaze(PictureSurface& s) {
    s.setScaleMode(ScaleMode::Pixels);
    s.setPersistent(true);
    s.filledBox(0, 0, CanvasWidth - 1, CanvasHeight - 1, Wall);
    const int cols = (CanvasWidth - 1) / 4, rows = (CanvasHeight - 1) / 4;
    std::vector<char> seen(std::size_t(cols * rows), 0);
    std::mt19937 random(12345);
    std::vector<int> stack{0};
    seen[0] = 1;
    auto open = [&](int cx, int cy, int w, int h) { s.filledBox(1 + 4 * cx, 1 + 4 * cy, 4 * cx + w, 4 * cy + h, Back); };
    open(0, 0, 3, 3);
    while (!stack.empty()) {
        const int cell = stack.back(), cx = cell % cols, cy = cell / cols;
        int options[4], n = 0;
        if (cx > 0 && !seen[cell - 1]) options[n++] = cell - 1;
        if (cx + 1 < cols && !seen[cell + 1]) options[n++] = cell + 1;
        if (cy > 0 && !seen[cell - cols]) options[n++] = cell - cols;
        if (cy + 1 < rows && !seen[cell + cols]) options[n++] = cell + cols;
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int next = options[random() % n], nx = next % cols, ny = next / cols;
        seen[next] = 1;
        open(nx, ny, 3, 3);
        // Knock down the wall between the two cells.
        const int lx = std::min(cx, nx), ly = std::min(cy, ny);
        if (nx != cx) open(lx, ly, 7, 3);
        else open(lx, ly, 3, 7);
        stack.push_back(next);
    }
    s.setPersistent(false);
}

struct Canvas {
    PictureSurface surface{CanvasWidth, CanvasHeight};
    Paint paint;
    explicit Canvas(bool maze) {
        surface.setBackColour(Back);
        if (maze) drawMaze(surface);
        surface.setScale(0, 0, 14144, 10000);
        surface.setFillStyle(FillStyle::Solid);
        paint.Device(surface);
    }
};

void report(benchmark::State& state, std::int64_t pixels) {
    state.counters["Mpx/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
    state.counters["px/fill"] = double(pixels) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void spanFill(benchmark::State& state, bool maze) {
    Canvas c(maze);
    const QImage& image = c.surface.persistentImage();
    QImage probe = image.copy();
    const std::int64_t region = Paint::floodFill(probe, 1, 1, toArgb32(colours::Blue));
    int k = 1;  // the first run fills with Fills[0]
    for (auto _ : state) {
        c.surface.setFillColour(Fills[k ^= 1]);
        c.paint.Flood(15, 15);  // pixel (1, 1): near the canvas's corner, the maze's first cell
        benchmark::DoNotOptimize(image.constBits());
    }
    if (fromArgb32(image.pixel(1, 1)) != Fills[k]) state.SkipWithError("the fill did not happen");
    report(state, region * std::int64_t(state.iterations()));
}

void plainFill(benchmark::State& state, bool maze) {
    Canvas c(maze);
    QImage& image = c.surface.persistentImageForWriting();
    std::int64_t pixels = 0;
    int k = 1;  // the first run fills with Fills[0]
    for (auto _ : state) pixels += queueFill(image, 1, 1, toArgb32(Fills[k ^= 1]));
    report(state, pixels);
}

void BM_SpanFill_EmptyCanvas(benchmark::State& state) { spanFill(state, false); }
void BM_QueueFill_EmptyCanvas(benchmark::State& state) { plainFill(state, false); }
void BM_SpanFill_Maze(benchmark::State& state) { spanFill(state, true); }
void BM_QueueFill_Maze(benchmark::State& state) { plainFill(state, true); }

}  // namespace

BENCHMARK(BM_SpanFill_EmptyCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueFill_EmptyCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpanFill_Maze)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueFill_Maze)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return velpo::bench::runBenchmarks(argc, argv);
}
