// What the archive stores, column by column: the statements that make the tables, every
// column of an action written and read by its name, the rows of a saved drawing and object,
// the codes at their limits, the rows of each list, and the folder rules for file names.
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/FolderCreation.h"
#include "archive/Saving.h"
#include "archive/Schema.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "frame/VideaAvanzamento.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "ArchiveFixture.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTimer>
#include <filesystem>

using namespace velpo;
using velpo::test::AppFixture;
using velpo::test::StoreFixture;

namespace {

// Character 13 is the line break in the program's message texts. report and the expected warning
// text in FolderNameDetail join their lines with it.
const QChar CR(13);

// The error a call raises: its number and description (0 and empty when none).
std::pair<int, QString> failureOf(const std::function<void()>& f) {
    // Only VbError is caught. Any other exception passes out of failureOf to the test framework,
    // so a case that expects {0, empty} also shows that nothing else was thrown.
    try {
        f();
    } catch (const VbError& e) {
        return {e.number(), e.description()};
    }
    // A call that returns normally yields number 0 and an empty description. Tests that expect
    // success compare against this pair or against .first being 0.
    return {0, QString()};
}

// Builds the whole text the error reporter shows. report(3420, 2000, d) gives "ERRORE 3420/2000:
// ", a break, d, two breaks, then the prompt to press OK. Tests compare each systemMessages_ entry
// against this exact string.
QString report(int n, int s, const QString& description) {
    return QStringLiteral("ERRORE %1/%2: ").arg(n).arg(s) + CR + description + CR + CR +
           QStringLiteral("Premere il Tasto «OK» per CONTINUARE! ");
}

// A column name and its declared SQL type, both as Latin-1 literals. The names test compares the
// names with actionColumns(), and the schema test builds each expected column definition from the
// type.
struct ActionColumn {
    const char* name;
    const char* type;
};
// The action columns in the order of the fields of an action, with their types.
const ActionColumn kActionColumns[] = {
    {"TipoAzione", "INTEGER"}, {"XInizio", "INTEGER"},   {"YInizio", "INTEGER"},    {"XFine", "INTEGER"},
    {"YFine", "INTEGER"},      {"ColLinea", "INTEGER"},  {"ColZona", "INTEGER"},    {"FlagPienoVuoto", "INTEGER"},
    {"SpessLinea", "INTEGER"}, {"XCentro", "REAL"},      {"YCentro", "REAL"},       {"RadIniz", "REAL"},
    {"RadFine", "REAL"},       {"RaggioVert", "REAL"},   {"RaggioOriz", "REAL"},    {"InterlineaTesto", "INTEGER"},
    {"Testo", "TEXT"},         {"NomeFont", "TEXT"},     {"SizeFont", "INTEGER"},   {"Corsivo", "INTEGER"},
    {"Grassetto", "INTEGER"},  {"NomeFileImmagine", "TEXT"},
};

// An action whose every field holds a value of its own, none of them a default.
DrawingAction everyFieldSet(int base) {
    // Each integer field gets base plus its one-based position in kActionColumns. For base 100,
    // TipoAzione is 101 and Grassetto is 121. No two columns share a value, so a field written to
    // the wrong column cannot go unnoticed.
    DrawingAction a;
    a.TipoAzione = base + 1;
    a.XInizio = base + 2;
    a.YInizio = base + 3;
    a.XFine = base + 4;
    a.YFine = base + 5;
    a.ColLinea = base + 6;
    a.ColZona = base + 7;
    a.FlagPienoVuoto = base + 8;
    a.SpessLinea = base + 9;
    // The real fields take the fractions .5 and .25, which floats hold exactly. They come back
    // from REAL columns equal to what was written; for base 200, RadIniz is 212.25.
    a.XCentro = float(base) + 10.5f;
    a.YCentro = float(base) + 11.5f;
    a.RadIniz = float(base) + 12.25f;
    a.RadFine = float(base) + 13.25f;
    a.RaggioVert = float(base) + 14.5f;
    a.RaggioOriz = float(base) + 15.5f;
    // The narrowing cast is harmless for the bases used here: 116 and 216 sit well inside the
    // 16-bit range.
    a.InterlineaTesto = std::int16_t(base + 16);
    // The texts carry the base, so the rows written from bases 100 and 200 differ in their text
    // columns as well.
    a.Testo = QStringLiteral("testo %1").arg(base);
    a.NomeFont = QStringLiteral("font %1").arg(base);
    a.SizeFont = base + 19;
    a.Corsivo = base + 20;
    a.Grassetto = base + 21;
    a.NomeFileImmagine = QStringLiteral("immagine %1").arg(base);
    return a;
}

// The values of everyFieldSet(base) in column order.
QVariantList columnValues(int base) {
    // Builds what SELECT * returns after the owner code and NumAzione. That is nine integers, six
    // doubles, then positions 16 to 22, in column order. It must stay in step with everyFieldSet,
    // field for field.
    QVariantList v;
    // Positions 1 to 9, TipoAzione through SpessLinea, are base + 1 up to base + 9.
    for (int k = 1; k <= 9; ++k) v << base + k;
    // These are doubles because REAL columns come back as double. Base 100 gives 110.5, 111.5,
    // 112.25, 113.25, 114.5 and 115.5.
    for (double x : {10.5, 11.5, 12.25, 13.25, 14.5, 15.5}) v << double(base) + x;
    // These are InterlineaTesto, Testo, NomeFont, SizeFont, Corsivo, Grassetto and
    // NomeFileImmagine. The strings must match those everyFieldSet builds character for character.
    v << base + 16 << QStringLiteral("testo %1").arg(base) << QStringLiteral("font %1").arg(base) << base + 19 << base + 20
      << base + 21 << QStringLiteral("immagine %1").arg(base);
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Schema

TEST(SchemaDetail, NamesOfTheConfigurationAndActionColumns) {
    // The configuration table and its five columns must carry these literal names. QStringList
    // equality is ordered, so the column order is checked too.
    EXPECT_EQ(configTable(), "ConfigurazioniGenerali");
    EXPECT_EQ(configColumns(), (QStringList{"Modalit\u00E0Funzionamento", "TastoScelta", "TastoScansione",
                                            "TipoInversioneScansione", "TempoLatenzaScansione"}));
    // The expected action column names come from kActionColumns, the same list the schema test
    // uses for the CREATE TABLE text.
    QStringList names;
    for (const ActionColumn& c : kActionColumns) names << QString::fromLatin1(c.name);
    EXPECT_EQ(actionColumns(), names);
    // The system folder names start with U+00B7. The schema test expects these same names as the
    // first row of each folder table.
    EXPECT_EQ(systemDrawingFolderName(), "\u00B7Disegni Generale");
    EXPECT_EQ(systemObjectFolderName(), "\u00B7Oggetti Generale");
}

TEST(SchemaDetail, EveryTableAndIndexIsMadeByItsStatement) {
    test::TempDir dir;
    // Short table names make it plain where each name lands in the expected SQL. The order is
    // drawing folders, drawings, drawing actions, then object folders, objects and object actions.
    const TableNames names{"CD", "Dis", "AD", "CO", "Ogg", "AO"};
    QString actionColumnsSql;
    // Every action column is NOT NULL, defaulting to '' for TEXT and 0 otherwise. {"Testo",
    // "TEXT"} gives , "Testo" TEXT NOT NULL DEFAULT ''.
    for (const ActionColumn& c : kActionColumns)
        actionColumnsSql += QStringLiteral(", \"%1\" %2 NOT NULL DEFAULT %3")
                                .arg(QLatin1String(c.name), QLatin1String(c.type),
                                     QLatin1String(QByteArray(c.type) == "TEXT" ? "''" : "0"));
    // Gives the expected sqlite_master rows of one family in creation order. These are the folders
    // table and its UNIQUE autoindex, the items table, its autoindex and folder index, then the
    // actions table and its index. Autoindexes have null sql, which the query turns into an empty
    // string.
    const auto familySql = [&](const QString& folders, const QString& folderCode, const QString& folderName,
                               const QString& items, const QString& itemCode, const QString& itemName,
                               const QString& actions) {
        return std::vector<QStringList>{
            {"table", folders, folders,
             QStringLiteral("CREATE TABLE \"%1\" (\"%2\" INTEGER NOT NULL UNIQUE, \"%3\" TEXT NOT NULL DEFAULT '' "
                            "COLLATE VNOCASE)")
                 .arg(folders, folderCode, folderName)},
            {"index", "sqlite_autoindex_" + folders + "_1", folders, ""},
            {"table", items, items,
             QStringLiteral("CREATE TABLE \"%1\" (\"%2\" INTEGER NOT NULL UNIQUE, \"%3\" TEXT NOT NULL DEFAULT '' "
                            "COLLATE VNOCASE, \"%4\" INTEGER NOT NULL REFERENCES \"%5\"(\"%4\") ON DELETE CASCADE ON "
                            "UPDATE CASCADE)")
                 .arg(items, itemCode, itemName, folderCode, folders)},
            {"index", "sqlite_autoindex_" + items + "_1", items, ""},
            {"index", items + "_Cartella", items,
             QStringLiteral("CREATE INDEX \"%1_Cartella\" ON \"%1\" (\"%2\")").arg(items, folderCode)},
            {"table", actions, actions,
             QStringLiteral("CREATE TABLE \"%1\" (\"%2\" INTEGER NOT NULL REFERENCES \"%3\"(\"%2\") ON DELETE CASCADE "
                            "ON UPDATE CASCADE, \"NumAzione\" INTEGER NOT NULL DEFAULT 0")
                     .arg(actions, itemCode, items) +
                 actionColumnsSql + ")"},
            {"index", actions + "_Azioni", actions,
             QStringLiteral("CREATE INDEX \"%1_Azioni\" ON \"%1\" (\"%2\", \"NumAzione\")").arg(actions, itemCode)},
        };
    };
    // Each case has a name, used as the trace and the database file name. It also has the call
    // that makes the schema, the expected sqlite_master rows, and the one row its first table must
    // hold.
    struct Case {
        const char* what;
        std::function<void(Database&)> create;
        std::vector<QStringList> master;
        QVariantList firstRow;
    };
    // The configuration row 1, 1, 2, 1, 1500 is made of the column defaults. Each folder table
    // starts with code 1 and its system folder name.
    const Case cases[] = {
        {"configuration", [](Database& db) { createConfigurationSchema(db); },
         {{"table", "ConfigurazioniGenerali", "ConfigurazioniGenerali",
           "CREATE TABLE \"ConfigurazioniGenerali\" (\"Modalit\u00E0Funzionamento\" INTEGER DEFAULT 1, \"TastoScelta\" "
           "INTEGER DEFAULT 1, \"TastoScansione\" INTEGER DEFAULT 2, \"TipoInversioneScansione\" INTEGER DEFAULT 1, "
           "\"TempoLatenzaScansione\" INTEGER DEFAULT 1500)"}},
         {1, 1, 2, 1, 1500}},
        {"drawings", [&](Database& db) { createDrawingsSchema(db, names); },
         familySql("CD", "CodiceCartella", "NomeCartella", "Dis", "CodiceDisegno", "NomeDisegno", "AD"),
         {1, "\u00B7Disegni Generale"}},
        {"objects", [&](Database& db) { createObjectsSchema(db, names); },
         familySql("CO", "CodiceCartellaObj", "NomeCartellaObj", "Ogg", "CodiceOggetto", "NomeOggetto", "AO"),
         {1, "\u00B7Oggetti Generale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new database, so sqlite_master holds only what its one create call
        // made.
        auto db = Database::create(dir.qpath() + "/" + c.what, "chiave");
        c.create(*db);
        // ORDER BY rowid lists the objects in the order they were made, which the expected lists
        // follow entry by entry.
        const QueryResult r = db->query("SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_master ORDER BY rowid");
        std::vector<QStringList> master;
        for (const QVariantList& row : r.rows) {
            QStringList l;
            // Every value is compared as text, so type and notnull details count only through the
            // stored sql strings.
            for (const QVariant& v : row) l << v.toString();
            master.push_back(l);
        }
        EXPECT_EQ(master, c.master);
        // The one first row of the first table, every column.
        const QueryResult first = db->query(QStringLiteral("SELECT * FROM \"%1\"").arg(c.master.front()[1]));
        ASSERT_EQ(first.rows.size(), 1u);
        EXPECT_EQ(first.rows.front(), c.firstRow);
    }
}

// ---------------------------------------------------------------------------------------------
// Actions

class StoreDetailTest : public StoreFixture {
protected:
    // Inserts by position: code, name, then folder code. Folder 1 is the row the schema puts in
    // the folder table, so it always exists.
    void addDrawing(int code, const QString& name = "d", int folder = 1) {
        drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?)").arg(S.DrawingsTable), {code, name, folder});
    }
    // The stored rows of a table, every column, in the order given.
    static std::vector<QVariantList> rowsOf(Database& db, const QString& table, const QString& order) {
        // order is spliced into ORDER BY unquoted and unbound, so callers pass a column name such
        // as NumAzione or CodiceDisegno.
        return db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order)).rows;
    }
    static void fill(Database& db, const QString& sql, int first, int last) {
        // The recursive CTE n yields one row per code from first to last inclusive, and sql must
        // select from n. fill(db, "INSERT ... SELECT c, ... FROM n", 1, 32767) adds 32767 rows in
        // one statement.
        db.exec(QStringLiteral("WITH RECURSIVE n(c) AS (SELECT ? UNION ALL SELECT c + 1 FROM n WHERE c < ?) ") + sql,
                {first, last});
    }
};

TEST_F(StoreDetailTest, EachFieldOfAnActionGoesToTheColumnOfItsNameAndBack) {
    // Drawing 7 and object 9, both in folder 1, are the owners the action rows refer to.
    addDrawing(7);
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (9, 'o', 1)").arg(S.ObjectsTable));
    ActionArray list;
    // The actions are read from index 1, as list[1] and list[2] show. Bases 100 and 200 make the
    // two actions differ in every column.
    redim(list, 2);
    list[1] = everyFieldSet(100);
    list[2] = everyFieldSet(200);
    struct Case {
        const char* what;
        Database& db;
        QString table, owner;
        int code;
        std::function<void()> write, load;
        std::function<const ActionArray&()> loaded;
        std::function<int()> loadedCount;
    };
    // The two stores take their owner code from different places. Drawings read S.SaveDrawingCode,
    // while objects get theirs as the argument to WriteObjectActions. Loading reads the
    // ...CodeToLoad fields.
    const Case cases[] = {
        {"drawing", drawings(), S.DrawingActionsTable, "CodiceDisegno", 7,
         [&] {
             S.SaveDrawingCode = 7;
             S.SaveActions = list;
             S.SaveActionCount = 2;
             WriteDrawingActions();
         },
         [] {
             S.DrawingCodeToLoad = 7;
             LoadDrawingActions();
         },
         []() -> const ActionArray& { return S.LoadedActions; }, [] { return int(S.LoadedActionCount); }},
        {"object", objects(), S.ObjectActionsTable, "CodiceOggetto", 9,
         [&] {
             S.ObjectSaveActions = list;
             S.ObjectSaveActionCount = 2;
             WriteObjectActions(9);
         },
         [] {
             S.ObjectCodeToLoad = 9;
             LoadObjectActions();
         },
         []() -> const ActionArray& { return S.LoadedObjectActions; }, [] { return int(S.LoadedObjectActionCount); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // Each row is the owner code, NumAzione, then the 22 action columns. NumAzione is the
        // 1-based position in the list.
        const auto rows = rowsOf(c.db, c.table, "NumAzione");
        ASSERT_EQ(rows.size(), 2u);
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(rows[std::size_t(n - 1)], QVariantList({c.code, n}) + columnValues(100 * n));
        }
        // Read back from rows that differ in every column.
        c.db.exec(QStringLiteral("UPDATE \"%1\" SET NumAzione = 3 - NumAzione").arg(c.table));
        // NumAzione was swapped just above, so 1 became 2 and 2 became 1. Loading by NumAzione
        // must now put the base-200 values first and the base-100 values second, even though they
        // were inserted the other way round.
        c.load();
        ASSERT_EQ(c.loadedCount(), 2);
        EXPECT_EQ(c.loaded()[1], everyFieldSet(200));
        EXPECT_EQ(c.loaded()[2], everyFieldSet(100));
    }
}

TEST_F(StoreDetailTest, ActionCountsUpToTheSixteenBitLimitAreRead) {
    // Drawing 3 owns every action row of this test.
    addDrawing(3);
    const QString rows =
        QStringLiteral("INSERT INTO \"%1\" (CodiceDisegno, NumAzione, TipoAzione) SELECT 3, c, 1 FROM n").arg(S.DrawingActionsTable);
    // Adds NumAzione 1 to 32767 in one statement, with only TipoAzione set. 32767 is the largest
    // signed 16-bit count.
    fill(drawings(), rows, 1, 32767);
    S.DrawingCodeToLoad = 3;
    LoadDrawingActions();
    EXPECT_EQ(S.LoadedActionCount, 32767);
    // 32768 slots means one per action plus index 0, which the 1-based list does not use.
    EXPECT_EQ(S.LoadedActions.size(), 32768u);

    // One more: overflow, and what was loaded before stays.
    fill(drawings(), rows, 32768, 32768);
    // Known contents are put in before the failing load, with the 32768th row already added above.
    // This lets the test see that an overflow leaves list and count untouched.
    S.LoadedActions = test::lines(2);
    S.LoadedActionCount = 2;
    // A 32768th action would not fit the 16-bit count, so loading raises error 6 Overflow.
    EXPECT_EQ(failureOf(LoadDrawingActions), std::make_pair(6, QString("Overflow")));
    EXPECT_EQ(S.LoadedActionCount, 2);
    EXPECT_EQ(S.LoadedActions, test::lines(2));
}

TEST_F(StoreDetailTest, ClosedDatabasesAreNamedInTheirFailure) {
    // The loaded lists are set to known values and checked again at the end. This shows that a
    // load failing on a closed database changes neither list nor count.
    S.LoadedActions = test::lines(1);
    S.LoadedActionCount = 1;
    S.LoadedObjectActions = test::lines(2);
    S.LoadedObjectActionCount = 2;
    // Both databases are closed before any call, so each call's failure must name its own
    // database.
    S.DrawingsDatabase->close();
    S.ObjectsDatabase->close();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"Il database dei disegni non \u00E8 aperto.", LoadDrawingActions},
        {"Il database degli oggetti non \u00E8 aperto.", LoadObjectActions},
        {"Il database dei disegni non \u00E8 aperto.", [] { NewDrawingCode(); }},
        {"Il database dei disegni non \u00E8 aperto.", [] { NewDrawingFolderCode(); }},
        {"Il database degli oggetti non \u00E8 aperto.", [] { NewObjectCode(); }},
        {"Il database degli oggetti non \u00E8 aperto.", [] { NewObjectFolderCode(); }},
        {"Il database dei disegni non \u00E8 aperto.", FillDrawingFolderList},
        {"Il database degli oggetti non \u00E8 aperto.", FillObjectFolderList},
    };
    for (const auto& [description, call] : cases) {
        SCOPED_TRACE(description);
        // Every call fails with dberr::ObjectClosed. Its text says "dei disegni" for the drawing
        // calls and "degli oggetti" for the object calls.
        EXPECT_EQ(failureOf(call), std::make_pair(dberr::ObjectClosed, QString::fromUtf8(description)));
    }
    EXPECT_EQ(S.LoadedActions, test::lines(1));
    EXPECT_EQ(S.LoadedActionCount, 1);
    EXPECT_EQ(S.LoadedObjectActions, test::lines(2));
    EXPECT_EQ(S.LoadedObjectActionCount, 2);
}

