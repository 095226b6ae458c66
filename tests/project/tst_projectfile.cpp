// The project file: what a save writes (checked with the sqlcipher command-line tool, an
// independent reader), what an open makes of files written by that tool, bad files, and
// saves that fail or are killed half-way.
#include "core/appglobals.h"
#include "project/dataprocessing.h"
#include "core/devicecatalog.h"
#include "platform/sqlcipherdriver.h"
#include "projectfixture.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace lw;
using namespace lwtest;

namespace {

// The key these tests give the sqlcipher tool. A file saved with no key setting opens in the tool
// with this value, as the default-key.db check in keyIsASettingAndNeverLogged shows.
const QString KEY = QStringLiteral("qmzrwplkxv");

// What one save reported through the worker's signals. save() below collects it, and the tests
// compare it.
struct SaveOutcome {
    QStringList order; // start, failed, stop as they came
    // The sum of every send_progress increment. A whole save is expected to add up to 100.
    float progress = 0;
    // The text of the last send_save_failed. It stays empty when the save succeeded, and many
    // tests check this field rather than order.
    QString error;
};

// Runs one save on a fresh DataProcessing bound to p by calling slot_SaveScript directly in this
// thread, then returns what the lambdas recorded. The worker and its connections end when the
// function returns.
SaveOutcome save(LightProject& p, const QString& path) {
    DataProcessing worker(p);
    SaveOutcome o;
    // Start and stop are logged as words so the sequence can be compared whole. A good save gives
    // start, stop; a failed one gives start, failed, stop.
    QObject::connect(&worker, &DataProcessing::startloadingview, [&o] { o.order << "start"; });
    QObject::connect(&worker, &DataProcessing::stoploadingview, [&o] { o.order << "stop"; });
    QObject::connect(&worker, &DataProcessing::send_progress, [&o](float a) { o.progress += a; });
    QObject::connect(&worker, &DataProcessing::send_save_failed, [&o](const QString& m) {
        o.order << "failed";
        o.error = m;
    });
    worker.slot_SaveScript(path);
    return o;
}

struct OpenOutcome {
    QList<int> rows; // filled from the load
    QStringList errors;
    qint64 ms = 0;
};

// An open as the main window runs it, the load applied as it arrives.
OpenOutcome open(LightProject& p, const QString& path) {
    // Works like save(): a fresh worker for each open, with slot_openScript called directly. The
    // load goes to applyProjectLoad as soon as send_loaded carries it.
    DataProcessing worker(p);
    OpenOutcome o;
    QObject::connect(&worker, &DataProcessing::send_loaded, [&](const ProjectLoadPtr& load) {
        QString error;
        // rows becomes the list of project rows the load filled, which tests compare with the rows
        // they expect. An error from applying the load joins any open failure, so one list holds
        // both.
        o.rows = applyProjectLoad(p, *load, &error);
        if (!error.isEmpty()) o.errors << error;
    });
    // Open failures land in the same list. Tests expect it to be empty on success and to hold a
    // single entry naming the file on refusal.
    QObject::connect(&worker, &DataProcessing::send_open_failed, [&o](const QString& m) { o.errors << m; });
    // Times the whole open, including applying the load.
    QElapsedTimer t;
    t.start();
    worker.slot_openScript(path);
    o.ms = t.elapsed();
    return o;
}

// A colour that differs by row, block and LED, kept to 24 bits. For row 1, block 2, LED 3: (1000 +
// 200 + 3) × 7919 = 9 526 557, which is below 0xFFFFFF and so stays as it is.
uint32_t colourOf(int row, int block, int led) {
    return ((row * 1000 + block * 100 + led) * 7919u) & 0xFFFFFFu;
}

// Every message logged while capture is installed. Tests clear it before installing the handler
// and read it after restoring the previous one.
QStringList captured;
QtMessageHandler previousHandler = nullptr;
// Records the message text and still passes the message on to the handler it replaced, so test
// output keeps appearing.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    captured << message;
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

// Each test gets a fresh LightProject in p_ and writes its files into one temporary folder shared
// by the whole run. File names differ by test and by data row, so files from one case never meet
// another.
class TestProjectFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Replaced in init() before every test function, so no show state carries over from one test
    // to the next.
    std::unique_ptr<LightProject> p_;
    // The full path of a file in the run's temporary folder.
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    // Every test writes under dir_, so a folder that could not be made fails the run at once.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void init() {
        p_ = std::make_unique<LightProject>();
        // savedOnce is set by a successful save. Clearing it here lets each test tell whether its
        // own save counted.
        savedOnce = false;
    }

    // Several devices, blocks, Motion flags and colours survive a save and an open at the
    // zoom they were saved at.
    void roundTrip_data() {
        // Zooms 1, 2 and 8 check that x positions written at one zoom come back at the same x when
        // the file is opened at that zoom.
        QTest::addColumn<int>("zoom");
        QTest::newRow("zoom 1") << 1;
        QTest::newRow("zoom 2") << 2;
        QTest::newRow("zoom 8") << 8;
    }
    void roundTrip() {
        QFETCH(int, zoom);
        // Four rows on different boxes and ports, with different LED counts, device types and
        // families. Row 3 gets no block.
        const std::vector<RowSpec> rows = {
            {0, 0, 12, 1, 0}, {0, 3, 30, 7, 1}, {2, 1, 54, 9, 4}, {5, 4, 18, 3, 2}};
        configure(*p_, rows);
        p_->zoom = zoom;
        p_->scale = zoom;
        // Each entry is a start frame, an end frame and a Motion flag. Row r gets the first r + 1
        // entries, so row 0 has one block, row 1 has two and row 2 has all three.
        const int blocks[][3] = {{0, 50, 1}, {50, 75, 0}, {400, 2999, 1}};
        for (int r = 0; r < 3; ++r)
            for (int b = 0; b <= r; ++b)
                addBlock(*p_, r, frameToX(blocks[b][0], zoom), frameToX(blocks[b][1], zoom), blocks[b][2],
                         rows[size_t(r)].leds, [r, b](int k) { return colourOf(r, b, k); });
        // The text of every row before the save. The reopened project must produce exactly this
        // text.
        const QStringList before = showDigest(*p_);
        const QString file = path(QStringLiteral("round%1.db").arg(zoom));

        const SaveOutcome s = save(*p_, file);
        QCOMPARE(s.order, QStringList({"start", "stop"}));
        QCOMPARE(s.progress, 100.0f);
        // A successful save is also recorded outside the worker, in savedOnce.
        QVERIFY(savedOnce);

        // The project to open into is configured the same way but holds no blocks, so every block
        // it shows afterwards came from the file.
        auto back_ = std::make_unique<LightProject>();
        LightProject& back = *back_;
        configure(back, rows);
        back.zoom = zoom;
        back.scale = zoom;
        const OpenOutcome o = open(back, file);
        QCOMPARE(o.errors, QStringList());
        // All four rows were filled, including row 3, which holds no block.
        QCOMPARE(o.rows, QList<int>({0, 1, 2, 3}));
        QCOMPARE(showDigest(back), before);
        QCOMPARE(checkConsistency(back), QString());
        auto d = back.readDevices();
        // Each device row names its colour table as RGB_ followed by its row id.
        QCOMPARE(d[2].RGB, QStringLiteral("RGB_2"));
        // Block slots start at 1, so slot 3 of row 2 is its third block, the one from frame 400 to
        // frame 2999. After the open, savedStart and savedEnd hold that block's x positions at the
        // current zoom.
        QCOMPARE(d[2].savedStart.at(3), frameToX(400, zoom));
        QCOMPARE(d[2].savedEnd.at(3), frameToX(2999, zoom));
    }

    // A network controller's row is a Device row of family 20 with the controller's name
    // (and its location in NetworkDevice); on open it is found by name and location, never
    // by its LED count alone, and other rows never take it.
    void networkRowsFindTheirController() {
        // Sets a row's remote name and location, the pair the open matches a network row by.
        auto name = [](LightProject& p, int row, const char* n, const char* at) {
            auto d = p.writeDevices();
            d[row].remoteName = QString::fromUtf8(n);
            d[row].remoteLocation = QString::fromUtf8(at);
        };
        // Row 0 is a plain device. Rows 1 and 2 are network controllers on NETWORK_BOX with the
        // same LED count, so only their name and location tell them apart.
        configure(*p_, {{0, 0, 12, 1, 0}, {NETWORK_BOX, 0, 12, DEVICE_NETWORK, FAMILY_NETWORK},
                        {NETWORK_BOX, 1, 12, DEVICE_NETWORK, FAMILY_NETWORK}});
        name(*p_, 1, "Bar", "server A");
        // A name with a letter outside ASCII, which must come back unchanged through the file and
        // the tool.
        name(*p_, 2, "Bar ü", "server B");
        for (int r = 0; r < 3; ++r)
            addBlock(*p_, r, 5 + 10 * r, 50, false, 12, [r](int k) { return colourOf(r, 0, k); });
        const QStringList before = showDigest(*p_);
        const QString file = path(QStringLiteral("network.db"));
        QCOMPARE(save(*p_, file).error, QString());

        // For network rows, Product holds the family, Box holds the network box and the DeviceType
        // column holds the controller's name, as the expected text below shows.
        ToolResult t = sqlcipherTool(file, "select id, Product, Box, Device, DeviceType, LED_Num from Device order by id;", KEY);
        QCOMPARE(t.exitCode, 0);
        QCOMPARE(t.out, QStringLiteral("0|0|0|0|Orbix Plus|12\n1|20|18|0|Bar|12\n2|20|18|1|Bar ü|12"));
        // NetworkDevice holds the name and location under the Device id of each network row.
        t = sqlcipherTool(file, "select id, Name, Location from NetworkDevice order by id;", KEY);
        QCOMPARE(t.out, QStringLiteral("1|Bar|server A\n2|Bar ü|server B"));

        // Another set-up: the second controller first, a plain row, one no file row names.
        auto back_ = std::make_unique<LightProject>();
        LightProject& back = *back_;
        // The project opened into has a different layout. The second controller is now row 0, the
        // plain row sits on box 2 port 3, and row 2 carries the first controller's name but
        // another location.
        configure(back, {{NETWORK_BOX, 0, 12, DEVICE_NETWORK, FAMILY_NETWORK}, {2, 3, 12, 1, 0},
                         {NETWORK_BOX, 1, 12, DEVICE_NETWORK, FAMILY_NETWORK}});
        name(back, 0, "Bar ü", "server B");
        name(back, 2, "Bar", "server C");
        const OpenOutcome o = open(back, file);
        QCOMPARE(o.errors, QStringList());
        // Row 2 is not filled. Its name matches file row 1 but its location does not, and it does
        // not take the plain file row by LED count although both have 12 LEDs.
        QCOMPARE(o.rows, QList<int>({0, 1}));
        // Back row 0 now holds what the original row 2 held, and back row 1 holds what the
        // original row 0 held.
        QCOMPARE(rowDigest(back, 0), before[2]);
        QCOMPARE(rowDigest(back, 1), before[0]);
        // A count of 1 is the block counter's start value, the same value an empty row's digest
        // shows as n=1.
        QCOMPARE(back.blockCount(2), 1); // no block

        // A network row whose name the file lost is left out; the rest still opens.
        QCOMPARE(sqlcipherTool(file, "delete from NetworkDevice where id = 2;", KEY).exitCode, 0);
        auto again_ = std::make_unique<LightProject>();
        // This time only one controller, named as file row 2 was.
        configure(*again_, {{NETWORK_BOX, 0, 12, DEVICE_NETWORK, FAMILY_NETWORK}, {2, 3, 12, 1, 0}});
        name(*again_, 0, "Bar ü", "server B");
        const OpenOutcome o2 = open(*again_, file);
        QCOMPARE(o2.errors, QStringList());
        // Row 0's entry is gone from NetworkDevice, so only the plain row is filled.
        QCOMPARE(o2.rows, QList<int>({1}));
    }

    // The tables, columns and values of a saved file, read by the sqlcipher tool.
    void fileAsTheFormatSays_data() {
        // x1 and x2 are the block's x positions at the given zoom. Both data rows describe the
        // same stored block, frame 30 with width 50, as the row read back from RGB_3 shows.
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x1");
        QTest::addColumn<int>("x2");
        QTest::newRow("zoom 1") << 1 << 30 << 80;
        QTest::newRow("zoom 2") << 2 << 55 << 155;
    }
    void fileAsTheFormatSays() {
        QFETCH(int, zoom);
        QFETCH(int, x1);
        QFETCH(int, x2);
        // Row 1 is a memory module on MEMORY_BOX with family 5. Row 2 has device type 0 and gets
        // no block, so its table must be created empty.
        configure(
            *p_,
            {{0, 0, 12, 1, 0}, {MEMORY_BOX, 0, 8, DEVICE_MEMORY, 5}, {3, 4, 30, 0, 2}, {1, 2, 12, 3, 1}});
        p_->zoom = zoom;
        p_->scale = zoom;
        // Row 3's block colours LED 0 and LED 11 and leaves the rest black. The three RGB columns
        // read back then test the first LED, a middle one and the last.
        addBlock(*p_, 3, x1, x2, true, 12, [](int k) {
            return k == 0 ? packRgb(255, 128, 1) : k == 11 ? packRgb(0, 0, 255) : 0u;
        });
        // A block starting at x 5 and three zoom steps long, so its stored width is 3 at either
        // zoom.
        addBlock(*p_, 0, 5, 5 + 3 * zoom, false, 12, [](int) { return packRgb(1, 2, 3); });
        const QString file = path(QStringLiteral("format%1.db").arg(zoom));
        QCOMPARE(save(*p_, file).error, QString());

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The first 16 bytes are not the plain SQLite header, so the file is not stored in clear.
        QVERIFY(!raw.read(16).startsWith("SQLite format 3"));

        ToolResult t =
            sqlcipherTool(file, "select name from sqlite_master where type='table' order by name;", KEY);
        QCOMPARE(t.exitCode, 0);
        // One RGB_ table per device row, empty ones included, beside Device and nothing else.
        QCOMPARE(t.out, QStringLiteral("Device\nRGB_0\nRGB_1\nRGB_2\nRGB_3"));

        // RGB0 to RGB11, one column per LED of row 3, used in the expected statement below.
        QString columns;
        for (int k = 0; k < 12; ++k)
            columns += QStringLiteral(", RGB%1 int").arg(k);
        t = sqlcipherTool(
            file, "select sql from sqlite_master where name in ('Device','RGB_3') order by name;", KEY);
        // SQLite keeps a statement as given, but for its first two words.
        QCOMPARE(t.out,
                 "CREATE TABLE Device(id int primary key, Product int, Box int, Device int, DeviceType "
                 "char, RGB char, LED_Num int)\nCREATE TABLE 'RGB_3'(id int primary key ,Motion int ,Frame "
                 "int, Width int" +
                     columns + ")");
        t = sqlcipherTool(file, "PRAGMA table_info(RGB_3);", KEY);
        QStringList names;
        for (const QString& line : t.out.split('\n'))
            names << line.section('|', 1, 1);
        QStringList expected = {"id", "Motion", "Frame", "Width"};
        for (int k = 0; k < 12; ++k)
            expected << QStringLiteral("RGB%1").arg(k);
        QCOMPARE(names, expected);

        t = sqlcipherTool(file, "select id, Motion, Frame, Width, RGB0, RGB1, RGB11 from RGB_3;", KEY);
        // Frame and width are stored as zoom-1 values. At zoom 2, x 55 to 155 becomes frame (55 −
        // 5) / 2 + 5 = 30 and width (155 − 55) / 2 = 50. packRgb puts red in the low byte, so
        // (255, 128, 1) reads 255 + 128 × 256 + 65536 = 98559, and pure blue reads 255 × 65536 =
        // 16711680.
        QCOMPARE(t.out, QStringLiteral("1|1|30|50|98559|0|16711680"));
        t = sqlcipherTool(file, "select * from RGB_0;", KEY);
        // Row 0's block is stored as frame 5 and width 3. Every LED holds packRgb(1, 2, 3) = 1 + 2
        // × 256 + 3 × 65536 = 197121.
        QCOMPARE(t.out, QStringLiteral("1|0|5|3") + QStringLiteral("|197121").repeated(12));
        t = sqlcipherTool(file, "select count(*) from RGB_2;", KEY);
        // Row 2 has no block, so its table exists but holds no rows.
        QCOMPARE(t.out, QStringLiteral("0"));

        t = sqlcipherTool(file,
                          "select id, Product, Box, Device, DeviceType, RGB, LED_Num, typeof(Box), "
                          "typeof(DeviceType), typeof(LED_Num) from Device order by id;",
                          KEY);
        // %1 appears twice, so the RGB column is RGB_ followed by the row id. The typeof columns
        // check that Box and LED_Num are stored as integers and DeviceType as text.
        const QString row = QStringLiteral("%1|%2|%3|%4|%5|RGB_%1|%6|integer|text|integer");
        QCOMPARE(
            t.out.split('\n'),
            QStringList({row.arg(0).arg(0).arg(0).arg(0).arg(deviceTypeName(1)).arg(12),
                         row.arg(1).arg(5).arg(MEMORY_BOX).arg(0).arg(deviceTypeName(DEVICE_MEMORY)).arg(8),
                         row.arg(2).arg(2).arg(3).arg(4).arg(QString()).arg(30),
                         row.arg(3).arg(1).arg(1).arg(2).arg(deviceTypeName(3)).arg(12)}));
        // Guards the first expected row: if the name were empty, that row could not tell a written
        // name from no name.
        QVERIFY(!deviceTypeName(1).isEmpty());

        // Without the password, or with another, the tool cannot read it.
        for (const QString& key : {QString(), QStringLiteral("qmzrwplkxw")}) {
            t = sqlcipherTool(file, "select count(*) from Device;", key);
            QVERIFY2(t.exitCode != 0, qPrintable(t.out));
            QVERIFY2(t.err.contains("not a database"), qPrintable(t.err));
        }
    }

    // A project written by the sqlcipher tool: rows are handed out by LED count in
    // ascending id order; a row whose LED count the file lacks is left alone. Positions are
    // zoom-1 values and are placed at the current zoom.
    void toolWrittenFileOpensByLedCount_data() {
        // Positions in the file are zoom-1 values, so zoom 2 checks that the open converts them to
        // the current zoom.
        QTest::addColumn<int>("zoom");
        QTest::newRow("zoom 1") << 1;
        QTest::newRow("zoom 2") << 2;
    }
    void toolWrittenFileOpensByLedCount() {
        QFETCH(int, zoom);
        const QString file = path(QStringLiteral("tool%1.db").arg(zoom));
        // A Device table written directly by the tool. Ids 0 and 1 have 12 LEDs and id 2 has 30.
        QString script = "create table Device(id int primary key, Product int, Box int, Device int, "
                         "DeviceType char, RGB char, "
                         "LED_Num int);\n"
                         "INSERT INTO Device (id,Product,Box,Device,DeviceType,RGB,LED_Num) "
                         "VALUES('0','0','3','1','x','RGB_0','12');\n"
                         "INSERT INTO Device (id,Product,Box,Device,DeviceType,RGB,LED_Num) "
                         "VALUES('1','0','3','2','x','RGB_1','12');\n"
                         "INSERT INTO Device (id,Product,Box,Device,DeviceType,RGB,LED_Num) "
                         "VALUES('2','1','4','0','x','RGB_2','30');\n";
        // Creates RGB_n with leds colour columns, in the layout the save writes.
        auto table = [](int n, int leds) {
            QString cols;
            for (int k = 0; k < leds; ++k)
                cols += QStringLiteral(", RGB%1 int").arg(k);
            return QStringLiteral(
                       "create table 'RGB_%1'(id int primary key ,Motion int ,Frame int, Width int%2);\n")
                .arg(n)
                .arg(cols);
        };
        // Builds one block row in which LED 0 gets first and every LED k > 0 gets k, so a digest
        // shows which file table a row came from.
        auto block = [](int n, int id, int motion, int frame, int width, int leds, uint32_t first) {
            QString values = QStringLiteral("%1,%2,%3,%4").arg(id).arg(motion).arg(frame).arg(width);
            for (int k = 0; k < leds; ++k)
                values += QLatin1Char(',') + QString::number(k == 0 ? first : k);
            return QStringLiteral("INSERT INTO RGB_%1 VALUES(%2);\n").arg(n).arg(values);
        };
        // Table 0 holds one block, table 1 two blocks, and table 2 one block whose LED 0 is 98559.
        script += table(0, 12) + block(0, 1, 0, 10, 20, 12, 1);
        script += table(1, 12) + block(1, 1, 1, 100, 5, 12, 2) + block(1, 2, 0, 200, 10, 12, 3);
        script += table(2, 30) + block(2, 1, 0, 300, 30, 30, 98559);
        const ToolResult made = sqlcipherTool(file, script, KEY);
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));

        // Rows of 30, 12, 12 and 54 LEDs. In ascending id order, file id 0 (12 LEDs) goes to row
        // 1, id 1 (12) to row 2 and id 2 (30) to row 0. No file row has 54 LEDs, so row 3 keeps
        // its own block.
        configure(*p_, {{0, 0, 30, 1, 0}, {0, 1, 12, 1, 0}, {1, 0, 12, 1, 0}, {1, 1, 54, 1, 0}});
        p_->zoom = zoom;
        p_->scale = zoom;
        addBlock(*p_, 3, 5, 45, true, 54, [](int k) { return uint32_t(k); });
        const QString untouched = rowDigest(*p_, 3);

        const OpenOutcome o = open(*p_, file);
        QCOMPARE(o.errors, QStringList());
        QCOMPARE(o.rows, QList<int>({0, 1, 2}));
        auto expect = [zoom](int frame, int width, int motion, const QString& colours) {
            // A zoom-1 frame f lands at x (f − 5) × zoom + 5, and a width w spans w × zoom. At
            // zoom 2, frame 300 with width 30 gives x 595 to 655.
            const int x1 = (frame - 5) * zoom + 5;
            return QStringLiteral(" [%1-%2 m%3:%4]").arg(x1).arg(x1 + width * zoom).arg(motion).arg(colours);
        };
        auto leds = [](int n, uint32_t first) {
            QString s = QString::number(first) + ',';
            for (int k = 1; k < n; ++k)
                s += QString::number(k) + ',';
            return s;
        };
        // n is the block counter, one more than the number of blocks, so n=2 means a single block.
        QCOMPARE(rowDigest(*p_, 0), "n=2" + expect(300, 30, 0, leds(30, 98559)));
        QCOMPARE(rowDigest(*p_, 1), "n=2" + expect(10, 20, 0, leds(12, 1)));
        QCOMPARE(rowDigest(*p_, 2), "n=3" + expect(100, 5, 1, leds(12, 2)) + expect(200, 10, 0, leds(12, 3)));
        QCOMPARE(rowDigest(*p_, 3), untouched);
        // Row 0 sits on box 0 port 0. LED 0 of its one block came from table 2 with the value
        // 98559, which is packRgb(255, 128, 1).
        QCOMPARE(p_->ledColour(0, 0, 1, 0), packRgb(255, 128, 1));
        // The open also records in box 0 which project row port 1 now belongs to.
        QCOMPARE(p_->readBox(0).record().ports[1].deviceRow, 1);
        // checkConsistency returns empty text when the project's block rules hold.
        QCOMPARE(checkConsistency(*p_), QString());
    }

    // Files that cannot be read whole are refused with a message, and the show stays.
    void refusesUnreadableFiles_data() {
        // "missing" needs no set-up, since nothing is ever written at that path.
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"missing", "wrong password", "plain SQLite", "text file", "empty file", "truncated"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void refusesUnreadableFiles() {
        QFETCH(QString, kind);
        // One file per kind, with spaces turned into dashes.
        const QString file = path("bad-" + QString(kind).replace(' ', '-') + ".db");
        // A sound project in the saved format, used for the two kinds that hold a real database.
        const QString project =
            "create table Device(id int primary key, Product int, Box int, Device int, "
            "DeviceType char, RGB char, LED_Num int);\n"
            "INSERT INTO Device VALUES(0,0,0,0,'x','RGB_0',12);\n"
            "create table 'RGB_0'(id int primary key ,Motion int ,Frame int, Width int, RGB0 int);\n"
            "INSERT INTO RGB_0 VALUES(1,0,10,10,255);";
        // The file is readable only with another key.
        if (kind == "wrong password") {
            QCOMPARE(sqlcipherTool(file, project, "another").exitCode, 0);
        } else if (kind == "plain SQLite") {
            // Written with no key, as plain SQLite; the test confirms the header is in clear.
            QCOMPARE(sqlcipherTool(file, project, QString()).exitCode, 0);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.read(16).startsWith("SQLite format 3"));
        } else if (kind == "text file" || kind == "empty file") {
            // Opening WriteOnly creates the file with zero bytes; the text kind then gets 300
            // copies of one line.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "text file") f.write(QByteArray("this is no database\n").repeated(300));
        } else if (kind == "truncated") {
            // A large saved show, 6 rows of 300 blocks, cut to 60 percent of its size so its end
            // is gone.
            auto big_ = std::make_unique<LightProject>();
            LightProject& big = *big_;
            fillShow(big, 6, 300, 7);
            QCOMPARE(save(big, file).error, QString());
            QFile f(file);
            QVERIFY(f.resize(f.size() * 6 / 10));
        }
        // The show that must survive the refused open unchanged.
        fillShow(*p_, 6, 5, 3);
        const QStringList before = showDigest(*p_);

        const OpenOutcome o = open(*p_, file);
        // No rows filled, and exactly one message, naming the file.
        QCOMPARE(o.rows, QList<int>());
        QCOMPARE(o.errors.size(), 1);
        QVERIFY(o.errors[0].contains(file));
        QCOMPARE(showDigest(*p_), before);
    }

    // Outside input inside a readable file: bad table names, ids, LED counts, positions
    // and widths are left out or clamped, and the rows kept satisfy the block rules.
    void clampsMalformedContent() {
        const QString file = path("malformed.db");
        QString cols;
        for (int k = 0; k < 12; ++k)
            cols += QStringLiteral(", RGB%1 int").arg(k);
        // Only Device id 0 is taken. The expected result leaves rows 1 and 2 as they were,
        // although ids 1, 200 and 3 also claim 12 LEDs. Id 1 names a table containing quotes and
        // SQL, id 2 claims 1000 LEDs, and id 3 names the Device table itself.
        const QString script =
            "create table Device(id int primary key, Product int, Box int, Device int, DeviceType char, RGB "
            "char, "
            "LED_Num int);\n"
            "INSERT INTO Device VALUES(0,0,0,0,'x','RGB_0',12);\n"
            "INSERT INTO Device VALUES(1,0,0,0,'x','RGB_0''; drop table Device; --',12);\n"
            "INSERT INTO Device VALUES(2,0,0,0,'x','RGB_2',1000);\n"
            "INSERT INTO Device VALUES(200,0,0,0,'x','RGB_0',12);\n"
            "INSERT INTO Device VALUES(3,0,0,0,'x','Device',12);\n"
            "create table 'RGB_0'(id int primary key ,Motion int ,Frame int, Width int" +
            cols +
            ");\n"
            "INSERT INTO RGB_0 (id,Motion,Frame,Width,RGB0) VALUES(1,0,10,20,1);\n"         // kept
            "INSERT INTO RGB_0 (id,Motion,Frame,Width,RGB0) VALUES(2,0,25,10,2);\n"         // overlaps 1
            "INSERT INTO RGB_0 (id,Motion,Frame,Width,RGB0) VALUES(3,0,40,0,3);\n"          // width 0
            "INSERT INTO RGB_0 (id,Motion,Frame,Width,RGB0) VALUES(4,0,9000,5,4);\n"        // past the strip
            "INSERT INTO RGB_0 (id,Motion,Frame,Width,RGB0) VALUES(5000,0,100,5,5);\n"      // id too big
            "INSERT INTO RGB_0 (id,Motion,Frame,Width,RGB0) VALUES(6,7,50,10,305419896);\n" // kept, id 2, LED
                                                                                            // 0 black
            "INSERT INTO RGB_0 (id,Motion,Frame,Width,RGB0) VALUES(7,0,2990,100,'text');\n"; // shortened
        const ToolResult made = sqlcipherTool(file, script, KEY);
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));

        // Three rows of 12 LEDs. Row 1 holds a block and row 2 holds none, and both must stay as
        // they were.
        configure(*p_, {{0, 0, 12, 1, 0}, {0, 1, 12, 1, 0}, {0, 2, 12, 1, 0}});
        addBlock(*p_, 1, 100, 200, false, 12, [](int) { return 9u; });
        const QString row1 = rowDigest(*p_, 1), row2 = rowDigest(*p_, 2);

        const OpenOutcome o = open(*p_, file);
        QCOMPARE(o.errors, QStringList());
        QCOMPARE(o.rows, QList<int>({0}));
        const QString zeros = QStringLiteral("0,").repeated(11);
        // Three blocks are kept, so n=4. Id 1 at frame 10 with width 20 gives x 10 to 30. Id 6 at
        // 50 with width 10 has its Motion 7 read as 1, and its LED 0 is black because the value is
        // wider than 24 bits. Id 7 is cut to end at x 3005, with its text colour read as 0.
        QCOMPARE(rowDigest(*p_, 0),
                 "n=4 [10-30 m0:1," + zeros + "] [50-60 m1:0," + zeros + "] [2990-3005 m0:0," + zeros + "]");
        QCOMPARE(rowDigest(*p_, 1), row1);
        QCOMPARE(rowDigest(*p_, 2), row2);
        QCOMPARE(checkConsistency(*p_), QString());
        // Nothing in the file was run: the Device table is still there.
        QCOMPARE(sqlcipherTool(file, "select count(*) from Device;", KEY).out, QStringLiteral("5"));
    }

    // Files a hostile author would write, with the right key: each opens exactly its sound
    // part or is refused with the show unchanged, with the SQL engine's heap under 64 MiB
    // (the time each took is printed; bench_projectfile measures the endless view). Row 0 and row 1 are
    // configured with 12 LEDs each and hold a block before the open; "=" means the row is as it was,
    // "refused" that the open failed.
    void craftedFiles_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("row0");
        QTest::addColumn<QString>("row1");
        // When above 0, this is the per-statement time limit set on the worker for the row; 0
        // keeps the worker's own limits.
        QTest::addColumn<int>("statementLimitMs");
        const QString device = "create table Device(id int primary key, Product int, Box int, Device int, "
                               "DeviceType char, RGB char, LED_Num int);\n";
        // Builds one Device row for box 0 port 0. The id, table name and LED count are raw SQL
        // text, so rows can insert NULLs, blobs, expressions or huge numbers.
        auto dev = [](const QString& id, const QString& table, const QString& leds) {
            return QStringLiteral("insert into Device values(%1,0,0,0,'x',%2,%3);\n").arg(id, table, leds);
        };
        // Creates RGB_n with head as the fixed columns, followed by leds colour columns from RGB0
        // upward.
        auto rgb = [](int n, const QString& head = "id int primary key ,Motion int ,Frame int, Width int",
                      int leds = 12) {
            QString cols;
            for (int k = 0; k < leds; ++k)
                cols += QStringLiteral(", RGB%1 int").arg(k);
            return QStringLiteral("create table 'RGB_%1'(%2%3);\n").arg(n).arg(head, cols);
        };
        // Inserts the id, Frame, Width and first LED only, with Motion 0. The other LED columns
        // stay NULL, which the expected digests show as 0.
        auto block = [](int n, const QString& id, const QString& frame, const QString& width,
                        const QString& first) {
            return QStringLiteral("insert into RGB_%1 (id,Motion,Frame,Width,RGB0) values(%2,0,%3,%4,%5);\n")
                .arg(n)
                .arg(id, frame, width, first);
        };
        // Builds the expected row text for blocks given as start and width, with Motion 0, the
        // first LED as listed and the other 11 black. For {(100, 10)} with {7} it gives n=2
        // [100-110 m0:7,0,…].
        auto digest = [](const QList<QPair<int, int>>& blocks, const QList<uint32_t>& first) {
            QString s = QStringLiteral("n=%1").arg(blocks.size() + 1);
            for (int i = 0; i < blocks.size(); ++i)
                s += QStringLiteral(" [%1-%2 m0:%3,%4]")
                         .arg(blocks[i].first)
                         .arg(blocks[i].first + blocks[i].second)
                         .arg(first[i])
                         .arg(QStringLiteral("0,").repeated(11));
            return s;
        };
        // The markers craftedFiles reads in place of a digest.
        const QString same = "=", refused = "refused";
        // Table RGB_0 with one good block at 100, width 10, first LED 7. Rows add it after their
        // bad part, so the sound part is known.
        const QString sound = rgb(0) + block(0, "1", "100", "10", "7");
        const QString soundDigest = digest({{100, 10}}, {7});

        // The recursive view never ends; the open must stop it and refuse the file.
        QTest::newRow("Device is an endless view")
            << "create view Device as with recursive c(x) as (select 0 union all select x+1 from c) "
               "select x as id, 0 as Product, 0 as Box, 0 as Device, 'x' as DeviceType, 'RGB_0' as RGB, "
               "12 as LED_Num from c;\n" +
                   sound
            << refused << refused << 0;
        // Five copies of a 200-row table joined make 200^5 = 320 000 000 000 rows, sorted by b.x,
        // far too many to read.
        QTest::newRow("Device is a view over a huge join")
            << "create table t(x);\nwith recursive c(x) as (select 1 union all select x+1 from c limit 200) "
               "insert into t select x from c;\n"
               "create view Device as select a.x-1 as id, 0 as Product, 0 as Box, 0 as Device, 'x' as "
               "DeviceType, 'RGB_0' as RGB, 12 as LED_Num from t a, t b, t c, t d, t e order by b.x;\n" +
                   sound
            << refused << refused << 0;
        // A width of 2^63 − 1 drops that block, while the block at 100 still opens.
        QTest::newRow("Width 2^63-1")
            << device + dev("0", "'RGB_0'", "12") + rgb(0) + block(0, "1", "10", "9223372036854775807", "1") +
                   block(0, "2", "100", "10", "7")
            << soundDigest << same << 0;
        // Read as 32 bits this would be a sound width of 50: the whole 64 bits must be checked.
        QTest::newRow("Width 2^32+50")
            << device + dev("0", "'RGB_0'", "12") + rgb(0) + block(0, "1", "10", "4294967346", "1") +
                   block(0, "2", "100", "10", "7")
            << soundDigest << same << 0;
        // A width of −1 would end before it starts, so the block is dropped.
        QTest::newRow("reversed block")
            << device + dev("0", "'RGB_0'", "12") + rgb(0) + block(0, "1", "10", "-1", "1") +
                   block(0, "2", "100", "10", "7")
            << soundDigest << same << 0;
        // The entry with id −2^63 and its table RGB_1 are left out, so row 1 keeps its own block.
        QTest::newRow("Device id -2^63")
            << device + dev("-9223372036854775808", "'RGB_1'", "12") + dev("0", "'RGB_0'", "12") + sound +
                   rgb(1) + block(1, "1", "20", "5", "9")
            << soundDigest << same << 0;
        // 4294967308 is 2^32 + 12, which would read as 12 in 32 bits. That entry is dropped, and
        // id 1 fills row 0 from RGB_0.
        QTest::newRow("LED_Num 2^32+12")
            << device + dev("0", "'RGB_1'", "4294967308") + dev("1", "'RGB_0'", "12") + sound + rgb(1) +
                   block(1, "1", "20", "5", "9")
            << soundDigest << same << 0;
        // Colour data behind a view refuses the whole file, as the two virtual-table rows below
        // also do.
        QTest::newRow("RGB table is a view")
            << device + dev("0", "'RGB_0'", "12") +
                   "create table data(id, Motion, Frame, Width, RGB0);\n"
                   "insert into data values(1,0,100,10,7);\ncreate view RGB_0 as select * from data;\n"
            << refused << refused << 0;
        QTest::newRow("Device is a virtual table")
            << "create virtual table Device using fts4(id, Product, Box, DeviceType, RGB, LED_Num);\n"
               "insert into Device values(0,0,0,'x','RGB_0',12);\n" +
                   sound
            << refused << refused << 0;
        QTest::newRow("RGB table is a virtual table")
            << device + dev("0", "'RGB_0'", "12") +
                   "create virtual table RGB_0 using rtree(id, Frame, Width);\ninsert into RGB_0 "
                   "values(1,100,110);\n"
            << refused << refused << 0;
        // A trigger, an extra table and an endless view that the open never needs are ignored, and
        // the file opens normally.
        QTest::newRow("triggers and views beside the tables")
            << device +
                   "create table log(x);\ncreate trigger t after insert on Device begin insert into log "
                   "values(1); end;\ncreate view v as with recursive c(x) as (select 1 union all select "
                   "x+1 from c) select x from c;\n" +
                   dev("0", "'RGB_0'", "12") + sound
            << soundDigest << same << 0;
        // NULL ids, LED counts and table names drop their Device entries. A NULL id, Frame or
        // Width drops a block. A NULL colour or Motion reads as 0, so the kept block shows LED 0
        // as 0.
        QTest::newRow("NULLs") << device + dev("NULL", "'RGB_1'", "12") + dev("0", "'RGB_1'", "NULL") +
                                      dev("1", "NULL", "12") + dev("2", "'RGB_0'", "12") + rgb(0) +
                                      block(0, "NULL", "10", "5", "1") + block(0, "1", "NULL", "5", "2") +
                                      block(0, "2", "20", "NULL", "3") + block(0, "3", "100", "10", "NULL") +
                                      "update RGB_0 set Motion = NULL;\n"
                               << digest({{100, 10}}, {0}) << same << 0;
        // Typed columns turn whole numbers in text into integers; in an untyped column text
        // stays text and is read only when it is a whole number.
        QTest::newRow("types")
            << device + dev("'0'", "'RGB_0'", "'12'") + dev("1.5", "'RGB_1'", "12") +
                   dev("X'01'", "'RGB_1'", "12") + dev("'1x'", "'RGB_1'", "12") +
                   dev("1", "'RGB_1'", "12.0") +
                   "create table RGB_0(id int primary key, Motion, Frame, Width, RGB0);\n" +
                   block(0, "1", "'x'", "5", "1") + block(0, "2", "10.5", "5", "2") +
                   block(0, "3", "X'0A'", "5", "3") + block(0, "'4'", "'100'", "' 10'", "'7'") +
                   block(0, "5", "200", "10", "'red'") + block(0, "6", "300", "10", "16777216") +
                   block(0, "7", "400", "10", "-1") + block(0, "8", "500", "10", "1.5") +
                   block(0, "9", "9223372036854775807", "10", "1") + rgb(1) + block(1, "1", "20", "5", "9")
            << digest({{100, 10}, {200, 10}, {300, 10}, {400, 10}, {500, 10}}, {7, 0, 0, 0, 0})
            << digest({{20, 5}}, {9}) << 0;
        // Without a primary key, the same id can appear twice in Device and in RGB_0. The copies
        // add neither a block nor a second row, and id 1 still fills row 1.
        QTest::newRow("duplicates")
            << "create table Device(id int, Product int, Box int, Device int, DeviceType char, RGB char, "
               "LED_Num int);\n" +
                   dev("0", "'RGB_0'", "12") + dev("0", "'RGB_0'", "12") + dev("1", "'RGB_1'", "12") +
                   rgb(0, "id int ,Motion int ,Frame int, Width int") + block(0, "1", "100", "10", "7") +
                   block(0, "1", "100", "10", "7") + rgb(1) + block(1, "1", "20", "5", "9")
            << soundDigest << digest({{20, 5}}, {9}) << 0;
        // The expected row when a table holds 5000 one-wide blocks: the first MAX_FRAMES of them,
        // each with its first LED equal to its number.
        QString manyBlocks;
        {
            QList<QPair<int, int>> blocks;
            QList<uint32_t> first;
            for (int j = 1; j <= MAX_FRAMES; ++j) {
                blocks << qMakePair(TIMELINE_ORIGIN_X - 1 + j, 1);
                first << uint32_t(j);
            }
            manyBlocks = digest(blocks, first);
        }
        QTest::newRow("more blocks than a row holds")
            << device + dev("0", "'RGB_0'", "12") + rgb(0) +
                   "with recursive c(x) as (select 1 union all select x+1 from c limit 5000) insert into "
                   "RGB_0 "
                   "(id,Motion,Frame,Width,RGB0) select x,0,4+x,1,x from c;\n"
            << manyBlocks << same << 0;
        // 100 000 Device entries all name RGB_0 with 12 LEDs. Both rows take the sound block and
        // the rest are left out.
        QTest::newRow("more devices than the model holds")
            << device +
                   "with recursive c(x) as (select 0 union all select x+1 from c limit 100000) insert into "
                   "Device select x,0,0,0,'x','RGB_0',12 from c;\n" +
                   sound
            << soundDigest << soundDigest << 0;
        // A single colour value of 2 MiB refuses the file.
        QTest::newRow("a value too long")
            << device + dev("0", "'RGB_0'", "12") + rgb(0) + block(0, "1", "100", "10", "zeroblob(2097152)")
            << refused << refused << 0;
        // A table name of RGB_ followed by 2 097 152 hex characters refuses the file.
        QTest::newRow("a table name too long")
            << device + dev("0", "'RGB_' || hex(zeroblob(1048576))", "12") + sound << refused << refused << 0;
        // 4 + 1996 = 2000 columns, of which only RGB0 holds a colour.
        QTest::newRow("2000 columns")
            << device + dev("0", "'RGB_0'", "12") +
                   rgb(0, "id int primary key ,Motion int ,Frame int, Width int", 1996) +
                   block(0, "1", "100", "10", "7")
            << soundDigest << same << 0;
        // A file last written in WAL mode opens, and the checks in craftedFiles show the open
        // leaves no log files beside it.
        QTest::newRow("write-ahead log")
            << "PRAGMA journal_mode=WAL;\n" + device + dev("0", "'RGB_0'", "12") + sound << soundDigest
            << same << 0;
        // An upper-case Device table and column names, and a lower-case rgb_0 table, still open.
        QTest::newRow("names in other case")
            << device.toUpper().replace("DEVICE(", "DEVICE(") +
                   dev("0", "'RGB_0'", "12").replace("Device", "DEVICE") +
                   "create table rgb_0(ID int primary key, MOTION int, frame int, WIDTH int, rgb0 int);\n"
                   "insert into rgb_0 values(1,0,100,10,7);\n"
            << soundDigest << same << 0;
        // 400 000 rows whose id is text. With a 20 ms statement limit, reading them takes too long
        // and the file is refused.
        QTest::newRow("a table that reads too long")
            << device + dev("0", "'RGB_0'", "12") +
                   "create table RGB_0(id, Motion, Frame, Width, RGB0);\n"
                   "with recursive c(x) as (select 1 union all select x+1 from c limit 400000) insert into "
                   "RGB_0 "
                   "select 'x',0,0,0,0 from c;\n"
            << refused << refused << 20;
    }
    void craftedFiles() {
        QFETCH(QString, script);
        QFETCH(QString, row0);
        QFETCH(QString, row1);
        QFETCH(int, statementLimitMs);
        // Each data row gets its own file, named from its tag.
        const QString file =
            path(QStringLiteral("crafted-%1.db").arg(QTest::currentDataTag()).replace(' ', '-'));
        // Makes the tool start from no file, so the script alone decides the content.
        QFile::remove(file);
        const ToolResult made = sqlcipherTool(file, script, KEY);
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        // The file under test must be whole on its own. Even with journal_mode=WAL, SQLite folds
        // the log back in when the tool's connection closes.
        QVERIFY(!QFileInfo::exists(file + "-wal"));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Kept so the open can be shown to have changed no byte of the file.
        const QByteArray bytes = raw.readAll();
        raw.close();

        // Two 12-LED rows, each with a block far from x 100, so rows left as they were can be told
        // from rows the file filled.
        configure(*p_, {{0, 0, 12, 1, 0}, {0, 1, 12, 1, 0}});
        addBlock(*p_, 0, 1000, 1100, true, 12, [](int k) { return uint32_t(k + 1); });
        addBlock(*p_, 1, 2000, 2100, false, 12, [](int k) { return uint32_t(k + 2); });
        const QStringList before = showDigest(*p_);

        DataProcessing worker(*p_);
        if (statementLimitMs > 0) worker.setOpenTimeLimits(statementLimitMs, OPEN_TIME_LIMIT_MS);
        QStringList errors;
        QList<int> filled;
        // nullptr means errors from applying the load are not collected here; refusals arrive only
        // through send_open_failed.
        QObject::connect(&worker, &DataProcessing::send_loaded,
                         [&](const ProjectLoadPtr& load) { filled = applyProjectLoad(*p_, *load, nullptr); });
        QObject::connect(&worker, &DataProcessing::send_open_failed, [&](const QString& m) { errors << m; });
        // Called with true before the open, so that the peak read after it belongs to this open.
        sqlHeapPeak(true);
        QElapsedTimer t;
        t.start();
        worker.slot_openScript(file);
        const qint64 ms = t.elapsed();
        const qint64 heap = sqlHeapPeak();
        // Logs the tag, then "opened" or the first 160 characters of the refusal, then the time
        // and the heap peak in KiB.
        qInfo().noquote() << QTest::currentDataTag() << "->"
                          << (errors.isEmpty() ? "opened" : errors[0].left(160)) << ms << "ms, SQL heap peak"
                          << heap / 1024 << "KiB";

        // A refused file leaves no filled rows and the show as it was.
        if (row0 == "refused") {
            QCOMPARE(errors.size(), 1);
            QVERIFY(errors[0].contains(file));
            QCOMPARE(filled, QList<int>());
            QCOMPARE(showDigest(*p_), before);
        } else {
            QCOMPARE(errors, QStringList());
            QCOMPARE(rowDigest(*p_, 0), row0 == "=" ? before[0] : row0);
            QCOMPARE(rowDigest(*p_, 1), row1 == "=" ? before[1] : row1);
            QCOMPARE(checkConsistency(*p_), QString());
        }
        // 64 << 20 = 67 108 864 bytes, the bound for every data row whether refused or opened.
        QVERIFY2(heap < (qint64(64) << 20), qPrintable(QString::number(heap)));
        // Nothing was written to the file or beside it.
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The file is byte for byte as the tool left it.
        QVERIFY(raw.readAll() == bytes);
        QVERIFY(!QFileInfo::exists(file + "-wal"));
        QVERIFY(!QFileInfo::exists(file + "-shm"));
        QVERIFY(!QFileInfo::exists(file + "-journal"));
    }

    // The bounds of the driver on their own: the time limit of a statement, the engine's heap
    // limit, an interrupt from outside; each fails the statement with a message saying why.
    void driverBounds() {
        // The driver must be registered before addDatabase can name it.
        registerSqlCipherDriver();
        const QString file = path("bounds.db");
        // A tiny database keyed "k", with the tool as writer.
        QCOMPARE(sqlcipherTool(file, "create table t(x); insert into t values(1);", "k").exitCode, 0);
        // A recursive prefix that counts up forever; each check below ends it with a different
        // bound.
        const QString endless = "with recursive c(x) as (select 1 union all select x+1 from c) ";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(SQLCIPHER_DRIVER, "bounds");
            db.setDatabaseName(file);
            db.setPassword("k");
            // Read-only, the UNTRUSTED option, and a 200 ms limit per statement.
            db.setConnectOptions("READONLY;UNTRUSTED;STATEMENT_TIME_LIMIT_MS=200");
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QElapsedTimer t;
            t.start();
            // Counting an endless sequence fails once the limit passes, and the message names the
            // limit.
            QVERIFY(!q.exec(endless + "select count(*) from c"));
            QVERIFY2(q.lastError().text().contains("longer than 200 ms"), qPrintable(q.lastError().text()));
            db.close();

            // Memory: without a time limit, an endless sort (kept in memory) ends at the heap
            // limit, and an endless text at the length limit.
            db.setConnectOptions("READONLY;UNTRUSTED;STATEMENT_TIME_LIMIT_MS=30000");
            // Reopened with a 30 s limit, so the heap limit ends the next statement first.
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            q = QSqlQuery(db);
            // 16 << 20 = 16 MiB. The old limit is restored right after the query, so later
            // statements keep it.
            const qint64 old = setSqlHeapLimit(qint64(16) << 20);
            t.restart();
            // An order by must see every row before returning one, so the sort keeps growing in
            // memory.
            QVERIFY(!q.exec(endless + "select x from c order by x desc"));
            setSqlHeapLimit(old);
            qInfo() << "an endless sort ended after" << t.elapsed() << "ms";
            QVERIFY2(q.lastError().text().contains("out of memory"), qPrintable(q.lastError().text()));
            // The heap peak stayed within the 16 MiB limit.
            QVERIFY(sqlHeapPeak() <= (qint64(16) << 20));
            // hex of 1 MiB of zeros is 2 097 152 characters, past the length limit, so the
            // statement fails as too big.
            QVERIFY(!q.exec("select hex(zeroblob(1048576))"));
            QVERIFY2(q.lastError().text().contains("too big"), qPrintable(q.lastError().text()));

            std::atomic<bool> stop{false};
            // While stop is false the check returns nullptr and select x from t runs normally;
            // once stop is true, the endless count fails with the returned text.
            qobject_cast<SqlCipherDriver*>(db.driver())->setInterruptCheck([&stop]() -> const char* {
                return stop ? "stopped from outside" : nullptr;
            });
            QVERIFY(q.exec("select x from t"));
            stop = true;
            QVERIFY(!q.exec(endless + "select count(*) from c"));
            QVERIFY2(q.lastError().text().contains("stopped from outside"), qPrintable(q.lastError().text()));
            db.close();
        }
        // Runs after db has gone out of scope, since Qt warns when a connection is removed while a
        // QSqlDatabase still refers to it.
        QSqlDatabase::removeDatabase("bounds");
        // The read-only connections left no shared-memory or log file.
        QVERIFY(!QFileInfo::exists(file + "-shm"));
        QVERIFY(!QFileInfo::exists(file + "-wal"));
    }

    // A save that cannot finish says so, does not count as saved, and leaves the previous
    // file as it was.
    void failedSaveKeepsPreviousFile_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"folder missing", "folder is a file", "target is a folder", "work file blocked", "disk full"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void failedSaveKeepsPreviousFile() {
        QFETCH(QString, kind);
        // A folder per data row, so the previous file and any leftovers of one kind never meet
        // another.
        QTemporaryDir here(dir_.filePath("failXXXXXX"));
        // The previous file: a small good show saved at show.db, whose digest must reopen
        // afterwards.
        QString file = here.filePath("show.db");
        QStringList previous;
        {
            auto a_ = std::make_unique<LightProject>();
            LightProject& a = *a_;
            fillShow(a, 3, 4, 11);
            previous = showDigest(a);
            QCOMPARE(save(a, file).error, QString());
        }
        // Reset so that only the failing save could set it.
        savedOnce = false;
        if (kind == "folder missing") {
            // The parent folder does not exist.
            file = here.filePath("none/show.db");
        } else if (kind == "folder is a file") {
            // show.db is the file saved above, so it cannot hold a path inside it.
            file = here.filePath("show.db/show.db");
        } else if (kind == "target is a folder") {
            // A folder with content sits at the target path.
            QVERIFY(QDir(here.path()).mkpath("folder.db/inside"));
            file = here.filePath("folder.db");
        } else if (kind == "work file blocked") {
            // The target stays show.db, but a folder with content occupies show.db.saving, the
            // work file the checks at the end look for.
            QVERIFY(QDir(here.path()).mkpath("show.db.saving/inside"));
        }
        // Large enough to pass the 256 KiB limit in the disk-full case.
        fillShow(*p_, 16, 300, 12); // about a megabyte

        SaveOutcome s;
        if (kind == "disk full") {
            // Writes past 256 KiB fail as they do on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of
            // ending the process. The soft limit is set to 262 144 bytes and put back right after
            // the save.
            rlimit old{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit small = old;
            small.rlim_cur = 256 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            s = save(*p_, file);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        } else {
            s = save(*p_, file);
        }
        QCOMPARE(s.order, QStringList({"start", "failed", "stop"}));
        qInfo().noquote() << kind << "->" << s.error;
        // The message names the path the save was aimed at.
        QVERIFY2(s.error.contains(file), qPrintable(s.error));
        // Pending events are handled first, so a signal queued by the save would already have set
        // savedOnce.
        QCoreApplication::processEvents();
        QVERIFY(!savedOnce);

        auto back_ = std::make_unique<LightProject>();
        LightProject& back = *back_;
        // Three rows with no blocks, configured as the first three rows fillShow made for the
        // previous file.
        fillShow(back, 3, 0, 0);
        // Always the original show.db, whatever path the failing save used.
        const OpenOutcome o = open(back, here.filePath("show.db"));
        QCOMPARE(o.errors, QStringList());
        QCOMPARE(showDigest(back), previous);
        // In the blocked case the .saving path is the folder the test made. In every other case no
        // work file may remain.
        if (kind != "work file blocked") QVERIFY(!QFileInfo::exists(file + ".saving"));
        QVERIFY(!QFileInfo::exists(file + ".saving-journal"));
    }

    // A saving process killed at any moment leaves the previous file, whole, or the new one.
    void killedSaveLeavesPreviousFile() {
        // The child program is looked for in the folder named by LW_TEST_BIN_DIR.
        const QString child = QString::fromLocal8Bit(qgetenv("LW_TEST_BIN_DIR")) + "/lw_project_savechild";
        QVERIFY(QFileInfo(child).isExecutable());
        const QString file = path("killed.db");
        // 16 rows of 1000 blocks each, passed to the child as its rows and blocks per row.
        const QStringList rowsAndBlocks = {"16", "1000"};
        // Runs the child; once it says the save began, kills it after killAfterMs (< 0: never).
        // Returns the child's exit code, -2 when it was killed, or -1 when it did not run.
        int saveMs = 0;
        auto run = [&](int seed, int killAfterMs) {
            QProcess p;
            p.start(child, QStringList{file} + rowsAndBlocks + QStringList{QString::number(seed)});
            if (!p.waitForStarted(10000)) return -1;
            QByteArray out;
            // Reads until the child prints saving, so the kill delay counts from the start of the
            // save, not from process start.
            while (!out.contains("saving\n") && p.waitForReadyRead(60000))
                out += p.readAllStandardOutput();
            // waitForFinished returns false when the child is still running at the deadline, and
            // only then is the child killed.
            if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs)) {
                p.kill();
                p.waitForFinished(10000);
                return -2;
            }
            p.waitForFinished(120000);
            out += p.readAllStandardOutput();
            const int at = out.indexOf("saved ");
            // 6 is the length of "saved ", so the number that follows is the save time in ms.
            if (at >= 0) saveMs = out.mid(at + 6).trimmed().toInt();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        // A first full save of seed 1, never killed, measures how long a whole save takes and
        // leaves shows[0] in the file.
        QCOMPARE(run(1, -1), 0);
        const int fullSave = saveMs;
        QVERIFY(fullSave > 0);

        // Expected digests of the seed 1 and seed 2 shows, built in this process.
        QStringList shows[2];
        for (int seed = 1; seed <= 2; ++seed) {
            auto expected_ = std::make_unique<LightProject>();
            LightProject& expected = *expected_;
            fillShow(expected, rowsAndBlocks[0].toInt(), rowsAndBlocks[1].toInt(), uint32_t(seed));
            shows[seed - 1] = showDigest(expected);
        }
        // A fixed seed makes the sequence of draws repeat from run to run.
        QRandomGenerator random(20240611);
        int killed = 0, completed = 0;
        int current = 0; // index into shows of what the file holds
        for (int round = 0; round < 12; ++round) {
            // current 0 gives seed 2 and current 1 gives seed 1, so each round writes the show the
            // file does not hold.
            const int seed = 2 - current; // write the other show
            // Up to a quarter past the full save, so some saves finish and the next round starts from
            // the new file.
            const int result = run(seed, int(random.bounded(fullSave * 5 / 4 + 1)));
            killed += result == -2;
            completed += result == 0;
            auto back_ = std::make_unique<LightProject>();
            LightProject& back = *back_;
            // 16 rows with no blocks, so every block shown afterwards came from the file.
            fillShow(back, rowsAndBlocks[0].toInt(), 0, 0);
            const OpenOutcome o = open(back, file);
            QVERIFY2(o.errors.isEmpty(), qPrintable(o.errors.join('\n')));
            const QStringList got = showDigest(back);
            // The file holds one whole show or the other, never a mix and never an unreadable
            // file.
            QVERIFY2(got == shows[0] || got == shows[1], qPrintable(QStringLiteral("round %1").arg(round)));
            const int now = got == shows[0] ? 0 : 1;
            // A save that completed must have left the new show.
            if (result == 0) QCOMPARE(now, seed - 1);
            current = now;
        }
        qInfo() << "killed" << killed << "completed" << completed << "of 12; a full save took" << fullSave
                << "ms";
        // At least one round must have been killed during a save.
        QVERIFY(killed > 0);
    }

    // The key is a setting (the built-in value when absent) and never reaches the log.
    void keyIsASettingAndNeverLogged() {
        const QString other = QStringLiteral("zq-other-key");
        const QString file = path("keyed.db");
        fillShow(*p_, 2, 2, 5);
        captured.clear();
        // Everything logged from here to the restore below is checked for the keys.
        previousHandler = qInstallMessageHandler(capture);
        {
            // The key setting lives in the ini file at appPaths().fanIniPath, and the save and
            // open that follow read it.
            QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
            ini.setValue(PROJECT_KEY_SETTING, other);
        }
        // This save and open use the key from the setting.
        const QString error = save(*p_, file).error;
        const OpenOutcome o = open(*p_, file);
        {
            QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
            // With the setting removed, the next save and open use the built-in key.
            ini.remove(PROJECT_KEY_SETTING);
        }
        save(*p_, path("default-key.db"));
        open(*p_, path("default-key.db"));
        // Restored before the checks, since a failing QCOMPARE returns at once and would leave
        // capture installed.
        qInstallMessageHandler(previousHandler);
        QCOMPARE(error, QString());
        QCOMPARE(o.errors, QStringList());
        QCOMPARE(sqlcipherTool(file, "select count(*) from Device;", other).out, QStringLiteral("2"));
        // KEY cannot read the file saved with the other key.
        QVERIFY(sqlcipherTool(file, "select count(*) from Device;", KEY).exitCode != 0);
        QCOMPARE(sqlcipherTool(path("default-key.db"), "select count(*) from Device;", KEY).out,
                 QStringLiteral("2"));
        // More than five lines means the saves and opens logged enough for the check below to mean
        // something.
        QVERIFY(captured.size() > 5);
        for (const QString& line : qAsConst(captured)) {
            QVERIFY2(!line.contains(other) && !line.contains(KEY), qPrintable(line));
        }
    }

    void defaultFolderIsCreated() {
        AppPaths paths = appPaths();
        // Points the documents folder into the temporary folder, where it does not exist yet.
        paths.documentsDir = path("Documents/Lumaweave");
        setAppPaths(paths);
        captured.clear();
        previousHandler = qInstallMessageHandler(capture);
        const QString first = defaultProjectFolder();
        // count() counts lines equal to the text exactly, so only this message is counted.
        const int linesAfterFirst = captured.count("directory now exists");
        defaultProjectFolder();
        qInstallMessageHandler(previousHandler);
        QCOMPARE(first, paths.documentsDir);
        QVERIFY(QFileInfo(first).isDir());
        QCOMPARE(linesAfterFirst, 1);
        // The second call found the folder and logged nothing more.
        QCOMPARE(captured.count("directory now exists"), 1);
    }

    // The driver on its own: bound values, results by name, transactions, one statement per
    // query, a wrong key refused at open. The stock SQLite driver never enters the process.
    void driverAlone() {
        registerSqlCipherDriver();
        // A second registration must not fail or add a second driver.
        registerSqlCipherDriver();
        QVERIFY(QSqlDatabase::drivers().contains(SQLCIPHER_DRIVER));
        const QString file = path("driver.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(SQLCIPHER_DRIVER, "driver");
            db.setDatabaseName(file);
            db.setPassword("k1");
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QVERIFY(q.exec("create table t(a int, b char, c real, d blob)"));
            QVERIFY(q.prepare("insert into t values(?, ?, ?, ?)"));
            q.addBindValue(7);
            q.addBindValue(QStringLiteral("zwölf"));
            q.addBindValue(2.5);
            // A byte array starting with a zero byte checks that blobs are not cut short at zero.
            q.addBindValue(QByteArray("\0x", 2));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QVERIFY(q.prepare("insert into t (a, b) values(:a, :b)"));
            // A null string bound by name, in a different order from the placeholders.
            q.bindValue(":b", QVariant(QVariant::String));
            q.bindValue(":a", 8);
            QVERIFY(q.exec());
            QVERIFY(db.transaction());
            QVERIFY(q.exec("insert into t (a) values(9)"));
            // Row 9 is rolled back and must not appear below.
            QVERIFY(db.rollback());
            // Two statements in one exec are refused, and table t is kept, as tables() and the
            // final count show.
            QVERIFY(!q.exec("insert into t (a) values(10); drop table t"));
            QVERIFY(!q.exec("select nothing from nowhere"));
            QVERIFY(q.lastError().isValid());

            q.setForwardOnly(true);
            QVERIFY(q.exec("select * from t order by a"));
            QCOMPARE(q.record().indexOf("c"), 2);
            QVERIFY(q.next());
            QCOMPARE(q.value("a").toInt(), 7);
            QCOMPARE(q.value("b").toString(), QStringLiteral("zwölf"));
            QCOMPARE(q.value("c").toDouble(), 2.5);
            QCOMPARE(q.value("d").toByteArray(), QByteArray("\0x", 2));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 8);
            // Column b of the second row is the NULL bound earlier.
            QVERIFY(q.isNull(1));
            QVERIFY(!q.next());
            QCOMPARE(db.tables(), QStringList({"t"}));
            QCOMPARE(db.record("t").count(), 4);
            db.close();
            // The same file with another password is refused at open, not at the first query.
            db.setPassword("k2");
            QVERIFY(!db.open());
            QVERIFY2(db.lastError().text().contains("wrong password"), qPrintable(db.lastError().text()));
        }
        QSqlDatabase::removeDatabase("driver");
        // Two rows, 7 and 8, written through the driver and read by the tool.
        QCOMPARE(sqlcipherTool(file, "select count(*) from t;", "k1").out, QStringLiteral("2"));

        // The memory map of the process shows which SQL libraries are loaded.
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libsqlcipher"));
        QVERIFY(!mapped.contains("libqsqlite"));
    }
};

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
