/*
 * Opens key-protected database files through the SQLite C API and runs SQL on them at three
 * levels. Database runs one statement at a time (exec, scalar, query) through a private Statement
 * that prepares, binds and steps it, and raises engine failures as numbered errors. Transaction
 * nests savepoints by sharing a counter kept on the Database. Recordset reads a whole result into
 * memory and moves a cursor over it; when opened on a bare table name it also writes back through
 * AddNew or Edit, then Update, and through Delete, finding each row by its rowid.
 */
#include "platform/Database.h"

#include "platform/Error.h"
#include "platform/Tracing.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringView>
#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>

namespace velpo {

namespace {

// Shared by every call that finds no current row: the moves, the field reads and Edit.
const QString kNoCurrentRecord = QStringLiteral("Nessun record corrente.");
// Atomic because databases are also opened on worker threads; it is raised before the engine opens
// the file, so a failed open is counted too.
std::atomic<int> g_filesOpened{0};

// Counts (and traces when asked) one file handed to the engine; databases open on worker
// threads too.
void noteFileOpened(const QString& file) {
    ++g_filesOpened;
    qCDebug(traceDatabaseFiles, "velpo-database-file %s", QFile::encodeName(file).constData());
}

// The connection's own message is used when a handle exists, since it is more specific than the
// generic text for the code; with a context the message reads as "Database «path»: message".
[[noreturn]] void raiseEngine(sqlite3* db, int rc, const QString& context = {}) {
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
    raise(errorNumberForSqlite(rc), message);
}

// Gives the prefix that connect puts before every error it raises once the key has been checked.
QString fileContext(const QString& path) {
    return QStringLiteral("Database \u00AB%1\u00BB").arg(path);
}

// Any column name, double-quoted (names written here come from the table itself).
QString quoteName(QString name) {
    // A name with an embedded quote such as a"b becomes "a""b", so it can never end the quoted
    // name early.
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A letter followed by at most 63 letters, digits or underscores, so 64 characters at most:
// "Items_2" passes, while "2Items" and "my table" do not.
bool isIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return re.match(name).hasMatch();
}

// Names compared as people read them: Unicode, not case-sensitive.
int compareNoCase(void*, int len1, const void* p1, int len2, const void* p2) {
    // The engine passes lengths in bytes; with UTF-16 text each code unit is two bytes, so 10
    // bytes make 5 units.
    const QStringView a(static_cast<const char16_t*>(p1), len1 / 2);
    const QStringView b(static_cast<const char16_t*>(p2), len2 / 2);
    const int c = a.compare(b, Qt::CaseInsensitive);
    // The result is reduced to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Owns one prepared statement for the time of a single call; the handle is finalized by the Handle
// member's destructor.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql, const QVariantList& params) : db_(db) {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        // Compiles only the first statement in the text; tail points just past it.
        const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &handle_.stmt, &tail);
        if (rc != SQLITE_OK) raiseEngine(db, rc);
        // Empty text, or text made only of whitespace, compiles without error but gives no
        // statement.
        if (!stmt_) raise(err::DatabaseError, QStringLiteral("Istruzione SQL vuota."));
        // Only semicolons and whitespace may follow the first statement, so "SELECT 1; SELECT 2"
        // is refused rather than having its second half silently dropped.
        for (const char* p = tail; p && *p; ++p) {
            if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
                raise(err::DatabaseError, QStringLiteral("Una sola istruzione SQL alla volta."));
        }
        bindAll(params);
    }
    // Makes the statement ready to run again with new values.
    void rebind(const QVariantList& params) {
        // The reset must come before new values are bound, because a statement that has run cannot
        // take bindings until it is reset.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        bindAll(params);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row to read.
    bool step() {
        // Any code other than ROW or DONE raises, so a call that returns false has read every row.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        raiseEngine(db_, rc);
    }
    int columnCount() const { return sqlite3_column_count(stmt_); }
    QString columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }
    QVariant value(int i) const {
        // Each value keeps its stored type: integers come back as qlonglong, reals as double, text
        // as QString and blobs as QByteArray; the field converters below rely on this. SQL NULL
        // becomes an invalid QVariant.
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
            return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i)));
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            return QVariant(QByteArray(p, sqlite3_column_bytes(stmt_, i)));
        }
        default: return QVariant();
        }
    }

