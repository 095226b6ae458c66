/*
 * Saves and opens light-show projects as SQLite files through an SQLCipher driver, keyed by a
 * setting from the fan ini file. Saving copies the device list and each row's blocks out of the
 * shared LightProject under its locks. It writes them into a sibling ".saving" file inside one
 * transaction, then renames that file over the target, so the old project stays until the new one
 * is complete. Opening reads the file read-only under a per-statement time limit and a cancel
 * check, validates every value, and matches file rows to the configured rows by LED count (network
 * controllers also by name and location). The result is a ProjectLoad that applyProjectLoad writes
 * into the model once projectLoadMismatch confirms the configuration is unchanged. Save and open
 * share the one db_ connection, which closeDatabase removes after each, and both report progress
 * as percent increments through send_progress.
 */
#include "project/dataprocessing.h"

#include "core/appglobals.h"
#include "core/devicecatalog.h"
#include "platform/sqlcipherdriver.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lw {

// Key of the ini setting read by projectFileKey; when the setting is absent or empty the default
// below is used instead.
const char* const PROJECT_KEY_SETTING = "/ProjectFileKey";
const char* const PROJECT_KEY_DEFAULT = "qmzrwplkxv";
// Kept without the dot; withProjectSuffix adds it.
const char* const PROJECT_SUFFIX = "db";

// Appends ".db" unless the path already ends with it, in any case: "show" becomes "show.db",
// "show.DB" is kept as it is, and an empty path stays empty.
QString withProjectSuffix(const QString& path) {
    const QString suffix = QLatin1Char('.') + QLatin1String(PROJECT_SUFFIX);
    if (path.isEmpty() || path.endsWith(suffix, Qt::CaseInsensitive)) return path;
    return path + suffix;
}

// The table statements of the file format, as every project file has them.
static const char* const CREATE_DEVICE_TABLE =
    "create table Device(id int primary key, Product int, Box int, Device int, DeviceType char, RGB char, "
    "LED_Num int)";
// %1 is the table name and %2 the LED columns built in writeFile, for example ", RGB0 int, RGB1
// int" for two LEDs.
static const char* const CREATE_RGB_TABLE =
    "create table '%1'(id int primary key ,Motion int ,Frame int, Width int%2)";
// The seven placeholders are bound by position 0 to 6 in writeFile.
static const char* const INSERT_DEVICE =
    "INSERT INTO Device (id,Product,Box,Device,DeviceType,RGB,LED_Num) VALUES(?,?,?,?,?,?,?)";
// A network controller's row (Device.Product = FAMILY_NETWORK) keeps the controller's name
// and location here, by the Device row's id; its Device.DeviceType holds the name too.
static const char* const CREATE_NETWORK_TABLE = "create table NetworkDevice(id int primary key, Name char, Location char)";
static const char* const INSERT_NETWORK = "INSERT INTO NetworkDevice (id,Name,Location) VALUES(?,?,?)";
// readMusic reads only the first row of this table.
static const char* const CREATE_MUSIC_TABLE = "create table Music(path text, offset_ms integer)";
static const char* const INSERT_MUSIC = "INSERT INTO Music (path,offset_ms) VALUES(?,?)";
// Each row's block table is this prefix plus the row number; on open, isProjectTableName accepts
// only names of this form.
static const char* const TABLE_PREFIX = "RGB_";
// The temporary file is the target path plus this suffix, and SQLite's journal beside it adds
// "-journal".
static const char* const SAVING_SUFFIX = ".saving";

// The ini file is read on every call, so a changed key applies from the next save or open on. Save
// and open both use it, so a file opens only under the key it was saved with.
QString projectFileKey() {
    QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
    const QVariant v = ini.value(QString::fromLatin1(PROJECT_KEY_SETTING));
    if (!v.isValid() || v.toString().isEmpty()) return QString::fromLatin1(PROJECT_KEY_DEFAULT);
    return v.toString();
}

// The folder is returned even when creating it failed, so the caller may get a path that does not
// exist.
QString defaultProjectFolder() {
    const QString folder = appPaths().documentsDir;
    if (!QDir(folder).exists()) {
        if (QDir().mkpath(folder))
            qDebug() << "directory now exists";
        else
            qWarning().noquote() << "project folder" << folder << "could not be created";
    }
    return folder;
}

bool isProjectTableName(const QString& name) {
    // The pattern is anchored: "RGB_0" to "RGB_999999999" match, while "RGB_" and anything with
    // trailing text do not. At most nine digits are allowed, so the number always fits an int.
    static const QRegularExpression re(QStringLiteral("^RGB_[0-9]{1,9}$"));
    return re.match(name).hasMatch();
}

// Row 3 gives "RGB_3". Only the prefix and digits ever reach SQL text through this function.
static QString tableName(int row) {
    return QString::fromLatin1(TABLE_PREFIX) + QString::number(row);
}

// Both texts are joined as "driver (database)". When one is empty the other is returned alone.
static QString describe(const QSqlError& e) {
    const QString driverText = e.driverText(), dbText = e.databaseText();
    if (dbText.isEmpty()) return driverText;
    if (driverText.isEmpty()) return dbText;
    return driverText + " (" + dbText + ")";
}

// Removes a file if it is there; true when it is gone.
static bool removeIfPresent(const QString& file) {
    // A missing file counts as gone. A failed remove returns false, which saveProject does not
    // check.
    return !QFileInfo::exists(file) || QFile::remove(file);
}

// Puts from in the place of to in one step: readers see either the old or the new file.
static bool replaceFile(const QString& from, const QString& to, QString* error) {
#ifdef Q_OS_WIN
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite the old project. MOVEFILE_WRITE_THROUGH
    // makes the call return only after the move has been flushed to disk.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *error = QStringLiteral("error %1").arg(GetLastError());
    // The Win32 error code is reported as a plain number.
    return false;
#else
    // rename replaces an existing target in one step when both names are on the same file system,
    // which holds here because the saving file sits beside the target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Make the new name itself durable.
    const int dir =
        ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // The directory sync is best effort: if the directory cannot be opened, the rename still
    // counts as done.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
#endif
}

