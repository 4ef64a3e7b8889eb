/*
 * Stores the user's work in two databases: SaveDrawing writes the active drawing, and
 * SaveActiveObject adds the active object as a new row of the object library. Each one runs its
 * database work inside an ErrorTrap section and wraps the row and its actions in a single
 * Transaction, so that a raise before commit stores nothing. SaveDrawing moves on to a second
 * section, the bitmap export, only after its rows are committed. The helpers connection and table
 * guard the handle and quote table names for every query.
 */
#include "archive/Saving.h"

#include "archive/ActionStore.h"
#include "archive/FolderCreation.h"
#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/System.h"

#include <QBuffer>

namespace velpo {

namespace {

// Raises ObjectClosed when the pointer is empty or the database is closed, so the queries below
// always run on an open connection; which only names the database in the message.
Database& connection(const std::shared_ptr<Database>& db, const char* which) {
    if (!db || !db->isOpen())
        raise(dberr::ObjectClosed, QStringLiteral("Il database %1 non \u00E8 aperto.").arg(QLatin1String(which)));
    return *db;
}

QString table(const QString& name) { return quotedIdentifier(name); }

void exportDrawingBitmap(const QImage& picture) {
    const QString path = DrawingBitmapPath();
    const QString dir = drawingFolderDirectory(S.ActiveFolderName);
    if (!FolderExists(dir))
        raise(err::PathNotFound, QStringLiteral("Manca la directory della cartella: ") + dir);
    // The BMP is encoded into memory first, so a null or unencodable picture raises InvalidPicture
    // before the file on disk is touched.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "BMP"))
        raise(err::InvalidPicture, QStringLiteral("Il disegno non pu\u00F2 essere scritto come bitmap."));
    buffer.close();
    // Written aside and renamed over the old export: a failure leaves the old file whole.
    writeFileAtomically(path, data);
}

}  // namespace

QString DrawingBitmapPath() {
    const QString dir = drawingFolderDirectory(S.ActiveFolderName);
    // A drawing name that is not a single path component raises PathNotFound before any path is
    // built from it.
    if (!isSinglePathComponent(S.ActiveDrawingName))
        raise(err::PathNotFound,
              QStringLiteral("Il nome \u00AB%1\u00BB non pu\u00F2 essere il nome di un file.").arg(S.ActiveDrawingName));
    return dir + QLatin1Char('/') + S.ActiveDrawingName + QStringLiteral(".bmp");
}

DrawingSave SaveDrawing(const QImage& drawingPicture) {
    ErrorTrap trap(2000);
    DrawingSave result;
    // Decided before the transaction; it can still turn true below if the UPDATE finds no row.
    bool storedAsNew = S.DrawingState == 2 || S.SaveAsNewFlag == 1;
    const bool stored = trap.run([&] {
        Database& db = connection(S.DrawingsDatabase, "dei disegni");
        Transaction tx(db);
        std::int32_t code = S.ActiveDrawingCode;
        if (!storedAsNew) {
            db.exec(QStringLiteral("UPDATE ") + table(S.DrawingsTable) +
                        QStringLiteral(" SET NomeDisegno = ?, CodiceCartella = ? WHERE CodiceDisegno = ?"),
                    {S.ActiveDrawingName, S.ActiveFolderCode, code});
            // changes() counts the rows the UPDATE matched, so 0 means no row carries
            // ActiveDrawingCode any more; the old actions are deleted only when the row was there.
            if (db.changes() == 0)
                storedAsNew = true;  // the row was deleted meanwhile: the drawing is stored anew
            else
                db.exec(QStringLiteral("DELETE FROM ") + table(S.DrawingActionsTable) +
                            QStringLiteral(" WHERE CodiceDisegno = ?"),
                        {code});
        }
        if (storedAsNew) {
            // The new code is taken inside the same transaction as the INSERT that uses it.
            code = NewDrawingCode();
            db.exec(QStringLiteral("INSERT INTO ") + table(S.DrawingsTable) +
                        QStringLiteral(" (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (?, ?, ?)"),
                    {code, S.ActiveDrawingName, S.ActiveFolderCode});
        }
        // The code and a copy of the action list are put into the Save fields before
        // WriteDrawingActions runs in the same transaction.
        S.SaveDrawingCode = code;
        S.SaveActionCount = S.ActionCount;
        S.SaveActions = S.ActionList;
        WriteDrawingActions();
        tx.commit();
        // Set only after commit, so a raise anywhere above leaves ActiveDrawingCode unchanged.
        S.ActiveDrawingCode = code;
        result.rowsStored = true;
    });
    // Without stored rows there is no export, and the result reports both parts as false.
    if (!stored || !result.rowsStored) return result;

    trap.section(2010);
    if (!trap.run([&] { exportDrawingBitmap(drawingPicture); })) return result;
    result.bitmapWritten = true;
    // storedAsNew also covers a loaded drawing whose row had vanished, which from here on is a
    // stored drawing.
    if (storedAsNew) S.DrawingState = 1;
    trap.end();
    return result;
}

bool SaveActiveObject() {
    ErrorTrap trap(2800);
    const bool stored = trap.run([] {
        Database& db = connection(S.ObjectsDatabase, "degli oggetti");
        Transaction tx(db);
        // Counted inside the transaction before the INSERT, so it excludes the new object; the
        // count is narrowed to 16 bits.
        S.ObjectCount = std::int16_t(db.scalar(QStringLiteral("SELECT count(*) FROM ") + table(S.ObjectsTable)).toInt());
        const std::int32_t code = NewObjectCode();
        db.exec(QStringLiteral("INSERT INTO ") + table(S.ObjectsTable) +
                    QStringLiteral(" (CodiceOggetto, NomeOggetto, CodiceCartellaObj) VALUES (?, ?, ?)"),
                {code, S.ObjectName, S.ObjectFolderCode});
        // The action count and list are copied into the ObjectSave fields before
        // WriteObjectActions writes them under the new code.
        S.ObjectSaveActionCount = S.ActiveObjectActionCount;
        S.ObjectSaveActions = S.ActiveObjectActions;
        WriteObjectActions(code);
        tx.commit();
    });
    if (!stored) return false;
    trap.end();
    return true;
}

}  // namespace velpo
