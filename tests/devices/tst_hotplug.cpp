// Recognising boxes by interface path, and what arrivals and removals lead to.
#include "devices/deviceregistry.h"
#include "devices/hotplug.h"
#include "devices/power.h"
#include "core/lightproject.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lw;

// Checks three things: which recogniser claims a device path and with what box number, what
// HotplugHandler signals and marks on arrival and removal, and when PowerMonitor emits around
// sleep and resume.
class TestHotplug : public QObject {
    Q_OBJECT
private slots:
    // path -> results of Plus, Orbix, Kestrin, Quad, Trio, and our family 3 recogniser.
    void recognisers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("expected");
        const QString g = QStringLiteral("#{4d1e55b2-f16f-11cf-88cb-001111000030}");
        // Builds a path of the form prefix#ids#instance#guid, so the vendor and product ids sit in
        // the second '#'-separated part, the part the "one part" and "two parts" rows show the
        // recognisers read.
        auto hid = [&](const QString& ids) {
            return QStringLiteral("\\\\?\\HID#") + ids + "#7&1a2b&0&0000" + g;
        };
        // The Quad rows put PID 2262 at box 2 and 226F at box 15; 2270, the next value, is claimed
        // by no recogniser.
        QTest::newRow("quad 2") << hid("VID_264A&PID_2262") << QList<int>{-1, -1, -1, 2, -1, -1};
        QTest::newRow("quad 15") << hid("VID_264A&PID_226F") << QList<int>{-1, -1, -1, 15, -1, -1};
        QTest::newRow("past the quad range")
            << hid("VID_264A&PID_2270") << QList<int>{-1, -1, -1, -1, -1, -1};
        QTest::newRow("plus 0") << hid("VID_264A&PID_1FA5") << QList<int>{0, -1, -1, -1, -1, -1};
        QTest::newRow("orbix 15") << hid("VID_264A&PID_1F50") << QList<int>{-1, 15, -1, -1, -1, -1};
        QTest::newRow("kestrin 3") << hid("VID_264A&PID_219C") << QList<int>{-1, -1, 3, -1, -1, -1};
        QTest::newRow("trio 0") << hid("VID_264A&PID_2135") << QList<int>{-1, -1, -1, -1, 0, -1};
        QTest::newRow("family 3 box 1")
            << QStringLiteral("\\\\?\\USB#VID_264A&PID_8004#1-3#{guid}") << QList<int>{-1, -1, -1, -1, -1, 1};
        // The ids must match exactly: an extra "&MI_00" or lower-case hex digits in either id
        // gives -1 from every recogniser.
        QTest::newRow("interface suffix")
            << hid("VID_264A&PID_2262&MI_00") << QList<int>{-1, -1, -1, -1, -1, -1};
        QTest::newRow("lower-case product") << hid("VID_264A&PID_226f") << QList<int>{-1, -1, -1, -1, -1, -1};
        QTest::newRow("lower-case vendor") << hid("VID_264a&PID_2262") << QList<int>{-1, -1, -1, -1, -1, -1};
        QTest::newRow("other vendor") << hid("VID_264B&PID_2262") << QList<int>{-1, -1, -1, -1, -1, -1};
        QTest::newRow("one part") << QStringLiteral("VID_264A&PID_2262")
                                  << QList<int>{-1, -1, -1, -1, -1, -1};
        QTest::newRow("two parts") << QStringLiteral("x#VID_264A&PID_2262")
                                   << QList<int>{-1, -1, -1, 2, -1, -1};
        QTest::newRow("empty") << QString() << QList<int>{-1, -1, -1, -1, -1, -1};
    }
    void recognisers() {
        QFETCH(QString, path);
        QFETCH(QList<int>, expected);
        // The order here must follow the columns of expected, as listed in the comment above
        // recognisers_data.
        const QList<int> got{checkUSBPlusPID(path),       checkUSBOrbixPID(path),
                             checkUSB_KestrinPID(path),   checkUSB_OrbixQuadPID(path),
                             checkUSB_OrbixTrioPID(path), checkUSB_ApiPID(path)};
        QCOMPARE(got, expected);
    }

    // Arrival of a Trio, Kestrin, Quad or family 3 box asks for one rediscovery, which opens
    // that box number anew (its handles are marked stale); Plus and Orbix boxes are only
    // recognised. Removal of a box of any range raises the notice and marks the number stale.
    void arrivalAndRemoval_data() {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<int>("rediscoveries");
        QTest::addColumn<int>("box");
        // box is the number expected to be marked stale and carried by the removal notice; -1
        // means no recogniser claims the path, so nothing is marked and no notice is sent.
        QTest::newRow("trio") << "VID_264A&PID_2136" << 1 << 1;
        QTest::newRow("kestrin") << "VID_264A&PID_2199" << 1 << 0;
        QTest::newRow("quad") << "VID_264A&PID_2262" << 1 << 2;
        QTest::newRow("family 3") << "VID_264A&PID_8012" << 1 << 15;
        QTest::newRow("plus") << "VID_264A&PID_1FA6" << 0 << 1;
        QTest::newRow("orbix") << "VID_264A&PID_1F41" << 0 << 0;
        QTest::newRow("keyboard") << "VID_264A&PID_4020" << 0 << -1;
        QTest::newRow("suffix") << "VID_264A&PID_2262&MI_01" << 0 << -1;
    }
    void arrivalAndRemoval() {
        QFETCH(QString, ids);
        QFETCH(int, rediscoveries);
        QFETCH(int, box);
        HotplugHandler h;
        DeviceRegistry& registry = DeviceRegistry::instance();
        // The registry is the shared instance, so stale marks from an earlier row would otherwise
        // be counted in this one.
        registry.closeAll(); // no stale marks
        QSignalSpy rediscover(&h, &HotplugHandler::rediscoveryRequested);
        QSignalSpy notice(&h, &HotplugHandler::deviceChangeNotice);
        const QString path = QStringLiteral("\\\\?\\HID#%1#inst#{guid}").arg(ids);
        h.deviceArrival(path);
        QCOMPARE(rediscover.size(), rediscoveries);
        QCOMPARE(notice.size(), 0);
        // Only FAMILY_36 boxes 0 to 15 are inspected; the expected single-number lists rely on
        // every family in the table marking its number under that family.
        auto staleNumbers = [&registry] {
            QList<int> n;
            for (int b = 0; b < 16; ++b)
                if (registry.stale(lw::FAMILY_36, b)) n << b;
            return n;
        };
        // After an arrival, only the families that ask for a rediscovery have marked their number
        // stale.
        QCOMPARE(staleNumbers(), rediscoveries ? QList<int>{box} : QList<int>{});
        h.deviceRemoval(path);
        // Removal marks the number even for Plus and Orbix, whose arrival marked nothing.
        QCOMPARE(staleNumbers(), box >= 0 ? QList<int>{box} : QList<int>{});
        // Removal never asks for a rediscovery of its own.
        QCOMPARE(rediscover.size(), rediscoveries);
        QCOMPARE(notice.size(), box >= 0 ? 1 : 0);
        if (box >= 0) QCOMPARE(notice[0], (QList<QVariant>{path, box}));
    }

    // Sleep is announced at once; resume asks for the restart half a second later, once.
    void sleepAndResume() {
        PowerMonitor power; // works without a system bus too: the signal just never comes
        QSignalSpy suspending(&power, &PowerMonitor::suspending);
        QSignalSpy restart(&power, &PowerMonitor::restartRequested);
        // true is the going-to-sleep edge, and suspending is emitted before the call returns.
        power.prepareForSleep(true);
        QCOMPARE(suspending.size(), 1);
        QCOMPARE(restart.size(), 0);
        QElapsedTimer clock;
        clock.start();
        power.prepareForSleep(false);
        // On resume the restart is delayed, so nothing has been emitted when the call returns.
        QCOMPARE(restart.size(), 0);
        // wait runs the event loop, letting the delay timer fire; 2000 ms leaves ample room above
        // the delay.
        QVERIFY(restart.wait(2000));
        // The 5 ms slack allows for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= PowerMonitor::RESUME_DELAY_MS - 5);
        // The extra 100 ms gives a second emission time to show up, proving the restart is asked
        // for once.
        QTest::qWait(100);
        QCOMPARE(restart.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHotplug)
#include "tst_hotplug.moc"