// savedOnce belongs to the GUI thread, which reads it when the window closes.
static void markSaved() {
    // With no application object there is no GUI thread, so the flag is set directly.
    QCoreApplication* app = QCoreApplication::instance();
    // From a worker thread the flag is set by a call queued to the application's thread, so only
    // that thread ever writes it.
    if (!app || QThread::currentThread() == app->thread())
        savedOnce = true;
    else
        QMetaObject::invokeMethod(
            app, [] { savedOnce = true; }, Qt::QueuedConnection);
}

// project_ is a reference, so the LightProject must outlive this object.
DataProcessing::DataProcessing(LightProject& project, QObject* parent) : QObject(parent), project_(project) {
    // Registering the type lets send_loaded carry a ProjectLoadPtr through queued, cross-thread
    // connections.
    qRegisterMetaType<lw::ProjectLoadPtr>("lw::ProjectLoadPtr");
    // The driver is registered before any save or open asks QSqlDatabase for it by name.
    registerSqlCipherDriver();
}

DataProcessing::~DataProcessing() {
    closeDatabase();
}

// Does nothing when db_ holds no connection, so save, open and the destructor can all call it.
void DataProcessing::closeDatabase() {
    if (!db_.isValid()) return;
    const QString name = db_.connectionName();
    db_.close();
    // db_ must let go of its handle before removeDatabase. Otherwise Qt reports the connection as
    // still in use.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// ---- save ---------------------------------------------------------------------------------

void DataProcessing::slot_SaveScript(QString path) {
    // The whole save runs in the calling thread. startloadingview and stoploadingview bracket it
    // on failure too, and savedOnce is set only when saveProject returns no error.
    qDebug() << "slot_SaveScript" << QTime::currentTime().toString("hh:mm:ss.zzz")
             << QThread::currentThreadId();
    emit startloadingview();
    const QString error = saveProject(path);
    if (error.isEmpty()) {
        markSaved();
    } else {
        qWarning().noquote() << "slot_SaveScript: the project was not saved:" << error;
        emit send_save_failed(error);
    }
    emit stoploadingview();
}

// Returns an empty string on success, else a translated message. Leftovers are cleared, the whole
// project is written into the saving file, the connection is closed, and only then is the file
// renamed over the target. On any failure the temporary files are deleted and the existing project
// file is left untouched.
QString DataProcessing::saveProject(const QString& path) {
    if (path.isEmpty()) return tr("No file name was given.");
    const QFileInfo target(path);
    // An existing folder is refused before anything is written.
    if (target.isDir()) return tr("%1 is a folder.").arg(path);
    const QString file = target.absoluteFilePath();
    const QString saving = file + QString::fromLatin1(SAVING_SUFFIX);
    // SQLite names its rollback journal after the database file plus "-journal".
    const QString journal = saving + QStringLiteral("-journal");
    // Leftovers of an earlier save that did not finish.
    removeIfPresent(saving);
    removeIfPresent(journal);

    QString error = writeFile(saving, file);
    // The connection is closed before the rename and before any cleanup, also after a failed
    // write, so the saving file is no longer held open when it is moved or deleted.
    closeDatabase();
    if (error.isEmpty()) {
        QString why;
        if (!replaceFile(saving, file, &why)) error = tr("Cannot replace %1: %2").arg(file, why);
    }
    // Covers both a failed write and a failed rename.
    if (!error.isEmpty()) {
        removeIfPresent(saving);
        removeIfPresent(journal);
    }
    qDebug() << "slot_SaveScript done" << QTime::currentTime().toString("hh:mm:ss.zzz");
    return error;
}

namespace {
// One row as the save writes it, copied out of the model under the row's and box's locks.
struct RowCopy {
    // Index i of every vector holds block id i + 1.
    int blocks = 0; // block ids 1..blocks
    std::vector<int32_t> frame, width;
    std::vector<uint8_t> motion;
    // Laid out row-major: block i's LED k sits at i * leds + k.
    std::vector<uint32_t> colours; // blocks × leds
};
// The fields read from readDevices that the save needs, copied so the devices lock can be released
// before any SQL runs.
struct DeviceCopy {
    int Box = 0, Device = 0, Product = 0, DeviceType = 0, LED_Num = 0;
    QString remoteName, remoteLocation;
};
} // namespace

// Writes into saving; file appears only in messages and in the music path. An early return leaves
// db_ open with its transaction uncommitted. saveProject then closes the connection and deletes
// the saving file, so nothing partial is kept.
QString DataProcessing::writeFile(const QString& saving, const QString& file) {
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(SQLCIPHER_DRIVER)))
        return tr("The %1 database driver is missing.").arg(SQLCIPHER_DRIVER);

    // The device rows as they are now.
    const int rows = std::clamp(project_.deviceCount.load(), 0, MAX_ROWS);
    std::vector<DeviceCopy> devices(size_t(rows), DeviceCopy{});
    {
        // The devices lock is held only while the copy is made; the rest of the save works from
        // devices.
        const LightProject::DevicesRead d = project_.readDevices();
        for (int n = 0; n < rows; ++n)
            devices[size_t(n)] = {d[n].Box,     d[n].Device,     d[n].Product,       d[n].DeviceType,
                                  d[n].LED_Num, d[n].remoteName, d[n].remoteLocation};
    }
    // One step per row plus one per block. Two rows with 10 and 0 blocks give 2 + 10 + 0 = 12
    // steps. blockCount minus one is the number of blocks, as with block_id - 1 below.
    long total = rows, written = 0;
    for (int n = 0; n < rows; ++n)
        total += std::clamp(project_.blockCount(n) - 1, 0, MAX_BLOCK_ID);
    int percent = 0;
    // Emits only the increase since the last emit, so listeners that add the increments reach at
    // most 100. With total 200, written going from 0 to 130 gives now = 65, and 65 is emitted.
    auto advance = [&](long count) {
        written += count;
        // With total 0, progress jumps straight to 100.
        const int now = total > 0 ? int(std::min(100L, written * 100 / total)) : 100;
        if (now > percent) {
            emit send_progress(float(now - percent));
            percent = now;
        }
    };

    // No connection name is given, so Qt's default connection is used. closeDatabase removes it
    // after each save or open, so it can be added again next time.
    db_ = QSqlDatabase::addDatabase(QString::fromLatin1(SQLCIPHER_DRIVER));
    db_.setDatabaseName(saving);
    db_.setPassword(projectFileKey());
    if (!db_.open()) return tr("Cannot save %1: %2").arg(file, describe(db_.lastError()));
    // The whole file is one transaction: it is committed at the end or not at all.
    if (!db_.transaction()) return tr("Cannot save %1: %2").arg(file, describe(db_.lastError()));

    QSqlQuery query(db_);
    if (!query.exec(QString::fromLatin1(CREATE_DEVICE_TABLE)))
        return tr("Cannot save %1: %2").arg(file, describe(query.lastError()));
    // Prepared once and rebound for each row.
    QSqlQuery insertDevice(db_);
    if (!insertDevice.prepare(QString::fromLatin1(INSERT_DEVICE)))
        return tr("Cannot save %1: %2").arg(file, describe(insertDevice.lastError()));

    QSqlQuery insertNetwork(db_);
    // NetworkDevice is created only when some row is a network controller. On open,
    // readNetworkDevices looks for it only when a file row is marked as network.
    if (std::any_of(devices.begin(), devices.end(), [](const DeviceCopy& d) { return d.Product == FAMILY_NETWORK; }) &&
        (!query.exec(QString::fromLatin1(CREATE_NETWORK_TABLE)) ||
         !insertNetwork.prepare(QString::fromLatin1(INSERT_NETWORK))))
        return tr("Cannot save %1: %2").arg(file, describe(query.lastError()));

    // Reused across rows, so its vectors keep their capacity.
    RowCopy copy;
    QSqlQuery insertBlock(db_);
    for (int n = 0; n < rows; ++n) {
        const DeviceCopy& dev = devices[size_t(n)];
        int leds = dev.LED_Num;
        // An out-of-range LED count is clamped rather than refused. The Device row records the
        // clamped value, which matches the RGB columns actually written.
        if (leds < 0 || leds > MAX_LEDS) {
            qWarning() << "slot_SaveScript: row" << n << "LED_Num" << leds << "clamped to 0 ..." << MAX_LEDS;
            leds = std::clamp(leds, 0, MAX_LEDS);
        }
        const QString table = tableName(n);
        // The id stored is the row index. readProject later visits rows in this id order.
        insertDevice.bindValue(0, n);
        insertDevice.bindValue(1, dev.Product);
        insertDevice.bindValue(2, dev.Box);
        insertDevice.bindValue(3, dev.Device);
        const bool network = dev.Product == FAMILY_NETWORK;
        // A network row stores the controller's name where other rows store the name of their
        // device type.
        insertDevice.bindValue(4, (network ? dev.remoteName : deviceTypeName(dev.DeviceType)) +
                                      QLatin1String("")); // text, never null
        // The RGB column names the block table; open accepts it only when isProjectTableName does.
        insertDevice.bindValue(5, table);
        insertDevice.bindValue(6, leds);
        if (!insertDevice.exec())
            return tr("Cannot save %1: %2").arg(file, describe(insertDevice.lastError()));
        qDebug() << "ini" << n << dev.Product << dev.Box << dev.Device << dev.DeviceType;
        if (network) {
            insertNetwork.bindValue(0, n);
            insertNetwork.bindValue(1, dev.remoteName + QLatin1String(""));
            insertNetwork.bindValue(2, dev.remoteLocation + QLatin1String(""));
            if (!insertNetwork.exec()) return tr("Cannot save %1: %2").arg(file, describe(insertNetwork.lastError()));
        }

        // One column per LED, RGB0 to RGB(leds - 1). With leds = 0 the table has only id, Motion,
        // Frame and Width.
        QString columns;
        for (int k = 0; k < leds; ++k)
            columns += QStringLiteral(", RGB%1 int").arg(k);
        if (!query.exec(QString::fromLatin1(CREATE_RGB_TABLE).arg(table, columns)))
            return tr("Cannot save %1: %2").arg(file, describe(query.lastError()));

        // Copy the row out under its locks (row, then box), then write without them.
        {
            // RowRead and BoxRead release their locks when this scope ends, so no lock is held
            // while SQL runs.
            const LightProject::RowRead r = project_.readRow(n);
            // A scale below 1 is taken as 1, so the divisions below never divide by zero.
            const int scale = std::max(1, project_.scale.load());
            // block_id is the next free id, so block_id - 1 blocks exist. Clamping stops a bad
            // count from going negative or past MAX_BLOCK_ID.
            copy.blocks = std::clamp(r->block_id - 1, 0, MAX_BLOCK_ID);
            const size_t count = size_t(copy.blocks);
            copy.frame.resize(count);
            copy.width.resize(count);
            copy.motion.resize(count);
            copy.colours.assign(count * size_t(leds), 0u);
            for (int j = 1; j <= copy.blocks; ++j) {
                const size_t i = size_t(j - 1);
                // Positions are stored at zoom 1. With scale 2 and b_x1 = origin + 40, Frame is
                // origin + 20. A span of 31 gives Width 31 / 2 = 15, since integer division
                // truncates. readBlocks multiplies back by the scale that applies when the file is
                // read.
                copy.frame[i] = (r->b_x1[j] - TIMELINE_ORIGIN_X) / scale + TIMELINE_ORIGIN_X;
                copy.width[i] = (r->b_x2[j] - r->b_x1[j]) / scale;
                copy.motion[i] = r->block_motion[j] ? 1 : 0;
            }
            // Only a box and port inside the box array are read; otherwise the colours keep the
            // zeros set by assign above.
            if (dev.Box >= 0 && dev.Box < MAX_BOXES && dev.Device >= 0 && dev.Device < PORTS_PER_BOX) {
                const LightProject::BoxRead b = project_.readBox(dev.Box);
                for (int j = 1; j <= copy.blocks; ++j)
                    b.copyBlock(dev.Device, j, copy.colours.data() + size_t(j - 1) * size_t(leds), leds);
            } else if (copy.blocks > 0) {
                qWarning() << "slot_SaveScript: row" << n << "has no port (box" << dev.Box << "port"
                           << dev.Device << "); its blocks are saved black";
            }
        }

        // table comes from tableName and needs no quoting.
        QString insert = QStringLiteral("INSERT INTO %1 VALUES(?,?,?,?").arg(table);
        for (int k = 0; k < leds; ++k)
            insert += QStringLiteral(",?");
        insert += QLatin1Char(')');
        // Prepared again for every row, because the number of columns follows that row's LED
        // count.
        if (!insertBlock.prepare(insert))
            return tr("Cannot save %1: %2").arg(file, describe(insertBlock.lastError()));
        for (int j = 1; j <= copy.blocks; ++j) {
            const size_t i = size_t(j - 1);
            // Blocks are written with ids 1 to blocks, in order.
            insertBlock.bindValue(0, j);
            insertBlock.bindValue(1, int(copy.motion[i]));
            insertBlock.bindValue(2, copy.frame[i]);
            insertBlock.bindValue(3, copy.width[i]);
            const uint32_t* c = copy.colours.data() + i * size_t(leds);
            for (int k = 0; k < leds; ++k)
                insertBlock.bindValue(4 + k, int(c[k]));
            if (!insertBlock.exec())
                return tr("Cannot save %1: %2").arg(file, describe(insertBlock.lastError()));
            // Progress advances in steps of 64 blocks rather than once per block.
            if ((j & 63) == 0) advance(64);
        }
        // Adds the blocks left after the last full step of 64, plus the row's own step. With 150
        // blocks, advance(64) runs at blocks 64 and 128, then advance(22 + 1); 64 + 64 + 23 = 151
        // = blocks + 1.
        advance((copy.blocks & 63) + 1);
        qDebug() << "savinggggggg" << n;
    }
    // Copied under musicLock_, so a concurrent setMusic is never read half written.
    ProjectMusic music;
    {
        std::lock_guard<std::mutex> lock(musicLock_);
        music = music_;
    }
    // The Music table is written only when a song is set, so a file without the table has no song.
    if (!music.path.isEmpty()) {
        QSqlQuery insertMusic(db_);
        if (!query.exec(QString::fromLatin1(CREATE_MUSIC_TABLE)) || !insertMusic.prepare(QString::fromLatin1(INSERT_MUSIC)))
            return tr("Cannot save %1: %2").arg(file, describe(query.lastError()));
        // Stored relative to the project's folder when the song lies inside it.
        insertMusic.bindValue(0, musicPathForFile(music.path, file));
        // Clamped to the range readMusic accepts, so a saved offset is never refused on open.
        insertMusic.bindValue(1, std::clamp(music.offsetMs, MUSIC_OFFSET_MIN_MS, MUSIC_OFFSET_MAX_MS));
        if (!insertMusic.exec()) return tr("Cannot save %1: %2").arg(file, describe(insertMusic.lastError()));
    }
    // finish ends each statement, so none is still active when the transaction commits.
    insertBlock.finish();
    insertDevice.finish();
    query.finish();
    if (!db_.commit()) return tr("Cannot save %1: %2").arg(file, describe(db_.lastError()));
    qDebug() << "slot_SaveScript" << describe(query.lastError())
             << QTime::currentTime().toString("hh:mm:ss.zzz");
    // total came from block counts read before the rows were copied. Setting written to total
    // makes the final advance bring the emitted sum to exactly 100.
    written = total; // rows edited during the save may have changed the count
    advance(0);
    return QString();
}

