/*
 * Bridges logind's sleep signal to the program. The constructor subscribes prepareForSleep to
 * PrepareForSleep on the system bus. Before sleep it logs and emits suspending; after resume it
 * emits restartRequested once RESUME_DELAY_MS have passed. restartProgram then relaunches the
 * executable and quits.
 */
#include "devices/power.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDebug>
#include <QProcess>
#include <QTimer>

namespace lw {

namespace {
QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
} // namespace

PowerMonitor::PowerMonitor(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qDebug() << "PowerMonitor: no system bus; sleep and resume are not watched";
        return;
    }
    // available_ keeps its false default when there is no bus, and otherwise records whether the
    // subscription itself succeeded.
    available_ =
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
    qDebug() << "PowerMonitor: logind sleep signal" << (available_ ? "watched" : "not available");
}

void PowerMonitor::prepareForSleep(bool start) {
    if (start) {
        qDebug().noquote() << "PBT_APMSUSPEND" << now();
        emit suspending();
        return;
    }
    qDebug().noquote() << "PBT_APMRESUMEAUTOMATIC" << now();
    // The timer has this as its context, so the restart request is not emitted if the monitor is
    // destroyed first.
    QTimer::singleShot(RESUME_DELAY_MS, this, &PowerMonitor::restartRequested);
}

void restartProgram(const QStringList& arguments) {
    // The result is only logged: the application quits whether or not the new instance started.
    const bool started = QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    qDebug() << "restart" << QCoreApplication::applicationFilePath() << (started ? "started" : "failed");
    qDebug() << "Close App";
    QCoreApplication::quit();
}

} // namespace lw
