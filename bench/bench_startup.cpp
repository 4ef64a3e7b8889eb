// Start-up: from the exec of build/app/velpo to the paint of the first highlight of the scanning
// main menu, on a display of its own (Xvfb, 1024 x 768 at 96 dpi) and a fresh installation root
// for every run, beside two references measured the same way (from their exec to the end of their
// first paint): a bare full-screen Qt window, and the same window shown once it has opened one
// database of the installation with its password (one key derivation of the databases' format).
// The program starts twice in each run: with the factor fitted to the screen (velpo_ms, the
// default), and with it fixed by --scale 1 (velpo_fixed_ms), which reads nothing of the screen
// before the application connects to it; auto-fixed_ms is the difference of their medians (the
// goal: within 10 ms).
// Thirty runs of each, taken in turn; the figures are the medians, and velpo/bare and
// velpo/bare_open are their ratios (the goal: velpo within 1.3x of bare_open). The program
// reports the moment of its first highlight only when its logging category velpo.firsthighlight
// is on (QT_LOGGING_RULES); every moment is read on the monotonic clock that this process reads
// before the exec. db_open_ms is
// the median time of one database opening with its password in this process, most of it its key
// derivation.
#include "frame/Installation.h"
#include "platform/Database.h"
#include "BenchRun.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <X11/Xlib.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
constexpr int Runs = 30;
constexpr int DeadlineMs = 20000;
constexpr int InstallDeadlineMs = 60000;
const char* const Marker = "velpo-first-highlight ";

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// The bare reference: one full-screen window that reports the end of its first paint.
class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        static bool traced = false;
        if (!traced) {
            traced = true;
            std::fprintf(stderr, "%s%lld\n", Marker, nowNs());
            std::fflush(stderr);
        }
    }
};

// The configuration database of the installation root root, and its password.
struct DatabaseFile {
    QString path, password;
};
DatabaseFile configDatabase(const QString& root) {
    const velpo::InstallationSettings settings = velpo::readInstallationSettings(root);
    return {root + QString::fromUtf8(velpo::SystemFolderName) + '/' + settings.configDatabaseFile, settings.password};
}

// withOpening: the window is shown once the configuration database of $VELPO_ROOT has opened.
int runBareWindow(int argc, char** argv, bool withOpening) {
    QApplication app(argc, argv);
    if (withOpening) {
        const DatabaseFile db = configDatabase(qEnvironmentVariable("VELPO_ROOT"));
        velpo::Database::open(db.path, db.password);
    }
    BareWindow w;
    w.showFullScreen();
    return app.exec();
}

struct Child {
    pid_t pid = -1;
    int out = -1;  // the read end of a pipe from the child
};

// Starts argv with the extra environment entries (which replace inherited ones of the same name);
// the child's standard error goes to a pipe whose read end is Child::out.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, bool quietStdout = true) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                          [&](const std::string& x) { return x.rfind(key, 0) == 0; });
        if (!replaced) envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& s : argCopy) args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    if (quietStdout) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    Child c;
    if (posix_spawn(&c.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

void stop(Child& c) {
    if (c.pid > 0) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
    }
    if (c.out >= 0) close(c.out);
    c = {};
}

// Waits for the child to end, reading its output meanwhile; its exit status, or -1 when it has
// not ended within deadlineMs (it is then stopped) or did not start.
int waitForExit(Child& c, int deadlineMs) {
    int status = -1;
    const long long deadline = nowNs() + deadlineMs * 1000000LL;
    pollfd p{c.out, POLLIN, 0};
    while (c.pid > 0) {
        int s = 0;
        const pid_t r = waitpid(c.pid, &s, WNOHANG);
        if (r == c.pid) {
            status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
            c.pid = -1;
            break;
        }
        const long long left = (deadline - nowNs()) / 1000000;
        if (r < 0 || left <= 0) break;
        // Once the output has ended, poll only waits.
        if (poll(&p, 1, int(std::min(left, 10LL))) > 0) {
            char chunk[4096];
            if (read(c.out, chunk, sizeof chunk) <= 0) p.fd = -1;
        }
    }
    stop(c);
    return status;
}

// Reads the child's output until a line starting with `marker`; returns the number after it,
// or -1 at the deadline or at the end of the output.
long long readMarked(int fd, const char* marker) {
    std::string buffer;
    const long long deadline = nowNs() + DeadlineMs * 1000000LL;
    for (;;) {
        const size_t at = buffer.find(marker);
        if (at != std::string::npos) {
            const size_t end = buffer.find('\n', at);
            if (end != std::string::npos) return std::atoll(buffer.c_str() + at + std::strlen(marker));
        }
        const long long left = (deadline - nowNs()) / 1000000;
        if (left <= 0) return -1;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) return -1;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return -1;
        buffer.append(chunk, size_t(n));
    }
}

