/*
 * Runs a lighting client on its own thread that connects to each configured server, settles the
 * version, reads the controller list and then sends per-LED colours. Other threads write colours
 * into per-server slots under slotMutex_ through setColours. They then either ring the doorbell or
 * set changed_ for wake() to ring later, and the core's flush copies dirty slots out and sends
 * UpdateLEDs packets. Each connection moves Connecting, Version, Count, Data, Ready; any failure
 * drops it to Idle and retries after a doubling back-off. Lists and readiness are published under
 * listMutex_ for controllers(), ready() and version().
 */
#include "sdk/sdkclient.h"

#include "core/latch.h"
#include "sdk/corethread.h"

#include "platform/doorbell.h"
#include "platform/realtime.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace lw::sdk {

namespace {
// Fills fresh slots; a wire colour's fourth byte is 0, so no such colour equals this and the first
// setColours always counts as a change.
constexpr Colour NOT_SENT = 0xFF000000u;
}

// Comma-separated host or host:port items, split at the last colon: "a, b:7000" gives a at
// Endpoint's default port and b at 7000. "[::1]:6742" gives host "[::1]". On a false return, out
// may already hold the earlier items.
bool parseEndpoints(const QString& spec, QVector<Endpoint>* out, QString* error) {
    out->clear();
    for (const QString& raw : spec.split(',', Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        Endpoint e;
        const int colon = item.lastIndexOf(':');
        e.host = colon < 0 ? item : item.left(colon);
        if (colon >= 0) {
            bool ok = false;
            const int port = item.mid(colon + 1).toInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                *error = QStringLiteral("\"%1\": the port is not a number from 1 to 65535").arg(item);
                return false;
            }
            e.port = quint16(port);
        }
        // Letters, digits, dot, hyphen, brackets and colon only; a space or slash rejects the
        // item.
        if (e.host.isEmpty() || e.host.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9.\\-\\[\\]:]")))) {
            *error = QStringLiteral("\"%1\": not a host name or address").arg(item);
            return false;
        }
        out->append(e);
    }
    return true;
}

// The part of the client that lives on its thread: one connection per server.
class ClientCore : public QObject {
    Q_OBJECT
public:
    // Only the Conn records are built here; sockets and timers are made in begin, on the client
    // thread after moveToThread, so they belong to that thread.
    ClientCore(SdkClient* owner, const QVector<Endpoint>& servers) : owner_(owner), bell_(new Doorbell(this)) {
        connect(bell_, &Doorbell::rung, this, &ClientCore::flush);
        for (int i = 0; i < servers.size(); ++i) {
            auto c = std::make_unique<Conn>();
            c->index = i;
            c->endpoint = servers[i];
            conns_.push_back(std::move(c));
        }
    }
    Latch shutDown; // opened by the last event the core takes
    // Any thread: wakes the client's thread to send what changed (once however many rings).
    void ring() { bell_->ring(); }
    long wakes() const { return bell_->wakes(); }

public slots:
    void begin();
    void shutdown();
    void flush(); // sends every slot that changed

private:
    // The handshake order: Connecting, then Version, Count and Data, then Ready. Idle means
    // waiting out the back-off.
    enum class State { Idle, Connecting, Version, Count, Data, Ready };
    struct Conn {
        int index = 0;
        Endpoint endpoint;
        QTcpSocket* socket = nullptr;
        QTimer* timer = nullptr;     // reconnects, and waits for answers
        PacketReader reader;
        State state = State::Idle;
        uint32_t version = 0;
        uint32_t count = 0;
        QVector<Controller> list;
        // Doubled after each failure up to MAX_BACKOFF_S, and reset to 1 once a list has been
        // read.
        int backoff = 1; // seconds before the next attempt
        // 0 means never sent; keepAlive skips those controllers.
        std::vector<qint64> lastSent; // ms on keepAlive_, per controller
    };
    void connectTo(Conn* c);
    void onConnected(Conn* c);
    void onData(Conn* c);
    void onTimeout(Conn* c);
    void fail(Conn* c, const QString& why);
    void handle(Conn* c, const Header& h, const QByteArray& payload);
    void requestCount(Conn* c);
    void requestData(Conn* c, uint32_t i);
    void listRead(Conn* c);
    void publish(Conn* c, bool ready);
    void keepAlive();
    void send(Conn* c, int index, const Colour* rgb, int n);

