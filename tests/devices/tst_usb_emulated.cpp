// The real USB path: hidapi (hidraw), libusb and libudev against devices emulated with
// umockdev. Runs under umockdev-wrapper; outside it the test fails.
#include "emulatedusb.h" // before any Qt header

#include "devicetestutil.h"

#include "devices/discovery.h"
#include "devices/hotplug.h"
#include "devices/keyboard.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>

using namespace lw;
using namespace lwtest;

namespace {

QByteArray q(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
}

QByteArray probe(int size) {
    QByteArray p(size, '\0');
    p[1] = char(0xFE);
    p[2] = char(0x33);
    return p;
}

// Switches this thread's right to bypass file permissions off or back on, so that a node
// without access rights is refused although the tests run as root.
void fileAccessOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    QCOMPARE(syscall(SYS_capget, &header, data), 0L);
    const uint32_t bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (on)
        data[0].effective |= bits & data[0].permitted;
    else
        data[0].effective &= ~bits;
    QCOMPARE(syscall(SYS_capset, &header, data), 0L);
}

void play(sendcmdthread& s, const char* slot, int box, int calls) {
    for (int i = 0; i < calls; ++i)
        QMetaObject::invokeMethod(&s, slot, Qt::QueuedConnection, Q_ARG(int, box), Q_ARG(int, 0),
                                  Q_ARG(int, 1), Q_ARG(int, 1), Q_ARG(int, 0));
}
void drain(sendcmdthread& s) {
    QMetaObject::invokeMethod(
        &s, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace

class TestUsbEmulated : public QObject {
    Q_OBJECT
private slots:
    // The answer is only meaningful once a testbed exists (and is kept from the first call).
    void initTestCase() {
        Testbed bed;
        QVERIFY2(umockdev_in_mock_environment(), "run this test under umockdev-wrapper");
    }

    // Boxes 0x2135 (family 1, number 0) and 0x2261 (family 4, number 1) are found, probed
    // byte for byte and answered; a frame arrives as the exact reports.
    void hidBoxesFoundProbedAndPlayed() {
        Testbed bed;
        HidBox trio, quad;
        bed.addHidBox(0, 0x264A, 0x2135, &trio);
        bed.addHidBox(1, 0x264A, 0x2261, &quad);
        SenderFixture f(0);
        const DiscoveryResult r = discoverBoxes(f.registry, false);
        QCOMPARE(int(r.listed.size()), 2);
        QCOMPARE(r.listed[0].box, 0);
        QCOMPARE(r.listed[0].boxtype, 1);
        QCOMPARE(r.listed[1].box, 1);
        QCOMPARE(r.listed[1].boxtype, 4);
        std::vector<Bytes> w = trio.takeWrites();
        QCOMPARE(int(w.size()), 1);
        QCOMPARE(q(w[0]), probe(65));
        w = quad.takeWrites();
        QCOMPARE(int(w.size()), 1);
        QCOMPARE(q(w[0]), probe(193));

        for (int led = 0; led < 38; ++led)
            f.paint(0, 1, 1, led, led, 100 + led, 200 - led);
        f.sender.send_Command_36(0, 1, 1, 1, 0);
        w = trio.takeWrites();
        QCOMPARE(int(w.size()), 2);
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(int(w[k].size()), 65);
            QCOMPARE(q(w[k]).left(8).toHex(), QByteArray(k == 0 ? "0032520224030100" : "0032520224030200"));
            for (int j = 0; j < 19; ++j) {
                const int led = 19 * k + j;
                QCOMPARE(int(w[k][8 + 3 * j]), 100 + led);
                QCOMPARE(int(w[k][9 + 3 * j]), led);
                QCOMPARE(int(w[k][10 + 3 * j]), 200 - led);
            }
        }
    }

    // A box pulled out (its writes fail with ENODEV) neither crashes its sender nor holds up
    // the other box's sender.
    void unpluggedBoxDoesNotStallTheOther() {
        Testbed bed;
        HidBox trio, quad;
        bed.addHidBox(0, 0x264A, 0x2135, &trio);
        bed.addHidBox(1, 0x264A, 0x2261, &quad);
        SenderFixture a(0);
        sendcmdthread b(1);
        b.setProject(a.project.get());
        b.setRegistry(&a.registry);
        discoverBoxes(a.registry, false);
        trio.takeWrites();
        quad.takeWrites();
        QThread ta, tb;
        a.sender.moveToThread(&ta);
        b.moveToThread(&tb);
        startThread(ta);
        startThread(tb);
        play(a.sender, "send_Command_36", 0, 50);
        play(b, "send_Command_180", 1, 50);
        drain(a.sender);
        trio.unplug();
        play(a.sender, "send_Command_36", 0, 100);
        play(b, "send_Command_180", 1, 100);
        drain(b);
        drain(a.sender);
        stopThread(ta, a.sender);
        stopThread(tb, b);
        QCOMPARE(int(trio.takeWrites().size()), 100); // 50 frames of 2 reports, then nothing
        QCOMPARE(int(quad.takeWrites().size()), 150); // every frame
    }

    // Box 2 present both as 0x2137 and 0x2262: discovery stops there.
    void repeatedNumberOnRealDevices() {
        Testbed bed;
        HidBox a, b, c;
        bed.addHidBox(0, 0x264A, 0x2135, &a);
        bed.addHidBox(1, 0x264A, 0x2137, &b);
        bed.addHidBox(2, 0x264A, 0x2262, &c);
        DeviceRegistry registry;
        const DiscoveryResult r = discoverBoxes(registry, false);
        QVERIFY(r.repeated);
        QCOMPARE(r.repeatedBox, 2);
        QCOMPARE(int(r.listed.size()), 1);
    }

    // A box whose node this user may not open is reported, not listed.
    void notPermittedIsReported() {
        Testbed bed;
        HidBox quad;
        bed.addHidBox(0, 0x264A, 0x2263, &quad);
        QCOMPARE(::chmod((bed.root() + "/dev/hidraw0").c_str(), 0), 0);
        DeviceRegistry registry;
        fileAccessOverride(false);
        const DiscoveryResult r = discoverBoxes(registry, false);
        fileAccessOverride(true);
        QVERIFY(r.listed.empty());
        QCOMPARE(r.notPermitted.size(), 1);
        QVERIFY2(r.notPermitted[0].startsWith("264A:2263 /dev/hidraw0"), qPrintable(r.notPermitted[0]));
    }

    // A family 3 box is opened with libusb and a frame arrives as one 608-byte control URB:
    // SET_REPORT setup, then 600 bytes.
    void family3ControlTransfer() {
        Testbed bed;
        UsbDevice api;
        bed.addUsbDevice(3, 0x264A, 0x8004, {{0, 0x81}}, &api);
        SenderFixture f(1);
        const DiscoveryResult r = discoverBoxes(f.registry, false);
        QCOMPARE(int(r.listed.size()), 1);
        QCOMPARE(r.listed[0].boxtype, 3);
        f.paint(1, 4, 1, 0, 1, 2, 3);
        f.paint(1, 4, 1, 60, 9, 9, 9); // past LED 53: never sent
        f.sender.send_Command_API(1, 4, 1, 1, 0);
        const std::vector<UsbDevice::Urb> urbs = api.takeUrbs();
        QCOMPARE(int(urbs.size()), 1);
        QCOMPARE(urbs[0].type, int(USBDEVFS_URB_TYPE_CONTROL));
        QCOMPARE(urbs[0].endpoint, 0);
        QByteArray expected = QByteArray::fromHex("2109000200005802"
                                                  "32520500b4"
                                                  "020103");
        expected.append(QByteArray(608 - expected.size(), '\0'));
        QCOMPARE(q(urbs[0].buffer).toHex(), expected.toHex());
    }

    // The keyboard: initialisation and frame reports as interrupt URBs on its endpoint.
    void keyboardInterruptReports() {
        Testbed bed;
        UsbDevice kb;
        bed.addUsbDevice(5, KEYBOARD_VENDOR_ID, KEYBOARD_PRODUCT_ID, {{0, 0x81}, {1, KEYBOARD_ENDPOINT_OUT}},
                         &kb);
        SenderFixture f(KEYBOARD_BOX);
        QVERIFY(discoverBoxes(f.registry, true).keyboardPresent);
        {
            std::lock_guard<std::mutex> g(kb.lock);
            QCOMPARE(kb.claimed, KEYBOARD_INTERFACE);
        }
        std::vector<UsbDevice::Urb> urbs = kb.takeUrbs();
        QCOMPARE(int(urbs.size()), 1);
        QCOMPARE(urbs[0].type, int(USBDEVFS_URB_TYPE_INTERRUPT));
        QCOMPARE(urbs[0].endpoint, int(KEYBOARD_ENDPOINT_OUT));
        QCOMPARE(q(urbs[0].buffer), QByteArray::fromHex("4103").append(QByteArray(62, '\0')));

        f.paint(16, 0, 1, 112, 10, 20, 30);
        f.sender.send_Command_t20GT(1, 1, 16, 0);
        urbs = kb.takeUrbs();
        QCOMPARE(int(urbs.size()), 8);
        const QByteArray last = q(urbs[7].buffer);
        QCOMPARE(last.size(), 64);
        QCOMPARE(int(last[2]), 8);
        QCOMPARE(last.mid(32, 4).toHex(), QByteArray("460a141e")); // key 112: code 70, red, green, blue
        QCOMPARE(last.mid(36), QByteArray(28, '\0'));
    }

    // Rescan, hot-plug arrival and Return each run a discovery while the boxes are open.
    // The family 3 box and the keyboard have an interface claimed, which Linux refuses to
    // claim a second time: each discovery must close the held handle before it opens the
    // device again, or every second one loses both.
    void twoDiscoveriesInARow() {
        Testbed bed;
        UsbDevice api, kb;
        bed.addUsbDevice(3, 0x264A, 0x8004, {{0, 0x81}}, &api);
        bed.addUsbDevice(5, KEYBOARD_VENDOR_ID, KEYBOARD_PRODUCT_ID, {{0, 0x81}, {1, KEYBOARD_ENDPOINT_OUT}},
                         &kb);
        SenderFixture f(1);
        for (int round = 0; round < 3; ++round) {
            // As after a hot-plug event: the box and the keyboard are opened anew, so every
            // round releases the old handle's interface and claims it again.
            if (round > 0) {
                f.registry.markBoxStale(1);
                f.registry.markKeyboardStale();
            }
            const DiscoveryResult r = discoverBoxes(f.registry, true);
            QVERIFY2(r.keyboardPresent, qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(int(r.listed.size()), 1);
            QCOMPARE(r.listed[0].boxtype, 3);
            QVERIFY(f.registry.connected(3, 1));
        }
        for (UsbDevice* d : {&api, &kb}) {
            std::lock_guard<std::mutex> g(d->lock);
            QCOMPARE(d->claims, 3); // one claim a round, none refused
            QCOMPARE(d->claimsRefused, 0);
        }
        // The last handles still work.
        api.takeUrbs();
        f.paint(1, 0, 1, 0, 1, 2, 3);
        f.sender.send_Command_API(1, 0, 1, 1, 0);
        QCOMPARE(int(api.takeUrbs().size()), 1);
    }

    // A family 3 box shows up both as a usb device and, through its HID interface, as a
    // hidraw node. One plug asks for one rediscovery; the hidraw node leaving (the kernel's
    // driver unbound when discovery claims the interface) raises no lost-controller notice,
    // nor does its return; the box leaving does.
    void family3BoxIsOneDevice() {
        Testbed bed;
        HotplugMonitor monitor;
        HotplugHandler handler;
        connect(&monitor, &HotplugMonitor::arrived, &handler, &HotplugHandler::deviceArrival);
        connect(&monitor, &HotplugMonitor::removed, &handler, &HotplugHandler::deviceRemoval);
        QSignalSpy rediscover(&handler, &HotplugHandler::rediscoveryRequested);
        QSignalSpy notice(&handler, &HotplugHandler::deviceChangeNotice);
        QSignalSpy arrived(&monitor, &HotplugMonitor::arrived);
        const std::string usb = bed.addUsbDevice(7, 0x264A, 0x8005, {{0, 0x81}}, nullptr);
        const std::string hidraw = bed.addHidBox(0, 0x264A, 0x8005, nullptr);
        const std::string marker = bed.addHidBox(1, 0x264A, 0x2261, nullptr); // events come in order
        QTRY_VERIFY(!arrived.isEmpty() && arrived.last()[0].toString().contains("PID_2261"));
        QCOMPARE(arrived.size(), 2);
        QCOMPARE(rediscover.size(), 2); // the family 3 box once, the marker once
        bed.uevent(hidraw, "remove");
        bed.uevent(hidraw, "add");
        bed.uevent(marker, "remove");
        QTRY_VERIFY(!notice.isEmpty() && notice.last()[0].toString().contains("PID_2261"));
        QCOMPARE(notice.size(), 1); // the marker, box 1
        QCOMPARE(rediscover.size(), 2);
        bed.uevent(usb, "remove");
        QTRY_COMPARE(notice.size(), 2);
        QCOMPARE(notice[1][1].toInt(), 2); // box 0x8005 - 0x8003
    }

    // udev events become interface paths: an added 0x2262 is Quad box 2 and asks for a
    // rediscovery, as does a family 3 box; removing a box of any range raises the notice.
    void hotplugEvents() {
        Testbed bed;
        HotplugMonitor monitor;
        QVERIFY(monitor.isRunning());
        HotplugHandler handler;
        connect(&monitor, &HotplugMonitor::arrived, &handler, &HotplugHandler::deviceArrival);
        connect(&monitor, &HotplugMonitor::removed, &handler, &HotplugHandler::deviceRemoval);
        QSignalSpy arrived(&monitor, &HotplugMonitor::arrived);
        QSignalSpy rediscover(&handler, &HotplugHandler::rediscoveryRequested);
        QSignalSpy notice(&handler, &HotplugHandler::deviceChangeNotice);

        const std::string quad = bed.addHidBox(0, 0x264A, 0x2262, nullptr);
        QTRY_COMPARE(arrived.size(), 1);
        const QString path = arrived[0][0].toString();
        QVERIFY2(path.startsWith("\\\\?\\HID#VID_264A&PID_2262#"), qPrintable(path));
        QCOMPARE(checkUSB_OrbixQuadPID(path), 2);
        QCOMPARE(rediscover.size(), 1);

        const std::string api = bed.addUsbDevice(7, 0x264A, 0x8005, {{0, 0x81}}, nullptr);
        QTRY_COMPARE(arrived.size(), 2);
        QCOMPARE(checkUSB_ApiPID(arrived[1][0].toString()), 2);
        QCOMPARE(rediscover.size(), 2);

        // Plus and Orbix arrivals are recognised but ask for nothing.
        const std::string plus = bed.addHidBox(1, 0x264A, 0x1FA5, nullptr);
        const std::string orbix = bed.addHidBox(2, 0x264A, 0x1F42, nullptr);
        const std::string kestrin = bed.addHidBox(3, 0x264A, 0x2199, nullptr);
        const std::string trio = bed.addHidBox(4, 0x264A, 0x2135, nullptr);
        const std::string other = bed.addHidBox(5, 0x1234, 0x2262, nullptr);
        QTRY_COMPARE(arrived.size(), 7);
        QCOMPARE(rediscover.size(), 4); // Kestrin and Trio

        for (const std::string& p : {quad, api, plus, orbix, kestrin, trio, other})
            bed.uevent(p, "remove");
        QTRY_COMPARE(notice.size(), 6);
        QList<int> boxes;
        for (const auto& n : notice)
            boxes << n[1].toInt();
        QCOMPARE(boxes, (QList<int>{2, 2, 0, 1, 0, 0}));
    }
};

QTEST_GUILESS_MAIN(TestUsbEmulated)
#include "tst_usb_emulated.moc"
