#pragma once
// Small procedures that several windows and modules share.
#include <QString>

namespace velpo {

// Splits TextToSplit at its carriage returns into SplitLines / SplitLineCount; each line keeps
// its carriage return, and a last piece made only of blanks is not a line.
void SplitTextLines();
bool FileExists(const QString& path);
bool FolderExists(const QString& path);
// Collects into FoundFiles / FoundFileCount the files of SearchFolder (and, with
// SearchSubfolders = 1, of its subtree, breadth-first) whose names contain one of
// SearchExtensions, without regard to case. Reports its own failures (section 7100).
void SearchFiles();
// Single blanks, no line breaks, trimmed.
QString NormalizeText(const QString& text);

}  // namespace velpo
