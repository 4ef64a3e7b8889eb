/*
 * Drives the application under test on a private Xvfb server so that end-to-end tests can check it
 * from outside. ChildProcess starts each external program in its own process group and kills that
 * group when it is stopped or found dead. VirtualScreen starts the server and, optionally, a
 * window manager with a bottom panel, then injects keys through XTest and reads windows, focus and
 * pixels back. Installation runs the binary's own install step into a temporary folder and reads
 * or changes its databases. The frame layouts and ScanView turn twip positions into screen points
 * and report which frame carries a pure green top-left corner.
 */
#include "e2e/Harness.h"

#include "archive/Schema.h"
#include "platform/Error.h"
#include "platform/Twips.h"

#include <QDir>
#include <QFile>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The child reads the parent's variables from here, then points it at the merged list just before
// execvp so that the program receives them.
extern char** environ;

#ifndef VELPO_QT_PRINTING
#error "the test sources are compiled with support/QtPrinting.h included first (tests/CMakeLists.txt)"
#endif

namespace velpo::e2e {

namespace {
using Clock = std::chrono::steady_clock;
// Sleep between two checks in waitFor.
constexpr milliseconds PollPause{15};
// Shortest gap tap leaves between a key's release and its next press.
constexpr milliseconds MinKeyGap{25};

// Windows may vanish between listing and reading them: such errors are expected and ignored.
int ignoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

// Checks ready before the clock, so it runs at least once even with a zero deadline, and a
// condition met at the deadline still counts.
bool waitFor(const std::function<bool()>& ready, milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (ready()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(PollPause);
    }
}

// ---------------------------------------------------------------------------------------------

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const std::string& logFile, int keepFd) {
    // Merges the inherited environment with env, where env wins on duplicate names; entries with
    // no '=' are dropped, and the map sorts the result by name.
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const auto eq = kv.find('=');
        if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env) all[k] = v;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : all) envStrings.push_back(k + "=" + v);
    // These pointers point into envStrings and argvCopy, which stay alive through fork; the child
    // only reads its own copies of them.
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (auto& s : argvCopy) args.push_back(s.data());
    args.push_back(nullptr);

    // Read before fork so that the child can tell whether its parent died before the death signal
    // was armed.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Its own group lets a single kill(-pid) also reach any processes the program starts.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that exited before prctl will send no death signal, so the child gives up here.
        if (getppid() != parent) _exit(127);
        // If the log cannot be opened, stdout and stderr stay those of the test.
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        // Clears close-on-exec so that this one descriptor survives execvp; VirtualScreen passes
        // the pipe end Xvfb writes its display number to.
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        environ = envp.data();
        // execvp searches PATH; exit code 127 reports any failure to start.
        execvp(args[0], args.data());
        _exit(127);
    }
    setpgid(pid_, pid_);  // also from here, so that the group exists before anyone kills it
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::running() {
    // Once status_ is set the child is reaped and its number is not waited on again.
    if (status_) return false;
    int st = 0;
    const pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
        status_ = st;
        kill(-pid_, SIGKILL);  // anything the child left in its group
        return false;
    }
    // Zero means still running; an error from waitpid also reports not running but leaves status_
    // empty.
    return r == 0;
}

// Returns the raw wait status, to be decoded with WIFEXITED and the like, or nothing if the child
// still runs at the deadline.
std::optional<int> ChildProcess::waitExit(milliseconds deadline) {
    waitFor([this] { return !running(); }, deadline);
    return status_;
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    if (!status_) {
        // A child already reaped had its group killed then; its number may be another's now.
        kill(-pid_, SIGKILL);
        int st = 0;
        // Blocks until the killed child is reaped, retrying when a signal interrupts the wait.
        while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
        status_ = st;
    }
    // Makes later calls, the destructor's included, do nothing.
    pid_ = -1;
}

// ---------------------------------------------------------------------------------------------

