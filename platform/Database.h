#pragma once
// Password-protected database files (SQLCipher) and the record sets the program works with.
//
// A Database opens an existing file only, sets its key through the key call (the key never
// enters SQL text, a message or a log), checks the key at once, turns foreign keys on and
// registers the collation VNOCASE (Unicode, not case-sensitive) used by name columns. A statement
// that finds the file locked by another connection (a reader in the way of a commit) waits for
// it up to BusyTimeoutMs before it fails.
// Every value reaches the engine as a bound parameter; identifiers that come from the
// installation settings go through checkedIdentifier() and are double-quoted.
//
// Null: a column holding Null reads back as an invalid QVariant, and an invalid QVariant
// binds as Null. A null QString binds as the empty text, never as Null.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace velpo {

// Classic numbers of record-set failures, beside those of platform/Error.h.
namespace dberr {
constexpr int InvalidUseOfNull = 94;    // a Null read as a number or a text
constexpr int FileAlreadyExists = 58;   // create() over an existing file
constexpr int UpdateWithoutEdit = 3020; // Update or setField without AddNew or Edit
constexpr int NotUpdatable = 3027;      // writing through a record set that knows no table
constexpr int InvalidName = 3125;       // a table name that is not a plain identifier
constexpr int RecordDeleted = 3167;     // the current record was deleted
constexpr int ItemNotFound = 3265;      // no column of that name
constexpr int ObjectClosed = 3420;      // the record set (or database) was closed
}  // namespace dberr

// Engine result code -> classic number: FULL 61; READONLY, PERM, AUTH 70; NOTADB 3031;
// CANTOPEN 3024; IOERR 57; anything else 3146. Extended codes map as their primary code.
int errorNumberForSqlite(int resultCode);

// Returns name unchanged when it matches ^[A-Za-z][A-Za-z0-9_]{0,63}$, else raises 3125.
const QString& checkedIdentifier(const QString& name);
// name checked and wrapped in double quotes, ready to go into a statement.
QString quotedIdentifier(const QString& name);

// Rows of a query, read completely; values as read (see the Null note above).
struct QueryResult {
    QStringList columns;
    std::vector<QVariantList> rows;
};

class Database {
public:
    // Opens an existing database file. Missing file or folder -> 3024; wrong key, empty key
    // or not a database -> 3031; other engine failures by errorNumberForSqlite().
    static std::unique_ptr<Database> open(const QString& path, const QString& key);
    // Creates a new, empty encrypted database (for the installer). An existing file is never
    // touched: it raises 58.
    static std::unique_ptr<Database> create(const QString& path, const QString& key);

    static constexpr int BusyTimeoutMs = 5000;
    // How long a statement of this connection waits for a lock that another connection holds
    // before it fails; BusyTimeoutMs from the opening on.
    void setBusyTimeout(int ms);
    // How many database files this process has handed to the engine to open or create. With the
    // category velpo.database.files on (platform/Tracing.h), each one is also traced as a line
    // "velpo-database-file " and its path.
    static int filesOpened();

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }

    // Runs one statement to its end (rows it returns are dropped). Positional parameters
    // (?) take params in order; their number must match.
    void exec(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Every row of one statement.
    QueryResult query(const QString& sql, const QVariantList& params = {});

    std::int64_t lastInsertRowId() const;
    int changes() const;        // rows changed by the last INSERT, UPDATE or DELETE
    bool inTransaction() const;

    sqlite3* handle() const { return db_; }

private:
    friend class Transaction;
    Database(sqlite3* db, QString path);
    static std::unique_ptr<Database> connect(const QString& path, const QString& key, bool create);
    sqlite3* live() const;

    sqlite3* db_ = nullptr;
    QString path_;
    int transactions_ = 0;  // Transactions open on this connection
};

