/*
 * Exercises the encrypted SQLite store from outside, through Database, Recordset, Transaction and
 * the identifier helpers. Each test builds its own database in a temporary folder from the
 * DatabaseTest fixture, and errorOf reads outcomes from the number and description of the VbError
 * a failing call raises. The first group checks behaviour: opening and creating, binding,
 * collation, cursor moves, edits, nested transactions and lock waits between connections. The
 * texts namespace then fixes the exact reports word for word, the limits of the typed reads on
 * both sides, and how engine result codes map to error numbers. Some tests add a second connection
 * or a thread on the same file to see what other readers observe and when locks are let go.
 */
#include "platform/Database.h"
#include "platform/Error.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <sqlcipher/sqlite3.h>
#include <thread>
#include <vector>

using namespace velpo;

namespace {

// Key for every database in the first group. The open test also checks that no error description
// ever echoes it.
const QString kKey = QStringLiteral("chiave-di-prova-7Q");

// Runs f and returns the number of the VbError it raises (0 when it raises none).
int errorOf(const std::function<void()>& f, QString* description = nullptr) {
    // Only VbError is caught. Any other exception propagates and fails the test, and description
    // is left untouched when nothing is raised.
    try {
        f();
    } catch (const VbError& e) {
        if (description) *description = e.description();
        return e.number();
    }
    // 0 means success, so a case that expects no error compares against 0.
    return 0;
}

// Fixture: each test gets a fresh TempDir, so the files of one test never meet those of another.
class DatabaseTest : public ::testing::Test {
protected:
    // Joins the name to the temporary folder with a slash. An empty name gives the folder path
    // itself, which the open test uses as its "" case.
    QString file(const char* name) const { return dir.qpath() + QLatin1Char('/') + QLatin1String(name); }

    // A database with table t (id, name, n, x) holding the given names in order.
    std::unique_ptr<Database> withNames(const QStringList& names) {
        // Database::create refuses an existing file, so withNames can run only once per test and
        // always writes t.db.
        auto db = Database::create(file("t.db"), kKey);
        // The name column uses VNOCASE, which the sorting test depends on. The default 7 on n is
        // read back after AddNew in the round-trip test.
        db->exec(QStringLiteral("CREATE TABLE t (id INTEGER NOT NULL UNIQUE, name TEXT NOT NULL DEFAULT '' "
                                "COLLATE VNOCASE, n INTEGER DEFAULT 7, x REAL)"));
        // Ids follow list order from 1. For example {"a","b","c"} gives rows (1,a), (2,b) and
        // (3,c), each with n = 7 and x Null.
        for (int i = 0; i < names.size(); ++i)
            db->exec(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)"), {i + 1, names[i]});
        return db;
    }