VirtualScreen::VirtualScreen(const std::string& logFile, QSize size) {
    // Both ends are close-on-exec; only the write end is opened up again in the child through
    // keepFd.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // -displayfd: the server picks a free display and writes its number when it is ready.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24", "-dpi",
                                 "96", "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::string>{}, logFile, fds[1]);
    // With the parent's copy closed, a server that exits gives end of file instead of a read that
    // waits.
    close(fds[1]);
    std::string number;
    const auto end = Clock::now() + Deadline;
    // Reads one byte at a time until newline, end of file or Deadline; a server writing "1\n"
    // gives number "1" and display ":1".
    while (Clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        // The 100 ms poll keeps the deadline checked even while the server writes nothing.
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start (see " + logFile + ")");
    display_ = ":" + number;
    // Installed before opening the display, for every display of this process.
    XSetErrorHandler(ignoreXError);
    dpy_ = XOpenDisplay(display_.c_str());
    if (!dpy_) throw std::runtime_error("cannot open display " + display_);
    int ev = 0, er = 0, major = 0, minor = 0;
    // tap fakes keys through XTest, so a server without it cannot be used.
    if (!XTestQueryExtension(dpy_, &ev, &er, &major, &minor)) throw std::runtime_error("no XTest on " + display_);
    XWindowAttributes ra{};
    XGetWindowAttributes(dpy_, DefaultRootWindow(dpy_), &ra);
    // The size is read back from the root window rather than taken from the request.
    size_ = QSize(ra.width, ra.height);
}

// The manager goes first and the server last, so neither this connection nor the manager outlives
// the server.
VirtualScreen::~VirtualScreen() {
    manager_.reset();
    if (dpy_) XCloseDisplay(dpy_);
    server_.reset();
}

void VirtualScreen::startWindowManager(const std::string& program, const std::string& logFile) {
    manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{program},
                                              std::map<std::string, std::string>{{"DISPLAY", display_}}, logFile);
    // A manager that manages the screen names itself through a window of its own on the root.
    const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
    // A manager that has exited never counts as managing, so this waits out the deadline and
    // throws.
    const bool managing = waitFor([&] {
        if (!manager_->running()) return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for one window id; only exactly one returned item counts.
        const bool found = XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &count, &after, &data) == Success &&
                           data && count == 1;
        if (data) XFree(data);
        return found;
    });
    if (!managing) throw std::runtime_error(program + " did not start managing " + display_ + " (see " + logFile + ")");
}

void VirtualScreen::reserveBottomPanel(int height) {
    const Window root = DefaultRootWindow(dpy_);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(dpy_, DefaultScreen(dpy_));
    // A screen of 1024 x 768 and a height of 40 put the panel at y 728, 1024 x 40, and the
    // expected work area below is 0, 0, 1024 x 728.
    const Window panel = XCreateWindow(dpy_, root, 0, size_.height() - height, unsigned(size_.width()),
                                       unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                                       &attributes);
    XStoreName(dpy_, panel, "panel");
    // It stands where it is made, along the bottom edge, not where the manager would place it.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = 0;
    hints.y = size_.height() - height;
    XSetWMNormalHints(dpy_, panel, &hints);
    // The dock type asks the manager to leave the panel undecorated and out of normal placement.
    const Atom dock = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom; then each side's start and end along its edge.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, size_.width() - 1};
    XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    // The same array's first four values serve managers that only read the older, four-value
    // property.
    XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(dpy_, panel);
    XFlush(dpy_);
    // Kept so that windows() leaves the panel out of its list.
    panel_ = panel;
    const QRect expected(0, 0, size_.width(), size_.height() - height);
    std::optional<QRect> seen;
    // A manager that is still setting itself up may drop the request to map the panel: the
    // request is made again while the panel is not on show.
    if (!waitFor([&] {
            XWindowAttributes a{};
            if (XGetWindowAttributes(dpy_, panel, &a) && a.map_state == IsUnmapped) {
                XMapWindow(dpy_, panel);
                XFlush(dpy_);
            }
            // The assignment keeps the last area read, which the error message reports.
            return (seen = workArea()) == expected;
        })) {
        std::string what = "none";
        if (seen)
            what = std::to_string(seen->x()) + ", " + std::to_string(seen->y()) + ", " + std::to_string(seen->width()) +
                   " x " + std::to_string(seen->height());
        throw std::runtime_error("the window manager did not take the panel's strip out of its work area (" + what +
                                 ")");
    }
}

std::optional<QRect> VirtualScreen::workArea() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<QRect> area;
    // With format 32 Xlib hands back each value as a long, hence the cast below; only the first
    // four values are read.
    if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
        const long* v = reinterpret_cast<const long*>(data);
        area = QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    }
    if (data) XFree(data);
    return area;
}

void VirtualScreen::tap(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    // Zero means the keyboard map has no key for this keysym.
    if (code == 0) throw std::runtime_error("no key code for keysym " + std::to_string(keysym));
    // Qt takes a press that comes within 10 ms of a release of the same key for the key's
    // auto-repeat, and the program drops the repeats of a switch held down. No person presses
    // a switch again so soon: the server holds such a press back (XTest's own delay) until
    // that much time has passed since the last release.
    const auto since = std::chrono::duration_cast<milliseconds>(Clock::now() - lastRelease_);
    // A release 10 ms ago gives a delay of 15 ms; one 25 ms ago or more gives none.
    const unsigned long delay = since < MinKeyGap ? static_cast<unsigned long>((MinKeyGap - since).count()) : 0;
    XTestFakeKeyEvent(dpy_, code, True, delay);
    // The release follows the press with no further delay.
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    // Sends both events to the server before the release time is recorded.
    XSync(dpy_, False);
    lastRelease_ = Clock::now();
}

