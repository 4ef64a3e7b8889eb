/*
 * Builds the rows of the choice lists in the shared state S and opens the list chooser over them.
 * Each filler empties ListRows and ListRowCount through resetRows, then fills rows 1 to n from a
 * database query, from the files found by SearchFiles, from the font families or from a fixed size
 * table; row 0 stays unused. Every row is made by listEntry, and readListEntry parses the name and
 * number back out of a chosen row. ShowChoiceList picks the filler for ListKind through
 * FillListOfKind, sets the title and button flags, and runs the chooser modally, one chooser at a
 * time.
 */
#include "archive/ChoiceLists.h"

#include "archive/QuadroMostraLista.h"
#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "frame/Utility.h"
#include "frame/VideaAvanzamento.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Form.h"
#include "platform/System.h"

#include <QFontDatabase>
#include <algorithm>
#include <limits>

namespace velpo {

namespace {

// InvalidArgument is raised for a name too long to pad; MaxRows is the 16-bit limit of
// ListRowCount.
constexpr int InvalidArgument = 5;
constexpr int MaxRows = std::numeric_limits<std::int16_t>::max();
// Only character 32 counts as a blank for trimming and padding; tabs and other white space stay
// part of a name.
const QChar Blank(32);

Database& connection(const std::shared_ptr<Database>& db, const char* which) {
    if (!db || !db->isOpen())
        raise(dberr::ObjectClosed, QStringLiteral("Il database %1 non \u00E8 aperto.").arg(QLatin1String(which)));
    return *db;
}

// Length of a text without its leading and trailing blanks (character 32 only).
qsizetype lengthWithoutOuterBlanks(const QString& s) {
    // Example: "  ab " skips two leading blanks and one trailing blank, giving 2.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == Blank) ++b;
    while (e > b && s.at(e - 1) == Blank) --e;
    return e - b;
}

QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == Blank) ++b;
    while (e > b && s.at(e - 1) == Blank) --e;
    return s.mid(b, e - b);
}

