/*
 * Implements the Qt SQL driver on the sqlite3 API of libsqlcipher, plus a process-wide counting
 * wrapper around the engine's allocator. registerSqlCipherDriver() installs that wrapper once and
 * registers SqlCipherDriver with QSqlDatabase; queries then get SqlCipherResult objects through
 * createResult(). The driver owns the sqlite3 connection and its time-limit and interrupt state,
 * and it keeps every live result in results_ so that close() can finalize their statements first.
 * Each result holds one prepared statement: prepare() compiles it and builds the record, exec()
 * binds, restarts the time limit and steps once, and the fetches walk forward only.
 */
#include "platform/sqlcipherdriver.h"

#include <QSqlDatabase>
#include <QSqlDriverCreator>
#include <QSqlField>
#include <QSqlIndex>
#include <QDebug>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace lw {

const char* const SQLCIPHER_DRIVER = "SQLITECIPHER";

// ---- the engine's heap, bounded ---------------------------------------------------------------
// The engine's own allocator, wrapped: every allocation is counted, and one that would take
// the count past the limit fails (the engine then fails the statement with "out of memory").

namespace {
// The engine's own allocator, read once at registration; the wrappers forward every call to it.
sqlite3_mem_methods g_engine{};
// Shared by all connections and threads; each counter is updated on its own, so relaxed ordering
// is used. A limit of 0 or below means unbounded.
std::atomic<qint64> g_heapUsed{0}, g_heapPeak{0}, g_heapLimit{SQL_HEAP_LIMIT};

// E.g. limit 256 MiB, 255 MiB used, more 2 MiB: 257 MiB exceeds it, so false.
bool heapRoom(qint64 more) {
    const qint64 limit = g_heapLimit.load(std::memory_order_relaxed);
    return limit <= 0 || g_heapUsed.load(std::memory_order_relaxed) + more <= limit;
}
void heapAdd(qint64 bytes) {
    // If another thread stored a higher peak meanwhile, compare_exchange reloads peak and the loop
    // ends once it is no longer below now.
    const qint64 now = g_heapUsed.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    qint64 peak = g_heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
void* boundedMalloc(int n) {
    // Tests the rounded-up size the engine will hand out, then counts the real size xSize reports.
    // A null return reaches the engine as SQLITE_NOMEM.
    if (!heapRoom(g_engine.xRoundup(n))) return nullptr;
    void* p = g_engine.xMalloc(n);
    if (p) heapAdd(g_engine.xSize(p));
    return p;
}
void boundedFree(void* p) {
    if (!p) return;
    // Subtracts the same xSize that was added, so the count goes back to its value before the
    // allocation.
    g_heapUsed.fetch_sub(g_engine.xSize(p), std::memory_order_relaxed);
    g_engine.xFree(p);
}
void* boundedRealloc(void* p, int n) {
    const qint64 old = p ? g_engine.xSize(p) : 0;
    // Only the growth is tested and counted: 100 bytes grown to 160 adds 60, and a shrink gives a
    // negative difference that lowers the count. A null p behaves as a fresh allocation.
    if (!heapRoom(qint64(g_engine.xRoundup(n)) - old)) return nullptr;
    void* q = g_engine.xRealloc(p, n);
    if (q) heapAdd(qint64(g_engine.xSize(q)) - old);
    return q;
}
int engineSize(void* p) {
    return g_engine.xSize(p);
}
int engineRoundup(int n) {
    return g_engine.xRoundup(n);
}
int engineInit(void* data) {
    return g_engine.xInit(data);
}
void engineShutdown(void* data) {
    g_engine.xShutdown(data);
}

void boundEngineHeap() {
    // GETMALLOC copies the current methods into g_engine; without an xMalloc, nothing is wrapped.
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_engine) != SQLITE_OK || !g_engine.xMalloc) {
        qWarning() << "SQL driver: the engine's allocator cannot be read; its heap is not bounded";
        return;
    }
    // The copy keeps pAppData; the wrappers reach the saved originals through g_engine.
    sqlite3_mem_methods bounded = g_engine;
    bounded.xMalloc = boundedMalloc;
    bounded.xFree = boundedFree;
    bounded.xRealloc = boundedRealloc;
    bounded.xSize = engineSize;
    bounded.xRoundup = engineRoundup;
    bounded.xInit = engineInit;
    bounded.xShutdown = engineShutdown;
    // The configuration is accepted only before the engine initialises; after that it fails and
    // the heap stays uncounted.
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &bounded) != SQLITE_OK)
        qWarning()
            << "SQL driver: the engine started before the driver was registered; its heap is not bounded";
}