    SdkClient* owner_;
    Doorbell* bell_; // a child: it moves to the client's thread along with the core
    std::vector<std::unique_ptr<Conn>> conns_;
    QTimer* keepAliveTimer_ = nullptr;
    QElapsedTimer clock_;
    QByteArray packet_; // one UpdateLEDs, grown once
    // Grown in listRead to the largest ledCount of any list, so flush and keepAlive copy colours
    // without allocating.
    std::vector<Colour> scratch_;
    struct Sent {
        int index;
        Colour rgb0;
    };
    std::vector<Sent> sentNow_; // the packets of one flush, for the sent hook (capacity kept)
};

// Reached through a queued call, so it runs on the client thread. The keep-alive timer ticks at a
// quarter of KEEP_ALIVE_MS, so an idle controller is resent at most a quarter period late.
void ClientCore::begin() {
    clock_.start();
    // It hands each frame's colours to the servers: a playback thread like the boxes' senders.
    requestRealtimeForCurrentThread("network lighting");
    keepAliveTimer_ = new QTimer(this);
    keepAliveTimer_->setInterval(SdkClient::KEEP_ALIVE_MS / 4);
    connect(keepAliveTimer_, &QTimer::timeout, this, &ClientCore::keepAlive);
    keepAliveTimer_->start();
    for (auto& c : conns_) {
        Conn* conn = c.get();
        conn->timer = new QTimer(this);
        conn->timer->setSingleShot(true);
        conn->timer->setTimerType(Qt::PreciseTimer); // a coarse timer may end the 1 s wait early
        connect(conn->timer, &QTimer::timeout, this, [this, conn] { onTimeout(conn); });
        connectTo(conn);
    }
}

void ClientCore::shutdown() {
    for (auto& c : conns_) {
        if (c->socket) {
            // Signals are cut first so that abort's disconnected or error signals cannot reach
            // fail and restart a timer during shutdown.
            c->socket->disconnect(this);
            c->socket->abort();
            delete c->socket;
            c->socket = nullptr;
        }
        delete c->timer;
        c->timer = nullptr;
    }
    delete keepAliveTimer_;
    keepAliveTimer_ = nullptr;
    shutDown.open();
}

void ClientCore::connectTo(Conn* c) {
    // Cleared so that bytes left over from the previous connection cannot prefix the new stream.
    c->reader.clear();
    c->socket = new QTcpSocket(this);
    c->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(c->socket, &QTcpSocket::connected, this, [this, c] { onConnected(c); });
    connect(c->socket, &QTcpSocket::readyRead, this, [this, c] { onData(c); });
    connect(c->socket, &QTcpSocket::disconnected, this, [this, c] { fail(c, QStringLiteral("the server closed")); });
    connect(c->socket, &QAbstractSocket::errorOccurred, this, [this, c](QAbstractSocket::SocketError) {
        if (c->socket) fail(c, c->socket->errorString());
    });
    c->state = State::Connecting;
    // Bounds the connect attempt; onTimeout in Connecting turns this into a failure.
    c->timer->start(SdkClient::REQUEST_TIMEOUT_MS);
    c->socket->connectToHost(c->endpoint.host, c->endpoint.port);
}

void ClientCore::onConnected(Conn* c) {
    c->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    owner_->connects_.fetch_add(1, std::memory_order_relaxed);
    c->state = State::Version;
    c->socket->write(packet(REQUEST_PROTOCOL_VERSION, u32Payload(MAX_VERSION)));
    // If no answer arrives in time, onTimeout treats the server as version 0 and goes on without
    // one.
    c->timer->start(SdkClient::VERSION_TIMEOUT_MS);
}

void ClientCore::onTimeout(Conn* c) {
    switch (c->state) {
    case State::Idle: // the back-off ran out
        connectTo(c);
        break;
    case State::Version: // no answer: a server of version 0
        c->version = 0;
        // A version-0 server still receives the client name before the count request.
        c->socket->write(packet(SET_CLIENT_NAME, clientNamePayload(owner_->name_)));
        requestCount(c);
        break;
    case State::Connecting:
    case State::Count:
    case State::Data:
        fail(c, QStringLiteral("no answer within %1 ms").arg(SdkClient::REQUEST_TIMEOUT_MS));
        break;
    case State::Ready:
        break;
    }
}

