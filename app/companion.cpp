/*
 * Talks to a companion program in two ways. The first is a local TCP connection that carries one
 * base64-encoded JSON command per connection. The second is window messages, used to hand the
 * hardware over, ask the memory programs to close, and accept a request to take the hardware back.
 * Notification_Sync_Event owns the socket and a one-shot give-up timer. switchSyncCommand stores
 * the message and opens a fresh connection, and slotConnected writes the message and disconnects.
 * CompanionLink finds companion processes by name and messages their unowned windows. It also
 * filters incoming window messages, so only a sender with the companion's process name emits
 * hardwareRequested.
 */
#include "app/companion.h"

#include "platform/windowmessage.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace lw {

const char* const COMPANION_HOST = "127.0.0.1";
const char* const COMPANION_PROCESS = "Chromalux";
const MemoryProgram MEMORY_PROGRAMS[MEMORY_PROGRAM_COUNT] = {
    {"BRAWNMEM RGB.exe", "BRAWNMEM RGB"}, {"BRAWNMEM Control.exe", "BRAWNMEM RGB Control"}};

QString syncCommandText() {
    QJsonObject command;
    command.insert(QStringLiteral("Close"), QStringLiteral("1"));
    command.insert(QStringLiteral("VK"), QStringLiteral("Xento"));
    // QJsonObject orders keys alphabetically, and simplified() joins the indented text into one
    // line: { "Close": "1", "VK": "Xento" }.
    return QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Indented)).simplified();
}

QByteArray syncMessage(const QString& text) {
    // '&' ends the message. The base64 alphabet never contains '&', so the peer can split on it.
    return text.simplified().toUtf8().toBase64() + '&';
}

} // namespace lw

// Static, so all instances share it. Here it is only used in a log line.
bool Notification_Sync_Event::connected_ = false;

Notification_Sync_Event::Notification_Sync_Event(QObject* parent)
    : QThread(parent), socket_(new QTcpSocket(this)), giveUp_(new QTimer(this)) {
    // Nothing is read: what the peer sends stays unread in a small buffer (the system holds
    // back the rest) and goes with the socket.
    socket_->setReadBufferSize(lw::COMPANION_READ_BUFFER);
    // Started once per send. When it fires, it drops the message and ends the attempt.
    giveUp_->setSingleShot(true);
    connect(giveUp_, &QTimer::timeout, this, [this] {
        qDebug() << "sendCommand: no connection to the companion within" << lw::COMPANION_TIMEOUT_MS
                 << "ms - the message is dropped";
        pending_.clear();
        socket_->abort();
    });
    connect(socket_, &QTcpSocket::connected, this, &Notification_Sync_Event::slotConnected);
    connect(socket_, &QTcpSocket::disconnected, this, &Notification_Sync_Event::slotDisConnected);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        qDebug().noquote() << "sendCommand: the companion did not take the message:"
                           << socket_->errorString();
        // Stopped so that the timer cannot fire later on a connection that has already ended.
        giveUp_->stop();
        pending_.clear();
        socket_->abort(); // nothing more to send on this connection
    });
}

void Notification_Sync_Event::slotConnected() {
    connected_ = true;
    if (pending_.isEmpty()) return;
    // The message is cleared after writing, so a reconnect does not send it again.
    socket_->write(pending_);
    pending_.clear();
    // Closed once the message is out; a peer that does not take it is cut off by the timer.
    socket_->disconnectFromHost();
}
void Notification_Sync_Event::slotDisConnected() {
    connected_ = false;
    // Stopping the timer here marks the message as delivered, or the attempt as over.
    giveUp_->stop();
}

void Notification_Sync_Event::switchSyncCommand(QString text) {
    qDebug() << "sendCommand----GetCurrentThreadId():" << QThread::currentThreadId();
    // A fresh connection; the message goes out once it is established (slotConnected).
    socket_->abort();
    const QByteArray message = lw::syncMessage(text);
    qDebug().noquote() << (connected_ ? "sendCommand:::::true::::" : "sendCommand:::::false") << message;
    pending_ = message;
    socket_->connectToHost(QLatin1String(lw::COMPANION_HOST), lw::COMPANION_PORT, QIODevice::ReadWrite,
                           QAbstractSocket::AnyIPProtocol);
    // Started after connectToHost, so the time limit covers the connection attempt and the write.
    giveUp_->start(lw::COMPANION_TIMEOUT_MS);
    qDebug() << "m_socket->isOpen()::" << socket_->isOpen();
}

namespace lw {

CompanionLink::CompanionLink(QObject* parent) : QObject(parent), sync_(new Notification_Sync_Event(this)) {
    connect(&windowMessages(), &WindowMessages::received, this, &CompanionLink::windowMessage);
}

int CompanionLink::handOff() {
    int sent = 0;
    // Returns the number of windows the hand-off message was sent to, or 0 when no process has the
    // companion's name.
    const QList<qint64> companions = processesNamed(QLatin1String(COMPANION_PROCESS));
    if (companions.isEmpty()) return 0; // not running
    for (qint64 pid : companions) {
        const QList<WindowEndpoint> windows = windowsOfProcess(pid);
        qDebug() << "vecHWnds.size() =" << windows.size();
        for (const WindowEndpoint& w : windows) {
            // A window with an owner is skipped, so only top-level windows receive the message.
            if (!w.owner.isEmpty()) continue; // only windows without an owner
            qDebug().noquote() << "--->Main Wnd:" << w.path;
            if (sendWindowMessageTo(w.path, MSG_COMPANION_HANDOFF, 1, 1)) ++sent;
        }
    }
    return sent;
}

int CompanionLink::closeMemoryPrograms() {
    int asked = 0;
    // Counts the programs whose window exists and accepted the close message. A program that is
    // not running only logs.
    for (const MemoryProgram& p : MEMORY_PROGRAMS) {
        const QString window = QLatin1String(p.window);
        if (!windowExists(window)) {
            qDebug() << "closeApplication:" << p.presence << "is not running";
            continue;
        }
        qDebug().noquote() << "hwnd = " << windowSocketPath(window);
        if (sendWindowMessage(window, MSG_CLOSE_PROGRAM, 1, 1)) ++asked;
    }
    return asked;
}

void CompanionLink::windowMessage(int code, int wParam, int lParam, qint64 senderPid,
                                  const QString& senderName) {
    // Every other message code is ignored without a log line.
    if (code != MSG_COMPANION_HANDOFF) return;
    Q_UNUSED(wParam)
    Q_UNUSED(lParam)
    // Only the companion itself may take the hardware back.
    if (senderName != QLatin1String(COMPANION_PROCESS)) {
        qWarning().noquote() << QStringLiteral(
                                    "window message 0x%1 from process %2 (\"%3\") refused: not the companion")
                                    .arg(code, 0, 16)
                                    .arg(senderPid)
                                    .arg(senderName);
        return;
    }
    qDebug() << "receive rgb plus message";
    emit hardwareRequested();
}

} // namespace lw