// Monotonic nanoseconds for statement deadlines, unaffected by wall-clock changes.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

qint64 sqlHeapLimit() {
    return g_heapLimit.load();
}
qint64 setSqlHeapLimit(qint64 bytes) {
    return g_heapLimit.exchange(bytes);
}
qint64 sqlHeapUsed() {
    return g_heapUsed.load();
}
qint64 sqlHeapPeak(bool reset) {
    // A reset sets the peak to the current use, so later readings give the most held from then on.
    return reset ? g_heapPeak.exchange(g_heapUsed.load()) : g_heapPeak.load();
}

void registerSqlCipherDriver() {
    static std::once_flag once;
    // call_once makes concurrent first calls wait until the wrapper is installed and the driver
    // registered; QSqlDatabase takes ownership of the creator.
    std::call_once(once, [] {
        boundEngineHeap();
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(SQLCIPHER_DRIVER),
                                        new QSqlDriverCreator<SqlCipherDriver>);
    });
}

static QString sqliteMessage(sqlite3* db) {
    if (!db) return QStringLiteral("no connection");
    // The low byte of an extended code is its primary code, so every NOMEM variant matches; e.g.
    // 268435456 >> 20 shows 256 MiB.
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_NOMEM && sqlHeapLimit() > 0)
        return QStringLiteral("out of memory: the SQL engine may use at most %1 MiB")
            .arg(sqlHeapLimit() >> 20);
    return QString::fromUtf8(sqlite3_errmsg(db));
}

static QSqlError makeError(const QString& what, sqlite3* db, QSqlError::ErrorType type) {
    // -1 without a connection; the extended code becomes the error's native code text.
    const int code = db ? sqlite3_extended_errcode(db) : -1;
    return QSqlError(what, sqliteMessage(db), type, QString::number(code));
}

// The Qt type of a declared column type, by SQLite's affinity rules.
static QVariant::Type typeOfDeclared(const QString& declared) {
    // 'int' is tested first, so 'POINT' (it contains 'int') gives LongLong. An empty declaration
    // gives ByteArray, and anything unmatched comes out as String.
    const QString t = declared.toLower();
    if (t.contains(QLatin1String("int"))) return QVariant::LongLong;
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("clob")) ||
        t.contains(QLatin1String("text")))
        return QVariant::String;
    if (t.contains(QLatin1String("blob")) || t.isEmpty()) return QVariant::ByteArray;
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa")) ||
        t.contains(QLatin1String("doub")))
        return QVariant::Double;
    return QVariant::String;
}

// ---- SqlCipherDriver ------------------------------------------------------------------------

SqlCipherDriver::SqlCipherDriver(QObject* parent) : QSqlDriver(parent) {}

SqlCipherDriver::~SqlCipherDriver() {
    close();
}

