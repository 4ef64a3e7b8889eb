#pragma once
// The message box in front, and which of its buttons the cursor highlights.
#include "frame/QuadroMessaggi.h"
#include "platform/Form.h"

namespace velpo::test {

inline QuadroMessaggi* box() { return qobject_cast<QuadroMessaggi*>(Form::topForm()); }

// The highlighted button (101 to 103), 0 without a box, minus the count when not exactly one is.
inline int highlighted() {
    auto* b = box();
    if (!b) return 0;
    int shown = 0, count = 0;
    for (int i = 101; i <= 103; ++i)
        if (b->frame(i)->isVisible()) shown = i, ++count;
    return count == 1 ? shown : -count;
}

}  // namespace velpo::test