QImage VirtualScreen::grab() { return grab(QRect(QPoint(0, 0), size_)); }

QImage VirtualScreen::grab(const QRect& area) {
    // The area is clipped to the screen; nothing left gives an empty image, as does a failed read.
    const QRect a = area.intersected(QRect(QPoint(0, 0), size_));
    if (a.isEmpty()) return {};
    XImage* xi = XGetImage(dpy_, DefaultRootWindow(dpy_), a.x(), a.y(), unsigned(a.width()), unsigned(a.height()),
                           AllPlanes, ZPixmap);
    if (!xi) return {};
    QImage img(a.width(), a.height(), QImage::Format_RGB32);
    // The offset holds the area's screen position, which greenFrame and greenCornerNear subtract
    // to index pixels by screen coordinates.
    img.setOffset(a.topLeft());
    for (int y = 0; y < a.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Fast path for 32-bit pixels laid out as 0xRRGGBB; alpha is forced opaque.
        if (xi->bits_per_pixel == 32 && xi->red_mask == 0xff0000 && xi->blue_mask == 0xff) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(xi->data + std::size_t(y) * xi->bytes_per_line);
            for (int x = 0; x < a.width(); ++x) line[x] = 0xff000000u | (src[x] & 0xffffffu);
        } else {
            for (int x = 0; x < a.width(); ++x) {
                const unsigned long p = XGetPixel(xi, x, y);
                // Shifts 16 and 8 place red and green, as for 8 bits per channel.
                line[x] = qRgb(int((p & xi->red_mask) >> 16), int((p & xi->green_mask) >> 8), int(p & xi->blue_mask));
            }
        }
    }
    XDestroyImage(xi);
    return img;
}

namespace {
std::string windowTitle(Display* dpy, Window w) {
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Prefers the UTF-8 _NET_WM_NAME, up to 1024 longs of it; a missing property yields no data,
    // and WM_NAME is read instead.
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}
}  // namespace

namespace {
// The program's window within a window manager's frame: the window that carries WM_STATE.
Window clientWindow(Display* dpy, Window w, int depth = 0) {
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of zero asks only for the property's type, which is None when the window has no
    // WM_STATE.
    if (XGetWindowProperty(dpy, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        type != None) {
        if (data) XFree(data);
        return w;
    }
    if (data) XFree(data);
    // Searches five levels below the given window at most.
    if (depth > 3) return 0;
    Window rootRet = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &rootRet, &parent, &children, &n))
        for (unsigned int i = n; i-- > 0 && !found;) found = clientWindow(dpy, children[i], depth + 1);
    if (children) XFree(children);
    return found;
}
}  // namespace

std::vector<TopWindow> VirtualScreen::windows() {
    std::vector<TopWindow> out;
    Window rootRet = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    // The root's children, bottom of the stack first.
    if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &rootRet, &parent, &children, &n)) return out;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput)
            continue;
        // Skips unviewable windows, input-only ones, those under 16 pixels on a side and the
        // panel.
        if (a.width < 16 || a.height < 16) continue;
        if (panel_ && children[i] == panel_) continue;
        const QRect rect(a.x, a.y, a.width, a.height);
        // The window starts as its own client, with the same rectangle.
        TopWindow t{children[i], rect, windowTitle(dpy_, children[i]), rect, children[i], size_};
        // Under a window manager the program's window is inside the manager's frame.
        const Window client = t.title.empty() ? clientWindow(dpy_, children[i]) : 0;
        if (client && client != children[i]) {
            if (panel_ && client == panel_) continue;
            t.client = client;
            t.title = windowTitle(dpy_, client);
            XWindowAttributes ca{};
            Window unused = 0;
            int x = 0, y = 0;
            // The client's position is relative to the frame, so it is translated to root
            // coordinates.
            if (XGetWindowAttributes(dpy_, client, &ca) &&
                XTranslateCoordinates(dpy_, client, DefaultRootWindow(dpy_), 0, 0, &x, &y, &unused))
                t.clientRect = QRect(x, y, ca.width, ca.height);
        }
        out.push_back(t);
    }
    if (children) XFree(children);
    return out;
}