bool SqlCipherDriver::hasFeature(DriverFeature f) const {
    // With NamedPlaceholders false, QSqlResult turns named placeholders into positional ones
    // before prepare(); size() answers -1 as QuerySize is absent.
    switch (f) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case Unicode:
    case BLOB:
    case LastInsertId:
    case SimpleLocking:
    case FinishQuery:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

bool SqlCipherDriver::execSimple(const char* sql, const QString& what, QSqlError::ErrorType type) {
    if (!db_) return false;
    // The error text is read back from the connection by makeError.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    setLastError(makeError(what, db_, type));
    return false;
}

void SqlCipherDriver::setInterruptCheck(std::function<const char*()> check) {
    interruptCheck_ = std::move(check);
}

// Runs inside sqlite3_step on the connection's thread. A nonzero return stops the statement with
// SQLITE_INTERRUPT, and the reason saved here replaces the engine's message in open() and
// setSqlError().
int SqlCipherDriver::progress(void* self) {
    auto* d = static_cast<SqlCipherDriver*>(self);
    if (d->interruptCheck_) {
        if (const char* reason = d->interruptCheck_()) {
            d->interruptReason_ = QString::fromLatin1(reason);
            return 1;
        }
    }
    // E.g. limit 500 ms: startStatement set the deadline 500,000,000 ns ahead, and the first check
    // past it interrupts.
    if (d->statementLimitMs_ > 0 && nowNs() > d->statementDeadline_) {
        d->interruptReason_ = QStringLiteral("the statement ran longer than %1 ms").arg(d->statementLimitMs_);
        return 1;
    }
    return 0;
}

void SqlCipherDriver::startStatement() {
    interruptReason_.clear();
    // Without a limit the old deadline is left as it is but never compared.
    if (statementLimitMs_ > 0) statementDeadline_ = nowNs() + statementLimitMs_ * 1000000;
}

bool SqlCipherDriver::open(const QString& db, const QString& /*user*/, const QString& password,
                           const QString& /*host*/, int /*port*/, const QString& connOpts) {
    // Reopening first finalizes the queries of the previous connection and closes it.
    if (isOpen()) close();
    bool readOnly = false, untrusted = false;
    // Reset so that a limit from an earlier open does not carry over.
    statementLimitMs_ = 0;
    for (const QString& option : connOpts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString o = option.trimmed();
        if (o.compare(QLatin1String("READONLY"), Qt::CaseInsensitive) == 0)
            readOnly = true;
        else if (o.compare(QLatin1String("UNTRUSTED"), Qt::CaseInsensitive) == 0)
            untrusted = true;
        else if (o.startsWith(QLatin1String("STATEMENT_TIME_LIMIT_MS="), Qt::CaseInsensitive))
            statementLimitMs_ = std::clamp(o.section(QLatin1Char('='), 1).toLongLong(), 0LL, 86400000LL);
        else
            qWarning().noquote() << "SQL driver: unknown connect option" << o.left(60);
    }
    // Read-write creates a missing file; read-only fails on one.
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    QByteArray name = db.toUtf8();
    // Read-only with nothing pending beside the file: immutable, so that no "-wal" or "-shm"
    // file is made (an immutable file is read as it lies, without locks).
    if (readOnly && !db.isEmpty() && !QFileInfo::exists(db + QLatin1String("-wal")) &&
        !QFileInfo::exists(db + QLatin1String("-journal"))) {
        // immutable is a URI parameter, so the absolute path is encoded as a file URL and
        // SQLITE_OPEN_URI is set.
        name = QUrl::fromLocalFile(QFileInfo(db).absoluteFilePath()).toEncoded(QUrl::FullyEncoded) +
               "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        setLastError(
            makeError(QStringLiteral("Cannot open the database file"), db_, QSqlError::ConnectionError));
        // sqlite3_open_v2 can hand back a connection even on failure; it is closed here, and
        // closing null does nothing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        setOpenError(true);
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // A locked database is retried for up to five seconds before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    if (untrusted) {
        int off = 0;
        // off receives the resulting setting.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &off);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, UNTRUSTED_MAX_LENGTH);
    }
    interruptReason_.clear();
    // The handler runs every 1000 virtual-machine steps of any statement on this connection, the
    // key check below included.
    sqlite3_progress_handler(db_, 1000, &SqlCipherDriver::progress, this);
    startStatement(); // the first read below counts too
    if (!password.isEmpty()) {
        // The key is the UTF-8 bytes of the password; an empty password opens the file with no
        // key.
        const QByteArray key = password.toUtf8();
        if (sqlite3_key(db_, key.constData(), key.size()) != SQLITE_OK) {
            setLastError(
                makeError(QStringLiteral("Cannot set the database key"), db_, QSqlError::ConnectionError));
            sqlite3_close_v2(db_);
            db_ = nullptr;
            setOpenError(true);
            return false;
        }
    }
    // The cipher finds a wrong key, or a file that is no database of ours, only when it
    // reads the first page: read it now.
    if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Interrupt, out-of-memory and too-big come from the limits, not from the key, so they get
        // the neutral message.
        const int code = sqlite3_extended_errcode(db_) & 0xff;
        const QString what = code == SQLITE_INTERRUPT || code == SQLITE_NOMEM || code == SQLITE_TOOBIG
                                 ? QStringLiteral("Cannot read the database")
                                 : QStringLiteral("Cannot read the database: wrong password, or not an "
                                                  "encrypted database file");
        // When the time limit or the interrupt check stopped the read, its reason becomes the
        // error text.
        setLastError(
            code == SQLITE_INTERRUPT && !interruptReason_.isEmpty()
                ? QSqlError(what, interruptReason_, QSqlError::ConnectionError, QString::number(code))
                : makeError(what, db_, QSqlError::ConnectionError));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        setOpenError(true);
        return false;
    }
    // A failure here only warns; the open still succeeds.
    if (untrusted && sqlite3_exec(db_, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK)
        qWarning() << "SQL driver: temporary data could not be kept in memory";
    setOpen(true);
    setOpenError(false);
    return true;
}

