#pragma once
// Undo snapshots: after every commit the whole action list is stored as a row of the drawings
// table with a code above UndoCodeBase (snapshot k has the code UndoCodeBase + k, named by
// its code as text, filed in the active folder) and its action rows under the same code.
// UndoCode holds the code of the newest snapshot, UndoCodeBase when there is none. Snapshot
// k is read back with LoadDrawingActions and DrawingCodeToLoad = UndoCodeBase + k.
#include <cstdint>

namespace velpo {

// Stores ActionList 1..ActionCount as snapshot UndoCode + 1, filed under ActiveFolderCode:
// the drawings row and its actions in one transaction. UndoCode is raised only once the
// snapshot is stored; a failure leaves neither rows nor a changed UndoCode. SaveDrawingCode,
// SaveActionCount and SaveActions are left holding what was handed to the action writer.
void WriteUndoSnapshot();

// Deletes every snapshot row (code UndoCodeBase and up) of every folder; their actions go
// with them. UndoCode = UndoCodeBase afterwards.
void DiscardUndoSnapshots();

// The code of the newest stored snapshot, UndoCodeBase when there is none: the value of
// UndoCode when the drawing environment opens. Snapshots left behind by an earlier run keep
// their codes, and numbering goes on after the largest one even when the codes have gaps.
std::int32_t NewestUndoSnapshotCode();

}  // namespace velpo
