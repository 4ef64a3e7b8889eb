/*
 * Registers the handlers of commands 119 and 132 for the file-command provider. A new drawing asks
 * for confirmation, discards the undo snapshots and resets the undo code, then clears the canvas;
 * printing hands over to PrintActiveDrawing.
 */
#include "drawing/FileCommands.h"

#include "drawing/AmbienteDisegno.h"
#include "drawing/DrawingCommands.h"
#include "drawing/Printing.h"
#include "drawing/UndoSnapshots.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"
#include "platform/System.h"

namespace velpo {

namespace {
// 119: an empty, unnamed, never saved drawing; the undo timeline starts again.
void newDrawing(AmbienteDisegno& w) {
    if (busy()) return w.refuse();
    parkPointer();
    // Any answer but 1 leaves the drawing as it is and only resumes scanning.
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
    provideCommandHandlers(CommandProvider::FileCommands, {{119, newDrawing}, {132, printDrawing}});
}

}  // namespace velpo