private:
    void bindAll(const QVariantList& params) {
        // The number of values must equal the number of markers in the statement; binding fewer
        // would leave the rest Null without anyone noticing.
        const int expected = sqlite3_bind_parameter_count(stmt_);
        if (expected != params.size())
            raise(err::DatabaseError, QStringLiteral("Parametri dell'istruzione: attesi %1, dati %2.")
                                          .arg(expected)
                                          .arg(params.size()));
        // Parameter numbers in the engine start at 1.
        for (int i = 0; i < params.size(); ++i) bind(i + 1, params[i]);
    }
    void bind(int i, const QVariant& v) {
        int rc = SQLITE_OK;
        // Both an invalid QVariant and a null one are stored as SQL NULL.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt_, i);
        } else {
            switch (v.typeId()) {
            // Booleans are stored as the integers 0 and 1.
            case QMetaType::Bool: rc = sqlite3_bind_int64(stmt_, i, v.toBool() ? 1 : 0); break;
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong: rc = sqlite3_bind_int64(stmt_, i, v.toLongLong()); break;
            case QMetaType::ULong:
            case QMetaType::ULongLong: {
                const qulonglong u = v.toULongLong();
                // An unsigned value above the largest signed 64-bit value (for example 2^63)
                // cannot be stored as an integer, so it raises Overflow rather than wrapping to a
                // negative number.
                if (u > qulonglong(std::numeric_limits<qint64>::max())) raise(err::Overflow, QStringLiteral("Overflow"));
                rc = sqlite3_bind_int64(stmt_, i, qint64(u));
                break;
            }
            case QMetaType::Float: rc = sqlite3_bind_double(stmt_, i, double(v.value<float>())); break;
            case QMetaType::Double: rc = sqlite3_bind_double(stmt_, i, v.toDouble()); break;
            case QMetaType::QChar:
            case QMetaType::QString: {
                // A null QString has a null buffer; the engine would store Null for it.
                const QByteArray utf8 = v.toString().toUtf8();
                // TRANSIENT has the engine copy the bytes, which it must do because utf8 is
                // destroyed when this block ends. An empty QString is therefore stored as empty
                // text, not as Null.
                rc = sqlite3_bind_text(stmt_, i, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // As with text, a null array is stored as an empty blob, not as Null.
                rc = sqlite3_bind_blob(stmt_, i, bytes.isNull() ? "" : bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            default:
                // Any other type, such as a date, raises TypeMismatch and names the type in the
                // message.
                raise(err::TypeMismatch,
                      QStringLiteral("Tipo non corrispondente (%1).").arg(QString::fromLatin1(v.typeName())));
            }
        }
        // A failure from any of the bind calls is raised here, once.
        if (rc != SQLITE_OK) raiseEngine(db_, rc);
    }

    // Finalizes the statement also when the constructor throws.
    struct Handle {
        // The constructor stores the statement through this reference, so a throw later in the
        // constructor still finalizes it.
        sqlite3_stmt* stmt = nullptr;
        ~Handle() { sqlite3_finalize(stmt); }
    };
    // Used only to build error messages.
    sqlite3* db_;
    Handle handle_;
    // Declared after handle_, so the reference is bound once handle_ exists.
    sqlite3_stmt*& stmt_ = handle_.stmt;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
int errorNumberForSqlite(int resultCode) {
    // Connections use extended result codes, and the low byte gives the primary code:
    // SQLITE_IOERR_READ (266) & 0xff is 10, SQLITE_IOERR, which maps to DeviceIO.
    switch (resultCode & 0xff) {
    case SQLITE_FULL: return err::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return err::PermissionDenied;
    case SQLITE_NOTADB: return err::NotADatabase;
    case SQLITE_CANTOPEN: return err::DatabaseNotOpened;
    case SQLITE_IOERR: return err::DeviceIO;
    default: return err::DatabaseError;
    }
}

// Returns the same name it was given, so a caller can check and use it in one expression; the
// message shows at most 80 characters of a bad name.
const QString& checkedIdentifier(const QString& name) {
    if (!isIdentifier(name))
        raise(dberr::InvalidName, QStringLiteral("\u00AB%1\u00BB non \u00E8 un nome di tabella valido.").arg(name.left(80)));
    return name;
}

// Checks and quotes a name in one step, so only names that pass isIdentifier are ever quoted here.
QString quotedIdentifier(const QString& name) { return quoteName(checkedIdentifier(name)); }

// ---------------------------------------------------------------------------------------------
Database::Database(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}

// Closing here means a Database that is dropped always releases its engine handle.
Database::~Database() { close(); }

int Database::filesOpened() { return g_filesOpened; }

void Database::close() {
    // close_v2 puts off the real close while statements are still unfinalized. Setting db_ to null
    // makes later calls through live() raise ObjectClosed, and makes a second close do nothing.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Each method that needs the engine goes through this check.
sqlite3* Database::live() const {
    if (!db_) raise(dberr::ObjectClosed, QStringLiteral("Il database \u00E8 chiuso."));
    return db_;
}

std::unique_ptr<Database> Database::open(const QString& path, const QString& key) { return connect(path, key, false); }

std::unique_ptr<Database> Database::create(const QString& path, const QString& key) {
    return connect(path, key, true);
}

// Both open and create come here; create refuses a file that is already there, and open insists on
// a non-empty regular file.
std::unique_ptr<Database> Database::connect(const QString& path, const QString& key, bool create) {
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();  // never read as a URI
    const QString context = fileContext(file);
    if (create) {
        // A dangling symlink does not count as existing, so it is tested on its own; otherwise the
        // engine would create a file at its target.
        if (info.exists() || info.isSymLink())
            raise(dberr::FileAlreadyExists, QStringLiteral("Il file di database \u00AB%1\u00BB esiste gi\u00E0.").arg(file));
    } else {
        if (!info.exists())
            raise(err::DatabaseNotOpened, QStringLiteral("Il file di database \u00AB%1\u00BB non esiste.").arg(file));
        if (!info.isFile())
            raise(err::DatabaseNotOpened, QStringLiteral("\u00AB%1\u00BB non \u00E8 un file di database.").arg(file));
        // An empty file would pass for a new database under any key.
        if (info.size() == 0)
            raise(err::NotADatabase, QStringLiteral("\u00AB%1\u00BB non \u00E8 un database.").arg(file));
    }
    // Both opening and creating need a key.
    if (key.isEmpty()) raise(err::NotADatabase, context + QStringLiteral(": password mancante."));

    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    noteFileOpened(file);
    // The engine usually returns a handle even when the open fails, which must still be closed;
    // wrapping it right away makes sure of that.
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, flags, nullptr);
    std::unique_ptr<Database> db(new Database(raw, file));  // owns the handle even on failure
    try {
        if (rc != SQLITE_OK) raiseEngine(raw, rc, context);
        // Extended codes are turned on before anything else, so errors raised from here on can be
        // mapped by errorNumberForSqlite.
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, BusyTimeoutMs);

        // The key is handed over as UTF-8 bytes, and this copy is wiped once the engine has it.
        QByteArray secret = key.toUtf8();
        rc = sqlite3_key(raw, secret.constData(), int(secret.size()));
        secret.fill('\0');
        if (rc != SQLITE_OK) raiseEngine(raw, rc, context);

        // Registers the collation under the name VNOCASE so that SQL on this connection can use
        // compareNoCase; ALIGNED means the engine passes aligned UTF-16 in native byte order.
        rc = sqlite3_create_collation_v2(raw, "VNOCASE", SQLITE_UTF16_ALIGNED, nullptr, compareNoCase, nullptr);
        if (rc != SQLITE_OK) raiseEngine(raw, rc, context);

        // The first read decrypts page 1: a wrong key or a foreign file fails here.
        try {
            // A cheap read that touches the schema, which forces the first page to be decrypted
            // with the key.
            db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            // A new file gets an encrypted first page only once something is written; without this
            // write, an empty file would be left behind.
            if (create) db->exec(QStringLiteral("PRAGMA user_version = 1"));  // writes the encrypted header
            db->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        } catch (const VbError& e) {
            // Keeps the error number but adds the file context to the message.
            raise(e.number(), context + QStringLiteral(": ") + e.description());
        }
    } catch (...) {
        // The file can only have been made by this call, because create refused a file that
        // already existed.
        db->close();
        if (create) QFile::remove(file);
        throw;
    }
    return db;
}

// Keeps Statement, which is private to this file, out of the header.
struct PreparedStatement::Impl {
    // Starts with one invalid value, so Null, bound to each of the parameterCount markers; a count
    // that differs from the markers in the SQL raises at once.
    Impl(sqlite3* db, const QString& sql, int parameterCount) : statement(db, sql, QVariantList(parameterCount)) {}
    Statement statement;
};

PreparedStatement::PreparedStatement(Database& db, const QString& sql, int parameterCount) {
    if (!db.isOpen()) raise(dberr::ObjectClosed, QStringLiteral("Il database è chiuso."));
    // The statement is compiled here, once; execute then only rebinds and runs it.
    d = std::make_unique<Impl>(db.handle(), sql, parameterCount);
}

PreparedStatement::~PreparedStatement() = default;

// Any result rows are read and thrown away so the statement runs to its end; the number of values
// must still match the markers.
void PreparedStatement::execute(const QVariantList& params) {
    d->statement.rebind(params);
    while (d->statement.step()) {
    }
}

// Runs the statement to completion, discarding any rows it returns.
void Database::exec(const QString& sql, const QVariantList& params) {
    Statement st(live(), sql, params);
    while (st.step()) {
    }
}

// Gives the first column of the first row, or an invalid QVariant when there are no rows or no
// columns.
QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    Statement st(live(), sql, params);
    QVariant result;
    if (st.step() && st.columnCount() > 0) result = st.value(0);
    // The remaining rows are still stepped, so the statement runs to its end and any error it
    // meets is raised.
    while (st.step()) {
    }
    return result;
}