TEST_F(StoreDetailTest, CodesAtTheirLimits) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<std::int32_t()> allocate;
        std::int32_t expected;  // 0: overflow
    };
    const QString objectRows =
        QStringLiteral("INSERT INTO \"%1\" (CodiceOggetto, NomeOggetto, CodiceCartellaObj) SELECT c, 'o', 1 FROM n")
            .arg(S.ObjectsTable);
    const QString folder = QStringLiteral("INSERT INTO \"%1\" VALUES (?, 'x')").arg(S.DrawingFoldersTable);
    // With drawings 2 and 3 stored, the next is 1; with 1 and 3 it is 2; with 1, 3 and 5 it is 2,
    // not 4. Objects 1 to 32766 give 32767. A drawing folder at -32768 beside folder 1 gives
    // -32767, and one at -32769 overflows. Object folders 1 and 2 give 3.
    const Case cases[] = {
        {"gap at 1", [&] { addDrawing(2), addDrawing(3); }, NewDrawingCode, 1},
        {"gap at 2", [&] { addDrawing(1), addDrawing(3); }, NewDrawingCode, 2},
        {"first of two gaps", [&] { addDrawing(1), addDrawing(3), addDrawing(5); }, NewDrawingCode, 2},
        {"objects 1 to 32766", [&] { fill(objects(), objectRows, 1, 32766); }, NewObjectCode, 32767},
        {"a folder below the 16-bit range", [&] { drawings().exec(folder, {-32769}); }, NewDrawingFolderCode, 0},
        {"a folder at the bottom of the 16-bit range", [&] { drawings().exec(folder, {-32768}); }, NewDrawingFolderCode,
         -32767},
        {"object folders 1 and 2",
         [&] { objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'x')").arg(S.ObjectFoldersTable)); },
         NewObjectFolderCode, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears items and every folder but 1 in both databases before each case, so only that
        // case's prepare decides which codes are taken.
        drawings().exec(QStringLiteral("DELETE FROM \"%1\"").arg(S.DrawingsTable));
        drawings().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartella <> 1").arg(S.DrawingFoldersTable));
        objects().exec(QStringLiteral("DELETE FROM \"%1\"").arg(S.ObjectsTable));
        objects().exec(QStringLiteral("DELETE FROM \"%1\" WHERE CodiceCartellaObj <> 1").arg(S.ObjectFoldersTable));
        c.prepare();
        // An expected 0 marks the overflow cases. There the call must raise error 6 Overflow
        // instead of returning a code.
        if (c.expected == 0) {
            EXPECT_EQ(failureOf([&] { c.allocate(); }), std::make_pair(6, QString("Overflow")));
        } else {
            std::int32_t code = 0;
            // Success is checked as error number 0 first; the code is compared only after that.
            EXPECT_EQ(failureOf([&] { code = c.allocate(); }).first, 0);
            EXPECT_EQ(code, c.expected);
        }
    }
}

