#include "platform/singleinstance.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace lw {

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/lumaweave-%1").arg(getuid());
    QDir().mkpath(dir);
    return dir;
}

bool SingleInstance::acquire() {
    const QString base = runtimeDir() + "/" + name_;
    lock_ = std::make_unique<QLockFile>(base + ".lock");
    lock_->setStaleLockTime(0); // only a dead owner makes the lock stale
    if (!lock_->tryLock(0)) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(base + ".sock");
    if (!server_->listen(base + ".sock"))
        qWarning() << "single instance: cannot listen on" << base + ".sock" << server_->errorString();
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                while (client->bytesAvailable() >= 12) {
                    QDataStream in(client);
                    qint32 code = 0, w = 0, l = 0;
                    in >> code >> w >> l;
                    emit messageReceived(code, w, l);
                }
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::sendMessage(int code, int wParam, int lParam, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(runtimeDir() + "/" + name_ + ".sock");
    if (!socket.waitForConnected(timeoutMs)) return false;
    QDataStream out(&socket);
    out << qint32(code) << qint32(wParam) << qint32(lParam);
    socket.flush();
    const bool ok = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return ok;
}

} // namespace lw
