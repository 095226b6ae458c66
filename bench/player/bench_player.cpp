// The player on the full virtual rig (80 rows on 16 boxes, Motion on every block):
//  * process start to the first frame of "/PlayerShow" at the box,
//  * Play() to the first frame at the box,
//  * processor time and resident memory over a run of SECONDS (default 10; 600 for the long
//    run), with the frames played and skipped,
//  * the same show played by the editor's output path (the playback driver and its senders
//    in this process, no preview) over the same time, for comparison.
// With --minutes N only the long run is made, N minutes of it, with a line a minute: frames
// played and skipped, resident memory, so that a skip or growth shows when it came.
// Usage: bench_player [SECONDS] | bench_player --minutes N
#include "benchutil.h"
#include "devices/deviceregistry.h"
#include "devices/devicesetup.h"
#include "devices/discovery.h"
#include "platform/playerbus.h"
#include "playback/cmd_compute.h"
#include "player/playerfixture.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <unistd.h>

using namespace playerfixture;

namespace {

QTextStream out(stdout);

QString rigSpec() {
    QStringList boxes;
    for (int b = 0; b < 16; ++b) boxes << QStringLiteral("%1:%2").arg(b < 8 ? 1 : 4).arg(b);
    return "--virtual-rig=" + boxes.join(',');
}

// VmRSS and the like of a process, in KiB.
// A "Key:  N kB" line of a /proc file of a process, in KiB.
long kibOf(qint64 pid, const char* file, const QByteArray& key) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}
long rssOf(qint64 pid) {
    return kibOf(pid, "status", "VmRSS:");
}

// The largest resident parts of a process, from /proc/PID/smaps: each file mapped (all its
// mappings together), the heap, and the other anonymous memory, in KiB.
QList<QPair<long, QString>> residentParts(qint64 pid, int count) {
    QFile f(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QHash<QString, long> parts;
    QString name;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() >= 5 && w[0].contains('-') && !w[0].endsWith(':'))
            name = w.size() > 5 ? QString::fromUtf8(w[5]) : QStringLiteral("[other anonymous memory]");
        else if (w.size() >= 2 && w[0] == "Rss:")
            parts[name] += w[1].toLong();
    }
    QList<QPair<long, QString>> out;
    for (auto it = parts.begin(); it != parts.end(); ++it) out << qMakePair(it.value(), it.key());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return out.mid(0, count);
}

qint64 firstFrameAfter(const QString& record, qint64 from, int ms) {
    qint64 at = -1;
    waitFor([&] {
        for (const Report& r : readReports(record))
            if (r.ns >= from && r.redAt(0) >= 0) {
                at = r.ns;
                return true;
            }
        return false;
    }, ms);
    return at;
}