TEST_F(StoreDetailTest, WritingNoActionsWritesNothing) {
    addDrawing(4);
    // Counts 0 and -1 both write no rows and raise nothing, even though SaveActions is not empty.
    for (int n : {0, -1}) {
        SCOPED_TRACE(n);
        S.SaveDrawingCode = 4;
        S.SaveActions = ActionArray(1);
        S.SaveActionCount = n;
        EXPECT_EQ(failureOf(WriteDrawingActions).first, 0);
        EXPECT_EQ(count(drawings(), S.DrawingActionsTable), 0);
    }
    // A list exactly as long as its count is written whole.
    S.SaveActions = test::lines(3);
    // With a count equal to the list's length, all three actions go to drawing 4.
    S.SaveActionCount = 3;
    WriteDrawingActions();
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, "WHERE CodiceDisegno = 4"), 3);
    // A count of 4 for the three-action list raises error 9 with its range description.
    EXPECT_EQ(failureOf([] {
                  S.SaveActionCount = 4;
                  WriteDrawingActions();
              }),
              std::make_pair(9, QString("Indice non compreso nell'intervallo")));
}

// ---------------------------------------------------------------------------------------------
// Saving

class SaveDetailTest : public StoreDetailTest {
protected:
    // Adds folder 2, "Animali", with its bitmap directory and makes it the active folder. It
    // starts from DrawingState 2, SaveAsNewFlag 0 and ActiveDrawingCode 0, which makes the first
    // save a new drawing.
    void SetUp() override {
        StoreDetailTest::SetUp();
        drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Animali')").arg(S.DrawingFoldersTable));
        ASSERT_TRUE(QDir().mkpath(S.DataDrive + S.BitmapsFolder + "/Animali"));
        S.ActiveFolderCode = 2;
        S.ActiveFolderName = "Animali";
        S.DrawingState = 2;
        S.SaveAsNewFlag = 0;
        S.ActiveDrawingCode = 0;
    }
    // Sets the active drawing's name, a list of n actions and the matching count.
    void drawing(const QString& name, int actions) {
        S.ActiveDrawingName = name;
        S.ActionList = test::lines(actions);
        S.ActionCount = actions;
    }
    std::vector<QVariantList> drawingRows() { return rowsOf(drawings(), S.DrawingsTable, "CodiceDisegno"); }
};

