#pragma once
// The end-to-end harness: the real velpo binary on its own virtual X screen (Xvfb, 1024 x 768
// at 96 dpi unless a test asks for a larger one; with or without a window manager) and its own
// fresh installation root, driven by real X key events (XTest) and read
// back through the screen's pixels, the installation's files and its databases.
//
// Waiting is polling with a deadline: the harness never sleeps for a fixed time.
#include "frame/Installation.h"
#include "platform/Database.h"

#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

namespace velpo::e2e {

using std::chrono::milliseconds;

// Long enough for a sanitizer build on a machine loaded far beyond its cores, where a start-up
// takes seconds to paint its first window; a healthy run answers within a fraction of it.
inline constexpr milliseconds Deadline{30000};

// Polls ready() with short pauses until it holds or the deadline passes.
bool waitFor(const std::function<bool()>& ready, milliseconds deadline = Deadline);

// A child process in its own process group. The group is killed when the object goes, and the
// child is killed by the kernel if the test process dies first.
class ChildProcess {
public:
    // argv[0] is the program (looked up in PATH). env replaces or adds variables of the
    // test's environment. Output goes to logFile (appended). keepFd stays open in the child.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const std::string& logFile, int keepFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The wait status once the process has ended within the deadline.
    std::optional<int> waitExit(milliseconds deadline = Deadline);
    // Kills the whole process group and reaps the child.
    void stop();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A top-level X window that is on show, with its place on the screen. Under a window manager it
// is the manager's frame around the program's window: the title is the program's window's.
struct TopWindow {
    unsigned long id = 0;
    QRect rect;
    std::string title;
    QRect clientRect;  // the program's own window within the frame, on the screen
    unsigned long client = 0;  // the program's own window: id itself where no manager frames it
    QSize screen{1024, 768};  // the size of the screen it is on
    // Whether it covers (nearly) the whole screen: on 1024 x 768, at least 1000 x 700 pixels, and
    // as much of a larger screen, where a box drawn at a large factor may be 1000 pixels wide.
    bool fullScreen() const {
        return rect.width() * 1024 >= 1000 * screen.width() && rect.height() * 768 >= 700 * screen.height();
    }
};

// One Xvfb server started for one test, on a display number it chose itself.
class VirtualScreen {
public:
    explicit VirtualScreen(const std::string& logFile, QSize size = QSize(1024, 768));
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    const std::string& display() const { return display_; }
    QSize size() const { return size_; }
    // Starts a window manager (openbox) on the screen and waits until it manages it; the
    // manager ends with the screen.
    void startWindowManager(const std::string& program, const std::string& logFile);
    // Puts a desktop panel along the screen's bottom edge, height pixels tall, that reserves its
    // strip of the screen (a dock window with a strut), as a desktop's task bar does, and waits
    // until the manager has taken the strip out of the work area it offers (_NET_WORKAREA). The
    // panel is not one of windows(). Needs a window manager.
    void reserveBottomPanel(int height);
    // The work area the window manager offers (_NET_WORKAREA of the first desktop), if it names one.
    std::optional<QRect> workArea();
    // Presses and releases one key (an X keysym) through XTest.
    void tap(unsigned long keysym);
    // The whole screen as an image (RGB32, every pixel opaque, so pixels compare with qRgb()).
    QImage grab();
    // Only the pixels of area (within the screen), the image's offset() being area's top-left
    // corner. Waits that poll a few pixels read them this way: a whole screen is megabytes that
    // a loaded machine takes a good part of a second to pass from the server.
    QImage grab(const QRect& area);
    // Windows on show, bottom to top.
    std::vector<TopWindow> windows();
    // The top-level window that holds the keyboard focus, 0 for none.
    unsigned long focusedWindow();

private:
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> manager_;
    std::string display_;
    std::chrono::steady_clock::time_point lastRelease_{};
    _XDisplay* dpy_ = nullptr;
    QSize size_;
    unsigned long panel_ = 0;
};

// A fresh installation made by `velpo --install` in a temporary root.
class Installation {
public:
    Installation();
    const QString& root() const { return root_; }
    const QString& scratch() const { return scratch_; }
    InstallationSettings settings() const { return readInstallationSettings(root_); }
    QString configDatabasePath() const;
    QString drawingsDatabasePath() const;
    QString objectsDatabasePath() const;
    QString activeFolderFile() const;
    QString mediaFolder() const;
    // Rows of one statement on the drawings database, read through a connection of its own that
    // is closed at once; empty while the program holds the database locked.
    std::optional<QueryResult> queryDrawings(const QString& sql) const;
    // Stores the five scanning settings in the configuration record.
    void setScanning(int mode, int selectKey, int scanKey, int paceMs, int inversion = 1) const;

private:
    QTemporaryDir dir_;
    QString root_, scratch_;
};

// The velpo binary under test.
std::string velpoBinary();

// Where each scanning window keeps the highlight frames of its buttons: the frame's top-left
// corner in pixels within the window's client area.
using FrameLayout = std::map<int, QPoint>;
const FrameLayout& mainMenuFrames();
const FrameLayout& environmentFrames();
const FrameLayout& messageBoxFrames();
const FrameLayout& directionChooserFrames();

// The highlight frame (pure green) that lies highest within area, if any: its top-left corner
// and its width. The image may be a part of the screen (grab(area)): its offset() places it.
std::optional<QRect> greenFrame(const QImage& screen, const QRect& area);

// A scanning window as the harness sees it: its X window, where its client area starts (found
// from its first highlight, so a caption bar above the client area moves nothing) and the
// layout of its frames.
struct ScanView {
    TopWindow window;
    QPoint clientOrigin;  // on the screen, in the program's logical pixels
    const FrameLayout* frames = nullptr;
    // The program's factor: a logical pixel p is the screen's pixel p * scale.
    double scale = 1.0;
    // Where a point of the client area is on the screen.
    QPoint onScreen(QPoint inClient) const;
    // The highlighted button in an image of the screen, or 0 when no frame of the layout is green.
    int highlighted(const QImage& screen) const;
    // The same on the screen now, reading only the pixels around the frames' corners.
    int highlighted(VirtualScreen& screen) const;
};

}  // namespace velpo::e2e
