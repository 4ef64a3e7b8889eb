#pragma once
// Choice lists: the eight kinds of list that the list chooser shows, their fillers, the text
// of one row (ListEntry) and how a row is read back.
//
// Calling protocol: set ListKind (and ListSubMode for folder lists), call ShowChoiceList(),
// then read ChosenListItem (empty: no choice). ShowChoiceList sets ListTitle,
// ListButtonFlags, ListRows and ListRowCount.
#include <QString>
#include <QStringList>
#include <optional>

namespace velpo {

enum ListKindValue : int {
    ListDrawings = 1,
    ListDrawingFolders = 2,
    ListObjects = 3,
    ListObjectFolders = 4,
    ListPictures = 5,
    ListTextFiles = 6,
    ListFonts = 7,
    ListFontSizes = 8,
};

constexpr int ListNameWidth = 40;

// The window caption of a list kind; empty for an unknown kind.
QString listTitle(int kind);

// The text of one row. Kinds 1 and 3: name, padding, " [ ", code, " ]"; kinds 2, 4, 5 and 6:
// name, padding, "[ ", number, " ]"; kind 7: name, " [ ", number, " ]" (no padding); kind 8:
// the number alone. The name is written as given and padded by 40 minus its length without
// outer blanks; the number has at least four digits. A name longer than 40 characters without
// its outer blanks cannot be padded and raises error 5.
QString listEntry(int kind, const QString& name, int number);

// A row read back: the name is the text before the row's last "[", without outer blanks; the
// number is the one between that bracket and the closing "]".
struct ListEntryParts {
    QString name;
    int number = 0;
};
// nullopt when the row has no bracket part or its number is not a number.
std::optional<ListEntryParts> readListEntry(const QString& row);
// The same, raising error 13 (type mismatch) where there is nothing to read.
ListEntryParts listEntryParts(const QString& row);

// The rows of the font list from a set of font family names: only names whose first
// character is a capital A to Z, sorted alphabetically without regard to case, each numbered
// by its position.
QStringList fontListRows(const QStringList& families);

// The fillers: each writes ListRows (0 To ListRowCount) and ListRowCount.
void FillDrawingList();        // drawings of ActiveFolderCode, undo snapshots left out; empty: beep
void FillDrawingFolderList();  // never empty (system folder)
void FillObjectList();         // objects of ObjectFolderCode; empty: beep
void FillObjectFolderList();
void FillImageFileList();      // .jpg and .bmp files of the media folder, with the please-wait window
void FillTextFileList();       // .rtf files of the media folder
void FillFontList();
void FillFontSizeList();       // "8", "10", ... "46"

// Runs the filler of ListKind (the list chooser rebuilds its list with it).
void FillListOfKind();

// Builds the list of ListKind, shows the list chooser modally and leaves the chosen row in
// ChosenListItem. While a list chooser is already open, a second list is refused with a beep
// and ChosenListItem is left empty; the open list is not touched.
void ShowChoiceList();

}  // namespace velpo