TEST_F(SaveDetailTest, TheDrawingsRowHoldsCodeNameAndFolderNewAndOverwritten) {
    drawing("Gatto", 2);
    // The bitmap path is the data root, Bitmaps, the active folder's name, then the drawing name
    // plus .bmp.
    EXPECT_EQ(DrawingBitmapPath(), root() + "/Bitmaps/Animali/Gatto.bmp");
    // With no active code, this first save inserts row 1, the lowest free code. It also stores
    // both actions under it and writes the bitmap.
    const DrawingSave first = SaveDrawing(test::solidPicture(Qt::red));
    EXPECT_TRUE(first.rowsStored);
    EXPECT_TRUE(first.bitmapWritten);
    EXPECT_EQ(drawingRows(), (std::vector<QVariantList>{{1, "Gatto", 2}}));
    // A save with rows and bitmap both done sets DrawingState from 2 to 1.
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(S.SaveDrawingCode, 1);
    EXPECT_EQ(S.SaveActionCount, 2);
    EXPECT_TRUE(QFile::exists(root() + "/Bitmaps/Animali/Gatto.bmp"));

    // Stored again under another name in another folder: the same row takes both.
    S.ActiveFolderCode = 1;
    // ActiveDrawingCode is still 1 from the first save. So this save updates row 1 with the new
    // name and folder 1, and its actions are replaced: 3 remain, not 5.
    S.ActiveFolderName = "\u00B7Disegni Generale";
    drawing("Gatto nero", 3);
    EXPECT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    EXPECT_EQ(drawingRows(), (std::vector<QVariantList>{{1, "Gatto nero", 1}}));
    EXPECT_EQ(S.ActiveDrawingCode, 1);
    EXPECT_EQ(S.DrawingState, 1);
    EXPECT_EQ(count(drawings(), S.DrawingActionsTable, "WHERE CodiceDisegno = 1"), 3);
    EXPECT_EQ(S.SaveActions, S.ActionList);
    // The bitmap is written under the new folder's directory with the new name.
    EXPECT_TRUE(QFile::exists(root() + "/Bitmaps/\u00B7Disegni Generale/Gatto nero.bmp"));

    // As new: a second row, the flag stays as the caller set it.
    S.SaveAsNewFlag = 1;
    // With SaveAsNewFlag 1, a second row with code 2 is made and becomes active. Row 1 keeps its
    // values.
    drawing("Copia", 1);
    EXPECT_TRUE(SaveDrawing(test::solidPicture(Qt::red)));
    EXPECT_EQ(drawingRows(), (std::vector<QVariantList>{{1, "Gatto nero", 1}, {2, "Copia", 1}}));
    EXPECT_EQ(S.SaveAsNewFlag, 1);
    EXPECT_EQ(S.ActiveDrawingCode, 2);
    // A save that stores rows and bitmap reports nothing.
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(SaveDetailTest, WhatAFailedSaveTellsAndReports) {
    // No picture to write: the rows are stored, the export is reported.
    drawing("Gatto", 1);
    // An empty QImage cannot be written, so the rows are stored but the bitmap is not. The result
    // converts to false here.
    const DrawingSave noPicture = SaveDrawing(QImage());
    EXPECT_TRUE(noPicture.rowsStored);
    EXPECT_FALSE(noPicture.bitmapWritten);
    EXPECT_FALSE(bool(noPicture));
    ASSERT_EQ(systemMessages_.size(), 1u);
    // The failed bitmap export is reported as error 481 in section 2010.
    EXPECT_EQ(systemMessages_[0].text, report(481, 2010, "Il disegno non pu\u00F2 essere scritto come bitmap."));
    // DrawingState stays at 2 because the bitmap failed, while the new row's code 1 is already
    // active.
    EXPECT_EQ(S.DrawingState, 2);
    EXPECT_EQ(S.ActiveDrawingCode, 1);

    // A closed database: nothing stored, and the report names it.
    systemMessages_.clear();
    // With the database closed, nothing is stored and ActiveDrawingCode keeps 1. The message is
    // 3420 in section 2000, naming the drawings database.
    S.DrawingsDatabase->close();
    const DrawingSave closed = SaveDrawing(test::solidPicture(Qt::red));
    EXPECT_FALSE(closed.rowsStored);
    EXPECT_FALSE(closed.bitmapWritten);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2000, "Il database dei disegni non \u00E8 aperto."));
    EXPECT_EQ(S.ActiveDrawingCode, 1);
}