// ---- open ---------------------------------------------------------------------------------

namespace {
// A Device row of the file that passed readProject's checks. readNetworkDevices adds the name and
// location of network rows.
struct FileRow {
    int id = 0;
    int leds = 0;
    QString table;
    bool network = false;     // a network controller's row: found by name and location
    QString name, location;   // of that controller
};
// One configured row, copied under the devices lock so the matching can run without it.
struct ConfiguredRow {
    int leds = 0, box = 0, port = 0;
    bool network = false;
    QString name, location;
};

// A whole number read from the file, or nothing. Integers are taken as stored (64 bits);
// text only when it is a whole decimal number that fits 64 bits. NULL, fractions, blobs and
// other text are nothing: a value is never wrapped or truncated into range.
std::optional<qint64> wholeNumber(const QVariant& v) {
    // Int and LongLong values are returned as they are. " 42 " gives 42, while "4.2", "0x2A" and a
    // stored real such as 3.0 give nothing, because only integers and decimal text are accepted.
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    qint64 n = 0;
    switch (v.userType()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::QString:
        // toLongLong with base 10 fails on overflow, so text outside 64 bits gives nothing rather
        // than a wrapped value.
        n = v.toString().trimmed().toLongLong(&ok, 10);
        break;
    default:
        return std::nullopt;
    }
    if (!ok) return std::nullopt;
    return n;
}

// Cut to 40 characters, so a huge stored value cannot flood the log.
QString shown(const QVariant& v) {
    return v.isNull() ? QStringLiteral("NULL") : v.toString().left(40);
}

// The entry of sqlite_master that a name resolves to must be a plain table: not a view, not a
// virtual table. Names match as the engine matches them, without regard to ASCII case.
QString plainTableProblem(QSqlDatabase& db, const QString& name, bool* exists) {
    // *exists is written only after the query runs, so callers initialise it to false. "limit 2"
    // is enough to tell one entry from two.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select type, sql from sqlite_master where name = ? collate nocase "
                             "and type in ('table','view') limit 2"));
    q.bindValue(0, name);
    if (!q.exec()) return describe(q.lastError());
    *exists = false;
    int found = 0;
    while (q.next()) {
        ++found;
        *exists = true;
        const QString type = q.value(0).toString();
        // simplified collapses runs of whitespace, so "CREATE   TABLE" still matches. A virtual
        // table's SQL begins "CREATE VIRTUAL TABLE" and is refused.
        const QString sql = q.value(1).toString().simplified();
        if (type != QLatin1String("table") ||
            !sql.startsWith(QLatin1String("CREATE TABLE "), Qt::CaseInsensitive))
            return QStringLiteral("%1 is not a plain table").arg(name.left(40));
    }
    if (q.lastError().isValid()) return describe(q.lastError());
    if (found > 1) return QStringLiteral("%1 is defined twice").arg(name.left(40));
    return QString();
}

