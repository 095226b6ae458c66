// Discovery, the keyboard's initialisation, refused devices and the virtual rig, run
// against emulated boxes of the virtual rig.
#include "devicetestutil.h"

#include "core/appglobals.h"
#include "devices/devicesetup.h"
#include "devices/discovery.h"
#include "devices/keyboard.h"
#include "devices/virtualrig.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace lw;
using namespace lwtest;

namespace {
QByteArray zeros(int n) {
    return QByteArray(n, '\0');
}
QByteArray probe(int size) {
    QByteArray p = zeros(size);
    p[1] = char(0xFE);
    p[2] = char(0x33);
    return p;
}
VirtualRig* useRig(DeviceRegistry& registry, std::vector<VirtualBoxSpec> boxes, bool keyboard = false) {
    auto rig = std::make_unique<VirtualRig>(std::move(boxes), keyboard);
    VirtualRig* raw = rig.get();
    registry.setTransport(std::move(rig));
    return raw;
}
QList<QPair<int, int>> listed(const DiscoveryResult& r) {
    QList<QPair<int, int>> out;
    for (const DiscoveredBox& b : r.listed)
        out << qMakePair(b.box, b.boxtype);
    return out;
}
} // namespace

class TestDiscovery : public QObject {
    Q_OBJECT
private slots:
    // Boxes are listed in number order under their family; the probes go out byte for byte
    // and their replies are read.
    void listsAndProbes() {
        DeviceRegistry registry;
        VirtualRig* rig = useRig(registry, {{1, 0}, {4, 1}, {3, 2}, {1, 5}});
        rig->setCapture(1, 0, true);
        rig->setCapture(4, 1, true);
        const DiscoveryResult r = discoverBoxes(registry, false);
        QCOMPARE(listed(r), (QList<QPair<int, int>>{{0, 1}, {1, 4}, {2, 3}, {5, 1}}));
        QVERIFY(!r.repeated);
        QVERIFY(registry.connected(1, 0) && registry.connected(4, 1) && registry.connected(3, 2));
        QVERIFY(!registry.connected(4, 0) && !registry.connected(1, 3));
        QCOMPARE(rig->captured(1, 0), QList<QByteArray>{probe(65)});
        QCOMPARE(rig->captured(4, 1), QList<QByteArray>{probe(193)});
        QCOMPARE(rig->stats(1, 0).reads, 1L);
        QCOMPARE(rig->stats(4, 1).reads, 1L);
    }

    // A number answering as family 1 and family 4 stops discovery there; later numbers are
    // not even opened.
    void repeatedNumberStops() {
        DeviceRegistry registry;
        VirtualRig* rig = useRig(registry, {{1, 0}, {1, 2}, {4, 2}, {4, 3}});
        const DiscoveryResult r = discoverBoxes(registry, false);
        QVERIFY(r.repeated);
        QCOMPARE(r.repeatedBox, 2);
        QCOMPARE(QString::fromLatin1(REPEATED_MESSAGE), QStringLiteral("Controller number is repeated"));
        QCOMPARE(listed(r), (QList<QPair<int, int>>{{0, 1}}));
        QCOMPARE(rig->stats(4, 3).opens, 0L);
    }

