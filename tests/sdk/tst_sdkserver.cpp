// The network lighting server against the published client package (run by node) and against
// raw sockets that misbehave on purpose. The rows hang on boxes of the virtual rig, driven by
// the real playback driver and senders, so a colour a client sets is checked in the report
// the emulated box takes. Everything talks to 127.0.0.1 only.
#include "core/devicecatalog.h"
#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/reports.h"
#include "devices/keyboard.h"
#include "devices/memorylighting.h"
#include "devices/virtualrig.h"
#include "playback/cmd_compute.h"
#include "playback/sdklink.h"
#include "sdk/rowcontrollers.h"
#include "sdk/sdkserver.h"
#include "simulatedcalls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace lw;
using namespace lw::sdk;

namespace {

QString nodeDir() {
    return QStringLiteral(LW_SOURCE_DIR "/tests/sdk/node");
}

// Runs the node client script; its output lines (without "done"), or a failure.
QStringList runClient(quint16 port, const QStringList& args, bool* ok) {
    QProcess node;
    node.setWorkingDirectory(nodeDir());
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral("node"), QStringList{QStringLiteral("client.js"), QString::number(port)} + args);
    const bool finished = node.waitForFinished(20000);
    if (!finished) node.kill(), node.waitForFinished(2000);
    const QStringList lines = QString::fromUtf8(node.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    *ok = finished && node.exitCode() == 0 && lines.value(lines.size() - 1) == QLatin1String("done");
    if (!*ok) qWarning() << "node client:" << lines;
    return lines.mid(0, lines.size() - 1);
}

// A raw peer: sends bytes, reads whole packets with a deadline.
struct RawPeer {
    QTcpSocket socket;
    PacketReader reader;
    bool connect(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(3000);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.waitForBytesWritten(3000);
    }
    // The next packet within ms; false on none (a timeout or the connection closed).
    bool next(Header* h, QByteArray* payload, int ms = 3000) {
        QDeadlineTimer deadline(ms);
        for (;;) {
            if (reader.next(h, payload) == PacketReader::Result::Packet) return true;
            if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState) return false;
            if (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                reader.feed(socket.readAll());
        }
    }
    // Whether the server closes the connection within ms.
    bool closedWithin(int ms) {
        QDeadlineTimer deadline(ms);
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket.waitForReadyRead(50);
            socket.readAll();
        }
        return socket.state() != QAbstractSocket::ConnectedState;
    }
};

QByteArray header(uint32_t dev, uint32_t id, uint32_t size) {
    QByteArray b;
    appendHeader(b, dev, id, size);
    return b;
}

// The report a box of the family takes for a port whose first LEDs show these colours
// (the rest dark).
QByteArray expectedReport(int family, int port, const QVector<Colour>& colours, int k) {
    const FrameLayout* layout = frameLayout(family);
    std::vector<int> r(size_t(layout->leds)), g(r.size()), b(r.size());
    for (int i = 0; i < colours.size() && i < layout->leds; ++i) {
        r[size_t(i)] = int(colours[i] & 0xFF);
        g[size_t(i)] = int(colours[i] >> 8 & 0xFF);
        b[size_t(i)] = int(colours[i] >> 16 & 0xFF);
    }
    std::vector<uint8_t> out(size_t(layout->reports) * layout->size);
    buildFrame(family, port, r.data(), g.data(), b.data(), out.data());
    return QByteArray(reinterpret_cast<const char*>(out.data()) + size_t(k) * layout->size, int(layout->size));
}

} // namespace

class tst_SdkServer : public QObject {
    Q_OBJECT
    std::unique_ptr<LightProject> project_;
    std::unique_ptr<cmd_compute> playback_;
    VirtualRig* rig_ = nullptr;
    std::unique_ptr<SdkServer> server_;

