// A show made by hand and played from end to end on the virtual rig, driven through the
// widgets: set-up page, canvas, LED map, play button; then saved, and opened again after
// the editor was started anew.
#include "core/appglobals.h"
#include "project/dataprocessing.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "devices/devicesetup.h"
#include "devices/virtualrig.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "layout/ringmath.h"
#include "layout/taichi.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"
#include "project/projectfixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace lw;

namespace {
// A point of the map that hits LED k.
QPoint pointOfLed(const RingMap* map, int k) {
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            if (ringHit(map->ringLayout(), x, y, map->mapSize()) == k) return QPoint(x, y);
    return QPoint(-1, -1);
}
} // namespace

// Runs a helper and leaves the test case at once when a check inside it failed (a helper's
// QVERIFY only leaves the helper).
#define CHECKED(call)                                                                              \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed()) return;                                                    \
    } while (false)

class TestEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    LightProject& p = LightProject::instance();
    VirtualRig* rig = nullptr;

    void paint(MainWindow& w, int row, int led, int r, int g, int b) {
        w.setBrush(r, g, b);
        EditFan* container = w.canvas()->container(row);
        QVERIFY2(container, qPrintable(QStringLiteral("no container for row %1").arg(row)));
        RingMap* map = container->ringMap();
        QVERIFY(map);
        const QPoint at = pointOfLed(map, led);
        QVERIFY(at.x() >= 0);
        QTest::mouseClick(map, Qt::LeftButton, {}, at);
    }

    static void press(MainWindow& w, const char* button) {
        auto* b = w.findChild<QPushButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // The set-up page as a fresh start shows it on the rig: a device on port 1 of each box,
    // then "Done". The canvas then holds three rows: both devices and the rig's keyboard.
    void confirmSetUp(MainWindow& w) {
        Controller_view* page = w.controllerView();
        QVERIFY(page->isVisible());
        QCOMPARE(page->setup().shownCount(), 2); // the rig's family 1 and family 4 boxes
        page->edit_box(0);
        page->currentIndex(1, 1); // port 1 of box 0: "Orbix Plus"
        page->edit_box(1);
        page->currentIndex(1, 17); // port 1 of box 1: "Orbix Quad"
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QCOMPARE(w.canvas()->rowCount(), 3); // and the rig's keyboard, last
    }

    // A window on the canvas with the set-up confirmed, its file dialogs answering file.
    void startOnCanvas(MainWindow& w, const QString& file) {
        savedOnce = false;
        w.setFileChooser([file](const QString&, const QString&, bool) { return file; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        CHECKED(confirmSetUp(w));
    }

private slots:
    void initTestCase() {
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        rig = activeVirtualRig();
        QVERIFY(rig);
    }

    // Every case starts as on a first start: an empty model and no set-up confirmed yet.
    void init() {
        p.reset();
        QFile::remove(appPaths().boxIniPath);
        QFile::remove(appPaths().fanIniPath);
    }

    void makePlaySaveReopen() {
        const QString file = dir.filePath("show.db");
        {
            MainWindow w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            CHECKED(confirmSetUp(w));
            QCOMPARE(p.readDevices()[0].LED_Num, 12);
            QCOMPARE(p.readDevices()[1].LED_Num, 54);
            QCOMPARE(p.readDevices()[2].LED_Num, 113);

            CHECKED(paint(w, 0, 3, 255, 0, 0));
            CHECKED(paint(w, 0, 7, 0, 0, 255));
            CHECKED(paint(w, 1, 10, 0, 255, 0)); // another row: row 0's block is committed
            QCOMPARE(p.blockCount(0), 2);
            QCOMPARE(p.ledColour(0, 0, 1, 3), packRgb(255, 0, 0));
            QCOMPARE(p.ledColour(0, 0, 1, 7), packRgb(0, 0, 255));

            const long before1 = rig->stats(1, 0).reports, before4 = rig->stats(4, 1).reports;
            QTest::mouseClick(w.playButton(), Qt::LeftButton); // commits row 1's block too
            QVERIFY(w.timeBar()->editor().isPlaying());
            QCOMPARE(p.blockCount(1), 2);
            QCOMPARE(p.ledColour(1, 0, 1, 10), packRgb(0, 255, 0));
            QCOMPARE(checkConsistency(p), QString());
            QTRY_VERIFY(rig->stats(1, 0).reports > before1 + 10);
            QTRY_VERIFY(rig->stats(4, 1).reports > before4 + 5);
            // Family 1: two reports, LED 3 in report 1 at bytes 17..19 as green, red, blue.
            const QByteArray r1 = rig->lastReport(1, 0, 0, 0);
            QCOMPARE(r1.size(), 65);
            QCOMPARE(QByteArray::fromRawData(r1.constData(), 8).toHex(), QByteArray("0032520124030100"));
            QCOMPARE(quint8(r1[17]), quint8(0));
            QCOMPARE(quint8(r1[18]), quint8(255));
            QCOMPARE(quint8(r1[8 + 3 * 7 + 2]), quint8(255)); // LED 7 blue
            // Family 4: one 193-byte report, LED 10 at bytes 35..37.
            const QByteArray r4 = rig->lastReport(4, 1, 0, 0);
            QCOMPARE(r4.size(), 193);
            QCOMPARE(QByteArray::fromRawData(r4.constData(), 5).toHex(), QByteArray("0032520124"));
            QCOMPARE(quint8(r4[35]), quint8(255));
            QCOMPARE(quint8(r4[36]), quint8(0));
            // The canvas previews what goes out.
            QTRY_COMPARE(w.canvas()->container(0)->ringMap()->ledColor(3), QColor(255, 0, 0));
            QTest::mouseClick(w.playButton(), Qt::LeftButton);
            QVERIFY(!w.timeBar()->editor().isPlaying());

            w.setFileChooser([file](const QString&, const QString&, bool) { return file; });
            CHECKED(press(w, "savebtn"));
            QTRY_VERIFY(savedOnce);
            QTRY_VERIFY(!w.loadingView()->isVisible());
            QVERIFY(QFile::exists(file));
        }

        // Started anew: the confirmed set-up is found again and the project opens.
        p.reset();
        MainWindow again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(!again.controllerView()->isVisible());
        QCOMPARE(again.canvas()->rowCount(), 3);
        QCOMPARE(p.blockCount(0), 1);
        again.setFileChooser([file](const QString&, const QString&, bool) { return file; });
        CHECKED(press(again, "openbtn"));
        QTRY_COMPARE(p.blockCount(0), 2);
        QTRY_COMPARE(p.blockCount(1), 2);
        QCOMPARE(p.ledColour(0, 0, 1, 3), packRgb(255, 0, 0));
        QCOMPARE(p.ledColour(0, 0, 1, 7), packRgb(0, 0, 255));
        QCOMPARE(p.ledColour(1, 0, 1, 10), packRgb(0, 255, 0));
        QTRY_VERIFY(again.timeBar()->block(0, 1).valid());
        QVERIFY(again.timeBar()->block(1, 1).valid());
        QCOMPARE(checkConsistency(p), QString());
        QTRY_VERIFY(!again.loadingView()->isVisible());
    }

    // The block being painted (shown on the timeline, not yet committed) is saved, by the
    // Save button and by "Yes" in the quit question.
    void saveKeepsTheBlockBeingPainted_data() {
        QTest::addColumn<bool>("quitting");
        QTest::newRow("Save button") << false;
        QTest::newRow("Yes in the quit question") << true;
    }
    void saveKeepsTheBlockBeingPainted() {
        QFETCH(bool, quitting);
        const QString file = dir.filePath(QStringLiteral("pending-%1.db").arg(quitting));
        MainWindow w;
        CHECKED(startOnCanvas(w, file));
        CHECKED(paint(w, 0, 3, 255, 0, 0));
        CHECKED(paint(w, 0, 5, 0, 255, 0));
        QVERIFY(w.timeBar()->block(0, 1).valid()); // the block shows on the timeline
        if (quitting) {
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.saveQuestion()->isVisible());
            QTest::mouseClick(w.saveQuestion()->button(1), Qt::LeftButton);
            QTRY_VERIFY(!w.isVisible());
        } else {
            CHECKED(press(w, "savebtn"));
            QTRY_VERIFY(savedOnce);
            QTRY_VERIFY(!w.loadingView()->isVisible());
        }
        const lwtest::ToolResult t =
            lwtest::sqlcipherTool(file, "select id, Frame, RGB3, RGB5 from RGB_0;", projectFileKey());
        QVERIFY2(t.exitCode == 0, qPrintable(t.err));
        QCOMPARE(t.out, QStringLiteral("1|5|255|65280"));
    }

    // An open that fails leaves the show, its undo steps and savedOnce as they were.
    void failedOpenKeepsTheShow_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"wrong key", "damaged file", "no matching row"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void failedOpenKeepsTheShow() {
        QFETCH(QString, kind);
        const QString file = dir.filePath("bad-" + QString(kind).replace(' ', '-') + ".db");
        const QString project =
            "create table Device(id int primary key, Product int, Box int, Device int, "
            "DeviceType char, RGB char, LED_Num int);\n"
            "insert into Device values(0,0,0,0,'x','RGB_0',%1);\n"
            "create table RGB_0(id int primary key, Motion int, Frame int, Width int, RGB0 int);\n"
            "insert into RGB_0 values(1,0,10,10,255);\n";
        if (kind == "wrong key") {
            QCOMPARE(lwtest::sqlcipherTool(file, project.arg(12), "another key").exitCode, 0);
        } else if (kind == "damaged file") {
            QCOMPARE(lwtest::sqlcipherTool(file, project.arg(12), projectFileKey()).exitCode, 0);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 2);
            f.write(QByteArray(512, 'x'));
        } else {
            QCOMPARE(lwtest::sqlcipherTool(file, project.arg(7), projectFileKey()).exitCode, 0);
        }
        MainWindow w;
        CHECKED(startOnCanvas(w, file));
        CHECKED(paint(w, 0, 3, 255, 0, 0));
        CHECKED(paint(w, 1, 10, 0, 255, 0)); // row 0's block is committed, row 1's is being painted
        const QStringList before = lwtest::showDigest(p);
        const int undoSteps = p.undo.undoCount();
        QVERIFY(undoSteps > 0);

        CHECKED(press(w, "openbtn"));
        QTRY_VERIFY(w.findChild<QMessageBox*>("problem"));
        qInfo().noquote() << kind << "->" << w.findChild<QMessageBox*>("problem")->text();
        QTRY_VERIFY(!w.loadingView()->isVisible());
        QCOMPARE(lwtest::showDigest(p), before);
        QVERIFY(w.timeBar()->block(0, 1).valid());
        QCOMPARE(p.undo.undoCount(), undoSteps);
        QVERIFY(!savedOnce);
    }

    // "Cancel" in the loading view during an open leaves the show as it was; the next open
    // goes through.
    void cancelledOpenKeepsTheShow() {
        const QString file = dir.filePath("cancelled.db");
        MainWindow w;
        CHECKED(startOnCanvas(w, file));
        CHECKED(paint(w, 0, 3, 255, 0, 0)); // the show saved, to open again below
        CHECKED(press(w, "savebtn"));
        QTRY_VERIFY(savedOnce);
        QTRY_VERIFY(!w.loadingView()->isVisible());
        CHECKED(paint(w, 0, 3, 0, 0, 255));
        CHECKED(paint(w, 1, 10, 255, 255, 255));
        const QStringList before = lwtest::showDigest(p);
        CHECKED(press(w, "openbtn"));
        QVERIFY(w.loadingView()->isVisible());
        QVERIFY(w.loadingView()->cancelButton()->isVisible());
        QTest::mouseClick(w.loadingView()->cancelButton(), Qt::LeftButton);
        QVERIFY(!w.loadingView()->isVisible());
        QTest::qWait(1500); // the worker ends the cancelled open; anything it sent has arrived
        QCOMPARE(lwtest::showDigest(p), before);

        CHECKED(press(w, "openbtn"));
        QTRY_COMPARE(p.ledColour(0, 0, 1, 3), packRgb(255, 0, 0));
        QTRY_VERIFY(!w.loadingView()->isVisible());
        QCOMPARE(checkConsistency(p), QString());
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
