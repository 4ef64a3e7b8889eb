#pragma once
// The tool dialogs that the drawing environment opens live in a layer above it; they register
// here how they are opened. A dialog that is not registered is not available: the command
// that needs it beeps.
#include <functional>

namespace velpo {

struct ToolDialogs {
    // Opens the direction chooser and returns ChosenDirection (1 left, 2 right, 3 up, 4 down,
    // 5 Chiudi).
    std::function<int()> chooseDirection;
    // Opens the undo timeline and returns UndoStep (0 the empty drawing, n snapshot n).
    std::function<int()> showUndoTimeline;
    // Opens the colour chooser on S.ChosenColour (the current colour) and returns the chosen
    // colour, also left in S.ChosenColour; -1 when the user left without a colour.
    std::function<int()> chooseColour;
};

ToolDialogs& toolDialogs();

}  // namespace velpo
