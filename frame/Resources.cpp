/*
 * Registers the compiled-in resource bundle, once per run however often initResources is called.
 */
#include "frame/Resources.h"

#include <QtGlobal>

static void initVelpoResources() { Q_INIT_RESOURCE(resources); }

namespace velpo {
void initResources() {
    static bool done = false;
    if (!done) initVelpoResources();
    done = true;
}
}  // namespace velpo