    // A rediscovery keeps the boxes that are open and still there (their senders play on);
    // a box marked stale (plugged again, or a transfer to it failed) is opened anew and the
    // replaced handle closed; a box that left keeps no handle and no flag.
    void rediscoveryKeepsOpenBoxesAndReplacesStaleOnes() {
        DeviceRegistry registry;
        VirtualRig* rig = useRig(registry, {{1, 0}, {3, 1}});
        for (int i = 0; i < 3; ++i)
            discoverBoxes(registry, false);
        QCOMPARE(rig->stats(1, 0).opens, 1L);
        QCOMPARE(rig->stats(1, 0).probes, 1L);
        QCOMPARE(rig->stats(3, 1).opens, 1L);
        registry.markBoxStale(0);
        discoverBoxes(registry, false);
        QCOMPARE(rig->stats(1, 0).opens, 2L);
        QCOMPARE(rig->stats(1, 0).openHandles, 1L);
        QCOMPARE(rig->stats(3, 1).opens, 1L);
        QVERIFY(!registry.stale(1, 0));
        rig->unplug(1, 0);
        discoverBoxes(registry, false);
        QCOMPARE(rig->stats(1, 0).openHandles, 0L);
        QVERIFY(!registry.hasHandle(1, 0));
        QVERIFY(!registry.connected(1, 0));
        QVERIFY(registry.connected(3, 1));
        // Plugged in again, unseen by any hot-plug event: the box is found and opened.
        rig->replug(1, 0);
        discoverBoxes(registry, false);
        QVERIFY(registry.connected(1, 0));
        QCOMPARE(rig->stats(1, 0).openHandles, 1L);
    }

    // A box plugged in again where no hot-plug event told us: the first frame that fails
    // marks it stale, and the next discovery opens it anew instead of keeping a dead handle.
    void aFailedFrameMarksTheBoxForReopening() {
        SenderFixture f(0);
        VirtualRig* rig = useRig(f.registry, {{1, 0}});
        discoverBoxes(f.registry, false);
        f.paint(0, 0, 1, 0, 9, 9, 9);
        f.sender.send_Command_36(0, 0, 1, 1, 0);
        QVERIFY(!f.registry.stale(1, 0));
        rig->unplug(1, 0);
        rig->replug(1, 0); // the handle held is dead; the box is listed again
        discoverBoxes(f.registry, false);
        QCOMPARE(rig->stats(1, 0).opens, 1L); // nothing said so yet: kept
        f.sender.send_Command_36(0, 0, 1, 1, 0);
        QVERIFY(f.registry.stale(1, 0));
        discoverBoxes(f.registry, false);
        QCOMPARE(rig->stats(1, 0).opens, 2L);
        QVERIFY(!f.registry.stale(1, 0));
        const long reports = rig->stats(1, 0).reports;
        f.sender.send_Command_36(0, 0, 1, 1, 0);
        QCOMPARE(rig->stats(1, 0).reports, reports + 2);
    }

    // The keyboard is opened and initialised only when the user configured it.
    void keyboardInitialisation() {
        DeviceRegistry registry;
        VirtualRig* rig = useRig(registry, {}, true);
        rig->setKeyboardCapture(true);
        QVERIFY(!discoverBoxes(registry, false).keyboardPresent);
        QVERIFY(rig->keyboardCaptured().isEmpty());
        QVERIFY(discoverBoxes(registry, true).keyboardPresent);
        QByteArray init = zeros(64);
        init[0] = 0x41;
        init[1] = 0x03;
        QCOMPARE(rig->keyboardCaptured(), QList<QByteArray>{init});
        QVERIFY(registry.keyboardPresent);

        DeviceRegistry without;
        useRig(without, {}, false);
        QVERIFY(!discoverBoxes(without, true).keyboardPresent);
    }

    // A device present but not openable is not listed and is named for the configuration
    // page; the next discovery starts the list afresh.
    void refusedDevicesAreReported() {
        DeviceRegistry registry;
        VirtualRig* rig = useRig(registry, {{1, 0}, {4, 1}}, true);
        rig->refuse(4, 1);
        rig->refuse(-1, 0); // not in the rig: nothing happens
        DiscoveryResult r = discoverBoxes(registry, false);
        QCOMPARE(listed(r), (QList<QPair<int, int>>{{0, 1}}));
        QCOMPARE(r.notPermitted, QStringList{QStringLiteral("264A:2261 virtual 4:1")});
        QCOMPARE(registry.notPermitted(), r.notPermitted);
        DeviceRegistry other;
        useRig(other, {{1, 0}});
        QVERIFY(discoverBoxes(other, false).notPermitted.isEmpty());
    }

