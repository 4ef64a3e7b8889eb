// Test entry point: one QApplication for the whole executable, offscreen by default.
#include "frame/ConfigurazioniGenerali.h"
#include "dialogs/Registration.h"
#include "frame/Resources.h"
#include "frame/VisualizzaInformazioni.h"
#include "support/WindowInventory.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#ifndef VELPO_QT_PRINTING
#error "the test sources are compiled with support/QtPrinting.h included first (tests/CMakeLists.txt)"
#endif

int main(int argc, char** argv) {
    // --golden-state=... prints a kept window state whole (see support/WindowInventory.h).
    if (const int code = velpo::test::goldenCommand(argc, argv); code >= 0) return code;
    // Offscreen, on one screen of the size the windows are laid out for.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        static QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/velpo-screens-XXXXXX.json"));
        if (screens.open()) {
            screens.write(R"({"screens":[{"name":"test","x":0,"y":0,"width":1024,"height":768,"dpi":96,"dpr":1}]})");
            screens.flush();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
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
    return RUN_ALL_TESTS();
}
