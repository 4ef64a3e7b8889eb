// The drawing as stored rows: the undo timeline and the drawing file commands on a drawing of
// 5,000 mixed actions (bench/BenchDrawing.h), in the running program (fresh installation, real
// start-up, the drawing environment open, mode 4). Each benchmark takes its bare reference in
// the same run, iteration by iteration, and prints their ratio:
// - BM_TimelineStep: one step of the undo timeline over 50 snapshots (read the snapshot, draw
//   its preview), against a bare read of its rows plus a bare replay of them on a QImage of the
//   preview's size. BM_TimelineOpen: opening the timeline (its window and the first preview),
//   against the same reference.
// - BM_LoadDrawing: "Leggi Disegno" once the drawing is chosen in the list (read the rows, draw
//   the drawing, store it as the first undo snapshot), against a bare read, a bare replay, a bare
//   delete of the old snapshots and a bare insert of the new one.
// - BM_SaveDrawing: storing the drawing over its own row with its bitmap export, against a bare
//   delete of its old rows, a bare insert of the new ones and one QImage save of the canvas.
#include "BenchDrawing.h"
#include "BenchProgram.h"
#include "archive/ChoiceLists.h"
#include "archive/Saving.h"
#include "dialogs/QuadroUndo.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/UndoSnapshots.h"
#include "frame/ScreenSwitch.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"

#include <QDir>
#include <chrono>

using namespace velpo;

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int Snapshots = 50;

double ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The program in the drawing environment with the benchmark drawing as its action list.
struct Environment {
    bench::Program program;
    std::vector<DrawingAction> drawing = bench::makeDrawing();
    AmbienteDisegno* env = nullptr;
    Environment() {
        program.start();
        S.OperatingMode = 4;
        env = new AmbienteDisegno;
        env->AttivaAmbienteDisegno();
        env->showFullScreenFixed();
        QCoreApplication::processEvents();
        setActions();
    }
    void setActions() {
        redim(S.ActionList, drawing.size());
        std::copy(drawing.begin(), drawing.end(), S.ActionList.begin() + 1);
        S.ActionCount = std::int32_t(drawing.size());
    }
    sqlite3* db() const { return S.DrawingsDatabase->handle(); }
};

// The bare reference of a timeline step: the rows read and drawn on a preview-sized image.
struct BareStep {
    QImage image{bench::CanvasWidth, bench::CanvasHeight, QImage::Format_RGB32};
    void run(sqlite3* db, int code) {
        const std::vector<DrawingAction> actions = bench::bareRead(db, code);
        image.fill(QColor(0xC0, 0xC0, 0xC0));
        bench::drawBare(image, actions);
        benchmark::DoNotOptimize(image.constBits());
    }
};

void report(benchmark::State& state, const char* name, SteadyClock::duration program, SteadyClock::duration bare) {
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters[std::string(name) + "_ms"] = ms(program) / n;
    state.counters["bare_ms"] = ms(bare) / n;
    state.counters[std::string(name) + "/bare"] = double(program.count()) / double(std::max<SteadyClock::rep>(1, bare.count()));
}

void BM_TimelineStep(benchmark::State& state) {
    Environment e;
    DiscardUndoSnapshots();
    for (int i = 0; i < Snapshots; ++i) WriteUndoSnapshot();
    auto* timeline = new QuadroUndo;
    timeline->AttivaQuadroUndo();
    timeline->show();
    QCoreApplication::processEvents();
    BareStep bare;
    SteadyClock::duration programTime{}, bareTime{};
    int step = 0;
    for (auto _ : state) {
        step = step % Snapshots + 1;
        const auto t0 = SteadyClock::now();
        S.UndoStep = i16(step);
        timeline->HighlightCurrentButton();
        const auto t1 = SteadyClock::now();
        bare.run(e.db(), UndoCodeBase + step);
        programTime += t1 - t0;
        bareTime += SteadyClock::now() - t1;
    }
    if (timeline->previewActionCount() != int(e.drawing.size())) state.SkipWithError("the preview did not read the snapshot");
    timeline->unload();
    report(state, "step", programTime, bareTime);
}

