/*
 * Holds the single program-wide FrameDialogs, created on the first call.
 */
#include "frame/DialogRegistry.h"

namespace velpo {

FrameDialogs& frameDialogs() {
    static FrameDialogs d;
    return d;
}

}  // namespace velpo