    test::TempDir dir;
};

TEST_F(DatabaseTest, OpenRefusesWhatIsNotItsDatabase) {
    // The temporary unique_ptr is destroyed at the end of this statement, so good.db is written
    // and released before the open attempts below.
    Database::create(file("good.db"), kKey)->exec(QStringLiteral("CREATE TABLE a (b)"));
    QFile text(file("text.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // A non-empty file holding no database bytes, to be told apart from the empty file next.
    text.write(QByteArray(4096, 'x'));
    text.close();
    // Opening for writing creates a zero-length file. The temporary QFile closes it when it is
    // destroyed.
    ASSERT_TRUE(QFile(file("empty.db")).open(QIODevice::WriteOnly));

    // Missing files, missing folders and the folder itself must give DatabaseNotOpened. A wrong
    // key, an empty key, junk bytes and an empty file must give NotADatabase.
    struct Case {
        const char* file;
        QString key;
        int expected;
    } cases[] = {
        {"missing.db", kKey, err::DatabaseNotOpened},
        {"no-such-folder/x.db", kKey, err::DatabaseNotOpened},
        {"", kKey, err::DatabaseNotOpened},  // the folder itself
        {"good.db", QStringLiteral("chiave-sbagliata"), err::NotADatabase},
        {"good.db", QString(), err::NotADatabase},
        {"text.db", kKey, err::NotADatabase},
        {"empty.db", kKey, err::NotADatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString description;
        EXPECT_EQ(errorOf([&] { Database::open(file(c.file), c.key); }, &description), c.expected);
        // No description may contain the key. The check on c.key is skipped when it is empty,
        // because every string contains the empty string.
        EXPECT_FALSE(description.contains(kKey));
        if (!c.key.isEmpty()) {
            EXPECT_FALSE(description.contains(c.key));
        }
    }
    // A failed open must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(file("missing.db")));
    QString description;
    errorOf([&] { Database::open(file("missing.db"), kKey); }, &description);
    // The description names the path the caller gave, so the user can tell which file failed.
    EXPECT_TRUE(description.contains(QStringLiteral("missing.db"))) << description.toStdString();
    // The right key opens the database its creator wrote: its one table is there.
    const std::unique_ptr<Database> good = Database::open(file("good.db"), kKey);
    ASSERT_NE(good, nullptr);
    // sqlite_master holds only table a, so group_concat of its names is exactly "a". This proves
    // the key really decrypted the file.
    EXPECT_EQ(good->scalar(QStringLiteral("SELECT group_concat(name) FROM sqlite_master")).toString().toStdString(), "a");
}

TEST_F(DatabaseTest, CreateNeverOverwrites) {
    QFile f(file("old.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("precious");
    f.close();
    // Create must refuse a file that already exists, and the check below proves the old bytes were
    // not touched.
    EXPECT_EQ(errorOf([&] { Database::create(file("old.db"), kKey); }), dberr::FileAlreadyExists);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
}

TEST_F(DatabaseTest, FileOnDiskIsEncrypted) {
    const QString marker = QStringLiteral("SegretoInChiaro");
    {
        auto db = withNames({marker});
        // Closing before the scope ends makes sure every write is on disk before the raw bytes are
        // read.
        db->close();
    }
    QFile f(file("t.db"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 0);
    // A plain SQLite file starts with this header string. The encrypted file must show neither
    // that header, the stored name nor the key in clear.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains(marker.toUtf8()));
    EXPECT_FALSE(bytes.contains(kKey.toUtf8()));
    // Reopening with the key reads the marker back, so the ciphertext is the real data and not a
    // broken file.
    EXPECT_EQ(Database::open(file("t.db"), kKey)->scalar(QStringLiteral("SELECT name FROM t")).toString(), marker);
}

TEST_F(DatabaseTest, BoundValuesAreStoredVerbatim) {
    // The names hold single and double quotes, a statement-injection shape, non-ASCII letters and
    // a carriage return. Each must survive binding both as a value read back and as a lookup key.
    const QStringList names{QStringLiteral("L'albero dell'orco"), QStringLiteral("\"virgolette\" e ''due''"),
                            QStringLiteral("x'); DROP TABLE t; --"), QStringLiteral("\u00B7Cart\u00E8lla \u00DC"),
                            QStringLiteral("riga 1\rriga 2")};
    auto db = withNames(names);
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM t WHERE id = ?"), {i + 1}).toString(), names[i]);
        // The lookup by value also goes through VNOCASE, so it must still find exactly the row
        // with that id.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT id FROM t WHERE name = ?"), {names[i]}).toInt(), i + 1);
    }
    // A null QString is the empty text, an invalid QVariant is Null.
    db->exec(QStringLiteral("INSERT INTO t (id, name, x) VALUES (?, ?, ?)"), {99, QString(), QVariant()});
    // The typeof values concatenate to "textnull". The null QString is stored as text and the
    // invalid QVariant as SQL Null.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT typeof(name) || typeof(x) FROM t WHERE id = 99")).toString(),
              QStringLiteral("textnull"));
}

// Each kind of value a caller binds is stored as the engine's integer, real, text or blob, with
// its value; a kind the store does not know is refused by name.
TEST_F(DatabaseTest, EachKindOfBoundValueIsStoredAsItsEngineType) {
    // No table is needed: typeof(?) and quote(?) show the storage class and value of the bound
    // parameter itself.
    auto db = Database::create(file("k.db"), kKey);
    struct Case {
        const char* name;
        QVariant value;
        const char* type;
        const char* text;
    };
    // A char binds as the integer 65, not as text. 4000000000u and the 64-bit cases exceed 32
    // bits, so values must be bound as 64-bit integers. An empty QByteArray stays a blob rather
    // than becoming Null.
    const Case cases[] = {
        {"bool", QVariant(true), "integer", "1"},
        {"char", QVariant::fromValue(char(65)), "integer", "65"},
        {"signed char", QVariant::fromValue(static_cast<signed char>(-5)), "integer", "-5"},
        {"unsigned char", QVariant::fromValue(static_cast<unsigned char>(200)), "integer", "200"},
        {"short", QVariant::fromValue(short(-1234)), "integer", "-1234"},
        {"unsigned short", QVariant::fromValue(static_cast<unsigned short>(65000)), "integer", "65000"},
        {"int", QVariant(-70000), "integer", "-70000"},
        {"unsigned int", QVariant(4000000000u), "integer", "4000000000"},
        {"long", QVariant::fromValue(long(-3000000000L)), "integer", "-3000000000"},
        {"long long", QVariant(qlonglong(-9000000000LL)), "integer", "-9000000000"},
        {"unsigned long", QVariant::fromValue(static_cast<unsigned long>(3000000000UL)), "integer", "3000000000"},
        {"unsigned long long", QVariant(qulonglong(9000000000ULL)), "integer", "9000000000"},
        {"float", QVariant(1.5f), "real", "1.5"},
        {"double", QVariant(-2.25), "real", "-2.25"},
        {"character", QVariant(QChar(u'\u00E8')), "text", "'\u00E8'"},
        {"text", QVariant(QStringLiteral("perch\u00E9")), "text", "'perch\u00E9'"},
        {"bytes", QVariant(QByteArray("ab\0c", 4)), "blob", "X'61620063'"},
        {"empty bytes", QVariant(QByteArray()), "blob", "X''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT typeof(?)"), {c.value}).toString(), QLatin1String(c.type));
        // quote() writes text in single quotes and blobs as X'hex', so the embedded zero byte
        // shows as 00 and proves the blob was not cut at it.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT quote(?)"), {c.value}).toString(), QString::fromUtf8(c.text));
    }
    QString description;
    // A QPoint has no engine type. The call is refused with number 13, and the type name appears
    // in the description.
    EXPECT_EQ(errorOf([&] { db->exec(QStringLiteral("SELECT ?"), {QVariant(QPoint(1, 2))}); }, &description), 13);
    EXPECT_EQ(description, QStringLiteral("Tipo non corrispondente (QPoint)."));
}

TEST_F(DatabaseTest, MisuseAndEngineErrorsGetClassicNumbers) {
    auto db = withNames({QStringLiteral("a")});
    struct Case {
        const char* what;
        std::function<void()> run;
        int expected;
    } cases[] = {
        {"two statements", [&] { db->exec(QStringLiteral("DELETE FROM t; DROP TABLE t")); }, err::DatabaseError},
        {"too few params", [&] { db->exec(QStringLiteral("DELETE FROM t WHERE id = ?")); }, err::DatabaseError},
        {"too many params", [&] { db->exec(QStringLiteral("DELETE FROM t"), {1}); }, err::DatabaseError},
        {"syntax", [&] { db->exec(QStringLiteral("DELETTE FROM t")); }, err::DatabaseError},
        {"unique code", [&] { db->exec(QStringLiteral("INSERT INTO t (id) VALUES (1)")); }, err::DatabaseError},
        {"read only", [&] {
             // query_only stays set on the connection, so this case comes last. After it, the only
             // call before close is a read.
             db->exec(QStringLiteral("PRAGMA query_only = ON"));
             db->exec(QStringLiteral("DELETE FROM t"));
         }, err::PermissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.run), c.expected);
    }
    // None of the refused or failed statements above changed the one row.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    db->close();
    // After close, any further call on the connection raises ObjectClosed instead of reaching the
    // engine.
    EXPECT_EQ(errorOf([&] { db->scalar(QStringLiteral("SELECT 1")); }), dberr::ObjectClosed);

    // Extended codes map like their primary code: an I/O write error gives DeviceIO, and a
    // unique-constraint error gives the generic DatabaseError.
    const std::pair<int, int> mapping[] = {
        {SQLITE_FULL, err::DiskFull},          {SQLITE_READONLY, err::PermissionDenied},
        {SQLITE_PERM, err::PermissionDenied},  {SQLITE_AUTH, err::PermissionDenied},
        {SQLITE_NOTADB, err::NotADatabase},    {SQLITE_CANTOPEN, err::DatabaseNotOpened},
        {SQLITE_IOERR_WRITE, err::DeviceIO},   {SQLITE_CONSTRAINT_UNIQUE, err::DatabaseError},
    };
    for (auto [rc, number] : mapping) EXPECT_EQ(errorNumberForSqlite(rc), number) << rc;
}

TEST_F(DatabaseTest, NamesCompareAndSortWithoutCase) {
    auto db = withNames({QStringLiteral("Zeta"), QStringLiteral("\u00C8lite"), QStringLiteral("alfa"),
                         QStringLiteral("Beta")});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT id FROM t WHERE name = ?"), {QStringLiteral("\u00E8LITE")}).toInt(), 2);
    // A Recordset built from arbitrary SQL starts on its first row. Eof turns true after MoveNext
    // leaves the last one.
    Recordset rs(*db, QStringLiteral("SELECT name FROM t ORDER BY name"));
    QStringList order;
    for (; !rs.Eof(); rs.MoveNext()) order << rs.fieldText(QStringLiteral("name"));
    // The accented name sorts after Zeta. The order compares the names without case, not as a
    // dictionary that drops accents.
    EXPECT_EQ(order, (QStringList{QStringLiteral("alfa"), QStringLiteral("Beta"), QStringLiteral("Zeta"),
                                  QStringLiteral("\u00C8lite")}));
}

TEST_F(DatabaseTest, RecordsetMoves) {
    auto db = withNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // query builds a select over the named table with the given tail appended. It opens positioned
    // on the first of the three rows.
    Recordset rs = Recordset::query(*db, QStringLiteral("t"), QStringLiteral("ORDER BY id"));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.fieldText(QStringLiteral("NAME")), QStringLiteral("a"));  // names are not case-sensitive
    // MoveLast then MoveNext goes one past the end. There, field reads and a further MoveNext
    // raise NoCurrentRecord, while MovePrevious comes back to the last row.
    rs.MoveLast();
    EXPECT_EQ(rs.fieldInt(QStringLiteral("id")), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(errorOf([&] { rs.fieldInt(QStringLiteral("id")); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), err::NoCurrentRecord);
    rs.MovePrevious();
    EXPECT_EQ(rs.fieldInt(QStringLiteral("id")), 3);
    rs.MoveFirst();
    // MovePrevious from the first row reaches Bof, and moving again from Bof is an error. MoveNext
    // returns to id 1.
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(errorOf([&] { rs.MovePrevious(); }), err::NoCurrentRecord);
    rs.MoveNext();
    EXPECT_EQ(rs.fieldInt(QStringLiteral("id")), 1);
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("nessuna")); }), dberr::ItemNotFound);
    // Reads by index: the index of a name is the column's place, whatever the case.
    const int name = rs.column(QStringLiteral("Name"));
    EXPECT_EQ(name, 1);
    EXPECT_EQ(rs.fieldText(name), QStringLiteral("a"));
    EXPECT_EQ(rs.fieldInt(rs.column(QStringLiteral("ID"))), 1);
    EXPECT_EQ(errorOf([&] { rs.column(QStringLiteral("nessuna")); }), dberr::ItemNotFound);
    // Both -1 and the column count lie outside the valid indexes 0..size-1, and both raise
    // ItemNotFound.
    for (int outside : {-1, int(rs.columns().size())})
        EXPECT_EQ(errorOf([&] { rs.field(outside); }), dberr::ItemNotFound) << outside;

    Recordset none = Recordset::query(*db, QStringLiteral("t"), QStringLiteral("WHERE id > ?"), {10});
    // An empty set is at Eof and Bof at once.
    EXPECT_TRUE(none.Eof());
    EXPECT_TRUE(none.Bof());
    EXPECT_EQ(none.RecordCount(), 0);
    // Pointers to members run each move in turn. Even MoveFirst and MoveLast raise NoCurrentRecord
    // when there is no row.
    for (auto op : {&Recordset::MoveFirst, &Recordset::MoveLast, &Recordset::MoveNext, &Recordset::MovePrevious})
        EXPECT_EQ(errorOf([&] { (none.*op)(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { none.field(QStringLiteral("name")); }), err::NoCurrentRecord);
    none.Close();
    // Once closed, even the Eof query raises ObjectClosed.
    EXPECT_EQ(errorOf([&] { none.Eof(); }), dberr::ObjectClosed);
}

TEST_F(DatabaseTest, TypedFieldReads) {
    auto db = withNames({});
    const QString value = QStringLiteral("v");
    struct Case {
        QVariant stored;
        std::function<QVariant(const Recordset&)> read;
        // expected holds the read value, or the error number when error is set.
        QVariant expected;  // an int when an error number is expected
        bool error;
    } cases[] = {
        {QVariant(), [&](const Recordset& r) { return QVariant(r.fieldText(value)); }, dberr::InvalidUseOfNull, true},
        {QVariant(), [&](const Recordset& r) { return QVariant(r.fieldInt(value)); }, dberr::InvalidUseOfNull, true},
        {QVariant(), [&](const Recordset& r) { return QVariant(r.fieldFloat(value)); }, dberr::InvalidUseOfNull, true},
        {70000, [&](const Recordset& r) { return QVariant(r.fieldShort(value)); }, err::Overflow, true},
        {qlonglong(1) << 40, [&](const Recordset& r) { return QVariant(r.fieldInt(value)); }, err::Overflow, true},
        {QStringLiteral("abc"), [&](const Recordset& r) { return QVariant(r.fieldInt(value)); }, err::TypeMismatch, true},
        {2.5, [&](const Recordset& r) { return QVariant(r.fieldInt(value)); }, 2, false},  // half to even
        {3.5, [&](const Recordset& r) { return QVariant(r.fieldShort(value)); }, 4, false},
        {QStringLiteral(" 42 "), [&](const Recordset& r) { return QVariant(r.fieldInt(value)); }, 42, false},
        {0.1f, [&](const Recordset& r) { return QVariant(r.fieldFloat(value)); }, 0.1f, false},
        {17, [&](const Recordset& r) { return QVariant(r.fieldText(value)); }, QStringLiteral("17"), false},
        {QString(), [&](const Recordset& r) { return QVariant(r.fieldText(value)); }, QString(), false},
    };
    db->exec(QStringLiteral("CREATE TABLE v (k INTEGER PRIMARY KEY, v)"));
    // One transaction wraps all the inserts, and row k holds case k.
    Transaction tx(*db);
    for (int k = 0; k < int(std::size(cases)); ++k)
        db->exec(QStringLiteral("INSERT INTO v VALUES (?, ?)"), {k, cases[k].stored});
    tx.commit();
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // k++ walks the rows in the same order the inserts used, so each read meets its own stored
        // value.
        Recordset rs = Recordset::query(*db, QStringLiteral("v"), QStringLiteral("WHERE k = ?"), {k++});
        if (c.error) {
            EXPECT_EQ(errorOf([&] { c.read(rs); }), c.expected.toInt());
        } else {
            EXPECT_EQ(c.read(rs), c.expected);
        }
    }
}