void BM_TimelineOpen(benchmark::State& state) {
    Environment e;
    DiscardUndoSnapshots();
    for (int i = 0; i < Snapshots; ++i) WriteUndoSnapshot();
    BareStep bare;
    SteadyClock::duration programTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        auto* timeline = new QuadroUndo;
        timeline->AttivaQuadroUndo();
        timeline->show();
        const auto t1 = SteadyClock::now();
        bare.run(e.db(), UndoCodeBase + Snapshots);
        programTime += t1 - t0;
        bareTime += SteadyClock::now() - t1;
        state.PauseTiming();
        timeline->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    report(state, "open", programTime, bareTime);
}

// Stores the benchmark drawing as a drawing of folder 1; returns its code.
int storeDrawing(Environment& e) {
    S.ActiveFolderCode = 1;
    S.ActiveDrawingName = QStringLiteral("Prova");
    S.DrawingState = 2;
    S.SaveAsNewFlag = 0;
    e.env->redrawWholeDrawing();
    if (!SaveDrawing(e.env->canvas()->persistentImage())) return 0;
    return S.ActiveDrawingCode;
}

void BM_LoadDrawing(benchmark::State& state) {
    Environment e;
    const int code = storeDrawing(e);
    if (code == 0) return state.SkipWithError("the drawing was not stored");
    registerListChooser([code] { S.ChosenListItem = listEntry(1, QStringLiteral("Prova"), code); });
    BareStep bare;
    SteadyClock::duration programTime{}, bareTime{};
    for (auto _ : state) {
        S.ActiveDrawingName.clear();  // nothing to lose: no question before the list
        const auto t0 = SteadyClock::now();
        e.env->TastoDisegno_Click(130);
        const auto t1 = SteadyClock::now();
        bare.run(e.db(), code);
        sqlite3_exec(e.db(), "DELETE FROM Disegni WHERE CodiceDisegno >= 1000000", nullptr, nullptr, nullptr);
        sqlite3_exec(e.db(), "INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (1000001, '1000001', 1)",
                     nullptr, nullptr, nullptr);
        if (!bench::bareInsert(e.db(), UndoCodeBase + 1, e.drawing.data(), int(e.drawing.size())))
            state.SkipWithError("a row was refused");
        programTime += t1 - t0;
        bareTime += SteadyClock::now() - t1;
    }
    if (S.ActionCount != int(e.drawing.size()) || S.ActiveDrawingCode != code) state.SkipWithError("the drawing was not loaded");
    report(state, "load", programTime, bareTime);
}

void BM_SaveDrawing(benchmark::State& state) {
    Environment e;
    const int code = storeDrawing(e);
    if (code == 0) return state.SkipWithError("the drawing was not stored");
    const QImage canvas = e.env->canvas()->persistentImage();
    S.DrawingsDatabase->exec(QStringLiteral("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (1000002, '1000002', 1)"));
    const QString barePicture = QDir(e.program.root()).filePath(QStringLiteral("bare.bmp"));
    SteadyClock::duration programTime{}, bareTime{};
    bool stored = true;
    for (auto _ : state) {
        S.DrawingState = 1;
        S.SaveAsNewFlag = 0;
        const auto t0 = SteadyClock::now();
        stored = SaveDrawing(canvas) && stored;
        const auto t1 = SteadyClock::now();
        sqlite3_exec(e.db(), "DELETE FROM AzioniDisegni WHERE CodiceDisegno = 1000002", nullptr, nullptr, nullptr);
        if (!bench::bareInsert(e.db(), 1000002, e.drawing.data(), int(e.drawing.size())))
            state.SkipWithError("a row was refused");
        canvas.save(barePicture, "BMP");
        programTime += t1 - t0;
        bareTime += SteadyClock::now() - t1;
    }
    if (!stored || S.ActiveDrawingCode != code) state.SkipWithError("the drawing was not stored over its row");
    report(state, "save", programTime, bareTime);
}

BENCHMARK(BM_TimelineStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return velpo::bench::programBenchmarkMain(argc, argv); }
