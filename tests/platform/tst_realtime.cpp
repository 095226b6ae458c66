// Real-time scheduling through RealtimeKit, against a private D-Bus daemon standing in for the
// system bus and a RealtimeKit of our own on it that checks what the real one checks (the
// caller's RLIMIT_RTTIME, the thread belonging to the caller) and records what it was asked.
//
// The service's offer is read once per process, so every case runs requestRealtimeForCurrentThread
// in a fresh child process (this executable started with --child), from several QThreads that
// ask at the same moment, as the playback threads do at start-up. The child reports each
// thread's kernel id, answer and time taken, the process's RLIMIT_RTTIME and every warning
// it logged; this process serves the fake service while it runs.
#include "platform/realtime.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- the child process

std::mutex outputMutex;

void childMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg) return; // the notices (info) and warnings count
    std::lock_guard<std::mutex> lock(outputMutex);
    std::printf("warning %s\n", qPrintable(text));
    std::fflush(stdout);
}

// The time slice the calling thread runs with, in ns, as the kernel reports it.
unsigned long long sliceOfCurrentThread() {
    struct {
        std::uint32_t size, policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime, deadline, period, utilMin, utilMax;
    } attr{};
    if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return 0;
    return attr.runtime;
}

// --child <threads> [overrun|gui]: <threads> QThreads ask at once. With "overrun", each granted
// thread then gets SIGXCPU, as the kernel sends it at the soft CPU limit, and one more thread
// asks afterwards. With "gui", the main (GUI) thread asks first. Each asking thread reports
// its kernel id, the answer, the time taken and the time slice it runs with afterwards. With "settle", after "done"
// the child waits for a line on its standard input (the test's sign that it has closed a silent
// bus) and one more thread asks, which waits until the first contact with the bus has ended.
// With "quit", the child ends at once after "done", whatever the bus is doing.
int runChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(childMessage);
    const int threads = argc > 2 ? std::atoi(argv[2]) : 1;
    const bool overrun = argc > 3 && std::strcmp(argv[3], "overrun") == 0;
    const bool gui = argc > 3 && std::strcmp(argv[3], "gui") == 0;
    const bool settle = argc > 3 && std::strcmp(argv[3], "settle") == 0;

    auto ask = [overrun](QSemaphore* ready, QSemaphore* go) {
        if (ready) {
            ready->release();
            go->acquire();
        }
        QElapsedTimer timer;
        timer.start();
        const bool granted = lw::requestRealtimeForCurrentThread("test");
        const qint64 ms = timer.elapsed();
        const long tid = ::syscall(SYS_gettid);
        if (overrun && granted) ::pthread_kill(::pthread_self(), SIGXCPU); // handled before it returns
        {
            std::lock_guard<std::mutex> lock(outputMutex);
            std::printf("thread %ld %d %lld %llu\n", tid, granted ? 1 : 0, static_cast<long long>(ms),
                        static_cast<unsigned long long>(sliceOfCurrentThread()));
            std::fflush(stdout);
        }
    };
    auto runRound = [&](int count) {
        QSemaphore ready, go;
        std::vector<std::unique_ptr<QThread>> workers;
        for (int i = 0; i < count; ++i) {
            workers.emplace_back(QThread::create(ask, &ready, &go));
            workers.back()->start();
        }
        ready.acquire(count);
        go.release(count);
        for (auto& w : workers)
            w->wait();
    };
    if (gui) ask(nullptr, nullptr);
    runRound(threads);
    if (overrun) runRound(1);

    rlimit limit{};
    ::getrlimit(RLIMIT_RTTIME, &limit);
    {
        std::lock_guard<std::mutex> lock(outputMutex);
        // Every asking thread has ended by now: none may still hold an entry of the table.
        // (A thread frees it on its very way out, which QThread::wait may not wait for.)
        QElapsedTimer settling;
        settling.start();
        while (lw::realtimeThreadCount() > 0 && settling.elapsed() < 2000)
            QThread::msleep(5);
        std::printf("entries %d\n", lw::realtimeThreadCount());
        std::printf("rttime %lld %lld\n",
                    limit.rlim_cur == RLIM_INFINITY ? -1LL : static_cast<long long>(limit.rlim_cur),
                    limit.rlim_max == RLIM_INFINITY ? -1LL : static_cast<long long>(limit.rlim_max));
        std::printf("done\n");
        std::fflush(stdout);
    }
    if (settle) {
        char line[8];
        if (std::fgets(line, sizeof line, stdin)) runRound(1);
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- the fake service

// RealtimeKit's interface, answering from this process's main thread. Like the real service it
// refuses a caller whose hard RLIMIT_RTTIME is unlimited or above RTTimeUSecMax, and a thread
// id that is not a thread of the calling process.
class FakeRealtimeKit : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(int MinNiceLevel READ minNiceLevel)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rttimeUSecMax)
public:
    struct Request {
        qint64 pid;
        quint64 tid;
        quint32 priority;
    };
    int offeredPriority = 20;
    qlonglong offeredRttime = 200000;
    bool refuse = false;
    int propertyReads = 0;
    std::vector<Request> requests;
    QStringList problems; // what the real service would have refused for

    int maxRealtimePriority() {
        ++propertyReads;
        return offeredPriority;
    }
    int minNiceLevel() {
        ++propertyReads;
        return -15;
    }
    qlonglong rttimeUSecMax() {
        ++propertyReads;
        return offeredRttime;
    }

