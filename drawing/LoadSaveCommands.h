#pragma once
namespace velpo {
// The drawing environment's "Leggi Disegno" (130) and "Salva Disegno" (131): fills their
// handlers in the command table (drawing/DrawingCommands.h).
void registerLoadSaveCommands();
}  // namespace velpo
