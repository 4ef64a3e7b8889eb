// Test entry point: one QApplication for the whole executable, offscreen by default.
#include "frame/ConfigurazioniGenerali.h"
#include "dialogs/Registration.h"
#include "frame/Resources.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/DisplayScale.h"
#include "support/WindowInventory.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#ifndef VELPO_TEST_BUILD_DIR
#error "the test support is compiled with the build folder (tests/CMakeLists.txt)"
#endif
#ifndef VELPO_QT_PRINTING
#error "the test sources are compiled with support/QtPrinting.h included first (tests/CMakeLists.txt)"
#endif

int main(int argc, char** argv) {
    // --golden-state=... prints a kept window state whole (see support/WindowInventory.h).
    if (const int code = velpo::test::goldenCommand(argc, argv); code >= 0) return code;
    // Offscreen, on one screen of the size the windows are laid out for. The runs of the suites
    // that hold the program drawn at a factor (tests/CMakeLists.txt) give another screen in
    // VELPO_TEST_SCREEN ("1920x1080", in pixels) and the factor in VELPO_TEST_SCALE, as --scale
    // takes it; the program's own start-up code then sets Qt to it.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QString scale = qEnvironmentVariable("VELPO_TEST_SCALE");
    QSize screen(velpo::LayoutWidthPx, velpo::LayoutHeightPx);
    if (const QString given = qEnvironmentVariable("VELPO_TEST_SCREEN"); !given.isEmpty()) {
        const QStringList wh = given.split(QLatin1Char('x'));
        bool w = false, h = false;
        if (wh.size() == 2) screen = QSize(wh[0].toInt(&w), wh[1].toInt(&h));
        if (!w || !h || screen.isEmpty()) {
            std::fprintf(stderr, "VELPO_TEST_SCREEN \"%s\" is not WIDTHxHEIGHT\n", qPrintable(given));
            return 2;
        }
    }
    if (platform.isEmpty() || platform == "offscreen") {
        static QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/velpo-screens-XXXXXX.json"));
        if (screens.open()) {
            screens.write(QStringLiteral(R"({"screens":[{"name":"test","x":0,"y":0,"width":%1,"height":%2,)"
                                         R"("dpi":96,"dpr":1}]})")
                              .arg(screen.width())
                              .arg(screen.height())
                              .toUtf8());
            screens.flush();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    if (!scale.isEmpty()) {
        QString refused;
        if (!velpo::prepareDisplayScale(scale, &refused)) {
            std::fprintf(stderr, "VELPO_TEST_SCALE: %s\n", qPrintable(refused));
            return 2;
        }
    }
    // Pictures of failures go to the build folder's test-output unless the run names another.
    if (qEnvironmentVariableIsEmpty("VELPO_TEST_OUTPUT"))
        qputenv("VELPO_TEST_OUTPUT", VELPO_TEST_BUILD_DIR "/test-output");
    // No printer of the machine is seen (a print system at an address where none answers): a
    // print that would reach the system's printer goes to its PDF file whatever the machine has.
    // Only the print-queue suite prints through a print system, the one its runner started.
    if (qEnvironmentVariableIsEmpty("VELPO_CUPS_QUEUE"))
        qputenv("CUPS_SERVER", VELPO_TEST_BUILD_DIR "/no-print-system.sock");
    // Every database these tests make and open derives its key in fewer rounds than the
    // program's own: the rounds are the engine's process-wide default, so the program's code is
    // the same, and its files keep the engine's real default, which the end-to-end runs (the
    // real binary, and a harness that opens what it wrote) go through. The derivation was most
    // of the unit tests' time.
    if (sqlite3* db = nullptr; sqlite3_open(":memory:", &db) == SQLITE_OK) {
        sqlite3_exec(db, "PRAGMA cipher_default_kdf_iter = 64", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QApplication app(argc, argv);
    // The program ends only through Esci or a failure, never because no window is visible.
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(false);
    velpo::initResources();
    velpo::registerWindows();
    velpo::registerSettingsScreen();
    velpo::registerInformationScreen();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // A run at a factor exists for its suite alone: a filter that found none of its tests has
    // held nothing.
    if (!scale.isEmpty() && !GTEST_FLAG_GET(list_tests) &&
        ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "VELPO_TEST_SCALE is set, but no test was selected to run at it\n");
        return 1;
    }
    return status;
}
