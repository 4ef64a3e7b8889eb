/*
 * One shared registry, created on first call, holds every dialog opener.
 */
#include "drawing/ToolDialogs.h"

namespace velpo {

ToolDialogs& toolDialogs() {
    static ToolDialogs d;
    return d;
}

}  // namespace velpo