void ClientCore::fail(Conn* c, const QString& why) {
    // A second call for the same drop returns here, so a disconnected signal followed by an error
    // logs and counts once.
    if (!c->socket) return;
    const bool wasReady = c->state == State::Ready;
    qWarning().noquote() << "sdk client:" << c->endpoint.host + ":" + QString::number(c->endpoint.port) << "-" << why
                         << "- trying again in" << c->backoff << "s";
    owner_->failures_.fetch_add(1, std::memory_order_relaxed);
    QTcpSocket* s = c->socket;
    c->socket = nullptr;
    s->disconnect(this);
    s->abort();
    // Deferred deletion, since fail is often reached from inside one of this socket's own signals.
    s->deleteLater();
    c->reader.clear();
    c->state = State::Idle;
    c->list.clear();
    // Retry delays grow 1 s, 2 s, 4 s and so on, capped at MAX_BACKOFF_S.
    c->timer->start(c->backoff * 1000);
    c->backoff = std::min(c->backoff * 2, SdkClient::MAX_BACKOFF_S);
    // Only a published list needs withdrawing; before Ready nothing is visible to the owner.
    if (wasReady) publish(c, false);
}

void ClientCore::onData(Conn* c) {
    if (!c->socket) return;
    c->reader.feed(c->socket->readAll());
    Header h;
    QByteArray payload;
    for (;;) {
        const PacketReader::Result r = c->reader.next(&h, &payload);
        if (r == PacketReader::Result::NeedMore) return;
        if (r == PacketReader::Result::Error) {
            fail(c, c->reader.error());
            return;
        }
        handle(c, h, payload);
        // handle may have failed the connection, leaving the rest of the buffer unread.
        if (!c->socket) return;
    }
}

void ClientCore::requestCount(Conn* c) {
    c->state = State::Count;
    c->list.clear();
    c->socket->write(packet(REQUEST_CONTROLLER_COUNT));
    c->timer->start(SdkClient::REQUEST_TIMEOUT_MS);
}

void ClientCore::requestData(Conn* c, uint32_t i) {
    c->state = State::Data;
    // The header's device id carries the controller index; version 0 sends an empty payload and
    // later versions send the settled version.
    c->socket->write(packet(REQUEST_CONTROLLER_DATA, c->version == 0 ? QByteArray() : u32Payload(c->version), i));
    c->timer->start(SdkClient::REQUEST_TIMEOUT_MS);
}

void ClientCore::handle(Conn* c, const Header& h, const QByteArray& payload) {
    switch (h.id) {
    case REQUEST_PROTOCOL_VERSION:
        // A reply after the version timeout is ignored: the connection stays at version 0.
        if (c->state != State::Version) return; // late: the connection stays at version 0
        if (payload.size() != 4) return fail(c, QStringLiteral("a version answer of %1 bytes").arg(payload.size()));
        // A server answering 5 is spoken to at 4.
        c->version = std::min(Reader(payload.constData(), 4).u32(), MAX_VERSION);
        c->socket->write(packet(SET_CLIENT_NAME, clientNamePayload(owner_->name_)));
        requestCount(c);
        return;
    case REQUEST_CONTROLLER_COUNT: {
        if (c->state != State::Count) return;
        if (payload.size() != 4) return fail(c, QStringLiteral("a count answer of %1 bytes").arg(payload.size()));
        c->count = Reader(payload.constData(), 4).u32();
        if (c->count > uint32_t(SdkClient::MAX_CONTROLLERS)) {
            qWarning().noquote() << "sdk client:" << c->endpoint.host << "offers" << c->count << "controllers; the first"
                                 << SdkClient::MAX_CONTROLLERS << "are used";
            c->count = SdkClient::MAX_CONTROLLERS;
        }
        // A server with no controllers goes straight to Ready with an empty list.
        if (c->count == 0) return listRead(c);
        requestData(c, 0);
        return;
    }
    case REQUEST_CONTROLLER_DATA: {
        // Requests go one at a time, so the list's size is the index awaited; an answer with any
        // other device id is dropped.
        if (c->state != State::Data || h.devId != uint32_t(c->list.size())) return; // stale
        Controller ctl;
        QString error;
        int trailing = 0;
        if (!parseControllerData(payload, c->version, &ctl, &error, &trailing))
            return fail(c, QStringLiteral("controller %1: %2").arg(h.devId).arg(error));
        if (trailing > 0)
            qInfo().noquote() << "sdk client: controller" << h.devId << "of" << c->endpoint.host << "has" << trailing
                              << "bytes more than its version holds";
        c->list.append(ctl);
        if (uint32_t(c->list.size()) < c->count) return requestData(c, uint32_t(c->list.size()));
        return listRead(c);
    }
    case DEVICE_LIST_UPDATED: // the indexes are stale: read the list again
        if (c->state == State::Ready) publish(c, false);
        // In Version or Idle there is no list to refresh, and the handshake reads one anyway.
        if (c->state == State::Ready || c->state == State::Count || c->state == State::Data) requestCount(c);
        return;
    default: // anything else is not ours to answer
        return;
    }
}

