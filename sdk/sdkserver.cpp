/*
 * Runs the lighting server's network side on its own thread, beside the SdkServer owner that
 * starts it, feeds it controllers and collects its counters. start() moves a ServerCore to a new
 * thread, queues listen() and spins until the result is published. Each accepted socket gets a
 * Conn whose PacketReader splits bytes into packets for handle(), which answers from the owner's
 * controller list under listMutex_. Colour packets end in applyColours, which updates the stored
 * colours and passes a full copy to the sink outside the lock. Closing only clears a Conn's
 * socket; removeClosed() later erases the entry.
 */
#include "sdk/sdkserver.h"

#include "core/latch.h"
#include "sdk/corethread.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <vector>

namespace lw::sdk {

namespace {
constexpr int MAX_NAME = 256; // bytes of a client's name kept for the log
}

// The part of the server that lives on its thread: the listening socket and the
// connections. Requests from other threads arrive as named slots without arguments, their
// data in the owner's mutex-guarded fields or atomics.
class ServerCore : public QObject {
    Q_OBJECT
public:
    ServerCore(SdkServer* owner, const QHostAddress& address, quint16 port)
        : owner_(owner), address_(address), port_(port) {}

    // Results of listen(), read by the starting thread once listened_ is set.
    std::mutex resultMutex;
    QString error;
    quint16 boundPort = 0;
    // Release-stored after the results are written, so start()'s acquire load sees them once it
    // reads true.
    std::atomic<bool> listened{false};
    Latch shutDown; // opened by the last event the core takes

public slots:
    void listen();
    void shutdown();
    void listChanged();
    void removeClosed();

private:
    struct Conn {
        QTcpSocket* socket = nullptr;
        PacketReader reader;
        uint32_t version = 0;
        // Rebuilt from the peer address on every name packet, so a second name replaces the first
        // rather than being appended.
        QString label; // "127.0.0.1:40112", then the client's name
        // Each of these makes its warning appear once per connection, however many packets repeat
        // the condition.
        bool dropLogged = false;
        bool countLogged = false;
    };
    void accept();
    void readFrom(Conn* c);
    // Handles one packet; false when it is malformed (the connection is then closed).
    bool handle(Conn* c, const Header& h, const QByteArray& payload, QString* why);
    void send(Conn* c, const QByteArray& bytes);
    void close(Conn* c, const QString& why);
    // Applies colours to controller k starting at LED first (the server's thread).
    void applyColours(Conn* c, uint32_t k, int first, const QVector<Colour>& colours, bool wholeCount);

