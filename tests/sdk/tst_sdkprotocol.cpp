// The protocol's bytes: the worked examples of the protocol's documentation byte for byte,
// the controller block at every version read back, the limits of the readers, and the LED
// map a controller's matrix maps give its row.
#include "sdk/ledgrid.h"
#include "sdk/protocol.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace lw::sdk;

namespace {
// The controller of the documentation's example: "Example fan", one zone "Fan" of 12 LEDs.
Controller exampleFan() {
    Controller c = makeController(TYPE_COOLER, QStringLiteral("Example fan"), QStringLiteral("Lumaweave"),
                                  QStringLiteral("Example device"), QStringLiteral("box 1 port 1"), 12);
    c.zones[0].name = QStringLiteral("Fan");
    return c;
}
const char* const EXAMPLE_FAN_V4 =
    "4f52474200000000010000006f0100006f010000030000000c004578616d706c"
    "652066616e000a004c756d617765617665000f004578616d706c652064657669"
    "6365000400312e30000100000d00626f78203120706f72742031000100000000"
    "0007004469726563740000000000200000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000001000000000001000400"
    "46616e00010000000c0000000c0000000c000000000000000c0006004c454420"
    "31000000000006004c45442032000100000006004c4544203300020000000600"
    "4c45442034000300000006004c45442035000400000006004c45442036000500"
    "000006004c45442037000600000006004c45442038000700000006004c454420"
    "39000800000007004c4544203130000900000007004c4544203131000a000000"
    "07004c4544203132000b0000000c000000000000000000000000000000000000"
    "00000000000000000000000000000000000000000000000000000000000000";
QString sha(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}
QByteArray header(uint32_t dev, uint32_t id, uint32_t size) {
    QByteArray b;
    appendHeader(b, dev, id, size);
    return b;
}
constexpr uint32_t E = MATRIX_EMPTY;
// A zone of n LEDs, with a map of h lines of w cells when cells are given.
Zone zone(uint32_t n, uint32_t h = 0, uint32_t w = 0, QVector<uint32_t> cells = {}) {
    Zone z;
    z.name = QStringLiteral("zone");
    z.ledsCount = n;
    z.matrixHeight = h;
    z.matrixWidth = w;
    z.matrix = std::move(cells);
    return z;
}
QVector<uint32_t> identity(int n) {
    QVector<uint32_t> v;
    for (int i = 0; i < n; ++i) v << uint32_t(i);
    return v;
}
} // namespace

class tst_SdkProtocol : public QObject {
    Q_OBJECT
private slots:
    void workedExamples() {
        // (a) the version request offering 4, the next controller request, the count reply.
        const QByteArray a = packet(REQUEST_PROTOCOL_VERSION, u32Payload(4));
        QCOMPARE(a.toHex(), QByteArray("4f524742000000002800000004000000" "04000000"));
        QVERIFY(sha(a).startsWith("5d68e92c") && sha(a).endsWith("98573d82"));
        QCOMPARE(packet(REQUEST_CONTROLLER_DATA, u32Payload(4)).toHex(),
                 QByteArray("4f52474200000000010000000400000004000000"));
        QCOMPARE(packet(REQUEST_CONTROLLER_COUNT, u32Payload(1)).toHex(),
                 QByteArray("4f52474200000000000000000400000001000000"));
        // (b) the controller-data reply at version 4, and its sizes at lower versions.
        const QByteArray b = packet(REQUEST_CONTROLLER_DATA, controllerData(exampleFan(), 4));
        QCOMPARE(b.toHex(), QByteArray(EXAMPLE_FAN_V4));
        QVERIFY(sha(b).startsWith("e54bec8d") && sha(b).endsWith("b71bde80"));
        QCOMPARE(controllerData(exampleFan(), 3).size(), 381 - HEADER_SIZE);
        QCOMPARE(controllerData(exampleFan(), 2).size(), 369 - HEADER_SIZE);
        QCOMPARE(controllerData(exampleFan(), 1).size(), 369 - HEADER_SIZE);
        QCOMPARE(controllerData(exampleFan(), 0).size(), 357 - HEADER_SIZE);
        // (c) UpdateLEDs with all 12 LEDs red.
        QVector<Colour> red(12, 0x0000FF);
        QByteArray c;
        const int n = writeUpdateLeds(c, 0, red.constData(), red.size());
        QCOMPARE(n, 70);
        QCOMPARE(c.left(n).toHex().left(44), QByteArray("4f524742000000001a04000036000000360000000c00"));
        QVERIFY(sha(c.left(n)).startsWith("9ff28e08") && sha(c.left(n)).endsWith("38dd1cd6"));
    }