TEST_F(DatabaseTest, AddNewEditDeleteRoundTrip) {
    auto db = withNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // table gives an updatable set over every column of t, opened on id 1.
    Recordset rs = Recordset::table(*db, QStringLiteral("t"));

    // Writing a field or calling Update before AddNew or Edit raises UpdateWithoutEdit.
    EXPECT_EQ(errorOf([&] { rs.setField(QStringLiteral("name"), 1); }), dberr::UpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { rs.Update(); }), dberr::UpdateWithoutEdit);

    rs.AddNew();
    rs.setField(QStringLiteral("id"), 4);
    rs.setField(QStringLiteral("name"), QStringLiteral("L'ultimo"));
    rs.setField(QStringLiteral("x"), 1.25f);
    // Update inserts the row and the count grows to 4, but the cursor stays on the record it was
    // on before AddNew.
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(rs.fieldInt(QStringLiteral("id")), 1);  // the position stays where it was
    rs.MoveLast();
    EXPECT_EQ(rs.fieldText(QStringLiteral("name")), QStringLiteral("L'ultimo"));
    // n was never set, and reading 7 shows the stored row is read back from the table with its
    // column default.
    EXPECT_EQ(rs.fieldInt(QStringLiteral("n")), 7);  // the column default, read back from the row

    rs.MoveFirst();
    rs.MoveNext();
    rs.Edit();
    rs.setField(QStringLiteral("name"), QString());
    // Between Edit and Update, field reads return the edit buffer, not the stored value.
    EXPECT_EQ(rs.fieldText(QStringLiteral("name")), QString());  // the edit buffer
    rs.Update();
    // Delete removes the current row, id 2, and leaves the cursor on it, so field reads raise
    // RecordDeleted until it moves.
    rs.Delete();
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("id")); }), dberr::RecordDeleted);
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveNext();
    EXPECT_EQ(rs.fieldInt(QStringLiteral("id")), 3);
    rs.MovePrevious();
    // From the deleted row MoveNext reaches id 3, and MovePrevious steps over the gap back to id
    // 1.
    EXPECT_EQ(rs.fieldInt(QStringLiteral("id")), 1);  // the deleted record is skipped

    // A failed write keeps the edit pending and changes nothing.
    rs.AddNew();
    rs.setField(QStringLiteral("id"), 1);
    // id 1 already exists, so the insert fails. The pending new record stays, and CancelUpdate is
    // still needed to drop it.
    EXPECT_EQ(errorOf([&] { rs.Update(); }), err::DatabaseError);
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.CancelUpdate();

    // QueryResult rows are indexed row then column. Ids 1, 3 and 4 remain, and 1.25f is exact in
    // binary, so the float compares equal.
    const QueryResult stored = db->query(QStringLiteral("SELECT id, name, typeof(name), x FROM t ORDER BY id"));
    ASSERT_EQ(stored.rows.size(), 3u);
    EXPECT_EQ(stored.rows[0][1].toString(), QStringLiteral("a"));
    EXPECT_EQ(stored.rows[1][0].toInt(), 3);
    EXPECT_EQ(stored.rows[2][1].toString(), QStringLiteral("L'ultimo"));
    EXPECT_EQ(stored.rows[2][3].toFloat(), 1.25f);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t WHERE id = 2")).toInt(), 0);

    Recordset readOnly(*db, QStringLiteral("SELECT * FROM t WHERE id = ?"), {1});
    // A set built from arbitrary SQL is not updatable. AddNew and Delete raise NotUpdatable rather
    // than guessing a table.
    EXPECT_FALSE(readOnly.updatable());
    EXPECT_EQ(errorOf([&] { readOnly.AddNew(); }), dberr::NotUpdatable);
    EXPECT_EQ(errorOf([&] { readOnly.Delete(); }), dberr::NotUpdatable);
}

