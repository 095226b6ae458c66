// The network lighting client against our own server in another process, and against a
// scripted server on 127.0.0.1 that misbehaves: silent on the version request, truncated
// and oversized packets, a list that changes, a restart.
#include "core/setupplan.h"
#include "playback/cmd_compute.h"
#include "playback/sdklink.h"
#include "sdk/sdkclient.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <memory>

using namespace lw::sdk;

namespace {

// Our server in a process of its own (tests/sdkserverhelper).
struct Helper {
    QProcess process;
    quint16 port = 0;
    bool start(quint16 wanted, int controllers) {
        process.start(QStringLiteral(LW_HELPER), {QString::number(wanted), QString::number(controllers)});
        if (!process.waitForStarted(5000)) return false;
        QDeadlineTimer deadline(5000);
        while (!process.canReadLine() && !deadline.hasExpired()) process.waitForReadyRead(100);
        const QByteArray line = process.readLine().trimmed();
        if (!line.startsWith("port ")) return false;
        port = quint16(line.mid(5).toUInt());
        return true;
    }
    // The next "shown" line within 5 s.
    QByteArray shown() {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith("shown")) return line;
                continue;
            }
            process.waitForReadyRead(50);
        }
        return {};
    }
    void end() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill(), process.waitForFinished(2000);
    }
    ~Helper() {
        if (process.state() != QProcess::NotRunning) end();
    }
};

// A scripted server: each packet the client sends is handed to the script with the socket.
struct FakeServer : QObject {
    QTcpServer server;
    QTcpSocket* client = nullptr;
    PacketReader reader;
    QList<Header> received;
    QList<QByteArray> payloads;
    int connections = 0;
    std::function<void(QTcpSocket*, const Header&, const QByteArray&)> script;
    FakeServer() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                client = s;
                reader.clear();
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    reader.feed(s->readAll());
                    Header h;
                    QByteArray p;
                    while (reader.next(&h, &p) == PacketReader::Result::Packet) {
                        received.append(h);
                        payloads.append(p);
                        if (script) script(s, h, p);
                    }
                });
            }
        });
    }
    bool got(uint32_t id) const {
        for (const Header& h : received)
            if (h.id == id) return true;
        return false;
    }
};

QByteArray oneStrip(uint32_t version, const QString& name = QStringLiteral("Fake strip")) {
    return controllerData(makeController(TYPE_LEDSTRIP, name, QStringLiteral("Fake"), QString(),
                                         QStringLiteral("fake"), 4),
                          version);
}

// The normal answers of a server at a version (0: it knows no packet 40).
void answer(QTcpSocket* s, const Header& h, const QByteArray& p, uint32_t version, uint32_t count = 1) {
    switch (h.id) {
    case REQUEST_PROTOCOL_VERSION:
        if (version > 0) s->write(packet(REQUEST_PROTOCOL_VERSION, u32Payload(version)));
        break;
    case REQUEST_CONTROLLER_COUNT:
        s->write(packet(REQUEST_CONTROLLER_COUNT, u32Payload(count)));
        break;
    case REQUEST_CONTROLLER_DATA: {
        const uint32_t asked = p.size() == 4 ? Reader(p.constData(), 4).u32() : 0;
        s->write(packet(REQUEST_CONTROLLER_DATA, oneStrip(asked, QStringLiteral("Fake strip %1").arg(h.devId)), h.devId));
        break;
    }
    default:
        break;
    }
}

} // namespace

class tst_SdkClient : public QObject {
    Q_OBJECT
private slots:
    void endpoints_data() {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::newRow("two") << "127.0.0.1:6742, otherpc:7000" << true << 2;
        QTest::newRow("default port") << "localhost" << true << 1;
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("bad port") << "host:70000" << false << 0;
        QTest::newRow("not a port") << "host:x" << false << 0;
        QTest::newRow("not a host") << "a b:6742" << false << 0;
    }
    void endpoints() {
        QFETCH(QString, spec);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QVector<Endpoint> out;
        QString error;
        QCOMPARE(parseEndpoints(spec, &out, &error), ok);
        if (ok) QCOMPARE(out.size(), count);
        else QVERIFY(!error.isEmpty());
    }