    // Every version's block reads back to what was written; a matrix and segments survive.
    void controllerRoundTrip() {
        Controller c = exampleFan();
        c.zones[0].matrixHeight = 3;
        c.zones[0].matrixWidth = 4;
        c.zones[0].matrix = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, MATRIX_EMPTY};
        c.zones[0].segments.append(Segment{QStringLiteral("half"), 1, 0, 6});
        c.modes[0].colours = {0x010203};
        c.modes[0].brightness = 7;
        c.colours[5] = 0x123456;
        for (uint32_t v = 0; v <= 4; ++v) {
            Controller back;
            QString error;
            int trailing = -1;
            QVERIFY2(parseControllerData(controllerData(c, v), v, &back, &error, &trailing), qPrintable(error));
            QCOMPARE(trailing, 0);
            QCOMPARE(back.name, c.name);
            QCOMPARE(back.vendor, v >= 1 ? c.vendor : QString());
            QCOMPARE(back.location, c.location);
            QCOMPARE(back.zones[0].matrix, c.zones[0].matrix);
            QCOMPARE(back.zones[0].segments.size(), v >= 4 ? 1 : 0);
            QCOMPARE(back.modes[0].brightness, v >= 3 ? 7u : 0u);
            QCOMPARE(back.modes[0].colours, c.modes[0].colours);
            QCOMPARE(back.colours, c.colours);
            QCOMPARE(back.ledCount(), 12);
        }
    }

    // Malformed blocks are refused with a reason, never read past their end.
    void malformedBlocks_data() {
        QTest::addColumn<QByteArray>("payload");
        const QByteArray good = controllerData(exampleFan(), 4);
        QTest::newRow("cut short") << good.left(good.size() - 1);
        QTest::newRow("cut in a string") << good.left(12);
        QByteArray wrongSize = good;
        wrongSize[0] = char(wrongSize[0] + 1);
        QTest::newRow("data size") << wrongSize;
        QByteArray manyLeds = good;
        manyLeds[168] = char(0xFF); // num_leds 0x00FF, far more than follow
        QTest::newRow("led count") << manyLeds;
        QByteArray matrix = good;
        matrix[164] = 12; // matrix_len 12 declares 8 + 4·h·w with h = w = 0x0c0000..: no match
        QTest::newRow("matrix length") << matrix;
        QTest::newRow("empty") << QByteArray();
    }
    void malformedBlocks() {
        QFETCH(QByteArray, payload);
        Controller c;
        QString error;
        QVERIFY(!parseControllerData(payload, 4, &c, &error));
        QVERIFY(!error.isEmpty());
    }

    void strings() {
        // On read: a missing NUL and length 0 are forgiven; bad UTF-8 reads with replacements.
        const QByteArray bytes = QByteArray::fromHex("0300416263" "0000" "0300ff4100");
        Reader r(bytes.constData(), bytes.size());
        QCOMPARE(r.str(), QStringLiteral("Abc"));
        QCOMPARE(r.str(), QString());
        QCOMPARE(r.str(), QStringLiteral("\uFFFDA"));
        QVERIFY(!r.failed());
        r.u16();
        QVERIFY(r.failed());
        // On write: an empty string is one NUL.
        Controller c = exampleFan();
        c.name.clear();
        QCOMPARE(controllerData(c, 0).mid(8, 3).toHex(), QByteArray("010000"));
    }

    void updatePayloads() {
        QVector<Colour> colours;
        uint32_t zone = 0;
        QString error;
        QVERIFY(parseUpdateLeds(QByteArray::fromHex("0e0000000200" "ff000000" "00ff00aa"), &colours, &error));
        QCOMPARE(colours, (QVector<Colour>{0x0000FF, 0x00FF00}));
        QVERIFY(parseUpdateLeds(QByteArray::fromHex("000000000100" "010203ff"), &colours, &error)); // data_size 0
        QCOMPARE(colours, QVector<Colour>{0x030201});
        QVERIFY(!parseUpdateLeds(QByteArray::fromHex("0a0000000200" "ff000000"), &colours, &error));
        QVERIFY(!parseUpdateLeds(QByteArray::fromHex("0b0000000100" "ff000000"), &colours, &error));
        QVERIFY(parseUpdateZoneLeds(QByteArray::fromHex("0e000000" "02000000" "0100" "ff000000"), &zone, &colours, &error));
        QCOMPARE(zone, 2u);
        QVERIFY(!parseUpdateZoneLeds(QByteArray::fromHex("0e000000" "02000000" "0200" "ff000000"), &zone, &colours, &error));
    }

    void framing() {
        PacketReader reader;
        Header h;
        QByteArray payload;
        // Packets split anywhere come out whole, one at a time.
        const QByteArray two = packet(REQUEST_PROTOCOL_VERSION, u32Payload(3)) + packet(REQUEST_CONTROLLER_COUNT);
        for (char byte : two) reader.feed(&byte, 1);
        QCOMPARE(reader.next(&h, &payload), PacketReader::Result::Packet);
        QCOMPARE(h.id, 40u);
        QCOMPARE(payload, u32Payload(3));
        QCOMPARE(reader.next(&h, &payload), PacketReader::Result::Packet);
        QCOMPARE(h.id, 0u);
        QCOMPARE(reader.next(&h, &payload), PacketReader::Result::NeedMore);
        QCOMPARE(reader.buffered(), 0);
        // A payload still coming waits; one over the cap or a wrong magic is an error at once.
        reader.feed(header(0, UPDATE_LEDS, MAX_PAYLOAD));
        QCOMPARE(reader.next(&h, &payload), PacketReader::Result::NeedMore);
        PacketReader big;
        big.feed(header(0, UPDATE_LEDS, MAX_PAYLOAD + 1));
        QCOMPARE(big.next(&h, &payload), PacketReader::Result::Error);
        QVERIFY(big.error().contains("declares"));
        PacketReader magic;
        magic.feed(QByteArray("ORGC") + QByteArray(12, '\0'));
        QCOMPARE(magic.next(&h, &payload), PacketReader::Result::Error);
        QCOMPARE(magic.next(&h, &payload), PacketReader::Result::Error); // stays closed
    }

    // The row's LED map: each LED on its cell of the zone maps (zone-relative, empty cells
    // left out), the zones one below the other, what a map leaves out in strip lines below
    // it; a map that cannot be trusted makes its zone a strip, with a log line.
    void rowGrids() {
        const struct Case {
            const char* name;
            QVector<Zone> zones;
            int width, height;
            QVector<int> cells; // empty: a strip
            const char* warning;
        } cases[] = {
            {"no map", {zone(12)}, 0, 0, {}, nullptr},
            {"3 × 4 with empty cells", {zone(10, 3, 4, {0, 1, 2, 3, 4, E, 5, 6, 7, 8, 9, E})}, 4, 3,
             {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}, nullptr},
            {"LEDs the map leaves out go below", {zone(6, 2, 2, {0, 1, 2, 3})}, 2, 3, {0, 1, 2, 3, 4, 5}, nullptr},
            {"a map, then a strip zone", {zone(4, 2, 2, {3, 2, 1, 0}), zone(3)}, 3, 3, {4, 3, 1, 0, 6, 7, 8}, nullptr},
            {"a bad zone beside a good one", {zone(2, 1, 2, {0, 2}), zone(2, 1, 2, {1, 0})}, 2, 2, {0, 1, 3, 2},
             "zone .*LED 2 of a zone of 2"},
            {"an LED past its zone", {zone(4, 2, 2, {0, 1, 2, 4})}, 0, 0, {}, "LED 4 of a zone of 4"},
            {"an LED on two cells", {zone(4, 2, 2, {0, 1, 1, 2})}, 0, 0, {}, "LED 1 on two cells"},
            {"cells not matching the size", {zone(4, 2, 2, {0, 1, 2})}, 0, 0, {}, "3 cells for 2 × 2"},
            {"wider than the canvas", {zone(91, 1, 91, identity(91))}, 0, 0, {}, "1 × 91 cells, more than"},
            {"taller than the canvas in all", {zone(40, 20, 2, identity(40)), zone(40, 20, 2, identity(40))}, 0, 0, {},
             "does not fit the canvas"},
        };
        for (const Case& c : cases) {
            Controller ctl;
            ctl.name = QStringLiteral("panel");
            ctl.zones = c.zones;
            for (const Zone& z : c.zones) ctl.leds.resize(ctl.leds.size() + int(z.ledsCount));
            if (c.warning) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromUtf8(c.warning)));
            const lw::LedGrid g = rowGrid(ctl);
            QVERIFY2(g.width == c.width && g.height == c.height && g.cells == c.cells,
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, lw::ledGridText(g))));
            QString why;
            if (!g.isEmpty()) QVERIFY2(lw::checkLedGrid(g, ctl.ledCount(), &why), qPrintable(why));
        }
        // A row keeps the first MAX_LEDS LEDs: the cells of the others are left out.
        Controller big;
        big.zones = {zone(200, 10, 20, identity(200))};
        big.leds.resize(200);
        const lw::LedGrid g = rowGrid(big);
        QCOMPARE(g.cells.size(), lw::MAX_LEDS);
        QCOMPARE((QList<int>{g.width, g.height, g.cells.last()}), (QList<int>{20, 10, lw::MAX_LEDS - 1}));
    }
};

QTEST_GUILESS_MAIN(tst_SdkProtocol)
#include "tst_sdkprotocol.moc"
