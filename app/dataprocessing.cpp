/*
 * Saves and opens the project file and keeps the model consistent while doing so. A save copies
 * the device rows, then each row's blocks and LED colours, out of the LightProject under its
 * guards, writes them into a fresh encrypted database beside the target inside one transaction,
 * and moves that file over the target only after the commit. An open reads and checks the Device
 * table and every matched RGB_ table into staged rows first. It then writes those rows into the
 * model under the devices, row and box guards in that order. db_ holds the single connection of
 * whichever operation runs, and closeDatabase drops it between calls.
 */
#include "app/dataprocessing.h"

#include "app/appglobals.h"
#include "layout/devicecatalog.h"
#include "platform/sqlcipherdriver.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTime>

#include <algorithm>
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

const char* const PROJECT_KEY_SETTING = "/ProjectFileKey";
const char* const PROJECT_KEY_DEFAULT = "qmzrwplkxv";

// The table statements of the file format, as every project file has them.
static const char* const CREATE_DEVICE_TABLE =
    "create table Device(id int primary key, Product int, Box int, Device int, DeviceType char, RGB char, "
    "LED_Num int)";
static const char* const CREATE_RGB_TABLE =
    "create table '%1'(id int primary key ,Motion int ,Frame int, Width int%2)";
static const char* const INSERT_DEVICE =
    "INSERT INTO Device (id,Product,Box,Device,DeviceType,RGB,LED_Num) VALUES(?,?,?,?,?,?,?)";
static const char* const TABLE_PREFIX = "RGB_";
static const char* const SAVING_SUFFIX = ".saving";

// A setting that is present but empty counts as absent, so the key is never an empty string.
QString projectFileKey() {
    QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
    const QVariant v = ini.value(QString::fromLatin1(PROJECT_KEY_SETTING));
    if (!v.isValid() || v.toString().isEmpty()) return QString::fromLatin1(PROJECT_KEY_DEFAULT);
    return v.toString();
}

// Failing to create the folder is only logged; the path is returned either way and the file dialog
// deals with it.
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

// One to nine digits after "RGB_", nothing else. Only names of this form from a file reach SQL
// text, so a stored name cannot carry quotes or other statements.
bool isProjectTableName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^RGB_[0-9]{1,9}$"));
    return re.match(name).hasMatch();
}

// Row 7 gives "RGB_7"; saving and the Device table's RGB column both use this name.
static QString tableName(int row) {
    return QString::fromLatin1(TABLE_PREFIX) + QString::number(row);
}

// Joins both texts as "driver (database)" when both are set, otherwise returns whichever one is
// non-empty.
static QString describe(const QSqlError& e) {
    const QString driverText = e.driverText(), dbText = e.databaseText();
    if (dbText.isEmpty()) return driverText;
    if (driverText.isEmpty()) return dbText;
    return driverText + " (" + dbText + ")";
}

// Removes a file if it is there; true when it is gone.
static bool removeIfPresent(const QString& file) {
    // An absent file counts as success, so callers can clear leftovers without checking first.
    return !QFileInfo::exists(file) || QFile::remove(file);
}

// Puts from in the place of to in one step: readers see either the old or the new file.
static bool replaceFile(const QString& from, const QString& to, QString* error) {
#ifdef Q_OS_WIN
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite the target, and MOVEFILE_WRITE_THROUGH
    // makes the call return only once the move is on disk.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *error = QStringLiteral("error %1").arg(GetLastError());
    return false;
#else
    // POSIX rename replaces an existing target atomically; on failure errno explains why.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Make the new name itself durable.
    const int dir =
        ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened is skipped: the rename already happened, so only its
    // durability is unconfirmed.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
#endif
}

// savedOnce belongs to the GUI thread, which reads it when the window closes.
static void markSaved() {
    // Without an application object, or on the GUI thread itself, the flag is set directly; from
    // the worker thread it is posted to the application's thread as a queued call.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        savedOnce = true;
    else
        QMetaObject::invokeMethod(
            app, [] { savedOnce = true; }, Qt::QueuedConnection);
}

