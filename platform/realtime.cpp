#include "platform/realtime.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDebug>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace lw {

namespace {

const QString RTKIT_SERVICE = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString RTKIT_PATH = QStringLiteral("/org/freedesktop/RealtimeKit1");
const QString RTKIT_INTERFACE = QStringLiteral("org.freedesktop.RealtimeKit1");

// What the service offers this process, or why nothing can be asked.
struct Offer {
    bool usable = false;
    QString why;
    qint32 maxPriority = 0;
    qint32 minNice = 0;
    qint64 rttimeMaxUs = 0;
};

// The offer, read once by a helper thread and published here.
struct OfferSlot {
    std::mutex mutex;
    std::condition_variable ready;
    bool started = false; // under mutex
    bool done = false;    // under mutex
    Offer offer;          // under mutex; written once, before done
    std::thread helper;   // under mutex; joined at exit (joinHelperAtExit)
};

OfferSlot& offerSlot() {
    static OfferSlot* slot = new OfferSlot; // never freed: a helper may still run at exit
    return *slot;
}

// Kernel ids of the threads made real-time; 0 is a free entry. Read by the signal handler.
// An entry is freed when its thread ends (ThreadEntry below), so that the handler never
// touches a thread id the kernel has given to another thread since.
std::atomic<pid_t> realtimeThreads[REALTIME_MAX_THREADS];

// The entry of the calling thread, freed when the thread ends.
struct ThreadEntry {
    int index = -1;
    ~ThreadEntry() {
        if (index >= 0) realtimeThreads[index].store(0);
    }
};
thread_local ThreadEntry ownEntry;
std::atomic<bool> overran{false};
std::atomic<bool> failureLogged{false};

pid_t currentTid() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The argument of the sched_setattr system call, which not every C library wraps.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime; // for normal scheduling: the time slice the thread asks for
    std::uint64_t deadline;
    std::uint64_t period;
};

// Puts thread tid under normal scheduling with a time slice of PLAYBACK_SLICE_US, keeping
// its nice level. Async-signal-safe (system calls only).
bool giveShortSlice(pid_t tid) {
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)); // a thread id: that thread's nice
    attr.nice = (nice == -1 && errno != 0) ? 0 : nice;
    attr.runtime = PLAYBACK_SLICE_US * 1000ull;
    return ::syscall(SYS_sched_setattr, tid, &attr, 0) == 0;
}

// SIGXCPU: a real-time thread reached the soft CPU limit. Every real-time thread goes back to
// normal scheduling before the hard limit can kill the process. Only async-signal-safe calls.
extern "C" void onCpuLimit(int) {
    const int savedErrno = errno;
    overran.store(true);
    giveShortSlice(currentTid());
    for (auto& entry : realtimeThreads) {
        const pid_t tid = entry.load();
        if (tid != 0) giveShortSlice(tid);
    }
    static const char line[] =
        "Real-time playback thread used up its CPU time limit; playback threads run at "
        "normal priority with short time slices from now on\n";
    ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    errno = savedErrno;
}

void installCpuLimitHandler() {
    struct sigaction current {};
    if (::sigaction(SIGXCPU, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN))
        return; // a handler already set up stays in charge
    struct sigaction action {};
    action.sa_handler = onCpuLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXCPU, &action, nullptr);
}

// One property of the service, as a 64-bit integer; false with the reason in why otherwise.
bool readProperty(const QDBusConnection& bus, const QString& name, qint64* value, QString* why) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        RTKIT_SERVICE, RTKIT_PATH, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << RTKIT_INTERFACE << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, REALTIME_CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *why = QStringLiteral("RealtimeKit's %1 could not be read: %2 %3")
                   .arg(name, reply.errorName(), reply.errorMessage());
        return false;
    }
    const QList<QVariant> arguments = reply.arguments();
    const QVariant v = arguments.isEmpty() ? QVariant() : arguments.first().value<QDBusVariant>().variant();
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        *why = QStringLiteral("RealtimeKit's %1 is not an integer").arg(name);
        return false;
    }
    if (v.userType() == QMetaType::ULongLong &&
        v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
        *why = QStringLiteral("RealtimeKit's %1 is out of range").arg(name);
        return false;
    }
    *value = v.toLongLong();
    return true;
}