TEST_F(DatabaseTest, TransactionIsAllOrNothing) {
    auto db = withNames({});
    const QString insert = QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)");
    // The Transaction is destroyed while the exception unwinds, without commit. It must undo the
    // plain insert and the Recordset's AddNew together.
    const int failure = errorOf([&] {
        Transaction tx(*db);
        db->exec(insert, {1, QStringLiteral("uno")});
        Recordset rs = Recordset::table(*db, QStringLiteral("t"));
        rs.AddNew();
        rs.setField(QStringLiteral("id"), 2);
        rs.Update();
        db->exec(insert, {1, QStringLiteral("doppio")});  // unique code: fails
        tx.commit();
    });
    EXPECT_EQ(failure, err::DatabaseError);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    // After that rollback the connection is back in autocommit.
    EXPECT_FALSE(db->inTransaction());

    {
        Transaction outer(*db);
        db->exec(insert, {1, QStringLiteral("tenuto")});
        {
            // inner ends without commit, so only its own insert is undone. The outer commit keeps
            // "tenuto" alone.
            Transaction inner(*db);
            db->exec(insert, {2, QStringLiteral("annullato")});
        }
        outer.commit();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(name) FROM t")).toString(), QStringLiteral("tenuto"));
}

// A commit that meets another connection's read waits for the reader to let go instead of
// failing: another process (or thread) holds a read transaction on the file for 200 ms.
TEST_F(DatabaseTest, ACommitWaitsForAReaderOfAnotherConnection) {
    // There are two cases: a write in autocommit, and a write inside a Transaction. Each inserts a
    // fresh id (2, then 3) so the last check finds its own row.
    auto db = withNames({QStringLiteral("Anna")});
    struct Case {
        const char* name;
        std::function<void(Database&, int id)> write;
    };
    const Case cases[] = {
        {"a single statement", [](Database& d, int id) {
             d.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (?, 'scritto')"), {id});
         }},
        {"a transaction", [](Database& d, int id) {
             Transaction tx(d);
             d.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (?, 'scritto')"), {id});
             tx.commit();
         }},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> holding;
        std::atomic<bool> released{false};
        QString readerFailure;
        // The lock's holder: a connection of its own that reads inside a transaction, keeps its
        // read lock for 200 ms of its own time and lets go.
        std::thread reader([&] {
            try {
                auto other = Database::open(file("t.db"), kKey);
                // BEGIN alone takes no lock. The SELECT inside it is what makes the reader hold
                // its read lock.
                other->exec(QStringLiteral("BEGIN"));
                other->scalar(QStringLiteral("SELECT count(*) FROM t"));
                // Tells the main thread the lock is held, so the write below starts only while the
                // reader blocks it.
                holding.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                // Set before COMMIT, so a write that succeeds only after COMMIT releases the lock
                // is bound to see true.
                released = true;
                other->exec(QStringLiteral("COMMIT"));
            } catch (const VbError& e) {
                readerFailure = e.description();
                // The promise is also fulfilled on failure, so the main thread does not wait
                // forever. readerFailure then fails the test after join.
                holding.set_value();
            }
        });
        holding.get_future().wait();
        const int failure = errorOf([&] { c.write(*db, ++id); });
        // Sampled right after the write returns and before join, so it records whether the write
        // outlasted the reader's 200 ms.
        const bool waited = released;
        reader.join();
        ASSERT_TRUE(readerFailure.isEmpty()) << readerFailure.toStdString();
        // With Database::BusyTimeoutMs at 5000, a 200 ms hold is waited out, and the write
        // succeeds instead of raising.
        EXPECT_EQ(failure, 0);
        EXPECT_TRUE(waited);  // it could commit only once the reader had let go
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM t WHERE id = ?"), {id}).toString(), "scritto");
    }
}

