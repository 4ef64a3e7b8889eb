/*
 * Allocates free codes for drawings, objects and their folders, and moves action lists between the
 * action tables and the shared state S. Each public step first gets its connection through
 * openConnection, which raises the closed-object error when there is none or it is closed.
 * readActions and writeActions share one column order: actionColumns() gives the names, and
 * readAction and appendValues walk the 22 DrawingAction fields in that same order, so the three
 * must change together. The Load functions read into a local list and move it into S only after
 * the read has returned. The Write functions append what the caller left in the Save fields of S.
 */
#include "archive/ActionStore.h"

#include "archive/Schema.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/Error.h"

#include <array>
#include <limits>

namespace velpo {

namespace {

// The 16-bit bounds match NumAzione and the 16-bit scan in AllocateCode; Max32 bounds the default
// 32-bit fallback.
constexpr qint64 Max16 = std::numeric_limits<std::int16_t>::max();
constexpr qint64 Min16 = std::numeric_limits<std::int16_t>::min();
constexpr qint64 Max32 = std::numeric_limits<std::int32_t>::max();

// ColNumber orders the rows on reading and receives each action's 1-based position on writing.
const QString ColDrawingCode = QStringLiteral("CodiceDisegno");
const QString ColObjectCode = QStringLiteral("CodiceOggetto");
const QString ColDrawingFolderCode = QStringLiteral("CodiceCartella");
const QString ColObjectFolderCode = QStringLiteral("CodiceCartellaObj");
const QString ColNumber = QStringLiteral("NumAzione");

// Raised before any narrowing cast, so a value is never silently truncated.
[[noreturn]] void overflow() { raise(err::Overflow, QStringLiteral("Overflow")); }

// Covers both a connection that was never made and one that was closed, so callers use the
// reference without further checks.
Database& openConnection(const std::shared_ptr<Database>& db, const char* which) {
    if (!db || !db->isOpen())
        raise(dberr::ObjectClosed, QStringLiteral("Il database %1 non \u00E8 aperto.").arg(QLatin1String(which)));
    return *db;
}

Database& drawingsDb() { return openConnection(S.DrawingsDatabase, "dei disegni"); }
Database& objectsDb() { return openConnection(S.ObjectsDatabase, "degli oggetti"); }

// The action at the record set's current record; c holds the indexes of the 22 action
// columns in the record set, looked up once for all its records.
DrawingAction readAction(const Recordset& rs, const std::array<int, 22>& c) {
    DrawingAction a;
    // c[k] is the column of the k-th name in actionColumns(), so the field order here must stay
    // that of the list and of appendValues.
    a.TipoAzione = rs.fieldInt(c[0]);
    a.XInizio = rs.fieldInt(c[1]);
    a.YInizio = rs.fieldInt(c[2]);
    a.XFine = rs.fieldInt(c[3]);
    a.YFine = rs.fieldInt(c[4]);
    a.ColLinea = rs.fieldInt(c[5]);
    a.ColZona = rs.fieldInt(c[6]);
    a.FlagPienoVuoto = rs.fieldInt(c[7]);
    a.SpessLinea = rs.fieldInt(c[8]);
    a.XCentro = rs.fieldFloat(c[9]);
    a.YCentro = rs.fieldFloat(c[10]);
    a.RadIniz = rs.fieldFloat(c[11]);
    a.RadFine = rs.fieldFloat(c[12]);
    a.RaggioVert = rs.fieldFloat(c[13]);
    a.RaggioOriz = rs.fieldFloat(c[14]);
    a.InterlineaTesto = rs.fieldShort(c[15]);
    a.Testo = rs.fieldText(c[16]);
    a.NomeFont = rs.fieldText(c[17]);
    a.SizeFont = rs.fieldInt(c[18]);
    a.Corsivo = rs.fieldInt(c[19]);
    a.Grassetto = rs.fieldInt(c[20]);
    a.NomeFileImmagine = rs.fieldText(c[21]);
    return a;
}

// The 22 values of an action in column order. A null QString binds as the empty text, so
// text columns never receive Null.
void appendValues(QVariantList& v, const DrawingAction& a) {
    // This order must match the names that writeActions puts after the owner and NumAzione
    // columns.
    v << a.TipoAzione << a.XInizio << a.YInizio << a.XFine << a.YFine << a.ColLinea << a.ColZona
      << a.FlagPienoVuoto << a.SpessLinea << QVariant(a.XCentro) << QVariant(a.YCentro) << QVariant(a.RadIniz)
      << QVariant(a.RadFine) << QVariant(a.RaggioVert) << QVariant(a.RaggioOriz) << int(a.InterlineaTesto)
      << a.Testo << a.NomeFont << a.SizeFont << a.Corsivo << a.Grassetto << a.NomeFileImmagine;
}

}  // namespace

std::int32_t AllocateCode(Database& db, const QString& table, const QString& codeColumn, CodeWidth fallbackWidth) {
    const QString col = quotedIdentifier(codeColumn);
    // Ascending order puts the largest code last for the fallback and lets one pass find the first
    // gap.
    const QueryResult r = db.query(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM ") + quotedIdentifier(table) +
                                   QStringLiteral(" ORDER BY ") + col + QStringLiteral(" ASC"));
    // An empty table has neither a gap nor a largest code, so 1 is the first code.
    if (r.rows.empty()) return 1;

    // The largest code + 1, in the width of the table's codes.
    const qint64 fallback = r.rows.back().front().toLongLong() + 1;
    // Checked before the scan, in the table's width: for example, in 16 bits a largest code of
    // 32767 gives 32768 and raises here.
    if (fallback > (fallbackWidth == CodeWidth::Bits16 ? Max16 : Max32)) overflow();
    // The rows are counted and scanned with 16-bit numbers.
    if (qint64(r.rows.size()) > Max16) overflow();

    // Trace for codes 1, 2, 4: previous goes 0, 1, 2, then 3 < 4 returns 3. Codes 1, 2, 3 end the
    // loop and return the fallback 4. The duplicates 1, 1, 2 keep previous at 1 and give 3.
    qint64 previous = 0;
    for (const QVariantList& row : r.rows) {
        const qint64 code = row.front().toLongLong();
        // Once previous has reached 32767, any further row raises here instead of yielding a code
        // above the 16-bit range.
        if (previous + 1 > Max16) overflow();
        if (previous + 1 < code) return std::int32_t(previous + 1);
        if (code > Max16 || code < Min16) overflow();
        previous = code;
    }
    return std::int32_t(fallback);
}

// Drawings and both folder tables use the 32-bit fallback; only object codes are computed in 16
// bits.
std::int32_t NewDrawingCode() { return AllocateCode(drawingsDb(), S.DrawingsTable, ColDrawingCode); }
std::int32_t NewObjectCode() { return AllocateCode(objectsDb(), S.ObjectsTable, ColObjectCode, CodeWidth::Bits16); }
std::int32_t NewDrawingFolderCode() {
    return AllocateCode(drawingsDb(), S.DrawingFoldersTable, ColDrawingFolderCode);
}
std::int32_t NewObjectFolderCode() { return AllocateCode(objectsDb(), S.ObjectFoldersTable, ColObjectFolderCode); }

ActionArray readActions(Database& db, const QString& table, const QString& ownerColumn, std::int32_t code) {
    // The owner code is bound as a parameter; only the quoted identifiers are spliced into the
    // SQL.
    Recordset rs = Recordset::query(db, table,
                                    QStringLiteral("WHERE ") + quotedIdentifier(ownerColumn) + QStringLiteral(" = ? ORDER BY ") +
                                        quotedIdentifier(ColNumber) + QStringLiteral(" ASC"),
                                    {code});
    const int count = rs.RecordCount();
    // NumAzione is 16-bit, so a longer list is refused before anything is allocated.
    if (count > Max16) overflow();
    ActionArray list;
    // Sized for elements 0 to count; element 0 stays default, matching the 1-based NumAzione.
    redim(list, std::size_t(count));
    std::array<int, 22> columns{};
    const QStringList& names = actionColumns();
    // Column positions are looked up by name once, so the per-row reads go by index.
    for (std::size_t k = 0; k < columns.size(); ++k) columns[k] = rs.column(names[int(k)]);
    for (int i = 1; i <= count; ++i) {
        list[std::size_t(i)] = readAction(rs, columns);
        rs.MoveNext();
    }
    rs.Close();
    return list;
}

void writeActions(Database& db, const QString& table, const QString& ownerColumn, std::int32_t code,
                  const ActionArray& list, std::int32_t count) {
    // With nothing to append, it returns before any SQL is built or a transaction is opened.
    if (count <= 0) return;
    if (count > Max16) overflow();
    // list[count] must exist: a list of 0 To count has count + 1 elements, so size <= count is too
    // short.
    if (list.size() <= std::size_t(count)) raise(err::SubscriptOutOfRange, QStringLiteral("Indice non compreso nell'intervallo"));

    // That makes 24 columns: owner, NumAzione, then the action columns in actionColumns() order,
    // each with its own placeholder.
    QStringList names{quotedIdentifier(ownerColumn), quotedIdentifier(ColNumber)};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    for (const QString& c : actionColumns()) {
        names << quotedIdentifier(c);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO ") + quotedIdentifier(table) + QStringLiteral(" (") +
                        names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                        QLatin1Char(')');

    // commit is reached only after every execute has returned, so an exception from any insert
    // leaves the transaction uncommitted.
    Transaction tx(db);
    PreparedStatement insert(db, sql, int(names.size()));
    QVariantList values;
    values.reserve(names.size());
    for (std::int32_t i = 1; i <= count; ++i) {
        values.clear();
        // The narrowing to 16 bits is exact because count was checked against 32767 above.
        values << code << int(std::int16_t(i));
        appendValues(values, list[std::size_t(i)]);
        insert.execute(values);
    }
    tx.commit();
}

void LoadDrawingActions() {
    // A raise in readActions leaves S untouched; the count is size - 1 because element 0 is
    // unused.
    ActionArray list = readActions(drawingsDb(), S.DrawingActionsTable, ColDrawingCode, S.DrawingCodeToLoad);
    S.LoadedActionCount = std::int32_t(list.size() - 1);
    S.LoadedActions = std::move(list);
}

void LoadObjectActions() {
    ActionArray list = readActions(objectsDb(), S.ObjectActionsTable, ColObjectCode, S.ObjectCodeToLoad);
    S.LoadedObjectActionCount = std::int32_t(list.size() - 1);
    S.LoadedObjectActions = std::move(list);
}

void WriteDrawingActions() {
    writeActions(drawingsDb(), S.DrawingActionsTable, ColDrawingCode, S.SaveDrawingCode, S.SaveActions,
                 S.SaveActionCount);
}

void WriteObjectActions(std::int32_t saveObjectCode) {
    writeActions(objectsDb(), S.ObjectActionsTable, ColObjectCode, saveObjectCode, S.ObjectSaveActions,
                 S.ObjectSaveActionCount);
}

}  // namespace velpo