// The columns a table has, by their names in lower case, in table order.
QStringList columnsOf(QSqlDatabase& db, const QString& table, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList names;
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)")
                    .arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName)))) {
        *error = describe(q.lastError());
        return names;
    }
    while (q.next())
        names << q.value(1).toString().toLower();
    if (q.lastError().isValid()) *error = describe(q.lastError());
    return names;
}
} // namespace

// Raises cancelledUpTo_ to upTo and never lowers it. compare_exchange_weak reloads now when
// another thread changed the value, and the loop stops once the stored value is already at least
// upTo. Every open with a serial at or below the value counts as cancelled.
void DataProcessing::cancelOpen(quint64 upTo) {
    quint64 now = cancelledUpTo_.load();
    while (upTo > now && !cancelledUpTo_.compare_exchange_weak(now, upTo)) {
    }
}

// Returns a reason to stop, or nullptr. readProject passes it to the driver as its interrupt check
// and also polls it between rows. The total limit applies only while openTimer_ is valid, which
// slot_openScript ensures only during its read.
const char* DataProcessing::openInterrupt() const {
    if (openSerial_ <= cancelledUpTo_.load(std::memory_order_relaxed)) return "cancelled";
    if (openTimer_.isValid() && openTimer_.elapsed() > totalLimitMs_)
        return "reading the file took longer than the time allowed for an open";
    return nullptr;
}