TEST_F(SaveDetailTest, TheObjectRowHoldsCodeNameAndFolder) {
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (2, 'Case')").arg(S.ObjectFoldersTable));
    // Objects 1 and 3 exist, so the new object takes code 2, the gap between them.
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (1, 'Porta', 1), (3, 'Tetto', 2)").arg(S.ObjectsTable));
    S.ObjectFolderCode = 2;
    S.ObjectName = "Camino";
    S.ActiveObjectActions = test::lines(2);
    S.ActiveObjectActionCount = 2;
    ASSERT_TRUE(SaveActiveObject());
    EXPECT_EQ(S.ObjectCount, 2);  // every object stored before, of any folder
    EXPECT_EQ(rowsOf(objects(), S.ObjectsTable, "CodiceOggetto"),
              (std::vector<QVariantList>{{1, "Porta", 1}, {2, "Camino", 2}, {3, "Tetto", 2}}));
    EXPECT_EQ(count(objects(), S.ObjectActionsTable, "WHERE CodiceOggetto = 2"), 2);
    EXPECT_EQ(S.ObjectSaveActionCount, 2);
    EXPECT_EQ(S.ObjectSaveActions, S.ActiveObjectActions);

    // A closed objects database makes SaveActiveObject return false. The report is 3420 in section
    // 2800.
    S.ObjectsDatabase->close();
    EXPECT_FALSE(SaveActiveObject());
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2800, "Il database degli oggetti non \u00E8 aperto."));
}

// ---------------------------------------------------------------------------------------------
// Folders and file names

TEST(FolderNameDetail, OnePathComponentOnly) {
    // A name passes only if it is not empty, is not "." or "..", and holds no "/", "\" or NUL.
    // "...", " . " and ".casa" pass.
    const std::pair<QString, bool> cases[] = {
        {"Casa", true},      {"", false},        {".", false},        {"..", false},       {"...", true},
        {" . ", true},       {".casa", true},    {"a/b", false},      {"/", false},        {"a\\b", false},
        {"\\", false},       {QString("a") + QChar(0) + "b", false}, {"\u00B7Disegni Generale", true},
    };
    for (const auto& [name, usable] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(isSinglePathComponent(name), usable);
    }
    // The warning lines are joined with CR, the same break that report uses.
    EXPECT_EQ(unusableNameText(), QStringList({"ATTENZIONE!", "Il Nome scelto non può essere il nome di un File!",
                                               "Non può contenere i caratteri «/» e «\\»", "e non può essere «.» oppure «..».",
                                               "Si prega di cambiare il Nome scelto.", "Premere «OK» per proseguire!"})
                                      .join(CR));
}

class FolderDetailTest : public StoreDetailTest {
protected:
    QString bitmaps() const { return S.DataDrive + S.BitmapsFolder; }
};