// Lowers RLIMIT_RTTIME to what the service allows: hard at most the service's maximum, soft
// at a share of it so that SIGXCPU comes first. A lower limit already set stays.
bool limitRealtimeCpu(qint64 rttimeMaxUs, QString* why) {
    rlimit current{};
    if (::getrlimit(RLIMIT_RTTIME, &current) != 0) {
        *why = QStringLiteral("the real-time CPU limit could not be read");
        return false;
    }
    rlimit wanted{};
    wanted.rlim_max = std::min<rlim_t>(current.rlim_max, static_cast<rlim_t>(rttimeMaxUs));
    wanted.rlim_cur = std::min<rlim_t>(current.rlim_cur, wanted.rlim_max / REALTIME_RTTIME_SOFT_DIVISOR);
    if (::setrlimit(RLIMIT_RTTIME, &wanted) != 0) {
        *why = QStringLiteral("the real-time CPU limit could not be set to %1 us").arg(wanted.rlim_max);
        return false;
    }
    return true;
}

// The path of the system bus's socket, or an empty string when its address is not a plain
// socket path (another kind of address is then left to Qt alone).
QByteArray systemBusSocket() {
    QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) address = "unix:path=/var/run/dbus/system_bus_socket";
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:")) continue;
        for (const QByteArray& key : entry.mid(5).split(','))
            if (key.startsWith("path=")) return key.mid(5);
    }
    return QByteArray();
}

// Whether the bus says anything within REALTIME_BUS_WAIT_MS to the first words of a
// connection, asked on a socket of our own. Qt's first contact with a bus may wait up to
// 25 s for a bus that never answers, and could then not be left before the program ends;
// this question can. A bus that cannot be reached at all counts as answering: Qt then
// fails at once and says why.
bool busAnswers(QString* why) {
    const QByteArray path = systemBusSocket();
    if (path.isEmpty() || size_t(path.size()) >= sizeof(sockaddr_un::sun_path)) return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    bool answered = true;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // The authentication's opening: a nul byte, then a command any bus answers at once.
        static const char hello[] = "\0AUTH\r\n";
        if (::send(fd, hello, sizeof hello - 1, MSG_NOSIGNAL) == ssize_t(sizeof hello - 1)) {
            pollfd p{fd, POLLIN, 0};
            int ready = 0;
            do {
                ready = ::poll(&p, 1, REALTIME_BUS_WAIT_MS);
            } while (ready < 0 && errno == EINTR);
            answered = ready != 0;
        }
    }
    ::close(fd);
    if (!answered) *why = QStringLiteral("the system bus did not answer within %1 ms").arg(REALTIME_BUS_WAIT_MS);
    return answered;
}

Offer readOffer() {
    Offer offer;
    if (!busAnswers(&offer.why)) return offer;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        const QString detail = bus.lastError().message();
        offer.why = detail.isEmpty() ? QStringLiteral("no system bus")
                                     : QStringLiteral("no system bus (%1)").arg(detail);
        return offer;
    }
    qint64 maxPriority = 0, minNice = 0, rttimeMax = 0;
    if (!readProperty(bus, QStringLiteral("MaxRealtimePriority"), &maxPriority, &offer.why) ||
        !readProperty(bus, QStringLiteral("MinNiceLevel"), &minNice, &offer.why) ||
        !readProperty(bus, QStringLiteral("RTTimeUSecMax"), &rttimeMax, &offer.why))
        return offer;
    if (maxPriority < 1 || maxPriority > 99) {
        offer.why =
            QStringLiteral("RealtimeKit offers no usable priority (MaxRealtimePriority %1)").arg(maxPriority);
        return offer;
    }
    if (rttimeMax < 1) {
        offer.why = QStringLiteral("RealtimeKit offers no CPU time (RTTimeUSecMax %1)").arg(rttimeMax);
        return offer;
    }
    offer.maxPriority = static_cast<qint32>(maxPriority);
    offer.minNice = static_cast<qint32>(std::clamp<qint64>(minNice, -20, 19));
    offer.rttimeMaxUs = rttimeMax;
    if (!limitRealtimeCpu(rttimeMax, &offer.why)) return offer;
    installCpuLimitHandler();
    offer.usable = true;
    return offer;
}

// At exit, before Qt's D-Bus machinery goes: waits for the helper at most
// REALTIME_EXIT_WAIT_MS and joins it. Its own waits are bounded (busAnswers, the call
// time-outs), so it is done well within that unless the bus answers and then stalls.
void joinHelperAtExit() {
    OfferSlot& slot = offerSlot();
    std::thread helper;
    {
        std::unique_lock<std::mutex> lock(slot.mutex);
        if (!slot.helper.joinable()) return;
        if (!slot.ready.wait_for(lock, std::chrono::milliseconds(REALTIME_EXIT_WAIT_MS),
                                 [&] { return slot.done; })) {
            qWarning() << "requestRealtimeForCurrentThread: the RealtimeKit helper is still busy after"
                       << REALTIME_EXIT_WAIT_MS << "ms at exit and is left to end with the program";
            slot.helper.detach();
            return;
        }
        helper = std::move(slot.helper);
    }
    helper.join(); // it has published its offer: all that is left is to return
}