DataProcessing::DataProcessing(LightProject& project, QObject* parent) : QObject(parent), project_(project) {
    registerSqlCipherDriver();
}

DataProcessing::~DataProcessing() {
    // Closes any connection a save or open left behind so its name is released before the object
    // goes.
    closeDatabase();
}

void DataProcessing::closeDatabase() {
    // Nothing to do when no connection was added, which makes repeated calls harmless.
    if (!db_.isValid()) return;
    const QString name = db_.connectionName();
    db_.close();
    // removeDatabase needs every QSqlDatabase handle to the connection gone, so db_ is reset
    // before the name is removed.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// ---- save ---------------------------------------------------------------------------------

void DataProcessing::slot_SaveScript(QString path) {
    qDebug() << "slot_SaveScript" << QTime::currentTime().toString("hh:mm:ss.zzz")
             << QThread::currentThreadId();
    // stoploadingview is emitted on every path below, so the loading view never stays up after a
    // failure.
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

QString DataProcessing::saveProject(const QString& path) {
    // A relative path is resolved against the current folder by absoluteFilePath, so the .saving
    // file and the target always sit in the same folder.
    if (path.isEmpty()) return tr("No file name was given.");
    const QFileInfo target(path);
    if (target.isDir()) return tr("%1 is a folder.").arg(path);
    const QString file = target.absoluteFilePath();
    const QString saving = file + QString::fromLatin1(SAVING_SUFFIX);
    // SQLite keeps its rollback journal beside the database under this name; a crash during an
    // earlier save can leave both files behind.
    const QString journal = saving + QStringLiteral("-journal");
    // Leftovers of an earlier save that did not finish.
    removeIfPresent(saving);
    removeIfPresent(journal);

    // file is passed only for error messages; everything is written into saving.
    QString error = writeFile(saving, file);
    // The connection must be closed before the move so the new file is no longer held open; on a
    // failed write this also drops the uncommitted transaction.
    closeDatabase();
    if (error.isEmpty()) {
        QString why;
        if (!replaceFile(saving, file, &why)) error = tr("Cannot replace %1: %2").arg(file, why);
    }
    if (!error.isEmpty()) {
        // Only the temporary files are removed on failure; the target is untouched until
        // replaceFile succeeds.
        removeIfPresent(saving);
        removeIfPresent(journal);
    }
    qDebug() << "slot_SaveScript done" << QTime::currentTime().toString("hh:mm:ss.zzz");
    return error;
}

namespace {
// One row as the save writes it, copied out of the model under the row's and box's locks.
struct RowCopy {
    // Block ids run from 1 to blocks with no gaps; index i of each vector below belongs to block i
    // + 1.
    int blocks = 0; // block ids 1..blocks
    std::vector<int32_t> frame, width;
    std::vector<uint8_t> motion;
    // Row-major per block: the colours of block j start at (j - 1) × leds.
    std::vector<uint32_t> colours; // blocks × leds
};
struct DeviceCopy {
    int Box = 0, Device = 0, Product = 0, DeviceType = 0, LED_Num = 0;
};
} // namespace

QString DataProcessing::writeFile(const QString& saving, const QString& file) {
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(SQLCIPHER_DRIVER)))
        return tr("The %1 database driver is missing.").arg(SQLCIPHER_DRIVER);

    // The device rows as they are now.
    const int rows = std::clamp(project_.deviceCount.load(), 0, MAX_ROWS);
    // The devices are copied while the guard is held and used after it is released, so the rest of
    // the save holds no devices lock.
    std::vector<DeviceCopy> devices(size_t(rows), DeviceCopy{});
    {
        const LightProject::DevicesRead d = project_.readDevices();
        for (int n = 0; n < rows; ++n)
            devices[size_t(n)] = {d[n].Box, d[n].Device, d[n].Product, d[n].DeviceType, d[n].LED_Num};
    }
    // Progress units are one per row plus one per block. A row whose block_id is 130 has 129
    // blocks and adds 129 to the total.
    long total = rows, written = 0;
    for (int n = 0; n < rows; ++n)
        total += std::clamp(project_.blockCount(n) - 1, 0, MAX_BLOCK_ID);
    int percent = 0;
    auto advance = [&](long count) {
        written += count;
        // With total 0 the first call jumps straight to 100, and the percentage never goes
        // backwards because only increases are emitted.
        const int now = total > 0 ? int(std::min(100L, written * 100 / total)) : 100;
        if (now > percent) {
            emit send_progress(float(now - percent));
            percent = now;
        }
    };

    // Every call adds the driver's default connection; closeDatabase must have removed the
    // previous one first.
    db_ = QSqlDatabase::addDatabase(QString::fromLatin1(SQLCIPHER_DRIVER));
    db_.setDatabaseName(saving);
    db_.setPassword(projectFileKey());
    if (!db_.open()) return tr("Cannot save %1: %2").arg(file, describe(db_.lastError()));
    // One transaction for the whole file: nothing is committed unless every row is written.
    if (!db_.transaction()) return tr("Cannot save %1: %2").arg(file, describe(db_.lastError()));

    QSqlQuery query(db_);
    if (!query.exec(QString::fromLatin1(CREATE_DEVICE_TABLE)))
        return tr("Cannot save %1: %2").arg(file, describe(query.lastError()));
    QSqlQuery insertDevice(db_);
    if (!insertDevice.prepare(QString::fromLatin1(INSERT_DEVICE)))
        return tr("Cannot save %1: %2").arg(file, describe(insertDevice.lastError()));

    RowCopy copy;
    QSqlQuery insertBlock(db_);
    for (int n = 0; n < rows; ++n) {
        const DeviceCopy& dev = devices[size_t(n)];
        // LED_Num sizes both the column list and the colour copy, so an out-of-range count is
        // clamped here rather than trusted.
        int leds = dev.LED_Num;
        if (leds < 0 || leds > MAX_LEDS) {
            qWarning() << "slot_SaveScript: row" << n << "LED_Num" << leds << "clamped to 0 ..." << MAX_LEDS;
            leds = std::clamp(leds, 0, MAX_LEDS);
        }
        const QString table = tableName(n);
        insertDevice.bindValue(0, n);
        insertDevice.bindValue(1, dev.Product);
        insertDevice.bindValue(2, dev.Box);
        insertDevice.bindValue(3, dev.Device);
        insertDevice.bindValue(4, deviceTypeName(dev.DeviceType) + QLatin1String("")); // text, never null
        insertDevice.bindValue(5, table);
        insertDevice.bindValue(6, leds);
        if (!insertDevice.exec())
            return tr("Cannot save %1: %2").arg(file, describe(insertDevice.lastError()));
        qDebug() << "ini" << n << dev.Product << dev.Box << dev.Device << dev.DeviceType;

        // For leds 3 this builds ", RGB0 int, RGB1 int, RGB2 int", giving table columns id,
        // Motion, Frame, Width, RGB0, RGB1 and RGB2.
        QString columns;
        for (int k = 0; k < leds; ++k)
            columns += QStringLiteral(", RGB%1 int").arg(k);
        if (!query.exec(QString::fromLatin1(CREATE_RGB_TABLE).arg(table, columns)))
            return tr("Cannot save %1: %2").arg(file, describe(query.lastError()));

        // Copy the row out under its locks (row, then box), then write without them.
        {
            const LightProject::RowRead r = project_.readRow(n);
            // At least 1, so the division below never divides by zero.
            const int scale = std::max(1, project_.scale.load());
            // block_id is the next free id, so a row with block_id 5 has blocks 1 to 4 to save.
            copy.blocks = std::clamp(r->block_id - 1, 0, MAX_BLOCK_ID);
            const size_t count = size_t(copy.blocks);
            copy.frame.resize(count);
            copy.width.resize(count);
            copy.motion.resize(count);
            // assign zero-fills, so a row without a valid port keeps black colours, and vectors
            // are reused across rows without reallocating.
            copy.colours.assign(count * size_t(leds), 0u);
            for (int j = 1; j <= copy.blocks; ++j) {
                const size_t i = size_t(j - 1);
                // Positions are stored at zoom 1. With scale 2, a block from origin + 10 to origin
                // + 16 is saved as Frame origin + 5 and Width 3; readBlocks multiplies back.
                copy.frame[i] = (r->b_x1[j] - TIMELINE_ORIGIN_X) / scale + TIMELINE_ORIGIN_X;
                copy.width[i] = (r->b_x2[j] - r->b_x1[j]) / scale;
                copy.motion[i] = r->block_motion[j] ? 1 : 0;
            }
            // The box guard is taken only after the row guard, following the model's lock order,
            // and both are released when this block ends.
            if (dev.Box >= 0 && dev.Box < MAX_BOXES && dev.Device >= 0 && dev.Device < PORTS_PER_BOX) {
                const LightProject::BoxRead b = project_.readBox(dev.Box);
                for (int j = 1; j <= copy.blocks; ++j)
                    b.copyBlock(dev.Device, j, copy.colours.data() + size_t(j - 1) * size_t(leds), leds);
            } else if (copy.blocks > 0) {
                qWarning() << "slot_SaveScript: row" << n << "has no port (box" << dev.Box << "port"
                           << dev.Device << "); its blocks are saved black";
            }
        }

        // Four fixed placeholders (id, Motion, Frame, Width) plus one per LED, matching the column
        // order of the table created above.
        QString insert = QStringLiteral("INSERT INTO %1 VALUES(?,?,?,?").arg(table);
        for (int k = 0; k < leds; ++k)
            insert += QStringLiteral(",?");
        insert += QLatin1Char(')');
        if (!insertBlock.prepare(insert))
            return tr("Cannot save %1: %2").arg(file, describe(insertBlock.lastError()));
        for (int j = 1; j <= copy.blocks; ++j) {
            const size_t i = size_t(j - 1);
            insertBlock.bindValue(0, j);
            insertBlock.bindValue(1, int(copy.motion[i]));
            insertBlock.bindValue(2, copy.frame[i]);
            insertBlock.bindValue(3, copy.width[i]);
            const uint32_t* c = copy.colours.data() + i * size_t(leds);
            for (int k = 0; k < leds; ++k)
                insertBlock.bindValue(4 + k, int(c[k]));
            if (!insertBlock.exec())
                return tr("Cannot save %1: %2").arg(file, describe(insertBlock.lastError()));
            // Progress is reported in steps of 64 blocks to limit the number of queued signals.
            if ((j & 63) == 0) advance(64);
        }
        // Adds the remaining blocks plus the row's own unit. For 130 blocks: 64 at block 64, 64 at
        // block 128, then 2 + 1 here, 131 in all.
        advance((copy.blocks & 63) + 1);
        qDebug() << "savinggggggg" << n;
    }
    insertBlock.finish();
    insertDevice.finish();
    query.finish();
    if (!db_.commit()) return tr("Cannot save %1: %2").arg(file, describe(db_.lastError()));
    qDebug() << "slot_SaveScript" << describe(query.lastError())
             << QTime::currentTime().toString("hh:mm:ss.zzz");
    // The total was counted before the rows were copied, so it is forced to 100 percent here to
    // make the amounts add up to exactly 100.
    written = total; // rows edited during the save may have changed the count
    advance(0);
    return QString();
}

