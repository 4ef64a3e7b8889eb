#include "dialogs/Registration.h"

#include "dialogs/QuadroSceltaDirezione.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"

namespace velpo {

void registerWindows() {
    registerDrawingEnvironment();
    toolDialogs().chooseDirection = [] { return ChooseDirection(); };
}

}  // namespace velpo