    // Rows: 0 an Orbix Plus (12 LEDs) on box 1 port 1 (family 1, box 0, port 0); 1 a Fin360
    // Plus strip (12 LEDs) on box 2 port 3 (family 4, box 1, port 2); 2 the keyboard; 3 the
    // first memory module (5 LEDs), on the simulated lighting service.
    static constexpr int ROWS = 4;
    void configureRows() {
        {
            LightProject::DevicesWrite d = project_->writeDevices();
            d[0].Box = 0, d[0].Device = 0, d[0].Product = FAMILY_36, d[0].DeviceType = 1, d[0].LED_Num = 12;
            d[1].Box = 1, d[1].Device = 2, d[1].Product = FAMILY_180, d[1].DeviceType = 7, d[1].LED_Num = 12;
            d[2].Box = KEYBOARD_BOX, d[2].Device = 0, d[2].Product = FAMILY_KEYBOARD, d[2].DeviceType = 20,
            d[2].LED_Num = 113;
            d[3].Box = MEMORY_BOX, d[3].Device = 0, d[3].Product = FAMILY_MEMORY, d[3].DeviceType = DEVICE_MEMORY,
            d[3].LED_Num = 5;
        }
        project_->deviceCount.store(ROWS);
        project_->memoryPresent.store(true);
        project_->memoryFiveLeds[0].store(true);
        playback_->assign_row(0, 0, 0, FAMILY_36);
        playback_->assign_row(1, 2, 1, FAMILY_180);
        playback_->assign_row(KEYBOARD_BOX, 0, 2, FAMILY_KEYBOARD);
        playback_->assign_row(MEMORY_BOX, 0, 3, FAMILY_MEMORY);
    }
    void offerRows() {
        QVector<int> rows;
        const QVector<Controller> list = rowControllers(*project_, &rows);
        server_->setControllers(list, rows);
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(nodeDir() + "/node_modules/openrgb-sdk/package.json"),
                 "the client package is missing: scripts/test installs it (lw_install_node_client)");
        auto rig = std::make_unique<VirtualRig>(VirtualRig::defaultBoxes(), true);
        rig_ = rig.get();
        DeviceRegistry::instance().setTransport(std::move(rig));
        const DiscoveryResult found = discoverBoxes(DeviceRegistry::instance(), false);
        QCOMPARE(int(found.listed.size()), 2);
        // One memory module of 5 LEDs on the simulated service, found as the editor finds it.
        qputenv(LW_SIMULATED_MEMORY_ENV, "5");
        MemoryLighting::instance().setInstanceSource([] { return loadLightingPlugins({simulatedPlugin()}); });
        project_ = std::make_unique<LightProject>();
        playback_ = std::make_unique<cmd_compute>(*project_);
        configureRows();
        playback_->setbrawnmem(MEMORY_INIT_CODE);
        QTRY_COMPARE_WITH_TIMEOUT(MemoryLighting::instance().matchingCount(), 1, 5000);
        server_ = std::make_unique<SdkServer>();
        server_->setSink(serverSink(*playback_));
        QString error;
        QVERIFY2(server_->start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        offerRows();
    }
    void cleanupTestCase() {
        server_.reset();
        playback_.reset();
        DeviceRegistry::instance().setTransport(nullptr);
    }

    // The published client lists the rows as configured.
    void clientListsRows() {
        bool ok = false;
        const QStringList lines = runClient(server_->port(), {QStringLiteral("list")}, &ok);
        QVERIFY(ok);
        QCOMPARE(lines.size(), ROWS);
        struct Want {
            const char* name;
            int type, leds;
            const char* location;
        } want[] = {{"Orbix Plus", TYPE_COOLER, 12, "box 1 port 1"},
                    {"Fin360 Plus", TYPE_LEDSTRIP, 12, "box 2 port 3"},
                    {"Tier 20 GT", TYPE_KEYBOARD, 113, "keyboard"},
                    {"BRAWNMEM", TYPE_DRAM, 5, "memory module 1"}};
        for (int i = 0; i < ROWS; ++i) {
            const QJsonObject o = QJsonDocument::fromJson(lines[i].toUtf8()).object();
            QCOMPARE(o["name"].toString(), QString::fromLatin1(want[i].name));
            QCOMPARE(o["type"].toInt(), want[i].type);
            QCOMPARE(o["leds"].toInt(), want[i].leds);
            QCOMPARE(o["location"].toString(), QString::fromLatin1(want[i].location));
            QCOMPARE(o["vendor"].toString(), QStringLiteral("Lumaweave"));
            QCOMPARE(o["version"].toInt(), 4); // the client offers more and settles on ours
        }
    }

