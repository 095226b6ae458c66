// The device-row labels beside the timeline: their names, the row a press selects and the
// selection styles.
#include "core/appglobals.h"
#include "layout/devicerows.h"
#include "layout/time_device_name.h"
#include "core/lightproject.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lw;

// Each private slot is one test; Qt Test calls init before every one, and each slot named with
// _data supplies the rows that its namesake reads with QFETCH.
class TestTimeDeviceName : public QObject {
    Q_OBJECT
private slots:
    // The device count lives in the shared project, so it is reset to 0 here, keeping the 3 or 4
    // rows set by one press test from leaking into the next.
    void init() { LightProject::instance().deviceCount = 0; }

    // An empty expected name means the code gets no label at all.
    void names_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("dxWaterBlocks");
        QTest::addColumn<int>("dxFans");
        QTest::addColumn<QString>("name");
        // Code 2 takes the pair name only when the water-block counter is nonzero, and code 4 only
        // when the fan counter is.
        QTest::newRow("water block, no pair") << 2 << 0 << 0 << "Glacio RGB";
        QTest::newRow("fans, no pair") << 4 << 0 << 0 << "Orbix Duo";
        QTest::newRow("water block of a pair") << 2 << 1 << 2 << "Glacio DX WB";
        QTest::newRow("fans of a pair") << 4 << 1 << 2 << "Glacio DX Fan";
        // Each name follows its own counter.
        QTest::newRow("water block, only fans counted") << 2 << 0 << 1 << "Glacio RGB";
        QTest::newRow("fans, only water blocks counted") << 4 << 1 << 0 << "Orbix Duo";
        QTest::newRow("other codes ignore the pair") << 1 << 1 << 1 << "Orbix Plus";
        QTest::newRow("case top") << 18 << 0 << 0 << "Vaultcase 350P";
        QTest::newRow("case bottom") << 19 << 0 << 0 << "Vaultcase 350P";
        QTest::newRow("keyboard") << 20 << 0 << 0 << "Tier 20 GT";
        QTest::newRow("memory") << 50 << 0 << 0 << "BRAWNMEM";
        // Codes 0, 21, 51 and -2 all fall outside the named codes and give an empty name.
        QTest::newRow("no device") << 0 << 0 << 0 << "";
        QTest::newRow("unassigned 21") << 21 << 0 << 0 << "";
        QTest::newRow("past 50") << 51 << 0 << 0 << "";
        QTest::newRow("negative") << -2 << 0 << 0 << "";
    }
    void names() {
        QFETCH(int, code);
        QFETCH(int, dxWaterBlocks);
        QFETCH(int, dxFans);
        QFETCH(QString, name);
        QCOMPARE(deviceRowName(code, dxWaterBlocks, dxFans), name);

        // The widget shows the same name, or creates no label at all.
        time_device_name rows;
        rows.set_dx_pair(dxWaterBlocks, dxFans);
        rows.init_device(code, 3);
        QLabel* label = rows.label(3);
        if (name.isEmpty()) {
            QVERIFY(!label);
            QVERIFY(rows.findChildren<QLabel*>(QStringLiteral("devicename")).isEmpty());
            return;
        }
        QVERIFY(label);
        QCOMPARE(label->text(), name);
        QCOMPARE(label->objectName(), QStringLiteral("devicename"));
        // Rows are 25 pixels apart and each label starts 2 pixels below its row's top, so row 3's
        // label is at y = 25 * 3 + 2 = 77.
        QCOMPARE(label->geometry(), QRect(5, 77, 165, 22));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->styleSheet(), QString::fromLatin1(time_device_name::normalStyle));
    }

    // A DX pair on two rows reads "Glacio DX WB" and "Glacio DX Fan".
    void dxPairRows() {
        time_device_name rows;
        rows.set_dx_pair(1, 1);
        rows.init_device(2, 0);
        rows.init_device(4, 1);
        QCOMPARE(rows.label(0)->text(), QStringLiteral("Glacio DX WB"));
        QCOMPARE(rows.label(1)->text(), QStringLiteral("Glacio DX Fan"));
    }

    void rowAtY_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("deviceCount");
        QTest::addColumn<int>("row");
        // A row is y / 25 when that is below the count: 24 gives 0 and 25 gives 1, while 75 gives
        // 3, which is not below 3, so the result is -1.
        QTest::newRow("top of row 0") << 0 << 3 << 0;
        QTest::newRow("last pixel of row 0") << 24 << 3 << 0;
        QTest::newRow("exactly 25 is row 1") << 25 << 3 << 1;
        QTest::newRow("exactly 50 is row 2") << 50 << 3 << 2;
        QTest::newRow("exactly 75, below the last row") << 75 << 3 << -1;
        // 1999 / 25 = 79, the last of 80 rows; 2000 / 25 = 80, which is past them.
        QTest::newRow("far below") << 1999 << 80 << 79;
        QTest::newRow("past 80 rows") << 2000 << 80 << -1;
        QTest::newRow("no rows") << 0 << 0 << -1;
        // y = -1 must give -1, not the 0 that truncating -1 / 25 would yield.
        QTest::newRow("above the first row") << -1 << 3 << -1;
    }
    void rowAtY() {
        QFETCH(int, y);
        QFETCH(int, deviceCount);
        QFETCH(int, row);
        QCOMPARE(deviceRowAt(y, deviceCount), row);
    }

    void fontSize() {
        QCOMPARE(deviceRowFontPoints(1.0), 12);
        QCOMPARE(deviceRowFontPoints(1.25), 15);
        QCOMPARE(deviceRowFontPoints(0.75), 15);
    }

    // A press exactly on y = 25 * n selects row n: send_fannum then chnage_bar, the label
    // turns dark red and the previous one normal again. A press below the last row, or with
    // another button, does nothing.
    void pressSelectsRow() {
        time_device_name rows;
        // The widget is made tall enough that every press point lies inside it.
        rows.resize(200, 2000);
        for (int r = 0; r < 3; ++r)
            rows.init_device(1, r);
        // Without this the count would stay at the 0 from init, and rowAtY shows that a count of 0
        // gives -1 for every y, so no press would select anything.
        LightProject::instance().deviceCount = 3;
        QSignalSpy fannum(&rows, &time_device_name::send_fannum);
        QSignalSpy bar(&rows, &time_device_name::chnage_bar);

        // y = 50 is 50 / 25, which is row 2.
        QTest::mouseClick(&rows, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(fannum.count(), 1);
        QCOMPARE(fannum.at(0).at(0).toInt(), 2);
        QCOMPARE(bar.count(), 1);
        QCOMPARE(bar.at(0).at(0).toInt(), 2);
        QCOMPARE(rows.selectedRow(), 2);
        QCOMPARE(rows.label(2)->styleSheet(), QString::fromLatin1(time_device_name::selectedStyle));

        // Moving the selection to row 1 makes row 2 the previous row and returns it to the normal
        // style.
        QTest::mouseClick(&rows, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
        QCOMPARE(fannum.last().at(0).toInt(), 1);
        QCOMPARE(rows.previousRow(), 2);
        QCOMPARE(rows.label(1)->styleSheet(), QString::fromLatin1(time_device_name::selectedStyle));
        QCOMPARE(rows.label(2)->styleSheet(), QString::fromLatin1(time_device_name::normalStyle));

        QTest::mouseClick(&rows, Qt::LeftButton, Qt::NoModifier, QPoint(50, 75)); // below row 2
        QTest::mouseClick(&rows, Qt::RightButton, Qt::NoModifier, QPoint(50, 10));
        // There are still two of each signal: neither the press below the rows nor the
        // right-button press emitted anything.
        QCOMPARE(fannum.count(), 2);
        QCOMPARE(bar.count(), 2);
        QCOMPARE(rows.selectedRow(), 1);
    }

    // Selecting the same row twice leaves it dark red; deselecting (-1) returns it to
    // normal, and the next selection shows again.
    void selectFromElsewhere() {
        time_device_name rows;
        for (int r = 0; r < 4; ++r)
            rows.init_device(5, r);
        LightProject::instance().deviceCount = 4;
        QSignalSpy bar(&rows, &time_device_name::chnage_bar);
        rows.select_device(3);
        rows.select_device(3);
        QCOMPARE(rows.label(3)->styleSheet(), QString::fromLatin1(time_device_name::selectedStyle));
        rows.select_device(-1);
        QCOMPARE(rows.label(3)->styleSheet(), QString::fromLatin1(time_device_name::normalStyle));
        rows.select_device(0);
        QCOMPARE(rows.label(0)->styleSheet(), QString::fromLatin1(time_device_name::selectedStyle));
        // There is one chnage_bar per select_device call, including the repeated 3 and the -1, so
        // the third emission carries -1.
        QCOMPARE(bar.count(), 4);
        QCOMPARE(bar.at(2).at(0).toInt(), -1);
        rows.select_device(79); // a row without a label: nothing to restyle, no crash
        // Selecting 79 still returns row 0, the previous selection, to the normal style.
        QCOMPARE(rows.label(0)->styleSheet(), QString::fromLatin1(time_device_name::normalStyle));
    }

    // A rebuild replaces a row's label and clear_device removes them all; rows outside the
    // 80 are refused.
    void rebuild() {
        time_device_name rows;
        rows.init_device(1, 0);
        // Code 17 on row 0 replaces the code-1 label instead of adding a second one.
        rows.init_device(17, 0);
        QCOMPARE(rows.findChildren<QLabel*>(QStringLiteral("devicename")).size(), 1);
        QCOMPARE(rows.label(0)->text(), QStringLiteral("Orbix Quad"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("row 80 is not a device row"));
        rows.init_device(1, MAX_ROWS);
        // 79 is the last row accepted; its label sits at 25 * 79 + 2 = 1977.
        rows.init_device(1, 79);
        QCOMPARE(rows.label(79)->geometry().y(), 25 * 79 + 2);
        rows.clear_device();
        QVERIFY(rows.findChildren<QLabel*>(QStringLiteral("devicename")).isEmpty());
        QVERIFY(!rows.label(0));
    }

    // The font follows the screen scale.
    void labelFont() {
        // dpiScale is a shared global that is read when each label is built. It is restored before
        // the checks, so a failing QCOMPARE, which returns at once, cannot leave it changed for
        // later tests.
        const double saved = dpiScale;
        time_device_name rows;
        dpiScale = 1.0;
        rows.init_device(3, 0);
        dpiScale = 1.5;
        rows.init_device(3, 1);
        dpiScale = saved;
        QCOMPARE(rows.label(0)->font().family(), QStringLiteral("Arial"));
        // Row 0 keeps the 12 points it got at scale 1.0; raising the scale afterwards only affects
        // row 1, which is built at 1.5 and gets 15.
        QCOMPARE(rows.label(0)->font().pointSize(), 12);
        QCOMPARE(rows.label(1)->font().pointSize(), 15);
    }

    // The column paints its dark background and a grey line under every row.
    void painting() {
        time_device_name rows;
        rows.resize(200, 200);
        const QImage image = rows.grab().toImage();
        // y = 25 and y = 150 are multiples of 25 and fall on row lines, while y = 10 and y = 160
        // lie inside rows and show the background.
        QCOMPARE(QColor(image.pixel(100, 10)), QColor(40, 40, 40));
        QCOMPARE(QColor(image.pixel(100, 25)), QColor(100, 100, 100));
        QCOMPARE(QColor(image.pixel(100, 150)), QColor(100, 100, 100));
        QCOMPARE(QColor(image.pixel(100, 160)), QColor(40, 40, 40));
    }
};

// QTEST_MAIN creates the application object that the widgets need and then runs the slots in the
// order they are declared.
QTEST_MAIN(TestTimeDeviceName)
#include "tst_time_device_name.moc"
