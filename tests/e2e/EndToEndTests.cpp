// The real program on a virtual screen, worked by real key events, checked through its
// databases, its files and the screen's pixels.
#include "e2e/Harness.h"

#include "archive/ActionStore.h"
#include "platform/Twips.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QFile>
#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace velpo::e2e {
namespace {

constexpr unsigned long Enter = XK_Return;
constexpr unsigned long Space = XK_space;
constexpr unsigned long Right = XK_Right;
constexpr unsigned long Left = XK_Left;

// The pace of the automatic-mode runs. A select switch sent as soon as the harness sees the
// highlight on a button must reach the program before the highlight moves on: on a machine
// loaded far beyond its cores that takes up to half a second, and a window's first highlight
// also waits for the window to be painted, which the runs therefore do not press on where the
// window is large (see AutomaticDirectionScanningRepeatsStepsUntilTheSelectSwitch).
constexpr int Pace = 2000;

// Colours as the screen shows them: the ink of a new drawing and the frame of an element in progress.
const QRgb Ink = qRgb(0, 0, 0);
const QRgb InProgress = qRgb(0, 0, 255);

// The program's traces that the tests read, as QT_LOGGING_RULES turns them on: the button each
// select switch acted on ("velpo-select ..."), and also each database file it opens
// ("velpo-database-file ..."). Each trace is one line of its output, its text alone
// (QT_MESSAGE_PATTERN).
const char* const SelectTrace = "velpo.select.debug=true";
const char* const SelectAndDatabaseFilesTrace = "velpo.select.debug=true;velpo.database.files.debug=true";

const char* keyName(unsigned long k) {
    return k == Enter ? "Enter" : k == Space ? "Space" : k == Right ? "Right" : "Left";
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        screen_ = std::make_unique<VirtualScreen>((install_.scratch() + QStringLiteral("/xvfb.log")).toStdString(),
                                                  screenSize());
    }

    // The size of the test's screen.
    virtual QSize screenSize() const { return QSize(1024, 768); }
    // The factor the program draws at on it: a logical pixel p is the screen's pixel p * scale.
    virtual double scale() const { return 1.0; }
    QPoint onScreen(QPoint logical) const {
        return QPoint(int(std::lround(logical.x() * scale())), int(std::lround(logical.y() * scale())));
    }
    QPoint logicalAt(QPoint onScreen) const {
        return QPoint(int(std::lround(onScreen.x() / scale())), int(std::lround(onScreen.y() / scale())));
    }

