// Memory over long use on a real X server: random presses in mode 4 of the keys a user has (the
// four arrows, Enter, Space and the quick keys F4 to F12), through every window the keys reach,
// the program started again whenever Esci ends it (the settings screen, worked by an assistant
// with the mouse, is closed as the assistant would). The program runs on the X platform of the
// toolkit, on an Xvfb display of its own (1024 x 768 at 96 dpi, or the size VELPO_BENCH_SCREEN
// gives, the program drawn at the factor that fits it): the bench starts itself again under
// xvfb-run, also when `make bench` asks for the offscreen platform.
//
// The resident size is printed every 1,000 presses (rss_NNNNN, in MB). It rises and falls with
// the windows open at the moment; slope_mb_per_1000 is its trend (least squares) over the last
// three quarters of the run (the last 30,000 of 40,000 presses) beside the goal
// (goal_mb_per_1000); all_windows_at is the press at which the last of the windows reached first
// came on top, heap_mb the heap in use at the end. VELPO_BENCH_PRESSES sets another number of
// presses than 40,000. `make bench` runs it on 1024 x 768 and again on 3840 x 2160.
//
// A first run, before any other window has been opened, opens the font panel and its lists from
// the settings panel and prints the resident size they take above that of the environment, while
// open and once closed.
//
// Both play their steps (a press, an action on the font panel) one at a time: each runs once the
// one before has returned, or in the loop of a modal window that one opened. A run that cannot go
// on (a page down that moves the font list no further, a thousand steps without a press) ends
// with an error instead of going round for good.
#include "BenchProgram.h"
#include "archive/QuadroMostraLista.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/State.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velpo;

namespace {

template <class T>
T* findLoaded() {
    for (Form* f : Form::loadedForms())
        if (auto* t = qobject_cast<T*>(f); t && !t->isUnloaded()) return t;
    return nullptr;
}

// A modal box of the toolkit (the system message box), if one is open.
QWidget* toolkitModalBox() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && !qobject_cast<Form*>(modal) ? modal : nullptr;
}

// A modal window on show: one of ours whose modal loop runs, or a box of the toolkit.
bool modalWindowOpen() {
    for (Form* f : Form::loadedForms())
        if (f->isModal() && !f->isUnloaded()) return true;
    return toolkitModalBox() != nullptr;
}

int loopLevel() { return QThread::currentThread()->loopLevel(); }

// Plays steps from the event loop, one at a time: a step runs once the one before it has
// returned, or inside a modal window that an earlier step opened and that is still open (the
// step after one that opens a modal window runs in that window's loop). A step that lets events
// run (processEvents) never runs the next one inside it: that one waits until it has returned.
// When the steps are over, or one has failed, the windows left open are closed round after round
// (ours, and a box of the toolkit) until the player's own loop is the only one left.
class Player {
public:
    // play runs one step; it returns false when there is none left.
    void run(std::function<bool()> play) {
        play_ = std::move(play);
        QEventLoop loop;
        loop_ = &loop;
        baseLevel_ = loopLevel() + 1;
        QTimer::singleShot(0, loop_, [this] { next(); });
        loop.exec();
        loop_ = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Ends the run after the step that calls it: no further step runs.
    void fail(const QString& why) {
        if (failure_.isEmpty()) failure_ = why;
        ending_ = true;
    }
    bool failed() const { return !failure_.isEmpty(); }
    const QString& failure() const { return failure_; }

private:
    // Event-loop turns without a step or a window closed, beyond which the run cannot go on.
    static constexpr int MaxIdleTurns = 10000;
    static constexpr int MaxClosingRounds = 100;

    void queueNext() {
        QTimer::singleShot(0, loop_, [this] { next(); });
    }
    [[noreturn]] static void cannotGoOn(const char* why) {
        std::fflush(stdout);
        std::fprintf(stderr, "bench_memory: %s\n", why);
        std::fflush(stderr);
        std::_Exit(1);
    }
    void next() {
        const int level = loopLevel();
        if (!running_.empty() && level <= running_.back()) {
            // Inside a step that lets events run: the next step waits until it has returned, or
            // until a modal window that the step opens afterwards runs its loop.
            QTimer::singleShot(1, loop_, [this] { next(); });
            return;
        }
        if (level > baseLevel_ && !modalWindowOpen()) {
            // The loops of windows already closed are on their way out: wait for them to return.
            if (++idleTurns_ > MaxIdleTurns) cannotGoOn("an event loop above the steps does not end");
            return queueNext();
        }
        idleTurns_ = 0;
        if (ending_) return closeWhatIsLeft();
        // Queued before the step runs, so that it runs inside any modal window the step opens.
        queueNext();
        running_.push_back(level);
        if (!play_()) ending_ = true;
        running_.pop_back();
    }
    void closeWhatIsLeft() {
        std::vector<QWidget*> open;
        for (Form* f : Form::loadedForms())
            if (f->isModal() && !f->isUnloaded()) open.push_back(f);
        if (QWidget* box = toolkitModalBox()) open.push_back(box);
        if (open.empty() && loopLevel() == baseLevel_) return loop_->exit(0);
        if (++closingRounds_ > MaxClosingRounds) cannotGoOn("the windows left open at the end do not close");
        for (QWidget* w : open) {
            if (auto* f = qobject_cast<Form*>(w)) f->unload();
            else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        }
        // Their loops end first; the check runs again from the loop beneath.
        queueNext();
    }

    std::function<bool()> play_;
    QEventLoop* loop_ = nullptr;
    int baseLevel_ = 0;
    std::vector<int> running_;  // the loop level of each step on the stack, innermost last
    bool ending_ = false;
    int idleTurns_ = 0;
    int closingRounds_ = 0;
    QString failure_;
};

constexpr int DefaultPresses = 40000;
constexpr int SampleEvery = 1000;
constexpr int QuickEvery = 50;
constexpr double GoalPerThousand = 0.2;

int pressCount() {
    const int n = qEnvironmentVariableIntValue("VELPO_BENCH_PRESSES");
    return n >= 4 * SampleEvery ? n : DefaultPresses;
}

class Monkey {
public:
    Monkey(bench::Program& program, TestClock& clock, quint32 seed, int presses)
        : program_(program), clock_(clock), rng_(seed), presses_(presses) {}