void DataProcessing::slot_openScript(QString path) {
    // Each open gets a new serial, so a cancel issued for serial n leaves later opens running.
    ++openSerial_;
    qDebug() << "slot_openScript" << QTime::currentTime().toString("hh:mm:ss.zzz") << "open" << openSerial_;
    emit startloadingview();
    openTimer_.start();
    auto load = std::make_shared<ProjectLoad>();
    load->path = path;
    load->serial = openSerial_;
    // On success load goes out through send_loaded; the model changes only when applyProjectLoad
    // is called with it.
    QString error = readProject(path, *load);
    closeDatabase();
    openTimer_.invalidate();
    // A cancel takes precedence: neither the error nor the result is reported, only
    // stoploadingview.
    if (openSerial_ <= cancelledUpTo_.load()) {
        qDebug() << "slot_openScript: open" << openSerial_ << "cancelled";
    } else if (!error.isEmpty()) {
        qWarning().noquote() << "slot_openScript: the project was not opened:" << error;
        emit send_open_failed(error);
    } else {
        emit send_loaded(std::move(load));
    }
    emit stoploadingview();
}

// Reads the blocks of one table into row. Blocks are taken in ascending id order; a block
// whose id, position or width is out of range, or that overlaps the block before it, is
// left out with a log line, and the blocks kept are numbered 1, 2, 3 ... in order, so the
// row always satisfies the block invariants. Every value is range-checked as a 64-bit
// number before any arithmetic. Returns an error only when the file cannot be read.
static QString readBlocks(QSqlDatabase& db, ProjectLoad::Row& row, int scale) {
    bool exists = false;
    const QString problem = plainTableProblem(db, row.table, &exists);
    // A view or virtual table under the row's table name fails the whole open. A missing table
    // only leaves this row without blocks.
    if (!problem.isEmpty()) return problem;
    if (!exists) {
        qWarning().noquote() << "slot_openScript: table" << row.table << "is missing; row" << row.row
                             << "gets no blocks";
        return QString();
    }
    QString why;
    const QStringList have = columnsOf(db, row.table, &why);
    if (!why.isEmpty()) return why;
    // Only the columns the row needs, and only those the table has; a missing one reads as 0.
    QStringList wanted = {QStringLiteral("id"), QStringLiteral("motion"), QStringLiteral("frame"),
                          QStringLiteral("width")};
    // Lower case, to match columnsOf; 3 LEDs give rgb0, rgb1 and rgb2.
    for (int k = 0; k < row.leds; ++k)
        wanted << QStringLiteral("rgb%1").arg(k);
    // col maps each wanted index to its place in the select list, or -1 when absent. A table
    // without Motion gives col = {0, -1, 1, 2, ...}.
    std::vector<int> col(size_t(wanted.size()), -1);
    QStringList select;
    for (int i = 0; i < wanted.size(); ++i)
        if (have.contains(wanted[i])) {
            col[size_t(i)] = select.size();
            select << wanted[i];
        }
    // Indexes 0, 2 and 3 are id, frame and width. Motion and the colours may be missing.
    if (col[0] < 0 || col[2] < 0 || col[3] < 0) {
        qWarning().noquote() << "slot_openScript: table" << row.table << "lacks id, Frame or Width; row"
                             << row.row << "gets no blocks";
        return QString();
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString table = db.driver()->escapeIdentifier(row.table, QSqlDriver::TableName);
    // At most the blocks a row can hold, in id order.
    if (!q.exec(QStringLiteral("select %1 from %2 where id between 1 and %3 order by id limit %3")
                    .arg(select.join(QLatin1Char(',')), table)
                    .arg(MAX_BLOCK_ID)))
        return describe(q.lastError());
    // A missing column reads as integer 0, which the checks below take as motion off or black.
    auto value = [&q, &col](int i) {
        return col[size_t(i)] < 0 ? QVariant(qlonglong(0)) : q.value(col[size_t(i)]);
    };

    // Valid starts lie from the origin up to, but not including, origin + MAX_FRAMES.
    constexpr qint64 lastFrameEnd = MAX_FRAMES + TIMELINE_ORIGIN_X; // zoom-1 end of the strip
    // Starting at the origin lets the first block begin exactly there.
    qint64 previousEnd = TIMELINE_ORIGIN_X;
    long badColours = 0;
    while (q.next()) {
        const QVariant idValue = value(0), frameValue = value(2), widthValue = value(3);
        const std::optional<qint64> id = wholeNumber(idValue), frame = wholeNumber(frameValue),
                                    width = wholeNumber(widthValue);
        if (!id || *id < 1 || *id > MAX_BLOCK_ID) {
            qWarning() << "slot_openScript:" << row.table << "block id" << shown(idValue) << "outside 1 ..."
                       << MAX_BLOCK_ID << "- left out";
            continue;
        }
        if (!frame || !width || *width < 1 || *width > MAX_FRAMES || *frame < TIMELINE_ORIGIN_X ||
            *frame >= lastFrameEnd) {
            qWarning() << "slot_openScript:" << row.table << "block" << *id << "Frame" << shown(frameValue)
                       << "Width" << shown(widthValue) << "lies outside the strip - left out";
            continue;
        }
        // A block that starts exactly where the previous one ends is kept; only a real overlap is
        // dropped.
        if (*frame < previousEnd) {
            qWarning() << "slot_openScript:" << row.table << "block" << *id << "at" << *frame
                       << "overlaps the block before it - left out";
            continue;
        }
        qint64 w = *width;
        // A block starting 10 frames before lastFrameEnd with Width 25 is cut to Width 10.
        if (*frame + w > lastFrameEnd) {
            qWarning() << "slot_openScript:" << row.table << "block" << *id << "Width" << w
                       << "runs past the end of the strip - shortened";
            w = lastFrameEnd - *frame;
        }
        previousEnd = *frame + w;
        // The reverse of writeFile: with scale 2, Frame = origin + 20 and Width 15 give x1 =
        // origin + 40 and x2 = origin + 70.
        const int32_t x1 = int32_t((*frame - TIMELINE_ORIGIN_X) * scale + TIMELINE_ORIGIN_X);
        row.x1.push_back(x1);
        row.x2.push_back(int32_t(x1 + w * scale));
        const std::optional<qint64> motion = wholeNumber(value(1));
        row.motion.push_back(motion && *motion != 0 ? 1 : 0);
        for (int k = 0; k < row.leds; ++k) {
            const QVariant c = value(4 + k);
            const std::optional<qint64> colour = wholeNumber(c);
            // A NULL colour reads as black without being counted. Other unusable values are
            // counted and reported once per table.
            if (!c.isNull() && (!colour || *colour < 0 || *colour > 0xFFFFFF)) ++badColours;
            row.colours.push_back(colour && *colour >= 0 && *colour <= 0xFFFFFF ? uint32_t(*colour) : 0u);
        }
    }
    if (q.lastError().isValid()) return describe(q.lastError());
    if (badColours > 0)
        qWarning() << "slot_openScript:" << row.table << badColours
                   << "LED colours were not whole numbers in 0 ... 16777215 - read as black";
    return QString();
}

static QString readMusic(QSqlDatabase& db, const QString& projectFile, ProjectLoad& load);
static QString readNetworkDevices(QSqlDatabase& db, std::vector<FileRow>& fileRows);
constexpr int MAX_REMOTE_TEXT = 1024; // characters of a network controller's name or location

// Returns an empty string when load is filled, else a message; db_ stays open for slot_openScript
// to close. The steps run in order: open read-only, check the Device table, read music, read and
// validate Device rows, attach network names, copy the configuration, then match rows and read
// their blocks.
QString DataProcessing::readProject(const QString& path, ProjectLoad& load) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return tr("The project file %1 does not exist.").arg(path);

    db_ = QSqlDatabase::addDatabase(QString::fromLatin1(SQLCIPHER_DRIVER));
    db_.setDatabaseName(QFileInfo(path).absoluteFilePath());
    db_.setPassword(projectFileKey());
    // Options passed to the SQLCipher driver; statementLimitMs_ bounds each statement, while
    // openInterrupt bounds the open as a whole.
    db_.setConnectOptions(
        QStringLiteral("READONLY;UNTRUSTED;STATEMENT_TIME_LIMIT_MS=%1").arg(statementLimitMs_));
    // The interrupt check is installed only when the driver is a SqlCipherDriver.
    if (auto* driver = qobject_cast<SqlCipherDriver*>(db_.driver()))
        driver->setInterruptCheck([this] { return openInterrupt(); });
    if (!db_.open())
        return tr("%1 is not a project file of this program, or is damaged: %2")
            .arg(path, describe(db_.lastError()));

    bool exists = false;
    const QString problem = plainTableProblem(db_, QStringLiteral("Device"), &exists);
    if (!problem.isEmpty() || !exists)
        return tr("%1 is not a project file of this program: %2")
            .arg(path, exists ? problem : QStringLiteral("it has no Device table"));

    // The result is ignored, because readMusic reports problems only through load.musicNote.
    readMusic(db_, path, load);

    // The file's device rows, in ascending id order: at most the rows the model holds.
    std::vector<FileRow> fileRows;
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        // Files without a Product column hold no network rows.
        QString columnsError;
        // When the column exists, Product is selected as a fourth column and read as value 3.
        const bool hasProduct = columnsOf(db_, QStringLiteral("Device"), &columnsError).contains(QLatin1String("product"));
        // %1 is MAX_ROWS - 1, %2 is MAX_ROWS, and %3 is the optional ", Product".
        if (!q.exec(QStringLiteral("select id, LED_Num, RGB%3 from Device where id between 0 and %1 "
                                   "order by id limit %2")
                        .arg(MAX_ROWS - 1)
                        .arg(MAX_ROWS)
                        .arg(hasProduct ? QStringLiteral(", Product") : QString())))
            return tr("%1 is not a project file of this program: %2").arg(path, describe(q.lastError()));
        // Marks ids already met, so of two rows with the same id only the first reaches the checks
        // below.
        bool seen[MAX_ROWS] = {};
        while (q.next()) {
            const QVariant idValue = q.value(0), ledValue = q.value(1);
            const std::optional<qint64> id = wholeNumber(idValue), leds = wholeNumber(ledValue);
            const QString table = q.value(2).toString();
            // The id is range-checked before it indexes seen.
            if (!id || *id < 0 || *id >= MAX_ROWS || seen[*id]) {
                qWarning() << "slot_openScript: Device row id" << shown(idValue) << "is not one of the"
                           << MAX_ROWS << "rows, or comes twice - left out";
                continue;
            }
            seen[*id] = true;
            // The id was marked seen first, so a later duplicate of a refused row is refused too.
            if (!leds || *leds < 0 || *leds > MAX_LEDS) {
                qWarning() << "slot_openScript: Device row" << *id << "LED_Num" << shown(ledValue)
                           << "outside 0 ..." << MAX_LEDS << "- left out";
                continue;
            }
            if (!isProjectTableName(table)) {
                qWarning() << "slot_openScript: Device row" << *id << "names the table" << table.left(40)
                           << "which is not RGB_ and digits - left out";
                continue;
            }
            const std::optional<qint64> family = hasProduct ? wholeNumber(q.value(3)) : std::nullopt;
            // fileRows stays in ascending id order, because the query is ordered by id.
            fileRows.push_back({int(*id), int(*leds), table, family && *family == FAMILY_NETWORK, {}, {}});
        }
        if (q.lastError().isValid()) return tr("%1 is damaged: %2").arg(path, describe(q.lastError()));
    }
    // Network rows without a name and location are dropped here, so the matching below never sees
    // them.
    const QString networkProblem = readNetworkDevices(db_, fileRows);
    if (!networkProblem.isEmpty()) return tr("%1 is damaged: %2").arg(path, networkProblem);

    // The rows of the current configuration.
    const int rows = std::clamp(project_.deviceCount.load(), 0, MAX_ROWS);
    std::vector<ConfiguredRow> configured(static_cast<size_t>(rows));
    {
        const LightProject::DevicesRead d = project_.readDevices();
        for (int i = 0; i < rows; ++i)
            configured[size_t(i)] = {d[i].LED_Num, d[i].Box, d[i].Device, d[i].Product == FAMILY_NETWORK,
                                     d[i].remoteName, d[i].remoteLocation};
    }

    // Match by LED count: each configured row takes the first file row, in ascending id
    // order, with its LED count that no earlier row took. Every row the model holds has a
    // taken flag.
    const int scale = std::max(1, project_.scale.load());
    std::vector<bool> taken(fileRows.size(), false);
    int percent = 0;
    for (int i = 0; i < rows; ++i) {
        if (const char* why = openInterrupt())
            return tr("%1 was not opened: %2").arg(path, QLatin1String(why));
        const ConfiguredRow& c = configured[size_t(i)];
        size_t match = fileRows.size();
        // With configured LED counts 10, 10, 5 and file rows id 0 (10), id 1 (5), id 2 (10), row 0
        // takes id 0, row 1 takes id 2, and row 2 takes id 1.
        for (size_t r = 0; r < fileRows.size(); ++r) {
            // A network controller's row takes the file's row of the same controller; other
            // rows never take a network row.
            const FileRow& f = fileRows[r];
            if (!taken[r] && f.leds == c.leds && f.network == c.network &&
                (!c.network || (f.name == c.name && f.location == c.location))) {
                match = r;
                break;
            }
        }
        if (match != fileRows.size()) {
            // A configured row without a valid box and port takes nothing, so its file row stays
            // free for a later configured row.
            if (c.box < 0 || c.box >= MAX_BOXES || c.port < 0 || c.port >= PORTS_PER_BOX) {
                qWarning() << "slot_openScript: row" << i << "has no port (box" << c.box << "port" << c.port
                           << ") - left as it is";
            } else {
                taken[match] = true;
                ProjectLoad::Row s;
                s.row = i;
                s.box = c.box;
                s.port = c.port;
                s.leds = c.leds;
                s.table = fileRows[match].table;
                const QString why = readBlocks(db_, s, scale);
                if (!why.isEmpty()) return tr("%1 is damaged: %2").arg(path, why);
                load.rows.push_back(std::move(s));
            }
        }
        // The loop runs only when rows > 0, so the division is never by zero.
        const int now = (i + 1) * 100 / rows;
        if (now > percent) {
            emit send_progress(float(now - percent));
            percent = now;
        }
    }
    // Only an error when devices are configured; with none configured, an empty load is returned
    // as success.
    if (load.rows.empty() && rows > 0)
        return tr("No device of %1 matches the devices set up (by their number of LEDs); nothing was "
                  "opened.")
            .arg(path);
    qDebug() << "slot_openScript read" << load.rows.size() << "rows"
             << QTime::currentTime().toString("hh:mm:ss.zzz");
    return QString();
}