    void TearDown() override {
        if (HasFailure() && screen_) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            QString name = QStringLiteral("e2e-%1-%2.png").arg(QString::fromUtf8(info->test_suite_name()),
                                                                QString::fromUtf8(info->name()));
            name.replace(QLatin1Char('/'), QLatin1Char('_'));
            screen_->grab().save(outputFile(name));
            QFile log(install_.scratch() + QStringLiteral("/velpo.log"));
            if (log.open(QIODevice::ReadOnly)) std::fprintf(stderr, "velpo's output:\n%s\n", log.readAll().constData());
        }
        app_.reset();
        screen_.reset();
    }

    // A file of the test output folder, for people to look at.
    static QString outputFile(const QString& name) {
        const QByteArray out = qgetenv("VELPO_TEST_OUTPUT");
        const QString dir =
            out.isEmpty() ? QDir::tempPath() + QStringLiteral("/velpo-test-output") : QString::fromLocal8Bit(out);
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

    void startVelpo(const std::map<std::string, std::string>& extraEnv = {}, const std::vector<std::string>& args = {}) {
        app_ = launchVelpo(QStringLiteral("velpo.log"), extraEnv, args);
    }

    // The program on the test's screen and installation, its output going to logName in the
    // scratch folder.
    std::unique_ptr<ChildProcess> launchVelpo(const QString& logName, const std::map<std::string, std::string>& extraEnv,
                                              const std::vector<std::string>& args = {}) {
        // Its temporary files go with the test's folder, also when the test ends by killing it.
        std::map<std::string, std::string> env{{"VELPO_ROOT", install_.root().toStdString()},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"DISPLAY", screen_->display()},
                                               {"TMPDIR", install_.scratch().toStdString()},
                                               {"QT_LOGGING_RULES", SelectTrace},
                                               {"QT_MESSAGE_PATTERN", "%{message}"},
                                               {"QT_FORCE_STDERR_LOGGING", "1"}};
        for (const auto& [name, value] : extraEnv) env[name] = value;  // the test's own values win
        std::vector<std::string> argv{velpoBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(argv, env, (install_.scratch() + QLatin1Char('/') + logName).toStdString());
    }

    // The topmost window on show of the given kind, other than notId.
    std::optional<TopWindow> topmost(bool fullScreen, unsigned long notId = 0) {
        const std::vector<TopWindow> ws = screen_->windows();
        for (auto it = ws.rbegin(); it != ws.rend(); ++it)
            if (it->fullScreen() == fullScreen && it->id != notId) return *it;
        return std::nullopt;
    }

    // Waits for a scanning window (other than notId) to come on show with its first highlight on
    // button first, and learns from it where the window's client area starts.
    std::optional<ScanView> waitScanWindow(bool fullScreen, const FrameLayout& frames, int first,
                                           unsigned long notId = 0) {
        std::optional<ScanView> view;
        waitFor([&] {
            const std::optional<TopWindow> w = topmost(fullScreen, notId);
            // Keys go to the window that holds the keyboard: wait for it to take it.
            if (!w || screen_->focusedWindow() != w->id) return false;
            // The client area lies at most a border to the right and a caption bar below the
            // window's corner: the first frame's corner is looked for there only.
            const QPoint corner = logicalAt(w->rect.topLeft());
            const QRect corners(onScreen(corner + frames.at(first)),
                                QSize(int(std::ceil(9 * scale())), int(std::ceil(41 * scale()))));
            const std::optional<QRect> f = greenFrame(screen_->grab(corners), corners);
            if (!f) return false;
            const QPoint origin = logicalAt(f->topLeft()) - frames.at(first);
            const QPoint inWindow = origin - corner;
            if (inWindow.x() < 0 || inWindow.x() > 8 || inWindow.y() < 0 || inWindow.y() > 40) return false;
            view = ScanView{*w, origin, &frames, scale()};
            return true;
        });
        return view;
    }

    // Waits for a full-screen scanning window (other than notId) with the keyboard and its first
    // highlight on button first.
    virtual std::optional<ScanView> waitFullScreenWindow(const FrameLayout& frames, int first, unsigned long notId = 0) {
        return waitScanWindow(true, frames, first, notId);
    }

    // Waits for the scanning main menu, chooses Disegno with the select switch and waits for the
    // drawing environment with its first highlight on button first.
    std::optional<ScanView> openEnvironment(unsigned long select, int first = 101) {
        const std::optional<ScanView> menu = waitFullScreenWindow(mainMenuFrames(), 101);
        if (!menu) {
            ADD_FAILURE() << "no main menu with its highlight on Disegno";
            return std::nullopt;
        }
        screen_->tap(select);
        return waitFullScreenWindow(environmentFrames(), first, menu->window.id);
    }

    // Mode 3, Enter selecting: a new line in the environment and the direction chooser of
    // Modifica Inizio Linea on show with Sinistra highlighted.
    struct LineStartEdit {
        ScanView env, chooser;
    };
    std::optional<LineStartEdit> openLineStartChooser() {
        install_.setScanning(3, 1, 2, Pace);
        startVelpo();
        const std::optional<ScanView> env = openEnvironment(Enter);
        if (!env) {
            ADD_FAILURE() << "Disegno did not open the drawing environment";
            return std::nullopt;
        }
        screen_->tap(Enter);  // Primitiva Linea
        for (int i = 102; i <= 105; ++i)
            if (::testing::AssertionResult stepped = stepTo(*env, Space, i); !stepped) {
                ADD_FAILURE() << stepped.message();
                return std::nullopt;
            }
        screen_->tap(Enter);  // Modifica Inizio Linea
        const std::optional<ScanView> chooser = waitScanWindow(false, directionChooserFrames(), 101);
        if (!chooser) {
            ADD_FAILURE() << "no direction chooser with Sinistra highlighted";
            return std::nullopt;
        }
        return LineStartEdit{*env, *chooser};
    }

    // Waits for a window like the one of view (the same size, opened anew) to come on show with
    // the keyboard; its client area lies where view's did within its window.
    std::optional<ScanView> waitWindowLike(const ScanView& view) {
        std::optional<ScanView> again;
        waitFor([&] {
            const std::optional<TopWindow> w = topmost(view.window.fullScreen());
            if (!w || w->rect.size() != view.window.rect.size() || screen_->focusedWindow() != w->id) return false;
            again = ScanView{*w, logicalAt(w->rect.topLeft()) + (view.clientOrigin - logicalAt(view.window.rect.topLeft())),
                             view.frames, view.scale};
            return true;
        });
        return again;
    }

    // The canvas column of the leftmost ink in the rows of a line that starts at 3500 units down
    // and falls to the right: the column of its start; -1 for none.
    int lineStartColumn(const ScanView& env) {
        const QPoint canvas = env.clientOrigin + QPoint(1, 52);
        const QRect rows(canvas + QPoint(250, 226), canvas + QPoint(400, 242));
        const QImage img = screen_->grab(rows);
        for (int x = 250; x <= 400; ++x)
            for (int y = 226; y <= 242; ++y)
                if (img.pixel(canvas + QPoint(x, y) - rows.topLeft()) == Ink) return x;
        return -1;
    }

    // Whether the canvas shows a solid line from corner to corner of the default box (5572, 3500
    // to 8572, 6500): every column it crosses has an ink pixel on it.
    bool showsSolidDefaultLine(const ScanView& env) {
        const QPoint canvas = env.clientOrigin + QPoint(1, 52);
        const QImage img = screen_->grab();
        for (int x = 372; x <= 571; ++x) {
            const int y = int(233.3 + (x - 371.5));
            bool ink = false;
            for (int dy = -1; dy <= 1 && !ink; ++dy) ink = img.pixel(canvas + QPoint(x, y + dy)) == Ink;
            if (!ink) return false;
        }
        return true;
    }

    // Waits for the frame of the element command to lose the colour of an element in progress:
    // the commit has ended, its undo snapshot stored.
    bool waitCommitted(const ScanView& env, int command) {
        const QPoint frame = env.onScreen(environmentFrames().at(command) + QPoint(1, 1));
        return waitFor([&] { return screen_->grab(QRect(frame, QSize(1, 1))).pixel(0, 0) != InProgress; });
    }

    // Rows of sql on the drawings database, read as soon as the program lets go of it.
    std::optional<QueryResult> waitDrawings(const QString& sql) {
        std::optional<QueryResult> rows;
        waitFor([&] { return (rows = install_.queryDrawings(sql)).has_value(); });
        return rows;
    }

    // Waits for a window whose title holds part to be on show with the keyboard.
    std::optional<TopWindow> waitWindowTitled(const std::string& part) {
        std::optional<TopWindow> found;
        waitFor([&] {
            for (const TopWindow& w : screen_->windows())
                if (w.title.find(part) != std::string::npos && screen_->focusedWindow() == w.id) found = w;
            return found.has_value();
        });
        return found;
    }

    // Waits until the highlight of view rests on button index; in an automatic mode it may have
    // to go round the window's buttons at the pace first.
    ::testing::AssertionResult waitHighlight(const ScanView& view, int index) {
        int seen = 0;
        if (waitFor([&] { return (seen = view.highlighted(*screen_)) == index; },
                    Deadline + milliseconds(int(view.frames->size()) * Pace)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the highlight did not reach " << index << " (last seen on " << seen
                                             << ")";
    }

    // The buttons that the select switch has acted on so far, as the program reports them: one
    // "velpo-select <window> <index>" line each in its output.
    std::vector<std::string> selections() {
        std::vector<std::string> lines;
        QFile log(install_.scratch() + QStringLiteral("/velpo.log"));
        if (!log.open(QIODevice::ReadOnly)) return lines;
        for (const QByteArray& line : log.readAll().split('\n'))
            if (line.startsWith("velpo-select ")) lines.push_back(line.toStdString());
        return lines;
    }

    // Presses the select switch in an automatic mode, just after the highlight was seen on
    // index, and asks the program which button it took the key on: the one highlighted when the
    // key reached it.
    ::testing::AssertionResult select(unsigned long key, int index) {
        const std::size_t before = selections().size();
        screen_->tap(key);
        std::vector<std::string> after;
        if (!waitFor([&] { return (after = selections()).size() > before; }))
            return ::testing::AssertionFailure() << keyName(key) << " acted on no button";
        const std::string& taken = after[before];
        if (std::stoi(taken.substr(taken.rfind(' ') + 1)) != index)
            return ::testing::AssertionFailure() << keyName(key) << " meant for " << index << " was taken as \"" << taken
                                                 << "\": the highlight had moved on before the key arrived";
        return ::testing::AssertionSuccess();
    }

    // Presses key and waits for the highlight to move to index.
    ::testing::AssertionResult stepTo(const ScanView& view, unsigned long key, int index) {
        screen_->tap(key);
        return waitHighlight(view, index);
    }

    // Steps with the arrows from wherever the highlight of view rests to index.
    ::testing::AssertionResult moveTo(const ScanView& view, int index) {
        int at = 0;
        if (!waitFor([&] { return (at = view.highlighted(*screen_)) != 0; }))
            return ::testing::AssertionFailure() << "no highlight";
        while (at != index) {
            const int next = at < index ? at + 1 : at - 1;
            if (::testing::AssertionResult r = stepTo(view, at < index ? Right : Left, next); !r) return r;
            at = next;
        }
        return ::testing::AssertionSuccess();
    }

    // A picture file that cannot be read, first in the media folder's list by its name.
    bool addUnreadablePicture() {
        QFile bad(install_.mediaFolder() + QStringLiteral("/Aaa.bmp"));
        return bad.open(QIODevice::WriteOnly) && bad.write("BM but no picture") > 0;
    }

    // With the highlight on Importa Immagine Da File in mode 3 (Enter selects): takes the first
    // picture of the list and waits for the system message box that reports it unreadable.
    bool importFirstPicture() {
        screen_->tap(Enter);  // Importa Immagine Da File
        // The progress window of the file search comes and goes first.
        const std::optional<TopWindow> chooser = waitWindowTitled("Scelta Immagine");
        if (!chooser) {
            ADD_FAILURE() << "no picture list";
            return false;
        }
        const ::testing::AssertionResult chosen = chooseFirstRow(*chooser, Enter);
        if (!chosen) {
            ADD_FAILURE() << chosen.message();
            return false;
        }
        return waitSystemBox();
    }

    // On a list window just opened, chooses its first row by the select switch: the list shows
    // its cursor (light cyan) on the first row; the switch takes the row (it turns yellow) and
    // moves the cursor to OK, in the lower part of the list window, where the switch confirms it.
    ::testing::AssertionResult chooseFirstRow(const TopWindow& chooser, unsigned long select) {
        const QRgb chosen = qRgb(255, 255, 0), cursor = qRgb(192, 255, 255);
        bool taken = false, above = false, below = false;
        auto readRows = [&] {
            // Where the window is now: it may be placed after it is first mapped.
            QRect r;
            for (const TopWindow& w : screen_->windows())
                if (w.id == chooser.id) r = w.rect;
            const QImage img = screen_->grab();
            taken = above = below = false;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QRgb c = img.pixel(r.center().x() - 100, y);
                if (c == chosen) taken = true;
                if (c == cursor) (y < r.center().y() ? above : below) = true;
            }
        };
        if (!waitFor([&] { readRows(); return above && !taken; }))
            return ::testing::AssertionFailure() << "no cursor on the first row";
        screen_->tap(select);
        if (!waitFor([&] { readRows(); return taken && below; }))
            return ::testing::AssertionFailure() << "the first row was not taken";
        screen_->tap(select);
        return ::testing::AssertionSuccess();
    }

    // The system message box (titled "VELPO"), when one is on show.
    std::optional<TopWindow> systemBox() {
        for (const TopWindow& w : screen_->windows())
            if (!w.fullScreen() && w.title == "VELPO") return w;
        return std::nullopt;
    }

    // Waits for the system message box to be on show with the keyboard.
    bool waitSystemBox() {
        return waitFor([&] {
            const std::optional<TopWindow> box = systemBox();
            return box && screen_->focusedWindow() == box->id;
        });
    }

    Installation install_;
    std::unique_ptr<VirtualScreen> screen_;
    std::unique_ptr<ChildProcess> app_;
};

bool isDirectory(const QString& path) { return std::filesystem::is_directory(path.toStdString()); }

QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

::testing::AssertionResult endedWith(const std::optional<int>& status, bool success) {
    if (!status) return ::testing::AssertionFailure() << "the program did not end";
    if (!WIFEXITED(*status))
        return ::testing::AssertionFailure() << "the program was killed by signal " << WTERMSIG(*status);
    const int code = WEXITSTATUS(*status);
    if ((code == 0) != success) return ::testing::AssertionFailure() << "the program ended with status " << code;
    return ::testing::AssertionSuccess() << "status " << code;
}

// ---------------------------------------------------------------------------------------------

TEST_F(EndToEnd, MainMenuScansAndEsciEndsTheProgramWritingTheActiveFolder) {
    install_.setScanning(1, 1, 2, Pace);
    // With no active-folder file no folder is active, so Esci must write 0 into a new file.
    ASSERT_TRUE(QFile::remove(install_.activeFolderFile()));
    startVelpo();

    const std::optional<ScanView> menu = waitScanWindow(true, mainMenuFrames(), 101);
    ASSERT_TRUE(menu) << "no main menu with its highlight on Disegno";
    ASSERT_TRUE(waitHighlight(*menu, 102));
    ASSERT_TRUE(waitHighlight(*menu, 105));
    ASSERT_TRUE(select(Enter, 105));

    EXPECT_TRUE(endedWith(app_->waitExit(), true));
    EXPECT_EQ(fileContent(install_.activeFolderFile()), QByteArray(" 0 \r\n"));
}

// A Wayland desktop that also offers X (an X display named beside the Wayland one, no platform
// named for Qt): the program draws through X, where it places its own windows and parks the
// pointer. Qt's own choice would try the Wayland display first, and say so in the program's log.
TEST_F(EndToEnd, OnADesktopThatAlsoNamesAWaylandDisplayTheProgramDrawsThroughX) {
    install_.setScanning(4, 1, 2, Pace);
    const QString runtime = install_.scratch() + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    startVelpo({{"QT_QPA_PLATFORM", ""},
                {"WAYLAND_DISPLAY", "wayland-velpo-none"},
                {"XDG_SESSION_TYPE", "wayland"},
                {"XDG_RUNTIME_DIR", runtime.toStdString()}});
    const std::optional<ScanView> menu = waitFullScreenWindow(mainMenuFrames(), 101);
    ASSERT_TRUE(menu) << "no main menu on the X screen with its highlight on Disegno";
    for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(*menu, Right, i));
    screen_->tap(Enter);  // Esci
    EXPECT_TRUE(endedWith(app_->waitExit(), true));
    const QByteArray log = fileContent(install_.scratch() + QStringLiteral("/velpo.log"));
    EXPECT_FALSE(log.toLower().contains("wayland")) << "the program tried the Wayland display: " << log.constData();
}

// ---------------------------------------------------------------------------------------------

// A failed Esci (a folder stands where the active-folder file must be written) shows the error
// box. Either switch closes it, and only it: the main menu beneath has done nothing and scans on.
struct ErrorBoxCase {
    int mode;
    unsigned long closeKey;
};

void PrintTo(const ErrorBoxCase& c, std::ostream* os) { *os << "mode " << c.mode << ", " << keyName(c.closeKey); }

class EndToEndErrorBox : public EndToEnd, public ::testing::WithParamInterface<ErrorBoxCase> {};

TEST_P(EndToEndErrorBox, BySwitchLeavesTheMenuScanning) {
    const ErrorBoxCase c = GetParam();
    install_.setScanning(c.mode, 1, 2, Pace);
    ASSERT_TRUE(QFile::remove(install_.activeFolderFile()));
    ASSERT_TRUE(QDir().mkdir(install_.activeFolderFile()));
    startVelpo();

    const std::optional<ScanView> menu = waitScanWindow(true, mainMenuFrames(), 101);
    ASSERT_TRUE(menu) << "no main menu with its highlight on Disegno";
    // Esci.
    if (c.mode == 1) {
        ASSERT_TRUE(waitHighlight(*menu, 105));
        ASSERT_TRUE(select(Enter, 105));
    } else {
        const unsigned long next = c.mode == 3 ? Space : Right;
        for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(*menu, next, i));
        screen_->tap(Enter);
    }
    ASSERT_TRUE(waitSystemBox()) << "no error box after the failed Esci";

    screen_->tap(c.closeKey);
    ASSERT_TRUE(waitFor([&] { return !systemBox().has_value(); })) << keyName(c.closeKey) << " did not close the box";
    EXPECT_TRUE(waitFor([&] { return screen_->focusedWindow() == menu->window.id; }))
        << "the menu did not take the keyboard back";

    if (c.mode == 1) {
        // The scan starts again from Esci and goes round; a second Esci would have stopped it
        // behind a second box.
        ASSERT_TRUE(waitHighlight(*menu, 101));
        ASSERT_TRUE(waitHighlight(*menu, 102));
        EXPECT_FALSE(systemBox()) << "a second error box";
    } else {
        // The highlight is still on Esci; the switches move it on, and Disegno, with no folder
        // active, answers with its message box (OK highlighted).
        EXPECT_EQ(menu->highlighted(*screen_), 105);
        ASSERT_TRUE(stepTo(*menu, c.mode == 3 ? Space : Right, 101));
        screen_->tap(Enter);
        EXPECT_TRUE(waitScanWindow(false, messageBoxFrames(), 102)) << "Disegno did not answer";
        EXPECT_FALSE(systemBox()) << "a second error box";
    }
    EXPECT_TRUE(app_->running());
    EXPECT_TRUE(isDirectory(install_.activeFolderFile()));
}

