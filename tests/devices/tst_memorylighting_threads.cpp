// The memory sender's frames on its own thread against select commands and
// initialisations on the calling thread: the service never sees two calls at once, and
// ThreadSanitizer sees no race in the module tables, the service's lists or the model.
#include "devices/fakelightingservice.h"
#include "devices/memorylighting.h"
#include "devices/sendcmdthread.h"

#include <QThread>
#include <QtTest>

using namespace lw;

namespace {
QByteArray module(const char* name, int leds) {
    return QStringLiteral(
               "<root><type>%1</type><device><name>%2</name><layout><led_count>%3</led_count></layout>"
               "</device></root>")
        .arg(MEMORY_DEVICE_TYPE)
        .arg(QLatin1String(name))
        .arg(leds)
        .toUtf8();
}
} // namespace

class TestMemoryLightingThreads : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> fake;
    std::unique_ptr<LightProject> project;
    std::unique_ptr<MemoryLighting> lighting;
    std::unique_ptr<sendcmdthread> sender;

    void paint(int m, int leds) {
        LightProject::BoxWrite w = project->writeBox(MEMORY_BOX);
        w.setDeviceRow(m, m);
        for (int i = 0; i < leds; ++i)
            w.setLed(m, 1, i, 10 * m + i, 100 + i, 200 - i);
    }

private slots:
    void init() {
        fake = std::make_unique<FakeService>();
        g_fake = fake.get();
        project = std::make_unique<LightProject>();
        lighting = std::make_unique<MemoryLighting>();
        lighting->setInstanceSource([] {
            return QVector<LightingInstance>{{QStringLiteral("fake"), &kFakeApi}};
        });
        sender = std::make_unique<sendcmdthread>(MEMORY_BOX);
        sender->setProject(project.get());
        sender->setLighting(lighting.get());
    }
    void cleanup() {
        sender.reset();
        lighting.reset();
        project.reset();
        g_fake = nullptr;
    }

    // Frames on the memory sender's own thread while the GUI thread selects, releases and
    // initialises again: no two calls into the service at once, and every call carries the
    // LED count of the device it goes to. (The work is handed to the thread before it
    // starts: Qt's own wake-up of a running thread is invisible to ThreadSanitizer.)
    void selectAndInitialiseWhilePlaying() {
        fake->devices.push_back({0, module("ENE_RGB_For_ASUS_0", 5)});
        fake->devices.push_back({1, module("ENE_RGB_For_ASUS_1", 8)});
        for (int m = 0; m < 2; ++m) {
            paint(m, m == 0 ? 5 : 8);
            LightProject::RowWrite w = project->writeRow(m);
            w->b_x1[1] = 5;
            w->b_x2[1] = 3000;
            w->block_motion[1] = uint8_t(m);
            w->block_id = 2;
        }
        std::atomic<bool> done{false};
        QThread thread;
        sendcmdthread* s = sender.get();
        s->moveToThread(&thread);
        QMetaObject::invokeMethod(
            s,
            [s, &done] {
                s->setbrawnmem(MEMORY_BOX, MEMORY_INIT_CODE);
                for (int f = 0; f < 2000; ++f) {
                    s->send_Command_brawnMem(1, f % 2, 1, MEMORY_BOX, (f / 2) % 2);
                    if (f % 500 == 0) s->setbrawnmem(MEMORY_BOX, MEMORY_INIT_CODE);
                }
                done.store(true);
            },
            Qt::QueuedConnection);
        thread.start();
        MemoryModuleTable pageTable;
        for (int i = 0; !done.load(); ++i) {
            s->device_cmdbrawnMem(MEMORY_BOX, i % 2, i % 3);
            if (i % 100 == 0) lighting->initialise(MEMORY_INIT_CODE, pageTable);
        }
        thread.quit();
        thread.wait();
        QVERIFY(!fake->overlapped);
        int frames = 0;
        for (const FakeCall& c : fake->calls) {
            QCOMPARE(c.words.size(), c.device == 0 ? 5 : 8);
            if (c.mode == MEMORY_MODE_DIRECT && c.words.value(0) != 0xFFu && c.words.value(0) != 0u) ++frames;
        }
        QVERIFY(frames > 0);
    }
};

QTEST_GUILESS_MAIN(TestMemoryLightingThreads)
#include "tst_memorylighting_threads.moc"
