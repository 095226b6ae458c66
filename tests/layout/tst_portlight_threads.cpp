// The configuration page lights ports from its workers' threads while the GUI thread may run
// discovery again (a rescan, a controller plugged in): every select report must still reach
// the box whole, and the two may not race. Run under ThreadSanitizer.
// The workers are plain threads here, one call at a time as their event loops make them: Qt's
// event queue is not instrumented, so queued calls would only show the tool Qt's own locking.
#include "devices/deviceregistry.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"
#include "layout/controllerdiscovery.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace lw;

class TestPortLightThreads : public QObject {
    Q_OBJECT
private slots:
    void selectsStayWholeAcrossRediscovery() {
        auto owned =
            std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{{FAMILY_36, 0}, {FAMILY_180, 1}}, false);
        VirtualRig* rig = owned.get();
        DeviceRegistry::instance().setTransport(std::move(owned));
        std::unique_ptr<ControllerDiscovery> discovery = makeDeviceDiscovery();
        QVERIFY(discovery->scan().present[0][FAMILY_36]);
        rig->setCapture(FAMILY_36, 0, true);

        sendcmdthread worker0(0), worker1(1);
        // Each worker lights its ports over and over until discovery has run several times
        // meanwhile.
        std::atomic<bool> stop{false};
        std::atomic<int> rounds[2] = {{0}, {0}};
        auto light = [&](sendcmdthread& w, int family, int box, std::atomic<int>& done) {
            return std::thread([&, family, box] {
                for (int i = 0; !stop; ++i) {
                    const int port = i % PORTS_PER_BOX;
                    w.select(family, box, port, 1);
                    for (int p = 0; p < PORTS_PER_BOX; ++p)
                        if (p != port) w.select(family, box, p, 0);
                    ++done;
                }
            });
        };
        std::thread t0 = light(worker0, FAMILY_36, 0, rounds[0]);
        std::thread t1 = light(worker1, FAMILY_180, 1, rounds[1]);
        DiscoveryScan last;
        int scans = 0;
        while (scans < 5 || rounds[0] < 100 || rounds[1] < 100) {
            last = discovery->scan();
            ++scans;
        }
        stop = true;
        t0.join();
        t1.join();
        QVERIFY(last.present[0][FAMILY_36]);
        QVERIFY(last.present[1][FAMILY_180]);
        // Family 1 selects are two reports for one port: report 1 is always followed by its
        // report 2, whatever probes came between the pairs.
        const QList<QByteArray> log = rig->captured(FAMILY_36, 0);
        int pairs = 0;
        for (int i = 0; i < log.size(); ++i) {
            const QByteArray& r = log[i];
            if (uchar(r[1]) == 0xFE) continue; // a probe
            QCOMPARE(r.size(), 65);
            QCOMPARE(int(uchar(r[6])), 1);
            QVERIFY(i + 1 < log.size());
            const QByteArray& second = log[++i];
            QCOMPARE(int(uchar(second[6])), 2);
            QCOMPARE(second[3], r[3]);
            QCOMPARE(second.mid(8, 3), r.mid(8, 3));
            ++pairs;
        }
        QVERIFY2(pairs > 0, qPrintable(QStringLiteral("%1 reports, %2 scans").arg(log.size()).arg(scans)));
        DeviceRegistry::instance().setTransport(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestPortLightThreads)
#include "tst_portlight_threads.moc"