INSTANTIATE_TEST_SUITE_P(Modes, EndToEndErrorBox,
                         ::testing::Values(ErrorBoxCase{1, Enter}, ErrorBoxCase{1, Space}, ErrorBoxCase{3, Enter},
                                           ErrorBoxCase{3, Space}, ErrorBoxCase{4, Enter}, ErrorBoxCase{4, Space}),
                         [](const ::testing::TestParamInfo<ErrorBoxCase>& i) {
                             return "Mode" + std::to_string(i.param.mode) + keyName(i.param.closeKey);
                         });

// ---------------------------------------------------------------------------------------------

// Drawing with swapped switches in mode 3 (Space selects, Enter scans): a line is drawn and
// committed, stored as the first undo snapshot and painted solid; closing the environment
// discards the snapshots and Esci ends the program.
TEST_F(EndToEnd, SwappedSwitchesDrawAndCommitALine) {
    install_.setScanning(3, 2, 1, 1500);
    startVelpo();

    const std::optional<ScanView> env = openEnvironment(Space);
    ASSERT_TRUE(env) << "Disegno did not open the drawing environment";

    screen_->tap(Space);  // Primitiva Linea
    ASSERT_TRUE(stepTo(*env, Enter, 102));
    {
        // The line command's frame stays blue while its element is in progress.
        const QImage img = screen_->grab();
        const QPoint frame101 = env->clientOrigin + environmentFrames().at(101) + QPoint(1, 1);
        EXPECT_EQ(img.pixel(frame101), InProgress) << "no line in progress";
    }
    for (int i = 103; i <= 117; ++i) ASSERT_TRUE(stepTo(*env, Enter, i));
    screen_->tap(Space);  // Fissa le modifiche sul Disegno

    // The canvas shows the committed line once the commit has ended.
    ASSERT_TRUE(waitFor([&] { return showsSolidDefaultLine(*env); })) << "the committed line is not painted solid";

    // It is stored as the first undo snapshot.
    const InstallationSettings s = install_.settings();
    const QString snapshots = QStringLiteral("SELECT CodiceDisegno FROM ") + quotedIdentifier(s.drawingsTable) +
                              QStringLiteral(" WHERE CodiceDisegno > 1000000 ORDER BY CodiceDisegno");
    std::optional<QueryResult> codes = waitDrawings(snapshots);
    ASSERT_TRUE(codes);
    ASSERT_EQ(codes->rows.size(), 1u) << "undo snapshots";
    EXPECT_EQ(codes->rows[0][0].toInt(), 1000001);
    const std::optional<QueryResult> actions =
        waitDrawings(QStringLiteral("SELECT TipoAzione, XInizio, YInizio, XFine, YFine, ColLinea, SpessLinea FROM ") +
                     quotedIdentifier(s.drawingActionsTable) +
                     QStringLiteral(" WHERE CodiceDisegno = 1000001 ORDER BY NumAzione"));
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->rows.size(), 1u);
    const QVariantList expected{1, 5572, 3500, 8572, 6500, 0, 2};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actions->rows[0][i].toInt(), expected[i].toInt()) << actions->columns[i].toStdString();

    // Chiudi l'Ambiente di Disegno, confirmed with OK in the question box.
    for (int i = 118; i <= 133; ++i) ASSERT_TRUE(stepTo(*env, Enter, i));
    screen_->tap(Space);
    const std::optional<ScanView> box = waitScanWindow(false, messageBoxFrames(), 103);
    ASSERT_TRUE(box) << "no question box with Annulla highlighted";
    ASSERT_TRUE(stepTo(*box, Enter, 101));
    screen_->tap(Space);
    const std::optional<ScanView> menuAgain = waitScanWindow(true, mainMenuFrames(), 101, env->window.id);
    ASSERT_TRUE(menuAgain) << "the main menu did not come back";
    codes = waitDrawings(snapshots);
    ASSERT_TRUE(codes);
    EXPECT_TRUE(codes->rows.empty()) << "closing the environment kept the undo snapshots";

    for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(*menuAgain, Enter, i));
    screen_->tap(Space);
    EXPECT_TRUE(endedWith(app_->waitExit(), true));
}

// ---------------------------------------------------------------------------------------------

// A picture file of the media folder that cannot be read: Importa Immagine reports it, either
// switch closes the box, and the environment goes on with nothing in progress and the line
// committed before still shown and stored.
class EndToEndPictureFailure : public EndToEnd, public ::testing::WithParamInterface<unsigned long> {};

TEST_P(EndToEndPictureFailure, IsReportedAndTheDrawingGoesOn) {
    install_.setScanning(3, 1, 2, Pace);
    ASSERT_TRUE(addUnreadablePicture());
    startVelpo();

    const std::optional<ScanView> env = openEnvironment(Enter);
    ASSERT_TRUE(env) << "Disegno did not open the drawing environment";
    screen_->tap(Enter);  // Primitiva Linea
    for (int i = 102; i <= 117; ++i) ASSERT_TRUE(stepTo(*env, Space, i));
    screen_->tap(Enter);  // Fissa le modifiche sul Disegno
    ASSERT_TRUE(waitFor([&] { return showsSolidDefaultLine(*env); })) << "the committed line is not painted solid";

    for (int i = 118; i <= 128; ++i) ASSERT_TRUE(stepTo(*env, Space, i));
    // Importa Immagine's corner as it shows with nothing on it: its frame hidden.
    const QPoint pictureFrame = env->clientOrigin + environmentFrames().at(129) + QPoint(1, 1);
    const QRgb idle = screen_->grab().pixel(pictureFrame);
    ASSERT_NE(idle, InProgress);
    ASSERT_TRUE(stepTo(*env, Space, 129));
    ASSERT_TRUE(importFirstPicture()) << "the unreadable picture was not reported";

    screen_->tap(GetParam());
    ASSERT_TRUE(waitFor([&] { return !systemBox().has_value(); })) << keyName(GetParam()) << " did not close the box";
    // The switches work the environment again, where nothing is in progress.
    ASSERT_TRUE(stepTo(*env, Space, 130));
    EXPECT_EQ(screen_->grab().pixel(pictureFrame), idle) << "a picture in progress";
    EXPECT_TRUE(showsSolidDefaultLine(*env)) << "the committed line is no longer shown";
    const std::optional<QueryResult> actions =
        waitDrawings(QStringLiteral("SELECT TipoAzione FROM ") +
                     quotedIdentifier(install_.settings().drawingActionsTable) +
                     QStringLiteral(" WHERE CodiceDisegno = 1000001"));
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->rows.size(), 1u) << "the stored snapshot changed";
    EXPECT_FALSE(systemBox()) << "a second error box";
    EXPECT_TRUE(app_->running());
}

INSTANTIATE_TEST_SUITE_P(Switches, EndToEndPictureFailure, ::testing::Values(Enter, Space),
                         [](const ::testing::TestParamInfo<unsigned long>& i) {
                             return std::string(keyName(i.param));
                         });

