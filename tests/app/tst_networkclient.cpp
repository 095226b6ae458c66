// The editor as a client of another program's lighting server, driven as a user does: the
// server (a process of its own on 127.0.0.1) is named by /SdkServers, its controllers appear
// in the set-up page's "Network" box, "Done" gives them rows (the second laid out on the
// matrix map its server sends), and the Play button sends the show's colours to the server,
// which prints what it was given.
#include "app/mainwindow.h"
#include "app/networklighting.h"
#include "core/appglobals.h"
#include "core/lightproject.h"
#include "devices/devicesetup.h"
#include "layout/cellmap.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "timeline/timebar.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace lw;

class TestNetworkClient : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QProcess server;
    QString printed; // everything the server printed so far

    // The server's lines since the last call, read as they come.
    QStringList serverLines() {
        printed += QString::fromLatin1(server.readAllStandardOutput());
        return printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The helper's map: LED k on column col[k], line line[k] of 3 lines of 5 cells.
    static void checkGridMap(const CellMap* m) {
        QVERIFY(m);
        QCOMPARE(m->objectName(), QString("NetworkGrid"));
        const int col[12] = {4, 3, 2, 1, 0, 0, 4, 4, 3, 2, 1, 0}, line[12] = {0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2};
        const QPoint origin = m->cellRect(4).topLeft(); // the top-left cell
        const int pitch = m->cellRect(3).x() - origin.x();
        QVERIFY(pitch > 0);
        for (int k = 0; k < 12; ++k) QCOMPARE(m->cellRect(k).topLeft() - origin, QPoint(col[k], line[k]) * pitch);
    }

private slots:
    void initTestCase() {
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        server.start(QStringLiteral(LW_HELPER), {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("grid")});
        QVERIFY(server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!serverLines().isEmpty(), 5000);
        const QString first = serverLines().first();
        QVERIFY2(first.startsWith("port "), qPrintable(first));
        QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
        ini.setValue(QLatin1String(SDK_SERVERS_KEY), QStringLiteral("127.0.0.1:%1").arg(first.mid(5)));
        ini.sync();
    }
    void cleanupTestCase() {
        server.closeWriteChannel(); // the helper ends when its input closes
        QVERIFY(server.waitForFinished(5000));
    }

    void controllersBecomeRowsAndPlay() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        QTRY_VERIFY_WITH_TIMEOUT(page->networkBox()->isVisible(), 5000);
        QCOMPARE(page->networkList()->text(), QString("Strip 1: 12 LEDs\nStrip 2: 12 LEDs"));
        QVERIFY(page->networkCheck()->isChecked());

        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        // The rig's own devices first (those it finds without a port: the keyboard, memory),
        // the two network controllers last.
        LightProject& p = LightProject::instance();
        const int n = w.canvas()->rowCount();
        QVERIFY(n >= 2);
        const int row = n - 1;
        {
            const auto d = p.readDevices();
            QCOMPARE(d[row - 1].remoteName, QString("Strip 1"));
            QCOMPARE(d[row].Product, int(FAMILY_NETWORK));
            QCOMPARE((QList<int>{d[row].Box, d[row].Device, d[row].LED_Num}), (QList<int>{NETWORK_BOX, 1, 12}));
            QCOMPARE(d[row].remoteName, QString("Strip 2"));
            QCOMPARE(d[row].remoteLocation, QString("helper 1"));
        }
        QCOMPARE(w.networkLighting()->feed().target(row), qMakePair(0, 1));
        checkGridMap(w.canvas()->container(row)->cellMap());
        QCOMPARE(w.canvas()->container(row - 1)->cellMap()->objectName(), QString("NetworkStrip"));

        // One long block on the second row, its LEDs coloured (10 + k, 20, 30).
        {
            auto r = p.writeRow(row);
            r->b_x1[1] = TIMELINE_ORIGIN_X;
            r->b_x2[1] = TIMELINE_ORIGIN_X + 2000;
            r->block_id = 2;
        }
        {
            auto b = p.writeBox(NETWORK_BOX);
            for (int k = 0; k < 12; ++k) QVERIFY(b.setLed(1, 1, k, 10 + k, 20, 30));
        }
        w.timeBar()->openproject(row);
        w.timeBar()->editor().set_line_pos(TIMELINE_ORIGIN_X);

        QString expected = QStringLiteral("shown 1 12"); // the helper's controller 1
        for (int k = 0; k < 12; ++k) expected += QStringLiteral(" %1").arg(packRgb(10 + k, 20, 30), 6, 16, QLatin1Char('0'));
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(w.playButtonOn());
        QTRY_VERIFY_WITH_TIMEOUT(serverLines().contains(expected), 5000);
        QTest::qWait(300);
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(!w.playButtonOn());
        // The same colours frame after frame went out once (plus a keep-alive a second).
        QVERIFY2(serverLines().count(expected) <= 2, qPrintable(QString::number(serverLines().count(expected))));
    }

    // The set-up confirmed above: the next start builds the network rows at once, before the
    // server's list can have reached the window, and they play once the list is read.
    void aConfirmedSetUpHasItsNetworkRowsAtStart() {
        MainWindow w;
        QVERIFY(!w.controllerView()->isVisible());
        const int n = w.canvas()->rowCount();
        QVERIFY(n >= 2);
        {
            const auto d = LightProject::instance().readDevices();
            QCOMPARE(d[n - 2].remoteName, QString("Strip 1"));
            QCOMPARE(d[n - 1].Product, int(FAMILY_NETWORK));
            QCOMPARE(d[n - 1].remoteName, QString("Strip 2"));
            QCOMPARE(d[n - 1].remoteLocation, QString("helper 1"));
        }
        checkGridMap(w.canvas()->container(n - 1)->cellMap()); // kept with the set-up
        QTRY_COMPARE_WITH_TIMEOUT(w.networkLighting()->feed().target(n - 1), qMakePair(0, 1), 5000);
    }
};

QTEST_MAIN(TestNetworkClient)
#include "tst_networkclient.moc"