public slots:
    void MakeThreadRealtime(quint64 thread, quint32 priority) {
        const qint64 pid = connection().interface()->servicePid(message().service()).value();
        requests.push_back({pid, thread, priority});
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Operation not permitted"));
            return;
        }
        const qlonglong hard = hardRttimeOf(pid);
        if (hard < 0 || hard > offeredRttime) {
            problems << QStringLiteral("hard RLIMIT_RTTIME %1 above %2").arg(hard).arg(offeredRttime);
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Operation not permitted"));
            return;
        }
        if (!QFile::exists(QStringLiteral("/proc/%1/task/%2").arg(pid).arg(thread))) {
            problems << QStringLiteral("thread %1 is not in process %2").arg(thread).arg(pid);
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such thread"));
        }
    }

private:
    // The hard "Max realtime timeout" of /proc/<pid>/limits; -1 when unlimited or unreadable.
    static qlonglong hardRttimeOf(qint64 pid) {
        QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
        if (!limits.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : limits.readAll().split('\n')) {
            if (!line.startsWith("Max realtime timeout")) continue;
            const QList<QByteArray> fields =
                line.mid(int(strlen("Max realtime timeout"))).simplified().split(' ');
            bool ok = false;
            const qlonglong hard = fields.size() >= 2 ? fields.at(1).toLongLong(&ok) : -1;
            return ok ? hard : -1;
        }
        return -1;
    }
};

// ---------------------------------------------------------------- the tests

class TestRealtime : public QObject {
    Q_OBJECT

    struct ChildResult {
        std::vector<quint64> tids;
        std::vector<quint64> grantedTids;
        int granted = 0;
        int refused = 0;
        qint64 slowestMs = 0;
        qlonglong softRttime = 0, hardRttime = 0;
        struct {
            int granted = 0, refused = 0;
        } shortSlices; // threads that run with PLAYBACK_SLICE_US afterwards, by answer
        QStringList warnings;
        QByteArray stdErr;
        int exitCode = -1;
        int entries = -1;      // entries of the real-time table still held after the threads ended
        qint64 exitMs = -1;    // from "done" to the child's end
    };

    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QDBusConnection* serviceBus_ = nullptr;
    std::unique_ptr<FakeRealtimeKit> fake_;
    int silentSocket_ = -1;

