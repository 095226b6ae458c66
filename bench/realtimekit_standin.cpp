/*
 * Starts a private dbus-daemon, serves a RealtimeKit1 object on it from a thread of its own, and
 * then points DBUS_SYSTEM_BUS_ADDRESS at that daemon. Three pieces of state are shared at file
 * scope: a grant counter, the daemon process and the service thread. A post routine uses the last
 * two to shut everything down once the application object goes. Each granted request raises the
 * counter, and realtimeKitGrants reads it from any thread.
 */
#include "realtimekit_standin.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sched.h>
#include <unistd.h>

namespace lwbench {
namespace {

// The counter is atomic because the service thread raises it while other threads may read it.
std::atomic<int> grants{0};
QProcess* daemonProcess = nullptr;
QThread* serviceThread = nullptr;

// Ends the service's thread and the bus daemon as the application object goes.
void stopStandIn() {
    if (serviceThread) {
        serviceThread->quit();
        // Both waits are bounded at two seconds so that a stuck thread or daemon cannot hold up
        // the exit.
        serviceThread->wait(2000);
    }
    if (daemonProcess) {
        daemonProcess->kill();
        daemonProcess->waitForFinished(2000);
    }
}

class RealtimeKitService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(int MinNiceLevel READ minNiceLevel)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rttimeUSecMax)
public:
    // What the service offers on a common desktop.
    int maxRealtimePriority() const { return 20; }
    int minNiceLevel() const { return -15; }
    qlonglong rttimeUSecMax() const { return 200000; }

public slots:
    void MakeThreadRealtime(quint64 thread, quint32 priority) {
        // The thread must be one of the asking process's, as the real service checks.
        const uint pid = connection().interface()->servicePid(message().service()).value();
        if (pid == 0 || !QFile::exists(QStringLiteral("/proc/%1/task/%2").arg(pid).arg(thread))) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such thread"));
            return;
        }
        // Only priorities 1 to 20 pass: 0 is refused, and so is 25.
        if (priority < 1 || int(priority) > maxRealtimePriority()) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Priority out of range"));
            return;
        }
        sched_param param{};
        param.sched_priority = int(priority);
        // SCHED_RESET_ON_FORK keeps a child of the thread from inheriting real-time scheduling.
        // Without the right to change scheduling the call fails, and errno's text becomes the
        // reply.
        if (::sched_setscheduler(pid_t(thread), SCHED_RR | SCHED_RESET_ON_FORK, &param) != 0) {
            sendErrorReply(QDBusError::AccessDenied, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        grants.fetch_add(1);
    }
};

} // namespace

bool startRealtimeKitStandIn(QString* why) {
    // The static directory lives until the process ends, so the bus socket path stays valid for
    // the daemon's whole life.
    static QTemporaryDir dir;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        *why = QStringLiteral("dbus-daemon is missing");
        return false;
    }
    auto* daemon = new QProcess(QCoreApplication::instance());
    daemon->start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                            QStringLiteral("--address=unix:path=%1/bus").arg(dir.path())});
    // With --print-address=1 the daemon writes its address to standard output, so the first line
    // it prints is the address to connect to.
    if (!daemon->waitForStarted(5000) || !daemon->waitForReadyRead(5000)) {
        *why = QStringLiteral("the private bus did not start");
        return false;
    }
    const QString address = QString::fromUtf8(daemon->readLine().trimmed());
    daemonProcess = daemon;
    qAddPostRoutine(stopStandIn);

    // Served on a thread of its own, so that a request is answered while the main thread is busy.
    auto* thread = new QThread(QCoreApplication::instance());
    thread->setObjectName(QStringLiteral("rtkit stand-in"));
    auto* service = new RealtimeKitService;
    service->moveToThread(thread);
    // On finish the service is deleted on its own thread.
    QObject::connect(thread, &QThread::finished, service, &QObject::deleteLater);
    serviceThread = thread;
    thread->start();
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("rtkit-stand-in"));
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.freedesktop.RealtimeKit1"))) {
        *why = QStringLiteral("the stand-in could not register: %1").arg(bus.lastError().message());
        return false;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    return true;
}

int realtimeKitGrants() {
    return grants.load();
}

} // namespace lwbench

#include "realtimekit_standin.moc"
