// The player in this process, where what the simulated lighting service was told can be read:
// a Release hands the memory modules back to the service after the last frame, and a Resume
// takes them again.
#include "core/lightproject.h"
#include "devices/devicesetup.h"
#include "devices/memorylighting.h"
#include "player/showplayer.h"
#include "playerfixture.h"
#include "simulatedcalls.h"

#include <QtTest>

using namespace playerfixture;
using namespace lw;

namespace {

int callsIn(const QVector<lw_sim_call>& calls, int mode) {
    return int(
        std::count_if(calls.begin(), calls.end(), [mode](const lw_sim_call& c) { return c.mode == mode; }));
}

} // namespace

class TestShowPlayer : public QObject {
    Q_OBJECT
private slots:
    void releaseHandsTheMemoryModulesBack() {
        Home home;
        home.confirmSetup({{FAMILY_36, 0}});
        home.setFanIni(LIGHTING_SERVICES_KEY, simulatedPlugin());
        qputenv(LW_SIMULATED_MEMORY_ENV, "5,8");
        useAppFilesIn(QCoreApplication::applicationDirPath(), home.settingsDir());
        QVERIFY(setupDeviceTransport({"--virtual-rig=1:0"}));

        ShowPlayer player;
        QString why;
        QVERIFY2(player.setUp(&why), qPrintable(why));
        // One block over the whole show on every row, so that the modules are lit.
        LightProject& project = LightProject::instance();
        for (int row = 0; row < player.rows().size(); ++row) {
            const RowPlan& plan = player.rows()[row];
            {
                auto r = project.writeRow(row);
                r->b_x1[1] = TIMELINE_ORIGIN_X;
                r->b_x2[1] = TIMELINE_ORIGIN_X + MAX_FRAMES - 1;
                r->block_id = 2;
            }
            auto b = project.writeBox(plan.box);
            for (int led = 0; led < plan.leds; ++led)
                b.setLed(plan.port, 1, led, 200, 0, 0);
        }
        player.play();
        QVERIFY2(waitFor([] { return callsIn(simulatedCalls(), MEMORY_MODE_DIRECT) > 0; }, 5000),
                 "the player sent the memory modules nothing");

        player.release(QStringLiteral(":1.test"));
        const QVector<lw_sim_call> released = simulatedCalls();
        QVERIFY(!released.isEmpty());
        // Both modules went back, and that was the last the service heard.
        QCOMPARE(callsIn(released.mid(released.size() - 2), MEMORY_MODE_RELEASE), 2);
        QTest::qWait(300);
        QCOMPARE(simulatedCalls().size(), released.size());

        player.resume(QStringLiteral(":1.test"));
        QVERIFY2(
            waitFor([&] { return callsIn(simulatedCalls().mid(released.size()), MEMORY_MODE_DIRECT) > 0; },
                    5000),
            "the player did not take the modules again");
        player.stop();
        qunsetenv(LW_SIMULATED_MEMORY_ENV);
    }
};

QTEST_GUILESS_MAIN(TestShowPlayer)
#include "tst_showplayer.moc"
