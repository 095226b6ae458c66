/*
 * Keeps, for each family and box slot and for the keyboard, a mutex that guards the handle, plus
 * atomic stale, open and connected flags readable without it. Output wraps a unique_lock on a
 * slot's mutex: senders take it without waiting, the GUI thread through waitFor with a bounded
 * retry loop. replaceIn swaps a handle under the lock and hands the old one back, so it is
 * destroyed after the lock is released. closeAll does the same for every slot under one shared
 * deadline, and setTransport uses its result to decide whether the old transport must stay in
 * retired_.
 */
#include "devices/deviceregistry.h"

#include "devices/reports.h"

#include <QDebug>

#include <chrono>
#include <thread>

namespace lw {

DeviceRegistry::Output::Output(std::mutex& m, std::unique_ptr<DeviceHandle>* slot, bool wait)
    : Output(m, slot, wait, std::chrono::steady_clock::now() + std::chrono::milliseconds(OUTPUT_WAIT_MS)) {}

DeviceRegistry::Output::Output(std::mutex& m, std::unique_ptr<DeviceHandle>* slot, bool wait,
                               std::chrono::steady_clock::time_point deadline)
    : lock_(m, std::defer_lock), slot_(slot) {
    // One try comes first; a caller that passes wait=false stops there. Every failed path leaves
    // lock_ unowned, so locked() is false and handle() gives nullptr.
    if (lock_.try_lock() || !wait) return;
    // Tried again after short sleeps rather than with a timed lock: a sender holds the lock
    // for one frame at a time, and ThreadSanitizer sees every try (it cannot see timed locks).
    while (std::chrono::steady_clock::now() < deadline) {
        // With 100 ms and 200 µs between tries, that is about 500 tries at most.
        std::this_thread::sleep_for(std::chrono::microseconds(OUTPUT_RETRY_US));
        if (lock_.try_lock()) return;
    }
}

DeviceRegistry::Output DeviceRegistry::waitFor(Slot& slot, const char* what, int family, int box) {
    Output out(slot.lock, &slot.handle, true);
    if (!out.locked())
        qWarning() << what << "family" << family << "box" << box << "still busy after" << OUTPUT_WAIT_MS
                   << "ms: left alone";
    return out;
}

DeviceRegistry::DeviceRegistry() {
    // Before C++20 a default-constructed std::atomic<bool> holds no defined value, so each flag is
    // set here.
    for (auto& c : connected_)
        c = false;
}

DeviceRegistry::~DeviceRegistry() {
    closeAll();
} // handles go before their transport

DeviceRegistry& DeviceRegistry::instance() {
    static DeviceRegistry* registry = new DeviceRegistry; // lives until the process ends
    return *registry;
}

DeviceTransport& DeviceRegistry::transport() {
    std::lock_guard<std::mutex> lock(transportLock_);
    if (!transport_) transport_ = makeSystemTransport();
    return *transport_;
}

DeviceTransport* DeviceRegistry::currentTransport() const {
    std::lock_guard<std::mutex> lock(transportLock_);
    return transport_.get();
}

void DeviceRegistry::setTransport(std::unique_ptr<DeviceTransport> transport) {
    // closeAll may wait up to OUTPUT_WAIT_MS, so it runs before transportLock_ is taken;
    // transport() callers on other threads do not wait behind it.
    const bool allClosed = closeAll();
    std::lock_guard<std::mutex> lock(transportLock_);
    // A handle that a stalled box kept open still belongs to the transport it came from,
    // which therefore stays until the registry goes.
    if (!allClosed && transport_) retired_.push_back(std::move(transport_));
    transport_ = std::move(transport);
    qDebug() << "DeviceRegistry::setTransport" << (transport_ ? transport_->name() : "none");
}

int DeviceRegistry::slotOf(int family, int box) {
    if (family < 0 || family >= CONTROLLER_FAMILIES || box < 0 || box >= BOX_NUMBERS) return -1;
    // Slots run family by family: with 16 box numbers, family 2 box 3 is slot 35. closeAll turns a
    // slot back with / and %.
    return family * BOX_NUMBERS + box;
}

bool DeviceRegistry::connected(int family, int box) const {
    const int s = slotOf(family, box);
    // The acquire load pairs with the release store in setConnected.
    return s >= 0 && connected_[s].load(std::memory_order_acquire);
}

void DeviceRegistry::setConnected(int family, int box, bool on) {
    const int s = slotOf(family, box);
    if (s >= 0) connected_[s].store(on, std::memory_order_release);
}

DeviceRegistry::Output DeviceRegistry::output(int family, int box) {
    const int s = slotOf(family, box);
    if (s < 0) return Output();
    return waitFor(slots_[s], "output:", family, box);
}

DeviceRegistry::Output DeviceRegistry::tryOutput(int family, int box, bool countSkip) {
    const int s = slotOf(family, box);
    if (s < 0) return Output();
    Output out(slots_[s].lock, &slots_[s].handle, false);
    // Only a frame that actually found the box busy is counted; an out-of-range slot returns
    // before this point.
    if (!out.locked() && countSkip) framesSkipped.fetch_add(1, std::memory_order_relaxed);
    return out;
}

DeviceRegistry::Output DeviceRegistry::keyboardOutput() {
    return waitFor(keyboard_, "output: keyboard", -1, -1);
}

DeviceRegistry::Output DeviceRegistry::tryKeyboardOutput(bool countSkip) {
    Output out(keyboard_.lock, &keyboard_.handle, false);
    if (!out.locked() && countSkip) framesSkipped.fetch_add(1, std::memory_order_relaxed);
    return out;
}

std::unique_ptr<DeviceHandle> DeviceRegistry::replaceIn(Slot& slot, std::unique_ptr<DeviceHandle> handle,
                                                        bool* stored, int family, int box) {
    Output out = waitFor(slot, "replace handle:", family, box);
    // The swap and both flags change under the lock, so open always matches the handle. On a
    // timeout the given handle comes back unchanged and the stale mark stays as it was.
    if (stored) *stored = out.locked();
    if (out.locked()) {
        slot.handle.swap(handle);
        slot.stale.store(false, std::memory_order_release);
        slot.open.store(slot.handle != nullptr, std::memory_order_release);
    }
    return handle;
}

std::unique_ptr<DeviceHandle>
DeviceRegistry::replaceHandle(int family, int box, std::unique_ptr<DeviceHandle> handle, bool* stored) {
    const int s = slotOf(family, box);
    if (s < 0) {
        // An out-of-range slot waits for nothing and hands the handle straight back.
        if (stored) *stored = false;
        return handle;
    }
    return replaceIn(slots_[s], std::move(handle), stored, family, box);
}

std::unique_ptr<DeviceHandle> DeviceRegistry::replaceKeyboard(std::unique_ptr<DeviceHandle> handle,
                                                              bool* stored) {
    return replaceIn(keyboard_, std::move(handle), stored, -1, -1);
}

bool DeviceRegistry::hasHandle(int family, int box) const {
    const int s = slotOf(family, box);
    return s >= 0 && slots_[s].open.load(std::memory_order_acquire);
}

bool DeviceRegistry::hasKeyboardHandle() const {
    return keyboard_.open.load(std::memory_order_acquire);
}

void DeviceRegistry::markStale(int family, int box) {
    const int s = slotOf(family, box);
    if (s >= 0) slots_[s].stale.store(true, std::memory_order_release);
}

void DeviceRegistry::markBoxStale(int box) {
    for (int f = 0; f < CONTROLLER_FAMILIES; ++f)
        markStale(f, box);
}

void DeviceRegistry::markKeyboardStale() {
    keyboard_.stale.store(true, std::memory_order_release);
}

bool DeviceRegistry::stale(int family, int box) const {
    const int s = slotOf(family, box);
    // Out of range counts as stale, so a caller treats it as needing a new open.
    return s < 0 || slots_[s].stale.load(std::memory_order_acquire);
}

bool DeviceRegistry::keyboardStale() const {
    return keyboard_.stale.load(std::memory_order_acquire);
}

QStringList DeviceRegistry::notPermitted() const {
    std::lock_guard<std::mutex> lock(listLock_);
    return notPermitted_;
}

void DeviceRegistry::clearNotPermitted() {
    std::lock_guard<std::mutex> lock(listLock_);
    notPermitted_.clear();
}

void DeviceRegistry::addNotPermitted(const QString& line) {
    std::lock_guard<std::mutex> lock(listLock_);
    // Each line is kept once, however many discoveries report it.
    if (!notPermitted_.contains(line)) notPermitted_.append(line);
}

bool DeviceRegistry::closeAll() {
    // One bound for all boxes together: the GUI thread waits at most OUTPUT_WAIT_MS however
    // many boxes are stalled. A box still busy then keeps its handle, marked stale, for the
    // next discovery to replace; its flag is cleared now, so no new frame goes to it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(OUTPUT_WAIT_MS);
    // The deadline is shared, so later boxes get only what time remains. After one stalled box
    // uses the full 100 ms, every later busy box gets a single try.
    bool allClosed = true;
    auto close = [&](Slot& slot, int family, int box) {
        // old is declared before out, so out is destroyed first and releases the lock before old
        // closes the handle.
        std::unique_ptr<DeviceHandle> old; // closed after the lock is released
        Output out(slot.lock, &slot.handle, true, deadline);
        if (!out.locked()) {
            slot.stale.store(true, std::memory_order_release);
            allClosed = false;
            qWarning() << "closeAll: family" << family << "box" << box << "still busy after" << OUTPUT_WAIT_MS
                       << "ms: its handle stays until the next discovery";
            return;
        }
        old.swap(slot.handle);
        slot.open.store(false, std::memory_order_release);
        slot.stale.store(false, std::memory_order_release);
    };
    for (int s = 0; s < SLOTS; ++s) {
        // The flag is cleared before the lock is tried, so senders stop new frames even to a box
        // that stays busy.
        connected_[s] = false;
        close(slots_[s], s / BOX_NUMBERS, s % BOX_NUMBERS);
    }
    keyboardPresent = false;
    close(keyboard_, -1, -1);
    return allClosed;
}

} // namespace lw