// The system message box over the drawing environment wears the frame of every captioned
// window, drawn by the box itself without a window manager: the raised border, the dark blue
// caption strip with its title "VELPO" in white, the line under it; and it stands centred on
// the screen. Its picture is kept for people to look at.
TEST_F(EndToEnd, SystemMessageBoxOverTheEnvironmentWearsTheFrameCentred) {
    install_.setScanning(3, 1, 2, Pace);
    ASSERT_TRUE(addUnreadablePicture());
    startVelpo();
    const std::optional<ScanView> env = openEnvironment(Enter);
    ASSERT_TRUE(env) << "Disegno did not open the drawing environment";
    for (int i = 102; i <= 129; ++i) ASSERT_TRUE(stepTo(*env, Space, i));
    ASSERT_TRUE(importFirstPicture()) << "the unreadable picture was not reported";

    const std::optional<TopWindow> box = systemBox();
    ASSERT_TRUE(box);
    const QRect r = box->rect;
    // The box may be on show a moment before it is painted: its picture is taken once the
    // caption strip's blue shows at the strip's corner.
    const QRgb blue = qRgb(0, 0, 128), white = qRgb(255, 255, 255);
    ASSERT_TRUE(waitFor([&] { return screen_->grab().pixel(r.topLeft() + QPoint(3, 3)) == blue; }))
        << "no caption strip at the box's top-left corner";
    const QImage screen = screen_->grab();
    screen.save(outputFile(QStringLiteral("e2e-system-message-box-over-the-environment.png")));
    // Centred: the space left over is shared equally, an odd pixel going right or below.
    EXPECT_EQ((screen.width() - r.right() - 1) - r.left(), (screen.width() - r.width()) % 2) << r.left();
    EXPECT_EQ((screen.height() - r.bottom() - 1) - r.top(), (screen.height() - r.height()) % 2) << r.top();
    // The border, ring by ring: light above and left, dark below and right.
    const struct {
        int inset;
        QRgb topLeft, bottomRight;
    } rings[] = {{0, qRgb(192, 192, 192), qRgb(64, 64, 64)},
                 {1, qRgb(255, 255, 255), qRgb(128, 128, 128)},
                 {2, qRgb(192, 192, 192), qRgb(192, 192, 192)}};
    const QPoint mid = r.center();
    for (const auto& ring : rings) {
        EXPECT_EQ(screen.pixel(mid.x(), r.top() + ring.inset), ring.topLeft) << "ring " << ring.inset;
        EXPECT_EQ(screen.pixel(r.left() + ring.inset, mid.y()), ring.topLeft) << "ring " << ring.inset;
        EXPECT_EQ(screen.pixel(mid.x(), r.bottom() - ring.inset), ring.bottomRight) << "ring " << ring.inset;
        EXPECT_EQ(screen.pixel(r.right() - ring.inset, mid.y()), ring.bottomRight) << "ring " << ring.inset;
    }
    // The caption strip (rows 3 to 20 within the border): blue, with white letters of the title
    // at its left end only, and the line under it.
    int letters = 0, rightmostLetter = -1;
    for (int y = r.top() + 3; y <= r.top() + 20; ++y)
        for (int x = r.left() + 3; x <= r.right() - 3; ++x) {
            const QRgb c = screen.pixel(x, y);
            if (c == white) {
                ++letters;
                rightmostLetter = std::max(rightmostLetter, x - r.left());
            } else {
                ASSERT_EQ(c, blue) << "the caption strip at " << x - r.left() << ", " << y - r.top();
            }
        }
    EXPECT_GT(letters, 40) << "no title on the caption strip";
    EXPECT_LT(rightmostLetter, 60) << "the caption shows more than \"VELPO\"";
    EXPECT_EQ(screen.pixel(mid.x(), r.top() + 21), qRgb(192, 192, 192));

    screen_->tap(Space);
    ASSERT_TRUE(waitFor([&] { return !systemBox().has_value(); })) << "Space did not close the box";
    EXPECT_TRUE(app_->running());
}

// ---------------------------------------------------------------------------------------------

// A stored drawing whose row holds a coordinate beyond 32 bits, read with the five keys: Leggi
// Disegno reports it, a switch closes the box, and the arrows move the highlight on at once.
TEST_F(EndToEnd, AnOverflowingDrawingIsReportedAndTheArrowsMoveOn) {
    install_.setScanning(4, 1, 2, Pace);
    {
        const InstallationSettings s = install_.settings();
        auto db = Database::open(install_.drawingsDatabasePath(), s.password);
        db->exec(QStringLiteral("INSERT INTO ") + quotedIdentifier(s.drawingsTable) +
                     QStringLiteral(" (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (7, 'Rotto', 1)"));
        ActionArray list;
        redim(list, 1);
        list[1].TipoAzione = 1;
        list[1].XFine = list[1].YFine = 2000;
        writeActions(*db, s.drawingActionsTable, QStringLiteral("CodiceDisegno"), 7, list, 1);
        db->exec(QStringLiteral("UPDATE ") + quotedIdentifier(s.drawingActionsTable) +
                 QStringLiteral(" SET XInizio = 2147483648"));
    }
    startVelpo();

    const std::optional<ScanView> env = openEnvironment(Enter, 119);
    ASSERT_TRUE(env) << "Disegno did not open the drawing environment on Nuovo Disegno";
    for (int i = 120; i <= 130; ++i) ASSERT_TRUE(stepTo(*env, Right, i));
    screen_->tap(Enter);  // Leggi Disegno
    const std::optional<TopWindow> chooser = waitWindowTitled("Scelta Disegno");
    ASSERT_TRUE(chooser) << "no drawing list";
    ASSERT_TRUE(chooseFirstRow(*chooser, Enter));
    ASSERT_TRUE(waitSystemBox()) << "the drawing that cannot be read was not reported";

    screen_->tap(Space);
    ASSERT_TRUE(waitFor([&] { return !systemBox().has_value(); })) << "Space did not close the box";
    ASSERT_TRUE(stepTo(*env, Right, 131)) << "the highlight is stuck";
    ASSERT_TRUE(stepTo(*env, Left, 130));
    EXPECT_FALSE(systemBox()) << "a second error box";
    EXPECT_TRUE(app_->running());
}

// ---------------------------------------------------------------------------------------------

// A direction-scanning edit in mode 3: after Sinistra is chosen, every press of the scan switch
// moves the line's start one step left; the select switch on the edit button brings the
// direction chooser back, its Chiudi ends the edit, and the commit stores the moved start.
TEST_F(EndToEnd, DirectionScanningStepsTheLineStartUntilChiudi) {
    const std::optional<LineStartEdit> edit = openLineStartChooser();
    ASSERT_TRUE(edit);
    const std::optional<ScanView> env = edit->env, chooser = edit->chooser;
    screen_->tap(Enter);  // Sinistra

    // The start lies at (5572, 3500) on the canvas; a step is 50 units, 3.3 pixels.
    auto startColumn = [&] { return lineStartColumn(*env); };
    ASSERT_TRUE(waitFor([&] { return std::abs(startColumn() - 372) <= 1; })) << "no line start at 5572";
    for (int step = 1; step <= 3; ++step) {
        screen_->tap(Space);
        const int expected = int(std::lround((5572 - 50.0 * step) / 15));
        ASSERT_TRUE(waitFor([&] { return std::abs(startColumn() - expected) <= 1; }))
            << "step " << step << ": the start is at column " << startColumn() << ", not " << expected;
    }

    // The select switch on the edit button brings the chooser back, on the direction last
    // chosen (marked as the current choice, so not green).
    screen_->tap(Enter);
    const std::optional<ScanView> again = waitWindowLike(*chooser);
    ASSERT_TRUE(again) << "the select switch did not bring the direction chooser back";
    for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(*again, Space, i));
    screen_->tap(Enter);  // Chiudi
    ASSERT_TRUE(waitHighlight(*env, 105)) << "the edit did not end on its button";
    for (int i = 106; i <= 117; ++i) ASSERT_TRUE(stepTo(*env, Space, i));
    screen_->tap(Enter);  // Fissa le modifiche sul Disegno

    // The commit ends the element: its blue frame goes, and the snapshot is stored by then.
    ASSERT_TRUE(waitCommitted(*env, 101)) << "the line is still in progress";
    const InstallationSettings s = install_.settings();
    const std::optional<QueryResult> actions =
        waitDrawings(QStringLiteral("SELECT XInizio, YInizio, XFine, YFine FROM ") +
                     quotedIdentifier(s.drawingActionsTable) + QStringLiteral(" WHERE CodiceDisegno = 1000001"));
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->rows.size(), 1u) << "the committed line";
    EXPECT_EQ(actions->rows[0][0].toInt(), 5572 - 3 * 50);
    EXPECT_EQ(actions->rows[0][1].toInt(), 3500);
    EXPECT_EQ(actions->rows[0][2].toInt(), 8572);
    EXPECT_EQ(actions->rows[0][3].toInt(), 6500);
}

// The same edit in mode 1 on the real clock: the program steps the start left once per pace
// until the select switch brings the chooser back, where Chiudi ends the edit.
TEST_F(EndToEnd, AutomaticDirectionScanningRepeatsStepsUntilTheSelectSwitch) {
    // The menu and the environment open in mode 3. A full-screen window's first highlight starts
    // its dwell before the window is painted, and a loaded machine may take the whole pace to
    // paint it; F6 turns the open environment to mode 1 and starts its scan afresh on Primitiva
    // Linea, so that the select switch sent right after it is taken there.
    install_.setScanning(3, 1, 2, Pace);
    startVelpo();

    const std::optional<ScanView> env = openEnvironment(Enter);
    ASSERT_TRUE(env) << "Disegno did not open the drawing environment";
    screen_->tap(XK_F6);
    ASSERT_TRUE(select(Enter, 101));  // Primitiva Linea
    ASSERT_TRUE(waitHighlight(*env, 105));
    ASSERT_TRUE(select(Enter, 105));  // Modifica Inizio Linea
    const std::optional<ScanView> chooser = waitScanWindow(false, directionChooserFrames(), 101);
    ASSERT_TRUE(chooser) << "no direction chooser with Sinistra highlighted";
    ASSERT_TRUE(select(Enter, 101));  // Sinistra

    // Two steps at least (the start at 5472 or further left), without a key; how many more come
    // before the select switch is the program's to tell.
    ASSERT_TRUE(waitFor([&] {
        const int x = lineStartColumn(*env);
        return x >= 0 && x <= 366;
    })) << "the start did not step left by itself; it is at column " << lineStartColumn(*env);
    screen_->tap(Enter);
    const std::optional<ScanView> again = waitWindowLike(*chooser);
    ASSERT_TRUE(again) << "the select switch did not bring the direction chooser back";
    // A pace on, the steps taken before the switch are on the screen; none may follow.
    ASSERT_TRUE(waitHighlight(*again, 102));
    const int stoppedAt = lineStartColumn(*env);
    ASSERT_TRUE(waitHighlight(*again, 105));
    ASSERT_TRUE(select(Enter, 105));  // Chiudi
    // The edit is over and the scan goes on from its button to the commit.
    ASSERT_TRUE(waitHighlight(*env, 117));
    EXPECT_EQ(lineStartColumn(*env), stoppedAt) << "the start moved on after the select switch";
    ASSERT_TRUE(select(Enter, 117));  // Fissa le modifiche sul Disegno

    ASSERT_TRUE(waitCommitted(*env, 101)) << "the line is still in progress";
    const std::optional<QueryResult> actions = waitDrawings(QStringLiteral("SELECT XInizio, YInizio FROM ") +
                                                            quotedIdentifier(install_.settings().drawingActionsTable) +
                                                            QStringLiteral(" WHERE CodiceDisegno = 1000001"));
    ASSERT_TRUE(actions && actions->rows.size() == 1u) << "the committed line";
    // The stored start tells how many steps the program made: whole steps, at least the two
    // waited for, and the start the screen showed.
    const int xStart = actions->rows[0][0].toInt();
    EXPECT_LE(xStart, 5572 - 2 * 50);
    EXPECT_EQ((5572 - xStart) % 50, 0) << "the start moved by whole steps: " << xStart;
    EXPECT_NEAR(xStart / 15.0, stoppedAt, 1.0) << "the stored start is not the one shown";
    EXPECT_EQ(actions->rows[0][1].toInt(), 3500);
}

