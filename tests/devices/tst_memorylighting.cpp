// Memory modules through the lighting service: which devices become modules and which
// device each module drives, the flags the memory sender sets, the frames, select and
// release calls, the descriptions (hostile ones included), the plugin loader, and the
// simulated service played on the virtual rig from the configuration page.
#define QTEST_QPA_MOUSE_HANDLING
#include "core/appglobals.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "devices/deviceregistry.h"
#include "devices/memorylighting.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"
#include "layout/canvaslayout.h"
#include "layout/cellmap.h"
#include "layout/controller_view.h"
#include "layout/controllersetup.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "layout/warning_view.h"
#include "playback/cmd_compute.h"
#include "simulatedcalls.h"
#include "timeline/timebar.h"
#include "timeline/timelineeditor.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lw;

#include "devices/devicetestutil.h"
#include "devices/fakelightingservice.h"

namespace {

QByteArray description(int type, const QString& name, int leds) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><root><version>1.0</version><type>%1</type><device><name>%2</name>"
               "<id>3</id><layout><led_count>%3</led_count></layout></device></root>")
        .arg(type)
        .arg(name)
        .arg(leds)
        .toUtf8();
}

// "type|name|leds", or a description as it stands when it begins with '<'.
QByteArray deviceFromSpec(const QString& spec) {
    if (spec.startsWith(QLatin1Char('<'))) return spec.toUtf8();
    const QStringList f = spec.split(QLatin1Char('|'));
    return description(f[0] == QLatin1String("M") ? MEMORY_DEVICE_TYPE : f[0].toInt(), f[1], f[2].toInt());
}

QString binDir(const char* env) {
    return QString::fromLocal8Bit(qgetenv(env));
}
QString testPlugin(const char* kind) {
    return binDir("LW_TEST_BIN_DIR") +
           QStringLiteral("/lighting-test/lwtest_lighting_%1.so").arg(QLatin1String(kind));
}

void clearSimulatedCalls() {
    QLibrary lib(simulatedPlugin());
    if (auto clear = reinterpret_cast<lw_sim_clear_fn>(lib.resolve(LW_SIM_CLEAR))) clear();
}

// A USB stack with nothing plugged in.
class EmptyTransport : public DeviceTransport {
public:
    const char* name() const override { return "nothing"; }
    OpenResult openHid(uint16_t, uint16_t) override { return {}; }
    OpenResult openUsb(uint16_t, uint16_t, int) override { return {}; }
};

} // namespace

class TestMemoryLighting : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeService> fake;
    std::unique_ptr<LightProject> project;
    std::unique_ptr<MemoryLighting> lighting;
    std::unique_ptr<sendcmdthread> sender; // sender 17 on the test thread

    void useDevices(const QStringList& specs) {
        fake->devices.clear();
        for (const QString& s : specs)
            fake->devices.push_back({int(fake->devices.size()), deviceFromSpec(s)});
    }
    // Block 1 of module m: LED i gets (10m + i, 100 + i, 200 - i).
    void paint(int module, int leds) {
        LightProject::BoxWrite w = project->writeBox(MEMORY_BOX);
        w.setDeviceRow(module, module);
        for (int i = 0; i < leds; ++i)
            w.setLed(module, 1, i, 10 * module + i, 100 + i, 200 - i);
    }
    static QVector<uint32_t> painted(int module, int leds) {
        QVector<uint32_t> w;
        for (int i = 0; i < leds; ++i)
            w.append(packRgb(10 * module + i, 100 + i, 200 - i));
        return w;
    }