void SqlCipherDriver::close() {
    if (!db_) return;
    // Statements must be finalized before sqlite3_close_v2, or the connection lingers until they
    // are.
    for (SqlCipherResult* r : qAsConst(results_))
        r->finalize();
    results_.clear();
    if (sqlite3_close_v2(db_) != SQLITE_OK)
        setLastError(makeError(QStringLiteral("Cannot close the database"), db_, QSqlError::ConnectionError));
    db_ = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult* SqlCipherDriver::createResult() const {
    return new SqlCipherResult(this);
}

bool SqlCipherDriver::beginTransaction() {
    return execSimple("BEGIN", QStringLiteral("Cannot begin the transaction"), QSqlError::TransactionError);
}

bool SqlCipherDriver::commitTransaction() {
    return execSimple("COMMIT", QStringLiteral("Cannot commit the transaction"), QSqlError::TransactionError);
}

bool SqlCipherDriver::rollbackTransaction() {
    return execSimple("ROLLBACK", QStringLiteral("Cannot roll back the transaction"),
                      QSqlError::TransactionError);
}

QStringList SqlCipherDriver::tables(QSql::TableType type) const {
    QStringList out;
    if (!db_) return out;
    QString sql;
    // E.g. Tables|Views gives "type='table' OR type='view'"; internal sqlite_ names are excluded,
    // and sqlite_master is added only for SystemTables.
    if (type & QSql::Tables) sql = QStringLiteral("type='table'");
    if (type & QSql::Views) sql += QString(sql.isEmpty() ? "" : " OR ") + QStringLiteral("type='view'");
    // Nothing requested: an empty list without a query.
    if (sql.isEmpty() && !(type & QSql::SystemTables)) return out;
    if (!sql.isEmpty()) {
        const QByteArray q =
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE (%1) AND name NOT LIKE 'sqlite_%' ORDER BY name")
                .arg(sql)
                .toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, q.constData(), -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        }
        // Finalizing null does nothing, so this also covers a failed prepare.
        sqlite3_finalize(s);
    }
    if (type & QSql::SystemTables) out << QStringLiteral("sqlite_master");
    return out;
}

QSqlRecord SqlCipherDriver::record(const QString& tableName) const {
    QSqlRecord rec;
    if (!db_) return rec;
    const QString table =
        isIdentifierEscaped(tableName, TableName) ? tableName : escapeIdentifier(tableName, TableName);
    const QByteArray q = QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, q.constData(), -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            // table_info columns: 1 is the name, 2 the declared type, 3 notnull.
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            const QString declared =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
            QSqlField f(name, typeOfDeclared(declared), tableName);
            f.setRequired(sqlite3_column_int(s, 3) != 0);
            rec.append(f);
        }
    }
    sqlite3_finalize(s);
    return rec;
}

