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
// fail at open with a clear error instead of at some later statement. Connect option
// "READONLY" opens without write access and without creating a missing file.
//
// Threads: a connection and its queries belong to the thread that opened it, as every Qt
// SQL connection does. Registering the driver may be done from any thread.
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

struct sqlite3;
struct sqlite3_stmt;

namespace lw {

extern const char* const SQLCIPHER_DRIVER; // "SQLITECIPHER"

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

private:
    friend class SqlCipherResult;
    bool execSimple(const char* sql, const QString& what, QSqlError::ErrorType type);
    sqlite3* db_ = nullptr;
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
