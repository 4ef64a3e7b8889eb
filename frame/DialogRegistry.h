#pragma once
// Dialogs of the top layer that lower layers open through the program-wide call variables.
// Each is registered by the layer that owns it; an empty entry means the dialog is not
// available (the caller beeps).
#include <functional>

namespace velpo {

struct FrameDialogs {
    // The text writer: TextLines / TextLineCount / TextMaxLength in, TextLines / TextLineCount
    // out (0 lines: closed without a text).
    std::function<void()> showTextWriter;
};

FrameDialogs& frameDialogs();

}  // namespace velpo