// Returns the top-level ancestor of the focus, the frame under a manager, or 0 when nothing has
// focus.
unsigned long VirtualScreen::focusedWindow() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    const Window root = DefaultRootWindow(dpy_);
    if (focus == None || focus == PointerRoot || focus == root) return 0;
    // Climb to the child of the root window.
    for (;;) {
        Window rootRet = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy_, focus, &rootRet, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        // A parent of 0 also ends the climb.
        if (parent == root || parent == 0) return focus;
        focus = parent;
    }
}

// ---------------------------------------------------------------------------------------------

std::string velpoBinary() { return VELPO_BINARY; }

Installation::Installation() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    // The installation root lies inside the temporary folder; scratch_ is the folder itself and
    // holds the logs.
    root_ = dir_.path() + QStringLiteral("/root");
    scratch_ = dir_.path();
    // The offscreen platform lets the install step run without a display.
    ChildProcess install({velpoBinary(), "--install"},
                         {{"VELPO_ROOT", root_.toStdString()}, {"QT_QPA_PLATFORM", "offscreen"}},
                         (scratch_ + QStringLiteral("/install.log")).toStdString());
    const std::optional<int> st = install.waitExit(Deadline);
    // A timeout, a death by signal and a nonzero exit code all count as failure.
    if (!st || !WIFEXITED(*st) || WEXITSTATUS(*st) != 0) throw std::runtime_error("velpo --install failed");
}

// This and the path methods below rebuild the path from settings() on each call.
QString Installation::configDatabasePath() const {
    const InstallationSettings s = settings();
    return root_ + QString::fromUtf8(SystemFolderName) + QLatin1Char('/') + s.configDatabaseFile;
}

QString Installation::drawingsDatabasePath() const {
    const InstallationSettings s = settings();
    return root_ + s.dataFolder + QLatin1Char('/') + s.drawingsDatabaseFile;
}

QString Installation::objectsDatabasePath() const {
    const InstallationSettings s = settings();
    return root_ + s.dataFolder + QLatin1Char('/') + s.objectsDatabaseFile;
}

QString Installation::activeFolderFile() const {
    return root_ + settings().stateFolder + QStringLiteral("/CartellaVelpo.Crt");
}

QString Installation::mediaFolder() const {
    const InstallationSettings s = settings();
    return root_ + s.bitmapsFolder + QStringLiteral("/\u00B7") + s.mediaName;
}

std::optional<QueryResult> Installation::queryDrawings(const QString& sql) const {
    try {
        // Only VbError becomes an empty result; other exceptions reach the caller.
        return Database::open(drawingsDatabasePath(), settings().password)->query(sql);
    } catch (const VbError&) {
        return std::nullopt;
    }
}

void Installation::setScanning(int mode, int selectKey, int scanKey, int paceMs, int inversion) const {
    auto db = Database::open(configDatabasePath(), settings().password);
    const QStringList& c = configColumns();
    QStringList sets;
    for (const QString& name : c) sets << QLatin1Char('"') + name + QStringLiteral("\" = ?");
    // Values bind by position as mode, selectKey, scanKey, inversion, paceMs, so configColumns()
    // must list its columns in that order; with no WHERE every row changes.
    db->exec(QStringLiteral("UPDATE \"") + configTable() + QStringLiteral("\" SET ") +
                 sets.join(QStringLiteral(", ")),
             {mode, selectKey, scanKey, inversion, paceMs});
    // Exactly one row must have changed.
    if (db->changes() != 1) throw std::runtime_error("the configuration record is missing");
}

// ---------------------------------------------------------------------------------------------

namespace {
// Converts a twip position to pixels through twipsToPx.
QPoint px(double leftTwips, double topTwips) { return {twipsToPx(leftTwips), twipsToPx(topTwips)}; }
}  // namespace

const FrameLayout& mainMenuFrames() {
    static const FrameLayout f = [] {
        FrameLayout m;
        const double lefts[] = {405, 3495, 6585, 9690, 12780};
        // Indexes 101 to 105; each corner lies 45 twips left of and above the listed position, so
        // frame 101 uses 360, 225 twips.
        for (int i = 0; i < 5; ++i) m[101 + i] = px(lefts[i] - 45, 270 - 45);
        return m;
    }();
    return f;
}

const FrameLayout& environmentFrames() {
    static const FrameLayout f = [] {
        FrameLayout m;
        // Frames 101 to 104 and 105 to 118 run along the top 795 twips apart, 119 ends the row,
        // and 120 to 133 run down from it 750 twips apart; frame 106 sits at 4125, 30 twips.
        for (int i = 101; i <= 104; ++i) m[i] = px(90 + 795 * (i - 101) - 45, 75 - 45);
        for (int i = 105; i <= 118; ++i) m[i] = px(3375 + 795 * (i - 105) - 45, 75 - 45);
        m[119] = px(14505 - 45, 75 - 45);
        for (int i = 120; i <= 133; ++i) m[i] = px(14505 - 45, 690 + 750 * (i - 120) - 45);
        return m;
    }();
    return f;
}

