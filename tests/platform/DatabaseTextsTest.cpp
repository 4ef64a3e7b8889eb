// The database layer's reports, each with its number and its text written out, and the limits
// of its typed reads and of table names on both sides.
#include "platform/Database.h"
#include "platform/Error.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cfloat>
#include <functional>
#include <limits>
#include <vector>

using namespace velpo;

namespace {

const QString kKey = QStringLiteral("chiave-testi-3Z");

// Runs f and returns the number and description of the VbError it throws, or {0, empty text} when
// f returns normally. Because of this, the tables use number 0 with an empty text to mean that no
// error is expected. Exceptions of any other type are not caught here and reach the test
// framework.
std::pair<int, QString> errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return {e.number(), e.description()};
    }
    return {0, {}};
}

// Shorthand for QString::fromUtf8, used wherever an expected text holds non-ASCII characters such
// as the guillemets or accented letters.
QString q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST(DatabaseTexts, OpeningAndCreatingReportWhatIsWrong) {
    test::TempDir dir;
    // The path is made absolute so the expected texts can hold the same full path the database
    // layer writes into its reports.
    const QString d = QFileInfo(dir.qpath()).absoluteFilePath();
    {
        // db is destroyed at the end of this block, before the cases below open ok.db again with
        // the right, empty and wrong keys.
        auto db = Database::create(d + "/ok.db", kKey);
        db->exec("CREATE TABLE t (a)");
    }
    // A zero-byte file: opening it must report 3031, and creating over it must still report 58
    // because the file exists.
    QFile(d + "/empty.db").open(QIODevice::WriteOnly);
    // A directory with a .db name, so opening it reports 3024 with the "not a database file" text
    // rather than "does not exist".
    QDir(d).mkdir("folder.db");
    struct Case {
        const char* name;
        std::function<void()> f;
        int number;
        QString text;
        const char* notLeft;  // a file that must not be left behind
    };
    // Each case pairs one failing call with the number and the whole text it must raise. Only the
    // create-without-password case names a file, new.db, that must not exist after the failure.
    const std::vector<Case> cases = {
        {"missing", [&] { Database::open(d + "/none.db", kKey); }, 3024,
         q("Il file di database «") + d + q("/none.db» non esiste."), nullptr},
        {"a folder", [&] { Database::open(d + "/folder.db", kKey); }, 3024,
         q("«") + d + q("/folder.db» non è un file di database."), nullptr},
        {"an empty file", [&] { Database::open(d + "/empty.db", kKey); }, 3031,
         q("«") + d + q("/empty.db» non è un database."), nullptr},
        {"no password", [&] { Database::open(d + "/ok.db", ""); }, 3031,
         q("Database «") + d + q("/ok.db»: password mancante."), nullptr},
        {"a wrong password", [&] { Database::open(d + "/ok.db", "altra"); }, 3031,
         q("Database «") + d + q("/ok.db»: file is encrypted or is not a database"), nullptr},
        {"created over a file", [&] { Database::create(d + "/ok.db", kKey); }, 58,
         q("Il file di database «") + d + q("/ok.db» esiste già."), nullptr},
        {"created over an empty file", [&] { Database::create(d + "/empty.db", kKey); }, 58,
         q("Il file di database «") + d + q("/empty.db» esiste già."), nullptr},
        {"created without a password", [&] { Database::create(d + "/new.db", ""); }, 3031,
         q("Database «") + d + q("/new.db»: password mancante."), "new.db"},
        {"created in a missing folder", [&] { Database::create(d + "/no/new.db", kKey); }, 3024,
         q("Database «") + d + q("/no/new.db»: unable to open database file"), nullptr},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure inside this iteration, and the streamed
        // text shows the actual report when it differs.
        SCOPED_TRACE(c.name);
        const auto [n, text] = errorOf(c.f);
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(text, c.text) << text.toStdString();
        if (c.notLeft) EXPECT_FALSE(QFile::exists(d + "/" + c.notLeft));
    }
    // A relative path is read from the current folder and reported whole.
    const QString here = QDir::currentPath();
    // ASSERT stops the test if the folder cannot be changed, so the relative open never runs
    // against some other folder. The folder is restored right after the call, before any check
    // runs.
    ASSERT_TRUE(QDir::setCurrent(d));
    const auto [n, text] = errorOf([] { Database::open("none.db", kKey); });
    QDir::setCurrent(here);
    EXPECT_EQ(n, 3024);
    // The relative name "none.db" must come back joined to d, so the report names the full path of
    // the file.
    EXPECT_EQ(text, q("Il file di database «") + d + q("/none.db» non esiste."));
    // The busy timeout constant is pinned at 5000 milliseconds.
    EXPECT_EQ(Database::BusyTimeoutMs, 5000);
}