// A commit that fails ends its transaction completely, whatever made it fail: the connection is
// back in autocommit as soon as commit() raises, it keeps no lock in another connection's way,
// it waited for the lock once only (the rollback never asks for it again), and its next
// transaction is committed and seen by others.
TEST_F(DatabaseTest, AFailedCommitEndsTheWholeTransaction) {
    auto db = withNames({QStringLiteral("Anna")});
    db->exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    // The foreign key is checked only at commit, so a missing parent makes commit() itself fail in
    // the third case.
    db->exec(QStringLiteral("CREATE TABLE child (id INTEGER PRIMARY KEY, "
                            "parent INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED)"));
    // A second connection on the same file. Its 200 ms busy timeout makes any lock left behind by
    // db show up as an error within the test.
    auto other = Database::open(file("t.db"), kKey);
    other->setBusyTimeout(200);
    // Every wait for a lock of this connection counted, and given up at once.
    int waits = 0;
    // Installing a busy handler replaces any busy timeout db had. The handler counts each wait and
    // returns 0, so db gives up at once instead of waiting.
    sqlite3_busy_handler(
        db->handle(),
        [](void* counter, int) {
            ++*static_cast<int*>(counter);
            return 0;
        },
        &waits);

    const QString insert = QStringLiteral("INSERT INTO t (id, name) VALUES (?, 'perso')");
    struct Case {
        const char* what;
        bool reader;  // another connection reads on until the commit has failed
        std::function<void(Database&, int id)> write;
        // Expected waits: 1 when a reader holds its lock, so the commit asked once and the
        // rollback did not ask again. 0 for the foreign-key case, which meets no lock.
        int waits;
    };
    const Case cases[] = {
        {"a reader holds its lock past the busy timeout", true,
         [&](Database& d, int id) { d.exec(insert, {id}); }, 1},
        {"a reader holds its lock, and a nested transaction was committed inside", true,
         [&](Database& d, int id) {
             {
                 Transaction inner(d);
                 d.exec(insert, {id});
                 inner.commit();
             }
             // A Null parent satisfies the foreign key. This insert runs in the outer transaction
             // after the nested one committed, so the later failure must undo both.
             d.exec(QStringLiteral("INSERT INTO child VALUES (?, NULL)"), {id});
         }, 1},
        {"a deferred foreign key is broken", false,
         [&](Database& d, int id) {
             d.exec(insert, {id});
             d.exec(QStringLiteral("INSERT INTO child VALUES (?, 999)"), {id});  // no such parent
         }, 0},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        // other keeps a read lock through db's commit, which therefore cannot finish.
        if (c.reader) {
            other->exec(QStringLiteral("BEGIN"));
            other->scalar(QStringLiteral("SELECT count(*) FROM t"));
        }
        waits = 0;
        int failure = 0;
        bool openAfterCommit = true;
        {
            Transaction tx(*db);
            c.write(*db, id);
            failure = errorOf([&] { tx.commit(); });
            // Read before tx is destroyed. This proves commit() ended the transaction itself, not
            // the destructor afterwards.
            openAfterCommit = db->inTransaction();
        }
        EXPECT_EQ(failure, err::DatabaseError);
        EXPECT_FALSE(openAfterCommit);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(waits, c.waits);
        if (c.reader) {
            // other still sees its snapshot of id-1 rows. For example, at id 3 that is Anna plus
            // the 'tenuto' row kept by the id-2 case.
            EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), id - 1);  // its own snapshot
            other->exec(QStringLiteral("COMMIT"));
        }

        // Another connection reads anew without meeting a lock: nothing of the failed write.
        int lost = -1;
        // A fresh read after other's COMMIT must meet no lock left by db. lost adds any 'perso'
        // rows to all child rows, since every child insert was in a failed transaction.
        EXPECT_EQ(errorOf([&] {
                      lost = other->scalar(QStringLiteral("SELECT count(*) FROM t WHERE name = 'perso'")).toInt() +
                             other->scalar(QStringLiteral("SELECT count(*) FROM child")).toInt();
                  }),
                  0);
        EXPECT_EQ(lost, 0);

        // The next transaction is stored for everybody to see.
        {
            // db can still commit afterwards, and other sees the result at once.
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO t (id, name) VALUES (?, 'tenuto')"), {id});
            tx.commit();
        }
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT name FROM t WHERE id = ?"), {id}).toString(), "tenuto");
    }
}

