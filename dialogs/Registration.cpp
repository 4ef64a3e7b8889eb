/*
 * Fills the registries through which lower layers reach windows they never include. These are the
 * drawing environment's screen, its two tool dialogs, the command handlers of the other windows
 * and the archive screens. All of them are set before requireEveryCommandHandler checks the
 * drawing commands.
 */
#include "dialogs/Registration.h"

#include "archive/QuadroMostraLista.h"
#include "dialogs/ElementCommands.h"
#include "dialogs/ObjectCommands.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroUndo.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/DrawingCommands.h"
#include "drawing/FileCommands.h"
#include "drawing/LoadSaveCommands.h"
#include "drawing/ToolDialogs.h"

namespace velpo {

void registerWindows() {
    registerDrawingEnvironment();
    // Stored as functions in toolDialogs(). AmbienteDisegno refuses, or raises an error, while
    // either one is empty, so both must be set before their commands run.
    toolDialogs().chooseDirection = [] { return ChooseDirection(); };
    toolDialogs().showUndoTimeline = [] { return ShowUndoTimeline(); };
    registerColourFlipObjectCommands();
    registerElementCommands();
    registerNewDrawingAndPrintCommands();
    registerLoadSaveCommands();
    registerSettingsPanelCommand();
    registerArchiveWindows();
    registerTextWriter();
    // Every command of the drawing environment has its handler now, or the program stops here.
    requireEveryCommandHandler();
}

}  // namespace velpo
