#include "platform/windowmessage.h"

#include "platform/pathcheck.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lw {

namespace {
// One log line per refused folder and reason, however often the folder is asked for.
void reportRefused(const QString& problem) {
    static QMutex mutex;
    static QSet<QString> said;
    QMutexLocker lock(&mutex);
    if (said.contains(problem)) return;
    said.insert(problem);
    qWarning().noquote() << "runtime folder refused:" << problem;
}
} // namespace

QString runtimeDir() {
    const uint user = currentUser();
    // Read here rather than through QStandardPaths, which warns on every call and goes to a
    // folder of its own when the variable is unset.
    const QString standard = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!standard.isEmpty()) {
        if (!QFileInfo::exists(standard) && QDir().mkpath(QFileInfo(standard).absolutePath()))
            mkdir(QFile::encodeName(standard).constData(), 0700); // a missing one is made private
        const QString problem = privateFolderProblem(standard, user);
        if (problem.isEmpty()) return standard;
        reportRefused(problem);
    }
    // Our own folder in the temporary folder, made private; one that is already there must
    // be private too (anybody may have made it first).
    const QString own = QDir::tempPath() + QStringLiteral("/lumaweave-%1").arg(user);
    if (mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        qWarning().noquote() << "runtime folder: cannot make" << own << strerror(errno);
    const QString problem = privateFolderProblem(own, user);
    if (problem.isEmpty()) return own;
    reportRefused(problem + QStringLiteral(
                                " - no private runtime folder: no single-instance hand-over, no window messages"));
    return QString();
}

QString windowSocketPath(const QString& windowTitle) {
    const QString dir = runtimeDir();
    return dir.isEmpty() ? QString() : dir + "/" + windowTitle + ".sock";
}

bool windowExists(const QString& windowTitle, int timeoutMs) {
    const QString path = windowSocketPath(windowTitle);
    if (path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool ok = socket.waitForConnected(timeoutMs);
    socket.abort();
    return ok;
}

bool sendWindowMessageTo(const QString& socketPath, int code, int wParam, int lParam, int timeoutMs) {
    if (socketPath.isEmpty()) return false; // no private runtime folder
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QDataStream out(&socket);
    out << qint32(code) << qint32(wParam) << qint32(lParam);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    return true;
}

bool sendWindowMessage(const QString& windowTitle, int code, int wParam, int lParam, int timeoutMs) {
    return sendWindowMessageTo(windowSocketPath(windowTitle), code, wParam, lParam, timeoutMs);
}

QString processName(qint64 pid) {
    if (pid <= 0) return {};
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    if (QFileInfo(dir).ownerId() != getuid()) return {};
    QFile comm(dir + "/comm");
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.read(64)).trimmed();
}

QList<qint64> processesNamed(const QString& name) {
    const QString wanted = QString::fromUtf8(name.toUtf8().left(15));
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (ok && processName(pid) == wanted) found << pid;
    }
    return found;
}

QList<WindowEndpoint> windowsOfProcess(qint64 pid) {
    // Listening sockets under the runtime folder, by inode. The folder counts as we name it
    // and as the system resolves it: a socket is listed under the path it was bound to.
    const QString runtime = runtimeDir();
    if (runtime.isEmpty()) return {};
    const QStringList roots = {runtime + "/", QDir(runtime).canonicalPath() + "/"};
    auto rootOf = [&roots](const QString& path) {
        for (const QString& r : roots)
            if (path.startsWith(r)) return r;
        return QString();
    };
    QHash<QString, QString> pathOfInode;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly)) return {};
    table.readLine(); // the heading
    while (!table.atEnd()) {
        // Num RefCount Protocol Flags Type St Inode Path
        const QList<QByteArray> f = table.readLine(4096).simplified().split(' ');
        if (f.size() < 8) continue;
        const bool listening = f[3].toUInt(nullptr, 16) & 0x10000;
        const QString path = QString::fromUtf8(f.mid(7).join(' '));
        if (listening && !rootOf(path).isEmpty() && path.endsWith(QLatin1String(".sock")))
            pathOfInode.insert(QString::fromLatin1(f[6]), path);
    }
    QList<WindowEndpoint> windows;
    if (processName(pid).isEmpty()) return windows; // gone, or another user's
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
        char buf[64];
        const ssize_t n = readlink(QFile::encodeName(fdDir + "/" + fd).constData(), buf, sizeof buf - 1);
        const QByteArray link(buf, n > 0 ? int(n) : 0); // "socket:[12345]"
        if (!link.startsWith("socket:[") || !link.endsWith(']')) continue;
        const auto it = pathOfInode.constFind(QString::fromLatin1(link.mid(8, link.size() - 9)));
        if (it == pathOfInode.constEnd()) continue;
        const QString relative = it.value().mid(rootOf(it.value()).size());
        WindowEndpoint w;
        w.path = it.value();
        w.title = QFileInfo(relative).completeBaseName();
        const int slash = relative.lastIndexOf('/');
        w.owner = slash < 0 ? QString() : relative.left(slash);
        windows << w;
    }
    std::sort(windows.begin(), windows.end(),
              [](const WindowEndpoint& a, const WindowEndpoint& b) { return a.path < b.path; });
    windows.erase(
        std::unique(windows.begin(), windows.end(),
                    [](const WindowEndpoint& a, const WindowEndpoint& b) { return a.path == b.path; }),
        windows.end());
    return windows;
}

WindowMessages& windowMessages() {
    static WindowMessages hub;
    return hub;
}

} // namespace lw
