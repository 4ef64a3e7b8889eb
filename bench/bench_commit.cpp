// Committing an element to a drawing of 1,000 and of 10,000 actions (append, draw on the
// canvas, write the undo snapshot), beside inserting the same rows with bare prepared
// statements of the engine in one transaction, in the same run. The time column is the time of
// one commit.
#include "BenchDrawing.h"
#include "archive/Installer.h"
#include "archive/Schema.h"
#include "drawing/Rendering.h"
#include "drawing/UndoSnapshots.h"
#include "frame/Installation.h"
#include "frame/Resources.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "BenchRun.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace velpo;

namespace {

// Temporary folder of the installation, made by the first openInstallation call and deleted in
// main once every benchmark has run; it stays null if none ran.
QTemporaryDir* g_dir = nullptr;

// The static flag installs only on the first call, so both benchmarks share one installation and
// one open drawings database.
void openInstallation() {
    static bool done = false;
    if (done) return;
    done = true;
    g_dir = new QTemporaryDir;
    const QString root = g_dir->path();
    installVelpo(root);
    SetFolderSettings(root);
    SetDatabaseFileSettings(root);
    // The folder settings must run first; the data folder is then prefixed with the temporary
    // root, and the database opens under it.
    S.DataFolder = root + S.DataFolder;
    S.DrawingsDatabase = Database::open(S.DataFolder + "/" + S.DrawingsDatabaseFile, S.DatabasePassword);
    S.ActiveFolderCode = 1;
    S.UndoCode = UndoCodeBase;
    S.LineColour = 0;
    S.ZoneColour = 0xFFFFFF;
    S.LineWidth = 2;
}

// Coordinates wrap into 0..13999 by 0..9999, the canvas scale set in BM_Commit; for i = 400,
// XInizio is 14800 % 14000 = 800, and SpessLinea cycles 1 to 4.
DrawingAction lineAction(int i) {
    DrawingAction a;
    a.TipoAzione = KindLine;
    a.XInizio = (i * 37) % 14000;
    a.YInizio = (i * 53) % 10000;
    a.XFine = (i * 71) % 14000;
    a.YFine = (i * 29) % 10000;
    a.SpessLinea = 1 + i % 4;
    return a;
}

// The action list is filled from index 1 to n.
void drawingOf(int n) {
    redim(S.ActionList, n);
    for (int i = 1; i <= n; ++i) S.ActionList[i] = lineAction(i);
    S.ActionCount = n;
}

void BM_Commit(benchmark::State& state) {
    openInstallation();
    PictureSurface canvas(943, 667);
    canvas.setScale(0, 0, 14144, 10000);
    const int n = int(state.range(0));
    // Rebuilding the drawing of n - 1 actions and discarding the snapshots is left out of the
    // timing, so each iteration times only the commit of the n-th element.
    for (auto _ : state) {
        state.PauseTiming();
        drawingOf(n - 1);
        DiscardUndoSnapshots();
        state.ResumeTiming();
        DrawingAction e = lineAction(n);
        commitNewElementDrawing(canvas, e, 1);
        ++S.ActionCount;
        // Grows the list by one, keeping the earlier actions.
        redimPreserve(S.ActionList, S.ActionCount);
        S.ActionList[S.ActionCount] = e;
        WriteUndoSnapshot();
    }
}

// The same rows with the engine's own prepared statement, one transaction.
void BM_BareInserts(benchmark::State& state) {
    openInstallation();
    sqlite3* db = S.DrawingsDatabase->handle();
    const int n = int(state.range(0));
    // Built once, outside the loop: every iteration inserts the same n actions.
    drawingOf(n);
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed: drops the drawing rows from code 1000000 on and adds drawing 1000001 again
        // before each timed insert.
        S.DrawingsDatabase->exec("DELETE FROM Disegni WHERE CodiceDisegno >= 1000000");
        S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (1000001, '1000001', 1)");
        state.ResumeTiming();
        // A refused row marks the benchmark as failed, and runBenchmarks then returns status 1.
        if (!bench::bareInsert(db, 1000001, &S.ActionList[1], n)) state.SkipWithError("a row was refused");
    }
}

BENCHMARK(BM_Commit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInserts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Without a platform given, the offscreen one is used, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initResources();
    const int status = velpo::bench::runBenchmarks(argc, argv);
    delete g_dir;
    return status;
}