void ClientCore::listRead(Conn* c) {
    // Stopped so that Ready never times out; the same timer only serves reconnects from here on.
    c->timer->stop();
    c->state = State::Ready;
    c->backoff = 1;
    c->lastSent.assign(size_t(c->list.size()), 0);
    size_t most = 0;
    for (const Controller& ctl : c->list) most = std::max(most, size_t(ctl.ledCount()));
    if (scratch_.size() < most) scratch_.resize(most);
    qInfo().noquote() << "sdk client:" << c->endpoint.host + ":" + QString::number(c->endpoint.port) << "offers"
                      << c->list.size() << "controllers at version" << c->version;
    publish(c, true);
}

void ClientCore::publish(Conn* c, bool ready) {
    {
        // Slots are reset under slotMutex_ and the list under listMutex_ separately, and the two
        // locks are never held together.
        std::lock_guard<std::mutex> lock(owner_->slotMutex_);
        auto& colourSlots = owner_->servers_[size_t(c->index)].colourSlots;
        colourSlots.clear();
        if (ready)
            for (const Controller& ctl : c->list) // no colour equals NOT_SENT: the first call is sent
                colourSlots.push_back({std::vector<Colour>(size_t(ctl.ledCount()), NOT_SENT), false});
    }
    {
        std::lock_guard<std::mutex> lock(owner_->listMutex_);
        SdkClient::ServerState& s = owner_->servers_[size_t(c->index)];
        s.list = ready ? c->list : QVector<Controller>();
        s.ready = ready;
        s.version = c->version;
    }
    emit owner_->controllersChanged();
}

