#pragma once
// The network lighting server: other tools on this PC (effect engines, home automation,
// scripts) list our device rows as controllers and set their LED colours. Off unless the
// settings say so; it listens on 127.0.0.1:6742 unless told otherwise.
//
// Threads:
//  * The listening socket and every connection live on the server's own thread ("sdk
//    server"), started by start() and ended by stop() or the destructor. Every packet is
//    read and answered there.
//  * setControllers() may be called from any thread (the GUI thread when the set-up
//    changes): the list is swapped under listMutex_ and packet 100 is then sent to every
//    client from the server's thread.
//  * The sink is called on the server's thread for each colour update; it must not wait
//    (cmd_compute::showDirect only queues to a sender). While the show plays it says so:
//    the update is dropped, with one log line per client.
//  * The counters are atomics, read by any thread.
//
// Bad peers: at most MAX_CLIENTS connections; a wrong magic, a declared payload over 1 MiB
// or a malformed packet closes that connection with a log line; unknown packet ids are
// ignored. Writes never wait: a client that stops reading while MAX_PENDING_WRITE bytes of
// replies wait for it is closed, so memory stays bounded.
#include "sdk/protocol.h"

#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace lw::sdk {

class ServerCore;

class SdkServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_CLIENTS = 16;
    static constexpr qint64 MAX_PENDING_WRITE = 4 << 20;

    // Shows colours on the device of a controller (tag: the value given with it in
    // setControllers, the editor's device row).
    enum class Shown { Yes, ShowPlays, NotHere };
    using Sink = std::function<Shown(int tag, const Colour* rgb, int n)>;

    explicit SdkServer(QObject* parent = nullptr);
    ~SdkServer() override;

    // Set before start().
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // Starts the server's thread and listens; false with the reason when the address cannot
    // be bound (nothing keeps running then). port 0 picks a free port (tests).
    bool start(const QHostAddress& address, quint16 port, QString* error);
    void stop();
    bool running() const { return core_ != nullptr; }
    quint16 port() const { return port_; }

    // The controllers offered, one per device row, with the tag handed to the sink. Packet
    // 100 goes to every client afterwards. Any thread.
    void setControllers(const QVector<Controller>& controllers, const QVector<int>& tags);

    // Counters (any thread).
    int clients() const { return clients_.load(std::memory_order_relaxed); }
    long updatesShown() const { return shown_.load(std::memory_order_relaxed); }
    long updatesDropped() const { return dropped_.load(std::memory_order_relaxed); }
    long connectionsRefused() const { return refused_.load(std::memory_order_relaxed); }
    long connectionsClosed() const { return closed_.load(std::memory_order_relaxed); }

private:
    friend class ServerCore;
    Sink sink_;
    std::unique_ptr<QThread> thread_;
    ServerCore* core_ = nullptr; // on thread_
    quint16 port_ = 0;

    // The list offered and the current colours of each controller: written by
    // setControllers (any thread) and by the server's thread as updates arrive.
    std::mutex listMutex_;
    QVector<Controller> controllers_;
    QVector<int> tags_;

    std::atomic<int> clients_{0};
    std::atomic<long> shown_{0}, dropped_{0}, refused_{0}, closed_{0};
};

} // namespace lw::sdk
