#pragma once
// New drawing folders (a row and a directory of bitmaps under the bitmaps folder) and new
// object folders (a row only), and the directory rules that every use of a folder's or a
// drawing's name as a file-system name follows.
//
// A name typed by the user becomes a file-system name only as one path component directly
// below its parent: never empty, never "." or "..", without "/", "\" or a NUL character.
// Any other name names no directory and no file, so nothing outside the parent is touched.
#include <QString>

namespace velpo {

// NewFolderName -> a DrawingFolders row with the smallest free code, then its directory
// under the bitmaps folder (an existing directory of that name is taken over with its
// contents). The row is stored first; a name that cannot be a directory leaves the row and
// is reported (error 76, section 2500). Errors are reported in section 2500.
void CreateDrawingFolder();
// NewFolderName -> an ObjectFolders row with the smallest free code (section 3100).
void CreateObjectFolder();

// True when name can be used as one path component (see above).
bool isSinglePathComponent(const QString& name);
// A name typed for a drawing, an object or a folder must be one path component. When it is
// not, the user is told so (a message with OK) and the result is true: the caller asks again.
bool refuseUnusableName(const QString& name);
QString unusableNameText();
// DataDrive + BitmapsFolder.
QString bitmapsFolderPath();
// The directory of a drawing folder. A name that is not one path component raises 76.
QString drawingFolderDirectory(const QString& folderName);
// Removes the directory of a drawing folder with everything in it (read-only entries
// included). Nothing happens for a name that is not one path component, for a directory that
// does not exist, or for the media folder, which lives beside the folder directories.
// Symbolic links inside are removed, never followed.
void RemoveDrawingFolderDirectory(const QString& folderName);

}  // namespace velpo
