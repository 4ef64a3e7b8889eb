#include "dialogs/Registration.h"

#include "dialogs/ElementCommands.h"
#include "dialogs/ObjectCommands.h"
#include "dialogs/QuadroSceltaDirezione.h"
#include "dialogs/QuadroUndo.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"

namespace velpo {

void registerWindows() {
    registerDrawingEnvironment();
    toolDialogs().chooseDirection = [] { return ChooseDirection(); };
    toolDialogs().showUndoTimeline = [] { return ShowUndoTimeline(); };
    registerColourFlipObjectCommands();
    registerElementCommands();
}

}  // namespace velpo