void ClientCore::send(Conn* c, int index, const Colour* rgb, int n) {
    if (!c->socket || c->state != State::Ready) return;
    // A dropped frame is not retried: flush has already cleared the slot's dirty flag, so it waits
    // for the next change or keep-alive.
    if (c->socket->bytesToWrite() > SdkClient::MAX_PENDING_WRITE) { // the server does not keep up
        owner_->dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const int bytes = writeUpdateLeds(packet_, uint32_t(index), rgb, n);
    c->socket->write(packet_.constData(), bytes);
    c->lastSent[size_t(index)] = clock_.elapsed();
    owner_->sent_.fetch_add(1, std::memory_order_relaxed);
    // The capacity reserved in flush bounds this, so recording never allocates; rgb0 is 0 for an
    // empty packet.
    if (owner_->sentHook_ && sentNow_.size() < sentNow_.capacity()) sentNow_.push_back({index, n > 0 ? rgb[0] : 0});
}

// For each ready connection, copies every dirty slot into scratch_ under the lock and sends it
// outside the lock.
void ClientCore::flush() {
    if (owner_->sentHook_ && sentNow_.capacity() == 0) sentNow_.reserve(SdkClient::MAX_CONTROLLERS);
    for (auto& conn : conns_) {
        Conn* c = conn.get();
        if (c->state != State::Ready) continue;
        sentNow_.clear();
        for (int k = 0; k < c->list.size(); ++k) {
            int n = 0;
            {
                std::lock_guard<std::mutex> lock(owner_->slotMutex_);
                auto& colourSlots = owner_->servers_[size_t(c->index)].colourSlots;
                // Continuing leaves the block, which releases the lock.
                if (size_t(k) >= colourSlots.size() || !colourSlots[size_t(k)].dirty) continue;
                SdkClient::Slot& slot = colourSlots[size_t(k)];
                // Limited by scratch_, which listRead sized for the largest controller.
                n = int(std::min(slot.colours.size(), scratch_.size()));
                std::copy(slot.colours.begin(), slot.colours.begin() + n, scratch_.begin());
                slot.dirty = false;
            }
            send(c, k, scratch_.data(), n);
        }
        // The wake's packets go to the system now, together, rather than on the event loop's
        // next turn.
        if (c->socket->bytesToWrite() > 0) c->socket->flush();
        // The hook runs after the flush with the server index, the controller index and the first
        // colour sent.
        for (const Sent& sent : sentNow_) owner_->sentHook_(owner_->sentContext_, c->index, sent.index, sent.rgb0);
    }
}

// Resends a slot's current colours, dirty or not, to each controller of a ready connection whose
// last packet is at least KEEP_ALIVE_MS old. Controllers never sent are skipped.
void ClientCore::keepAlive() {
    const qint64 now = clock_.elapsed();
    for (auto& conn : conns_) {
        Conn* c = conn.get();
        if (c->state != State::Ready) continue;
        for (int k = 0; k < c->list.size(); ++k) {
            if (now - c->lastSent[size_t(k)] < SdkClient::KEEP_ALIVE_MS || c->lastSent[size_t(k)] == 0) continue;
            int n = 0;
            {
                std::lock_guard<std::mutex> lock(owner_->slotMutex_);
                auto& colourSlots = owner_->servers_[size_t(c->index)].colourSlots;
                if (size_t(k) >= colourSlots.size()) continue;
                n = int(std::min(colourSlots[size_t(k)].colours.size(), scratch_.size()));
                std::copy(colourSlots[size_t(k)].colours.begin(), colourSlots[size_t(k)].colours.begin() + n, scratch_.begin());
            }
            send(c, k, scratch_.data(), n);
        }
    }
}

// ---- the owner -----------------------------------------------------------------------------

SdkClient::SdkClient(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

SdkClient::~SdkClient() {
    stop();
}

void SdkClient::start(const QVector<Endpoint>& servers) {
    // A second start while running does nothing.
    if (core_) return;
    // Sized before the thread starts, so the core's server indexes always have a state.
    servers_.assign(size_t(servers.size()), ServerState());
    auto core = std::make_unique<ClientCore>(this, servers);
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("sdk client"));
    core->moveToThread(thread_.get());
    core_ = core.release();
    thread_->start();
    QMetaObject::invokeMethod(core_, "begin", Qt::QueuedConnection);
}

void SdkClient::stop() {
    stopCoreThread(core_, thread_, "SdkClient: the client thread");
}

// Flattens every ready server's list, tagging each controller with its server index and its index
// there.
QVector<SdkClient::Remote> SdkClient::controllers() const {
    QVector<Remote> out;
    std::lock_guard<std::mutex> lock(listMutex_);
    for (size_t s = 0; s < servers_.size(); ++s) {
        if (!servers_[s].ready) continue;
        for (int i = 0; i < servers_[s].list.size(); ++i)
            out.append(Remote{int(s), i, servers_[s].version, servers_[s].list[i]});
    }
    return out;
}

bool SdkClient::ready(int server) const {
    std::lock_guard<std::mutex> lock(listMutex_);
    return server >= 0 && size_t(server) < servers_.size() && servers_[size_t(server)].ready;
}

uint32_t SdkClient::version(int server) const {
    std::lock_guard<std::mutex> lock(listMutex_);
    return server >= 0 && size_t(server) < servers_.size() ? servers_[size_t(server)].version : 0;
}

// Returns false for an unknown server or index, including before a server's list is ready, since
// its slots are then empty. Only the overlap of n and the slot is copied: 3 colours into a 10-LED
// slot change its first 3.
bool SdkClient::setColours(int server, int index, const Colour* rgb, int n, bool wake) {
    {
        std::lock_guard<std::mutex> lock(slotMutex_);
        if (server < 0 || size_t(server) >= servers_.size()) return false;
        auto& colourSlots = servers_[size_t(server)].colourSlots;
        if (index < 0 || size_t(index) >= colourSlots.size()) return false;
        Slot& slot = colourSlots[size_t(index)];
        const size_t count = std::min(slot.colours.size(), size_t(std::max(n, 0)));
        // Identical colours neither mark the slot dirty nor wake the core.
        if (std::equal(rgb, rgb + count, slot.colours.begin())) return true; // nothing changed
        std::copy(rgb, rgb + count, slot.colours.begin());
        slot.dirty = true;
    }
    if (wake && core_)
        core_->ring(); // no event posted, nothing allocated
    else
        changed_.store(true, std::memory_order_release);
    return true;
}

long SdkClient::wakes() const {
    return core_ ? core_->wakes() : 0;
}

void SdkClient::wake() {
    // The exchange clears the flag, so only the first wake after a change rings.
    if (changed_.exchange(false, std::memory_order_acq_rel) && core_) core_->ring();
}

} // namespace lw::sdk

#include "sdkclient.moc"