QVariant property(QDBusConnection& c, const QString& name) {
    QDBusMessage m = QDBusMessage::createMethodCall(lw::PLAYER_SERVICE, lw::PLAYER_PATH,
                                                    "org.freedesktop.DBus.Properties", "Get");
    m << QString(lw::PLAYER_INTERFACE) << name;
    return c.call(m, QDBus::Block, 5000).arguments().value(0).value<QDBusVariant>().variant();
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const bool soak = argc > 2 && QByteArray(argv[1]) == "--minutes";
    const int seconds = soak ? std::max(1, atoi(argv[2])) * 60 : argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    Home home;
    QList<QPair<int, int>> boxes;
    for (int b = 0; b < 16; ++b) boxes << qMakePair(b < 8 ? int(lw::FAMILY_36) : int(lw::FAMILY_180), b);
    home.confirmSetup(boxes, 5);
    const QString show = home.writeShow("full.db", 12, [](int row, int block) { return (row * 7 + block * 13) % 256; },
                                        true, true);
    home.setFanIni("/PlayerShow", show);
    Bus bus(home.path(), "session");
    QDBusConnection c = bus.connection();
    const QString player = binDir() + "/lumaweave-player";
    out << "the full rig: " << boxes.size() << " boxes, " << lw::LightProject::instance().deviceCount.load()
        << " rows, Motion on\n";

    auto start = [&](QProcess& p, const QString& record) {
        QProcessEnvironment e = home.env(bus.address(), record);
        if (record.isEmpty()) e.remove("LW_RIG_RECORD");
        p.setProcessEnvironment(e);
        p.start(player, {rigSpec()});
        p.waitForStarted(5000);
    };
    auto end = [](QProcess& p) {
        p.terminate();
        if (!p.waitForFinished(5000)) p.kill();
        p.waitForFinished(3000);
    };

    // Start to the first frame of /PlayerShow, and Play() to the first frame.
    QList<double> startMs, startCpuMs, playMs;
    for (int i = 0; i < (soak ? 0 : 5); ++i) {
        const QString record = home.file(QStringLiteral("start%1.log").arg(i));
        QProcess p;
        const qint64 t0 = steadyNs();
        start(p, record);
        const qint64 first = firstFrameAfter(record, t0, 10000);
        if (first > 0) startMs << (first - t0) / 1e6;
        // The processor time it took, which a busy machine does not lengthen.
        if (first > 0) startCpuMs << lwbench::cpuSecondsOf(p.processId()) * 1000;
        for (int k = 0; k < 4 && first > 0; ++k) {
            c.call(QDBusMessage::createMethodCall(lw::PLAYER_SERVICE, lw::PLAYER_PATH, lw::PLAYER_INTERFACE, "Stop"));
            QThread::msleep(100);
            const qint64 before = steadyNs();
            c.call(QDBusMessage::createMethodCall(lw::PLAYER_SERVICE, lw::PLAYER_PATH, lw::PLAYER_INTERFACE, "Play"));
            const qint64 f = firstFrameAfter(record, before, 3000);
            if (f > 0) playMs << (f - before) / 1e6;
        }
        end(p);
    }
    if (!soak) out << "process start to the first frame of /PlayerShow: median " << median(startMs) << " ms of "
        << startMs.size() << " starts (goal < 400 ms); processor time by then " << median(startCpuMs) << " ms\n";
    if (!soak) out << "Play() to the first frame at the box: median " << median(playMs) << " ms, worst "
        << (playMs.isEmpty() ? -1 : *std::max_element(playMs.begin(), playMs.end())) << " ms of " << playMs.size()
        << " (goal < 50 ms)\n";

    // The long run, without the record file (its writes would be counted as the player's).
    {
        QProcess p;
        start(p, QString());
        waitFor([&] { return property(c, "State").toString() == "playing"; }, 10000);
        QThread::sleep(1);
        const double cpu0 = lwbench::cpuSecondsOf(p.processId());
        const long rss0 = rssOf(p.processId());
        const qulonglong played0 = property(c, "FramesPlayed").toULongLong();
        const qulonglong skipped0 = property(c, "FramesSkipped").toULongLong();
        if (soak) {
            out << "minute, frames played, skipped, resident MB\n";
            for (int minute = 1; minute <= seconds / 60; ++minute) {
                QThread::sleep(60);
                out << minute << ", " << property(c, "FramesPlayed").toULongLong() - played0 << ", "
                    << property(c, "FramesSkipped").toULongLong() - skipped0 << ", " << rssOf(p.processId()) / 1024.0
                    << "\n";
                out.flush();
            }
        } else {
            QThread::sleep(unsigned(seconds));
        }
        const double cpu = lwbench::cpuSecondsOf(p.processId()) - cpu0;
        const long rss1 = rssOf(p.processId());
        const qulonglong played = property(c, "FramesPlayed").toULongLong() - played0;
        const qulonglong skipped = property(c, "FramesSkipped").toULongLong() - skipped0;
        out << "player, " << seconds << " s: " << cpu / seconds * 100 << " % of a processor, resident " << rss0 / 1024.0
            << " MB at the start and " << rss1 / 1024.0 << " MB at the end (goal < 25 MB, no growth); frames played "
            << played << ", skipped " << skipped << "\n";
        // What of it is the player's own: the libraries' pages are shared with every other
        // program that maps them.
        const qint64 pid = p.processId();
        out << "  of the resident memory: " << kibOf(pid, "status", "RssAnon:") / 1024.0 << " MB private, "
            << kibOf(pid, "status", "RssFile:") / 1024.0 << " MB pages of files (libraries); proportional set "
            << kibOf(pid, "smaps_rollup", "Pss:") / 1024.0 << " MB\n";
        out << "  the largest resident parts:";
        for (const auto& part : residentParts(pid, 8)) out << " " << part.second.section('/', -1) << " " << part.first << " kB;";
        out << "\n";
        end(p);
    }
    if (soak) return 0;

    // The editor's output without preview: the playback driver and its senders here.
    {
        lw::setupDeviceTransport({"bench", rigSpec()});
        lw::discoverBoxes(lw::DeviceRegistry::instance(), false);
        lw::LightProject& project = lw::LightProject::instance();
        QThread thread;
        auto* playback = new cmd_compute(project);
        playback->moveToThread(&thread);
        thread.start();
        // As the editor's timeline does, and the player: the clock's thread asks for real-time
        // scheduling (or, refused, for short time slices).
        QMetaObject::invokeMethod(playback, "requestRealtime", Qt::QueuedConnection);
        {
            QVector<lw::RowPlan> rows;
            {
                const auto d = project.readDevices();
                for (int r = 0; r < project.deviceCount.load(); ++r)
                    rows.append({d[r].DeviceType, d[r].Box, d[r].Device, d[r].Product, d[r].LED_Num});
            }
            for (int r = 0; r < rows.size(); ++r) playback->assign_row(rows[r].box, rows[r].port, r, rows[r].family);
        }
        playback->startPlay(lw::TIMELINE_ORIGIN_X, 1);
        QThread::sleep(1);
        const double cpu0 = lwbench::cpuSeconds();
        const long played0 = playback->framesPlayed(), skipped0 = playback->framesSkipped();
        QThread::sleep(unsigned(seconds));
        const double cpu = lwbench::cpuSeconds() - cpu0;
        out << "editor's output without preview, " << seconds << " s: " << cpu / seconds * 100
            << " % of a processor; frames played " << playback->framesPlayed() - played0 << ", skipped "
            << playback->framesSkipped() - skipped0 << "\n";
        playback->stopPlay();
        playback->haltClockAndWait();
        thread.quit();
        thread.wait();
        delete playback;
    }
    out.flush();
    return 0;
}