// A display of our own: Xvfb tells its number through -displayfd. While the runs go on, this
// process keeps a connection to it, as a desktop's own programs do: an X server that loses its
// last client resets itself, and the first connection after that waits for the reset (tens of
// milliseconds), so each start would otherwise pay for the end of the one before, and pay it in
// whichever of its connections came first.
struct VirtualDisplay {
    Child server;
    std::string name;
    Display* held = nullptr;
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                               "1024x768x24", "-dpi", "96", "-nolisten", "tcp"};
        std::vector<char*> args;
        std::vector<std::string> copy = argv;
        for (auto& s : copy) args.push_back(s.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawn(&server.pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            server.pid = -1;
            return false;
        }
        server.out = fds[0];
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char ch;
        const long long deadline = nowNs() + DeadlineMs * 1000000LL;
        for (long long left = DeadlineMs; left > 0; left = (deadline - nowNs()) / 1000000) {
            if (poll(&p, 1, int(left)) <= 0 || read(fds[0], &ch, 1) != 1 || ch == '\n') break;
            number += ch;
        }
        name = ":" + number;
        if (number.empty()) return false;
        held = XOpenDisplay(name.c_str());
        return held != nullptr;
    }
    ~VirtualDisplay() {
        if (held) XCloseDisplay(held);
        stop(server);
    }
};

// Milliseconds from the exec to the marker, or -1.
double timeToMarker(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const long long t0 = nowNs();
    Child c = spawn(argv, env);
    const long long t1 = c.pid > 0 ? readMarked(c.out, Marker) : -1;
    stop(c);
    return t1 < 0 ? -1 : double(t1 - t0) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

std::string selfPath() { return fs::read_symlink("/proc/self/exe").string(); }

void BM_StartupOverBareWindow(benchmark::State& state) {
    VirtualDisplay display;
    if (!display.start()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("velpo-bench-startup-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path templateRoot = dir / "template";
    {
        Child install = spawn({VELPO_BINARY, "--install"},
                              {"VELPO_ROOT=" + templateRoot.string(), "QT_QPA_PLATFORM=offscreen"});
        if (waitForExit(install, InstallDeadlineMs) != 0) {
            state.SkipWithError("the installation failed or did not end within its deadline");
            fs::remove_all(dir);
            return;
        }
    }
    const std::vector<std::string> displayEnv = {"DISPLAY=" + display.name, "QT_QPA_PLATFORM=xcb",
                                                 "WAYLAND_DISPLAY="};
    std::vector<double> velpo, velpoFixed, bare, bareOpen;
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run) {
            const fs::path root = dir / ("run" + std::to_string(run));
            std::vector<std::string> env = displayEnv;
            env.push_back("VELPO_ROOT=" + root.string());
            std::vector<std::string> velpoEnv = env;
            // The trace as a line of its own text on the standard error.
            velpoEnv.push_back("QT_LOGGING_RULES=velpo.firsthighlight.debug=true");
            velpoEnv.push_back("QT_MESSAGE_PATTERN=%{message}");
            velpoEnv.push_back("QT_FORCE_STDERR_LOGGING=1");
            // Each of the two starts of the program finds a fresh installation; they take turns
            // at going first.
            auto startVelpo = [&](const std::vector<std::string>& argv) {
                fs::remove_all(root);
                fs::copy(templateRoot, root, fs::copy_options::recursive);
                return timeToMarker(argv, velpoEnv);
            };
            double v = 0, vf = 0;
            if (run % 2 == 0) {
                v = startVelpo({VELPO_BINARY});
                vf = startVelpo({VELPO_BINARY, "--scale", "1"});
            } else {
                vf = startVelpo({VELPO_BINARY, "--scale", "1"});
                v = startVelpo({VELPO_BINARY});
            }
            const double b = timeToMarker({selfPath(), "--bare-window"}, displayEnv);
            const double bo = timeToMarker({selfPath(), "--bare-window-opening"}, env);
            fs::remove_all(root);
            if (v < 0 || vf < 0 || b < 0 || bo < 0) {
                state.SkipWithError("no first highlight (or first paint) within the deadline");
                break;
            }
            velpo.push_back(v);
            velpoFixed.push_back(vf);
            bare.push_back(b);
            bareOpen.push_back(bo);
        }
    }
    // One database opening, most of it its key derivation, in this process.
    std::vector<double> opening;
    {
        const DatabaseFile db = configDatabase(QString::fromStdString(templateRoot.string()));
        for (int run = 0; run < Runs; ++run) {
            const long long t0 = nowNs();
            velpo::Database::open(db.path, db.password);
            opening.push_back(double(nowNs() - t0) / 1e6);
        }
    }
    fs::remove_all(dir);
    if (velpo.empty()) return;
    const double v = median(velpo), b = median(bare), bo = median(bareOpen);
    state.counters["velpo_ms"] = v;
    state.counters["velpo_fixed_ms"] = median(velpoFixed);
    state.counters["auto-fixed_ms"] = v - median(velpoFixed);
    state.counters["bare_ms"] = b;
    state.counters["bare_open_ms"] = bo;
    state.counters["velpo/bare"] = v / b;
    state.counters["velpo/bare_open"] = v / bo;
    state.counters["db_open_ms"] = median(opening);
}

BENCHMARK(BM_StartupOverBareWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return runBareWindow(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], "--bare-window-opening") == 0) return runBareWindow(argc, argv, true);
    return velpo::bench::runBenchmarks(argc, argv);
}