// Mode 4 with the five keys: the arrows move the highlight and, while an edit runs, step the
// element; Enter acts on the highlighted button. A rectangle moved two steps right is committed.
TEST_F(EndToEnd, FiveKeysMoveARectangleAndCommitIt) {
    install_.setScanning(4, 1, 2, Pace);
    startVelpo();

    const std::optional<ScanView> env = openEnvironment(Enter, 119);
    ASSERT_TRUE(env) << "Disegno did not open the drawing environment on Nuovo Disegno";
    for (int i = 118; i >= 103; --i) ASSERT_TRUE(stepTo(*env, Left, i));
    screen_->tap(Enter);  // Primitiva Rettangolo
    for (int i = 104; i <= 113; ++i) ASSERT_TRUE(stepTo(*env, Right, i));
    screen_->tap(Enter);  // Muove l'Elemento Attivo

    // The box's left side, at 5572 units, moves 50 units (3.3 pixels) per Right.
    const QPoint canvas = env->clientOrigin + QPoint(1, 52);
    auto leftSide = [&] {
        const QImage img = screen_->grab();
        for (int x = 340; x <= 420; ++x)
            for (int y = 300; y <= 400; ++y)
                if (img.pixel(canvas + QPoint(x, y)) == Ink) return x;
        return -1;
    };
    ASSERT_TRUE(waitFor([&] { return std::abs(leftSide() - 372) <= 1; })) << "no box at 5572";
    for (int step = 1; step <= 2; ++step) {
        screen_->tap(Right);
        const int expected = int(std::lround((5572 + 50.0 * step) / 15));
        ASSERT_TRUE(waitFor([&] { return std::abs(leftSide() - expected) <= 1; }))
            << "step " << step << ": the box's left side is at column " << leftSide() << ", not " << expected;
    }
    screen_->tap(Enter);  // the edit's own button ends it
    for (int i = 114; i <= 117; ++i) ASSERT_TRUE(stepTo(*env, Right, i));
    screen_->tap(Enter);  // Fissa le modifiche sul Disegno

    ASSERT_TRUE(waitCommitted(*env, 103)) << "the box is still in progress";
    const std::optional<QueryResult> actions =
        waitDrawings(QStringLiteral("SELECT TipoAzione, XInizio, YInizio, XFine, YFine, FlagPienoVuoto FROM ") +
                     quotedIdentifier(install_.settings().drawingActionsTable) +
                     QStringLiteral(" WHERE CodiceDisegno = 1000001"));
    ASSERT_TRUE(actions && actions->rows.size() == 1u) << "the committed box";
    const QVariantList expected{3, 5672, 3500, 8672, 6500, 1};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actions->rows[0][i].toInt(), expected[i].toInt()) << actions->columns[i].toStdString();
}

// ---------------------------------------------------------------------------------------------

// A second start while the program runs ends at once with an ordinary status, and opens none of
// the running program's database files (the program names each file it opens when asked to);
// also a start whose environment names another temporary folder, as another login shell, sudo
// or a service would.
TEST_F(EndToEnd, ASecondStartEndsSilentlyWithoutOpeningADatabaseFile) {
    install_.setScanning(3, 1, 2, Pace);  // the menu keeps its first highlight however late it is seen
    const std::map<std::string, std::string> trace{{"QT_LOGGING_RULES", SelectAndDatabaseFilesTrace}};
    startVelpo(trace);
    ASSERT_TRUE(waitScanWindow(true, mainMenuFrames(), 101)) << "no main menu with its highlight on Disegno";

    const auto openedFiles = [&](const QString& log) {
        return fileContent(install_.scratch() + QLatin1Char('/') + log).count("velpo-database-file ");
    };
    const QString otherTemp = install_.scratch() + QStringLiteral("/other-tmp");
    ASSERT_TRUE(QDir().mkpath(otherTemp));
    for (const bool otherTemporaryFolder : {false, true}) {
        SCOPED_TRACE(otherTemporaryFolder ? "another temporary folder" : "the same temporary folder");
        const QString log = otherTemporaryFolder ? QStringLiteral("velpo-other-tmp.log") : QStringLiteral("velpo-second.log");
        std::map<std::string, std::string> env = trace;
        if (otherTemporaryFolder) env["TMPDIR"] = otherTemp.toStdString();
        std::unique_ptr<ChildProcess> second = launchVelpo(log, env);
        EXPECT_TRUE(endedWith(second->waitExit(), true));
        EXPECT_FALSE(systemBox());
        EXPECT_TRUE(app_->running());
        EXPECT_EQ(openedFiles(log), 0) << fileContent(install_.scratch() + QLatin1Char('/') + log).constData();
    }
    EXPECT_EQ(openedFiles(QStringLiteral("velpo.log")), 3);
}

// A program killed outright (SIGKILL: it lets nothing go itself) leaves nothing behind that
// refuses the next start: that one opens its databases and shows the main menu.
TEST_F(EndToEnd, AStartAfterTheProgramWasKilledStartsNormally) {
    install_.setScanning(3, 1, 2, Pace);  // the menu keeps its first highlight however late it is seen
    const std::map<std::string, std::string> trace{{"QT_LOGGING_RULES", SelectAndDatabaseFilesTrace}};
    startVelpo(trace);
    const std::optional<ScanView> first = waitScanWindow(true, mainMenuFrames(), 101);
    ASSERT_TRUE(first) << "no main menu with its highlight on Disegno";
    const pid_t killed = app_->pid();
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    const std::optional<int> status = app_->waitExit();
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    ASSERT_TRUE(waitFor([&] { return !topmost(true); })) << "the killed program's window stays on show";

    app_ = launchVelpo(QStringLiteral("velpo-after-kill.log"), trace);
    EXPECT_TRUE(waitScanWindow(true, mainMenuFrames(), 101)) << "no main menu after the killed program";
    EXPECT_TRUE(app_->running());
    EXPECT_EQ(fileContent(install_.scratch() + QStringLiteral("/velpo-after-kill.log")).count("velpo-database-file "), 3);
}

// ---------------------------------------------------------------------------------------------

// A start-up that cannot open its databases shows the failure box, and one whose drawings
// database is another database of the same password reports the missing tables while it prepares
// the main menu; closing the box by either switch ends the program with a failure status.
enum class Breakage { ConfigMissing, DrawingsCorrupt, DrawingsReplaced };

const char* breakageName(Breakage b) {
    return b == Breakage::ConfigMissing     ? "ConfigMissing"
           : b == Breakage::DrawingsCorrupt ? "DrawingsCorrupt"
                                            : "DrawingsReplaced";
}

struct StartupCase {
    Breakage breakage;
    unsigned long closeKey;
};

void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << breakageName(c.breakage) << ", " << keyName(c.closeKey);
}

class EndToEndStartupFailure : public EndToEnd, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(EndToEndStartupFailure, BoxClosedBySwitchEndsTheProgramWithAFailureStatus) {
    const StartupCase c = GetParam();
    if (c.breakage == Breakage::ConfigMissing) {
        ASSERT_TRUE(QFile::remove(install_.configDatabasePath()));
    } else if (c.breakage == Breakage::DrawingsCorrupt) {
        QFile f(install_.drawingsDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    } else {
        ASSERT_TRUE(QFile::remove(install_.drawingsDatabasePath()));
        ASSERT_TRUE(QFile::copy(install_.objectsDatabasePath(), install_.drawingsDatabasePath()));
    }
    startVelpo();

    ASSERT_TRUE(waitSystemBox()) << "no start-up failure box";
    screen_->tap(c.closeKey);
    EXPECT_TRUE(endedWith(app_->waitExit(), false));
}

INSTANTIATE_TEST_SUITE_P(Breakages, EndToEndStartupFailure,
                         ::testing::Values(StartupCase{Breakage::ConfigMissing, Enter},
                                           StartupCase{Breakage::ConfigMissing, Space},
                                           StartupCase{Breakage::DrawingsCorrupt, Enter},
                                           StartupCase{Breakage::DrawingsCorrupt, Space},
                                           StartupCase{Breakage::DrawingsReplaced, Enter},
                                           StartupCase{Breakage::DrawingsReplaced, Space}),
                         [](const ::testing::TestParamInfo<StartupCase>& i) {
                             return std::string(breakageName(i.param.breakage)) + keyName(i.param.closeKey);
                         });

// ---------------------------------------------------------------------------------------------

// Mode 3: the direction chooser of Modifica Inizio Linea answered Chiudi closes and leaves the
// edit on its button; the environment's caption, which named the chooser's buttons while it was
// open, names that button again, and the select switch indeed acts on it: the chooser comes back.
TEST_F(EndToEnd, AfterTheDirectionChooserClosesTheCaptionNamesTheEditCommandAgain) {
    const std::optional<LineStartEdit> edit = openLineStartChooser();
    ASSERT_TRUE(edit);
    const std::optional<ScanView> env = edit->env, chooser = edit->chooser;
    for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(*chooser, Space, i));

    auto environmentTitle = [&] {
        const std::optional<TopWindow> w = topmost(true);
        return w ? w->title : std::string();
    };
    auto captionNames = [&](const std::string& command) {
        const std::string title = environmentTitle();
        const std::string tail = "  #  COMANDO: « " + command + " »";
        return title.size() > tail.size() && title.compare(title.size() - tail.size(), tail.size(), tail) == 0;
    };
    ASSERT_TRUE(waitFor([&] { return captionNames("Chiudi"); }))
        << "the caption does not follow the chooser: " << environmentTitle();
    screen_->tap(Enter);  // Chiudi
    ASSERT_TRUE(waitFor([&] { return !topmost(false) && captionNames("Modifica Inizio Linea"); }))
        << "after the chooser closed the caption reads: " << environmentTitle();

    screen_->tap(Enter);
    EXPECT_TRUE(waitWindowLike(*chooser)) << "the select switch did not act on Modifica Inizio Linea";
}

