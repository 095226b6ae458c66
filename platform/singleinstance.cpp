/*
 * Decides whether this process is the running editor. acquire() takes a lock file in the runtime
 * folder and, once it holds it, listens on the window-message socket named after name_. Each
 * client that connects is tagged with the peer's pid and process name as they are at connect time.
 * Each 12-byte record it then sends (three qint32: code, wParam, lParam) is emitted both as
 * messageReceived and through windowMessages(). release() closes the server before it unlocks, and
 * sendMessage() is the sending side, handed to sendWindowMessage().
 */
#include "platform/singleinstance.h"

#include "platform/windowmessage.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace lw {

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    const QString dir = runtimeDir();
    if (dir.isEmpty()) {
        // Nowhere safe for the lock and the socket: this editor runs, alone or not.
        qWarning().noquote() << "single instance: no private runtime folder - the editor starts without "
                                "the single-instance hand-over";
        handOver_ = false;
        return true;
    }
    const QString base = dir + "/" + name_;
    lock_ = std::make_unique<QLockFile>(base + ".lock");
    lock_->setStaleLockTime(0); // only a dead owner makes the lock stale
    // tryLock(0) does not wait: a live holder makes this a second start, and the caller is told so
    // by false.
    if (!lock_->tryLock(0)) return false;
    handOver_ = true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Removes a socket file left by an instance that died, which would otherwise make listen()
    // fail.
    QLocalServer::removeServer(windowSocketPath(name_));
    // A failed listen is only logged: the lock is held and true is returned, so this process runs
    // as the first one though nothing reaches it.
    if (!server_->listen(windowSocketPath(name_)))
        qWarning() << "single instance: cannot listen on" << windowSocketPath(name_) << server_->errorString();
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            // Who sent it: the connecting process, as it is now (it may be gone when the
            // message is read).
            qint64 pid = 0;
            ucred cred{};
            socklen_t len = sizeof cred;
            // pid stays 0 when the peer credentials cannot be read.
            if (getsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) pid = cred.pid;
            const QString name = processName(pid);
            connect(client, &QLocalSocket::readyRead, this, [this, client, pid, name] {
                // A partial record waits in the socket buffer until the rest arrives; several
                // queued records are all drained in one call.
                while (client->bytesAvailable() >= 12) {
                    QDataStream in(client);
                    qint32 code = 0, w = 0, l = 0;
                    in >> code >> w >> l;
                    emit messageReceived(code, w, l);
                    emit windowMessages().received(code, w, l, pid, name);
                }
            });
            // The socket is a child of the server and is deleted when its peer disconnects.
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}

void SingleInstance::release() {
    // Closed and deleted before the lock is freed, so the process that takes the lock next can
    // listen on the same name.
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lock_) lock_->unlock();
    handOver_ = false;
}

bool SingleInstance::sendMessage(int code, int wParam, int lParam, int timeoutMs) const {
    return sendWindowMessage(name_, code, wParam, lParam, timeoutMs);
}

} // namespace lw