    SdkServer* owner_;
    QHostAddress address_;
    quint16 port_;
    QTcpServer* server_ = nullptr;
    std::vector<std::unique_ptr<Conn>> conns_;
    // A copy of the controller's colours taken under listMutex_, so the sink runs without holding
    // the lock.
    QVector<Colour> scratch_; // the colours handed to the sink
};

// Runs on the server thread. On failure boundPort stays 0, which start() reads as the failure
// sign; with port 0 requested, serverPort() reports the port actually chosen.
void ServerCore::listen() {
    server_ = new QTcpServer(this);
    server_->setMaxPendingConnections(SdkServer::MAX_CLIENTS);
    const bool ok = server_->listen(address_, port_);
    {
        std::lock_guard<std::mutex> lock(resultMutex);
        if (ok) {
            boundPort = server_->serverPort();
        } else {
            error = server_->errorString();
        }
    }
    if (ok) {
        connect(server_, &QTcpServer::newConnection, this, &ServerCore::accept);
        qInfo().noquote() << "sdk server: listening on" << address_.toString() + ":" + QString::number(boundPort);
    }
    listened.store(true, std::memory_order_release);
}

// Sockets are deleted at once and the entries dropped, including closed entries whose sockets
// deleteLater will free. clients_ is reset to 0 by hand because removeClosed is not run.
void ServerCore::shutdown() {
    for (auto& c : conns_) {
        // Null socket here means close() already handed it to deleteLater.
        if (!c->socket) continue; // closed already, its socket on its way out
        // Dropping this object's connections first keeps the disconnected signal from abort() from
        // reaching close() with a Conn that is about to be freed.
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
    conns_.clear();
    owner_->clients_.store(0, std::memory_order_relaxed);
    delete server_;
    server_ = nullptr;
    shutDown.open();
}

void ServerCore::accept() {
    // Drains every pending connection. Those past MAX_CLIENTS are still accepted, then aborted at
    // once and counted in refused_.
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        const QString label = s->peerAddress().toString() + ":" + QString::number(s->peerPort());
        if (int(conns_.size()) >= SdkServer::MAX_CLIENTS) {
            qWarning().noquote() << "sdk server: refused" << label << "- already" << SdkServer::MAX_CLIENTS << "clients";
            owner_->refused_.fetch_add(1, std::memory_order_relaxed);
            s->abort();
            s->deleteLater();
            continue;
        }
        auto conn = std::make_unique<Conn>();
        conn->socket = s;
        conn->label = label;
        // Turns off Nagle's delay so small replies go out without waiting to be merged.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The Conn lives on the heap behind unique_ptr, so this raw pointer, captured by the
        // handlers below, stays valid while conns_ grows.
        Conn* c = conn.get();
        conns_.push_back(std::move(conn));
        owner_->clients_.store(int(conns_.size()), std::memory_order_relaxed);
        connect(s, &QTcpSocket::readyRead, this, [this, c] { readFrom(c); });
        connect(s, &QTcpSocket::disconnected, this, [this, c] { close(c, QString()); });
        qInfo().noquote() << "sdk server: client" << label << "connected";
    }
}

void ServerCore::readFrom(Conn* c) {
    if (!c->socket) return;
    // Everything buffered is fed at once; the loop then takes every complete packet, leaving a
    // partial one in the reader for the next readyRead.
    c->reader.feed(c->socket->readAll());
    Header h;
    QByteArray payload;
    for (;;) {
        const PacketReader::Result r = c->reader.next(&h, &payload);
        if (r == PacketReader::Result::NeedMore) break;
        if (r == PacketReader::Result::Error) {
            close(c, c->reader.error());
            break;
        }
        QString why;
        if (!handle(c, h, payload, &why)) {
            close(c, QStringLiteral("malformed packet %1: %2").arg(h.id).arg(why));
            break;
        }
        // send() may have closed the connection for an unread backlog; nothing more is read from
        // it then.
        if (!c->socket) break; // closed while answering
    }
    // Erases closed entries now that no handler of this Conn is on the stack; the queued call from
    // close() then finds nothing.
    removeClosed();
}

void ServerCore::send(Conn* c, const QByteArray& bytes) {
    if (!c->socket) return;
    // write() only buffers, so this never waits; past MAX_PENDING_WRITE (4 MiB) unsent bytes the
    // client is dropped, keeping memory bounded.
    c->socket->write(bytes);
    if (c->socket->bytesToWrite() > SdkServer::MAX_PENDING_WRITE)
        close(c, QStringLiteral("it does not read its replies"));
}

void ServerCore::close(Conn* c, const QString& why) {
    // Calling again on a closed Conn does nothing, so several paths can close the same connection.
    if (!c->socket) return;
    if (why.isEmpty())
        qInfo().noquote() << "sdk server: client" << c->label << "disconnected";
    else
        qWarning().noquote() << "sdk server: closed client" << c->label << "-" << why;
    QTcpSocket* s = c->socket;
    c->socket = nullptr;
    c->reader.clear();
    // Disconnected first so the disconnected signal from abort() does not call close() again.
    s->disconnect(this);
    s->abort();
    // Deferred because close() may run inside one of this socket's own signal handlers.
    s->deleteLater();
    owner_->closed_.fetch_add(1, std::memory_order_relaxed);
    // The entry itself goes once no handler of it runs any more.
    QMetaObject::invokeMethod(this, "removeClosed", Qt::QueuedConnection);
}

void ServerCore::removeClosed() {
    conns_.erase(std::remove_if(conns_.begin(), conns_.end(), [](const auto& c) { return !c->socket; }),
                 conns_.end());
    owner_->clients_.store(int(conns_.size()), std::memory_order_relaxed);
}

// Connections closed by send() during this loop stay in conns_ until the queued removeClosed runs.
void ServerCore::listChanged() {
    const QByteArray updated = packet(DEVICE_LIST_UPDATED);
    for (auto& c : conns_) send(c.get(), updated);
}

bool ServerCore::handle(Conn* c, const Header& h, const QByteArray& payload, QString* why) {
    const int fixed = fixedPayloadSize(h.id);
    // Packets with a fixed size are checked here, before any field is read.
    if (fixed >= 0 && payload.size() != fixed) {
        *why = QStringLiteral("%1 payload bytes where %2 belong").arg(payload.size()).arg(fixed);
        return false;
    }
    Reader r(payload.constData(), payload.size());
    switch (h.id) {
    case REQUEST_CONTROLLER_COUNT: {
        std::lock_guard<std::mutex> lock(owner_->listMutex_);
        send(c, packet(REQUEST_CONTROLLER_COUNT, u32Payload(uint32_t(owner_->controllers_.size()))));
        return true;
    }
    case REQUEST_CONTROLLER_DATA: {
        if (payload.size() != 0 && payload.size() != 4) {
            *why = QStringLiteral("%1 payload bytes").arg(payload.size());
            return false;
        }
        // A four-byte payload carries the client's version, capped at ours; an empty one means
        // version 0. A client at version 9 with our maximum at 4 gets a version 4 block.
        const uint32_t version = payload.size() == 4 ? std::min(r.u32(), MAX_VERSION) : 0;
        QByteArray data;
        {
            std::lock_guard<std::mutex> lock(owner_->listMutex_);
            // An unknown index gets no reply but keeps the connection open.
            if (h.devId >= uint32_t(owner_->controllers_.size())) return true; // no such controller
            data = controllerData(owner_->controllers_[int(h.devId)], version);
        }
        send(c, packet(REQUEST_CONTROLLER_DATA, data, h.devId));
        return true;
    }
    case REQUEST_PROTOCOL_VERSION:
        // Stores the lower of the two versions for this connection; the reply always carries our
        // own maximum.
        c->version = std::min(r.u32(), MAX_VERSION);
        send(c, packet(REQUEST_PROTOCOL_VERSION, u32Payload(MAX_VERSION)));
        return true;
    case SET_CLIENT_NAME: {
        // Keeps at most MAX_NAME bytes and cuts at the first NUL, so "desk\0junk" becomes "desk".
        QByteArray name = payload.left(MAX_NAME);
        const int nul = name.indexOf('\0');
        if (nul >= 0) name.truncate(nul);
        const QString label = c->socket->peerAddress().toString() + ":" + QString::number(c->socket->peerPort());
        c->label = label + " (" + QString::fromUtf8(name).simplified() + ")";
        return true;
    }
    case REQUEST_PROFILE_LIST:
    case REQUEST_PLUGIN_LIST: // neither is kept here: an empty list, so a client does not wait
        send(c, packet(h.id, QByteArray::fromHex("060000000000")));
        return true;
    case UPDATE_LEDS: {
        QVector<Colour> colours;
        if (!parseUpdateLeds(payload, &colours, why)) return false;
        applyColours(c, h.devId, 0, colours, true);
        return true;
    }
    case UPDATE_ZONE_LEDS: {
        uint32_t zone = 0;
        QVector<Colour> colours;
        if (!parseUpdateZoneLeds(payload, &zone, &colours, why)) return false;
        int first = 0;
        {
            std::lock_guard<std::mutex> lock(owner_->listMutex_);
            if (h.devId >= uint32_t(owner_->controllers_.size())) return true;
            const Controller& ctl = owner_->controllers_[int(h.devId)];
            if (zone >= uint32_t(ctl.zones.size())) return true; // no such zone
            // The zone's first LED is the sum of the earlier zones' counts: with zones of 4, 6 and
            // 3 LEDs, zone 2 starts at LED 10.
            for (uint32_t z = 0; z < zone; ++z) first += int(ctl.zones[int(z)].ledsCount);
            const int zoneLeds = int(ctl.zones[int(zone)].ledsCount);
            if (colours.size() != zoneLeds && !c->countLogged) {
                c->countLogged = true;
                qWarning().noquote() << "sdk server: client" << c->label << "sent" << colours.size()
                                     << "colours for a zone of" << zoneLeds << "LEDs";
            }
            // Trimmed so extra colours cannot spill into the next zone; fewer leave the zone's
            // remaining LEDs as they were.
            if (colours.size() > zoneLeds) colours.resize(zoneLeds);
        }
        applyColours(c, h.devId, first, colours, false);
        return true;
    }
    case UPDATE_SINGLE_LED: {
        const int32_t led = r.i32();
        const QVector<Colour> one{r.colour()};
        // A negative index is ignored; one past the controller's count is dropped in applyColours.
        if (led < 0) return true;
        applyColours(c, h.devId, led, one, false);
        return true;
    }
    case RESIZE_ZONE:     // our zones have one size (min = max)
    case SET_CUSTOM_MODE: // "Direct" is our only mode and always active
        return true;
    case UPDATE_MODE:
    case SAVE_MODE: {
        const uint32_t dataSize = r.u32();
        r.i32(); // the mode index: only "Direct" exists
        // A data size of 0 passes; any other value must equal the whole payload length.
        if (r.failed() || (dataSize != 0 && dataSize != uint32_t(payload.size()))) {
            *why = QStringLiteral("data size %1 in %2 bytes").arg(dataSize).arg(payload.size());
            return false;
        }
        return true;
    }
    default: // unknown ids, and ids of later versions, are ignored
        return true;
    }
}

// With wholeCount false a short or long list is not logged here. Colours land at first onward and
// are clipped at the controller's count: with 10 LEDs, first 8 and 5 colours, n = min(2, 5) = 2
// and only LEDs 8 and 9 change.
void ServerCore::applyColours(Conn* c, uint32_t k, int first, const QVector<Colour>& colours, bool wholeCount) {
    int tag = -1, count = 0;
    QString name;
    {
        std::lock_guard<std::mutex> lock(owner_->listMutex_);
        if (k >= uint32_t(owner_->controllers_.size())) return; // no such controller
        Controller& ctl = owner_->controllers_[int(k)];
        count = ctl.ledCount();
        if (first >= count) return; // no such LED
        if (wholeCount && colours.size() != count && !c->countLogged) {
            c->countLogged = true;
            qWarning().noquote() << "sdk server: client" << c->label << "sent" << colours.size() << "colours for"
                                 << count << "LEDs of" << ctl.name;
        }
        const int n = std::min(count - first, colours.size());
        // The stored colours grow to the LED count so the copy below stays in bounds.
        if (ctl.colours.size() < count) ctl.colours.resize(count);
        std::copy(colours.begin(), colours.begin() + n, ctl.colours.begin() + first);
        scratch_ = ctl.colours;
        scratch_.resize(count);
        // A controller without a matching entry in tags_ reaches the sink with tag -1.
        tag = owner_->tags_.value(int(k), -1);
        // The name is copied under the lock only while the drop message is still to be logged.
        if (!c->dropLogged) name = ctl.name;
    }
    const SdkServer::Shown shown =
        owner_->sink_ ? owner_->sink_(tag, scratch_.constData(), count) : SdkServer::Shown::NotHere;
    if (shown == SdkServer::Shown::Yes) {
        owner_->shown_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    owner_->dropped_.fetch_add(1, std::memory_order_relaxed);
    if (!c->dropLogged) {
        c->dropLogged = true;
        if (shown == SdkServer::Shown::ShowPlays)
            qInfo().noquote() << "sdk server: the show plays; colours from client" << c->label << "are dropped";
        else
            qInfo().noquote() << "sdk server: colours from client" << c->label << "for" << name
                              << "cannot be shown outside the show";
    }
}

// ---- the owner -----------------------------------------------------------------------------

SdkServer::SdkServer(QObject* parent) : QObject(parent) {}

SdkServer::~SdkServer() {
    stop();
}

// A second call while running returns true without touching the running server.
bool SdkServer::start(const QHostAddress& address, quint16 port, QString* error) {
    if (core_) return true;
    auto core = std::make_unique<ServerCore>(this, address, port);
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("sdk server"));
    core->moveToThread(thread_.get());
    core_ = core.release();
    thread_->start();
    // Queued so listen() runs on the server thread, which owns the QTcpServer it creates.
    QMetaObject::invokeMethod(core_, "listen", Qt::QueuedConnection);
    while (!core_->listened.load(std::memory_order_acquire)) QThread::msleep(1);
    {
        std::lock_guard<std::mutex> lock(core_->resultMutex);
        port_ = core_->boundPort;
        // A bound port of 0 means listen() failed.
        if (port_ == 0 && error) *error = core_->error;
    }
    if (port_ == 0) {
        qWarning().noquote() << "sdk server: cannot listen on" << address.toString() + ":" + QString::number(port)
                             << "-" << core_->error;
        // Tears down the thread just started, so a failed start leaves nothing running.
        stop();
        return false;
    }
    return true;
}

void SdkServer::stop() {
    if (!core_) return;
    stopCoreThread(core_, thread_, "SdkServer: the server thread");
    // Reset so port() reads 0 once stopped.
    port_ = 0;
}

void SdkServer::setControllers(const QVector<Controller>& controllers, const QVector<int>& tags) {
    {
        std::lock_guard<std::mutex> lock(listMutex_);
        controllers_ = controllers;
        // tags is indexed like controllers; applyColours looks up tag k for controller k.
        tags_ = tags;
    }
    // Only the notice goes to the server thread; clients then ask for the new list themselves.
    if (core_) QMetaObject::invokeMethod(core_, "listChanged", Qt::QueuedConnection);
}

} // namespace lw::sdk

#include "sdkserver.moc"