TEST(DatabaseTexts, StatementsAndRecordSetsReportWhatIsWrong) {
    test::TempDir dir;
    auto db = Database::create(dir.qpath() + "/t.db", kKey);
    db->exec("CREATE TABLE t (id INTEGER, name TEXT, v)");
    db->exec("INSERT INTO t VALUES (1, 'a', NULL)");
    db->exec("INSERT INTO t VALUES (2, 'b', NULL)");
    // rs reads the whole table t, whose three columns id, name and v make 0 to 2 the valid field
    // places.
    Recordset rs = Recordset::table(*db, "t");
    // A set built from a free SELECT is expected to refuse AddNew and Delete with 3027.
    Recordset readOnly(*db, "SELECT id FROM t");
    // No row has id greater than 9 (the ids are 1 and 2), so this set starts with no current
    // record.
    Recordset empty = Recordset::query(*db, "t", "WHERE id > ?", {9});
    Recordset closed = Recordset::table(*db, "t");
    closed.Close();
    // After MoveLast and Delete, this set's current record is the deleted row with id 2, so
    // reading it or editing it reports 3167.
    Recordset deleted = Recordset::table(*db, "t");
    deleted.MoveLast();
    deleted.Delete();
    const QString noRecord = "Nessun record corrente.";
    const QString updateWithoutEdit = "Update o CancelUpdate senza AddNew o Edit.";
    struct Case {
        const char* name;
        std::function<void()> f;
        int number;
        QString text;
    };
    // Boundary pairs sit next to each other: 1 << 63 is one past the largest qint64 and reports 6,
    // while qint64 max itself binds with no error. A trailing ";  " is not a second statement. A
    // name of 100 x's plus '-' is reported with only its first 80 characters. Field place 2 is
    // accepted while 3 and -1 are rejected.
    const std::vector<Case> cases = {
        {"an empty statement", [&] { db->exec(""); }, 3146, "Istruzione SQL vuota."},
        {"only blanks", [&] { db->exec("   "); }, 3146, "Istruzione SQL vuota."},
        {"two statements", [&] { db->exec("SELECT 1; SELECT 2"); }, 3146, "Una sola istruzione SQL alla volta."},
        {"one statement and a blank", [&] { db->exec("SELECT 1;  "); }, 0, ""},
        {"too few values", [&] { db->exec("SELECT ?, ?", {1}); }, 3146, "Parametri dell'istruzione: attesi 2, dati 1."},
        {"too many values", [&] { db->exec("SELECT 1", {1}); }, 3146, "Parametri dell'istruzione: attesi 0, dati 1."},
        {"a value of no kind", [&] { db->exec("SELECT ?", {QPoint(1, 2)}); }, 13, "Tipo non corrispondente (QPoint)."},
        {"a number too large", [&] { db->exec("SELECT ?", {QVariant(qulonglong(1) << 63)}); }, 6, "Overflow"},
        {"the largest number", [&] { db->exec("SELECT ?", {QVariant(qulonglong(std::numeric_limits<qint64>::max()))}); },
         0, ""},
        {"an engine error", [&] { db->exec("SELECT * FROM nessuna"); }, 3146, "no such table: nessuna"},
        {"a bad table name", [&] { Recordset::table(*db, "1t"); }, 3125, q("«1t» non è un nome di tabella valido.")},
        {"a long bad name is cut to 80", [&] { Recordset::table(*db, QString(100, 'x') + "-"); }, 3125,
         q("«") + QString(80, 'x') + q("» non è un nome di tabella valido.")},
        {"a closed set", [&] { closed.MoveFirst(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's count", [&] { closed.RecordCount(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's last", [&] { closed.MoveLast(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's next", [&] { closed.MoveNext(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's previous", [&] { closed.MovePrevious(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's end", [&] { closed.Eof(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's start", [&] { closed.Bof(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's field", [&] { closed.field(0); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's new record", [&] { closed.AddNew(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's edit", [&] { closed.Edit(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's field set", [&] { closed.setField("id", 1); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's update", [&] { closed.Update(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a closed set's delete", [&] { closed.Delete(); }, 3420, q("Oggetto non valido o non più impostato.")},
        {"a read-only set", [&] { readOnly.AddNew(); }, 3027, "Impossibile aggiornare. Database o oggetto di sola lettura."},
        {"a read-only set's delete", [&] { readOnly.Delete(); }, 3027,
         "Impossibile aggiornare. Database o oggetto di sola lettura."},
        {"a column by name", [&] { rs.field("zz"); }, 3265, q("Elemento «zz» non trovato in questo insieme.")},
        {"a column by place", [&] { rs.field(3); }, 3265, "Elemento 3 non trovato in questo insieme."},
        {"a column before the first", [&] { rs.field(-1); }, 3265, "Elemento -1 non trovato in questo insieme."},
        {"the last column", [&] { rs.field(2); }, 0, ""},
        {"no record", [&] { empty.field("id"); }, 3021, noRecord},
        {"no first record", [&] { empty.MoveFirst(); }, 3021, noRecord},
        {"no last record", [&] { empty.MoveLast(); }, 3021, noRecord},
        {"no record to edit", [&] { empty.Edit(); }, 3021, noRecord},
        {"a deleted record", [&] { deleted.field("id"); }, 3167, q("Il record è stato eliminato.")},
        {"a deleted record's edit", [&] { deleted.Edit(); }, 3167, q("Il record è stato eliminato.")},
        {"a Null as a number", [&] { rs.fieldInt("v"); }, 94, "Utilizzo non valido di Null"},
        {"a Null as a short", [&] { rs.fieldShort("v"); }, 94, "Utilizzo non valido di Null"},
        {"a Null as a single", [&] { rs.fieldFloat("v"); }, 94, "Utilizzo non valido di Null"},
        {"a Null as a text", [&] { rs.fieldText("v"); }, 94, "Utilizzo non valido di Null"},
        {"a text as a number", [&] { rs.fieldInt("name"); }, 13, "Tipo non corrispondente"},
        {"a text as a single", [&] { rs.fieldFloat("name"); }, 13, "Tipo non corrispondente"},
        {"a field without edit", [&] { rs.setField("name", "x"); }, 3020, updateWithoutEdit},
        {"an update without edit", [&] { rs.Update(); }, 3020, updateWithoutEdit},
        {"a transaction ended twice", [&] {
             // The first commit closes the transaction, so the second commit must raise 3146 with
             // the "already closed" text.
             Transaction tx(*db);
             tx.commit();
             tx.commit();
         }, 3146, q("Transazione già chiusa.")},
        {"a transaction rolled back, then committed", [&] {
             // A rollback closes the transaction just as a commit does, so a later commit raises
             // the same report.
             Transaction tx(*db);
             tx.rollback();
             tx.commit();
         }, 3146, q("Transazione già chiusa.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [n, text] = errorOf(c.f);
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(text, c.text);
    }
    // Once the database is closed, every entry point listed below must report 3420 with the
    // closed-database text. The recordsets built above are not used after this point.
    db->close();
    for (const auto& [name, f] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"exec", [&] { db->exec("SELECT 1"); }},
             {"scalar", [&] { db->scalar("SELECT 1"); }},
             {"query", [&] { db->query("SELECT 1"); }},
             {"a prepared statement", [&] { PreparedStatement p(*db, "SELECT 1", 0); }},
         }) {
        SCOPED_TRACE(name);
        const auto [n, text] = errorOf(f);
        EXPECT_EQ(n, 3420);
        EXPECT_EQ(text, q("Il database è chiuso."));
    }
}

// Each row stores one value and reads it back with one typed accessor, on both sides of the int,
// short and float limits, with rounding and text parsing along the way.
TEST(DatabaseTexts, TypedReadsOnBothSidesOfEachLimit) {
    test::TempDir dir;
    auto db = Database::create(dir.qpath() + "/t.db", kKey);
    db->exec("CREATE TABLE v (k INTEGER PRIMARY KEY, v)");
    enum Read { Int, Short, Float, Text };
    struct Case {
        QVariant stored;
        Read read;
        QVariant expected;  // the value read, or the error number as an int when error is set
        bool error;
    };
    // Worked limits: 2147483647.4 rounds to int max, but 2147483647.5 rounds up to 2147483648 and
    // reports 6. -2147483648.5 rounds half to even onto the even -2147483648 and fits, while -2.5,
    // 0.5 and 1.5 give -2, 0 and 2. Text is parsed, so "1e3" gives 1000 and " 7.5 " gives 8. Blobs
    // report 13 for every read. 1e39 is past FLT_MAX and reports 6. 1/3 is written with 15
    // significant digits.
    const std::vector<Case> cases = {
        {qlonglong(2147483647), Int, 2147483647, false},
        {qlonglong(2147483648LL), Int, 6, true},
        {qlonglong(-2147483647LL - 1), Int, int(-2147483647 - 1), false},
        {qlonglong(-2147483649LL), Int, 6, true},
        {2147483647.4, Int, 2147483647, false},
        {2147483647.5, Int, 6, true},
        {-2147483648.5, Int, int(-2147483647 - 1), false},  // half to even
        {-2147483648.6, Int, 6, true},
        {QString("2147483647"), Int, 2147483647, false},
        {QString("2147483648"), Int, 6, true},
        {QString("1e3"), Int, 1000, false},
        {QString(" 7.5 "), Int, 8, false},
        {QString("sette"), Int, 13, true},
        {QString(""), Int, 13, true},
        {QByteArray("7"), Int, 13, true},
        {-2.5, Int, -2, false},
        {0.5, Int, 0, false},
        {1.5, Int, 2, false},
        {qlonglong(32767), Short, 32767, false},
        {qlonglong(32768), Short, 6, true},
        {qlonglong(-32768), Short, -32768, false},
        {qlonglong(-32769), Short, 6, true},
        {32767.5, Short, 6, true},
        {QString("-32769"), Short, 6, true},
        {QString("-32768"), Short, -32768, false},
        {double(FLT_MAX), Float, FLT_MAX, false},
        {double(-FLT_MAX), Float, -FLT_MAX, false},
        {3.0e38, Float, 3.0e38f, false},
        {-3.0e38, Float, -3.0e38f, false},
        {1.0e39, Float, 6, true},
        {-1.0e39, Float, 6, true},
        {qlonglong(16777216), Float, 16777216.0f, false},
        {QString(" 2.5 "), Float, 2.5f, false},
        {QString("x"), Float, 13, true},
        {QByteArray("1"), Float, 13, true},
        {qlonglong(-12), Text, QString("-12"), false},
        {0.1, Text, QString("0.1"), false},
        {1.0 / 3, Text, QString("0.333333333333333"), false},
        {1e20, Text, QString("1e+20"), false},
        {QString("testo"), Text, QString("testo"), false},
        {QByteArray("ab"), Text, 13, true},
    };
    {
        // Column v declares no type, so SQLite keeps each value in the storage class it was bound
        // with: integer, real, text or blob. The key k is the case index, so each case reads back
        // its own row.
        Transaction tx(*db);
        for (int k = 0; k < int(cases.size()); ++k) db->exec("INSERT INTO v VALUES (?, ?)", {k, cases[k].stored});
        tx.commit();
    }
    for (int k = 0; k < int(cases.size()); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << "row " << k << ": " << c.stored.toString().toStdString());
        // The recordset holds only row k, so the read below uses that row as its current record.
        Recordset rs = Recordset::query(*db, "v", "WHERE k = ?", {k});
        QVariant got;
        const auto [n, text] = errorOf([&] {
            switch (c.read) {
            case Int: got = rs.fieldInt("v"); break;
            // The short result is widened to int so the QVariant compares equal to the int held in
            // expected.
            case Short: got = int(rs.fieldShort("v")); break;
            case Float: got = rs.fieldFloat("v"); break;
            case Text: got = rs.fieldText("v"); break;
            }
        });
        // For error cases only the number is compared, taken from expected as an int.
        if (c.error) {
            EXPECT_EQ(n, c.expected.toInt());
        } else {
            EXPECT_EQ(n, 0) << text.toStdString();
            EXPECT_EQ(got, c.expected);
        }
    }
}

// The names show the identifier rule. A name starts with an ASCII letter, goes on with letters,
// digits or underscores, and has 1 to 64 characters. So 64 a's and "A" followed by 63 nines pass,
// while 65 a's, "_a", "1a", "è", quotes, spaces and semicolons fail.
TEST(DatabaseTexts, TableNamesAndEngineCodes) {
    struct Case {
        QString name;
        bool valid;
    };
    const std::vector<Case> names = {
        {"t", true},          {"T", true},           {"Disegni", true},     {"a1_b", true},
        {"z_", true},         {QString(64, 'a'), true}, {QString(65, 'a'), false}, {"", false},
        {"_a", false},        {"1a", false},         {"a-b", false},        {"a b", false},
        {q("è"), false},      {"a\"", false},        {"a;", false},         {"A" + QString(63, '9'), true},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.name.toStdString());
        const auto [n, text] = errorOf([&] { checkedIdentifier(c.name); });
        EXPECT_EQ(n, c.valid ? 0 : 3125);
        if (c.valid) {
            // A valid name comes back unchanged from checkedIdentifier, and quotedIdentifier wraps
            // it in double quotes.
            EXPECT_EQ(checkedIdentifier(c.name), c.name);
            EXPECT_EQ(quotedIdentifier(c.name), "\"" + c.name + "\"");
        } else {
            // A rejected name is echoed in the report cut to its first 80 characters, and
            // quotedIdentifier rejects the same names with 3125.
            EXPECT_EQ(text, q("«") + c.name.left(80) + q("» non è un nome di tabella valido."));
            EXPECT_EQ(errorOf([&] { quotedIdentifier(c.name); }).first, 3125);
        }
    }
    // SQLite result codes, extended ones included, map to report numbers. FULL gives 61. READONLY,
    // PERM and AUTH give 70. NOTADB gives 3031. CANTOPEN gives 3024. The IOERR family gives 57.
    // Every other code listed, SQLITE_OK among them, falls to 3146.
    const std::pair<int, int> codes[] = {
        {SQLITE_FULL, 61},           {SQLITE_READONLY, 70},         {SQLITE_READONLY_DBMOVED, 70},
        {SQLITE_PERM, 70},           {SQLITE_AUTH, 70},             {SQLITE_NOTADB, 3031},
        {SQLITE_CANTOPEN, 3024},     {SQLITE_CANTOPEN_ISDIR, 3024}, {SQLITE_IOERR, 57},
        {SQLITE_IOERR_READ, 57},     {SQLITE_IOERR_FSYNC, 57},      {SQLITE_BUSY, 3146},
        {SQLITE_LOCKED, 3146},       {SQLITE_CONSTRAINT, 3146},     {SQLITE_ERROR, 3146},
        {SQLITE_CORRUPT, 3146},      {SQLITE_MISUSE, 3146},         {SQLITE_OK, 3146},
        {SQLITE_NOMEM, 3146},        {SQLITE_TOOBIG, 3146},
    };
    // Streaming rc names the SQLite code in the failure message when a mapping differs.
    for (const auto& [rc, number] : codes) EXPECT_EQ(errorNumberForSqlite(rc), number) << rc;
    // Each named dberr constant is pinned to the report number the cases above expect for it.
    const std::pair<int, int> classic[] = {{dberr::InvalidUseOfNull, 94}, {dberr::FileAlreadyExists, 58},
                                           {dberr::UpdateWithoutEdit, 3020}, {dberr::NotUpdatable, 3027},
                                           {dberr::InvalidName, 3125},     {dberr::RecordDeleted, 3167},
                                           {dberr::ItemNotFound, 3265},    {dberr::ObjectClosed, 3420}};
    for (const auto& [constant, number] : classic) EXPECT_EQ(constant, number);
}
