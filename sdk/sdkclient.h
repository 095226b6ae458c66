#pragma once
// The network lighting client: connects to the lighting servers of other programs
// ("/SdkServers=host:port[,host:port…]"), reads their controllers and sends them colours.
//
// Per server: connect, offer version 4 and wait 1 s for the answer (none: version 0), send
// our name, read the count and each controller's block in turn. Packet 100 reads the list
// again. A lost or misbehaving server (a wrong magic, a declared size over 1 MiB, a
// malformed block, no answer to a request within REQUEST_TIMEOUT_MS) is closed with a log
// line and tried again after 1, 2, 4 … 30 s.
//
// Threads:
//  * Every socket and timer lives on the client's own thread ("sdk client"), started by
//    start() and ended by stop() or the destructor (which wait for it at most
//    CORE_STOP_WAIT_MS, sdk/corethread.h). The thread asks for real-time scheduling as the boxes' senders do.
//  * setColours() is called by the feeding thread (playback): it copies the colours into
//    the controller's slot, allocated when the list was read, under slotMutex_. Playback
//    passes wake = false for each row of a frame and rings the client's doorbell once, with
//    wake(), when the frame's last row is in (NetworkOutput::frameDone()): the frame's
//    controllers go out together. A slot whose colours did not change is not sent again
//    until the keep-alive (once a second).
//  * controllers() and the counters may be read from any thread (listMutex_, atomics).
//  * The client sends only what it needs: versions, name, list requests, LED updates.
#include "sdk/protocol.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace lw::sdk {

class ClientCore;

struct Endpoint {
    QString host;
    quint16 port = DEFAULT_PORT;
};
// "host:port[,host:port…]" (a host alone takes port 6742); false with the reason.
bool parseEndpoints(const QString& spec, QVector<Endpoint>* out, QString* error);

class SdkClient : public QObject {
    Q_OBJECT
public:
    static constexpr int VERSION_TIMEOUT_MS = 1000;
    static constexpr int REQUEST_TIMEOUT_MS = 3000;
    static constexpr int MAX_BACKOFF_S = 30;
    static constexpr int KEEP_ALIVE_MS = 1000;
    static constexpr int MAX_CONTROLLERS = 256; // per server; more are not read
    static constexpr qint64 MAX_PENDING_WRITE = 64 * 1024; // a slow server loses updates

    explicit SdkClient(const QString& name = QStringLiteral("Lumaweave"), QObject* parent = nullptr);
    ~SdkClient() override;

    void start(const QVector<Endpoint>& servers);
    void stop();

    struct Remote {
        int server = 0; // index into the servers given to start()
        int index = 0;  // the controller's index on that server
        uint32_t version = 0;
        Controller controller;
    };
    // The controllers of every server that is connected and whose list is read.
    QVector<Remote> controllers() const;
    // Whether server s is connected and its list read.
    bool ready(int server) const;
    uint32_t version(int server) const;

    // Colours for controller index of server (LEDs past the controller's count are
    // dropped; fewer leave the rest as they were). False when there is no such controller
    // (yet). Any thread; allocates nothing. With wake false the client's thread is not woken
    // now: a caller that sets several controllers in a row wakes it once with wake().
    bool setColours(int server, int index, const Colour* rgb, int n, bool wake = true);
    // Wakes the client's thread when colours changed since its last wake. Any thread.
    void wake();

    long updatesSent() const { return sent_.load(std::memory_order_relaxed); }
    long updatesDropped() const { return dropped_.load(std::memory_order_relaxed); }
    long connects() const { return connects_.load(std::memory_order_relaxed); }
    // Called on the client's thread for each UpdateLEDs of a wake once the wake's packets to
    // that server are handed to the system (measurements: bench/sdk). Set before start();
    // rgb0 is the packet's first colour.
    using SentHook = void (*)(void* context, int server, int index, Colour rgb0);
    void setSentHook(SentHook hook, void* context) {
        sentHook_ = hook;
        sentContext_ = context;
    }
    // How many times the client's thread was woken to send colours (between start() and
    // stop(); the thread that calls them).
    long wakes() const;
    // Connections given up (each logged before it counts), across all servers.
    long failures() const { return failures_.load(std::memory_order_relaxed); }

signals:
    // A server's list was read anew, or a server was lost (the client's thread).
    void controllersChanged();

private:
    friend class ClientCore;
    struct Slot {
        std::vector<Colour> colours; // sized when the list is read
        bool dirty = false;
    };
    struct ServerState {
        std::vector<Slot> colourSlots; // guarded by slotMutex_
        QVector<Controller> list; // guarded by listMutex_
        bool ready = false;
        uint32_t version = 0;
    };
    QString name_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> changed_{false}; // colours changed since the last wake
    ClientCore* core_ = nullptr;
    mutable std::mutex listMutex_;
    std::mutex slotMutex_;
    std::vector<ServerState> servers_; // sized by start(), before the thread runs
    std::atomic<long> sent_{0}, dropped_{0}, connects_{0}, failures_{0};
    SentHook sentHook_ = nullptr;
    void* sentContext_ = nullptr;
};

} // namespace lw::sdk
