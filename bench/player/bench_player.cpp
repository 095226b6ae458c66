// The player on the full virtual rig (80 rows on 16 boxes, Motion on every block):
//  * process start to the first frame of "/PlayerShow" at the box,
//  * Play() to the first frame at the box,
//  * processor time and resident memory over a run of SECONDS (default 10; 600 for the long
//    run), with the frames played and skipped,
//  * the same show played at the same time by the editor's output path (the playback driver
//    and its senders in this process, no preview), for comparison: both run through the
//    same seconds on the same machine, and both processes are counted alike, from the
//    scheduler's own nanosecond counts of each of their threads,
//  * what of the player's time went to its threads beyond the output path (main, D-Bus,
//    project file), and how long its clock's thread waited for a processor.
// With --minutes N only the long run is made, N minutes of it, with a line a minute: frames
// played and skipped, resident memory, the load average and how long the clock's thread
// waited for a processor, so that a skip or growth shows when it came and with what load.
// Scheduling: the player's and the editor path's playback threads get real-time priority as on
// a desktop, through a RealtimeKit stand-in on a private bus where this machine has none;
// with "normal" as the last argument there is none, as on a machine without RealtimeKit.
// Usage: bench_player [SECONDS] [normal] | bench_player --minutes N [normal]
#include "benchutil.h"
#include "realtimekit_standin.h"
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
#include <map>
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

// What the scheduler counted for each thread of a process (/proc/PID/task/TID/schedstat):
// time on a processor and time spent runnable, waiting for one, both in ns.
struct ThreadTime {
    QByteArray name;
    qint64 runNs = 0, waitNs = 0;
};
using ThreadTimes = std::map<int, ThreadTime>;

ThreadTimes threadTimes(qint64 pid) {
    ThreadTimes out;
    const QString dir = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(dir + "/" + tid + "/comm"), stat(dir + "/" + tid + "/schedstat");
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue; // ended meanwhile
        const QList<QByteArray> f = stat.readAll().simplified().split(' ');
        out[tid.toInt()] = {comm.readAll().trimmed(), f.value(0).toLongLong(), f.value(1).toLongLong()};
    }
    return out;
}

