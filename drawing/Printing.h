#pragma once
// Printing the drawing: one A4 landscape page with a header line naming the drawing and its
// folder, and under it the canvas's persistent picture at its own size. The page goes to the
// system's current printer, or to the PDF file of the installation settings when the machine
// has none.
#include <QString>

namespace velpo {

// The header line of the page; a name that is empty or only blanks is "Non Assegnato", any
// other name is written as it is.
QString printHeaderLine(const QString& drawingName, const QString& folderName);

// The PDF file that takes the page when there is no printer: the installation setting,
// under the installation root.
QString printPdfFilePath();

// Asks for confirmation and whether the background colour is printed, then prints the
// committed drawing (never the element in progress or the active object). Errors are
// reported under section 1500; whatever happens, the canvas shows the drawing on its own
// background afterwards, with the element in progress and the active object over it.
void PrintActiveDrawing();

}  // namespace velpo