// Nested transactions undo only their own part, also when their writes failed; and an
// outermost Transaction that finds its connection inside a transaction nobody owns (begun
// outside any Transaction) ends that one first, so that its own commit stores its writes.
TEST_F(DatabaseTest, NestedTransactionsUndoTheirPartAndALeftoverTransactionEnds) {
    auto db = withNames({});
    auto other = Database::open(file("t.db"), kKey);
    const QString insert = QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)");
    // Reads through the second connection, so it sees only what db has committed. group_concat
    // over no rows is Null, which reads as an empty string.
    const auto stored = [&] {
        return other->scalar(QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM t ORDER BY id)"))
            .toString();
    };
    {
        Transaction outer(*db);
        db->exec(insert, {1, QStringLiteral("fuori")});
        const int failure = errorOf([&] {
            // inner is destroyed while the failure unwinds. It undoes "dentro" only and leaves the
            // outer transaction open with "fuori".
            Transaction inner(*db);
            db->exec(insert, {2, QStringLiteral("dentro")});
            db->exec(insert, {1, QStringLiteral("doppio")});  // unique code: fails
            inner.commit();
        });
        EXPECT_EQ(failure, err::DatabaseError);
        EXPECT_TRUE(db->inTransaction());  // the outer one goes on
        {
            Transaction inner(*db);
            db->exec(insert, {3, QStringLiteral("annullato")});
            // An explicit rollback undoes "annullato" and nothing before it.
            inner.rollback();
        }
        {
            Transaction inner(*db);
            db->exec(insert, {4, QStringLiteral("interno")});
            // This inner commit keeps "interno" inside the outer transaction. other still sees
            // nothing until the outer commit.
            inner.commit();
        }
        EXPECT_EQ(stored(), QString());  // nothing before the outer commit
        outer.commit();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(stored(), QStringLiteral("fuori interno"));

    // A raw BEGIN opens a transaction that no Transaction object owns.
    db->exec(QStringLiteral("BEGIN"));
    db->exec(insert, {5, QStringLiteral("orfano")});
    {
        // The new outermost Transaction ends the leftover one first. The final text shows "orfano"
        // was discarded, while its own "nuovo" is committed.
        Transaction tx(*db);
        db->exec(insert, {6, QStringLiteral("nuovo")});
        tx.commit();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(stored(), QStringLiteral("fuori interno nuovo"));
}

TEST_F(DatabaseTest, TableNamesMustBePlainIdentifiers) {
    auto db = withNames({QStringLiteral("a")});
    // Rejected are empty, digit-first, blank, quote and semicolon injection, hyphen, non-ASCII and
    // 65-character names. Both table and query must refuse them before building any SQL.
    const QString bad[] = {QString(), QStringLiteral("1tabella"), QStringLiteral("a b"),
                           QStringLiteral("t\"; DROP TABLE t; --"), QStringLiteral("t;"), QStringLiteral("tab-ella"),
                           QStringLiteral("Tab\u00E8lla"), QString(65, QLatin1Char('t'))};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(errorOf([&] { Recordset::table(*db, name); }), dberr::InvalidName);
        EXPECT_EQ(errorOf([&] { Recordset::query(*db, name, QString()); }), dberr::InvalidName);
    }
    // 64 characters is the longest name accepted, and checkedIdentifier returns it unchanged.
    EXPECT_EQ(checkedIdentifier(QString(64, QLatin1Char('t'))).size(), 64);
    // The row is still there, so the injection-shaped name never reached the engine.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    EXPECT_EQ(quotedIdentifier(QStringLiteral("Tabella_1")), QStringLiteral("\"Tabella_1\""));
    // The engine finds table t under the name "T", so table names are matched without case.
    EXPECT_EQ(Recordset::table(*db, QStringLiteral("T")).RecordCount(), 1);
}

}  // namespace

