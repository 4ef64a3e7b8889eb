#include "drawing/FileCommands.h"

#include "drawing/AmbienteDisegno.h"
#include "drawing/Printing.h"
#include "drawing/UndoSnapshots.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"

namespace velpo {

namespace {
bool busy() { return S.ModifyButton > 0 || S.ElementButton > 0 || S.ObjectMode == 1; }

// 119: an empty, unnamed, never saved drawing; the undo timeline starts again.
void newDrawing(AmbienteDisegno& w) {
    if (busy()) return w.refuse();
    parkPointer();
    if (ShowMessage(QStringLiteral("Iniziare un Nuovo Disegno?"), 3, 2) != 1) return w.restartScan();
    DiscardUndoSnapshots();
    S.UndoCode = UndoCodeBase;
    w.startEmptyDrawing();
    w.restartScan();
}

// 132: never refused.
void printDrawing(AmbienteDisegno& w) {
    PrintActiveDrawing();
    w.restartScan();
}
}  // namespace

void registerNewDrawingAndPrintCommands() {
    AmbienteDisegno::registerCommandBlock(119, newDrawing);
    AmbienteDisegno::registerCommandBlock(132, printDrawing);
}

}  // namespace velpo
