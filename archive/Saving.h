#pragma once
// Storing what the user has made: the drawing being edited (its row, its actions and a bitmap
// picture of the canvas in its folder's directory) and the active object (a new object of the
// object library).
#include <QImage>
#include <QString>

namespace velpo {

// Stores the drawing: ActionList 1..ActionCount under ActiveDrawingName in ActiveFolderCode.
// A new row with the smallest free code when DrawingState = 2 or SaveAsNewFlag = 1 (the code
// goes to ActiveDrawingCode), else the row of ActiveDrawingCode is overwritten: its name and
// folder are updated and its actions replaced. A loaded drawing whose row is gone (deleted in
// the meantime) is stored as a new drawing. The row and its actions are stored in one
// transaction: they are stored together or not at all.
// Then the bitmap export: drawingPicture as a BMP file named ActiveDrawingName + ".bmp" in the
// folder's directory (DrawingBitmapPath), replaced whole; DrawingState = 1 once a new drawing
// is stored with its bitmap. A failed export is reported (section 2010) and leaves the rows
// stored; a new drawing then stays new (DrawingState 2).
// Errors are reported in sections 2000 (rows) and 2010 (export). The result tells what was
// stored; it is true when everything, bitmap included, was stored. ActiveDrawingCode changes
// only when the rows were stored.
struct DrawingSave {
    bool rowsStored = false;     // the Drawings row and its actions
    bool bitmapWritten = false;  // and then the bitmap export
    explicit operator bool() const { return rowsStored && bitmapWritten; }
};
DrawingSave SaveDrawing(const QImage& drawingPicture);

// The bitmap file of the active drawing: DataDrive + BitmapsFolder + "/" + ActiveFolderName +
// "/" + ActiveDrawingName + ".bmp". A folder or drawing name that is not one path component
// raises 76, as a missing directory does.
QString DrawingBitmapPath();

// Stores the active object: ActiveObjectActions 1..ActiveObjectActionCount as a new object
// named ObjectName in ObjectFolderCode, with the smallest free code, in one transaction.
// ObjectCount is the number of objects stored before. Errors are reported in section 2800.
// Returns true when the object was stored.
bool SaveActiveObject();

}  // namespace velpo