// What each failure of the database says, word for word.
// The database layer's reports, each with its number and its text written out, and the limits
// of its typed reads and of table names on both sides.
namespace texts {

namespace {

// A separate key for the texts group, which has its own errorOf.
const QString kKey = QStringLiteral("chiave-testi-3Z");

// Unlike the first errorOf, returns the number and description together. The pair is (0, empty)
// when nothing is raised.
std::pair<int, QString> errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return {e.number(), e.description()};
    }
    return {0, {}};
}

// Builds the expected texts from UTF-8 explicitly, since they contain guillemets and accented
// letters.
QString q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST_F(DatabaseTest, TextsOpeningAndCreatingReportWhatIsWrong) {
    test::TempDir dir;
    // Its own TempDir shadows the fixture's. Its path is made absolute because the reports give
    // absolute paths.
    const QString d = QFileInfo(dir.qpath()).absoluteFilePath();
    {
        auto db = Database::create(d + "/ok.db", kKey);
        db->exec("CREATE TABLE t (a)");
    }
    QFile(d + "/empty.db").open(QIODevice::WriteOnly);
    // A folder named like a database file, to be told apart from a missing file.
    QDir(d).mkdir("folder.db");
    struct Case {
        const char* name;
        std::function<void()> f;
        int number;
        QString text;
        // For a case that must fail before anything is created, names the file that must not exist
        // afterwards.
        const char* notLeft;  // a file that must not be left behind
    };
    // An empty key gets its own text before the engine is asked. A wrong key reports the engine's
    // message after the path. Create refuses even an empty existing file.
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
        SCOPED_TRACE(c.name);
        const auto [n, text] = errorOf(c.f);
        EXPECT_EQ(n, c.number);
        EXPECT_EQ(text, c.text) << text.toStdString();
        if (c.notLeft) {
            EXPECT_FALSE(QFile::exists(d + "/" + c.notLeft));
        }
    }
    // A relative path is read from the current folder and reported whole.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(d));
    const auto [n, text] = errorOf([] { Database::open("none.db", kKey); });
    QDir::setCurrent(here);
    EXPECT_EQ(n, 3024);
    // A relative path is resolved against the current folder, and the report gives it as an
    // absolute path.
    EXPECT_EQ(text, q("Il file di database «") + d + q("/none.db» non esiste."));
    // Fixes the lock wait that ACommitWaitsForAReaderOfAnotherConnection depends on.
    EXPECT_EQ(Database::BusyTimeoutMs, 5000);
}