// ---- open ---------------------------------------------------------------------------------

namespace {
struct FileRow {
    int id = 0;
    int leds = 0;
    QString table;
};
struct ConfiguredRow {
    int leds = 0, box = 0, port = 0;
};
// A row read from the file, ready to go into the model.
struct StagedRow {
    // The index of the configured row this stored row will fill.
    int row = 0;
    int box = 0, port = 0, leds = 0;
    QString table;
    // Model positions already multiplied by the current scale; index i belongs to block i + 1.
    std::vector<int32_t> x1, x2;
    std::vector<uint8_t> motion;
    std::vector<uint32_t> colours; // blocks × leds
};
} // namespace

void DataProcessing::slot_openScript(QString path) {
    qDebug() << "slot_openScript" << QTime::currentTime().toString("hh:mm:ss.zzz");
    const QString error = openProject(path);
    // The connection is closed after both success and failure; on success openProject has already
    // closed it, and this second call does nothing.
    closeDatabase();
    if (!error.isEmpty()) {
        qWarning().noquote() << "slot_openScript: the project was not opened:" << error;
        emit send_open_failed(error);
    }
}

// Reads the blocks of one table into row. Blocks are taken in ascending id order; a block
// whose id, position or width is out of range, or that overlaps the block before it, is
// left out with a log line, and the blocks kept are numbered 1, 2, 3 ... in order, so the
// row always satisfies the block invariants. Returns an error only when the file cannot be
// read.
static QString readBlocks(QSqlDatabase& db, StagedRow& row, int scale) {
    // A missing table is not an error: the row simply ends up with no blocks.
    QSqlQuery exists(db);
    exists.setForwardOnly(true);
    exists.prepare(QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"));
    exists.bindValue(0, row.table);
    if (!exists.exec() || !exists.next()) return describe(exists.lastError());
    if (exists.value(0).toInt() == 0) {
        qWarning().noquote() << "slot_openScript: table" << row.table << "is missing; row" << row.row
                             << "gets no blocks";
        return QString();
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The driver quotes the name on top of the earlier RGB_ and digits check.
    const QString table = db.driver()->escapeIdentifier(row.table, QSqlDriver::TableName);
    if (!q.exec(QStringLiteral("select * from %1 order by id").arg(table))) return describe(q.lastError());
    const QSqlRecord rec = q.record();
    const int idCol = rec.indexOf("id"), motionCol = rec.indexOf("Motion"), frameCol = rec.indexOf("Frame"),
              widthCol = rec.indexOf("Width");
    std::vector<int> ledCols(size_t(row.leds));
    for (int k = 0; k < row.leds; ++k)
        ledCols[size_t(k)] = rec.indexOf(QStringLiteral("RGB%1").arg(k));
    // A column the table lacks reads as 0 instead of failing the open.
    auto value = [&q](int col) -> qlonglong { return col < 0 ? 0 : q.value(col).toLongLong(); };

    // The strip's end in zoom-1 units; kept blocks must start before it and are shortened to end
    // at it.
    const int lastFrameEnd = MAX_FRAMES + TIMELINE_ORIGIN_X; // zoom-1 end of the strip
    // Starting at the origin makes the first block only need to start on the strip; every later
    // block must start at or after the end of the one kept before it.
    qlonglong previousEnd = TIMELINE_ORIGIN_X;
    while (q.next()) {
        const qlonglong id = value(idCol), frame = value(frameCol);
        qlonglong width = value(widthCol);
        if (id < 1 || id > MAX_BLOCK_ID) {
            qWarning() << "slot_openScript:" << row.table << "block id" << id << "outside 1 ..."
                       << MAX_BLOCK_ID << "- left out";
            continue;
        }
        // Counts kept blocks, not ids, so at most MAX_BLOCK_ID - 1 blocks enter the row whatever
        // the stored ids.
        if (int(row.x1.size()) >= MAX_BLOCK_ID - 1) {
            qWarning() << "slot_openScript:" << row.table << "block" << id << "is past the"
                       << MAX_BLOCK_ID - 1 << "blocks a row holds - left out";
            continue;
        }
        if (width < 1 || frame < TIMELINE_ORIGIN_X || frame >= lastFrameEnd) {
            qWarning() << "slot_openScript:" << row.table << "block" << id << "Frame" << frame << "Width"
                       << width << "lies outside the strip - left out";
            continue;
        }
        if (frame < previousEnd) {
            qWarning() << "slot_openScript:" << row.table << "block" << id << "at" << frame
                       << "overlaps the block before it - left out";
            continue;
        }
        if (frame + width > lastFrameEnd) {
            qWarning() << "slot_openScript:" << row.table << "block" << id << "Width" << width
                       << "runs past the end of the strip - shortened";
            width = lastFrameEnd - frame;
        }
        previousEnd = frame + width;
        // The inverse of the save's scaling. Frame origin + 5 and Width 3 at scale 2 give x1
        // origin + 10 and x2 origin + 16.
        const int32_t x1 = int32_t((frame - TIMELINE_ORIGIN_X) * scale + TIMELINE_ORIGIN_X);
        row.x1.push_back(x1);
        row.x2.push_back(int32_t(x1 + width * scale));
        row.motion.push_back(value(motionCol) != 0 ? 1 : 0);
        for (int k = 0; k < row.leds; ++k)
            row.colours.push_back(uint32_t(value(ledCols[size_t(k)])) & 0xFFFFFFu);
    }
    // A failure partway through the rows is reported even though the loop simply stopped.
    if (q.lastError().isValid()) return describe(q.lastError());
    return QString();
}

QString DataProcessing::openProject(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return tr("The project file %1 does not exist.").arg(path);

    db_ = QSqlDatabase::addDatabase(QString::fromLatin1(SQLCIPHER_DRIVER));
    db_.setDatabaseName(QFileInfo(path).absoluteFilePath());
    db_.setPassword(projectFileKey());
    // Opening read-only means a failed or aborted open never modifies the file on disk.
    db_.setConnectOptions(QStringLiteral("READONLY"));
    // A wrong key or a file that is not an SQLCipher database both fail here.
    if (!db_.open())
        return tr("%1 is not a project file of this program, or is damaged: %2")
            .arg(path, describe(db_.lastError()));

    // The file's device rows, in ascending id order.
    std::vector<FileRow> fileRows;
    int maxId = 0;
    {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select id, LED_Num, RGB from Device order by id")))
            return tr("%1 is not a project file of this program: %2").arg(path, describe(q.lastError()));
        // An id is marked seen before its other checks, so a second row with the same id is
        // dropped even when the first was left out.
        bool seen[MAX_ROWS] = {};
        while (q.next()) {
            bool okId = false, okLeds = false;
            const int id = q.value(0).toInt(&okId);
            const int leds = q.value(1).toInt(&okLeds);
            const QString table = q.value(2).toString();
            if (!okId || id < 0 || id >= MAX_ROWS || seen[id]) {
                qWarning() << "slot_openScript: Device row id" << q.value(0).toString().left(40)
                           << "is not one of the" << MAX_ROWS << "rows - left out";
                continue;
            }
            seen[id] = true;
            // maxId only feeds the final log line.
            maxId = std::max(maxId, id);
            if (!okLeds || leds < 0 || leds > MAX_LEDS) {
                qWarning() << "slot_openScript: Device row" << id << "LED_Num"
                           << q.value(1).toString().left(40) << "outside 0 ..." << MAX_LEDS << "- left out";
                continue;
            }
            if (!isProjectTableName(table)) {
                qWarning() << "slot_openScript: Device row" << id << "names the table" << table.left(40)
                           << "which is not RGB_ and digits - left out";
                continue;
            }
            fileRows.push_back({id, leds, table});
        }
        if (q.lastError().isValid()) return tr("%1 is damaged: %2").arg(path, describe(q.lastError()));
    }

    // The rows of the current configuration.
    const int rows = std::clamp(project_.deviceCount.load(), 0, MAX_ROWS);
    // The configured rows are copied under the devices guard so matching runs without any lock
    // held.
    std::vector<ConfiguredRow> configured(static_cast<size_t>(rows));
    {
        const LightProject::DevicesRead d = project_.readDevices();
        for (int i = 0; i < rows; ++i)
            configured[size_t(i)] = {d[i].LED_Num, d[i].Box, d[i].Device};
    }

    // Match by LED count: each configured row takes the first file row, in ascending id
    // order, with its LED count that no earlier row took. Every row the model holds has a
    // taken flag.
    const int scale = std::max(1, project_.scale.load());
    // A file row is marked taken only once a configured row with a valid port accepts it, so a
    // portless row does not use up a stored row.
    std::vector<bool> taken(fileRows.size(), false);
    std::vector<StagedRow> staged;
    for (int i = 0; i < rows; ++i) {
        const ConfiguredRow& c = configured[size_t(i)];
        size_t match = fileRows.size();
        for (size_t r = 0; r < fileRows.size(); ++r) {
            // For configured LED counts 10, 10, 20 and file rows id 0 (10), id 1 (20), id 2 (10):
            // row 0 takes id 0, row 1 takes id 2, row 2 takes id 1.
            if (!taken[r] && fileRows[r].leds == c.leds) {
                match = r;
                break;
            }
        }
        if (match == fileRows.size()) continue; // no stored row of this LED count: row i stays
        if (c.box < 0 || c.box >= MAX_BOXES || c.port < 0 || c.port >= PORTS_PER_BOX) {
            qWarning() << "slot_openScript: row" << i << "has no port (box" << c.box << "port" << c.port
                       << ") - left as it is";
            continue;
        }
        taken[match] = true;
        StagedRow s;
        s.row = i;
        s.box = c.box;
        s.port = c.port;
        s.leds = c.leds;
        s.table = fileRows[match].table;
        const QString why = readBlocks(db_, s, scale);
        // One unreadable table aborts the whole open before any model change.
        if (!why.isEmpty()) return tr("%1 is damaged: %2").arg(path, why);
        staged.push_back(std::move(s));
    }
    // The file is closed before the model is written, so no database handle is held while the
    // model's locks are held.
    closeDatabase();

    // Everything read was sound: now the model.
    for (const StagedRow& s : staged) {
        const int blocks = int(s.x1.size());
        {
            // The guards are taken in the model's order: devices, then row, then box.
            const LightProject::DevicesWrite d = project_.writeDevices();
            const LightProject::RowWrite w = project_.writeRow(s.row);
            LightProject::BoxWrite b = project_.writeBox(s.box);
            DeviceRecord& dev = d[s.row];
            dev.RGB = s.table;
            // Index 0 is unused, so both vectors hold blocks + 1 entries, matching the block ids 1
            // to blocks.
            dev.savedStart.assign(size_t(blocks + 1), 0);
            dev.savedEnd.assign(size_t(blocks + 1), 0);
            *w = RowBlocks();
            b.setDeviceRow(s.port, s.row);
            // The port's old colour blocks are dropped before the new ones are attached;
            // setDeviceRow ties the port to this row first.
            b.clearPort(s.port);
            PortRecord& port = b.record().ports[s.port];
            for (int j = 1; j <= blocks; ++j) {
                const size_t i = size_t(j - 1);
                w->b_x1[j] = dev.savedStart[size_t(j)] = s.x1[i];
                w->b_x2[j] = dev.savedEnd[size_t(j)] = s.x2[i];
                w->block_motion[j] = s.motion[i];
                auto colours = std::make_unique<BlockColours>();
                std::copy_n(s.colours.data() + i * size_t(s.leds), s.leds, colours->rgb.begin());
                port.blocks[j] = std::move(colours);
            }
            // block_id is the next free id: with 4 blocks read it becomes 5, as the save expects.
            w->block_id = blocks + 1;
            qDebug() << "block_id[m]" << s.row << w->block_id;
        }
        // Emitted after the guards' scope has ended, so a GUI handler reading the row does not
        // wait on this thread's locks.
        emit send_data(s.row);
    }
    qDebug() << "slot_openScript done" << QTime::currentTime().toString("hh:mm:ss.zzz") << "maxId" << maxId
             << "block_id[0]" << project_.blockCount(0);
    return QString();
}

// ---- music ---------------------------------------------------------------------------------

void DataProcessing::slot_musicScript(QString path) {
    // A path that does not exist is ignored without any signal.
    if (QFileInfo::exists(path)) qDebug().noquote() << "DBname---------" + path;
}

} // namespace lw