// Compares each loaded row's box, port and LED count with the current devices under the devices
// read lock. Any difference, or a row at or past deviceCount, refuses the whole load.
QString projectLoadMismatch(const LightProject& project, const ProjectLoad& load) {
    const LightProject::DevicesRead d = project.readDevices();
    for (const ProjectLoad::Row& s : load.rows) {
        if (s.row >= project.deviceCount.load() || d[s.row].Box != s.box || d[s.row].Device != s.port ||
            d[s.row].LED_Num != s.leds)
            return DataProcessing::tr("The devices were set up anew while %1 was read; open it again.")
                .arg(load.path);
    }
    return QString();
}

// Returns the rows it filled. On a mismatch it returns an empty list and sets *error when error is
// given. Each row is written under the devices, row and box write locks taken together.
QList<int> applyProjectLoad(LightProject& project, const ProjectLoad& load, QString* error) {
    QList<int> filled;
    const QString mismatch = projectLoadMismatch(project, load);
    if (!mismatch.isEmpty()) {
        if (error) *error = mismatch;
        return filled;
    }
    for (const ProjectLoad::Row& s : load.rows) {
        const int blocks = int(s.x1.size());
        {
            const LightProject::DevicesWrite d = project.writeDevices();
            const LightProject::RowWrite w = project.writeRow(s.row);
            LightProject::BoxWrite b = project.writeBox(s.box);
            DeviceRecord& dev = d[s.row];
            dev.RGB = s.table;
            // Indexed by block id, so the size is blocks + 1 and index 0 is unused.
            dev.savedStart.assign(size_t(blocks + 1), 0);
            dev.savedEnd.assign(size_t(blocks + 1), 0);
            *w = RowBlocks();
            // Links the port to this row, then clears the port's old colours before the new blocks
            // are set.
            b.setDeviceRow(s.port, s.row);
            b.clearPort(s.port);
            for (int j = 1; j <= blocks; ++j) {
                const size_t i = size_t(j - 1);
                w->b_x1[j] = dev.savedStart[size_t(j)] = s.x1[i];
                w->b_x2[j] = dev.savedEnd[size_t(j)] = s.x2[i];
                w->block_motion[j] = s.motion[i];
                auto colours = std::make_unique<BlockColours>();
                // Copies block i's s.leds colours out of the row-major layout readBlocks built.
                std::copy_n(s.colours.data() + i * size_t(s.leds), s.leds, colours->rgb.begin());
                b.setBlock(s.port, j, std::move(colours));
            }
            // block_id is the next free id, so the row holds blocks ids 1 to blocks, as writeFile
            // expects.
            w->block_id = blocks + 1;
            qDebug() << "block_id[m]" << s.row << w->block_id;
        }
        filled << s.row;
    }
    qDebug() << "slot_openScript done" << QTime::currentTime().toString("hh:mm:ss.zzz") << "block_id[0]"
             << project.blockCount(0);
    return filled;
}

