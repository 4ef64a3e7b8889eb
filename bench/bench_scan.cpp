// CPU used while the main menu scans at a 500 ms pace, as a percentage of one core, beside an
// idle Qt event loop measured the same way. A polling dwell would use a whole core.
#include "frame/MenuGenerale.h"
#include "frame/Resources.h"
#include "frame/State.h"
#include "platform/Form.h"
#include "BenchRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms` of real time and returns the CPU share of one core, in percent.
double runLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const double before = cpuSeconds();
    loop.exec();
    return (cpuSeconds() - before) * 100.0 * 1000.0 / ms;
}

const int Seconds = 10;

void BM_IdleEventLoop(benchmark::State& state) {
    for (auto _ : state) state.counters["cpu_percent_of_core"] = runLoopFor(Seconds * 1000);
}

void BM_MainMenuScanning500ms(benchmark::State& state) {
    velpo::S.OperatingMode = 1;
    velpo::S.SelectKey = 1;
    velpo::S.ScanKey = 2;
    velpo::S.ScanInversionMode = 1;
    velpo::S.ScanLatencyMs = 500;
    auto* menu = new velpo::MenuGenerale;
    menu->AttivaMenùGenerale();
    menu->showFullScreenFixed();
    for (auto _ : state) state.counters["cpu_percent_of_core"] = runLoopFor(Seconds * 1000);
    menu->unload();
}

BENCHMARK(BM_IdleEventLoop)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MainMenuScanning500ms)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velpo::initResources();
    return velpo::bench::runBenchmarks(argc, argv);
}
