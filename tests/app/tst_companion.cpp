// The link to the companion program, against the fake companion (a separate process named
// "Chromalux"): the release message over TCP at start, the hand-off before playing, the
// companion taking the hardware back, and the memory-module programs asked to close.
#include "core/appglobals.h"
#include "app/companion.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "childeditor.h"
#include "devices/devicesetup.h"
#include "devices/virtualrig.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "layout/ringmath.h"
#include "layout/taichi.h"
#include "platform/singleinstance.h"
#include "platform/windowmessage.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>
#include <QTcpSocket>
#include <QtTest>

using namespace lw;
using childeditor::waitFor;

namespace {

// The fake companion as a child process; its report lines are collected as they come.
class FakeCompanion {
public:
    explicit FakeCompanion(const QStringList& args,
                           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(qEnvironmentVariable("LW_TEST_BIN_DIR") + "/lw_fakecompanion", args);
    }
    ~FakeCompanion() {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) childeditor::stop(process);
    }
    bool ready() { return waitForLine("ready", 20000); }
    QList<QByteArray> lines() {
        while (process.canReadLine())
            seen << process.readLine().trimmed();
        return seen;
    }
    bool waitForLine(const QByteArray& prefix, int ms = 5000) {
        return waitFor(
            [&] {
                for (const QByteArray& l : lines())
                    if (l.startsWith(prefix)) return true;
                return false;
            },
            ms);
    }
    QList<QByteArray> linesStarting(const QByteArray& prefix) {
        QList<QByteArray> out;
        for (const QByteArray& l : lines())
            if (l.startsWith(prefix)) out << l;
        return out;
    }
    void command(const QByteArray& c) {
        process.write(c + "\n");
        process.waitForBytesWritten(1000);
    }
    QProcess process;
    QList<QByteArray> seen;
};

// The point of ring map that hits LED k.
QPoint pointOfLed(const RingMap* map, int k) {
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            if (ringHit(map->ringLayout(), x, y, map->mapSize()) == k) return QPoint(x, y);
    return QPoint(-1, -1);
}

bool portFree() {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, COMPANION_PORT);
    const bool listening = probe.waitForConnected(300);
    probe.abort();
    return !listening;
}

} // namespace

class TestCompanion : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // A window with one device row and one painted block, on the virtual rig.
    void setUpShow(MainWindow& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        page->edit_box(0);
        page->currentIndex(1, 1);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        w.setBrush(255, 0, 0);
        RingMap* map = w.canvas()->container(0)->ringMap();
        QVERIFY(map);
        QTest::mouseClick(map, Qt::LeftButton, {}, pointOfLed(map, 3));
    }