TEST_F(DatabaseTest, TextsStatementsAndRecordSetsReportWhatIsWrong) {
    test::TempDir dir;
    auto db = Database::create(dir.qpath() + "/t.db", kKey);
    db->exec("CREATE TABLE t (id INTEGER, name TEXT, v)");
    db->exec("INSERT INTO t VALUES (1, 'a', NULL)");
    db->exec("INSERT INTO t VALUES (2, 'b', NULL)");
    // rs can edit and has three columns (id, name, v), and row 1 has a Null v. readOnly is built
    // from SQL, empty has no rows, closed is closed, and deleted sits on its deleted last row.
    Recordset rs = Recordset::table(*db, "t");
    Recordset readOnly(*db, "SELECT id FROM t");
    Recordset empty = Recordset::query(*db, "t", "WHERE id > ?", {9});
    Recordset closed = Recordset::table(*db, "t");
    closed.Close();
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
    // An empty or all-blank statement is refused. A single statement followed by a semicolon and
    // blanks is accepted. Parameter counts appear in the text as expected and given.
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
             // Ending a Transaction a second time raises, whether the first end was a commit or a
             // rollback.
             Transaction tx(*db);
             tx.commit();
             tx.commit();
         }, 3146, q("Transazione già chiusa.")},
        {"a transaction rolled back, then committed", [&] {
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
    // After the connection is closed, exec, scalar, query and a new PreparedStatement all raise
    // 3420, with a text of their own that is not the closed-set one.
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

TEST_F(DatabaseTest, TextsTypedReadsOnBothSidesOfEachLimit) {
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
    // Each limit is tried on both sides. Reals round half to even before the range check:
    // 2147483647.5 rounds up past the int range, but -2147483648.5 rounds to the even -2147483648,
    // which fits.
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
        Transaction tx(*db);
        // Row k holds case k. Doing all the inserts in one transaction commits them together.
        for (int k = 0; k < int(cases.size()); ++k) db->exec("INSERT INTO v VALUES (?, ?)", {k, cases[k].stored});
        tx.commit();
    }
    for (int k = 0; k < int(cases.size()); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << "row " << k << ": " << c.stored.toString().toStdString());
        Recordset rs = Recordset::query(*db, "v", "WHERE k = ?", {k});
        QVariant got;
        const auto [n, text] = errorOf([&] {
            switch (c.read) {
            case Int: got = rs.fieldInt("v"); break;
            // Widened to int so the QVariant compares equal to the int held in expected.
            case Short: got = int(rs.fieldShort("v")); break;
            case Float: got = rs.fieldFloat("v"); break;
            case Text: got = rs.fieldText("v"); break;
            }
        });
        if (c.error) {
            EXPECT_EQ(n, c.expected.toInt());
        } else {
            // On an unexpected error, the streamed text says which one it was.
            EXPECT_EQ(n, 0) << text.toStdString();
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST_F(DatabaseTest, TextsTableNamesAndEngineCodes) {
    struct Case {
        QString name;
        bool valid;
    };
    // Only ASCII letters, digits and underscore are allowed, after a leading letter, up to 64
    // characters. A leading underscore or digit is refused.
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
            EXPECT_EQ(checkedIdentifier(c.name), c.name);
            EXPECT_EQ(quotedIdentifier(c.name), "\"" + c.name + "\"");
        } else {
            // The report quotes the name cut to its first 80 characters. quotedIdentifier checks
            // names the same way before adding double quotes.
            EXPECT_EQ(text, q("«") + c.name.left(80) + q("» non è un nome di tabella valido."));
            EXPECT_EQ(errorOf([&] { quotedIdentifier(c.name); }).first, 3125);
        }
    }
    // Extended codes map as their primary code, for example SQLITE_CANTOPEN_ISDIR like
    // SQLITE_CANTOPEN. Every code not listed with its own number, SQLITE_OK included, falls back
    // to 3146.
    const std::pair<int, int> codes[] = {
        {SQLITE_FULL, 61},           {SQLITE_READONLY, 70},         {SQLITE_READONLY_DBMOVED, 70},
        {SQLITE_PERM, 70},           {SQLITE_AUTH, 70},             {SQLITE_NOTADB, 3031},
        {SQLITE_CANTOPEN, 3024},     {SQLITE_CANTOPEN_ISDIR, 3024}, {SQLITE_IOERR, 57},
        {SQLITE_IOERR_READ, 57},     {SQLITE_IOERR_FSYNC, 57},      {SQLITE_BUSY, 3146},
        {SQLITE_LOCKED, 3146},       {SQLITE_CONSTRAINT, 3146},     {SQLITE_ERROR, 3146},
        {SQLITE_CORRUPT, 3146},      {SQLITE_MISUSE, 3146},         {SQLITE_OK, 3146},
        {SQLITE_NOMEM, 3146},        {SQLITE_TOOBIG, 3146},
    };
    for (const auto& [rc, number] : codes) EXPECT_EQ(errorNumberForSqlite(rc), number) << rc;
    const std::pair<int, int> classic[] = {{dberr::InvalidUseOfNull, 94}, {dberr::FileAlreadyExists, 58},
                                           {dberr::UpdateWithoutEdit, 3020}, {dberr::NotUpdatable, 3027},
                                           {dberr::InvalidName, 3125},     {dberr::RecordDeleted, 3167},
                                           {dberr::ItemNotFound, 3265},    {dberr::ObjectClosed, 3420}};
    // Each dberr constant must equal its listed number.
    for (const auto& [constant, number] : classic) EXPECT_EQ(constant, number);
}

}  // namespace texts