QueryResult Database::query(const QString& sql, const QVariantList& params) {
    Statement st(live(), sql, params);
    QueryResult result;
    // Column names are read before stepping, so a query that returns no rows still reports its
    // columns.
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i) result.columns << st.columnName(i);
    while (st.step()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << st.value(i);
        result.rows.push_back(std::move(row));
    }
    return result;
}

std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(live()); }
int Database::changes() const { return sqlite3_changes(live()); }
// The engine's autocommit flag is off whenever a transaction or savepoint is open.
bool Database::inTransaction() const { return sqlite3_get_autocommit(live()) == 0; }
void Database::setBusyTimeout(int ms) { sqlite3_busy_timeout(live(), ms); }

// ---------------------------------------------------------------------------------------------
Transaction::Transaction(Database& db) : db_(db) {
    // Only the first Transaction on a Database is outermost; those created inside it nest as
    // savepoints with the same name.
    outermost_ = db_.transactions_ == 0;
    // A transaction that no Transaction owns would take this one's writes in, and nothing
    // would ever commit them.
    if (outermost_ && db_.inTransaction()) db_.exec(QStringLiteral("ROLLBACK"));
    // The counter is raised only once the savepoint exists, so a failed SAVEPOINT leaves the count
    // unchanged.
    db_.exec(QStringLiteral("SAVEPOINT velpo_tx"));
    ++db_.transactions_;
    open_ = true;
}