private slots:
    void initTestCase() {
        // The runtime folder of this test alone (the sockets live there); the fake
        // companion inherits it.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(!runtime.isEmpty());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
    }

    void init() { QFile::remove(appPaths().boxIniPath); } // every window starts at the set-up page

    // The editor, started as a program, sends the companion exactly one message: the
    // Base64 of the command text followed by "&".
    void startSendsTheCloseCommandOnce() {
        const QByteArray expected = QByteArray(R"({ "Close": "1", "VK": "Xento" })").toBase64() + "&";
        QCOMPARE(syncMessage(syncCommandText()), expected);

        FakeCompanion companion({"--tcp"});
        QVERIFY(companion.ready());
        childeditor::Home home;
        QProcess editor;
        editor.setProcessEnvironment(home.env());
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(qEnvironmentVariable("LW_BIN_DIR") + "/Lumaweave", {"--virtual-rig"});
        QVERIFY(editor.waitForStarted(5000));
        // Only what comes from the editor counts (another program may talk to the port).
        QList<QByteArray> fromEditor;
        auto collect = [&] {
            fromEditor.clear();
            for (const QByteArray& l : companion.linesStarting("tcp ")) {
                const QList<QByteArray> f = l.split(' ');
                if (childeditor::ownsLocalTcpPort(editor.processId(), quint16(f[1].toUInt())))
                    fromEditor << f[2];
            }
            return !fromEditor.isEmpty();
        };
        QVERIFY(waitFor(collect, 20000));
        QTest::qWait(1500); // nothing more follows
        collect();
        QCOMPARE(fromEditor, QList<QByteArray>{expected});
        QCOMPARE(editor.state(), QProcess::Running);
        childeditor::stop(editor);
    }

    // With nothing on the port the window comes up as usual; the message is only logged.
    void startWithNothingListening() {
        QVERIFY(waitFor(portFree, 10000));
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTcpSocket* socket = w.companion()->syncEvent()->socket();
        QTRY_COMPARE(socket->error(), QAbstractSocket::ConnectionRefusedError);
        QVERIFY(w.isVisible());
        QVERIFY(!w.findChild<QWidget*>("problem"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Play hands the hardware over to the companion's top-level window (not to the window
    // it owns) and plays; the companion's 0x8787 stops playback; when idle it changes nothing.
    void playHandsOffAndTheCompanionTakesItBack() {
        SingleInstance self{QString::fromLatin1(INSTANCE_NAME)};
        QVERIFY(self.acquire());
        FakeCompanion companion({"--windows"});
        QVERIFY(companion.ready());

        MainWindow w;
        setUpShow(w);
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(w.timeBar()->editor().isPlaying());
        QVERIFY(companion.waitForLine("window Chromalux 8787 1 1"));
        QTest::qWait(200);
        QCOMPARE(companion.linesStarting("window ").size(), 1); // "Chromalux Settings" got nothing

        companion.command("handoff");
        QVERIFY(companion.waitForLine("sent 1"));
        QTRY_VERIFY(!w.timeBar()->editor().isPlaying());
        QVERIFY(!w.playButtonOn());
        QVERIFY(w.playButton()->styleSheet().contains("Play.png"));

        // Idle: the request changes nothing.
        QSignalSpy requests(w.companion(), &CompanionLink::hardwareRequested);
        companion.seen.clear();
        companion.command("handoff");
        QVERIFY(companion.waitForLine("sent 1"));
        QTRY_COMPARE(requests.count(), 1);
        QVERIFY(!w.timeBar()->editor().isPlaying());
        QVERIFY(!w.playButtonOn());

        // Space plays too, and hands over first as well.
        companion.seen.clear();
        QTest::keyClick(&w, Qt::Key_Space);
        QVERIFY(w.timeBar()->editor().isPlaying());
        QVERIFY(companion.waitForLine("window Chromalux 8787 1 1"));
        QTest::keyClick(&w, Qt::Key_Space);
        QVERIFY(!w.timeBar()->editor().isPlaying());
    }

    // No companion process: play sends nothing (a socket named like the companion's but
    // held by another program gets nothing) and plays; 0x8787 from another program is refused.
    void withoutTheCompanionPlayAlone() {
        SingleInstance self{QString::fromLatin1(INSTANCE_NAME)};
        QVERIFY(self.acquire());
        QLocalServer decoy;
        QLocalServer::removeServer(windowSocketPath("Chromalux"));
        QVERIFY(decoy.listen(windowSocketPath("Chromalux")));

        MainWindow w;
        setUpShow(w);
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(w.timeBar()->editor().isPlaying());
        QTest::qWait(200);
        QVERIFY(!decoy.hasPendingConnections());

        QSignalSpy requests(w.companion(), &CompanionLink::hardwareRequested);
        QVERIFY(sendWindowMessage(QLatin1String(INSTANCE_NAME), MSG_COMPANION_HANDOFF, 1, 1));
        QTest::qWait(300);
        QCOMPARE(requests.count(), 0);
        QVERIFY(w.timeBar()->editor().isPlaying());
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
    }

    // The loading view's "OK" asks the memory-module programs that run to close, then quits.
    void okClosesTheMemoryProgramsAndQuits() {
        struct Received {
            qint32 code = 0, w = 0, l = 0;
            int count = 0;
        } got;
        QLocalServer running; // "BRAWNMEM RGB" runs, "BRAWNMEM RGB Control" does not
        QLocalServer::removeServer(windowSocketPath("BRAWNMEM RGB"));
        QVERIFY(running.listen(windowSocketPath("BRAWNMEM RGB")));
        connect(&running, &QLocalServer::newConnection, this, [&] {
            QLocalSocket* c = running.nextPendingConnection();
            connect(c, &QLocalSocket::readyRead, this, [&got, c] {
                if (c->bytesAvailable() < 12) return;
                QDataStream in(c);
                in >> got.code >> got.w >> got.l;
                ++got.count;
            });
        });

        MainWindow w;
        w.show();
        Loading_View* view = w.loadingView();
        view->isStartLoading(true);
        view->warningPanel()->show();
        auto* ok = view->warningPanel()->findChild<QPushButton*>("btn_OK");
        QVERIFY(ok);
        QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
        QTimer guard;
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0); // quit, not the guard
        QTRY_COMPARE(got.count, 1);
        QCOMPARE(got.code, qint32(0x8301));
        QCOMPARE(got.w, 1);
        QCOMPARE(got.l, 1);
        view->isStartLoading(false);
    }
};

QTEST_MAIN(TestCompanion)
#include "tst_companion.moc"