// The offer, read on first use by a helper thread; waits at most REALTIME_BUS_WAIT_MS for it.
Offer waitForOffer() {
    OfferSlot& slot = offerSlot();
    std::unique_lock<std::mutex> lock(slot.mutex);
    if (!slot.started) {
        slot.started = true;
        slot.helper = std::thread([] {
            Offer offer = readOffer();
            OfferSlot& s = offerSlot();
            std::lock_guard<std::mutex> done(s.mutex);
            s.offer = std::move(offer);
            s.done = true;
            s.ready.notify_all();
        });
        // Joined when the application object goes (its post routines run first thing in its
        // destructor, before Qt's own D-Bus clean-up). Not through a connection to its
        // aboutToQuit: made here, on the asking thread, and called on the main thread, the
        // slot object would cross threads ordered only by Qt's own locks.
        if (QCoreApplication::instance()) qAddPostRoutine(joinHelperAtExit);
    }
    if (!slot.ready.wait_for(lock, std::chrono::milliseconds(REALTIME_BUS_WAIT_MS),
                             [&] { return slot.done; })) {
        Offer late;
        late.why = QStringLiteral("the system bus did not answer within %1 ms").arg(REALTIME_BUS_WAIT_MS);
        return late;
    }
    return slot.offer;
}

bool fail(const char* threadName, const QString& why) {
    // A notice for the log, not the console: playback goes on, and most machines without a
    // desktop session have no RealtimeKit.
    if (!failureLogged.exchange(true))
        qInfo().noquote() << QStringLiteral(
                                    "Real-time scheduling not granted to the %1 thread: %2; playback "
                                    "runs at normal priority with short time slices")
                                    .arg(QString::fromUtf8(threadName), why);
    return false;
}

int claimEntry(pid_t tid) {
    for (int i = 0; i < REALTIME_MAX_THREADS; ++i) {
        pid_t expected = 0;
        if (realtimeThreads[i].compare_exchange_strong(expected, tid)) return i;
    }
    return -1;
}

// Asks the service to make the calling thread real-time; false with the reason in why otherwise.
bool askRealtimeKit(const char* threadName, QString* why) {
    const Offer offer = waitForOffer();
    if (!offer.usable) {
        *why = offer.why;
        return false;
    }
    if (overran.load()) {
        *why = QStringLiteral("a real-time thread used up its CPU time limit earlier");
        return false;
    }

    const pid_t tid = currentTid();
    int entry = ownEntry.index;
    if (entry < 0) entry = claimEntry(tid); // before asking: SIGXCPU may come as soon as it is granted
    if (entry < 0) {
        *why = QStringLiteral("more than %1 threads asked").arg(REALTIME_MAX_THREADS);
        return false;
    }
    ownEntry.index = entry;

    const quint32 priority = std::min<quint32>(REALTIME_PRIORITY, static_cast<quint32>(offer.maxPriority));
    QDBusMessage ask = QDBusMessage::createMethodCall(RTKIT_SERVICE, RTKIT_PATH, RTKIT_INTERFACE,
                                                      QStringLiteral("MakeThreadRealtime"));
    ask << QVariant::fromValue<quint64>(static_cast<quint64>(tid)) << QVariant::fromValue<quint32>(priority);
    const QDBusMessage reply = QDBusConnection::systemBus().call(ask, QDBus::Block, REALTIME_CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        realtimeThreads[entry].store(0);
        ownEntry.index = -1;
        *why = QStringLiteral("RealtimeKit refused (%1 %2)").arg(reply.errorName(), reply.errorMessage());
        return false;
    }
    qDebug().noquote() << QStringLiteral(
                              "requestRealtimeForCurrentThread: the %1 thread (%2) runs real-time at "
                              "priority %3 of %4, CPU limit %5 us (lowest nice level offered %6)")
                              .arg(QString::fromUtf8(threadName))
                              .arg(tid)
                              .arg(priority)
                              .arg(offer.maxPriority)
                              .arg(offer.rttimeMaxUs)
                              .arg(offer.minNice);
    return true;
}

} // namespace

int realtimeThreadCount() {
    int n = 0;
    for (const auto& entry : realtimeThreads)
        n += entry.load() != 0 ? 1 : 0;
    return n;
}

bool requestRealtimeForCurrentThread(const char* threadName) {
    if (!threadName) threadName = "unnamed";
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return fail(threadName, QStringLiteral("asked on the GUI thread"));
    QString why;
    if (askRealtimeKit(threadName, &why)) return true;
    giveShortSlice(currentTid());
    return fail(threadName, why);
}

} // namespace lw
