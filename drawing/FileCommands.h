#pragma once
// The commands that handle the drawing as a whole: "Nuovo Disegno" (119) and
// "Stampa Disegno" (132).

namespace velpo {

// Registers the blocks of 119 and 132 with the drawing environment's dispatcher.
void registerNewDrawingAndPrintCommands();

}  // namespace velpo