// ---- music ---------------------------------------------------------------------------------

void DataProcessing::setMusic(const ProjectMusic& music) {
    // Guards music_ against the copy writeFile takes under the same lock.
    std::lock_guard<std::mutex> lock(musicLock_);
    music_ = music;
}

// Relative when the song lies in the project's folder or below it: project /a/show.db with song
// /a/songs/x.mp3 gives "songs/x.mp3". A song in /b gives "../b/x.mp3", so the absolute /b/x.mp3 is
// stored. An absolute result, which relativeFilePath can return when no relative path exists, is
// also stored absolute.
QString musicPathForFile(const QString& songPath, const QString& projectFile) {
    const QString song = QFileInfo(songPath).absoluteFilePath();
    const QDir folder = QFileInfo(projectFile).absoluteDir();
    const QString relative = folder.relativeFilePath(song);
    if (!relative.startsWith(QLatin1String("../")) && relative != QLatin1String("..") && !QDir::isAbsolutePath(relative))
        return relative;
    return song;
}

// Reads the Music table, if the file has one, into load. Values are refused, never
// repaired: the song is then left out with a note, and the show opens without it.
// The names and locations of the file's network rows. A network row without them (no
// table, no row of its id, values that are not text) is left out with a log line; an
// unusable table is an error.
static QString readNetworkDevices(QSqlDatabase& db, std::vector<FileRow>& fileRows) {
    if (std::none_of(fileRows.begin(), fileRows.end(), [](const FileRow& f) { return f.network; })) return QString();
    bool exists = false;
    const QString problem = plainTableProblem(db, QStringLiteral("NetworkDevice"), &exists);
    if (!problem.isEmpty()) return problem;
    // Keeps the first entry for each id. Later duplicates, and names or locations that are not
    // text, are skipped without a log line.
    QHash<int, QPair<QString, QString>> named;
    if (exists) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select id, Name, Location from NetworkDevice where id between 0 and %1 "
                                   "order by id limit %2")
                        .arg(MAX_ROWS - 1)
                        .arg(MAX_ROWS)))
            return describe(q.lastError());
        while (q.next()) {
            const std::optional<qint64> id = wholeNumber(q.value(0));
            const QVariant name = q.value(1), location = q.value(2);
            if (!id || named.contains(int(*id)) || name.type() != QVariant::String ||
                location.type() != QVariant::String)
                continue;
            // Names and locations are cut to MAX_REMOTE_TEXT characters.
            named.insert(int(*id), {name.toString().left(MAX_REMOTE_TEXT), location.toString().left(MAX_REMOTE_TEXT)});
        }
        if (q.lastError().isValid()) return describe(q.lastError());
    }
    // Besides dropping unnamed network rows, the predicate fills in the name and location of those
    // it keeps.
    fileRows.erase(std::remove_if(fileRows.begin(), fileRows.end(),
                                  [&](FileRow& f) {
                                      if (!f.network) return false;
                                      const auto it = named.constFind(f.id);
                                      if (it == named.constEnd()) {
                                          qWarning() << "slot_openScript: network row" << f.id
                                                     << "has no name and location - left out";
                                          return true;
                                      }
                                      f.name = it->first;
                                      f.location = it->second;
                                      return false;
                                  }),
                   fileRows.end());
    return QString();
}