QString SqlCipherDriver::escapeIdentifier(const QString& identifier, IdentifierType) const {
    QString id = identifier;
    // E.g. a"b becomes "a""b".
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

QVariant SqlCipherDriver::handle() const {
    return QVariant::fromValue(static_cast<void*>(db_));
}

// ---- SqlCipherResult ------------------------------------------------------------------------

SqlCipherResult::SqlCipherResult(const SqlCipherDriver* driver) : QSqlResult(driver) {
    // results_ is mutable so that a const driver can record its queries.
    driver->results_.insert(this);
}

SqlCipherResult::~SqlCipherResult() {
    // The driver may be gone already (driver() is a guarded pointer).
    if (auto* d = static_cast<const SqlCipherDriver*>(driver())) d->results_.remove(this);
    finalize();
}

QVariant SqlCipherResult::handle() const {
    return QVariant::fromValue(static_cast<void*>(stmt_));
}

sqlite3* SqlCipherResult::connection() const {
    auto* d = static_cast<const SqlCipherDriver*>(driver());
    return d ? d->db_ : nullptr;
}

void SqlCipherResult::finalize() {
    // Clearing stmt_ makes a second call, from close() and then the destructor, do nothing.
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    rowPending_ = false;
}

void SqlCipherResult::setSqlError(const QString& what, QSqlError::ErrorType type) {
    sqlite3* db = connection();
    auto* d = static_cast<const SqlCipherDriver*>(driver());
    // Only an interrupt with a saved reason uses that reason; every other error takes the engine's
    // message.
    if (db && d && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_INTERRUPT &&
        !d->interruptReason().isEmpty())
        setLastError(
            QSqlError(what, d->interruptReason(), type, QString::number(sqlite3_extended_errcode(db))));
    else
        setLastError(makeError(what, db, type));
}

void SqlCipherResult::detachFromResultSet() {
    // Reset, not finalize: the statement stays prepared for another exec(); only its current rows
    // are dropped.
    if (stmt_) sqlite3_reset(stmt_);
    rowPending_ = false;
}

bool SqlCipherResult::reset(const QString& query) {
    return prepare(query) && exec();
}

bool SqlCipherResult::prepare(const QString& query) {
    finalize();
    record_.clear();
    changes_ = 0;
    setSelect(false);
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    sqlite3* db = connection();
    if (!db) {
        setLastError(
            QSqlError(QStringLiteral("The database is not open"), QString(), QSqlError::ConnectionError));
        return false;
    }
    const QByteArray sql = query.toUtf8();
    const char* tail = nullptr;
    // The length counts the terminating null, which the SQLite API allows; tail points past the
    // first statement.
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size() + 1, &stmt_, &tail) != SQLITE_OK) {
        setSqlError(QStringLiteral("Cannot prepare the statement"), QSqlError::StatementError);
        finalize();
        return false;
    }
    // One statement per query: anything after the first is refused rather than dropped.
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ';') {
            setLastError(QSqlError(QStringLiteral("Cannot prepare the statement"),
                                   QStringLiteral("only one statement is allowed in a query"),
                                   QSqlError::StatementError));
            finalize();
            return false;
        }
    }
    // Text of only whitespace or comments prepares without error but yields no statement.
    if (!stmt_) {
        setLastError(QSqlError(QStringLiteral("Cannot prepare the statement"),
                               QStringLiteral("the statement is empty"), QSqlError::StatementError));
        return false;
    }
    const int columns = sqlite3_column_count(stmt_);
    for (int i = 0; i < columns; ++i) {
        // An expression column has no declared type and gets ByteArray, the type of an empty
        // declaration.
        const char* declared = sqlite3_column_decltype(stmt_, i);
        QSqlField f(QString::fromUtf8(sqlite3_column_name(stmt_, i)),
                    typeOfDeclared(QString::fromUtf8(declared ? declared : "")),
                    QString::fromUtf8(sqlite3_column_table_name(stmt_, i)));
        record_.append(f);
    }
    return true;
}

void SqlCipherResult::bindValue(int pos, const QVariant& value, QSql::ParamType type) {
    // Rebinding a value that the first execution of a prepared statement placed already:
    // only the value changes, so the bookkeeping of placeholders (a formatted name per
    // value) is skipped. It made up most of the cost of a save.
    QVector<QVariant>& values = boundValues();
    // Only an input value at a position already present is overwritten; anything else goes through
    // QSqlResult, which grows the list and records the type.
    if (type == QSql::In && pos >= 0 && pos < values.size() && bindValueType(pos) == QSql::In) {
        values[pos] = value;
        return;
    }
    QSqlResult::bindValue(pos, value, type);
}

