// Memory modules through the simulated lighting service: frame calls per second of the
// memory sender (five modules of 12 LEDs, Motion ramp on, one set-LEDs call each), the
// time to initialise, and descriptions read per second, small and at the size limit.
#include "devices/memorylighting.h"
#include "devices/sendcmdthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>

using namespace lw;

// Times the memory sender against the simulated lighting service, loaded from the plugin beside
// the binary. It runs in three phases: 200 initialisations, then 200000 frame calls that cycle
// over the box's ports, then repeated parses of a small description and of one near the size
// limit. The initialisation has to run first. Its module count of 5 shows that the service was
// found before any frame is timed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // The path is resolved from the executable's directory, so the benchmark finds the plugin from
    // any working directory.
    const QString plugin =
        QDir(QCoreApplication::applicationDirPath()).filePath("../bin/lighting/lwsimlighting.so");
    MemoryLighting lighting;
    // Each time instances are asked for, the plugin is loaded again, and every instance that
    // offers configure is given five modules of 12 LEDs.
    lighting.setInstanceSource([plugin] {
        QVector<LightingInstance> found = loadLightingPlugins({plugin});
        for (const LightingInstance& i : found)
            if (i.api->configure) i.api->configure("12,12,12,12,12");
        return found;
    });
    auto project = std::make_unique<LightProject>();
    sendcmdthread sender(MEMORY_BOX);
    sender.setProject(project.get());
    sender.setLighting(&lighting);

    QElapsedTimer t;
    t.start();
    const int inits = 200;
    for (int i = 0; i < inits; ++i)
        sender.setbrawnmem(MEMORY_BOX, MEMORY_INIT_CODE);
    // The total elapsed nanoseconds are divided by the 200 runs and then by 1e3, which gives
    // microseconds per initialisation.
    std::printf("initialisation (6 devices, 5 modules): %.1f us\n", double(t.nsecsElapsed()) / inits / 1e3);
    // Any count other than five means the configured service did not answer, so the frame timing
    // would measure nothing and the run stops with exit code 1.
    if (sender.memoryTable().moduleCount != 5) {
        std::printf("the simulated service was not found at %s\n", qPrintable(plugin));
        return 1;
    }
    for (int m = 0; m < PORTS_PER_BOX; ++m) {
        {
            LightProject::RowWrite w = project->writeRow(m);
            w->b_x1[1] = 5;
            w->b_x2[1] = 2005;
            w->block_motion[1] = 1;
            w->block_id = 2;
        }
        // The write handle is taken inside the loop, so each one ends with its iteration.
        LightProject::BoxWrite b = project->writeBox(MEMORY_BOX);
        b.setDeviceRow(m, m);
        for (int led = 0; led < MEMORY_MODULE_LEDS; ++led)
            b.setLed(m, 1, led, 20 * led, 255 - led, 7 * m);
    }
    const int frames = 200000;
    t.restart();
    for (int f = 0; f < frames; ++f)
        sender.send_Command_brawnMem(1, f % PORTS_PER_BOX, 1, MEMORY_BOX, 1);
    const double ns = double(t.nsecsElapsed()) / frames;
    std::printf("memory frame call (12 LEDs, Motion ramp, one service call): %.0f ns, %.0f calls/s\n", ns,
                1e9 / ns);

    const QByteArray small =
        "<root><version>1.0</version><type>458752</type><device><name>ENE_RGB_For_ASUS_DRAM_0"
        "</name><id>0</id><layout><led_count>8</led_count><size><width>8</width><height>1"
        "</height></size><led_name><led>1</led><led>2</led></led_name></layout></device></root>";
    QByteArray large = "<root><type>458752</type><device><layout><led_name>";
    // Each 14-byte element is appended only while the size is below the limit less 64. That leaves
    // room for the 36 bytes of closing tags, so the document ends just under
    // MAX_DESCRIPTION_BYTES.
    while (large.size() < MAX_DESCRIPTION_BYTES - 64)
        large += "<led>LED</led>";
    large += "</led_name></layout></device></root>";
    // The cast gives both pointers the type const QByteArray*, so the braced list has a single
    // element type.
    for (const QByteArray* xml : {&small, static_cast<const QByteArray*>(&large)}) {
        LightingDescription d;
        QString error;
        // The large document gets only 50 runs, since it is many times longer than the small one.
        const int runs = xml == &small ? 20000 : 50;
        t.restart();
        for (int i = 0; i < runs; ++i)
            parseLightingDescription(xml->constData(), size_t(xml->size()), &d, &error);
        std::printf("description of %d bytes: %.1f us\n", int(xml->size()),
                    double(t.nsecsElapsed()) / runs / 1e3);
    }
    return 0;
}