Transaction::~Transaction() {
    // A Transaction that is neither committed nor rolled back is undone when it goes out of scope,
    // and never throws from the destructor.
    if (open_) rollbackQuietly();
}

void Transaction::commit() {
    // Committing twice raises; rolling back twice does nothing.
    if (!open_) raise(err::DatabaseError, QStringLiteral("Transazione gi\u00E0 chiusa."));
    try {
        // For the outermost savepoint, releasing it commits the transaction; for a nested one, it
        // merges the changes into the enclosing savepoint.
        db_.exec(QStringLiteral("RELEASE velpo_tx"));
    } catch (...) {
        // The engine keeps a transaction whose commit failed open (and a busy one keeps its
        // lock): it ends here, so that nothing written later goes into it.
        rollbackQuietly();
        throw;
    }
    // Only a successful release marks the Transaction closed; a failed one was already closed by
    // rollbackQuietly.
    close();
}

void Transaction::rollback() {
    if (!open_) return;
    // The Transaction counts as closed before any SQL runs, so a failing rollback cannot leave it
    // open or decrement the counter twice.
    close();
    // The engine may already have undone the whole transaction (disk full, I/O error).
    if (!db_.inTransaction()) return;
    if (outermost_) {
        // The whole transaction at once: unlike releasing a savepoint, this never asks for the
        // lock that a reader holds.
        db_.exec(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but keeps the savepoint on the stack; the RELEASE that
        // follows removes it, so the enclosing savepoint is again the innermost.
        db_.exec(QStringLiteral("ROLLBACK TO velpo_tx"));
        db_.exec(QStringLiteral("RELEASE velpo_tx"));
    }
}

void Transaction::close() {
    open_ = false;
    // Keeps transactions_ in step with the Transactions still open on this Database.
    --db_.transactions_;
}

void Transaction::rollbackQuietly() noexcept {
    try {
        rollback();
    } catch (...) {
        // Nothing more can be undone; an outermost Transaction begun later ends what is left.
    }
}

// ---------------------------------------------------------------------------------------------
Recordset::Recordset(Database& db, const QString& sql, const QVariantList& params) {
    // A bare table name with no parameters, such as "Items", opens an updatable table; any other
    // SQL, such as "SELECT * FROM Items", gives a read-only set with no table name, which
    // checkUpdatable refuses.
    if (params.isEmpty() && isIdentifier(sql)) {
        openTable(db, sql, QString(), params);
    } else {
        db_ = &db;
        load(sql, params, false);
    }
}

// The name is checked by quotedIdentifier and raises InvalidName if it is not a plain identifier.
Recordset Recordset::table(Database& db, const QString& tableName) {
    Recordset rs;
    rs.openTable(db, tableName, QString(), {});
    return rs;
}

// whereAndOrder is added to the SQL as written, after the quoted table name, and its markers are
// bound from params.
Recordset Recordset::query(Database& db, const QString& tableName, const QString& whereAndOrder,
                           const QVariantList& params) {
    Recordset rs;
    rs.openTable(db, tableName, whereAndOrder, params);
    return rs;
}

Recordset::Recordset(Recordset&& o) noexcept { *this = std::move(o); }

// Leaves the source closed and empty, so any later use of it raises ObjectClosed instead of
// working on rows it no longer has.
Recordset& Recordset::operator=(Recordset&& o) noexcept {
    if (this != &o) {
        db_ = o.db_;
        table_ = std::move(o.table_);
        columns_ = std::move(o.columns_);
        columnIndex_ = std::move(o.columnIndex_);
        rows_ = std::move(o.rows_);
        pos_ = o.pos_;
        mode_ = o.mode_;
        pending_ = std::move(o.pending_);
        live_ = o.live_;
        open_ = o.open_;
        o.open_ = false;
        o.rows_.clear();
        o.live_ = 0;
    }
    return *this;
}

Recordset::~Recordset() = default;

void Recordset::openTable(Database& db, const QString& tableName, const QString& whereAndOrder,
                          const QVariantList& params) {
    db_ = &db;
    table_ = quotedIdentifier(tableName);
    // The rowid is selected first so that load can split it off and each row can later be found
    // again by its rowid.
    QString sql = QStringLiteral("SELECT rowid, * FROM ") + table_;
    if (!whereAndOrder.isEmpty()) sql += QLatin1Char(' ') + whereAndOrder;
    load(sql, params, true);
}

void Recordset::load(const QString& sql, const QVariantList& params, bool withRowid) {
    // The whole result is read into memory at once; the cursor then moves over this copy.
    QueryResult r = db_->query(sql, params);
    const int skip = withRowid ? 1 : 0;
    columns_ = r.columns.mid(skip);
    for (int i = 0; i < columns_.size(); ++i) {
        // Keys are lowercase so lookups ignore case; with duplicate names the first column wins,
        // so for "SELECT a, A" the name "a" gives column 0.
        const QString key = columns_[i].toLower();
        if (!columnIndex_.contains(key)) columnIndex_.insert(key, i);
    }
    rows_.reserve(r.rows.size());
    for (QVariantList& values : r.rows) {
        Row row;
        if (withRowid) {
            // Removing the rowid keeps values in line with columns_, which was also cut by one.
            row.rowid = values.first().toLongLong();
            values.removeFirst();
        }
        row.values = std::move(values);
        rows_.push_back(std::move(row));
    }
    live_ = int(rows_.size());
    pos_ = 0;  // the first record, or EOF when there is none
}

void Recordset::checkOpen() const {
    if (!open_) raise(dberr::ObjectClosed, QStringLiteral("Oggetto non valido o non pi\u00F9 impostato."));
}

// Only sets opened on a table name have table_; sets opened on SQL are read-only.
void Recordset::checkUpdatable() const {
    if (table_.isEmpty())
        raise(dberr::NotUpdatable, QStringLiteral("Impossibile aggiornare. Database o oggetto di sola lettura."));
}

int Recordset::columnIndex(const QString& name) const {
    const auto it = columnIndex_.constFind(name.toLower());
    if (it == columnIndex_.cend())
        raise(dberr::ItemNotFound, QStringLiteral("Elemento \u00AB%1\u00BB non trovato in questo insieme.").arg(name));
    return *it;
}

const Recordset::Row& Recordset::currentRow() const {
    // Raises at BOF, at EOF and on an empty set.
    if (live_ == 0 || pos_ < 0 || pos_ >= int(rows_.size())) raise(err::NoCurrentRecord, kNoCurrentRecord);
    const Row& row = rows_[std::size_t(pos_)];
    // After Delete the cursor stays on the deleted row, so reads there raise until the next move.
    if (row.deleted) raise(dberr::RecordDeleted, QStringLiteral("Il record \u00E8 stato eliminato."));
    return row;
}

// Skips deleted rows; gives rows_.size(), which is EOF, when no live row follows. For [live,
// deleted, live], nextLive(0) is 2.
int Recordset::nextLive(int from) const {
    for (int i = from + 1; i < int(rows_.size()); ++i)
        if (!rows_[std::size_t(i)].deleted) return i;
    return int(rows_.size());
}

// The mirror of nextLive: gives -1, which is BOF, when no live row comes before.
int Recordset::previousLive(int from) const {
    for (int i = from - 1; i >= 0; --i)
        if (!rows_[std::size_t(i)].deleted) return i;
    return -1;
}

// ---- Moves (each one drops a pending AddNew or Edit)

void Recordset::MoveFirst() {
    // An empty set raises NoCurrentRecord instead of being left at EOF.
    checkOpen();
    if (live_ == 0) raise(err::NoCurrentRecord, kNoCurrentRecord);
    CancelUpdate();
    pos_ = nextLive(-1);
}

void Recordset::MoveLast() {
    checkOpen();
    if (live_ == 0) raise(err::NoCurrentRecord, kNoCurrentRecord);
    CancelUpdate();
    pos_ = previousLive(int(rows_.size()));
}

void Recordset::MoveNext() {
    checkOpen();
    // Moving past the last live row lands on EOF; a second MoveNext then raises.
    if (Eof()) raise(err::NoCurrentRecord, kNoCurrentRecord);
    CancelUpdate();
    pos_ = nextLive(pos_);
}

void Recordset::MovePrevious() {
    checkOpen();
    if (Bof()) raise(err::NoCurrentRecord, kNoCurrentRecord);
    CancelUpdate();
    pos_ = previousLive(pos_);
}

bool Recordset::Eof() const {
    checkOpen();
    // With no live rows the set is at both EOF and BOF, whatever pos_ holds.
    return live_ == 0 || pos_ >= int(rows_.size());
}

bool Recordset::Bof() const {
    checkOpen();
    return live_ == 0 || pos_ < 0;
}

// Counts only rows not deleted, including those added through Update.
int Recordset::RecordCount() const {
    checkOpen();
    return live_;
}

// ---- Field reads

int Recordset::column(const QString& name) const {
    checkOpen();
    return columnIndex(name);
}

QVariant Recordset::field(const QString& name) const { return field(column(name)); }

QVariant Recordset::field(int i) const {
    checkOpen();
    if (i < 0 || i >= columns_.size())
        raise(dberr::ItemNotFound, QStringLiteral("Elemento %1 non trovato in questo insieme.").arg(i));
    // During an edit, values set with setField take precedence; a new record has no stored row, so
    // its unset fields read as Null, while an edited record falls back to its stored values.
    if (mode_ != EditMode::None) {
        const auto it = pending_.find(i);
        if (it != pending_.end()) return it->second;
        if (mode_ == EditMode::Adding) return QVariant();
    }
    return currentRow().values[i];
}

namespace {

[[noreturn]] void raiseNull() { raise(dberr::InvalidUseOfNull, QStringLiteral("Utilizzo non valido di Null")); }
[[noreturn]] void raiseOverflow() { raise(err::Overflow, QStringLiteral("Overflow")); }
[[noreturn]] void raiseMismatch() { raise(err::TypeMismatch, QStringLiteral("Tipo non corrispondente")); }

// A stored value as a whole number within [lo, hi]; fractions round half to even.
qint64 toWhole(const QVariant& v, qint64 lo, qint64 hi) {
    // Null raises InvalidUseOfNull; text, integers and reals are accepted, and anything else, such
    // as a blob, raises TypeMismatch.
    if (!v.isValid() || v.isNull()) raiseNull();
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::LongLong: {
        const qint64 n = v.toLongLong();
        if (n < lo || n > hi) raiseOverflow();
        return n;
    }
    case QMetaType::Double: d = v.toDouble(); break;
    case QMetaType::QString: {
        // Text is tried as a whole number first and then as a real: " 42 " gives 42, and "1e3"
        // fails as an integer and becomes 1000.
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok) {
            if (n < lo || n > hi) raiseOverflow();
            return n;
        }
        d = s.toDouble(&ok);
        if (!ok) raiseMismatch();
        break;
    }
    default: raiseMismatch();
    }
    if (!std::isfinite(d)) raiseOverflow();
    // nearbyint uses the default rounding mode, round to nearest with ties to even, so 2.5 gives 2
    // and 3.5 gives 4.
    const double r = std::nearbyint(d);
    // The range is checked after rounding: for fieldShort, 32767.4 gives 32767, while 32767.5
    // rounds to 32768 and raises Overflow.
    if (r < double(lo) || r > double(hi)) raiseOverflow();
    return qint64(r);
}

}  // namespace