bool SqlCipherResult::exec() {
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    rowPending_ = false;
    if (!stmt_) {
        setLastError(QSqlError(QStringLiteral("Cannot execute the statement"),
                               QStringLiteral("no statement prepared"), QSqlError::StatementError));
        return false;
    }
    // Reset then clear, so a re-exec starts at the first row with every parameter null before
    // binding.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    const QVector<QVariant>& values = boundValues();
    const int params = sqlite3_bind_parameter_count(stmt_);
    // E.g. 2 values for 3 placeholders fails here instead of leaving one parameter null.
    if (values.size() != params) {
        setLastError(
            QSqlError(QStringLiteral("Cannot execute the statement"),
                      QStringLiteral("%1 values bound to %2 parameters").arg(values.size()).arg(params),
                      QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < params; ++i) {
        const QVariant& v = values.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, i + 1);
        } else {
            switch (v.userType()) {
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::UShort:
            case QMetaType::Bool:
                // Small integer types and bool fit in 32 bits; UInt goes to int64 below because
                // its range exceeds int.
                rc = sqlite3_bind_int(stmt_, i + 1, v.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(stmt_, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is freed at the end of the
                // case.
                rc = sqlite3_bind_blob(stmt_, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Anything else, dates included, is bound as the UTF-8 of its QVariant::toString()
                // text.
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setSqlError(QStringLiteral("Cannot bind value %1").arg(i), QSqlError::StatementError);
            return false;
        }
    }
    sqlite3* db = connection();
    // The time limit counts from here, after binding, and covers this first step and later
    // fetches.
    if (auto* d = const_cast<SqlCipherDriver*>(static_cast<const SqlCipherDriver*>(driver())))
        d->startStatement();
    // One step runs a write to completion; for a select the first row waits in rowPending_ for
    // fetchNext.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        rowPending_ = true;
    } else if (rc != SQLITE_DONE) {
        setSqlError(QStringLiteral("Cannot execute the statement"), QSqlError::StatementError);
        sqlite3_reset(stmt_);
        return false;
    }
    // Read right after the step, before other statements on the connection can change it.
    changes_ = db ? sqlite3_changes(db) : 0;
    setSelect(sqlite3_column_count(stmt_) > 0);
    setActive(true);
    return true;
}

bool SqlCipherResult::step() {
    if (!stmt_) return false;
    // The row exec() already stepped onto is handed out once, without another step.
    if (rowPending_) {
        rowPending_ = false;
        return true;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
        setSqlError(QStringLiteral("Cannot fetch the next row"), QSqlError::StatementError);
    // Reset at the end or on an error, so the statement ends its hold on the database while
    // staying prepared.
    sqlite3_reset(stmt_);
    return false;
}

bool SqlCipherResult::fetchNext() {
    if (!isSelect() || !isActive() || at() == QSql::AfterLastRow) return false;
    if (!step()) {
        setAt(QSql::AfterLastRow);
        return false;
    }
    // Rows count from 0 after BeforeFirstRow.
    setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
    return true;
}

bool SqlCipherResult::fetchFirst() {
    if (at() == 0) return true;
    // On row 0 already, it succeeds above; past it, there is no way back.
    if (at() != QSql::BeforeFirstRow) return false; // forward only: no way back
    return fetchNext();
}

bool SqlCipherResult::fetchLast() {
    // Results are forward only: the last row is known only once the statement has run past
    // it, and then its values are gone.
    setLastError(QSqlError(QStringLiteral("Cannot fetch the last row"),
                           QStringLiteral("results are forward only"), QSqlError::StatementError));
    return false;
}

// Moves on by repeated fetchNext: at row 2, fetch(5) steps three times, and any earlier row fails.
bool SqlCipherResult::fetch(int i) {
    if (i < 0) return false;
    if (i == at()) return true;
    if (i < at()) return false; // forward only
    while (at() < i || at() == QSql::BeforeFirstRow) {
        if (!fetchNext()) return false;
    }
    return true;
}

QVariant SqlCipherResult::data(int i) {
    if (!stmt_ || at() < 0 || i < 0 || i >= sqlite3_column_count(stmt_)) return QVariant();
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                   sqlite3_column_bytes(stmt_, i)));
    case SQLITE_NULL:
        // A null comes back as a null QVariant of the column's declared type; with no record it is
        // invalid.
        return QVariant(record_.isEmpty() ? QVariant::Invalid : record_.field(i).type());
    default:
        // Text is read with its byte length, so embedded null characters are kept.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                          sqlite3_column_bytes(stmt_, i)));
    }
}

bool SqlCipherResult::isNull(int i) {
    // Out of range, or not on a row, counts as null.
    if (!stmt_ || at() < 0 || i < 0 || i >= sqlite3_column_count(stmt_)) return true;
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

int SqlCipherResult::numRowsAffected() {
    return changes_;
}

QVariant SqlCipherResult::lastInsertId() const {
    sqlite3* db = connection();
    if (!db) return QVariant();
    // The rowid of the connection's latest successful insert, which may come from another query on
    // the same connection.
    return QVariant(qlonglong(sqlite3_last_insert_rowid(db)));
}

} // namespace lw