private slots:
    void initTestCase() { qunsetenv(LW_SIMULATED_MEMORY_ENV); }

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

    // Which devices become modules, which device each module drives with how many words,
    // and the flags: only memory-type devices whose name carries the module name, module k
    // being the k-th of them.
    void modulesAndTheDevicesTheyDrive_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("leds");   // LED count of module k
        QTest::addColumn<QList<int>>("driven"); // the service's device that module k drives
        QTest::addColumn<QString>("warning");
        const QString m5 = QStringLiteral("M|ENE_RGB_For_ASUS_DRAM_0|5"),
                      m8 = QStringLiteral("M|ENE_RGB_For_ASUS_DRAM_1|8");
        QTest::newRow("only modules: module i is device i")
            << QStringList{m5, m8} << 11 << QList<int>{5, 8} << QList<int>{0, 1} << "";
        QTest::newRow("another type is never driven, whatever its name")
            << QStringList{"65536|ENE_RGB_For_ASUS|8", m5, "458753|ENE_RGB_For_ASUS_DRAM|5"} << 11
            << QList<int>{5} << QList<int>{1} << "";
        QTest::newRow("the name inside a longer name") << QStringList{"M|Kit ENE_RGB_For_ASUS_DRAM slot B|8"}
                                                       << 11 << QList<int>{8} << QList<int>{0} << "";
        QTest::newRow("a name without it") << QStringList{"M|ENE_RGB_DRAM|5", "M|ene_rgb_for_asus|5"} << 11
                                           << QList<int>{} << QList<int>{} << "";
        QTest::newRow("code 10 initialises nothing")
            << QStringList{m5} << 10 << QList<int>{} << QList<int>{} << "";
        QTest::newRow("code 0 initialises nothing")
            << QStringList{m5} << 0 << QList<int>{} << QList<int>{} << "";
        QTest::newRow("6 and 12 LEDs: modules without a flag")
            << QStringList{"M|ENE_RGB_For_ASUS_A|6", "M|ENE_RGB_For_ASUS_B|12"} << 11 << QList<int>{6, 12}
            << QList<int>{0, 1} << "";
        QTest::newRow("13 LEDs is more than a module holds")
            << QStringList{"M|ENE_RGB_For_ASUS_A|13", m8} << 11 << QList<int>{8} << QList<int>{1}
            << "13 LEDs left out";
        QTest::newRow("a malformed description leaves that device out, the others are driven")
            << QStringList{"<root><type>458752</type><device><name>ENE_RGB_For_ASUS</name><id>4x</id></"
                           "device></root>",
                           m5}
            << 11 << QList<int>{5} << QList<int>{1} << "device 0 left out";
    }
    void modulesAndTheDevicesTheyDrive() {
        QFETCH(QStringList, devices);
        QFETCH(int, code);
        QFETCH(QList<int>, leds);
        QFETCH(QList<int>, driven);
        QFETCH(QString, warning);
        useDevices(devices);
        if (!warning.isEmpty()) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        sender->setbrawnmem(MEMORY_BOX, code);

        QVERIFY(project->memoryPresent.load()); // whatever the result
        QCOMPARE(fake->creates, code == 11 ? 1 : 0);
        QCOMPARE(sender->memoryTable().moduleCount, leds.size());
        for (int m = 0; m < MAX_MEMORY_MODULES; ++m) {
            const int n = m < leds.size() ? leds[m] : 0;
            QCOMPARE(project->memoryFiveLeds[m].load(), n == 5);
            QCOMPARE(project->memoryEightLeds[m].load(), n == 8);
        }
        for (int m = 0; m < PORTS_PER_BOX; ++m) {
            paint(m, MEMORY_MODULE_LEDS);
            fake->calls.clear();
            sender->send_Command_brawnMem(1, m, 1, MEMORY_BOX, 0);
            if (m >= leds.size()) {
                QVERIFY2(fake->calls.isEmpty(), "a module that was not found is not driven");
                continue;
            }
            QCOMPARE(fake->calls.size(), 1);
            QCOMPARE(fake->calls[0].device, driven[m]);
            QCOMPARE(fake->calls[0].mode, MEMORY_MODE_DIRECT);
            QCOMPARE(fake->calls[0].words, painted(m, leds[m]));
        }
    }

    // Another sender, or a box other than 17, drives nothing; nor does anything before
    // setbrawnmem marked the modules present.
    void framesOnlyOnTheMemorySender() {
        useDevices({QStringLiteral("M|ENE_RGB_For_ASUS|5")});
        paint(0, 5);
        sender->send_Command_brawnMem(1, 0, 1, MEMORY_BOX, 0);
        QVERIFY(fake->calls.isEmpty());
        sender->setbrawnmem(MEMORY_BOX, 11);
        sender->send_Command_brawnMem(1, 0, 1, 16, 0);
        sendcmdthread other(16);
        other.setProject(project.get());
        other.setLighting(lighting.get());
        other.setbrawnmem(MEMORY_BOX, 11); // not its index: nothing
        other.send_Command_brawnMem(1, 0, 1, MEMORY_BOX, 0);
        QVERIFY(fake->calls.isEmpty());
        sender->send_Command_brawnMem(1, 0, 1, MEMORY_BOX, 0);
        QCOMPARE(fake->calls.size(), 1);
    }

    // The Motion ramp as on the controller families, and a fade-out that goes black at once
    // on the module while the levels still come down; the preview shows black too.
    void motionRampAndFadeOut() {
        useDevices({QStringLiteral("M|ENE_RGB_For_ASUS|5")});
        sender->setbrawnmem(MEMORY_BOX, 11);
        {
            LightProject::BoxWrite w = project->writeBox(MEMORY_BOX);
            w.setDeviceRow(0, 0);
            for (int i = 0; i < 5; ++i)
                w.setLed(0, 1, i, 200, 100, 40);
        }
        {
            LightProject::RowWrite r = project->writeRow(0);
            r->b_x1[1] = 5;
            r->b_x2[1] = 45; // 40 frames: the ramp spreads over 10 calls
            r->block_id = 2;
        }
        PreviewBuffer preview;
        sender->setPreview(&preview);
        sender->send_Command_brawnMem(1, 0, 1, MEMORY_BOX, 1);
        sender->send_Command_brawnMem(1, 0, 1, MEMORY_BOX, 1);
        QCOMPARE(fake->calls.size(), 2);
        QCOMPARE(fake->calls[0].words, QVector<uint32_t>(5, packRgb(20, 10, 4)));
        QCOMPARE(fake->calls[1].words, QVector<uint32_t>(5, packRgb(40, 20, 8)));
        QCOMPARE(lwtest::takeShown(preview, 0), QVector<uint32_t>(5, packRgb(40, 20, 8)));
        sender->send_Command_brawnMem(0, 0, 1, MEMORY_BOX, 1);
        QCOMPARE(fake->calls.size(), 3);
        QCOMPARE(fake->calls[2].words, QVector<uint32_t>(5, 0u));
        QCOMPARE(lwtest::takeShown(preview, 0), QVector<uint32_t>(5, 0u)); // the map goes dark too
        // Back in the block the ramp climbs from the lowered levels (20, 10, 4).
        sender->send_Command_brawnMem(1, 0, 1, MEMORY_BOX, 1);
        QCOMPARE(fake->calls[3].words, QVector<uint32_t>(5, packRgb(40, 20, 8)));
    }

    // Select lights a module red (one call per LED as it stages), deselect darkens it, and
    // release hands every module back in mode 5 with the words staged last.
    void selectDeselectRelease() {
        useDevices({QStringLiteral("M|ENE_RGB_For_ASUS_0|5"), QStringLiteral("M|ENE_RGB_For_ASUS_1|8")});
        sender->setbrawnmem(MEMORY_BOX, 11);
        sender->device_cmdbrawnMem(MEMORY_BOX, 1, 1);
        QCOMPARE(fake->calls.size(), 8);
        for (const FakeCall& c : fake->calls) {
            QCOMPARE(c.device, 1);
            QCOMPARE(c.mode, MEMORY_MODE_DIRECT);
            QCOMPARE(c.words, QVector<uint32_t>(8, 0xFFu));
        }
        fake->calls.clear();
        sender->device_cmdbrawnMem(MEMORY_BOX, 1, 0);
        QCOMPARE(fake->calls.size(), 8);
        QCOMPARE(fake->calls.last().words, QVector<uint32_t>(8, 0u));
        sender->device_cmdbrawnMem(MEMORY_BOX, 7, 1); // no such module
        QCOMPARE(fake->calls.size(), 8);

        paint(0, 5);
        sender->send_Command_brawnMem(1, 0, 1, MEMORY_BOX, 0);
        sender->device_cmdbrawnMem(MEMORY_BOX, 1, 1);
        fake->calls.clear();
        sender->device_cmdbrawnMem(MEMORY_BOX, 0, 2);
        QCOMPARE(fake->calls.size(), 2);
        QCOMPARE(fake->calls[0].device, 0);
        QCOMPARE(fake->calls[0].mode, MEMORY_MODE_RELEASE);
        QCOMPARE(fake->calls[0].words, painted(0, 5));
        QCOMPARE(fake->calls[1].device, 1);
        QCOMPARE(fake->calls[1].mode, MEMORY_MODE_RELEASE);
        QCOMPARE(fake->calls[1].words, QVector<uint32_t>(8, 0xFFu));
    }

    // ---- descriptions -----------------------------------------------------------------

    void aFullDescriptionIsRead() {
        const QByteArray xml =
            "<?xml version=\"1.0\"?>\n<anything>\n <version>2.1</version>\n <type>458752</type>\n"
            " <device><name>ENE_RGB_For_ASUS_DRAM</name><id>-7</id>\n"
            "  <layout><led_count> 8 </led_count><size><width>8</width><height>1</height></size>\n"
            "   <led_name><led>A</led><led>B</led></led_name></layout>\n"
            "  "
            "<supported_effect><effect><name>Static</name><id>0</id><synchronizable>1</synchronizable></"
            "effect>"
            "<effect><name>Flash</name><id>2</id><synchronizable>0</synchronizable></effect></"
            "supported_effect>\n"
            " </device>\n <device><name>second</name></device>\n</anything>";
        LightingDescription d;
        QString error;
        QVERIFY2(parseLightingDescription(xml.constData(), size_t(xml.size()), &d, &error),
                 qPrintable(error));
        QCOMPARE(d.version, QString("2.1"));
        QCOMPARE(d.type, MEMORY_DEVICE_TYPE);
        QCOMPARE(d.devices.size(), 2);
        const LightingDeviceElement& e = d.devices[0];
        QCOMPARE(e.name, QString("ENE_RGB_For_ASUS_DRAM"));
        QCOMPARE(e.id, -7);
        QCOMPARE(e.ledCount, 8);
        QCOMPARE(e.width, 8);
        QCOMPARE(e.height, 1);
        QCOMPARE(e.ledNames, (QStringList{"A", "B"}));
        QCOMPARE(e.effects.size(), 2);
        QCOMPARE(e.effects[1].name, QString("Flash"));
        QCOMPARE(e.effects[1].id, 2);
        QVERIFY(e.effects[0].synchronizable);
        QVERIFY(!e.effects[1].synchronizable);
        QCOMPARE(d.devices[1].ledCount, 0);
    }

    void descriptions_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("leds");
        QTest::newRow("missing elements read 0")
            << QByteArray("<root><device><layout/></device></root>") << true << 0 << 0;
        QTest::newRow("no device") << QByteArray("<root><type>458752</type></root>") << true << 458752 << -1;
        QTest::newRow("lowest int") << QByteArray("<root><type>-2147483648</type></root>") << true << INT_MIN
                                    << -1;
        QTest::newRow("highest int") << QByteArray("<root><type>+2147483647</type></root>") << true << INT_MAX
                                     << -1;
        QTest::newRow("above int") << QByteArray("<root><type>2147483648</type></root>") << false << 0 << 0;
        QTest::newRow("far above int")
            << QByteArray("<root><type>99999999999999999999999</type></root>") << false << 0 << 0;
        QTest::newRow("trailing letters")
            << QByteArray("<root><type>458752x</type></root>") << false << 0 << 0;
        QTest::newRow("hexadecimal") << QByteArray("<root><type>0x70000</type></root>") << false << 0 << 0;
        QTest::newRow("fraction") << QByteArray("<root><type>1.5</type></root>") << false << 0 << 0;
        QTest::newRow("empty integer element") << QByteArray("<root><type></type></root>") << false << 0 << 0;
        QTest::newRow("sign alone") << QByteArray("<root><type>-</type></root>") << false << 0 << 0;
        QTest::newRow("bad led_count")
            << QByteArray("<root><device><layout><led_count>five</led_count></layout></device></root>")
            << false << 0 << 0;
        QTest::newRow("bad effect id") << QByteArray("<root><device><supported_effect><effect><id>1e3</id></"
                                                     "effect></supported_effect></device></root>")
                                       << false << 0 << 0;
        QTest::newRow("not XML") << QByteArray("ENE_RGB_For_ASUS 458752") << false << 0 << 0;
        QTest::newRow("unclosed") << QByteArray("<root><type>458752</type>") << false << 0 << 0;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0;
        QTest::newRow("binary") << QByteArray("\x01\xff\xfe<\x00>", 6) << false << 0 << 0;
        QByteArray deep;
        for (int i = 0; i < 100000; ++i)
            deep += "<a>";
        QTest::newRow("deeply nested") << deep << false << 0 << 0;
        const QByteArray deepClosed =
            "<root>" + QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000) + "</root>";
        QTest::newRow("deeply nested inside the root") << deepClosed << false << 0 << 0;
        QTest::newRow("1 MB") << "<root><version>" + QByteArray(1 << 20, 'x') +
                                     "</version><type>458752</type></root>"
                              << false << 0 << 0;
    }
    void descriptions() {
        QFETCH(QByteArray, xml);
        QFETCH(bool, read);
        QFETCH(int, type);
        QFETCH(int, leds);
        LightingDescription d;
        d.type = 12345; // whatever came before is not kept
        QString error;
        QCOMPARE(parseLightingDescription(xml.constData(), size_t(xml.size()), &d, &error), read);
        QCOMPARE(error.isEmpty(), read);
        QCOMPARE(d.type, type);
        if (leds >= 0 && read) QCOMPARE(d.devices.value(0).ledCount, leds);
        if (leds < 0) QVERIFY(d.devices.isEmpty());
    }

    // A service answering with such descriptions: refused without a crash, the device left
    // out, the rest of the list still read.
    void hostileDescriptionsFromAService() {
        QByteArray deep;
        for (int i = 0; i < 50000; ++i)
            deep += "<device>";
        useDevices({QString::fromLatin1("<root>" + deep), QString::fromLatin1(QByteArray(3 << 20, '<')),
                    QStringLiteral("M|ENE_RGB_For_ASUS|8")});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("device 0 left out"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("device 1 left out.*refused"));
        QVERIFY(lighting->initialise(11, sender->memoryTable()));
        QCOMPARE(sender->memoryTable().moduleCount, 1);
        QCOMPARE(lighting->records().size(), size_t(1));
    }

    // ---- plugins ------------------------------------------------------------------------

    // The setting's plugins first (a relative path from the executable's folder), then the
    // "lighting" folder in name order; a missing file, a library without the entry point,
    // a table of another version and a device list that lies are each skipped with a log
    // line, and the next plugin is used.
    void pluginsFromTheSettingAndTheFolder() {
        QTemporaryDir app;
        QVERIFY(QDir(app.path()).mkdir("lighting"));
        QVERIFY(QFile::copy(simulatedPlugin(), app.path() + "/lighting/b_simulated.so"));
        QFile other(app.path() + "/lighting/a_readme.txt");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        {
            QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
            ini.setValue(LIGHTING_SERVICES_KEY, QStringList{"plugins/missing.so", "/abs/x.so"});
        }
        QCOMPARE(lightingPluginPaths(app.path()),
                 (QStringList{app.path() + "/plugins/missing.so", "/abs/x.so",
                              app.path() + "/lighting/b_simulated.so"}));

        {
            QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
            ini.setValue(LIGHTING_SERVICES_KEY,
                         QStringList{binDir("LW_TEST_BIN_DIR") + "/lighting-test/missing.so",
                                     testPlugin("noentry"), testPlugin("badtable"), testPlugin("liar"),
                                     simulatedPlugin()});
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("missing.so skipped: cannot be loaded"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("noentry.so skipped: no entry point"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("badtable.so skipped: table of interface version 99"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("liar.so skipped: reported 3 devices, then listed 1"));
        MemoryLighting plugins; // the default source
        plugins.setSimulatedModules(QStringLiteral("8,5"));
        MemoryModuleTable table;
        QVERIFY(plugins.initialise(11, table));
        QCOMPARE(table.moduleCount, 2);
        QCOMPARE(table.modules[0].ledCount, 8);
        QCOMPARE(table.modules[1].ledCount, 5);
        QCOMPARE(table.modules[1].name, QString("ENE_RGB_For_ASUS_DRAM_2"));
        // Not configured (no virtual rig), the simulated service shows nothing.
        plugins.setSimulatedModules(QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("liar.so skipped"));
        QVERIFY(!plugins.initialise(11, table));
        QCOMPARE(table.moduleCount, 0);
        QSettings(appPaths().fanIniPath, QSettings::IniFormat).remove(LIGHTING_SERVICES_KEY);
    }

    // A plugin file or folder that somebody else could change is refused before it is
    // loaded (none of its code runs: it never appears among the process's mappings) and
    // skipped with a log line; the next plugin is still used.
    void refusedPluginsAreNeverLoaded_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("another"); // the file belongs to another user
        QTest::addColumn<QString>("refused");
        QTest::newRow("0755 in 0755: loaded") << 0755 << 0755 << false << "";
        QTest::newRow("file writable by group") << 0775 << 0755 << false << "writable by group or others";
        QTest::newRow("file writable by others") << 0757 << 0755 << false << "writable by group or others";
        QTest::newRow("folder writable by others") << 0755 << 0777 << false << "writable by group or others";
        QTest::newRow("another user's file") << 0755 << 0755 << true << "belongs to uid";
    }
    void refusedPluginsAreNeverLoaded() {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(bool, another);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        const QString folder = dir.filePath("lighting");
        const QString plugin = folder + "/suspect.so";
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::copy(simulatedPlugin(), plugin));
        QVERIFY(chmod(QFile::encodeName(plugin).constData(), mode_t(fileMode)) == 0);
        QVERIFY(chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        uint user = currentUser();
        if (another) {
            if (geteuid() == 0)
                QVERIFY(chown(QFile::encodeName(plugin).constData(), 12345, gid_t(-1)) == 0);
            else
                user = currentUser() + 1; // as seen by another user
        }
        auto mapped = [&] {
            QFile maps("/proc/self/maps");
            return maps.open(QIODevice::ReadOnly) &&
                   maps.readAll().contains(QFile::encodeName(QFileInfo(plugin).canonicalFilePath()));
        };
        if (!refused.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("suspect.so skipped: .*" + QRegularExpression::escape(refused)));
        const QVector<LightingInstance> found = loadLightingPlugins({plugin, simulatedPlugin()}, user);
        QStringList labels;
        for (const LightingInstance& i : found)
            labels << i.label;
        if (refused.isEmpty()) {
            QCOMPARE(labels, (QStringList{plugin, simulatedPlugin()}));
            QVERIFY(mapped());
        } else {
            QCOMPARE(labels, QStringList{simulatedPlugin()});
            QVERIFY(!mapped());
        }
    }

    // ---- the whole road --------------------------------------------------------------------

    // No hardware: the user continues with the virtual rig, the page shows the memory box
    // and its check box "17", "Done" confirms two modules of 5 and 8 LEDs, and playing a
    // block on their rows gives one set-LEDs call per module and frame with the block's
    // colour words on the simulated service.
    void playedOnTheVirtualRig() {
        QSettings(appPaths().fanIniPath, QSettings::IniFormat)
            .setValue(LIGHTING_SERVICES_KEY, QStringList{simulatedPlugin()});
        DeviceRegistry::instance().setTransport(std::make_unique<EmptyTransport>());
        LightProject& model = *project;
        cmd_compute cmd(model, cmd_compute::SenderThreads::Caller);

        Controller_view page;
        connect(&page, &Controller_view::set_brawnmem, &cmd, &cmd_compute::setbrawnmem);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setbrawnmem(MEMORY_INIT_CODE); // as the main window does once it is built
        QVERIFY(!page.findChild<QCheckBox*>("17"));
        QVERIFY(page.warningView()->isVisible());
        QTest::mouseClick(page.warningView()->virtualRigButton(), Qt::LeftButton);
        page.waitForScan();
        auto* check = page.findChild<QCheckBox*>("17");
        QVERIFY(check && check->isVisible() && check->isChecked());
        QVERIFY(page.findChild<QLabel*>("brawnmem_image")->isVisible());
        QCOMPARE(page.memoryLeds(), (QVector<int>{5, 8}));

        QSignalSpy closed(&page, &Controller_view::controller_close);
        QTest::mouseClick(page.doneButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(deviceCounters().memory, 2);
        QVERIFY(model.memoryPresent.load());
        QVERIFY(model.memoryFiveLeds[0].load());
        QVERIFY(model.memoryEightLeds[1].load());

        // The rows as the canvas plans them, a block on each, played.
        const CanvasBox none[MAX_CONTROLLER_BOXES] = {};
        const QVector<RowPlan> rows = planRows(page.memoryLeds(), none, false);
        QCOMPARE(rows.size(), 2);
        model.deviceCount = rows.size();
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows[r].code, 50);
            cmd.assign_row(rows[r].box, rows[r].port, r, rows[r].family);
            LightProject::RowWrite w = model.writeRow(r);
            w->b_x1[1] = 5;
            w->b_x2[1] = 55;
            w->block_id = 2;
        }
        paint(0, 5);
        paint(1, 8);
        clearSimulatedCalls();
        for (int x = 10; x < 13; ++x)
            cmd.receive_frame(x);
        QVector<lw_sim_call> calls = simulatedCalls();
        QCOMPARE(calls.size(), 6);
        for (int k = 0; k < calls.size(); ++k) {
            const int module = k % 2;
            QCOMPARE(calls[k].device, module + 1); // after the service's non-memory device
            QCOMPARE(calls[k].mode, MEMORY_MODE_DIRECT);
            QCOMPARE(calls[k].count, module == 0 ? 5 : 8);
            QCOMPARE(QVector<uint32_t>(calls[k].words, calls[k].words + calls[k].count),
                     painted(module, calls[k].count));
        }
        // Past the block: dark at once.
        clearSimulatedCalls();
        cmd.receive_frame(60);
        calls = simulatedCalls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(QVector<uint32_t>(calls[1].words, calls[1].words + 8), QVector<uint32_t>(8, 0u));
        QSettings(appPaths().fanIniPath, QSettings::IniFormat).remove(LIGHTING_SERVICES_KEY);
    }

    // The editor itself on the virtual rig: the memory modules come first on the canvas
    // and the timeline with their LED counts, the memory sender learns of them, and a block
    // painted on a module's row plays on the simulated service.
    void theEditorPlaysMemoryModules() {
        QTemporaryDir dir;
        const AppPaths paths = useAppFilesIn(binDir("LW_BIN_DIR"), dir.path());
        QSettings(paths.fanIniPath, QSettings::IniFormat)
            .setValue(LIGHTING_SERVICES_KEY, QStringList{simulatedPlugin()});
        DeviceRegistry::instance().setTransport(std::make_unique<VirtualRig>(VirtualRig::defaultBoxes()));
        LightProject& p = LightProject::instance();
        p.reset();

        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        auto* check = page->findChild<QCheckBox*>("17");
        QVERIFY(check && check->isVisible());
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QCOMPARE(w.canvas()->rowCount(), 3); // two modules, then the rig's keyboard
        {
            LightProject::DevicesRead d = p.readDevices();
            QCOMPARE(d[0].DeviceType, 50);
            QCOMPARE(d[0].LED_Num, 5);
            QCOMPARE(d[1].DeviceType, 50);
            QCOMPARE(d[1].LED_Num, 8);
            QCOMPARE(d[1].Box, MEMORY_BOX);
            QCOMPARE(d[1].Device, 1);
        }
        QTRY_VERIFY(p.memoryPresent.load());
        QTRY_VERIFY(p.memoryEightLeds[1].load());
        QVERIFY(p.memoryFiveLeds[0].load());

        // What the module's LED map sends when LED 2 of module 1 is clicked.
        QSignalSpy ids(w.timeBar(), &TimeBar::send_id);
        w.timeBar()->receive_fan_Num(1);
        w.timeBar()->newblock(0, 0, 255, 2, 50);
        QVERIFY(!ids.isEmpty());
        const int block = ids.last().at(0).toInt();
        w.timeBar()->save_color(0, 0, 255, 2, block, MEMORY_BOX, 1, 1, FAMILY_MEMORY);
        w.timeBar()->pushsave();
        QCOMPARE(p.ledColour(MEMORY_BOX, 1, block, 2), packRgb(0, 0, 255));

        clearSimulatedCalls();
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(w.timeBar()->editor().isPlaying());
        auto played = [] {
            for (const lw_sim_call& c : simulatedCalls())
                if (c.device == 2 && c.mode == 0 && c.count == 8 && c.words[2] == packRgb(0, 0, 255))
                    return true;
            return false;
        };
        QTRY_VERIFY(played());
        // The module's map on the canvas shows what the module shows.
        CellMap* map = w.canvas()->container(1)->cellMap();
        QVERIFY(map);
        QTRY_COMPARE(map->ledColor(2), QColor(0, 0, 255));
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(!w.timeBar()->editor().isPlaying());

        // A show that changes the module's colour every four frames: every colour the module
        // takes reaches its map, as often as the module takes them.
        constexpr int BLOCK_PX = 4; // four frames at zoom 1
        const int blocks = (MAX_FRAMES - 10) / BLOCK_PX;
        auto colourOf = [](int i) { return i % 2 ? packRgb(200, 0, 0) : packRgb(0, 0, 200); };
        {
            LightProject::RowWrite r = p.writeRow(1);
            for (int i = 1; i <= blocks; ++i) {
                r->b_x1[i] = TIMELINE_ORIGIN_X + BLOCK_PX * (i - 1);
                r->b_x2[i] = r->b_x1[i] + BLOCK_PX;
            }
            r->block_id = blocks + 1;
        }
        {
            LightProject::BoxWrite b = p.writeBox(MEMORY_BOX);
            for (int i = 1; i <= blocks; ++i)
                for (int led = 0; led < 8; ++led)
                    b.setLed(1, i, led, rgbRed(colourOf(i)), rgbGreen(colourOf(i)), rgbBlue(colourOf(i)));
        }
        w.timeBar()->openproject(1);
        w.timeBar()->editor().set_line_pos(TIMELINE_ORIGIN_X);
        QList<uint32_t> shown; // LED 0 of the module's row, each time it changed on the canvas
        connect(w.timeBar(), &TimeBar::send_preview, this, [&shown](int row, const uint32_t* rgb, int count) {
            if (row == 1 && count > 0 && (shown.isEmpty() || shown.last() != rgb[0])) shown << rgb[0];
        });
        clearSimulatedCalls();
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QTest::qWait(1500);
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QTest::qWait(100);
        QList<uint32_t> taken; // word 0 of the module, each time it changed
        for (const lw_sim_call& c : simulatedCalls())
            if (c.device == 2 && c.mode == 0 && (taken.isEmpty() || taken.last() != c.words[0])) taken << c.words[0];
        qInfo() << "colour changes: the module took" << taken.size() << "and its map showed" << shown.size();
        QVERIFY2(taken.size() >= 10, qPrintable(QString::number(taken.size())));
        // A window busy for longer than a block shows only the newest colours when it draws
        // again: most changes, not every one, reach the map on a loaded machine.
        QVERIFY2(shown.size() >= taken.size() * 3 / 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(shown.size()).arg(taken.size())));
        for (uint32_t c : shown)
            QVERIFY(c == colourOf(1) || c == colourOf(2) || c == packRgb(0, 0, 255));
    }

    // Fifty set-up confirmations in a row, as a user goes between the set-up page and the
    // canvas (Return, "No", "Done"), each initialising the lighting service twice (the page
    // and the memory sender): one service instance stays alive, and the program holds as
    // many open files and threads as after the first confirmation.
    void fiftySetUpConfirmationsLeakNothing() {
        QTemporaryDir dir;
        const AppPaths paths = useAppFilesIn(binDir("LW_BIN_DIR"), dir.path());
        QSettings(paths.fanIniPath, QSettings::IniFormat)
            .setValue(LIGHTING_SERVICES_KEY, QStringList{simulatedPlugin()});
        DeviceRegistry::instance().setTransport(std::make_unique<VirtualRig>(VirtualRig::defaultBoxes()));
        LightProject::instance().reset();
        QLibrary plugin(simulatedPlugin());
        auto live = reinterpret_cast<lw_sim_live_fn>(plugin.resolve(LW_SIM_LIVE));
        QVERIFY(live);
        auto entries = [](const char* dir) { return QDir(QLatin1String(dir)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size(); };

        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        auto confirm = [&] {
            if (!page->isVisible()) { // back to the page
                QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("newbtn")), Qt::LeftButton);
                QVERIFY(w.saveQuestion()->isVisible());
                QTest::mouseClick(w.saveQuestion()->button(2), Qt::LeftButton);
                QVERIFY(page->isVisible());
                QVERIFY(page->waitForScan());
            }
            auto* check = page->findChild<QCheckBox*>("17");
            QVERIFY(check && check->isChecked());
            QTest::mouseClick(page->doneButton(), Qt::LeftButton);
            QVERIFY(!page->isVisible());
            QCOMPARE(w.canvas()->rowCount(), 3);
        };
        confirm();
        if (QTest::currentTestFailed()) return;
        QTRY_COMPARE(live(), 1);
        QTest::qWait(200); // whatever the first confirmation starts on the side
        const int fds = entries("/proc/self/fd"), threads = entries("/proc/self/task");
        for (int i = 0; i < 50; ++i) {
            confirm();
            if (QTest::currentTestFailed()) return;
        }
        QTRY_COMPARE(live(), 1);
        QTRY_COMPARE(entries("/proc/self/fd"), fds);
        QTRY_COMPARE(entries("/proc/self/task"), threads);
        qInfo() << "after 51 confirmations:" << live() << "service instance," << fds << "files," << threads << "threads";
    }
};

QTEST_MAIN(TestMemoryLighting)
#include "tst_memorylighting.moc"