std::int32_t Recordset::fieldInt(const QString& name) const { return fieldInt(column(name)); }
std::int16_t Recordset::fieldShort(const QString& name) const { return fieldShort(column(name)); }
float Recordset::fieldFloat(const QString& name) const { return fieldFloat(column(name)); }
QString Recordset::fieldText(const QString& name) const { return fieldText(column(name)); }

std::int32_t Recordset::fieldInt(int column) const {
    return std::int32_t(toWhole(field(column), std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max()));
}

std::int16_t Recordset::fieldShort(int column) const {
    return std::int16_t(toWhole(field(column), std::numeric_limits<std::int16_t>::min(),
                                std::numeric_limits<std::int16_t>::max()));
}

float Recordset::fieldFloat(int column) const {
    const QVariant v = field(column);
    if (!v.isValid() || v.isNull()) raiseNull();
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::LongLong: d = double(v.toLongLong()); break;
    case QMetaType::Double: d = v.toDouble(); break;
    case QMetaType::QString: {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok) raiseMismatch();
        break;
    }
    default: raiseMismatch();
    }
    // Only finite values above FLT_MAX raise Overflow; an infinite stored value is returned as
    // infinity.
    if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) raiseOverflow();
    return float(d);
}

QString Recordset::fieldText(int column) const {
    const QVariant v = field(column);
    if (!v.isValid() || v.isNull()) raiseNull();
    switch (v.typeId()) {
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    // 15 significant digits, so a stored 0.1 reads back as "0.1" and not with the noise of its
    // binary form.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QString: return v.toString();
    default: raiseMismatch();
    }
}