    // Our own server in another process: the list, colours shown there, and a restart.
    void againstOurServer() {
        auto helper = std::make_unique<Helper>();
        QVERIFY(helper->start(0, 2));
        const quint16 port = helper->port;
        SdkClient client;
        client.start({Endpoint{QStringLiteral("127.0.0.1"), port}});
        QTRY_VERIFY_WITH_TIMEOUT(client.ready(0), 5000);
        QCOMPARE(client.version(0), 4u);
        const QVector<SdkClient::Remote> list = client.controllers();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].controller.name, QStringLiteral("Strip 2"));
        QCOMPARE(list[1].controller.location, QStringLiteral("helper 1"));
        QCOMPARE(list[1].controller.ledCount(), 12);

        std::vector<Colour> colours(12);
        for (int i = 0; i < 12; ++i) colours[size_t(i)] = Colour(0x010000 * i + 0x20);
        QVERIFY(client.setColours(0, 1, colours.data(), 12));
        QByteArray want = "shown 1 12";
        for (Colour c : colours) want += ' ' + QByteArray::number(c, 16).rightJustified(6, '0');
        QCOMPARE(helper->shown(), want);
        // Unchanged colours are not sent again before the keep-alive.
        const long sent = client.updatesSent();
        QVERIFY(client.setColours(0, 1, colours.data(), 12));
        QTest::qWait(100);
        QCOMPARE(client.updatesSent(), sent);
        QCOMPARE(helper->shown(), want); // the keep-alive, within a second
        QVERIFY(!client.setColours(0, 2, colours.data(), 12)); // no such controller

        // The server goes away and comes back on the same port: the client reconnects.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sdk client: 127.0.0.1:.* trying again in 1 s"));
        helper->end();
        QTRY_VERIFY_WITH_TIMEOUT(!client.ready(0), 5000);
        helper = std::make_unique<Helper>();
        QVERIFY(helper->start(port, 1));
        QTRY_VERIFY_WITH_TIMEOUT(client.ready(0), 10000);
        QCOMPARE(client.controllers().size(), 1);
        QVERIFY(client.connects() >= 2);
    }

    // Playback hands the client every network row of a frame and wakes its thread once, after
    // the last: four rows over 100 frames that each change every row wake it about 100
    // times, not 400.
    void playbackWakesTheClientOncePerFrame() {
        constexpr int ROWS = 4, FRAMES = 100;
        Helper helper;
        QVERIFY(helper.start(0, ROWS));
        SdkClient client;
        client.start({Endpoint{QStringLiteral("127.0.0.1"), helper.port}});
        QTRY_VERIFY_WITH_TIMEOUT(client.ready(0), 5000);

        lw::LightProject project;
        QVector<lw::RowPlan> plan;
        QVector<lw::NetworkDevice> net;
        for (const SdkClient::Remote& r : client.controllers())
            net.append({r.controller.name, r.controller.location, r.controller.ledCount()});
        lw::appendNetworkRows(plan, net);
        QCOMPARE(plan.size(), ROWS);
        lw::writeRowRecords(project, plan);
        for (int r = 0; r < ROWS; ++r) { // block j lies under frame j and colours LED 0 with j
            {
                auto w = project.writeRow(r);
                for (int j = 1; j <= FRAMES; ++j) {
                    w->b_x1[j] = lw::TIMELINE_ORIGIN_X + 2 * (j - 1);
                    w->b_x2[j] = w->b_x1[j] + 1;
                }
                w->block_id = FRAMES + 1;
            }
            auto b = project.writeBox(plan[r].box);
            for (int j = 1; j <= FRAMES; ++j) QVERIFY(b.setLed(plan[r].port, j, 0, j, r, 0));
        }
        cmd_compute playback(project, cmd_compute::SenderThreads::Caller);
        for (int r = 0; r < ROWS; ++r) playback.assign_row(plan[r].box, plan[r].port, r, plan[r].family);
        lw::ClientFeed feed(client);
        playback.setNetworkOutput(&feed);
        QCOMPARE(feed.match(project, client.controllers()), ROWS);

        const long before = client.wakes(), sentBefore = client.updatesSent();
        for (int j = 1; j <= FRAMES; ++j) {
            playback.receive_frame(lw::TIMELINE_ORIGIN_X + 2 * (j - 1));
            QThread::msleep(2); // the client's thread answers between frames, as at 50 frames a second
        }
        QTest::qWait(100);
        QVERIFY(client.updatesSent() - sentBefore >= ROWS * FRAMES / 2); // the frames went out
        const long wakes = client.wakes() - before;
        qInfo() << "the client's thread woke" << wakes << "times for" << FRAMES << "frames of" << ROWS << "rows";
        QVERIFY2(wakes >= FRAMES / 4 && wakes <= FRAMES + FRAMES / 10, qPrintable(QString::number(wakes)));
        playback.setNetworkOutput(nullptr);
    }

    // A server that never answers the version request speaks version 0: after 1 s the
    // client asks for the list with empty controller requests and reads version-0 blocks.
    void silentVersionMeansZero() {
        FakeServer fake;
        fake.script = [](QTcpSocket* s, const Header& h, const QByteArray& p) { answer(s, h, p, 0); };
        SdkClient client;
        QElapsedTimer t;
        t.start();
        client.start({Endpoint{QStringLiteral("127.0.0.1"), fake.server.serverPort()}});
        QTRY_VERIFY_WITH_TIMEOUT(client.ready(0), 5000);
        QVERIFY(t.elapsed() >= SdkClient::VERSION_TIMEOUT_MS);
        QCOMPARE(client.version(0), 0u);
        QCOMPARE(client.controllers().value(0).controller.name, QStringLiteral("Fake strip 0"));
        for (int i = 0; i < fake.received.size(); ++i)
            if (fake.received[i].id == REQUEST_CONTROLLER_DATA) QCOMPARE(fake.payloads[i].size(), 0);
        // The client sent only what it needs.
        for (const Header& h : fake.received)
            QVERIFY(h.id == REQUEST_PROTOCOL_VERSION || h.id == SET_CLIENT_NAME || h.id == REQUEST_CONTROLLER_COUNT ||
                    h.id == REQUEST_CONTROLLER_DATA);
    }

    // A server at version 3 is read at 3; packet 100 makes the client read the list again.
    void listUpdated() {
        FakeServer fake;
        uint32_t count = 1;
        fake.script = [&count](QTcpSocket* s, const Header& h, const QByteArray& p) { answer(s, h, p, 3, count); };
        SdkClient client;
        QSignalSpy changed(&client, &SdkClient::controllersChanged);
        client.start({Endpoint{QStringLiteral("127.0.0.1"), fake.server.serverPort()}});
        QTRY_VERIFY_WITH_TIMEOUT(client.ready(0), 5000);
        QCOMPARE(client.version(0), 3u);
        count = 3;
        fake.client->write(packet(DEVICE_LIST_UPDATED));
        QTRY_COMPARE_WITH_TIMEOUT(client.controllers().size(), 3, 5000);
        QCOMPARE(client.controllers()[2].controller.name, QStringLiteral("Fake strip 2"));
        QVERIFY(changed.count() >= 3);
    }

    // Bad servers: each is dropped with a log line and tried again later.
    void badServers_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("logged");
        QByteArray oversized;
        appendHeader(oversized, 0, REQUEST_PROTOCOL_VERSION, MAX_PAYLOAD + 1);
        QTest::newRow("oversized") << oversized << "declares";
        QTest::newRow("wrong magic") << QByteArray("XRGB").append(12, '\0') << "wrong magic";
        QTest::newRow("malformed block") << packet(REQUEST_CONTROLLER_DATA, oneStrip(4).left(30)) << "controller 0";
        QTest::newRow("truncated, then closed") << packet(REQUEST_CONTROLLER_DATA, oneStrip(4)).left(40) << "closed";
    }
    void badServers() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, logged);
        FakeServer fake;
        const bool atData = reply.mid(8, 4) == QByteArray::fromHex("01000000");
        fake.script = [&](QTcpSocket* s, const Header& h, const QByteArray& p) {
            if ((atData && h.id == REQUEST_CONTROLLER_DATA) || (!atData && h.id == REQUEST_PROTOCOL_VERSION)) {
                s->write(reply);
                if (logged == "closed") s->disconnectFromHost();
                return;
            }
            answer(s, h, p, 4);
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sdk client: .*" + logged + ".* trying again in 1 s"));
        SdkClient client;
        client.start({Endpoint{QStringLiteral("127.0.0.1"), fake.server.serverPort()}});
        QTRY_COMPARE_WITH_TIMEOUT(fake.connections, 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(client.failures(), 1L, 5000); // logged on the client's thread
        QVERIFY(!client.ready(0));
        // Tried again after the back-off (1 s); the fault repeats, so the next wait is 2 s.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sdk client: .* trying again in 2 s"));
        QTRY_COMPARE_WITH_TIMEOUT(fake.connections, 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(client.failures(), 2L, 5000);
    }
};

QTEST_GUILESS_MAIN(tst_SdkClient)
#include "tst_sdkclient.moc"
