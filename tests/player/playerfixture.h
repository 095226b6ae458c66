#pragma once
// What the player's tests and its benchmark share: a private D-Bus daemon, a settings home
// with a confirmed set-up on the virtual rig, project files written by the program's own
// project code, the player started as a child on that bus, and the reports its emulated
// boxes took (read from the LW_RIG_RECORD file).
#include "core/appglobals.h"
#include "core/devicecatalog.h"
#include "core/lightproject.h"
#include "core/setupplan.h"
#include "project/dataprocessing.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>

namespace playerfixture {

inline qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return true;
}

// A private bus daemon of the session kind, for one test (or, started twice, one as the
// system bus that logind's signal comes on).
class Bus {
public:
    explicit Bus(const QString& dir, const QString& name) : name_(name) {
        const QString config = dir + "/" + name + ".conf";
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                    "<allow receive_sender=\"*\"/>"
                    "<allow own=\"*\"/></policy></busconfig>\n");
        f.close();
        daemon_.setProgram("dbus-daemon");
        daemon_.setArguments({"--config-file=" + config, "--nofork", "--print-address=1"});
        daemon_.start();
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromLatin1(daemon_.readLine()).trimmed();
    }
    ~Bus() {
        QDBusConnection::disconnectFromBus(name_);
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
    QString address() const { return address_; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address_, name_); }

private:
    QString name_;
    QProcess daemon_;
    QString address_;
};

// The reports the emulated boxes of a process took, from its record file.
struct Report {
    qint64 ns = 0;
    int family = 0, box = 0;
    QByteArray bytes;
    bool probe() const { return bytes.size() >= 3 && uint8_t(bytes[1]) == 0xFE && uint8_t(bytes[2]) == 0x33; }
    // The red level of LED 0 in a frame report for port (0-based), or -1. Family 1 sends two
    // reports a frame (LED 0 in the first, from byte 8), family 4 one (from byte 5); each LED
    // is green, red, blue.
    int redAt(int port) const {
        if (bytes.size() < 12 || uint8_t(bytes[1]) != 0x32 || uint8_t(bytes[4]) != 0x24 || bytes[3] != port + 1) return -1;
        if (family == lw::FAMILY_36 && bytes[6] != 1) return -1;
        return uint8_t(bytes[family == lw::FAMILY_36 ? 9 : 6]);
    }
};

inline QList<Report> readReports(const QString& path) {
    QList<Report> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 4) continue;
        Report r;
        r.ns = parts[0].toLongLong();
        r.family = parts[1].toInt();
        r.box = parts[2].toInt();
        r.bytes = QByteArray::fromHex(parts[3]);
        out << r;
    }
    return out;
}

// Frames of one port of one box: (time, red of LED 0), in order, from time `from` on.
struct Frame {
    qint64 ns;
    int red;
};
inline QList<Frame> framesAt(const QString& path, int family, int box, int port, qint64 from = 0) {
    QList<Frame> out;
    for (const Report& r : readReports(path)) {
        if (r.family != family || r.box != box || r.ns < from) continue;
        const int red = r.redAt(port);
        if (red >= 0) out << Frame{r.ns, red};
    }
    return out;
}

// The settings home of a player: the confirmed set-up "Orbix Plus on port 0 of every box"
// and project files of a show for it.
class Home {
public:
    Home() {
        QDir().mkpath(settingsDir());
        QDir().mkpath(dir_.path() + "/run");
        QFile::setPermissions(dir_.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString path() const { return dir_.path(); }
    QString settingsDir() const { return dir_.path() + "/config/Vk/Lumaweave"; }
    QString file(const QString& name) const { return dir_.path() + "/" + name; }

    // Boxes (family, number) of the rig, each with `ports` Orbix Plus fans from port 0.
    void confirmSetup(const QList<QPair<int, int>>& boxes, int ports = 1) {
        QSettings ini(settingsDir() + "/BoxInformatin.ini", QSettings::IniFormat);
        for (const auto& b : boxes)
            for (int p = 0; p < ports; ++p) {
                ini.setValue(lw::nameKey(b.second, p), "Orbix Plus");
                ini.setValue(lw::deviceKey(b.second, p), 1);
            }
        ini.setValue(lw::BOX_STATUS_KEY, true);
        ini.sync();
        boxes_ = boxes;
        ports_ = ports;
    }
    // Memory modules (their LED counts) whose rows lead the shows written from now on, as
    // the set-up plans them when the lighting service reports these modules.
    void setMemoryModules(const QVector<int>& leds) { memory_ = leds; }
    void setFanIni(const QString& key, const QVariant& value) {
        QSettings ini(settingsDir() + "/Fanpositionini.ini", QSettings::IniFormat);
        ini.setValue(key, value);
    }

    // Writes a show to name: on every row, LED 0 of each block red = red(row, block), the
    // blocks splitting the strip evenly; with motion, every block fades in.
    // With keep, the show stays in this process's model (with its device rows) after saving.
    QString writeShow(const QString& name, int blocks, const std::function<int(int row, int block)>& red,
                      bool motion = false, bool keep = false) {
        lw::useAppFilesIn(QCoreApplication::applicationDirPath(), settingsDir());
        lw::LightProject& p = lw::LightProject::instance();
        p.reset();
        lw::CanvasBox canvas[lw::MAX_CONTROLLER_BOXES];
        for (const auto& b : boxes_) {
            canvas[b.second].enabled = true;
            canvas[b.second].boxtype = b.first;
            for (int port = 0; port < ports_; ++port) canvas[b.second].codes[port] = 1;
        }
        const QVector<lw::RowPlan> rows = lw::planRows(memory_, canvas, false);
        lw::writeRowRecords(p, rows);
        const int width = lw::MAX_FRAMES / blocks;
        for (int row = 0; row < rows.size(); ++row) {
            {
                auto r = p.writeRow(row);
                for (int i = 1; i <= blocks; ++i) {
                    r->b_x1[i] = lw::TIMELINE_ORIGIN_X + width * (i - 1);
                    r->b_x2[i] = r->b_x1[i] + width;
                    r->block_motion[i] = motion ? 1 : 0;
                }
                r->block_id = blocks + 1;
            }
            auto b = p.writeBox(rows[row].box);
            for (int i = 1; i <= blocks; ++i)
                for (int led = 0; led < rows[row].leds; ++led) b.setLed(rows[row].port, i, led, red(row, i), 0, 0);
        }
        lw::DataProcessing worker(p);
        worker.slot_SaveScript(file(name));
        if (!keep) p.reset();
        return file(name);
    }

    QProcessEnvironment env(const QString& busAddress, const QString& recordFile) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        e.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");
        e.insert("HOME", dir_.path());
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        e.insert("LW_RIG_RECORD", recordFile);
        e.insert("LW_SIMULATED_MEMORY", "0");
        return e;
    }

private:
    QTemporaryDir dir_;
    QList<QPair<int, int>> boxes_;
    int ports_ = 1;
    QVector<int> memory_;
};

inline QString binDir() {
    return qEnvironmentVariable("LW_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
}
inline QString testBinDir() {
    return qEnvironmentVariable("LW_TEST_BIN_DIR", QCoreApplication::applicationDirPath());
}

} // namespace playerfixture
