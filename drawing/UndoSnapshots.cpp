/*
 * Stores, discards and finds undo snapshots in the drawings database. WriteUndoSnapshot copies the
 * live action list into the Save fields, then inserts the drawings row and has WriteDrawingActions
 * store the actions, all in one transaction. The other two functions work on codes above
 * UndoCodeBase. Each function reaches the database through drawingsDb, which raises the
 * closed-object error when the database is missing or not open.
 */
#include "drawing/UndoSnapshots.h"

#include "archive/ActionStore.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"

#include <limits>

namespace velpo {

namespace {

const QString ColCode = QStringLiteral("CodiceDisegno");
const QString ColName = QStringLiteral("NomeDisegno");
const QString ColFolder = QStringLiteral("CodiceCartella");

Database& drawingsDb() {
    if (!S.DrawingsDatabase || !S.DrawingsDatabase->isOpen())
        raise(dberr::ObjectClosed, QStringLiteral("Il database dei disegni non \u00E8 aperto."));
    return *S.DrawingsDatabase;
}

}  // namespace

void WriteUndoSnapshot() {
    Database& db = drawingsDb();
    // The new code is worked out here, but UndoCode takes it only after the commit.
    const std::int32_t code = S.UndoCode + 1;
    // An empty drawing may still have an unallocated list.
    if (S.ActionCount < 0 || (S.ActionCount > 0 && S.ActionList.size() <= std::size_t(S.ActionCount)))
        raise(err::SubscriptOutOfRange, QStringLiteral("Indice non compreso nell'intervallo"));

    S.SaveDrawingCode = code;
    S.SaveActionCount = S.ActionCount;
    if (S.ActionCount == 0)
        redim(S.SaveActions, 0);
    else
        S.SaveActions.assign(S.ActionList.begin(), S.ActionList.begin() + std::ptrdiff_t(S.ActionCount) + 1);

    // The drawings row and its actions are committed together.
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO ") + quotedIdentifier(S.DrawingsTable) + QStringLiteral(" (") +
                quotedIdentifier(ColCode) + QStringLiteral(", ") + quotedIdentifier(ColName) + QStringLiteral(", ") +
                quotedIdentifier(ColFolder) + QStringLiteral(") VALUES (?, ?, ?)"),
            {code, QString::number(code), S.ActiveFolderCode});
    WriteDrawingActions();
    tx.commit();
    S.UndoCode = code;
}

void DiscardUndoSnapshots() {
    drawingsDb().exec(QStringLiteral("DELETE FROM ") + quotedIdentifier(S.DrawingsTable) + QStringLiteral(" WHERE ") +
                          quotedIdentifier(ColCode) + QStringLiteral(" >= ?"),
                      {UndoCodeBase});
    S.UndoCode = UndoCodeBase;
}

std::int32_t NewestUndoSnapshotCode() {
    const QVariant newest = drawingsDb().scalar(QStringLiteral("SELECT MAX(") + quotedIdentifier(ColCode) +
                                                    QStringLiteral(") FROM ") + quotedIdentifier(S.DrawingsTable) +
                                                    QStringLiteral(" WHERE ") + quotedIdentifier(ColCode) +
                                                    QStringLiteral(" > ?"),
                                                {UndoCodeBase});
    // MAX over no matching rows gives Null, which is read as there being no snapshot.
    if (!newest.isValid() || newest.isNull()) return UndoCodeBase;
    const qint64 code = newest.toLongLong();
    // A code above the 32-bit range raises Overflow instead of being truncated.
    if (code > std::numeric_limits<std::int32_t>::max()) raise(err::Overflow, QStringLiteral("Overflow"));
    return std::int32_t(code);
}

}  // namespace velpo