// Another program reads the drawings database while a line is committed with the five keys, and
// keeps its read until the program has given up waiting for it: the error box reports the
// failure. Once a switch has closed it and the read has ended, the next line is committed and the
// drawing saved under a new name on the text writer, and after Esci both lines are stored with it.
TEST_F(EndToEnd, ACommitThatMeetsAReaderIsReportedAndTheNextCommitAndSaveAreStored) {
    install_.setScanning(4, 1, 2, Pace);
    startVelpo();
    const std::optional<ScanView> env = openEnvironment(Enter, 119);
    ASSERT_TRUE(env) << "Disegno did not open the drawing environment on Nuovo Disegno";
    for (int i = 118; i >= 101; --i) ASSERT_TRUE(stepTo(*env, Left, i));
    screen_->tap(Enter);  // Primitiva Linea
    for (int i = 102; i <= 117; ++i) ASSERT_TRUE(stepTo(*env, Right, i));

    const InstallationSettings s = install_.settings();
    {
        auto reader = Database::open(install_.drawingsDatabasePath(), s.password);
        reader->exec(QStringLiteral("BEGIN"));
        reader->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + quotedIdentifier(s.drawingsTable));
        screen_->tap(Enter);  // Fissa le modifiche sul Disegno
        ASSERT_TRUE(waitFor(
            [&] {
                const std::optional<TopWindow> box = systemBox();
                return box && screen_->focusedWindow() == box->id;
            },
            Deadline + milliseconds(Database::BusyTimeoutMs)))
            << "the failed commit was not reported";
        reader->exec(QStringLiteral("COMMIT"));
    }
    screen_->tap(Enter);
    ASSERT_TRUE(waitFor([&] { return !systemBox().has_value(); })) << "Enter did not close the box";

    // The next line, committed.
    ASSERT_TRUE(waitHighlight(*env, 117));
    for (int i = 116; i >= 101; --i) ASSERT_TRUE(stepTo(*env, Left, i));
    screen_->tap(Enter);  // Primitiva Linea
    for (int i = 102; i <= 117; ++i) ASSERT_TRUE(stepTo(*env, Right, i));
    screen_->tap(Enter);  // Fissa le modifiche sul Disegno
    ASSERT_TRUE(waitCommitted(*env, 101)) << "the line is still in progress";
    const QString actions = QStringLiteral("SELECT TipoAzione FROM ") + quotedIdentifier(s.drawingActionsTable);
    const std::optional<QueryResult> snapshot =
        waitDrawings(actions + QStringLiteral(" WHERE CodiceDisegno > 1000000"));
    ASSERT_TRUE(snapshot) << "the drawings database stays locked";
    EXPECT_EQ(snapshot->rows.size(), 2u) << "the one undo snapshot holds both lines";

    // Salva Disegno: S I, then the name "A" on the text writer (the key under its cursor), then
    // Fn and the confirmation, the first function key.
    for (int i = 118; i <= 131; ++i) ASSERT_TRUE(stepTo(*env, Right, i));
    screen_->tap(Enter);
    const std::optional<ScanView> question = waitScanWindow(false, messageBoxFrames(), 101);
    ASSERT_TRUE(question) << "no question with S I highlighted";
    screen_->tap(Enter);
    const std::optional<TopWindow> writer = waitWindowTitled("Scrittura Testi");
    ASSERT_TRUE(writer) << "no text writer";
    screen_->tap(Enter);  // A
    screen_->tap(XK_Up);  // from the first row to the last
    for (int i = 0; i < 5; ++i) screen_->tap(Right);
    screen_->tap(Enter);  // Fn
    screen_->tap(Enter);  // the confirmation
    ASSERT_TRUE(waitFor([&] {
        for (const TopWindow& w : screen_->windows())
            if (w.id == writer->id) return false;
        return true;
    })) << "the text writer stays";
    // The confirmation: OK alone, in the middle place.
    const std::optional<ScanView> saved = waitScanWindow(false, messageBoxFrames(), 102);
    ASSERT_TRUE(saved) << "no message after the save";
    EXPECT_FALSE(systemBox()) << "the save was reported as failed";
    screen_->tap(Enter);

    // Chiudi l'Ambiente di Disegno (OK), then Esci.
    ASSERT_TRUE(waitFor([&] { return screen_->focusedWindow() == env->window.id; }));
    for (int i = 132; i <= 133; ++i) ASSERT_TRUE(stepTo(*env, Right, i));
    screen_->tap(Enter);
    const std::optional<ScanView> close = waitScanWindow(false, messageBoxFrames(), 103);
    ASSERT_TRUE(close) << "no question box with Annulla highlighted";
    ASSERT_TRUE(stepTo(*close, Left, 101));
    screen_->tap(Enter);
    const std::optional<ScanView> menu = waitScanWindow(true, mainMenuFrames(), 101, env->window.id);
    ASSERT_TRUE(menu) << "the main menu did not come back";
    for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(*menu, Right, i));
    screen_->tap(Enter);
    EXPECT_TRUE(endedWith(app_->waitExit(), true));

    const std::optional<QueryResult> drawing = install_.queryDrawings(
        actions + QStringLiteral(" WHERE CodiceDisegno = (SELECT CodiceDisegno FROM ") +
        quotedIdentifier(s.drawingsTable) + QStringLiteral(" WHERE NomeDisegno = 'A')"));
    ASSERT_TRUE(drawing);
    ASSERT_EQ(drawing->rows.size(), 2u) << "the saved drawing's lines";
    for (const QVariantList& row : drawing->rows) EXPECT_EQ(row[0].toInt(), 1);
}

// ---------------------------------------------------------------------------------------------
// Screens larger than 1024 x 768: the whole program drawn at the largest factor at which the
// layout fits the screen, the layout in the middle. The same presses as at 1024 x 768 find every
// button where the enlarged layout puts it, the settings panel beside the canvas, and save the
// same bitmap, byte for byte.

struct ScreenCase {
    int width, height;
    double scale;
    // The height of a desktop panel along the screen's bottom edge that reserves its strip of the
    // screen, 0 for none (only under a window manager).
    int panel = 0;
    // The factor given with --scale, as a carer writes it, in place of the fitted one; none when
    // the program fits the screen itself.
    const char* scaleGiven = nullptr;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
    if (c.panel) *os << " beside a panel of " << c.panel;
    if (c.scaleGiven) *os << " with --scale " << c.scaleGiven;
}

// Where the settings panel stands on the 1024 x 768 layout: at the canvas's right end, beside
// the environment's buttons 120 and 121 (13569, 1165 twips).
const QPoint SettingsPanelPlace(905, 78);

// The panel's highlight frames in its client area, Chiudi (140) among them.
const FrameLayout& settingsPanelFrames() {
    static const FrameLayout f = [] {
        FrameLayout m;
        const double tops[] = {30, 780, 1530, 2280, 3030, 3780, 4515, 5265, 6015, 6765, 7515, 8265, 9015};
        for (int i = 0; i < 13; ++i) m[134 + i] = QPoint(0, twipsToPx(tops[i]));
        return m;
    }();
    return f;
}

// The bitmap the presses below save at 1024 x 768 (a line across the default box on the white
// canvas), as its SHA-256.
const char* const SavedLineBitmapSha256 = "19632e15f89acd361ceaba3617f6bc65898da2a4ac1eee238f2d38da6250fa28";

// A screen of the test's size, the program drawn at its factor.
class EndToEndSized : public EndToEnd, public ::testing::WithParamInterface<ScreenCase> {
protected:
    QSize screenSize() const override { return {GetParam().width, GetParam().height}; }
    double scale() const override { return GetParam().scale; }

    // The layout's top-left corner in the program's logical pixels: the logical screen is the
    // screen divided by the factor, the layout in its middle.
    QPoint layoutOrigin() const {
        const QSize logical(int(std::lround(GetParam().width / scale())), int(std::lround(GetParam().height / scale())));
        return QPoint((logical.width() - 1024) / 2, (logical.height() - 768) / 2);
    }

    // Waits for a full-screen scanning window (other than notId) with the keyboard and its
    // highlight on first, where the centred, enlarged layout puts it: the client area starts a
    // border and a caption bar (with the line under it) inside the layout's corner.
    std::optional<ScanView> waitLayoutWindow(const FrameLayout& frames, int first, unsigned long notId = 0) {
        ScanView view{{}, layoutOrigin() + QPoint(3, 22), &frames, scale()};
        if (!waitFor([&] {
                const std::optional<TopWindow> w = topmost(true, notId);
                if (!w || screen_->focusedWindow() != w->id) return false;
                view.window = *w;
                return view.highlighted(*screen_) == first;
            }))
            return std::nullopt;
        return view;
    }
    std::optional<ScanView> waitFullScreenWindow(const FrameLayout& frames, int first, unsigned long notId = 0) override {
        return waitLayoutWindow(frames, first, notId);
    }

    // Waits for a window placed by the program (a box, a panel) with the keyboard and its
    // highlight on first; its client area starts clientOffset inside its corner.
    std::optional<ScanView> waitPlacedWindow(const FrameLayout& frames, int first, QPoint clientOffset,
                                             const std::string& titlePart = {}) {
        std::optional<ScanView> view;
        waitFor([&] {
            for (const TopWindow& w : screen_->windows()) {
                if (w.fullScreen() || screen_->focusedWindow() != w.id) continue;
                if (!titlePart.empty() && w.title.find(titlePart) == std::string::npos) continue;
                const QPoint corner(int(std::lround(w.rect.x() / scale())), int(std::lround(w.rect.y() / scale())));
                const ScanView v{w, corner + clientOffset, &frames, scale()};
                if (v.highlighted(*screen_) == first) view = v;
            }
            return view.has_value();
        });
        return view;
    }

    // The width of the highlight frame on button index, as the screen shows it.
    int frameWidth(const ScanView& view, int index) {
        const QPoint at = view.onScreen(view.frames->at(index));
        const QRect area(at - QPoint(6, 6), QSize(int(200 * scale()), 12));
        const std::optional<QRect> f = greenFrame(screen_->grab(area), area);
        return f ? f->width() : -1;
    }

    QString saveScreen(const char* what) {
        const QString name = QStringLiteral("e2e-screen-%1x%2-%3.png").arg(GetParam().width).arg(GetParam().height).arg(
            QString::fromLatin1(what));
        screen_->grab().save(outputFile(name));
        return name;
    }
};