TEST_F(FolderDetailTest, DirectoriesOfFoldersAndWhatIsRefused) {
    // The bitmaps folder is the data root followed by /Bitmaps.
    EXPECT_EQ(bitmapsFolderPath(), root() + "/Bitmaps");
    EXPECT_EQ(drawingFolderDirectory("Animali"), root() + "/Bitmaps/Animali");
    // A name that is not one path component raises error 76, with the name quoted in guillemets in
    // the text.
    EXPECT_EQ(failureOf([] { drawingFolderDirectory("../x"); }),
              std::make_pair(76, QString("Il nome «../x» non può essere il nome di una directory.")));
    S.ActiveFolderName = "Animali";
    S.ActiveDrawingName = "a/b";
    EXPECT_EQ(failureOf([] { DrawingBitmapPath(); }),
              std::make_pair(76, QString("Il nome «a/b» non può essere il nome di un file.")));

    // An unusable name is refused with the message; a usable one passes without it.
    bool refused = true;
    // A usable name returns false and opens no QuadroMessaggi form.
    script().call([&] { refused = refuseUnusableName("Animali"); }).run();
    EXPECT_FALSE(refused);
    EXPECT_EQ(test::findForm<QuadroMessaggi>(), nullptr);
    // The second step runs while the message form is open, so it can check the text and kind. The
    // call returns true only after the script's enter() step.
    script()
        .call([&] { refused = refuseUnusableName(".."); })
        .call([] {
            ASSERT_TRUE(test::findForm<QuadroMessaggi>());
            EXPECT_EQ(S.MessageText, unusableNameText());
            EXPECT_EQ(S.MessageKind, 1);
        })
        .enter()
        .run();
    EXPECT_TRUE(refused);
}

TEST_F(FolderDetailTest, ANewFolderWhoseDirectoryCannotBeMadeKeepsItsRowAndIsReported) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int error;
    };
    // "a/b" is not one component, and "Fiori" fails because the whole Bitmaps directory is removed
    // first. Both raise 76 and are reported in section 2500 in the directory message's own format.
    const Case cases[] = {
        {"a/b", [] {}, 76},
        {"Fiori", [this] { QDir(bitmaps()).removeRecursively(); }, 76},
    };
    // Folder codes follow the system folder's 1, so the cases expect 2 and then 3; ++code advances
    // it in each check.
    int code = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        systemMessages_.clear();
        c.prepare();
        S.NewFolderName = c.name;
        CreateDrawingFolder();
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_EQ(systemMessages_[0].text, QStringLiteral("ERRORE: Assenza di una Directory necessaria sul DISCO in USO! (%1/2500)")
                                               .arg(c.error));
        EXPECT_EQ(count(drawings(), S.DrawingFoldersTable, "WHERE CodiceCartella = ? AND NomeCartella = ?",
                        {++code, QString::fromUtf8(c.name)}),
                  1);
    }
    // Making the "Fiori" folder did not recreate the Bitmaps directory.
    EXPECT_FALSE(QDir(bitmaps()).exists());

    systemMessages_.clear();
    // Unlike the other closed-database reports, folder creation says "Il database non è aperto."
    // It uses section 3100 for objects and 2500 for drawings.
    S.ObjectsDatabase->close();
    S.NewFolderName = "Case";
    CreateObjectFolder();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 3100, "Il database non \u00E8 aperto."));
    S.DrawingsDatabase->close();
    systemMessages_.clear();
    CreateDrawingFolder();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2500, "Il database non \u00E8 aperto."));
}

TEST_F(FolderDetailTest, RemovingADirectoryTouchesOnlyWhatIsItsOwn) {
    namespace fs = std::filesystem;
    const fs::path b(bitmaps().toStdString());
    // "fuori" sits outside Bitmaps. The two links below point into it, so the test can see whether
    // removal follows links.
    const fs::path outside = fs::path(root().toStdString()) / "fuori";
    fs::create_directories(outside / "dentro");
    fs::create_directories(b / "Vera");
    QFile(QString::fromStdString((b / "Vera" / "x.bmp").string())).open(QIODevice::WriteOnly);
    fs::create_directory_symlink(outside, b / "Collegata");
    fs::create_directory_symlink(outside / "dentro", b / "Vera" / "collegamento");
    QFile(bitmaps() + "/unfile").open(QIODevice::WriteOnly);

    // None of the next four names may remove anything: ".." is not one component, "Mancante" does
    // not exist, "unfile" is a file, and "·Media" is not under Bitmaps.
    RemoveDrawingFolderDirectory("..");  // not one component: nothing
    RemoveDrawingFolderDirectory("Mancante");
    RemoveDrawingFolderDirectory("unfile");  // a file, not a directory
    RemoveDrawingFolderDirectory("\u00B7Media");  // the media folder lives beside the folders
    EXPECT_TRUE(fs::exists(b / "unfile"));
    EXPECT_TRUE(QFile::exists(S.DataDrive + S.MediaFolder + "/Sole.jpg"));
    EXPECT_TRUE(fs::exists(b));

    RemoveDrawingFolderDirectory("Collegata");  // the link goes, what it points to stays
    // symlink_status looks at the link itself, so this shows that the link is gone, not only its
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(b / "Collegata")));
    EXPECT_TRUE(fs::exists(outside / "dentro"));

    // "Vera" goes with its file and its inner link, but the directory that link points to stays.
    RemoveDrawingFolderDirectory("Vera");
    EXPECT_FALSE(fs::exists(b / "Vera"));
    EXPECT_TRUE(fs::exists(outside / "dentro"));
    EXPECT_TRUE(systemMessages_.empty());
}

// ---------------------------------------------------------------------------------------------
// Rows of the lists

