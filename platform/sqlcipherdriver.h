#pragma once
// Our Qt SQL driver over libsqlcipher, registered under the name "SQLITECIPHER": SQLite
// with the whole file encrypted by a password.
//
// The stock Qt SQLite driver must never be loaded into the same process: it would bind to
// libsqlcipher's sqlite3 symbols. This driver is the only SQLite access of the program.
//
// What it offers: prepared statements with positional or named bound values, forward-only
// results, record and column access by name, the last error, transactions.
//
// Opening sets the key and reads from the file at once, because the cipher reports a wrong
// password, or a file that is not an encrypted database, only at the first read: so both
// fail at open with a clear error instead of at some later statement.
//
// Connect options (separated by ';'):
//  - "READONLY": no write access, no missing file created. When no "-wal" or "-journal" file
//    lies beside the database, it is opened as immutable, so reading leaves no "-wal" or
//    "-shm" file behind either (a file in write-ahead-log mode would otherwise get both).
//  - "UNTRUSTED": the file may be hostile. Triggers are off, a text or blob value (or a
//    row) longer than UNTRUSTED_MAX_LENGTH is refused, and temporary data stays in memory
//    (where the heap limit below bounds it) instead of growing a file on disk.
//  - "STATEMENT_TIME_LIMIT_MS=n": a statement that runs longer than n ms from its exec(),
//    fetches included, is interrupted and fails with a message saying so.
//
// The SQL engine's heap, over the whole process, is bounded (sqlHeapLimit, SQL_HEAP_LIMIT
// at start): an allocation past it fails, and so does the statement that asked for it. The
// bound is set up by the first registerSqlCipherDriver(), before the engine starts.
//
// A statement can also be interrupted from outside: setInterruptCheck() installs a test
// that the engine calls every few thousand steps; when it answers true, the running
// statement fails with "interrupted".
//
// Threads: a connection and its queries belong to the thread that opened it, as every Qt
// SQL connection does. Registering the driver may be done from any thread.
#include <QSet>
#include <QString>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace lw {

extern const char* const SQLCIPHER_DRIVER; // "SQLITECIPHER"

// The longest text, blob or row an untrusted file may hold (a project row of 180 LEDs
// takes about 2 KiB).
constexpr int UNTRUSTED_MAX_LENGTH = 1 << 20;
// The SQL engine's heap bound at start. A project file save or open needs a few MiB (the
// page cache and one row of values).
constexpr qint64 SQL_HEAP_LIMIT = qint64(256) << 20;
// The bound in force, and setting another (0: none); returns the previous one. For tests
// and benchmarks; any thread.
qint64 sqlHeapLimit();
qint64 setSqlHeapLimit(qint64 bytes);
// Bytes the SQL engine holds now, and the most it held since the last reset.
qint64 sqlHeapUsed();
qint64 sqlHeapPeak(bool reset = false);

// Registers the driver with QSqlDatabase under SQLCIPHER_DRIVER. Only the first call
// registers; every later one does nothing.
void registerSqlCipherDriver();

class SqlCipherResult;

class SqlCipherDriver : public QSqlDriver {
    Q_OBJECT
public:
    explicit SqlCipherDriver(QObject* parent = nullptr);
    ~SqlCipherDriver() override;

    bool hasFeature(DriverFeature f) const override;
    // db is the file path; password, when not empty, is the key of the file.
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& connOpts) override;
    void close() override;
    QSqlResult* createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& tableName) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;
    QVariant handle() const override; // the sqlite3* of the connection

    // Called by the engine every thousand steps of a statement, on the connection's thread;
    // a reason (static text) interrupts the statement, which fails with that reason. The
    // test may read state that other threads write (an atomic). Empty: none.
    void setInterruptCheck(std::function<const char*()> check);

private:
    friend class SqlCipherResult;
    static int progress(void* self);
    void startStatement(); // the time limit of a statement counts from here
    bool execSimple(const char* sql, const QString& what, QSqlError::ErrorType type);
    QString interruptReason() const { return interruptReason_; }
    sqlite3* db_ = nullptr;
    std::function<const char*()> interruptCheck_;
    qint64 statementLimitMs_ = 0;            // 0: no limit
    qint64 statementDeadline_ = 0;           // steady clock, ns
    QString interruptReason_;                // why the last statement was interrupted
    mutable QSet<SqlCipherResult*> results_; // live queries, finalised on close
};

class SqlCipherResult : public QSqlResult {
public:
    explicit SqlCipherResult(const SqlCipherDriver* driver);
    ~SqlCipherResult() override;
    QVariant handle() const override; // the sqlite3_stmt* of the current statement

protected:
    bool reset(const QString& query) override;
    bool prepare(const QString& query) override;
    bool exec() override;
    void bindValue(int pos, const QVariant& value, QSql::ParamType type) override;
    using QSqlResult::bindValue;
    QVariant data(int i) override;
    bool isNull(int i) override;
    bool fetch(int i) override;
    bool fetchNext() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override { return -1; }
    int numRowsAffected() override;
    QVariant lastInsertId() const override;
    QSqlRecord record() const override { return record_; }
    void detachFromResultSet() override;

private:
    friend class SqlCipherDriver;
    void finalize();
    sqlite3* connection() const;
    void setSqlError(const QString& what, QSqlError::ErrorType type);
    bool step(); // one row forward; false at the end or on an error

    sqlite3_stmt* stmt_ = nullptr;
    bool rowPending_ = false; // exec stepped onto the first row already
    int changes_ = 0;
    QSqlRecord record_;
};

} // namespace lw
