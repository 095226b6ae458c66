// Saving and opening a large show, against a bare SQLCipher insert of the same rows in one
// transaction (prepared statements, the same key, the same tables), measured in the same run.
// Then a hostile file: a Device that is an endless view, refused by an open, and the same view
// read straight through the driver's bounds; time and peak memory of each.
// Usage: bench_projectfile [rows blocks-per-row | endless]
//        (default: the endless view, then 80 1500, then 16 1500 at 54 LEDs)
#include "project/dataprocessing.h"
#include "bench/benchutil.h"
#include "platform/sqlcipherdriver.h"
#include "project/projectfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace lw;

namespace {

// The same tables and rows as a save, straight through the C interface.
double bareInsert(const QString& file, const LightProject& p) {
    // Removing the file first gives each of the three timed runs an empty database, so the create
    // table statements and primary-key inserts of a later run never meet the tables left by an
    // earlier one.
    QFile::remove(file);
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    const QByteArray key = projectFileKey().toUtf8();
    // SQLCipher needs the key set right after opening and before any other statement, so every
    // page of this file is encrypted with the same key that a save uses.
    sqlite3_key(db, key.constData(), key.size());
    // A single BEGIN ... COMMIT wraps all tables and rows, so the whole show is written as one
    // transaction.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(
        db,
        "create table Device(id int primary key, Product int, Box int, Device int, DeviceType char, RGB "
        "char, LED_Num int)",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* device = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Device VALUES(?,?,?,?,?,?,?)", -1, &device, nullptr);
    // This scratch buffer is reused for every block of every row; copyBlock fills its first leds
    // entries before they are bound.
    std::vector<uint32_t> colours(MAX_LEDS);
    for (int n = 0; n < p.deviceCount; ++n) {
        int box = 0, port = 0, leds = 0;
        {
            // The device list is held only inside this block; the box, port and LED count are
            // copied out so that nothing after it keeps the read open.
            auto d = p.readDevices();
            box = d[n].Box;
            port = d[n].Device;
            leds = d[n].LED_Num;
        }
        // The same name is both the Device row's RGB value and the name of that row's colour
        // table; for example, row 3 gives RGB_3 in both. SQLITE_TRANSIENT makes SQLite copy the
        // bytes when binding.
        const QByteArray table = "RGB_" + QByteArray::number(n);
        // The one prepared Device insert serves every row, so it must be reset before it is bound
        // again.
        sqlite3_reset(device);
        sqlite3_bind_int(device, 1, n);
        sqlite3_bind_int(device, 2, 0);
        sqlite3_bind_int(device, 3, box);
        sqlite3_bind_int(device, 4, port);
        sqlite3_bind_text(device, 5, "x", 1, SQLITE_STATIC);
        sqlite3_bind_text(device, 6, table.constData(), table.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(device, 7, leds);
        sqlite3_step(device);
        // The create and insert texts grow together: four fixed columns, then one RGBk column and
        // one placeholder per LED. With 12 LEDs that is 16 columns and 16 placeholders, which is
        // why colour k binds at index 5 + k.
        QByteArray create =
            "create table '" + table + "'(id int primary key ,Motion int ,Frame int, Width int";
        QByteArray insert = "INSERT INTO " + table + " VALUES(?,?,?,?";
        for (int k = 0; k < leds; ++k) {
            create += ", RGB" + QByteArray::number(k) + " int";
            insert += ",?";
        }
        sqlite3_exec(db, create + ")", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, insert + ")", -1, &s, nullptr);
        auto r = p.readRow(n);
        auto b = p.readBox(box);
        // Blocks are numbered from 1 up to block_id - 1. A block_id of 1 writes no rows. Width is
        // stored as b_x2 - b_x1.
        for (int j = 1; j < r->block_id; ++j) {
            b.copyBlock(port, j, colours.data(), leds);
            sqlite3_reset(s);
            sqlite3_bind_int(s, 1, j);
            sqlite3_bind_int(s, 2, r->block_motion[j]);
            sqlite3_bind_int(s, 3, r->b_x1[j]);
            sqlite3_bind_int(s, 4, r->b_x2[j] - r->b_x1[j]);
            for (int k = 0; k < leds; ++k)
                sqlite3_bind_int(s, 5 + k, int(colours[size_t(k)]));
            sqlite3_step(s);
        }
        // Each row's table has its own column count, so its insert statement is prepared and
        // finalized once per row.
        sqlite3_finalize(s);
    }
    sqlite3_finalize(device);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

// Fills a show, times the bare insert, the save and the open, taking the best of three runs for
// each, then checks the reopened show against the original by digest. A fixedLeds above 0
// overrides every row's LED count; 0 keeps the counts that fillShow gave.
void run(int rows, int blocks, int fixedLeds) {
    QTemporaryDir dir;
    auto show = std::make_unique<LightProject>();
    lwtest::fillShow(*show, rows, blocks, 1);
    if (fixedLeds > 0) {
        auto d = show->writeDevices();
        for (int r = 0; r < rows; ++r)
            d[r].LED_Num = fixedLeds;
        // fillShow painted only the row's own LED count; the rest read black.
    }
    // cells is blocks times LED count, summed over the rows. For example, 16 rows × 1500 blocks ×
    // 54 LEDs gives 1,296,000 colour values.
    long cells = 0;
    {
        auto d = show->readDevices();
        for (int r = 0; r < rows; ++r)
            cells += long(blocks) * d[r].LED_Num;
    }
    const QString bareFile = dir.filePath("bare.db"), file = dir.filePath("show.db");

    // Each figure is the best of three runs: the machine is shared.
    double bare = 1e300, save = 1e300, open = 1e300;
    for (int i = 0; i < 3; ++i)
        bare = std::min(bare, bareInsert(bareFile, *show));

    DataProcessing saver(*show);
    QElapsedTimer t;
    for (int i = 0; i < 3; ++i) {
        t.start();
        saver.slot_SaveScript(file);
        save = std::min(save, t.nsecsElapsed() / 1e6);
    }

    // back gets the same rows with no blocks, and below the same LED override as show, so both
    // shows agree on each row's LED count before the open.
    auto back = std::make_unique<LightProject>();
    lwtest::fillShow(*back, rows, 0, 0);
    if (fixedLeds > 0) {
        auto d = back->writeDevices();
        for (int r = 0; r < rows; ++r)
            d[r].LED_Num = fixedLeds;
    }
    DataProcessing opener(*back);
    int filled = 0;
    // Each load is applied to back and filled records how many rows it touched. Resetting filled
    // before each open makes the printed figure belong to the last open only.
    QObject::connect(&opener, &DataProcessing::send_loaded, [&](const ProjectLoadPtr& load) {
        filled = applyProjectLoad(*back, *load, nullptr).size();
    });
    for (int i = 0; i < 3; ++i) {
        filled = 0;
        t.restart();
        opener.slot_openScript(file);
        open = std::min(open, t.nsecsElapsed() / 1e6);
    }
    // Digest equality covers the save and open together: anything lost or changed on the way
    // prints DIFFERENT.
    const bool same = lwtest::showDigest(*back) == lwtest::showDigest(*show);

    std::printf("%d rows x %d blocks, %s LEDs: %ld block rows, %ld colour values\n", rows, blocks,
                fixedLeds > 0 ? qPrintable(QString::number(fixedLeds)) : "12 to 54", long(rows) * blocks,
                cells);
    std::printf("  bare insert %8.0f ms   file %6.1f MiB\n", bare, QFileInfo(bareFile).size() / 1048576.0);
    std::printf("  save        %8.0f ms   file %6.1f MiB   %.2fx the bare insert\n", save,
                QFileInfo(file).size() / 1048576.0, save / bare);
    std::printf("  open        %8.0f ms   %d rows filled   %.2fx the bare insert   read back %s\n", open,
                filled, open / bare, same ? "identical" : "DIFFERENT");
}

// Peak resident memory of this process in KiB since the last reset (-1 when unknown).
long peakKiB(bool reset) {
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    }
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Writes a file whose Device is a recursive view with no end, then opens it the way the program
// does, expecting a refusal and an unchanged show. After that it reads the same view straight
// through the driver, once unordered and once ordered, reporting time and peak memory for each
// attempt.
void endlessView() {
    QTemporaryDir dir;
    const QString file = dir.filePath("endless.db");
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        const QByteArray key = projectFileKey().toUtf8();
        sqlite3_key(db, key.constData(), key.size());
        sqlite3_exec(
            db,
            "create view Device as with recursive c(x) as (select 0 union all select x+1 from c) "
            "select x as id, 0 as Product, 0 as Box, 0 as Device, 'x' as DeviceType, 'RGB_0' as RGB, "
            "12 as LED_Num from c",
            nullptr, nullptr, nullptr);
        // The file is closed here so that it is complete before the opener and the Qt driver reach
        // it.
        sqlite3_close(db);
    }
    auto show = std::make_unique<LightProject>();
    lwtest::fillShow(*show, 4, 10, 3);
    const QStringList before = lwtest::showDigest(*show);
    DataProcessing opener(*show);
    QString refusal;
    QObject::connect(&opener, &DataProcessing::send_open_failed, [&](const QString& m) { refusal = m; });
    const long rssBefore = lwbench::residentKiB();
    // Both peaks are reset just before the open, so the figures printed afterwards belong to the
    // open alone.
    peakKiB(true);
    sqlHeapPeak(true);
    QElapsedTimer t;
    t.start();
    opener.slot_openScript(file);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("endless Device view, opened:\n  refused after %.1f ms, show %s; resident %ld KiB before, "
                "peak %ld KiB; "
                "SQL heap peak %lld KiB\n  (%s)\n",
                ms, lwtest::showDigest(*show) == before ? "unchanged" : "CHANGED", rssBefore, peakKiB(false),
                sqlHeapPeak() / 1024, qPrintable(refusal.section(':', 1).trimmed()));

    // The same view read through the driver's bounds alone, as if it had passed for a table.
    for (const char* order : {"", " order by id desc"}) {
        // The connection name endless is reused on each pass, which is why it is removed at the
        // end of the pass.
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(SQLCIPHER_DRIVER), "endless");
        db.setDatabaseName(file);
        db.setPassword(projectFileKey());
        db.setConnectOptions(QStringLiteral("READONLY;UNTRUSTED;STATEMENT_TIME_LIMIT_MS=%1")
                                 .arg(OPEN_STATEMENT_TIME_LIMIT_MS));
        db.open();
        long rows = 0;
        QString error;
        peakKiB(true);
        sqlHeapPeak(true);
        t.restart();
        {
            QSqlQuery q(db);
            // A forward-only query does not keep the rows it has stepped past, so memory reflects
            // the driver rather than a cache in QSqlQuery.
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("select id, LED_Num, RGB from Device") + QLatin1String(order))) {
                while (q.next())
                    ++rows;
            }
            // The error is read whether exec failed or stepping stopped partway, since either is
            // how the bounds end the read.
            error = q.lastError().databaseText();
        }
        std::printf(
            "endless Device view, read%s through the bounds alone:\n  stopped after %.0f ms and %ld rows "
            "(%s); peak resident %ld KiB, SQL heap peak %lld KiB\n",
            order, t.nsecsElapsed() / 1e6, rows, qPrintable(error), peakKiB(false), sqlHeapPeak() / 1024);
        db.close();
        // The handle is dropped before removeDatabase so that no QSqlDatabase still refers to the
        // connection being removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("endless");
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    registerSqlCipherDriver(); // before the engine starts, so its heap is bounded
    // Two arguments give rows and blocks, and a non-number reads as 0. The single word endless
    // runs the view alone. Anything else runs the view followed by both default shows.
    if (argc == 3) {
        run(QString(argv[1]).toInt(), QString(argv[2]).toInt(), 0);
    } else if (argc == 2 && QByteArray(argv[1]) == "endless") {
        endlessView();
    } else {
        endlessView();
        run(80, 1500, 0);
        run(16, 1500, 54);
    }
    return 0;
}