TEST(ListRowDetail, RowsAtTheirLimits) {
    const auto blanks = [](int n) { return QString(n, QChar(' ')); };
    struct Case {
        int kind;
        QString name;
        int number;
        QString row;
    };
    // Names are padded with blanks to 40 characters, followed by the number in four zero-padded
    // digits between brackets. Drawings add " [", while folder kinds add only "[". Five digits are
    // written whole, and -5 becomes -0005. Fonts get no padding, and sizes show only the number.
    const Case cases[] = {
        {ListDrawings, QString(39, QChar('x')), 1, QString(39, QChar('x')) + " " + " [ 0001 ]"},
        {ListDrawingFolders, QString(39, QChar('x')), 1, QString(39, QChar('x')) + " " + "[ 0001 ]"},
        {ListObjectFolders, QString(40, QChar('x')), 1, QString(40, QChar('x')) + "[ 0001 ]"},
        {ListDrawings, "", 1, blanks(40) + " [ 0001 ]"},
        {ListDrawings, "Casa", 0, "Casa" + blanks(36) + " [ 0000 ]"},
        {ListDrawings, "Casa", 9999, "Casa" + blanks(36) + " [ 9999 ]"},
        {ListDrawings, "Casa", 10000, "Casa" + blanks(36) + " [ 10000 ]"},
        {ListDrawings, "Casa", -5, "Casa" + blanks(36) + " [ -0005 ]"},
        {ListFonts, "Arial", -5, "Arial [ -0005 ]"},
        {ListFonts, QString(50, QChar('f')), 1, QString(50, QChar('f')) + " [ 0001 ]"},  // no limit for fonts
        {ListFontSizes, "nome", -2, "-2"},
        // Only blanks count as outer blanks: a tab is part of the name.
        {ListDrawings, "\tCasa", 1, "\tCasa" + blanks(35) + " [ 0001 ]"},
        {ListDrawings, "  Casa", 1, "  Casa" + blanks(36) + " [ 0001 ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        EXPECT_EQ(listEntry(c.kind, c.name, c.number), c.row);
    }
    // Every kind here refuses a name over 40 characters with error 5. A leading tab counts as a
    // character, so a tab followed by 40 characters fails too.
    for (int kind : {ListDrawings, ListDrawingFolders, ListObjects, ListObjectFolders, ListPictures, ListTextFiles}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(failureOf([kind] { listEntry(kind, QString(41, QChar('y')), 1); }),
                  std::make_pair(5, QString("Chiamata di routine o argomento non validi: nome di oltre 40 caratteri")));
        EXPECT_EQ(failureOf([kind] { listEntry(kind, "\t" + QString(40, QChar('y')), 1); }).first, 5);
    }
}

TEST(ListRowDetail, RowsReadBack) {
    struct Case {
        QString row;
        bool read;
        QString name;
        int number;
    };
    // The number is read between the last "[" and the first "]" after it, with blanks or tabs
    // around it. The name is what precedes that "[", less its trailing blanks only. A row without
    // both brackets and a number is not read.
    const Case cases[] = {
        {"Casa [ 12", false, "", 0},
        {"Casa ] 12", false, "", 0},
        {"Casa [ ]", false, "", 0},
        {"Casa [  12  ]", true, "Casa", 12},
        {"[ -7 ]", true, "", -7},
        {"\tCasa\t [ 1 ]", true, "\tCasa\t", 1},
        {"Casa [ 1 ] [ 2 ]", true, "Casa [ 1 ]", 2},
        {"Casa [ 3 ] coda ]", true, "Casa", 3},
        {"Casa [\t3 ]", true, "Casa", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        const auto parts = readListEntry(c.row);
        ASSERT_EQ(bool(parts), c.read);
        if (!parts) {
            // Where readListEntry gives nothing, listEntryParts raises error 13, "Tipo non
            // corrispondente".
            EXPECT_EQ(failureOf([&] { listEntryParts(c.row); }), std::make_pair(13, QString("Tipo non corrispondente")));
            continue;
        }
        EXPECT_EQ(parts->name, c.name);
        EXPECT_EQ(parts->number, c.number);
        EXPECT_EQ(listEntryParts(c.row).number, c.number);
    }
}

TEST(ListRowDetail, FontNamesFromAToZInStableCaseBlindOrder) {
    // Names starting with "@" or "[", the empty name and "alfa" are dropped, so only names
    // starting with A to Z are kept. "ARIAL" stays before "Arial", as in the input. Numbers run
    // from 1 in sorted order.
    const QStringList families{"Zeta", "[Parentesi", "@Chiocciola", "", "ARIAL", "Bravo", "Arial", "alfa", "Z", "A"};
    EXPECT_EQ(fontListRows(families), (QStringList{"A [ 0001 ]", "ARIAL [ 0002 ]", "Arial [ 0003 ]", "Bravo [ 0004 ]",
                                                   "Z [ 0005 ]", "Zeta [ 0006 ]"}));
    EXPECT_TRUE(fontListRows({}).isEmpty());
}

TEST(ListRowDetail, TheSizeListIsEightToFortySixByTwo) {
    // ListRowCount starts at 3 to show that filling sets it, here to 20.
    S.ListRowCount = 3;
    FillFontSizeList();
    ASSERT_EQ(S.ListRowCount, 20);
    // 21 slots means 20 sizes plus index 0, which is left unused.
    ASSERT_EQ(S.ListRows.size(), 21u);
    QStringList sizes;
    for (int i = 1; i <= 20; ++i) sizes << S.ListRows[std::size_t(i)];
    EXPECT_EQ(sizes, (QStringList{"8", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30", "32", "34", "36", "38",
                                  "40", "42", "44", "46"}));
}

class ListFillDetailTest : public StoreDetailTest {
protected:
    // Collects rows 1 to ListRowCount, skipping index 0.
    QStringList rows() {
        QStringList r;
        for (int i = 1; i <= S.ListRowCount; ++i) r << S.ListRows[std::size_t(i)];
        return r;
    }
    QString media() const { return S.DataDrive + S.MediaFolder; }
};

TEST_F(ListFillDetailTest, EachKindIsFilledInItsOrder) {
    drawings().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'zoo'), (2, 'Animali'), (4, 'barche')").arg(S.DrawingFoldersTable));
    // UndoCodeBase - 1 is listed but UndoCodeBase is not. Bosco, in folder 3, is not in folder 1's
    // list.
    addDrawing(UndoCodeBase - 1, "Ultimo", 1);
    addDrawing(UndoCodeBase, "Istantanea", 1);
    addDrawing(6, "albero", 1);
    addDrawing(7, "Bosco", 3);
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'Porte'), (2, 'case')").arg(S.ObjectFoldersTable));
    objects().exec(QStringLiteral("INSERT INTO \"%1\" VALUES (4, 'Tetto', 2), (2, 'camino', 2), (5, 'Uscio', 3)").arg(S.ObjectsTable));
    ASSERT_TRUE(QDir().mkpath(media() + "/sotto"));
    // The nested file and the .jpeg, .png and .txt files show up in no list. Nota.RTF is listed
    // with the text files despite its upper-case extension.
    for (const char* f : {"/sotto/Dentro.jpg", "/x.jpeg", "/y.png", "/z.txt", "/Nota.RTF"})
        QFile(media() + QString::fromUtf8(f)).open(QIODevice::WriteOnly);
    S.ActiveFolderCode = 1;
    S.ObjectFolderCode = 2;
    // ObjectCount starts at 9, so the 2 checked later can only come from the object list fill.
    S.ObjectCount = 9;
    struct Case {
        int kind;
        QStringList rows;
    };
    // Database lists are sorted case-blind, and the system folder names come last. Their numbers
    // are the codes; file lists number by position. Kinds 0 and 9 give no rows.
    const Case cases[] = {
        {ListDrawings, {listEntry(1, "albero", 6), listEntry(1, "Ultimo", UndoCodeBase - 1)}},
        {ListDrawingFolders,
         {listEntry(2, "Animali", 2), listEntry(2, "barche", 4), listEntry(2, "zoo", 3),
          listEntry(2, "\u00B7Disegni Generale", 1)}},
        {ListObjects, {listEntry(3, "camino", 2), listEntry(3, "Tetto", 4)}},
        {ListObjectFolders, {listEntry(4, "case", 2), listEntry(4, "Porte", 3), listEntry(4, "\u00B7Oggetti Generale", 1)}},
        {ListPictures, {listEntry(5, "Albero.jpg", 1), listEntry(5, "Casa.bmp", 2), listEntry(5, "Sole.jpg", 3)}},
        {ListTextFiles,
         {listEntry(6, "Auguri.rtf", 1), listEntry(6, "Filastrocca.rtf", 2), listEntry(6, "Nota.RTF", 3)}},
        {ListFontSizes, {"8", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30", "32", "34", "36", "38",
                         "40", "42", "44", "46"}},
        {0, {}},
        {9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts from one stale row, "vecchia". This shows that filling replaces the
        // list, and that an unknown kind empties it.
        S.ListKind = std::int16_t(c.kind);
        S.ListRowCount = 1;
        redim(S.ListRows, 1);
        S.ListRows[1] = "vecchia";
        FillListOfKind();
        EXPECT_EQ(rows(), c.rows);
        // The list holds one slot more than its row count.
        EXPECT_EQ(S.ListRows.size(), std::size_t(c.rows.size() + 1));
    }
    EXPECT_EQ(S.ObjectCount, 2);  // the object list counts the folder's objects
    S.ListKind = ListFonts;
    FillListOfKind();
    // The font list is what fontListRows makes of the installed families.
    EXPECT_EQ(rows(), fontListRows(QFontDatabase::families()));
    EXPECT_TRUE(systemMessages_.empty());
}

TEST_F(ListFillDetailTest, AListHoldsAtMost32767Rows) {
    // Folders 2 to 32767 plus the system folder make 32767 rows, the most a list holds.
    fill(drawings(), QStringLiteral("INSERT INTO \"%1\" SELECT c, 'c' || c FROM n").arg(S.DrawingFoldersTable), 2, 32767);
    FillDrawingFolderList();
    EXPECT_EQ(S.ListRowCount, 32767);
    fill(drawings(), QStringLiteral("INSERT INTO \"%1\" SELECT c, 'c' || c FROM n").arg(S.DrawingFoldersTable), 32768, 32768);
    // A 32768th folder raises error 6 Overflow and leaves the list at zero rows.
    EXPECT_EQ(failureOf(FillDrawingFolderList), std::make_pair(6, QString("Overflow")));
    EXPECT_EQ(S.ListRowCount, 0);
}

TEST_F(ListFillDetailTest, OnlyThePictureSearchShowsItsNotice) {
    QString shown;
    QTimer look;
    look.setInterval(0);
    // A zero-interval timer fires whenever the event loop runs during the fill. It records the
    // progress form's text while the form is shown, since the form is closed before the call
    // returns.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* w = test::findForm<VideaAvanzamento>()) shown = w->message()->text();
    });
    S.ProgressText.clear();
    look.start();
    FillImageFileList();
    look.stop();
    EXPECT_EQ(shown, "ATTENDERE! Ricerca Files in corso!");
    EXPECT_EQ(S.ProgressText, "ATTENDERE! Ricerca Files in corso!");
    EXPECT_EQ(S.ProgressTextOnly, 1);
    EXPECT_EQ(test::findForm<VideaAvanzamento>(), nullptr);

    shown.clear();
    S.ProgressText.clear();
    look.start();
    // The text search shows no notice and leaves ProgressText empty. It searches the media folder
    // without subfolders.
    FillTextFileList();
    look.stop();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(S.ProgressText.isEmpty());
    EXPECT_EQ(S.SearchFolder, media());
    EXPECT_EQ(S.SearchSubfolders, 0);
}