    // Colours the client sets reach the emulated boxes exactly, and read back.
    void clientColoursReachTheBoxes() {
        bool ok = false;
        const long before = server_->updatesShown();
        runClient(server_->port(), {"set", "0", "255", "0", "0", "0", "255", "0", "1", "2", "3"}, &ok);
        QVERIFY(ok);
        QVector<Colour> first;
        for (int i = 0; i < 12; ++i) first.append(QVector<Colour>{0x0000FF, 0x00FF00, 0x030201}[i % 3]);
        const QByteArray want0 = expectedReport(FAMILY_36, 0, first, 0);
        const QByteArray want1 = expectedReport(FAMILY_36, 0, first, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig_->lastReport(FAMILY_36, 0, 0, 0), want0, 5000);
        QCOMPARE(rig_->lastReport(FAMILY_36, 0, 0, 1), want1);

        const QStringList lines = runClient(server_->port(), {"set", "1", "10", "20", "30"}, &ok);
        QVERIFY(ok);
        const QVector<Colour> second(12, 0x1E140A);
        QTRY_COMPARE_WITH_TIMEOUT(rig_->lastReport(FAMILY_180, 1, 2), expectedReport(FAMILY_180, 2, second, 0), 5000);
        QCOMPARE(server_->updatesShown(), before + 2);
        // The list read after the update holds the colours.
        const QJsonObject o = QJsonDocument::fromJson(lines.value(1).toUtf8()).object();
        QCOMPARE(o["colours"].toArray().at(11).toArray(), (QJsonArray{10, 20, 30}));
        // The preview shows them too.
        uint32_t shown[MAX_LEDS];
        int count = 0;
        bool taken = false;
        QTRY_VERIFY_WITH_TIMEOUT(taken || (taken = playback_->preview().take(1, shown, &count)), 5000);
        QCOMPARE(shown[0] & 0xFFFFFF, 0x1E140Au);
    }

    // The keyboard's row takes a client's colours too: its first report carries them.
    void clientColoursReachTheKeyboard() {
        QVERIFY(initKeyboard(DeviceRegistry::instance()));
        rig_->setKeyboardCapture(true);
        bool ok = false;
        runClient(server_->port(), {"set", "2", "10", "20", "30"}, &ok);
        QVERIFY(ok);
        uint8_t first[KEYBOARD_REPORT] = {};
        for (int k = 0; k < KEYBOARD_KEYS_PER_REPORT; ++k) putKey(first, k + 1, k, 10, 20, 30);
        const QByteArray want(reinterpret_cast<const char*>(first), KEYBOARD_REPORT);
        QTRY_VERIFY_WITH_TIMEOUT(rig_->keyboardCaptured().contains(want), 5000);
        rig_->setKeyboardCapture(false);
    }

