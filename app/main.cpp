// Velpo: a drawing program worked by switch scanning.
#include "archive/Installer.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/Installation.h"
#include "dialogs/Registration.h"
#include "frame/Resources.h"
#include "frame/Startup.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/DisplayScale.h"
#include "platform/Error.h"
#include "platform/System.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Exit statuses of the command line: a usage error (unknown option, bad value) and a start
// that has no display to show the program on.
constexpr int UsageStatus = 2;
constexpr int NoDisplayStatus = 1;

const char HelpText[] =
    "Usage: velpo [option]\n"
    "Velpo, a full-screen drawing program worked by switch scanning (one or two switches, or five keys).\n"
    "\n"
    "Options:\n"
    "  -h, --help              Show this help and exit.\n"
    "  -v, --version           Show the version and exit.\n"
    "  --install               Create the installation and exit; an existing one is left as it is.\n"
    "  --install-if-missing    Create the installation when there is none, silently otherwise, and exit.\n"
    "  --scale F               Draw the whole program at factor F: a number (1 keeps the 1024 x 768\n"
    "                          layout as it is) or auto, the largest at which 1024 x 768 fits the\n"
    "                          screen. Without it the installation's settings file decides.\n"
    "\n"
    "The installation lives in $VELPO_ROOT, or else in $XDG_DATA_HOME/velpo (~/.local/share/velpo).\n"
    "A start that finds no installation creates it first.\n";

struct CommandLine {
    // Set when the command line is answered without starting: its exit status.
    std::optional<int> done;
    bool install = false;
    bool installIfMissing = false;
    QString scale;
};

void printError(const QString& line) { std::fprintf(stderr, "velpo: %s\n", qPrintable(line)); }

// Reads the arguments before any application object exists, so that --help, --version and a
// usage error need no display.
CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine cl;
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    const QCommandLineOption install(QStringLiteral("install"), {});
    const QCommandLineOption installIfMissing(QStringLiteral("install-if-missing"), {});
    const QCommandLineOption scale(QStringLiteral("scale"), {}, QStringLiteral("F"));
    parser.addOptions({help, version, install, installIfMissing, scale});
    if (!parser.parse(args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // Named as it was written, with its dashes.
            QString written = unknown.constFirst();
            for (const QString& a : args.mid(1)) {
                if (a == QLatin1String("--")) break;
                const QString name = a.section(QLatin1Char('='), 0, 0);
                QString bare = name;
                while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
                if (name.startsWith(QLatin1Char('-')) && bare == unknown.constFirst()) {
                    written = name;
                    break;
                }
            }
            printError(QStringLiteral("unknown option '%1' (velpo --help lists the options)").arg(written));
        } else {
            QString text = parser.errorText();  // "Missing value after '--scale'." and the like
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
            if (!text.isEmpty()) text[0] = text[0].toLower();
            printError(text + QStringLiteral(" (velpo --help lists the options)"));
        }
        cl.done = UsageStatus;
        return cl;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("unexpected argument '%1' (velpo --help lists the options)")
                       .arg(parser.positionalArguments().constFirst()));
        cl.done = UsageStatus;
    } else if (parser.isSet(help)) {
        std::fputs(HelpText, stdout);
        cl.done = 0;
    } else if (parser.isSet(version)) {
        std::printf("velpo %s\n", VELPO_VERSION);
        cl.done = 0;
    }
    cl.install = parser.isSet(install);
    cl.installIfMissing = parser.isSet(installIfMissing);
    cl.scale = parser.value(scale);
    return cl;
}

// A start needs a display. Where the platform is left to Qt's choice, that is an X or a Wayland
// display named in the environment; without one the program says so instead of aborting.
bool displayNamed() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// While the application object opens the display, Qt's messages are held back: if the display
// cannot be opened, Qt ends the process with a fatal message and an abort; then one line says
// so and the program ends with the no-display status. Once the display is open the held
// messages go on as usual.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler usualHandler = nullptr;
// The platform named in the environment when the program started, before it chose its own.
QString namedPlatform;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const QString display = qEnvironmentVariable("DISPLAY");
        if (!namedPlatform.isEmpty())
            printError(QStringLiteral("the display cannot be opened (platform %1)").arg(namedPlatform));
        else if (!display.isEmpty())
            printError(QStringLiteral("the display %1 cannot be opened").arg(display));
        else
            printError(QStringLiteral("the display cannot be opened"));
        std::fflush(stderr);
        _exit(NoDisplayStatus);
    }
    heldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
}

void releaseHeldMessages() {
    qInstallMessageHandler(usualHandler);
    for (const HeldMessage& m : heldMessages) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        if (usualHandler)
            usualHandler(m.type, context, m.text);
        else
            qt_message_output(m.type, context, m.text);
    }
    heldMessages.clear();
}

// Creates the installation when the root holds none. Returns false when it failed (said on the
// error stream).
bool installIfMissing(bool reportExisting) {
    const QString root = velpo::installationRoot();
    try {
        if (velpo::installVelpo(root))
            std::printf("Velpo installed in %s\n", qPrintable(root));
        else if (reportExisting)
            std::printf("An installation already exists in %s: nothing changed.\n", qPrintable(root));
    } catch (const velpo::VbError& e) {
        std::fprintf(stderr, "Installation failed (%d): %s\n", e.number(), qPrintable(e.description()));
        return false;
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    velpo::returnLargeBlocksToTheSystem();
    const CommandLine cl = parseCommandLine(argc, argv);
    if (cl.done) return *cl.done;
    QString scaleError;
    if (!velpo::prepareDisplayScale(cl.scale, &scaleError)) {
        printError(scaleError);
        return UsageStatus;
    }
    const bool installing = cl.install || cl.installIfMissing;
    // Installing needs no display.
    if (installing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!installing && !displayNamed()) {
        printError(QStringLiteral("no display to start on (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
        return NoDisplayStatus;
    }
    namedPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QByteArray platform = velpo::chosenQtPlatform(namedPlatform.toLocal8Bit(), qgetenv("DISPLAY"));
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
    usualHandler = qInstallMessageHandler(holdMessage);
    QApplication app(argc, argv);
    // The application has its own connection to the display now.
    velpo::releaseScreenProbe();
    releaseHeldMessages();
    QApplication::setApplicationName(QStringLiteral("Velpo"));
    QApplication::setApplicationVersion(QStringLiteral(VELPO_VERSION));
    // The program ends only through Esci or a failure, never because no window is visible.
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(false);
    velpo::initResources();
    velpo::registerWindows();
    velpo::registerSettingsScreen();
    velpo::registerInformationScreen();
    if (installing) return installIfMissing(cl.install) ? 0 : 1;
    // The first start, from the desktop's menu or as the whole session, creates the installation
    // itself. One that cannot be created is reported by start-up as a missing installation.
    installIfMissing(false);
    velpo::runEntryPoint([] { velpo::Main(); });
    // A start-up that ended (a failure exit, a second instance, Abbandona) never enters the loop.
    if (velpo::programEnding()) return velpo::programExitStatus();
    return app.exec();
}