    // The rig's boxes take frames from the senders like real ones, and the preview shows
    // what went out.
    void virtualRigTakesFrames() {
        SenderFixture f(1);
        VirtualRig* rig = useRig(f.registry, VirtualRig::defaultBoxes());
        discoverBoxes(f.registry, false);
        f.paint(1, 3, 1, 53, 1, 2, 3, 11);
        f.sender.send_Command_180(1, 3, 1, 1, 0);
        const QByteArray last = rig->lastReport(4, 1, 3);
        QCOMPARE(last.size(), 193);
        QCOMPARE(last.left(5).toHex(), QByteArray("0032520424"));
        QCOMPARE(last.mid(5 + 3 * 53, 3).toHex(), QByteArray("020103"));
        QCOMPARE(rig->stats(4, 1).reports, 1L);
        QCOMPARE(rig->stats(4, 1).reads, 2L); // the probe's reply and the frame's
        const QVector<uint32_t> shown = f.shown(11);
        QCOMPARE(shown.size(), 54);
        QCOMPARE(shown.last(), packRgb(1, 2, 3));
    }

    void rigSpec_data() {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("default") << "default" << true << "1:0 4:1" << true;
        QTest::newRow("list") << "1:3, 3:0,4:15,kb" << true << "1:3 3:0 4:15" << true;
        QTest::newRow("no keyboard") << "4:2" << true << "4:2" << false;
        QTest::newRow("family 0 cannot be found") << "0:1" << false << "" << false;
        QTest::newRow("box 16") << "1:16" << false << "" << false;
        QTest::newRow("words") << "one box" << false << "" << false;
    }
    void rigSpec() {
        QFETCH(QString, spec);
        QFETCH(bool, ok);
        QFETCH(QString, boxes);
        QFETCH(bool, keyboard);
        std::vector<VirtualBoxSpec> parsed;
        bool kb = false;
        QString error;
        QCOMPARE(VirtualRig::parseSpec(spec, &parsed, &kb, &error), ok);
        QStringList text;
        for (const VirtualBoxSpec& b : parsed)
            text << QStringLiteral("%1:%2").arg(b.family).arg(b.box);
        QCOMPARE(text.join(' '), boxes);
        QCOMPARE(kb, keyboard);
        QCOMPARE(error.isEmpty(), ok);
    }

    // The command line or the setting chooses the rig for the whole program.
    void startupChoice() {
        QVERIFY(virtualRigRequested({"Lumaweave", "--virtual-rig"}));
        QVERIFY(virtualRigRequested({"Lumaweave", "--virtual-rig=1:2"}));
        QVERIFY(!virtualRigRequested({"Lumaweave", "--virtual-rigs"}));
        QVERIFY(!virtualRigRequested({"Lumaweave"}));

        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig=1:3,kb"}));
        QVERIFY(activeVirtualRig());
        DiscoveryResult r = discoverBoxes(DeviceRegistry::instance(), true);
        QCOMPARE(listed(r), (QList<QPair<int, int>>{{3, 1}}));
        QVERIFY(r.keyboardPresent);

        // A setting with an unreadable rig falls back to the default rig.
        {
            QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
            ini.setValue(QLatin1String(VIRTUAL_RIG_KEY), QStringLiteral("9:9"));
        }
        QVERIFY(setupDeviceTransport({"Lumaweave"}));
        QCOMPARE(listed(discoverBoxes(DeviceRegistry::instance(), false)),
                 (QList<QPair<int, int>>{{0, 1}, {1, 4}}));
        {
            QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
            ini.setValue(QLatin1String(VIRTUAL_RIG_KEY), QStringLiteral("0"));
        }
        QVERIFY(!setupDeviceTransport({"Lumaweave"}));
        QVERIFY(!activeVirtualRig());
        QCOMPARE(QByteArray(DeviceRegistry::instance().transport().name()), QByteArray("usb"));
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