// A statement prepared once and run many times with new values (the rows of one list).
class PreparedStatement {
public:
    // parameterCount must be the statement's number of ? marks.
    PreparedStatement(Database& db, const QString& sql, int parameterCount);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    // Binds the values and runs the statement to its end.
    void execute(const QVariantList& params);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One unit of work: everything written between construction and commit() is stored
// together or not at all. Without commit() the destructor undoes it. Transactions nest
// (each one is a savepoint); a nested one that ends without its commit undoes its own part.
//
// The outermost Transaction of a connection owns the engine's transaction, and a failed write
// ends it completely: when its commit fails (a reader of another connection still in the way
// after the busy timeout, a deferred constraint broken) everything is rolled back before
// commit() raises, so the connection is back in autocommit and keeps no lock. Rolling back
// never waits for a lock. An outermost Transaction that finds its connection still inside a
// transaction that no Transaction owns rolls that one back before it begins.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    void close();
    void rollbackQuietly() noexcept;

    Database& db_;
    bool open_ = false;
    bool outermost_ = false;
};

// A dynaset: the result of a query read into memory, with a current-record position, the
// classic moves, field reads and, when the record set knows its table, writes that go
// straight to the database (AddNew/Edit, setField, Update; Delete).
//
// Position: a non-empty set opens on its first record; an empty set opens with Bof() and
// Eof() both true, and any move or field read there raises 3021. MoveNext past the last
// record reaches EOF, MovePrevious before the first reaches BOF. A deleted record stays
// current (reads raise 3167) until the next move.
class Recordset {
public:
    // Set on a statement, read-only; or, when sql is a bare table name (and there are no
    // params), the same as table(db, sql).
    Recordset(Database& db, const QString& sql, const QVariantList& params = {});
    // Updatable set on all rows of a table, in stored order.
    static Recordset table(Database& db, const QString& tableName);
    // Updatable set on the rows of one table: "SELECT * FROM table " + whereAndOrder.
    // whereAndOrder is written by the program ("WHERE CodiceDisegno = ? ORDER BY NumAzione");
    // every value in it is a ? bound from params.
    static Recordset query(Database& db, const QString& tableName, const QString& whereAndOrder,
                           const QVariantList& params = {});

    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;
    ~Recordset();

    // Moves
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // (EOF is a macro of the C library, hence the spelling.)
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;  // records not deleted

    // Field reads (of the edit buffer while AddNew/Edit is pending)
    const QStringList& columns() const { return columns_; }
    QVariant field(const QString& name) const;
    std::int32_t fieldInt(const QString& name) const;    // Null 94, out of range 6, not a number 13
    std::int16_t fieldShort(const QString& name) const;  // the same, to 16 bits
    float fieldFloat(const QString& name) const;
    QString fieldText(const QString& name) const;       // Null 94
    // The same reads by column index, for reading many records: the index of a name (not
    // case-sensitive; 3265 when there is no such column) is looked up once.
    int column(const QString& name) const;
    QVariant field(int column) const;
    std::int32_t fieldInt(int column) const;
    std::int16_t fieldShort(int column) const;
    float fieldFloat(int column) const;
    QString fieldText(int column) const;

    // Writes
    void AddNew();
    void Edit();
    void setField(const QString& name, const QVariant& value);
    void Update();
    void CancelUpdate();
    void Delete();
    void Close();
    bool isOpen() const { return open_; }
    bool updatable() const { return !table_.isEmpty(); }

private:
    struct Row {
        std::int64_t rowid = 0;
        QVariantList values;
        bool deleted = false;
    };
    enum class EditMode { None, Adding, Editing };

    Recordset() = default;
    void openTable(Database& db, const QString& tableName, const QString& whereAndOrder, const QVariantList& params);
    void load(const QString& sql, const QVariantList& params, bool withRowid);
    void checkOpen() const;
    void checkUpdatable() const;
    int columnIndex(const QString& name) const;
    const Row& currentRow() const;
    int nextLive(int from) const;
    int previousLive(int from) const;
    QVariantList fetchRow(std::int64_t rowid, bool* found) const;

    Database* db_ = nullptr;
    QString table_;       // quoted table name, empty for a read-only set
    QStringList columns_;
    QHash<QString, int> columnIndex_;  // lower-case name -> index
    std::vector<Row> rows_;
    int pos_ = 0;
    EditMode mode_ = EditMode::None;
    std::map<int, QVariant> pending_;  // column index -> value, in column order
    int live_ = 0;                      // records not deleted
    bool open_ = true;
};

}  // namespace velpo