    // A memory module's row: the client's colours reach the module through the memory
    // sender, as one set-LEDs call with the module's five colour words, the show not playing.
    void clientColoursReachAMemoryModule() {
        QVERIFY(!playback_->playing());
        const long before = server_->updatesShown();
        bool ok = false;
        runClient(server_->port(), {"set", "3", "10", "20", "30", "40", "50", "60"}, &ok);
        QVERIFY(ok);
        const auto shown = [] {
            for (const lw_sim_call& c : simulatedCalls()) {
                const QVector<uint32_t> words(c.words, c.words + std::min(c.count, int(LW_SIM_WORDS)));
                const uint32_t a = packRgb(10, 20, 30), b = packRgb(40, 50, 60);
                if (c.mode == MEMORY_MODE_DIRECT && words == QVector<uint32_t>{a, b, a, b, a}) return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
        QCOMPARE(server_->updatesShown(), before + 1);
        // The preview shows them as well.
        uint32_t colours[MAX_LEDS];
        int count = 0;
        bool taken = false;
        QTRY_VERIFY_WITH_TIMEOUT(taken || (taken = playback_->preview().take(3, colours, &count)), 5000);
        QCOMPARE(count, 5);
        QCOMPARE(colours[1] & 0xFFFFFF, packRgb(40, 50, 60));
    }

    // A client that disconnects in the middle of a packet: the server carries on.
    void clientCutsAPacket() {
        bool ok = false;
        runClient(server_->port(), {QStringLiteral("cut")}, &ok);
        QVERIFY(ok);
        QTRY_COMPARE_WITH_TIMEOUT(server_->clients(), 0, 5000);
        const QStringList lines = runClient(server_->port(), {QStringLiteral("list")}, &ok);
        QVERIFY(ok);
        QCOMPARE(lines.size(), ROWS);
    }

    // While the show plays, client colours are dropped (and counted); after Stop they show.
    void showWinsWhilePlaying() {
        RawPeer peer;
        QVERIFY(peer.connect(server_->port()));
        const QVector<Colour> blue(12, 0xFF0000);
        QByteArray update;
        const int n = writeUpdateLeds(update, 0, blue.constData(), blue.size());
        const long dropped = server_->updatesDropped();
        playback_->startPlay(TIMELINE_ORIGIN_X, 1);
        peer.send(update.left(n));
        QTRY_COMPARE_WITH_TIMEOUT(server_->updatesDropped(), dropped + 1, 5000);
        playback_->stopPlay();
        peer.send(update.left(n));
        QTRY_COMPARE_WITH_TIMEOUT(rig_->lastReport(FAMILY_36, 0, 0, 0), expectedReport(FAMILY_36, 0, blue, 0), 5000);
    }

    // Versions: an offer above 4 gets 4; packet 1 is answered in the version it names, an
    // empty payload or a 0 meaning version 0.
    void versions() {
        RawPeer peer;
        QVERIFY(peer.connect(server_->port()));
        Header h;
        QByteArray payload;
        peer.send(packet(REQUEST_PROTOCOL_VERSION, u32Payload(6)));
        QVERIFY(peer.next(&h, &payload));
        QCOMPARE(h.id, uint32_t(REQUEST_PROTOCOL_VERSION));
        QCOMPARE(payload, u32Payload(4));
        const struct {
            QByteArray request;
            uint32_t version;
        } cases[] = {{QByteArray(), 0}, {u32Payload(0), 0}, {u32Payload(1), 1}, {u32Payload(3), 3}, {u32Payload(9), 4}};
        for (const auto& c : cases) {
            peer.send(packet(REQUEST_CONTROLLER_DATA, c.request, 1));
            QVERIFY(peer.next(&h, &payload));
            QCOMPARE(h.devId, 1u);
            Controller ctl;
            QString error;
            int trailing = -1;
            QVERIFY2(parseControllerData(payload, c.version, &ctl, &error, &trailing), qPrintable(error));
            QCOMPARE(trailing, 0);
            QCOMPARE(ctl.name, QStringLiteral("Fin360 Plus"));
        }
        // A controller that is not there gets no answer; the connection stays.
        peer.send(packet(REQUEST_CONTROLLER_DATA, u32Payload(4), 99));
        peer.send(packet(REQUEST_CONTROLLER_COUNT));
        QVERIFY(peer.next(&h, &payload));
        QCOMPARE(h.id, uint32_t(REQUEST_CONTROLLER_COUNT));
        QCOMPARE(payload, u32Payload(ROWS));
    }

    // Bad peers lose their connection (with a log line); the server serves the others.
    void badPeers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closed");
        QTest::newRow("wrong magic") << QByteArray("ORGX").append(12, '\0') << true;
        QTest::newRow("payload over 1 MiB") << header(0, UPDATE_LEDS, MAX_PAYLOAD + 1) << true;
        QTest::newRow("single LED of 7 bytes") << header(0, UPDATE_SINGLE_LED, 7) + QByteArray(7, '\0') << true;
        QTest::newRow("version request of 2 bytes") << header(0, REQUEST_PROTOCOL_VERSION, 2) + QByteArray(2, '\4') << true;
        QTest::newRow("colours past the end")
            << header(0, UPDATE_LEDS, 10) + QByteArray::fromHex("0a0000000500ff000000") << true;
        QTest::newRow("data size wrong")
            << header(0, UPDATE_LEDS, 10) + QByteArray::fromHex("0b0000000100ff000000") << true;
        QTest::newRow("unknown id") << header(0, 777, 3) + QByteArray(3, 'x') << false;
        QTest::newRow("later version's id") << header(0, 140, 0) << false;
        QTest::newRow("LED out of range")
            << header(0, UPDATE_SINGLE_LED, 8) + QByteArray::fromHex("64000000ff000000") << false;
        QTest::newRow("controller out of range")
            << header(40, UPDATE_LEDS, 10) + QByteArray::fromHex("0a0000000100ff000000") << false;
    }
    void badPeers() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closed);
        RawPeer bad, good;
        QVERIFY(bad.connect(server_->port()));
        QVERIFY(good.connect(server_->port()));
        if (closed) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sdk server: closed client"));
        bad.send(bytes);
        if (closed) {
            QVERIFY(bad.closedWithin(3000));
        } else {
            Header h;
            QByteArray payload;
            bad.send(packet(REQUEST_CONTROLLER_COUNT));
            QVERIFY(bad.next(&h, &payload));
            QCOMPARE(payload, u32Payload(ROWS));
        }
        Header h;
        QByteArray payload;
        good.send(packet(REQUEST_CONTROLLER_COUNT));
        QVERIFY(good.next(&h, &payload));
        QCOMPARE(payload, u32Payload(ROWS));
    }

    // At most 16 clients: the 17th is refused; once one leaves, a new one is served.
    void clientLimit() {
        QTRY_COMPARE_WITH_TIMEOUT(server_->clients(), 0, 5000);
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < SdkServer::MAX_CLIENTS; ++i) {
            peers.push_back(std::make_unique<RawPeer>());
            QVERIFY(peers.back()->connect(server_->port()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(server_->clients(), SdkServer::MAX_CLIENTS, 5000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sdk server: refused .* already 16 clients"));
        RawPeer extra;
        QVERIFY(extra.connect(server_->port()));
        QVERIFY(extra.closedWithin(3000));
        peers.front()->socket.disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(server_->clients(), SdkServer::MAX_CLIENTS - 1, 5000);
        RawPeer late;
        QVERIFY(late.connect(server_->port()));
        Header h;
        QByteArray payload;
        late.send(packet(REQUEST_CONTROLLER_COUNT));
        QVERIFY(late.next(&h, &payload));
    }

    // A set-up change sends packet 100 to every client, and the new list is served.
    void setupChangeAnnounced() {
        QTRY_COMPARE_WITH_TIMEOUT(server_->clients(), 0, 5000);
        RawPeer a, b;
        QVERIFY(a.connect(server_->port()));
        QVERIFY(b.connect(server_->port()));
        QTRY_COMPARE_WITH_TIMEOUT(server_->clients(), 2, 5000);
        project_->deviceCount.store(1);
        offerRows();
        Header h;
        QByteArray payload;
        for (RawPeer* p : {&a, &b}) {
            QVERIFY(p->next(&h, &payload));
            QCOMPARE(h.id, uint32_t(DEVICE_LIST_UPDATED));
            QCOMPARE(payload.size(), 0);
            p->send(packet(REQUEST_CONTROLLER_COUNT));
            QVERIFY(p->next(&h, &payload));
            QCOMPARE(payload, u32Payload(1));
        }
        project_->deviceCount.store(ROWS);
        offerRows();
    }
};

QTEST_GUILESS_MAIN(tst_SdkServer)
#include "tst_sdkserver.moc"