// At least four digits, zero-filled: 12 gives "0012", 12345 gives "12345", -7 gives "-0007".
// Negating in 64 bits keeps the smallest int from overflowing.
QString fourDigits(int n) {
    if (n < 0) return QLatin1Char('-') + QStringLiteral("%1").arg(-qint64(n), 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

void resetRows() {
    // Only element 0 is left, so a filler that finds nothing shows an empty list rather than the
    // previous one.
    S.ListRowCount = 0;
    redim(S.ListRows, 0);
}

void checkRowCount(int n) {
    // ListRowCount is 16-bit, so a larger count raises overflow before the narrowing cast.
    if (n > MaxRows) raise(err::Overflow, QStringLiteral("Overflow"));
}

// Rows of one query: name and code columns, one kind. Returns the number of rows.
int fillFromQuery(Database& db, const QString& table, const QString& whereAndOrder, const QVariantList& params,
                  const QString& nameColumn, const QString& codeColumn, int kind) {
    Recordset rs = Recordset::query(db, table, whereAndOrder, params);
    const int n = rs.RecordCount();
    checkRowCount(n);
    // With no records, ListRows stays as resetRows left it; every caller resets first.
    if (n > 0) {
        S.ListRowCount = std::int16_t(n);
        redim(S.ListRows, std::size_t(n));
        for (int i = 1; i <= n; ++i) {
            // Row i holds the name and code of the i-th record in the query's order.
            S.ListRows[std::size_t(i)] = listEntry(kind, rs.fieldText(nameColumn), rs.fieldInt(codeColumn));
            rs.MoveNext();
        }
    }
    rs.Close();
    return n;
}

// Rows of the files found by the last SearchFiles: the file name and its position.
void fillFileRows(int kind) {
    // Rows are numbered by their position in FoundFiles rather than by a code, so a number read
    // back from a chosen row indexes FoundFiles.
    resetRows();
    if (S.FoundFileCount < 1) return;
    S.ListRowCount = S.FoundFileCount;
    redim(S.ListRows, std::size_t(S.FoundFileCount));
    for (int i = 1; i <= S.FoundFileCount; ++i) {
        const QString& path = S.FoundFiles[std::size_t(i)];
        // Only the part after the last slash is shown; a path without a slash gives -1 + 1 = 0 and
        // so the whole path.
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        S.ListRows[std::size_t(i)] = listEntry(kind, name, i);
    }
}

void searchMedia(std::initializer_list<const char*> extensions) {
    S.SearchFolder = S.DataDrive + S.MediaFolder;
    // The extensions follow element 0, which redim leaves; subfolders are not searched.
    redim(S.SearchExtensions, 0);
    for (const char* e : extensions) S.SearchExtensions.push_back(QString::fromLatin1(e));
    S.SearchSubfolders = 0;
    SearchFiles();
}

QuadroMostraLista* openChooser() {
    // A chooser still listed among the loaded forms but already unloaded does not count as open.
    for (Form* f : Form::loadedForms())
        if (auto* c = qobject_cast<QuadroMostraLista*>(f); c && !c->isUnloaded()) return c;
    return nullptr;
}

}  // namespace

QString listTitle(int kind) {
    switch (kind) {
    case ListDrawings: return QStringLiteral("Programma «VELPO» - Scelta Disegno");
    case ListDrawingFolders: return QStringLiteral("Programma «VELPO» - Scelta Cartella Disegni");
    case ListObjects: return QStringLiteral("Programma «VELPO» - Scelta Oggetto");
    case ListObjectFolders: return QStringLiteral("Programma «VELPO» - Scelta Cartella Oggetti");
    case ListPictures: return QStringLiteral("Programma «VELPO» - Scelta Immagine");
    case ListTextFiles: return QStringLiteral("Programma «VELPO» - Scelta File di Testo (Rtf)");
    case ListFonts: return QStringLiteral("Programma «VELPO» - Scelta Fonts");
    case ListFontSizes: return QStringLiteral("Programma «VELPO» - Scelta Dimensione Carattere");
    // An empty title is how ShowChoiceList recognises an unknown kind.
    default: return {};
    }
}

QString listEntry(int kind, const QString& name, int number) {
    // Font sizes have no bracket part, so readListEntry returns nullopt for them.
    if (kind == ListFontSizes) return QString::number(number);
    // Font rows are not padded, so here a name longer than 40 characters raises nothing.
    if (kind == ListFonts) return name + QStringLiteral(" [ ") + fourDigits(number) + QStringLiteral(" ]");
    // Padding counts the trimmed length, but the name is written untrimmed. Example: kind 1 with
    // "Casa" (4) and 12 gives "Casa", 36 blanks, then " [ 0012 ]".
    const qsizetype padding = ListNameWidth - lengthWithoutOuterBlanks(name);
    if (padding < 0)
        raise(InvalidArgument, QStringLiteral("Chiamata di routine o argomento non validi: nome di oltre %1 caratteri")
                                   .arg(ListNameWidth));
    // Drawing and object rows get a blank before the bracket; folder and file rows do not.
    const QString open = (kind == ListDrawings || kind == ListObjects) ? QStringLiteral(" [ ") : QStringLiteral("[ ");
    return name + QString(padding, Blank) + open + fourDigits(number) + QStringLiteral(" ]");
}

std::optional<ListEntryParts> readListEntry(const QString& row) {
    // The last bracket is taken, so a name that itself holds "[" is still read whole.
    const qsizetype bracket = row.lastIndexOf(QLatin1Char('['));
    if (bracket < 0) return std::nullopt;
    QString number = row.mid(bracket + 1);
    const qsizetype close = number.indexOf(QLatin1Char(']'));
    if (close < 0) return std::nullopt;
    // toInt reads the forms that fourDigits writes: "0012" gives 12 and "-0007" gives -7.
    number = trimBlanks(number.left(close));
    bool ok = false;
    const int n = number.toInt(&ok);
    if (!ok) return std::nullopt;
    // Example: "Casa    [ 0012 ]" gives the name "Casa" and the number 12.
    return ListEntryParts{trimBlanks(row.left(bracket)), n};
}

ListEntryParts listEntryParts(const QString& row) {
    auto parts = readListEntry(row);
    if (!parts) raise(err::TypeMismatch, QStringLiteral("Tipo non corrispondente"));
    return *parts;
}

QStringList fontListRows(const QStringList& families) {
    QStringList names;
    for (const QString& f : families) {
        if (f.isEmpty()) continue;
        const char16_t c = f.at(0).unicode();
        // Only families starting with an ASCII capital are kept; lower-case, digit and accented
        // first letters drop out.
        if (c >= 65 && c <= 90) names << f;
    }
    // The sort is stable, so names equal without regard to case keep their order from families.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList rows;
    for (qsizetype i = 0; i < names.size(); ++i) rows << listEntry(ListFonts, names.at(i), int(i + 1));
    return rows;
}

void FillDrawingList() {
    ErrorTrap trap(2300);
    resetRows();
    const bool ok = trap.run([] {
        // Codes at or above UndoCodeBase are left out, as is every drawing outside the active
        // folder.
        const int n = fillFromQuery(connection(S.DrawingsDatabase, "dei disegni"), S.DrawingsTable,
                                    QStringLiteral("WHERE CodiceDisegno < ? AND CodiceCartella = ? ORDER BY NomeDisegno ASC"),
                                    {UndoCodeBase, S.ActiveFolderCode}, QStringLiteral("NomeDisegno"),
                                    QStringLiteral("CodiceDisegno"), ListDrawings);
        if (n == 0) beep();
    });
    if (!ok) return;
    trap.end();
}

void FillObjectList() {
    ErrorTrap trap(2900);
    resetRows();
    const bool ok = trap.run([] {
        const int n = fillFromQuery(connection(S.ObjectsDatabase, "degli oggetti"), S.ObjectsTable,
                                    QStringLiteral("WHERE CodiceCartellaObj = ? ORDER BY NomeOggetto ASC"),
                                    {S.ObjectFolderCode}, QStringLiteral("NomeOggetto"), QStringLiteral("CodiceOggetto"),
                                    ListObjects);
        // The cast is exact because fillFromQuery has already refused counts above 32767.
        S.ObjectCount = std::int16_t(n);
        if (n == 0) beep();
    });
    if (!ok) return;
    trap.end();
}

void FillDrawingFolderList() {
    resetRows();
    // No error trap here: a failed query raises to the caller, with the rows already reset.
    fillFromQuery(connection(S.DrawingsDatabase, "dei disegni"), S.DrawingFoldersTable,
                  QStringLiteral("ORDER BY NomeCartella ASC"), {}, QStringLiteral("NomeCartella"),
                  QStringLiteral("CodiceCartella"), ListDrawingFolders);
}

void FillObjectFolderList() {
    resetRows();
    fillFromQuery(connection(S.ObjectsDatabase, "degli oggetti"), S.ObjectFoldersTable,
                  QStringLiteral("ORDER BY NomeCartellaObj ASC"), {}, QStringLiteral("NomeCartellaObj"),
                  QStringLiteral("CodiceCartellaObj"), ListObjectFolders);
}

void FillImageFileList() {
    ErrorTrap trap(3000);
    resetRows();
    const bool ok = trap.run([&] {
        {
            // The notice lives only in this block, so it is gone before the rows are built.
            ProgressNotice notice(QStringLiteral("ATTENDERE! Ricerca Files in corso!"));
            searchMedia({".jpg", ".bmp"});
        }
        trap.section(3000);  // the search ended in its own section
        fillFileRows(ListPictures);
    });
    if (!ok) return;
    trap.end();
}

void FillTextFileList() {
    ErrorTrap trap(3200);
    resetRows();
    const bool ok = trap.run([&] {
        searchMedia({".rtf"});
        trap.section(3200);
        fillFileRows(ListTextFiles);
    });
    if (!ok) return;
    trap.end();
}

void FillFontList() {
    resetRows();
    const QStringList rows = fontListRows(QFontDatabase::families());
    // Checked before ListRowCount, which is 16-bit, is written.
    checkRowCount(int(rows.size()));
    S.ListRowCount = std::int16_t(rows.size());
    redim(S.ListRows, std::size_t(rows.size()));
    // rows[i] goes to element i + 1, keeping element 0 empty.
    for (qsizetype i = 0; i < rows.size(); ++i) S.ListRows[std::size_t(i + 1)] = rows.at(i);
}

void FillFontSizeList() {
    S.ListRowCount = 20;
    redim(S.ListRows, 20);
    // The size is 6 + 2i: i = 1 gives 8 and i = 20 gives 46.
    for (int i = 1; i <= 20; ++i) S.ListRows[std::size_t(i)] = listEntry(ListFontSizes, QString(), 6 + 2 * i);
}

void FillListOfKind() {
    switch (S.ListKind) {
    case ListDrawings: FillDrawingList(); break;
    case ListDrawingFolders: FillDrawingFolderList(); break;
    case ListObjects: FillObjectList(); break;
    case ListObjectFolders: FillObjectFolderList(); break;
    case ListPictures: FillImageFileList(); break;
    case ListTextFiles: FillTextFileList(); break;
    case ListFonts: FillFontList(); break;
    case ListFontSizes: FillFontSizeList(); break;
    // An unknown kind leaves an empty list.
    default: resetRows(); break;
    }
}

void ShowChoiceList() {
    // One list at a time: a list asked for from a window opened over the chooser is refused,
    // and the call variables its caller set go back to the open list's.
    if (const QuadroMostraLista* open = openChooser()) {
        // ListKind and ListSubMode are restored from the open chooser, so a later FillListOfKind
        // rebuilds that chooser's own list.
        beep();
        S.ListKind = i16(open->listKind());
        S.ListSubMode = i16(open->listSubMode());
        S.ChosenListItem.clear();
        return;
    }
    // The rows are reset before the title test, so an unknown kind also leaves none from an
    // earlier list.
    resetRows();
    S.ListButtonFlags = {};
    S.ChosenListItem.clear();
    const int kind = S.ListKind;
    S.ListTitle = listTitle(kind);
    if (S.ListTitle.isEmpty()) {
        beep();
        return;
    }
    const bool folders = kind == ListDrawingFolders || kind == ListObjectFolders;
    // Flag 1 is set only for a folder list in sub-mode 2. Flag 2 is set for kinds up to text
    // files, all but fonts and font sizes, since kinds below 1 already stopped at the empty title.
    S.ListButtonFlags[1] = folders && S.ListSubMode == 2 ? 1 : 0;
    S.ListButtonFlags[2] = kind <= ListTextFiles ? 1 : 0;
    // ListRows and ListRowCount are complete before the chooser is created and activated.
    FillListOfKind();

    auto* chooser = new QuadroMostraLista;
    chooser->AttivaQuadroMostraLista();
    chooser->showModal();
    // Repaint the window underneath.
    if (Form* under = Form::topForm()) under->update();
}

}  // namespace velpo
