// A switch press to the frame on the screen, with the real clock and event loop: from the key
// event to the end of the paint that shows its effect, in the running program in mode 4:
// - BM_PressMainMenu: an arrow moves the highlight of the main menu;
// - BM_PressEnvironment: an arrow moves the highlight of the drawing environment;
// - BM_PressCommitLine: Enter on "commit" stores a line being drawn and the canvas shows it
//   (the drawing holds this one line: it is emptied before each press).
// The time column is the program's mean; each prints the median (press_ms) beside the median
// of a bare widget's update measured the same way in the same run (bare_ms: a press event to a
// full-screen window whose handler hides one child and shows the next); the goal is a median
// within one frame, 16 ms. `make bench` runs it on a 1024 x 768 screen and again on a 3840 x 2160
// one (VELPO_BENCH_SCREEN), where every window, the bare one too, is drawn at 2.8125.
#include "BenchProgram.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/UndoSnapshots.h"
#include "frame/MenuGenerale.h"
#include "platform/Controls.h"
#include "platform/PictureSurface.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>

using namespace velpo;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Sees every event: once armed, it notes the moment the paint of a target widget has ended.
class FrameTimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override {
        const bool handled = QApplication::notify(receiver, e);
        if (armed_ && e->type() == QEvent::Paint && isTarget_(receiver)) {
            doneAt_ = SteadyClock::now();
            armed_ = false;
        }
        return handled;
    }
    // Sends a key (send) and runs the event loop until a target has been painted; the
    // milliseconds from the key to the end of that paint, or -1 after a second without it.
    double pressToPaint(const std::function<void()>& send, std::function<bool(QObject*)> isTarget) {
        isTarget_ = std::move(isTarget);
        armed_ = true;
        const auto t0 = SteadyClock::now();
        send();
        QElapsedTimer deadline;
        deadline.start();
        QTimer wake;  // so that the wait below never outlasts the deadline
        wake.start(10);
        while (armed_ && deadline.elapsed() < 1000) processEvents(QEventLoop::WaitForMoreEvents);
        if (armed_) {
            armed_ = false;
            return -1;
        }
        return std::chrono::duration<double, std::milli>(doneAt_ - t0).count();
    }

private:
    bool armed_ = false;
    SteadyClock::time_point doneAt_;
    std::function<bool(QObject*)> isTarget_;
};

FrameTimingApplication& app() { return *static_cast<FrameTimingApplication*>(QCoreApplication::instance()); }

// The bare reference: a full-screen window of ten green frames, one shown at a time; a key hides
// it and shows the next.
class BareWindow : public QWidget {
public:
    BareWindow() {
        setAutoFillBackground(true);
        setPalette(QPalette(Qt::lightGray));
        for (int i = 0; i < 10; ++i) {
            auto* f = new QWidget(this);
            f->setAutoFillBackground(true);
            f->setPalette(QPalette(Qt::green));
            f->setGeometry(20 + 95 * i, 20, 90, 90);
            f->hide();
            frames.push_back(f);
        }
        frames[0]->show();
        setFocusPolicy(Qt::StrongFocus);
    }
    std::vector<QWidget*> frames;
    int at = 0;

    // The program's windows take every key while they are open, so the bare window's "key" is
    // an event of its own, sent and handled the same way.
    static constexpr QEvent::Type Press = QEvent::Type(QEvent::User + 1);

protected:
    bool event(QEvent* e) override {
        if (e->type() != Press) return QWidget::event(e);
        frames[std::size_t(at)]->hide();
        at = (at + 1) % int(frames.size());
        frames[std::size_t(at)]->show();
        return true;
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

bool isHighlight(QObject* o) { return dynamic_cast<HighlightFrame*>(o) != nullptr; }

// In every iteration, after prepare: the key to the program's window on top, then a press to
// the bare window (shown beside it: offscreen, every window paints).
void measure(benchmark::State& state, int key, const std::function<bool(QObject*)>& isTarget,
             const std::function<void()>& prepare) {
    BareWindow bare;
    bare.showFullScreen();
    QCoreApplication::processEvents();
    std::vector<double> program, reference;
    for (auto _ : state) {
        prepare();
        QCoreApplication::processEvents();
        const double p = app().pressToPaint([key] { bench::press(key); }, isTarget);
        QCoreApplication::processEvents();  // what the press left to do is not the bare window's
        const double b = app().pressToPaint(
            [&bare] {
                QEvent e(BareWindow::Press);
                QCoreApplication::sendEvent(&bare, &e);
            },
            [&bare](QObject* o) { return o == bare.frames[std::size_t(bare.at)]; });
        if (p < 0 || b < 0) {
            state.SkipWithError("no paint within a second of the key");
            break;
        }
        state.SetIterationTime(p / 1000);
        program.push_back(p);
        reference.push_back(b);
    }
    state.counters["press_ms"] = median(program);
    state.counters["bare_ms"] = median(reference);
}

constexpr int Presses = 200;

void BM_PressMainMenu(benchmark::State& state) {
    bench::Program program;
    program.start();
    S.OperatingMode = 4;
    measure(state, Qt::Key_Right, isHighlight, [] {});
}

void BM_PressEnvironment(benchmark::State& state) {
    bench::Program program;
    bench::openEnvironment(program);
    measure(state, Qt::Key_Right, isHighlight, [] {});
}

void BM_PressCommitLine(benchmark::State& state) {
    bench::Program program;
    AmbienteDisegno* env = bench::openEnvironment(program);
    const PictureSurface* canvas = env->canvas();
    int committed = 0;
    measure(state, Qt::Key_Return, [canvas](QObject* o) { return o == canvas; }, [env, &committed] {
        committed += S.ActionCount;
        S.ActionCount = 0;
        DiscardUndoSnapshots();
        env->TastoDisegno_Click(101);  // a line
        env->scanState().ScanPosition = 117;  // on "commit", the default button
        env->HighlightCurrentButton();
    });
    committed += S.ActionCount;
    if (committed != int(state.iterations())) state.SkipWithError("a press did not commit its line");
}

BENCHMARK(BM_PressMainMenu)->Iterations(Presses)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressEnvironment)->Iterations(Presses)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressCommitLine)->Iterations(Presses)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return velpo::bench::programBenchmarkMain<FrameTimingApplication>(argc, argv); }