// ---- Writes

void Recordset::AddNew() {
    checkOpen();
    checkUpdatable();
    pending_.clear();
    mode_ = EditMode::Adding;
}

void Recordset::Edit() {
    checkOpen();
    checkUpdatable();
    // Called only to raise when there is no current record or it was deleted.
    currentRow();
    pending_.clear();
    mode_ = EditMode::Editing;
}

void Recordset::setField(const QString& name, const QVariant& value) {
    checkOpen();
    // The name is looked up first, so an unknown column raises ItemNotFound even when no edit is
    // pending.
    const int i = columnIndex(name);
    if (mode_ == EditMode::None)
        raise(dberr::UpdateWithoutEdit, QStringLiteral("Update o CancelUpdate senza AddNew o Edit."));
    // Setting the same column twice keeps the last value.
    pending_[i] = value;
}

// Re-reads a row after a write, so the cached values show what the table actually stored; mid(1)
// drops the rowid column.
QVariantList Recordset::fetchRow(std::int64_t rowid, bool* found) const {
    QueryResult r = db_->query(QStringLiteral("SELECT rowid, * FROM ") + table_ + QStringLiteral(" WHERE rowid = ?"),
                               {QVariant(qlonglong(rowid))});
    *found = !r.rows.empty();
    return *found ? r.rows.front().mid(1) : QVariantList();
}