    void run() {
        player_.run([this] { return step(); });
    }
    std::map<int, double> rss;  // presses -> MB
    std::set<QString> windows;
    int lastNewWindowAt = 0;  // presses when the last window first came on top
    int starts = 0;
    const Player& player() const { return player_; }

private:
    // Steps in a row without a press (the program started again, the settings screen closed)
    // beyond which the presses cannot go on.
    static constexpr int MaxStepsWithoutPress = 1000;

    bool step() {
        if (done_ == presses_) return false;
        if (++withoutPress_ > MaxStepsWithoutPress) {
            player_.fail(QStringLiteral("%1 steps in a row without a press, after %2 presses (the program does not start "
                                        "again, or the settings screen does not close)")
                             .arg(MaxStepsWithoutPress)
                             .arg(done_));
            return false;
        }
        if (program_.ended || !Form::topForm()) {
            program_.start();
            ++starts;
            bench::press(Qt::Key_F12);  // mode 4
            return true;
        }
        if (windows.insert(QString::fromLatin1(Form::topForm()->metaObject()->className())).second)
            lastNewWindowAt = done_;
        if (auto* settings = qobject_cast<ConfigurazioniGenerali*>(Form::topForm())) {
            runEntryPoint([settings] { settings->Click(2); });
            return true;
        }
        withoutPress_ = 0;
        // One press in fifty is a quick key (only the main menu takes them), so that every mode is
        // also tried in the windows without quick keys; the user goes back to mode 4 from the
        // main menu. In the scanning modes the arrows mean nothing: the presses are the switches.
        static const int switches[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Space};
        static const int quick[] = {Qt::Key_F4, Qt::Key_F5,  Qt::Key_F6,  Qt::Key_F7, Qt::Key_F8,
                                    Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12};
        const bool scanning = S.OperatingMode == 1 || S.OperatingMode == 2;
        if (S.OperatingMode != 4 && qobject_cast<MenuGenerale*>(Form::topForm()) && rng_.bounded(2) == 0)
            bench::press(Qt::Key_F12);  // back to the user's own mode
        else if (rng_.bounded(QuickEvery) == 0)
            bench::press(quick[rng_.bounded(int(std::size(quick)))]);
        else if (scanning)
            bench::press(switches[4 + rng_.bounded(2)]);
        else
            bench::press(switches[rng_.bounded(int(std::size(switches)))]);
        // In the scanning modes each press meets the next highlight.
        const std::uint32_t wait = scanning ? std::uint32_t(std::max(100, int(S.ScanLatencyMs))) : 100;
        runEntryPoint([this, wait] { clock_.advance(wait); });
        if (++done_ % SampleEvery == 0) rss[done_] = bench::residentMegabytes();
        return true;
    }

