#pragma once
// Helpers of the device tests: a handle that records what is sent through it, and a small
// fixture with a model, a registry and one sender of its own.
#include "devices/deviceregistry.h"
#include "devices/sendcmdthread.h"
#include "core/lightproject.h"
#include "core/latch.h"
#include "core/previewbuffer.h"

#include <QByteArray>
#include <QList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace lwtest {

// Every operation as bytes: 'W' + report, 'R' + one byte (the length asked), 'C' + the
// 8 setup bytes + data, 'I' + endpoint + data.
class RecordingHandle : public lw::DeviceHandle {
public:
    struct Log {
        std::mutex lock;
        QList<QByteArray> ops;
        int readResult = 64;
        bool closed = false;
        QList<QByteArray> take() {
            std::lock_guard<std::mutex> g(lock);
            QList<QByteArray> out;
            out.swap(ops);
            return out;
        }
    };
    explicit RecordingHandle(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    ~RecordingHandle() override {
        std::lock_guard<std::mutex> g(log_->lock);
        log_->closed = true;
    }
    int write(const uint8_t* data, size_t length) override {
        add('W', data, length);
        return int(length);
    }
    int read(uint8_t* data, size_t length, int) override {
        std::lock_guard<std::mutex> g(log_->lock);
        log_->ops.append(QByteArray(1, 'R') + char(length));
        if (log_->readResult > 0)
            std::fill(data, data + std::min<size_t>(length, size_t(log_->readResult)), 0);
        return log_->readResult;
    }
    int controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                        uint16_t length, unsigned) override {
        const uint8_t setup[8] = {
            requestType,         request,         uint8_t(value),      uint8_t(value >> 8), uint8_t(index),
            uint8_t(index >> 8), uint8_t(length), uint8_t(length >> 8)};
        QByteArray op(1, 'C');
        op.append(reinterpret_cast<const char*>(setup), 8);
        op.append(reinterpret_cast<const char*>(data), length);
        std::lock_guard<std::mutex> g(log_->lock);
        log_->ops.append(op);
        return length;
    }
    int interruptOut(uint8_t endpoint, uint8_t* data, int length, unsigned) override {
        QByteArray op(1, 'I');
        op.append(char(endpoint));
        op.append(reinterpret_cast<const char*>(data), length);
        std::lock_guard<std::mutex> g(log_->lock);
        log_->ops.append(op);
        return length;
    }

private:
    void add(char kind, const uint8_t* data, size_t length) {
        QByteArray op(1, kind);
        op.append(reinterpret_cast<const char*>(data), int(length));
        std::lock_guard<std::mutex> g(log_->lock);
        log_->ops.append(op);
    }
    std::shared_ptr<Log> log_;
};

// A box that stalls inside its first write until released (or for 5 s at most), as a box
// that stops taking reports does inside hid_write.
struct Stall {
    std::mutex lock;
    std::condition_variable changed;
    bool inWrite = false, released = false;
    int writes = 0;
    void waitUntilStalled() {
        std::unique_lock<std::mutex> g(lock);
        changed.wait(g, [this] { return inWrite; });
    }
    bool stalled() {
        std::lock_guard<std::mutex> g(lock);
        return inWrite;
    }
    void release() {
        std::lock_guard<std::mutex> g(lock);
        released = true;
        changed.notify_all();
    }
};
class StallingHandle : public lw::DeviceHandle {
public:
    explicit StallingHandle(std::shared_ptr<Stall> s) : s_(std::move(s)) {}
    int write(const uint8_t*, size_t length) override {
        std::unique_lock<std::mutex> g(s_->lock);
        ++s_->writes;
        s_->inWrite = true;
        s_->changed.notify_all();
        s_->changed.wait_for(g, std::chrono::seconds(5), [this] { return s_->released; });
        s_->inWrite = false;
        return int(length);
    }
    int read(uint8_t*, size_t, int) override { return 0; }

private:
    std::shared_ptr<Stall> s_;
};
// Starts a thread and returns once its event loop's dispatcher exists. The handshake through
// an atomic lets ThreadSanitizer see that the thread's wake-up descriptor was made before
// the first event is posted to it (Qt's own locks are invisible to the tool).
inline void startThread(QThread& thread) {
    std::atomic<bool> ready{false};
    QMetaObject::Connection c = QObject::connect(
        &thread, &QThread::started, &thread, [&ready] { ready.store(true, std::memory_order_release); },
        Qt::DirectConnection);
    thread.start();
    while (!ready.load(std::memory_order_acquire))
        std::this_thread::yield();
    QObject::disconnect(c);
}

// Ends the event loop of a sender's thread and returns once the thread has finished with its
// events, again with a handshake the tool can see (QThread::wait is built on Qt's own locks):
// the sender's last event opens a latch that this thread waits for before it tells the
// loop to end (an event still queued when the loop ends would never run).
inline void stopThread(QThread& thread, sendcmdthread& sender) {
    lw::Latch done;
    QMetaObject::invokeMethod(&sender, "markEnded", Qt::QueuedConnection, Q_ARG(void*, &done));
    while (!done.waitFor(1000)) {
    }
    thread.quit();
    thread.wait();
}

// What a sender published to a preview buffer for a row since this was last asked (each
// LED red | green << 8 | blue << 16), or an empty list when it published nothing.
inline QVector<uint32_t> takeShown(lw::PreviewBuffer& preview, int row) {
    uint32_t rgb[lw::MAX_LEDS];
    int count = 0;
    if (!preview.take(row, rgb, &count)) return {};
    return QVector<uint32_t>(rgb, rgb + count);
}

// A model, a registry, a preview buffer and the sender of one box, all private to the test.
struct SenderFixture {
    std::unique_ptr<lw::LightProject> project = std::make_unique<lw::LightProject>();
    lw::DeviceRegistry registry;
    lw::PreviewBuffer preview;
    sendcmdthread sender;
    explicit SenderFixture(int index) : sender(index) {
        sender.setProject(project.get());
        sender.setRegistry(&registry);
        sender.setPreview(&preview);
    }
    QVector<uint32_t> shown(int row) { return takeShown(preview, row); }
    // Puts a recording handle into a family's slot of a box and marks it connected.
    std::shared_ptr<RecordingHandle::Log> record(int family, int box, bool connected = true) {
        auto log = std::make_shared<RecordingHandle::Log>();
        registry.replaceHandle(family, box, std::make_unique<RecordingHandle>(log));
        registry.setConnected(family, box, connected);
        return log;
    }
    std::shared_ptr<RecordingHandle::Log> recordKeyboard() {
        auto log = std::make_shared<RecordingHandle::Log>();
        registry.replaceKeyboard(std::make_unique<RecordingHandle>(log));
        return log;
    }
    // One block on a row: pixels x1..x2, colours set per LED by the caller.
    void block(int row, int id, int x1, int x2, int motion = 0) {
        auto w = project->writeRow(row);
        w->b_x1[id] = x1;
        w->b_x2[id] = x2;
        w->block_motion[id] = uint8_t(motion);
        if (w->block_id <= id) w->block_id = id + 1;
    }
    void paint(int box, int port, int id, int led, int r, int g, int b, int row = 0) {
        project->set_block_led(r, g, b, led, id, box, port, row, 1);
    }
};

} // namespace lwtest
