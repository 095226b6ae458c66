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
#include <QScopeGuard>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// The resident memory of a process, in bytes (0 when it is gone).
qint64 residentBytes(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toLongLong() * 1024;
    return 0;
}

// A plain listener on 127.0.0.1:5489 (another test run may hold the port for a while).
int listenOnCompanionPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(COMPANION_PORT);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QElapsedTimer t;
    t.start();
    while (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) {
        if (t.elapsed() > 20000) {
            close(fd);
            return -1;
        }
        QThread::msleep(100);
    }
    return fd;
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
        const QString log = home.dir.filePath("net.log");
        QProcess editor;
        editor.setProcessEnvironment(home.guardedEnv(log));
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(qEnvironmentVariable("LW_BIN_DIR") + "/Lumaweave", {"--virtual-rig"});
        QVERIFY(editor.waitForStarted(5000));
        // Only what comes from the editor counts (another program may talk to the port);
        // its connection is told by its port, which the guard wrote down.
        QList<QByteArray> fromEditor;
        auto collect = [&] {
            fromEditor.clear();
            const QSet<quint16> ports = childeditor::guardedLocalPorts(log, COMPANION_PORT);
            for (const QByteArray& l : companion.linesStarting("tcp ")) {
                const QList<QByteArray> f = l.split(' ');
                if (ports.contains(quint16(f[1].toUInt()))) fromEditor << f[2];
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

    // A peer on the companion's port that takes the message, then sends 256 MiB and keeps
    // its end open: the editor gets the message out, closes, and its resident memory stays
    // where it was.
    void aFloodingPeerCostsTheEditorNoMemory() {
        const QByteArray expected = syncMessage(syncCommandText());
        const int listener = listenOnCompanionPort();
        QVERIFY2(listener >= 0, "cannot listen on 127.0.0.1:5489");
        auto closeListener = qScopeGuard([listener] { close(listener); });
        childeditor::Home home;
        const QString log = home.dir.filePath("net.log");
        QProcess editor;
        editor.setProcessEnvironment(home.guardedEnv(log));
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(qEnvironmentVariable("LW_BIN_DIR") + "/Lumaweave", {"--virtual-rig"});
        QVERIFY(editor.waitForStarted(5000));
        auto stopEditor = qScopeGuard([&editor] { childeditor::stop(editor); });

        // The editor's connection, told from others by its port; others are dropped.
        int peer = -1;
        QByteArray received;
        bool closed = false;
        auto takeWhatCame = [&] {
            char buf[4096];
            for (;;) {
                const ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) received.append(buf, int(n));
                // The end of the stream, or a reset because the editor closed while bytes
                // were on their way to it.
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closed = true;
                if (n <= 0) return;
            }
        };
        QVERIFY(waitFor(
            [&] {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const int c = accept4(listener, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
                if (c >= 0) {
                    if (peer < 0 && childeditor::guardedLocalPorts(log, COMPANION_PORT).contains(ntohs(from.sin_port)))
                        peer = c;
                    else
                        close(c);
                }
                if (peer >= 0) takeWhatCame();
                return received.contains('&');
            },
            30000));
        auto closePeer = qScopeGuard([&peer] { close(peer); });

        // The editor's memory once its start has settled.
        qint64 before = residentBytes(editor.processId());
        QVERIFY(waitFor(
            [&] {
                QTest::qWait(500);
                const qint64 now = residentBytes(editor.processId());
                const bool steady = qAbs(now - before) < 512 * 1024;
                before = now;
                return steady;
            },
            20000));

        // 256 MiB, as fast as the editor takes them, for at most 15 seconds.
        const QByteArray chunk(1 << 20, 'x');
        qint64 sent = 0, most = before;
        QElapsedTimer t;
        t.start();
        while (sent < (qint64(256) << 20) && t.elapsed() < 15000) {
            pollfd p{peer, POLLOUT, 0};
            poll(&p, 1, 50);
            const ssize_t n = send(peer, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += n;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break; // the editor has closed
            most = qMax(most, residentBytes(editor.processId()));
        }
        const int floodMs = int(t.elapsed());
        for (int i = 0; i < 20; ++i) { // the connection stays open on this side
            QTest::qWait(50);
            most = qMax(most, residentBytes(editor.processId()));
        }
        qInfo().noquote() << QStringLiteral("resident memory %1 MiB before, at most %2 MiB while %3 MiB were "
                                            "sent in %4 ms")
                                 .arg(before / 1048576.0, 0, 'f', 1)
                                 .arg(most / 1048576.0, 0, 'f', 1)
                                 .arg(sent / 1048576.0, 0, 'f', 1)
                                 .arg(floodMs);
        QVERIFY2(most - before < 8 * 1024 * 1024, "the editor's memory grew by 8 MB or more");
        QVERIFY2(waitFor(
                     [&] {
                         takeWhatCame();
                         return closed;
                     },
                     5000),
                 "the editor keeps the connection open");
        QCOMPARE(received, expected);
        QCOMPARE(editor.state(), QProcess::Running);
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
