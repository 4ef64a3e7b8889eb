// Memory over long use: 10,000 switch presses at random in mode 4 (the four arrows and Enter),
// through every window the keys reach, the program started again whenever Esci ends it (the
// settings screen, worked by an assistant with the mouse, is closed as the assistant would).
// The resident size is printed every 1,000 presses (rss_NNNNN, in MB). It rises and falls with
// the windows open at the moment; slope_mb_per_1000 is the trend from 2,000 presses on, once the
// first windows have been opened (least squares): flat is near 0.
#include "BenchProgram.h"
#include "frame/ConfigurazioniGenerali.h"
#include "platform/Clock.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <map>
#include <set>

using namespace velpo;

namespace {

constexpr int Presses = 10000;
constexpr int SampleEvery = 1000;

class Monkey {
public:
    Monkey(bench::Program& program, TestClock& clock, quint32 seed) : program_(program), clock_(clock), rng_(seed) {}

    void run() {
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(0, [this] { step(); });
        loop.exec();
    }
    std::map<int, double> rss;  // presses -> MB
    std::set<QString> windows;
    int starts = 0;

private:
    void step() {
        if (done_ == Presses) {
            // Close what is still open modally, so that the outer loop can end.
            for (Form* f : Form::loadedForms())
                if (f->isModal()) f->unload();
            loop_->exit(0);
            return;
        }
        // The next step is queued first, so that it runs inside any modal loop this one opens.
        QTimer::singleShot(0, [this] { step(); });
        if (program_.ended || !Form::topForm()) {
            program_.start();
            ++starts;
            bench::press(Qt::Key_F12);  // mode 4
            return;
        }
        windows.insert(QString::fromLatin1(Form::topForm()->metaObject()->className()));
        if (auto* settings = qobject_cast<ConfigurazioniGenerali*>(Form::topForm())) {
            runEntryPoint([settings] { settings->Click(2); });
            return;
        }
        static const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return};
        bench::press(keys[rng_.bounded(int(std::size(keys)))]);
        runEntryPoint([this] { clock_.advance(100); });
        if (++done_ % SampleEvery == 0) rss[done_] = bench::residentMegabytes();
    }

    bench::Program& program_;
    TestClock& clock_;
    QRandomGenerator rng_;
    QEventLoop* loop_ = nullptr;
    int done_ = 0;
};

// Least-squares slope of the samples from `from` presses on, in MB per 1,000 presses.
double slopePerThousand(const std::map<int, double>& samples, int from) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [presses, mb] : samples) {
        if (presses < from) continue;
        const double x = presses / 1000.0;
        n += 1, sx += x, sy += mb, sxx += x * x, sxy += x * mb;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

void BM_ResidentSizeOverRandomPresses(benchmark::State& state) {
    TestClock clock(5000);
    setClock(&clock);
    for (auto _ : state) {
        bench::Program program;
        Monkey monkey(program, clock, 20261214u);
        monkey.run();
        for (const auto& [presses, mb] : monkey.rss)
            state.counters[QStringLiteral("rss_%1").arg(presses, 5, 10, QLatin1Char('0')).toStdString()] = mb;
        state.counters["slope_mb_per_1000"] = slopePerThousand(monkey.rss, 2 * SampleEvery);
        state.counters["windows"] = double(monkey.windows.size());
    }
    setClock(nullptr);
}

BENCHMARK(BM_ResidentSizeOverRandomPresses)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return velpo::bench::programBenchmarkMain(argc, argv); }
