#pragma once
// The drawing environment's commands that put an element in progress on the canvas from
// material that already exists or that a dialog supplies:
//   121 "Sceglie/Cambia l'Elemento Attivo"      an element of the drawing taken for editing again
//   122 "Duplica l'Ultima Primitiva disegnata"  a copy of the last element, 100 units lower right
//   125 "Disegna l'Ultimo Oggetto Attivo"       the last active object shown again, moved likewise
//   128 "Scrittura Testi"                       a text written with the text writer
//   129 "Importa Immagine Da File"              a picture file of the media folder
namespace velpo {

// Fills the handlers of the five, its rows of the command table (drawing/DrawingCommands.h).
void registerElementCommands();

}  // namespace velpo