    bench::Program& program_;
    TestClock& clock_;
    QRandomGenerator rng_;
    int presses_;
    Player player_;
    int done_ = 0;
    int withoutPress_ = 0;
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
    const int presses = pressCount();
    for (auto _ : state) {
        bench::Program program;
        Monkey monkey(program, clock, 20261214u, presses);
        monkey.run();
        if (monkey.player().failed()) {
            state.SkipWithError(monkey.player().failure().toStdString().c_str());
            break;
        }
        for (const auto& [done, mb] : monkey.rss)
            state.counters[QStringLiteral("rss_%1").arg(done, 5, 10, QLatin1Char('0')).toStdString()] = mb;
        state.counters["slope_mb_per_1000"] = slopePerThousand(monkey.rss, presses / 4);
        state.counters["goal_mb_per_1000"] = GoalPerThousand;
        state.counters["windows"] = double(monkey.windows.size());
        state.counters["starts"] = monkey.starts;
        state.counters["all_windows_at"] = monkey.lastNewWindowAt;
    }
    state.counters["heap_mb"] = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
    setClock(nullptr);
}

// Steps played one by one by a Player.
class Steps : public Player {
public:
    Steps& then(std::function<void()> f) {
        steps_.push_back(std::move(f));
        return *this;
    }
    void run() {
        Player::run([this] {
            if (steps_.empty()) return false;
            const auto step = std::move(steps_.front());
            steps_.pop_front();
            runEntryPoint(step);
            return true;
        });
    }
    // The window of type T that is open; when there is none, the run fails and names it.
    template <class T>
    T* need(const char* what) {
        T* form = findLoaded<T>();
        if (!form) fail(QStringLiteral("%1 is not open").arg(QLatin1String(what)));
        return form;
    }

private:
    std::deque<std::function<void()>> steps_;
};

// The font panel and its two lists, opened from the settings panel over the environment as a
// user opens them, each list ten times and the font list paged through to its end: the
// resident size above that of the environment alone while the panel is open (at its highest)
// and once every panel is closed again. A page down that moves the list no further ends the run
// with an error.
void BM_FontPanelLists(benchmark::State& state) {
    TestClock clock(5000);
    setClock(&clock);
    for (auto _ : state) {
        bench::Program program;
        bench::openEnvironment(program);
        // Until the window on top is on show and painted: the X server exposes it a little later.
        auto settle = [] {
            QElapsedTimer t;
            t.start();
            auto exposed = [] {
                Form* top = Form::topForm();
                return !top || (top->windowHandle() && top->windowHandle()->isExposed());
            };
            while (!exposed() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        };
        settle();
        const double alone = bench::residentMegabytes();
        double open = alone;
        auto measure = [&] {
            settle();
            open = std::max(open, bench::residentMegabytes());
        };
        Steps steps;
        steps.then([] { ShowSettingsPanel(); });
        steps.then([&] {
            if (auto* settings = steps.need<QuadroSettaggi>("the settings panel")) settings->Click(QuadroSettaggi::FontButton);
        });
        for (int i = 0; i < 10; ++i) {
            steps.then([&] {
                if (auto* panel = steps.need<QuadroSettaggiFont>("the font panel")) panel->Click(QuadroSettaggiFont::FontButton);
            });
            steps.then([&] {
                const QPointer<QuadroMostraLista> list = steps.need<QuadroMostraLista>("the font list");
                if (!list) return;
                while (list->firstShownRow() + QuadroMostraLista::RowsShown <= S.ListRowCount) {
                    measure();
                    const int before = list->firstShownRow();
                    for (int k = 0; k < QuadroMostraLista::RowsShown && list; ++k) list->Click(QuadroMostraLista::DownButton);
                    if (!list || list->isUnloaded())
                        return steps.fail(QStringLiteral("the font list closed while it was paged"));
                    if (list->firstShownRow() == before)
                        return steps.fail(QStringLiteral("a page down left the font list at row %1 of %2")
                                              .arg(before)
                                              .arg(S.ListRowCount));
                }
                measure();
                list->Click(QuadroMostraLista::ExitButton);
            });
            steps.then([&] {
                if (auto* panel = steps.need<QuadroSettaggiFont>("the font panel")) panel->Click(QuadroSettaggiFont::SizeButton);
            });
            steps.then([&] {
                measure();
                if (auto* list = steps.need<QuadroMostraLista>("the size list")) list->Click(QuadroMostraLista::ExitButton);
            });
        }
        steps.then([&] {
            if (auto* panel = steps.need<QuadroSettaggiFont>("the font panel")) panel->Click(QuadroSettaggiFont::CloseButton);
        });
        steps.then([&] {
            if (auto* settings = steps.need<QuadroSettaggi>("the settings panel")) settings->Click(QuadroSettaggi::CloseButton);
        });
        steps.run();
        if (steps.failed()) {
            state.SkipWithError(steps.failure().toStdString().c_str());
            break;
        }
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        state.counters["env_mb"] = alone;
        state.counters["open_mb"] = open - alone;
        state.counters["closed_mb"] = bench::residentMegabytes() - alone;
        state.counters["fonts"] = double(QFontDatabase::families().size());
    }
    setClock(nullptr);
}

BENCHMARK(BM_FontPanelLists)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ResidentSizeOverRandomPresses)->Iterations(1)->Unit(benchmark::kSecond);

// Runs this program again on a display of its own, on the X platform.
int againOnXvfb(char** argv) {
    qputenv("VELPO_BENCH_ON_XVFB", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    const QSize size = bench::benchScreen();
    std::string server =
        "-screen 0 " + std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24 -dpi 96 -nolisten tcp";
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               server.data()};
    // Resolved now: under xvfb-run, /proc/self/exe would name the shell.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    args.push_back(self.data());
    for (char** a = argv + 1; *a; ++a) args.push_back(*a);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "bench_memory: cannot run xvfb-run: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("VELPO_BENCH_ON_XVFB")) return againOnXvfb(argv);
    return velpo::bench::programBenchmarkMain(argc, argv);
}
