#pragma once
// The commands that handle the drawing as a whole: "Nuovo Disegno" (119) and
// "Stampa Disegno" (132).

namespace velpo {

// Fills the handlers of 119 and 132, its rows of the command table (drawing/DrawingCommands.h).
void registerNewDrawingAndPrintCommands();

}  // namespace velpo
