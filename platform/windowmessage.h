#pragma once
// Window messages between our processes and the programs we talk to: a program that
// takes messages listens on a local socket named after its window title, in the per-user
// runtime folder; a message is three 32-bit integers (code, wParam, lParam).
//
// A window owned by another window (a dialog of a program, say) listens in a subfolder
// named after its owner's title: "<runtime>/<owner title>/<title>.sock". The windows of a
// process are the sockets in the runtime folder that it listens on (/proc/net/unix and
// /proc/<pid>/fd), so a program is found by its process name and its sockets together.
#include <QList>
#include <QObject>
#include <QString>

namespace lw {

// The per-user folder of the sockets and locks: $XDG_RUNTIME_DIR when it is set,
// else <temporary folder>/lumaweave-<uid>, made with mode 0700. A folder that is not the
// user's own with mode 0700 (platform/pathcheck.h) is refused with one log line; with both
// refused this is empty, and there are no window sockets: nothing is sent or found.
QString runtimeDir();
// Empty without a runtime folder.
QString windowSocketPath(const QString& windowTitle);
// True when a program with that window title listens.
bool windowExists(const QString& windowTitle, int timeoutMs = 300);
// Sends one message; false when nobody listens.
bool sendWindowMessage(const QString& windowTitle, int code, int wParam, int lParam, int timeoutMs = 1000);
// The same to a socket given by its path.
bool sendWindowMessageTo(const QString& socketPath, int code, int wParam, int lParam, int timeoutMs = 1000);

// The process name (/proc/<pid>/comm) of a process of this user; empty for a process that
// is gone or belongs to another user.
QString processName(qint64 pid);
// The processes of this user with that name (compared as the system keeps it: 15 bytes).
QList<qint64> processesNamed(const QString& name);

struct WindowEndpoint {
    QString path;  // the socket
    QString title; // its file name without ".sock"
    QString owner; // the owning window's title; empty for a top-level window
};
// The windows of a process: the sockets under the runtime folder it listens on, sorted by path.
QList<WindowEndpoint> windowsOfProcess(qint64 pid);

// The messages that reach this program's own window, with the sender's process id and
// name as they were when it connected (0 and empty when unknown). One object per process,
// on the GUI thread; SingleInstance feeds it.
class WindowMessages : public QObject {
    Q_OBJECT
signals:
    void received(int code, int wParam, int lParam, qint64 senderPid, const QString& senderName);
};
WindowMessages& windowMessages();

} // namespace lw