// Always returns an empty string, so music never fails an open. load.musicTable records that the
// table exists even when the song is refused.
static QString readMusic(QSqlDatabase& db, const QString& projectFile, ProjectLoad& load) {
    bool exists = false;
    const QString problem = plainTableProblem(db, QStringLiteral("Music"), &exists);
    if (!exists) return QString();
    load.musicTable = true;
    auto refuse = [&](const QString& why) {
        load.music = ProjectMusic();
        load.musicNote = DataProcessing::tr("The show's song was left out: %1").arg(why);
        qWarning().noquote() << "slot_openScript:" << load.musicNote;
        return QString();
    };
    if (!problem.isEmpty()) return refuse(problem);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select path, offset_ms from Music limit 1"))) return refuse(describe(q.lastError()));
    // An empty table means no song and no note.
    if (!q.next()) return QString(); // an empty table: no song
    const QVariant pathValue = q.value(0), offsetValue = q.value(1);
    if (pathValue.userType() != QMetaType::QString) return refuse(DataProcessing::tr("its path is not text"));
    const QString stored = pathValue.toString();
    if (stored.isEmpty() || stored.size() > MUSIC_PATH_MAX || stored.contains(QChar(0)))
        return refuse(DataProcessing::tr("its path is empty, longer than %1 characters or holds a NUL").arg(MUSIC_PATH_MAX));
    const std::optional<qint64> offset = wholeNumber(offsetValue);
    if (!offset || *offset < MUSIC_OFFSET_MIN_MS || *offset > MUSIC_OFFSET_MAX_MS)
        return refuse(DataProcessing::tr("its offset %1 is not a whole number of ms in %2 ... %3")
                          .arg(shown(offsetValue))
                          .arg(MUSIC_OFFSET_MIN_MS)
                          .arg(MUSIC_OFFSET_MAX_MS));
    // Relative paths resolve against the project file's folder, the reverse of musicPathForFile:
    // "songs/x.mp3" beside /a/show.db becomes /a/songs/x.mp3.
    const QString path = QDir::isAbsolutePath(stored)
                             ? QDir::cleanPath(stored)
                             : QDir::cleanPath(QFileInfo(projectFile).absoluteDir().filePath(stored));
    const QFileInfo info(path);
    // A missing song only sets a note; load.music is left as it was and the show opens without a
    // song.
    if (!info.exists()) {
        load.musicNote = DataProcessing::tr("The song %1 was not found; the show opens without it.").arg(path);
        qWarning().noquote() << "slot_openScript:" << load.musicNote;
        return QString();
    }
    // An existing path that is not a regular file, such as a folder, is refused.
    if (!info.isFile()) return refuse(DataProcessing::tr("%1 is not a regular file").arg(path));
    load.music.path = info.absoluteFilePath();
    load.music.offsetMs = int(*offset);
    return QString();
}

} // namespace lw
