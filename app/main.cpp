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
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    velpo::returnLargeBlocksToTheSystem();
    bool installing = false;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--install")) installing = true;
    // Installing needs no display.
    if (installing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The display factor is chosen before the application object exists.
    QString scale, scaleError;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--scale" && i + 1 < argc) scale = QString::fromLocal8Bit(argv[i + 1]);
    if (!installing && !velpo::prepareDisplayScale(scale, &scaleError)) {
        std::fprintf(stderr, "%s\n", qPrintable(scaleError));
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velpo"));
    // The program ends only through Esci or a failure, never because no window is visible.
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(false);
    velpo::initResources();
    velpo::registerWindows();
    velpo::registerSettingsScreen();
    velpo::registerInformationScreen();
    const QStringList args = QCoreApplication::arguments();
    const bool install = args.contains(QStringLiteral("--install"));
    const bool installIfMissing = args.contains(QStringLiteral("--install-if-missing"));
    if (install || installIfMissing) {
        const QString root = velpo::installationRoot();
        try {
            if (velpo::installVelpo(root))
                std::printf("Velpo installed in %s\n", qPrintable(root));
            else if (install)
                std::printf("An installation already exists in %s: nothing changed.\n", qPrintable(root));
        } catch (const velpo::VbError& e) {
            std::fprintf(stderr, "Installation failed (%d): %s\n", e.number(), qPrintable(e.description()));
            return 1;
        }
        return 0;
    }
    velpo::runEntryPoint([] { velpo::Main(); });
    // A start-up that ended (a failure exit, a second instance, Abbandona) never enters the loop.
    if (velpo::programEnding()) return velpo::programExitStatus();
    return app.exec();
}