const FrameLayout& messageBoxFrames() {
    // These three corners are given directly, with no 45-twip shift.
    static const FrameLayout f{{101, px(270, 4350)}, {102, px(1650, 4350)}, {103, px(3030, 4350)}};
    return f;
}

const FrameLayout& directionChooserFrames() {
    static const FrameLayout f = [] {
        FrameLayout m;
        // Frame 101 sits at 0, 30 twips, and each next one 795 twips to its right.
        for (int i = 101; i <= 105; ++i) m[i] = px(45 + 795 * (i - 101) - 45, 75 - 45);
        return m;
    }();
    return f;
}

// Scans the area row by row, left to right, and returns the first run of pure green pixels as a
// rectangle one pixel high, clipped to the area.
std::optional<QRect> greenFrame(const QImage& screen, const QRect& area) {
    const QRgb green = qRgb(0, 255, 0);
    const QPoint off = screen.offset();
    const QRect a = area.intersected(QRect(off, screen.size()));
    for (int y = a.top(); y <= a.bottom(); ++y) {
        // The pointer is moved back by the offset so that line[x] takes a screen x.
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y - off.y())) - off.x();
        for (int x = a.left(); x <= a.right(); ++x) {
            if (line[x] != green) continue;
            int right = x;
            while (right + 1 <= a.right() && line[right + 1] == green) ++right;
            return QRect(x, y, right - x + 1, 1);
        }
    }
    return std::nullopt;
}

namespace {
// A frame is highlighted when its top-left corner is green within two pixels of where the layout
// puts it: a green pixel with no green left of it or above it. The corner is read with a pixel
// of margin above and to the left, so that a neighbour frame's border, which runs through the
// corner's surroundings, is never taken for it.
// On a scaled screen a logical place falls within a pixel or two more of the screen's.
constexpr int Slack = 2;

// A scale of 1.5 gives a slack of 4; a scale of 1 gives 2.
int slackAt(double scale) { return scale == 1.0 ? Slack : Slack + int(std::ceil(scale)); }

QRect cornerArea(QPoint at, int slack) {
    // For slack 2 and a corner at 100, 50 the area covers 97 to 102 across and 47 to 52 down: the
    // search square plus the one-pixel margin above and left.
    return QRect(at - QPoint(slack + 1, slack + 1), QSize(2 * slack + 2, 2 * slack + 2));
}

bool greenCornerNear(const QImage& image, QPoint at, int slack) {
    const QRgb green = qRgb(0, 255, 0);
    const QPoint off = image.offset();
    auto isGreen = [&](int x, int y) {
        // Pixels outside the image read as not green, so a grab lacking the margin would take any
        // green pixel on its left or top edge for a corner.
        return image.rect().contains(x - off.x(), y - off.y()) && image.pixel(x - off.x(), y - off.y()) == green;
    };
    for (int y = at.y() - slack; y <= at.y() + slack; ++y)
        for (int x = at.x() - slack; x <= at.x() + slack; ++x)
            if (isGreen(x, y) && !isGreen(x - 1, y) && !isGreen(x, y - 1)) return true;
    return false;
}
}  // namespace

// Adds the client origin and, on a scaled screen, rounds the product: origin 10, 20, corner 30, 40
// and scale 1.5 give 60, 90.
QPoint ScanView::onScreen(QPoint inClient) const {
    const QPoint logical = clientOrigin + inClient;
    if (scale == 1.0) return logical;
    return QPoint(int(std::lround(logical.x() * scale)), int(std::lround(logical.y() * scale)));
}

// Returns the first index, lowest first in map order, whose corner is found green, or 0 when none
// is or no layout is set.
int ScanView::highlighted(const QImage& screen) const {
    if (!frames) return 0;
    for (const auto& [index, corner] : *frames)
        if (greenCornerNear(screen, onScreen(corner), slackAt(scale))) return index;
    return 0;
}

// Grabs only each corner's small area instead of the whole screen, so each frame is read at a
// different moment.
int ScanView::highlighted(VirtualScreen& screen) const {
    if (!frames) return 0;
    const int slack = slackAt(scale);
    for (const auto& [index, corner] : *frames) {
        const QPoint at = onScreen(corner);
        if (greenCornerNear(screen.grab(cornerArea(at, slack)), at, slack)) return index;
    }
    return 0;
}

}  // namespace velpo::e2e
