#pragma once
// The link to the companion lighting program and the memory-module programs, which
// otherwise drive the same hardware:
// - at start the companion gets a "Close" command over TCP (127.0.0.1:5489): the Base64
//   text of the simplified JSON command followed by "&", written once the connection is up,
//   then the socket is closed. Nothing is read: whatever the peer sends stays unread in a
//   read buffer of COMPANION_READ_BUFFER bytes and is dropped with the socket;
// - before every start of playback each top-level window of the companion process gets
//   window message 0x8787 (the editor takes the hardware);
// - 0x8787 from the companion asks for the hardware back: hardwareRequested();
// - the loading view's warning asks the memory-module programs to close (0x8301).
// The companion is a process of this user named "Chromalux"; its windows are the local
// sockets it listens on in the runtime folder (platform/windowmessage.h). Everything here
// lives on the GUI thread.
#include <QString>
#include <QThread>

class QTcpSocket;
class QTimer;

namespace lw {

extern const char* const COMPANION_HOST; // "127.0.0.1"
constexpr quint16 COMPANION_PORT = 5489;
constexpr qint64 COMPANION_READ_BUFFER = 4096; // what the socket may hold of the peer's bytes
constexpr int COMPANION_TIMEOUT_MS = 5000;     // to connect and hand the message over
extern const char* const COMPANION_PROCESS;   // "Chromalux"
constexpr int MSG_COMPANION_HANDOFF = 0x8787; // both ways
constexpr int MSG_CLOSE_PROGRAM = 0x8301;

// The memory-module programs: the name they are known by and their window's title.
struct MemoryProgram {
    const char* presence;
    const char* window;
};
constexpr int MEMORY_PROGRAM_COUNT = 2;
extern const MemoryProgram MEMORY_PROGRAMS[MEMORY_PROGRAM_COUNT];

// The command the editor sends: the JSON object {"Close": "1", "VK": "Xento"} written
// indented and simplified to one line: { "Close": "1", "VK": "Xento" }.
QString syncCommandText();
// A message on the wire: Base64 (RFC 4648) of the UTF-8 of the simplified text, then "&".
QByteArray syncMessage(const QString& text);

} // namespace lw

// Sends commands to the companion over TCP. Derives from QThread but is never started:
// its socket lives on the GUI thread.
class Notification_Sync_Event : public QThread {
    Q_OBJECT
public:
    explicit Notification_Sync_Event(QObject* parent = nullptr);
    QTcpSocket* socket() const { return socket_; }
    static bool connected() { return connected_; }

signals:
    void sendPowerType(int type); // declared for the companion's power notices; not emitted

public slots:
    // Sends one message and closes the connection; nothing is read and nothing awaited.
    // When nobody listens, or the connection and the write do not end within
    // COMPANION_TIMEOUT_MS, the message is lost and only the log says so.
    void switchSyncCommand(QString text);
    void slotConnected();
    void slotDisConnected();

private:
    QTcpSocket* socket_;
    QTimer* giveUp_;        // ends a connection that does not finish in time
    QByteArray pending_;    // the message waiting for the connection
    static bool connected_; // the connection is up (GUI thread only)
};

namespace lw {

// The companion link of the main window.
class CompanionLink : public QObject {
    Q_OBJECT
public:
    explicit CompanionLink(QObject* parent = nullptr);
    Notification_Sync_Event* syncEvent() const { return sync_; }

    // Hands the hardware over: 0x8787 to every top-level window of every companion
    // process. Returns the number of windows that received it.
    int handOff();
    // Asks the memory-module programs that are running to close (0x8301). Returns how many
    // were asked.
    static int closeMemoryPrograms();

signals:
    // The companion asked for the hardware back.
    void hardwareRequested();

private:
    void windowMessage(int code, int wParam, int lParam, qint64 senderPid, const QString& senderName);
    Notification_Sync_Event* sync_;
};

} // namespace lw