class EndToEndLargeScreen : public EndToEndSized {};

TEST_P(EndToEndLargeScreen, TheLayoutStandsEnlargedInTheMiddleAndTheSavedBitmapIsTheSame) {
    install_.setScanning(4, 1, 2, Pace);
    if (const char* given = GetParam().scaleGiven) startVelpo({}, {"--scale", given});
    else startVelpo();

    // The main menu: each button's highlight where the enlarged layout puts it, and as wide.
    const std::optional<ScanView> menu = waitLayoutWindow(mainMenuFrames(), 101);
    ASSERT_TRUE(menu) << "no main menu with its highlight on Disegno where the layout puts it";
    // The main menu covers the screen; where the screen is not a whole number of logical pixels,
    // the window reaches less than one of them beyond its edge.
    EXPECT_TRUE(menu->window.rect.contains(QRect(QPoint(0, 0), screenSize()))) << "the main menu does not cover the screen";
    EXPECT_EQ(menu->window.rect.topLeft(), QPoint(0, 0));
    EXPECT_LT(menu->window.rect.width(), screenSize().width() + scale());
    EXPECT_LT(menu->window.rect.height(), screenSize().height() + scale());
    EXPECT_NEAR(frameWidth(*menu, 101), 144 * scale(), 2) << "the highlight frame's width";
    saveScreen("main-menu");
    // The screen's corner and its middle's edges show the window's colour: the layout stands in
    // the middle, the window's colour around it.
    {
        const QImage img = screen_->grab();
        const QRgb back = img.pixel(onScreen(layoutOrigin() + QPoint(500, 400)));
        if (layoutOrigin().x() > 1) {
            EXPECT_EQ(img.pixel(0, img.height() / 2), back);
            EXPECT_EQ(img.pixel(img.width() - 1, img.height() / 2), back);
        }
        if (layoutOrigin().y() > 1) {
            EXPECT_EQ(img.pixel(img.width() / 2, 0), back);
            EXPECT_EQ(img.pixel(img.width() / 2, img.height() - 1), back);
        }
        // The layout's own border: its dark outer line on its right side, a pixel or so from where
        // the factor puts it, the window's colour beyond it.
        const QPoint border = onScreen(layoutOrigin() + QPoint(1024, 400));
        int dark = -1;
        for (int x = border.x() - 3; x <= border.x() + 1 && x < img.width(); ++x)
            if (img.pixel(x, border.y()) == qRgb(64, 64, 64)) dark = x;
        EXPECT_NE(dark, -1) << "no border at " << border.x();
        if (dark != -1 && dark + 1 < img.width()) {
            EXPECT_EQ(img.pixel(dark + 1, border.y()), back);
        }
    }
    for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(*menu, Right, i));
    for (int i = 104; i >= 101; --i) ASSERT_TRUE(stepTo(*menu, Left, i));
    screen_->tap(Enter);  // Disegno

    // The drawing environment: every button's highlight in its place; a line drawn and committed.
    const std::optional<ScanView> env = waitLayoutWindow(environmentFrames(), 119, menu->window.id);
    ASSERT_TRUE(env) << "no drawing environment with its highlight on Nuovo Disegno where the layout puts it";
    EXPECT_NEAR(frameWidth(*env, 119), 53 * scale(), 2) << "the highlight frame's width";
    for (int i = 118; i >= 101; --i) ASSERT_TRUE(stepTo(*env, Left, i));
    screen_->tap(Enter);  // Primitiva Linea
    for (int i = 102; i <= 117; ++i) ASSERT_TRUE(stepTo(*env, Right, i));
    screen_->tap(Enter);  // Fissa le modifiche sul Disegno
    ASSERT_TRUE(waitCommitted(*env, 101)) << "the line is still in progress";
    for (int i = 118; i <= 133; ++i) ASSERT_TRUE(stepTo(*env, Right, i));
    for (int i = 132; i >= 124; --i) ASSERT_TRUE(stepTo(*env, Left, i));
    saveScreen("drawing-environment");

    // Accesso ad Utilità e Settaggi: the panel beside the canvas, where it stands on the layout.
    screen_->tap(Enter);
    const std::optional<ScanView> panel = waitPlacedWindow(settingsPanelFrames(), 134, QPoint(1, 1));
    ASSERT_TRUE(panel) << "no settings panel with its first highlight";
    const QPoint expected = onScreen(layoutOrigin() + SettingsPanelPlace);
    EXPECT_NEAR(panel->window.rect.x(), expected.x(), 1);
    EXPECT_NEAR(panel->window.rect.y(), expected.y(), 1);
    EXPECT_NEAR(panel->window.rect.width(), 55 * scale(), 2);
    saveScreen("settings-panel");
    ASSERT_TRUE(moveTo(*panel, 140));
    screen_->tap(Enter);  // Chiudi
    ASSERT_TRUE(waitFor([&] { return screen_->focusedWindow() == env->window.id; })) << "the panel stays";

    // Salva Disegno, named "A" on the text writer.
    ASSERT_TRUE(moveTo(*env, 131));
    screen_->tap(Enter);
    const std::optional<ScanView> question = waitPlacedWindow(messageBoxFrames(), 101, QPoint(3, 22));
    ASSERT_TRUE(question) << "no question with S I highlighted";
    screen_->tap(Enter);
    const std::optional<TopWindow> writer = waitWindowTitled("Scrittura Testi");
    ASSERT_TRUE(writer) << "no text writer";
    saveScreen("text-writer");
    screen_->tap(Enter);  // A
    screen_->tap(XK_Up);  // from the first row to the last
    for (int i = 0; i < 5; ++i) screen_->tap(Right);
    screen_->tap(Enter);  // Fn
    screen_->tap(Enter);  // the confirmation
    const std::optional<ScanView> saved = waitPlacedWindow(messageBoxFrames(), 102, QPoint(3, 22));
    ASSERT_TRUE(saved) << "no message after the save";
    EXPECT_FALSE(systemBox()) << "the save was reported as failed";

    QString bitmap;
    for (const QFileInfo& folder : QDir(install_.root() + install_.settings().bitmapsFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(folder.filePath() + QStringLiteral("/A.bmp"))) bitmap = folder.filePath() + QStringLiteral("/A.bmp");
    ASSERT_FALSE(bitmap.isEmpty()) << "no bitmap A.bmp was saved";
    const QByteArray content = fileContent(bitmap);
    const QImage picture = QImage::fromData(content, "BMP");
    EXPECT_EQ(picture.size(), QSize(twipsToPx(14144), twipsToPx(10000))) << "the canvas keeps its pixel size";
    const QByteArray sha = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    if (sha != SavedLineBitmapSha256) {
        QFile::copy(bitmap, outputFile(QStringLiteral("e2e-screen-%1x%2-A.bmp").arg(GetParam().width).arg(GetParam().height)));
        ADD_FAILURE() << "the saved bitmap differs from the one saved at 1024 x 768: SHA-256 " << sha.constData();
    }
}

// A factor the program cannot use, on the command line or in the settings file, is refused with
// one line that names it and where it came from; the program does not start.
TEST(EndToEndDisplayFactor, ABadFactorIsRefusedByNameAndTheProgramDoesNotStart) {
    const Installation install;
    const QString ini = install.root() + QStringLiteral("/Sistema/Impostazioni.ini");
    const QString limits = QStringLiteral(": use auto or a number from 0.5 to 10\n");
    const struct {
        std::vector<std::string> args;
        const char* setting;  // written in the settings file, or none
        QString line;
    } cases[] = {
        {{"--scale", "abc"}, nullptr, QStringLiteral("velpo: invalid scale \"abc\" given with --scale") + limits},
        {{"--scale", "0"}, "auto", QStringLiteral("velpo: invalid scale \"0\" given with --scale") + limits},
        {{"--scale", "nan"}, "2", QStringLiteral("velpo: invalid scale \"nan\" given with --scale") + limits},
        {{"--scale", "1e9"}, nullptr, QStringLiteral("velpo: invalid scale \"1e9\" given with --scale") + limits},
        {{}, "-1", QStringLiteral("velpo: invalid scale \"-1\" in %1 (key Schermo/Scala)").arg(ini) + limits},
        {{}, "grande", QStringLiteral("velpo: invalid scale \"grande\" in %1 (key Schermo/Scala)").arg(ini) + limits},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        {
            QSettings settings(ini, QSettings::IniFormat);
            if (c.setting) settings.setValue(QStringLiteral("Schermo/Scala"), QString::fromUtf8(c.setting));
            else settings.remove(QStringLiteral("Schermo/Scala"));
        }
        std::vector<std::string> argv{velpoBinary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const QString log = install.scratch() + QStringLiteral("/refused-%1.log").arg(++n);
        ChildProcess velpo(argv, {{"VELPO_ROOT", install.root().toStdString()}, {"QT_QPA_PLATFORM", "offscreen"}},
                           log.toStdString());
        const std::optional<int> status = velpo.waitExit();
        ASSERT_TRUE(status) << "the program started";
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 2);
        EXPECT_EQ(QString::fromUtf8(fileContent(log)), c.line);
    }
}

std::string screenCaseName(const ::testing::TestParamInfo<ScreenCase>& i) {
    std::string given = i.param.scaleGiven ? "_scale" + std::string(i.param.scaleGiven) : std::string();
    std::replace(given.begin(), given.end(), '.', '_');
    return std::to_string(i.param.width) + "x" + std::to_string(i.param.height) +
           (i.param.panel ? "_panel" + std::to_string(i.param.panel) : std::string()) + given;
}

INSTANTIATE_TEST_SUITE_P(Sizes, EndToEndLargeScreen,
                         ::testing::Values(ScreenCase{1024, 768, 1.0}, ScreenCase{1280, 1024, 1.25},
                                           ScreenCase{1920, 1080, 1.40625}, ScreenCase{3840, 2160, 2.8125},
                                           ScreenCase{1920, 1080, 1.25, 0, "1.25"}),
                         screenCaseName);

// ---------------------------------------------------------------------------------------------
// Under a real window manager (openbox): the window in front holds the keyboard, whatever the
// manager's own idea of focus, and no frame or title bar of the manager shows around any window.
// On a larger screen the full-screen windows fill it with the layout enlarged in the middle, and
// the windows the program places stand where it puts them on the layout.

