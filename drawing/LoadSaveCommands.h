#pragma once
namespace velpo {
// The drawing environment's "Leggi Disegno" (130) and "Salva Disegno" (131).
void registerLoadSaveCommands();
}  // namespace velpo