TEST_F(ListFillDetailTest, FailuresOfTheFillersAreReportedInTheirSections) {
    const QString tooLong = QString("Chiamata di routine o argomento non validi: nome di oltre 40 caratteri");
    // A text file whose name has 41 characters before .rtf makes the text list fail with error 5,
    // reported in section 3200. The three rows already listed stay.
    QFile(media() + "/" + QString(41, QChar('z')) + ".rtf").open(QIODevice::WriteOnly);
    FillTextFileList();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(5, 3200, tooLong));
    EXPECT_EQ(S.ListRowCount, 3);
    EXPECT_EQ(S.ListRows[2], listEntry(ListTextFiles, "Filastrocca.rtf", 2));

    systemMessages_.clear();
    // On a closed objects database, the report is 3420 in section 2900. The list is emptied, but
    // ObjectCount keeps its 5.
    S.ObjectCount = 5;
    S.ObjectsDatabase->close();
    FillObjectList();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2900, "Il database degli oggetti non \u00E8 aperto."));
    EXPECT_EQ(S.ListRowCount, 0);
    EXPECT_EQ(S.ObjectCount, 5);

    systemMessages_.clear();
    // A closed drawings database is reported as 3420 in section 2300, and the list is emptied.
    S.DrawingsDatabase->close();
    FillDrawingList();
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, report(3420, 2300, "Il database dei disegni non \u00E8 aperto."));
    EXPECT_EQ(S.ListRowCount, 0);
}

TEST(SchemaDetail, EveryTableNameIsCheckedBeforeAnythingIsMade) {
    test::TempDir dir;
    // A name with a blank and a semicolon, which the schema makers refuse as a table name.
    const QString bad = QStringLiteral("Nome; DROP TABLE x");
    struct Case {
        const char* what;
        std::function<void(TableNames&)> spoil;
        void (*create)(Database&, const TableNames&);
    };
    const Case cases[] = {
        {"drawing folders", [&](TableNames& n) { n.drawingFolders = bad; }, createDrawingsSchema},
        {"drawings", [&](TableNames& n) { n.drawings = bad; }, createDrawingsSchema},
        {"drawing actions", [&](TableNames& n) { n.drawingActions = bad; }, createDrawingsSchema},
        {"object folders", [&](TableNames& n) { n.objectFolders = bad; }, createObjectsSchema},
        {"objects", [&](TableNames& n) { n.objects = bad; }, createObjectsSchema},
        {"object actions", [&](TableNames& n) { n.objectActions = bad; }, createObjectsSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils one name in a fresh set, including names used only late in a schema.
        TableNames names{"CD", "Dis", "AD", "CO", "Ogg", "AO"};
        c.spoil(names);
        auto db = Database::create(dir.qpath() + "/" + c.what, "chiave");
        // Every case raises dberr::InvalidName with sqlite_master still empty. So all names are
        // checked before the first table is made, even when only the action table's name is bad.
        EXPECT_EQ(failureOf([&] { c.create(*db, names); }).first, dberr::InvalidName);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM sqlite_master").toInt(), 0);
    }
}