// The time of the threads alive at both ends (the output path's threads live throughout),
// those whose name `pick` accepts, in seconds.
struct Spent {
    double run = 0, wait = 0;
};
Spent spentBetween(const ThreadTimes& a, const ThreadTimes& b, const std::function<bool(const QByteArray&)>& pick) {
    Spent s;
    for (const auto& [tid, t] : b) {
        const auto before = a.find(tid);
        if (before == a.end() || !pick(t.name)) continue;
        s.run += (t.runNs - before->second.runNs) / 1e9;
        s.wait += (t.waitNs - before->second.waitNs) / 1e9;
    }
    return s;
}
bool anyThread(const QByteArray&) { return true; }
// The output path: the clock's thread and the senders.
bool outputThread(const QByteArray& name) {
    return name == "playback" || name.startsWith("sender ");
}
bool clockThread(const QByteArray& name) {
    return name == "playback";
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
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
    const bool normal = argc > 1 && QByteArray(argv[argc - 1]) == "normal";
    if (normal) --argc;
    QString why = QStringLiteral("\"normal\" was asked for");
    const bool standIn = !normal && lwbench::startRealtimeKitStandIn(&why);
    if (standIn)
        out << "scheduling: playback threads real-time through RealtimeKit (a stand-in on a private bus)\n";
    else
        out << "scheduling: normal priority, no RealtimeKit (" << why << ")\n";
    out.flush();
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
    QProcess p;
    start(p, QString());
    waitFor([&] { return property(c, "State").toString() == "playing"; }, 10000);
    const qint64 pid = p.processId();
    auto played = [&] { return property(c, "FramesPlayed").toULongLong(); };
    auto skipped = [&] { return property(c, "FramesSkipped").toULongLong(); };
    auto residentMemory = [&] {
        // What of it is the player's own: the libraries' pages are shared with every other
        // program that maps them.
        out << "  of the resident memory: " << kibOf(pid, "status", "RssAnon:") / 1024.0 << " MB private, "
            << kibOf(pid, "status", "RssFile:") / 1024.0 << " MB pages of files (libraries); proportional set "
            << kibOf(pid, "smaps_rollup", "Pss:") / 1024.0 << " MB\n";
        out << "  the largest resident parts:";
        for (const auto& part : residentParts(pid, 8))
            out << " " << part.second.section('/', -1) << " " << part.first << " kB;";
        out << "\n";
    };

    if (soak) {
        QThread::sleep(1);
        const long rss0 = rssOf(pid);
        const qulonglong played0 = played(), skipped0 = skipped();
        out << "resident at the start " << rss0 / 1024.0 << " MB\n";
        out << "minute, frames played, skipped, resident MB, load average (1 min), the clock's thread: "
               "ms on a processor, ms waiting for one\n";
        ThreadTimes before = threadTimes(pid);
        for (int minute = 1; minute <= seconds / 60; ++minute) {
            QThread::sleep(60);
            const ThreadTimes now = threadTimes(pid);
            const Spent clock = spentBetween(before, now, clockThread);
            before = now;
            out << minute << ", " << played() - played0 << ", " << skipped() - skipped0 << ", "
                << rssOf(pid) / 1024.0 << ", " << loadAverage().section(' ', 0, 0) << ", " << clock.run * 1000
                << ", " << clock.wait * 1000 << "\n";
            out.flush();
        }
        residentMemory();
        end(p);
        return 0;
    }

    // The editor's output without preview, in this process, playing the same show over the
    // same seconds: the playback driver on a thread of its own and its senders.
    lw::setupDeviceTransport({"bench", rigSpec()});
    lw::discoverBoxes(lw::DeviceRegistry::instance(), false);
    lw::LightProject& project = lw::LightProject::instance();
    QThread thread;
    thread.setObjectName(QStringLiteral("playback")); // named as the player's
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

    const qint64 self = getpid();
    const long rss0 = rssOf(pid);
    const qulonglong played0 = played(), skipped0 = skipped();
    const long editorPlayed0 = playback->framesPlayed(), editorSkipped0 = playback->framesSkipped();
    const QString load0 = loadAverage();
    const ThreadTimes player0 = threadTimes(pid), editor0 = threadTimes(self);
    QThread::sleep(unsigned(seconds));
    const ThreadTimes player1 = threadTimes(pid), editor1 = threadTimes(self);
    const long editorPlayed = playback->framesPlayed() - editorPlayed0;
    const long editorSkipped = playback->framesSkipped() - editorSkipped0;
    const long rss1 = rssOf(pid);
    const qulonglong playerPlayed = played() - played0, playerSkipped = skipped() - skipped0;

    const Spent playerAll = spentBetween(player0, player1, anyThread);
    const Spent playerOutput = spentBetween(player0, player1, outputThread);
    const Spent playerClock = spentBetween(player0, player1, clockThread);
    const Spent editor = spentBetween(editor0, editor1, outputThread);
    const Spent editorClock = spentBetween(editor0, editor1, clockThread);
    const auto percent = [&](double s) { return s / seconds * 100; };
    const auto perFrame = [](double s, double frames) { return frames > 0 ? s / frames * 1e6 : -1; };
    out << "the same " << seconds << " s for both; load average " << load0 << " at the start, " << loadAverage()
        << " at the end\n";
    out << "player, " << seconds << " s: " << percent(playerAll.run) << " % of a processor (" << perFrame(playerAll.run, playerPlayed)
        << " us a frame), resident " << rss0 / 1024.0 << " MB at the start and " << rss1 / 1024.0
        << " MB at the end (goal < 25 MB, no growth); frames played " << playerPlayed << ", skipped " << playerSkipped
        << "\n";
    out << "  of it the output path (the clock's thread and the senders) " << percent(playerOutput.run)
        << " %, its other threads (main, D-Bus, project file) " << percent(playerAll.run - playerOutput.run) << " %\n";
    out << "editor's output without preview, " << seconds << " s: " << percent(editor.run) << " % of a processor ("
        << perFrame(editor.run, editorPlayed) << " us a frame); frames played " << editorPlayed << ", skipped "
        << editorSkipped << "\n";
    out << "the clock's thread: the player's " << percent(playerClock.run) << " % on a processor, "
        << playerClock.wait * 1000 << " ms waiting for one; the editor's " << percent(editorClock.run) << " %, "
        << editorClock.wait * 1000 << " ms\n";
    residentMemory();

    playback->stopPlay();
    playback->haltClockAndWait();
    thread.quit();
    thread.wait();
    delete playback;
    end(p);
    out.flush();
    return 0;
}