    // A private bus daemon with the session bus's rules, so no root is needed.
    void startDaemon() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QVERIFY2(!program.isEmpty(), "dbus-daemon is missing (package dbus-daemon, in scripts/packages.txt)");
        daemon_.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1"),
                                QStringLiteral("--address=unix:path=%1/bus").arg(dir_.path())});
        QVERIFY2(daemon_.waitForStarted(5000), qPrintable(daemon_.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 5000);
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        QVERIFY(address_.startsWith(QStringLiteral("unix:")));
    }

    void startService() {
        serviceBus_ =
            new QDBusConnection(QDBusConnection::connectToBus(address_, QStringLiteral("fake-rtkit")));
        QVERIFY2(serviceBus_->isConnected(), qPrintable(serviceBus_->lastError().message()));
        fake_ = std::make_unique<FakeRealtimeKit>();
        QVERIFY(serviceBus_->registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), fake_.get(),
                                            QDBusConnection::ExportAllSlots |
                                                QDBusConnection::ExportAllProperties));
        QVERIFY(serviceBus_->registerService(QStringLiteral("org.freedesktop.RealtimeKit1")));
    }

    // Runs the child against busAddress and serves the fake service until it has finished.
    void runChild(const QString& busAddress, int threads, ChildResult* result,
                  const QString& variant = QString()) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
        child.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--child"), QString::number(threads)};
        if (!variant.isEmpty()) args << variant;
        child.start(QCoreApplication::applicationFilePath(), args);
        QVERIFY(child.waitForStarted(5000));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains("done\n") ||
                                     child.state() == QProcess::NotRunning,
                                 30000);
        QElapsedTimer sinceDone;
        sinceDone.start();
        // A bus that never answered may hold the child's exit until its socket goes away;
        // with "quit" it stays, and the child must end all the same.
        if (silentSocket_ >= 0 && variant != QLatin1String("quit")) {
            ::close(silentSocket_);
            silentSocket_ = -1;
        }
        child.write("go\n");
        child.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 30000);
        result->exitMs = sinceDone.elapsed();
        out += child.readAllStandardOutput();
        result->stdErr = child.readAllStandardError();
        result->exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        QVERIFY2(result->exitCode == 0, result->stdErr.constData());

        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (line.startsWith("thread ") && f.size() == 5) {
                const quint64 tid = f[1].toULongLong();
                result->tids.push_back(tid);
                const bool shortSlice = f[4].toULongLong() == lw::PLAYBACK_SLICE_US * 1000;
                if (f[2] == "1") {
                    ++result->granted;
                    result->grantedTids.push_back(tid);
                    result->shortSlices.granted += shortSlice ? 1 : 0;
                } else {
                    ++result->refused;
                    result->shortSlices.refused += shortSlice ? 1 : 0;
                }
                result->slowestMs = std::max(result->slowestMs, f[3].toLongLong());
            } else if (line.startsWith("entries ") && f.size() == 2) {
                result->entries = f[1].toInt();
            } else if (line.startsWith("rttime ") && f.size() == 3) {
                result->softRttime = f[1].toLongLong();
                result->hardRttime = f[2].toLongLong();
            } else if (line.startsWith("warning ")) {
                result->warnings << QString::fromUtf8(line.mid(8));
            }
        }
    }

    // Whether this kernel keeps a normal thread's own time slice (Linux 6.12 and later); older
    // ones accept the request and ignore it.
    static bool kernelKeepsSlices() {
        utsname u{};
        int major = 0, minor = 0;
        if (::uname(&u) != 0 || std::sscanf(u.release, "%d.%d", &major, &minor) != 2) return false;
        return major > 6 || (major == 6 && minor >= 12);
    }

    // The one line a failure leaves: exactly one warning, saying why and what it means.
    static void checkOneFailureLine(const ChildResult& r, const QString& why) {
        QVERIFY2(r.warnings.size() == 1, qPrintable(r.warnings.join(QStringLiteral(" | "))));
        QVERIFY2(r.warnings.first().contains(QStringLiteral("normal priority")),
                 qPrintable(r.warnings.first()));
        QVERIFY2(r.warnings.first().contains(why), qPrintable(r.warnings.first()));
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        startDaemon();
    }

    void cleanup() {
        if (serviceBus_) {
            serviceBus_->unregisterService(QStringLiteral("org.freedesktop.RealtimeKit1"));
            serviceBus_->unregisterObject(QStringLiteral("/org/freedesktop/RealtimeKit1"));
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-rtkit"));
            delete serviceBus_;
            serviceBus_ = nullptr;
        }
        fake_.reset();
        if (silentSocket_ >= 0) ::close(silentSocket_);
        silentSocket_ = -1;
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    void granted_data() {
        QTest::addColumn<int>("offeredPriority");
        QTest::addColumn<qlonglong>("offeredRttime");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("expectedPriority");
        // The clock and twenty senders at once; our priority below the service's maximum.
        QTest::newRow("every playback thread") << 20 << 200000LL << 21 << int(lw::REALTIME_PRIORITY);
        // A service offering less than we would ask for, and a short CPU limit.
        QTest::newRow("service offers less") << 4 << 50000LL << 3 << 4;
    }

    void granted() {
        QFETCH(int, offeredPriority);
        QFETCH(qlonglong, offeredRttime);
        QFETCH(int, threads);
        QFETCH(int, expectedPriority);
        startService();
        fake_->offeredPriority = offeredPriority;
        fake_->offeredRttime = offeredRttime;
        ChildResult r;
        runChild(address_, threads, &r);
        if (QTest::currentTestFailed()) return;

        QVERIFY2(fake_->problems.isEmpty(), qPrintable(fake_->problems.join(QStringLiteral("; "))));
        QCOMPARE(r.granted, threads);
        QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QStringLiteral("; "))));
        // Each thread asked once, for itself (its kernel id), at the priority we chose.
        QCOMPARE(int(fake_->requests.size()), threads);
        std::vector<quint64> asked;
        for (const auto& req : fake_->requests) {
            asked.push_back(req.tid);
            QCOMPARE(int(req.priority), expectedPriority);
        }
        std::sort(asked.begin(), asked.end());
        std::sort(r.grantedTids.begin(), r.grantedTids.end());
        QCOMPARE(asked, r.grantedTids);
        QCOMPARE(r.shortSlices.granted, 0); // real-time threads keep the kernel's own slice
        QCOMPARE(r.entries, 0);             // each thread freed its entry when it ended
        // The offer is read once per process: three properties, however many threads ask.
        QCOMPARE(fake_->propertyReads, 3);
        // The CPU limit is set as the service requires, with SIGXCPU coming before the hard end.
        QVERIFY(r.hardRttime > 0);
        QVERIFY(r.hardRttime <= offeredRttime);
        QVERIFY(r.softRttime > 0);
        QVERIFY(r.softRttime < r.hardRttime);
    }

    void failure_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("asksService");
        QTest::newRow("service refuses") << "refuse"
                                         << "org.freedesktop.DBus.Error.AccessDenied" << true;
        QTest::newRow("no priority offered") << "no-priority"
                                             << "MaxRealtimePriority 0" << false;
        QTest::newRow("no CPU time offered") << "no-time"
                                             << "RTTimeUSecMax 0" << false;
        QTest::newRow("no service on the bus") << "no-service"
                                               << "org.freedesktop.DBus.Error.ServiceUnknown" << false;
        QTest::newRow("bus gone") << "dead-bus"
                                  << "no system bus" << false;
        QTest::newRow("bus never answers") << "silent-bus"
                                           << "did not answer" << false;
    }

    // Whatever goes wrong, every thread gets false soon, and the process logs one line.
    void failure() {
        QFETCH(QString, mode);
        QFETCH(QString, why);
        QFETCH(bool, asksService);
        QString bus = address_;
        if (mode == QLatin1String("dead-bus")) {
            bus = QStringLiteral("unix:path=%1/nobody-listens").arg(dir_.path());
        } else if (mode == QLatin1String("silent-bus")) {
            // Accepts connections into its backlog and never says a word.
            const QString path = dir_.filePath(QStringLiteral("silent"));
            silentSocket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
            QVERIFY(::bind(silentSocket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
            QVERIFY(::listen(silentSocket_, 64) == 0);
            bus = QStringLiteral("unix:path=%1").arg(path);
        } else if (mode != QLatin1String("no-service")) {
            startService();
            fake_->refuse = mode == QLatin1String("refuse");
            if (mode == QLatin1String("no-priority")) fake_->offeredPriority = 0;
            if (mode == QLatin1String("no-time")) fake_->offeredRttime = 0;
        }
        const int threads = 5;
        const bool silent = mode == QLatin1String("silent-bus");
        ChildResult r;
        runChild(bus, threads, &r, silent ? QStringLiteral("settle") : QString());
        if (QTest::currentTestFailed()) return;

        QCOMPARE(r.refused, threads + (silent ? 1 : 0));
        checkOneFailureLine(r, why);
        if (fake_) QCOMPARE(int(fake_->requests.size()), asksService ? threads : 0);
        // Each refused playback thread runs with a short slice instead.
        if (kernelKeepsSlices()) QCOMPARE(r.shortSlices.refused, r.refused);
        // Bounded: a missing or silent bus costs a thread at most the wait for its first answer.
        QVERIFY2(r.slowestMs < 2000, qPrintable(QString::number(r.slowestMs)));
    }

    // The program ends while its first contact with the bus gets no answer: the helper that
    // makes it gives up within its bound and is joined, so the child ends cleanly and soon.
    void quitWhileTheBusIsSilent() {
        const QString path = dir_.filePath(QStringLiteral("silent-at-exit"));
        silentSocket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
        QVERIFY(::bind(silentSocket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
        QVERIFY(::listen(silentSocket_, 64) == 0);
        ChildResult r;
        runChild(QStringLiteral("unix:path=%1").arg(path), 2, &r, QStringLiteral("quit"));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.refused, 2);
        checkOneFailureLine(r, QStringLiteral("did not answer"));
        QVERIFY2(r.exitMs < lw::REALTIME_EXIT_WAIT_MS + 1000, qPrintable(QString::number(r.exitMs)));
    }

    // SIGXCPU at the soft CPU limit does not end the program: the real-time threads go back to
    // normal priority, with short slices, and a line on standard error; later requests are
    // refused.
    void cpuLimitOverrun() {
        startService();
        ChildResult r;
        runChild(address_, 2, &r, QStringLiteral("overrun"));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.granted, 2);
        QCOMPARE(r.refused, 1);
        QVERIFY2(r.stdErr.contains("used up its CPU time limit"), r.stdErr.constData());
        checkOneFailureLine(r, QStringLiteral("used up its CPU time limit earlier"));
        QCOMPARE(int(fake_->requests.size()), 2);
        if (kernelKeepsSlices()) { // the overrun threads and the one refused after them
            QCOMPARE(r.shortSlices.granted, 2);
            QCOMPARE(r.shortSlices.refused, 1);
        }
    }

    // The GUI thread never runs real-time, even with a service that would grant it; the
    // playback threads asking after it still may.
    void notOnGuiThread() {
        startService();
        ChildResult r;
        runChild(address_, 2, &r, QStringLiteral("gui"));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(r.refused, 1);
        QCOMPARE(r.granted, 2);
        checkOneFailureLine(r, QStringLiteral("GUI thread"));
        QCOMPARE(int(fake_->requests.size()), 2);
        QCOMPARE(r.shortSlices.refused, 0); // the GUI thread is left as it is
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestRealtime test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realtime.moc"
