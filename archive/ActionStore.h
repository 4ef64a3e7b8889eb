#pragma once
// Codes for new drawings, objects and folders, and the moves of action lists between the
// action tables and memory.
//
// An action list is stored one row per action: the owner's code, NumAzione (the 1-based
// position, 16-bit) and the 22 fields of DrawingAction in columns of the same names. Every
// value reaches the engine as a bound parameter; table names come from the installation
// settings and are quoted.
#include "frame/DrawingAction.h"

#include <QString>
#include <cstdint>

namespace velpo {

class Database;

// The width in which a table's largest code + 1 is computed when its codes have no gap.
enum class CodeWidth { Bits32, Bits16 };

// The smallest free positive code of codeColumn in table: the first gap in the codes in
// ascending order, else the largest code + 1 (computed in fallbackWidth). An empty table
// gives 1. Codes are scanned as 16-bit numbers, so once 1 to 32767 are all taken the
// allocation raises error 6 (overflow); a table whose codes are exactly 1 to 32767 still gets
// 32768 once as its 32-bit fallback. Rows above the 16-bit range (undo snapshots) always
// leave a gap below them. Nothing is written.
std::int32_t AllocateCode(Database& db, const QString& table, const QString& codeColumn,
                          CodeWidth fallbackWidth = CodeWidth::Bits32);

// The allocation over each of the four tables, on the program's open connections.
std::int32_t NewDrawingCode();       // Drawings.CodiceDisegno
std::int32_t NewObjectCode();        // Objects.CodiceOggetto, a 16-bit code
std::int32_t NewDrawingFolderCode(); // DrawingFolders.CodiceCartella
std::int32_t NewObjectFolderCode();  // ObjectFolders.CodiceCartellaObj

// The actions stored under one owner code, in NumAzione order, as a list 0 To count (element
// 0 empty). No rows gives the empty list (count 0). More than 32767 rows raise 6; a Null in
// a column raises 94.
ActionArray readActions(Database& db, const QString& table, const QString& ownerColumn, std::int32_t code);

// Appends list 1..count under the owner code with NumAzione 1..count, all in one transaction:
// a failure leaves none of the rows stored. count above 32767 raises 6, a list shorter than
// count raises 9; nothing is written then.
void writeActions(Database& db, const QString& table, const QString& ownerColumn, std::int32_t code,
                  const ActionArray& list, std::int32_t count);

// DrawingCodeToLoad -> LoadedActions, LoadedActionCount (drawings and undo snapshots).
// On a failure both keep their previous values.
void LoadDrawingActions();
// ObjectCodeToLoad -> LoadedObjectActions, LoadedObjectActionCount.
void LoadObjectActions();
// SaveActions 1..SaveActionCount appended under SaveDrawingCode.
void WriteDrawingActions();
// ObjectSaveActions 1..ObjectSaveActionCount appended under the object's code.
void WriteObjectActions(std::int32_t saveObjectCode);

}  // namespace velpo
