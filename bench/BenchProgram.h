#pragma once
// The whole program in a benchmark: a fresh installation in a temporary root, started as the
// program starts (the real start-up, databases and windows), with a 1024 x 768 screen at
// 96 dpi and the system message box and the end of the program recorded instead of acted on.
// VELPO_BENCH_SCREEN=WxH (3840x2160, say) gives a larger screen, on which the program is drawn
// at the factor that fits its layouts to it, as it starts on such a screen.
#include "archive/Installer.h"
#include "dialogs/Registration.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/Resources.h"
#include "frame/VisualizzaInformazioni.h"
#include "frame/Installation.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/DisplayScale.h"
#include "platform/Form.h"
#include "platform/System.h"
#include "BenchRun.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace velpo::bench {

class Program {
public:
    Program() {
        qputenv("VELPO_ROOT", root_.path().toUtf8());
        installVelpo(root_.path());
        setScreenMetricsOverride(&screen_);
        setSystemMessageHook([this](const SystemMessage&) { ++systemMessages; });
        setProgramEndHandler([this] {
            ended = true;
            Form::unloadAll();
        });
    }
    ~Program() {
        Form::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        releaseSingleInstance();
        resetProgramState();
        setProgramEndHandler({});
        setSystemMessageHook({});
        setScreenMetricsOverride(nullptr);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs start-up into the scanning main menu (again, after the program has ended).
    void start() {
        Form::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        releaseSingleInstance();
        resetProgramEnding();
        ended = false;
        runEntryPoint([] { Main(); });
    }
    QString root() const { return root_.path(); }

    bool ended = false;
    int systemMessages = 0;

private:
    QTemporaryDir root_;
    ScreenMetrics screen_{1024 * 15, 768 * 15, 15, 15};
};

// Starts the program and opens the drawing environment in mode 4.
inline AmbienteDisegno* openEnvironment(Program& program) {
    program.start();
    S.OperatingMode = 4;
    auto* env = new AmbienteDisegno;
    env->AttivaAmbienteDisegno();
    env->showFullScreenFixed();
    QCoreApplication::processEvents();
    return env;
}

// One key press and release sent to the window on top, as a user's key arrives.
inline void press(int qtKey) {
    Form* top = Form::topForm();
    if (!top) return;
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    const QString text = qtKey == Qt::Key_Return ? QStringLiteral("\r") : qtKey == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    top = Form::topForm();
    if (!top) return;
    target = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}

// The screen the benchmark runs on: VELPO_BENCH_SCREEN ("3840x2160"), else 1024 x 768.
inline QSize benchScreen() {
    const QStringList parts = qEnvironmentVariable("VELPO_BENCH_SCREEN").split(QLatin1Char('x'));
    if (parts.size() == 2 && parts[0].toInt() >= 1024 && parts[1].toInt() >= 768)
        return QSize(parts[0].toInt(), parts[1].toInt());
    return QSize(1024, 768);
}

// Resident size of this process in megabytes.
inline double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The entry point of a benchmark program that runs the program's windows: offscreen (unless
// another platform is set) on one screen at 96 dpi (1024 x 768 unless VELPO_BENCH_SCREEN says
// otherwise, the program drawn at the factor that fits it), the windows registered as the
// program registers them.
template <class Application = QApplication>
int programBenchmarkMain(int argc, char** argv) {
    returnLargeBlocksToTheSystem();
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/velpo-screens-XXXXXX.json"));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QSize screen = benchScreen();
    const double factor = fittingDisplayScale(screen);
    QString refused;
    if (!prepareDisplayScale(QString::number(factor, 'g', 17), &refused)) {
        std::fprintf(stderr, "%s\n", qPrintable(refused));
        return 1;
    }
    benchmark::AddCustomContext("screen", QStringLiteral("%1 x %2, drawn at %3")
                                              .arg(screen.width())
                                              .arg(screen.height())
                                              .arg(factor)
                                              .toStdString());
    if (platform.isEmpty() || platform == "offscreen") {
        if (screens.open()) {
            screens.write(QStringLiteral(R"({"screens":[{"name":"bench","x":0,"y":0,"width":%1,"height":%2,"dpi":96,"dpr":1}]})")
                              .arg(screen.width())
                              .arg(screen.height())
                              .toUtf8());
            screens.flush();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(false);
    initResources();
    registerWindows();
    registerSettingsScreen();
    registerInformationScreen();
    return velpo::bench::runBenchmarks(argc, argv);
}

}  // namespace velpo::bench