class EndToEndUnderWindowManager : public EndToEndSized {
protected:
    void SetUp() override {
        EndToEndSized::SetUp();
        screen_->startWindowManager("openbox", (install_.scratch() + QStringLiteral("/openbox.log")).toStdString());
        if (GetParam().panel) screen_->reserveBottomPanel(GetParam().panel);
    }

    // The window in front, managed by the manager, shows only itself: the manager's frame is
    // exactly the program's window, whose own border is at its corner (a full-screen window's
    // layout's corner).
    ::testing::AssertionResult framedByItselfOnly(const TopWindow& found, QRgb corner = qRgb(192, 192, 192)) {
        // The manager shows its frame a moment before it marks the program's window inside as
        // managed: until then the frame is seen alone, with no title. Waits for the mark.
        TopWindow w = found;
        waitFor([&] {
            for (const TopWindow& t : screen_->windows())
                if (t.id == found.id) w = t;
            return w.client != w.id;
        });
        if (w.client == w.id) return ::testing::AssertionFailure() << "\"" << w.title << "\" is not managed";
        if (w.rect != w.clientRect)
            return ::testing::AssertionFailure() << "the manager's frame around \"" << w.title << "\" is larger than it";
        if (w.fullScreen() && w.rect != QRect(QPoint(0, 0), screenSize()))
            return ::testing::AssertionFailure() << "\"" << w.title << "\" does not fill the screen";
        const QPoint at = w.rect.topLeft() + (w.fullScreen() ? onScreen(layoutOrigin()) : QPoint(0, 0));
        QRgb seen = 0;
        if (!waitFor([&] { return (seen = screen_->grab(QRect(at, QSize(1, 1))).pixel(0, 0)) == corner; }))
            return ::testing::AssertionFailure() << "the corner of \"" << w.title << "\" shows " << std::hex << seen;
        return ::testing::AssertionSuccess();
    }

    // The window stands where the program puts it: its logical corner at place on the layout.
    ::testing::AssertionResult placedOnTheLayout(const TopWindow& w, QPoint place) {
        const QPoint expected = onScreen(layoutOrigin() + place);
        const int slack = scale() == 1.0 ? 0 : 1;
        if (std::abs(w.rect.x() - expected.x()) > slack || std::abs(w.rect.y() - expected.y()) > slack)
            return ::testing::AssertionFailure() << "\"" << w.title << "\" stands at " << w.rect.x() << ", " << w.rect.y()
                                                 << ", not at " << expected.x() << ", " << expected.y();
        return ::testing::AssertionSuccess();
    }

    // The window stands in the middle of the layout: the space the layout leaves around the
    // window's logical size is shared equally, the odd pixel going right and below.
    ::testing::AssertionResult centredOnTheLayout(const TopWindow& w) {
        const QPoint size = logicalAt(QPoint(w.rect.width(), w.rect.height()));
        return placedOnTheLayout(w, QPoint((1024 - size.x()) / 2, (768 - size.y()) / 2));
    }

    // Waits for a captioned window to show its caption strip's blue just inside its border: it
    // is painted where it stands.
    bool waitCaptionShown(const TopWindow& w) {
        const QPoint at = w.rect.topLeft() + onScreen(QPoint(4, 4));
        return waitFor([&] { return screen_->grab(QRect(at, QSize(1, 1))).pixel(0, 0) == qRgb(0, 0, 128); });
    }

    QString saveScreen(const char* what) {
        return EndToEndSized::saveScreen((QStringLiteral("openbox-") + QLatin1String(what)).toLatin1().constData());
    }
};

TEST_P(EndToEndUnderWindowManager, MainMenuHoldsTheKeyboardAndEsciEndsTheProgram) {
    install_.setScanning(4, 1, 2, Pace);
    startVelpo();
    const std::optional<ScanView> menu = waitFullScreenWindow(mainMenuFrames(), 101);
    ASSERT_TRUE(menu) << "no main menu with the keyboard and its highlight on Disegno where the layout puts it";
    EXPECT_TRUE(framedByItselfOnly(menu->window));
    EXPECT_NEAR(frameWidth(*menu, 101), 144 * scale(), 2) << "the highlight frame's width";
    saveScreen("main-menu");
    for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(*menu, Right, i));
    screen_->tap(Enter);  // Esci
    EXPECT_TRUE(endedWith(app_->waitExit(), true));
}

// The drawing environment and a tool dialog over it (the direction chooser, centred on the
// layout): the dialog takes the keyboard, gives it back when it closes, and takes it again when
// it opens again.
TEST_P(EndToEndUnderWindowManager, EnvironmentAndAToolDialogTakeTheKeyboardInTurn) {
    const std::optional<LineStartEdit> edit = openLineStartChooser();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(framedByItselfOnly(edit->env.window));
    EXPECT_TRUE(framedByItselfOnly(edit->chooser.window, qRgb(0, 0, 0)));  // a thin black border
    EXPECT_TRUE(centredOnTheLayout(edit->chooser.window));
    saveScreen("direction-chooser");
    for (int i = 102; i <= 105; ++i) ASSERT_TRUE(stepTo(edit->chooser, Space, i));
    screen_->tap(Enter);  // Chiudi
    ASSERT_TRUE(waitFor([&] { return !topmost(false) && screen_->focusedWindow() == edit->env.window.id; }))
        << "the environment did not take the keyboard back";
    screen_->tap(Enter);  // Modifica Inizio Linea again
    const std::optional<ScanView> again = waitWindowLike(edit->chooser);
    ASSERT_TRUE(again) << "the direction chooser did not open again with the keyboard";
    EXPECT_TRUE(framedByItselfOnly(again->window, qRgb(0, 0, 0)));
    EXPECT_TRUE(centredOnTheLayout(again->window));
}

// A line, then the settings panel beside the canvas and Salva Disegno: the panel, the question
// box, the text writer and the message box after the save, each with the keyboard where the
// program puts it; then the environment has it again.
TEST_P(EndToEndUnderWindowManager, TheTextWriterTakesTheKeyboardAndGivesItBack) {
    install_.setScanning(4, 1, 2, Pace);
    startVelpo();
    const std::optional<ScanView> env = openEnvironment(Enter, 119);
    ASSERT_TRUE(env) << "Disegno did not open the drawing environment on Nuovo Disegno";
    EXPECT_TRUE(framedByItselfOnly(env->window));
    ASSERT_TRUE(moveTo(*env, 101));
    screen_->tap(Enter);  // Primitiva Linea
    ASSERT_TRUE(moveTo(*env, 117));
    screen_->tap(Enter);  // Fissa le modifiche sul Disegno
    ASSERT_TRUE(waitCommitted(*env, 101)) << "the line is still in progress";

    ASSERT_TRUE(moveTo(*env, 124));
    screen_->tap(Enter);  // Accesso ad Utilità e Settaggi
    const std::optional<ScanView> panel = waitPlacedWindow(settingsPanelFrames(), 134, QPoint(1, 1));
    ASSERT_TRUE(panel) << "no settings panel with its first highlight and the keyboard";
    EXPECT_TRUE(framedByItselfOnly(panel->window, qRgb(0, 0, 0)));
    EXPECT_TRUE(placedOnTheLayout(panel->window, SettingsPanelPlace));
    saveScreen("settings-panel");
    ASSERT_TRUE(moveTo(*panel, 140));
    screen_->tap(Enter);  // Chiudi
    ASSERT_TRUE(waitFor([&] { return !topmost(false) && screen_->focusedWindow() == env->window.id; }))
        << "the environment did not take the keyboard back from the panel";

    ASSERT_TRUE(moveTo(*env, 131));
    screen_->tap(Enter);  // Salva Disegno
    const std::optional<ScanView> question = waitScanWindow(false, messageBoxFrames(), 101);
    ASSERT_TRUE(question) << "no question with S I highlighted";
    EXPECT_TRUE(framedByItselfOnly(question->window));
    EXPECT_TRUE(centredOnTheLayout(question->window));
    screen_->tap(Enter);
    const std::optional<TopWindow> writer = waitWindowTitled("Scrittura Testi");
    ASSERT_TRUE(writer) << "no text writer with the keyboard";
    EXPECT_TRUE(waitCaptionShown(*writer)) << "the text writer is not painted where it stands";
    EXPECT_TRUE(framedByItselfOnly(*writer));
    EXPECT_TRUE(centredOnTheLayout(*writer));
    saveScreen("text-writer");
    screen_->tap(Enter);  // A
    screen_->tap(XK_Up);  // from the first row to the last
    for (int i = 0; i < 5; ++i) screen_->tap(Right);
    screen_->tap(Enter);  // Fn
    screen_->tap(Enter);  // the confirmation
    const std::optional<ScanView> saved = waitScanWindow(false, messageBoxFrames(), 102);
    ASSERT_TRUE(saved) << "no message with the keyboard after the save";
    EXPECT_TRUE(framedByItselfOnly(saved->window));
    EXPECT_TRUE(centredOnTheLayout(saved->window));
    screen_->tap(Enter);
    EXPECT_TRUE(waitFor([&] { return screen_->focusedWindow() == env->window.id; }))
        << "the environment did not take the keyboard back";
    EXPECT_TRUE(waitHighlight(*env, 131));
}

// The screen the layouts are made for, and two larger ones.
INSTANTIATE_TEST_SUITE_P(Sizes, EndToEndUnderWindowManager,
                         ::testing::Values(ScreenCase{1024, 768, 1.0}, ScreenCase{1920, 1080, 1.40625},
                                           ScreenCase{3840, 2160, 2.8125}),
                         screenCaseName);

// Beside a desktop's panel that reserves a strip along the bottom of the screen: the screen check
// and the factor read the screen's own size, not the area the panel leaves free, so the
// full-screen windows cover the whole screen with the layout where they put it without a panel,
// the screen of the layouts' own size passes its check (a warning would stand in front of the
// main menu), and the factor of 1920 x 1080 stays 1.40625 (1920 x 1056 would give 1.375).
INSTANTIATE_TEST_SUITE_P(BesideAPanel, EndToEndUnderWindowManager,
                         ::testing::Values(ScreenCase{1024, 768, 1.0, 24}, ScreenCase{1920, 1080, 1.40625, 24}),
                         screenCaseName);

}  // namespace
}  // namespace velpo::e2e
