#include "platform/windowmessage.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace lw {

QString runtimeDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/lumaweave-%1").arg(getuid());
    QDir().mkpath(dir);
    return dir;
}

QString windowSocketPath(const QString& windowTitle) { return runtimeDir() + "/" + windowTitle + ".sock"; }

bool windowExists(const QString& windowTitle, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(windowSocketPath(windowTitle));
    const bool ok = socket.waitForConnected(timeoutMs);
    socket.abort();
    return ok;
}

bool sendWindowMessage(const QString& windowTitle, int code, int wParam, int lParam, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(windowSocketPath(windowTitle));
    if (!socket.waitForConnected(timeoutMs)) return false;
    QDataStream out(&socket);
    out << qint32(code) << qint32(wParam) << qint32(lParam);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    return true;
}

} // namespace lw