void Recordset::Update() {
    checkOpen();
    if (mode_ == EditMode::None)
        raise(dberr::UpdateWithoutEdit, QStringLiteral("Update o CancelUpdate senza AddNew o Edit."));
    QStringList names;
    QVariantList values;
    // pending_ is ordered by column index, so names and values line up in the same order.
    for (const auto& [i, v] : pending_) {
        names << quoteName(columns_[i]);
        values << v;
    }
    if (mode_ == EditMode::Adding) {
        QString sql = QStringLiteral("INSERT INTO ") + table_;
        if (names.isEmpty()) {
            // With no fields set, the row is made entirely from the table's default values.
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marks;
            for (int k = 0; k < names.size(); ++k) marks << QStringLiteral("?");
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        db_->exec(sql, values);
        Row row;
        row.rowid = db_->lastInsertRowId();
        bool found = false;
        row.values = fetchRow(row.rowid, &found);
        if (!found) {  // cannot happen on a table with row ids; keep what was written
            row.values = QVariantList(columns_.size());
            for (const auto& [i, v] : pending_) row.values[i] = v;
        }
        // A new record goes to the end of the cached rows; the cursor stays where it was, and a
        // cursor at EOF moves to the new end so it is still EOF (3 rows at pos 3 become 4 rows at
        // pos 4).
        const bool atEnd = pos_ >= int(rows_.size());
        rows_.push_back(std::move(row));
        ++live_;
        if (atEnd) pos_ = int(rows_.size());  // an EOF position stays EOF
    } else if (!names.isEmpty()) {
        Row& row = rows_[std::size_t(pos_)];
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral(" = ?");
        // The rowid is the last parameter, matching the marker in the WHERE clause.
        values << QVariant(qlonglong(row.rowid));
        db_->exec(QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                      QStringLiteral(" WHERE rowid = ?"),
                  values);
        // No changed rows means the rowid no longer exists in the table, so the cached row is
        // marked deleted and the edit ends before raising.
        if (db_->changes() == 0) {
            row.deleted = true;
            --live_;
            pending_.clear();
            mode_ = EditMode::None;
            raise(dberr::RecordDeleted, QStringLiteral("Il record \u00E8 stato eliminato."));
        }
        bool found = false;
        QVariantList fresh = fetchRow(row.rowid, &found);
        if (found) {
            row.values = std::move(fresh);
        } else {
            for (const auto& [i, v] : pending_) row.values[i] = v;
        }
    }
    pending_.clear();
    mode_ = EditMode::None;
}

// Neither checks that the set is open nor that an edit is pending, so each move can call it
// unconditionally.
void Recordset::CancelUpdate() {
    pending_.clear();
    mode_ = EditMode::None;
}

void Recordset::Delete() {
    checkOpen();
    checkUpdatable();
    // The check in currentRow comes first, so Delete raises without touching the table when there
    // is no current row.
    Row& row = const_cast<Row&>(currentRow());
    CancelUpdate();
    db_->exec(QStringLiteral("DELETE FROM ") + table_ + QStringLiteral(" WHERE rowid = ?"), {QVariant(qlonglong(row.rowid))});
    // The row is marked deleted only once the DELETE has succeeded; the cursor stays on it, so a
    // move is needed before reading again.
    row.deleted = true;
    --live_;
}

void Recordset::Close() {
    // Afterwards, every call that checks open raises ObjectClosed; CancelUpdate and Close itself
    // still work.
    open_ = false;
    rows_.clear();
    live_ = 0;
    pending_.clear();
    mode_ = EditMode::None;
}

}  // namespace velpo
