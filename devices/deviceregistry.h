#pragma once
// The device registry: for every controller family 0..4 and box number 0..15 a connected
// flag and the open handle, plus the keyboard's handle.
//
// Threads and locks:
//  * Connected flags are atomics. Written by discovery on the GUI thread; read by the
//    senders (each on its own thread) and by select commands.
//  * Each handle has its own mutex, the box's output lock. Everything that touches a box's
//    handle holds it for the whole operation: a sender for all reports of a frame and the
//    read after them, a select command for its report(s) and read, discovery while it
//    replaces the handle and probes the box. So the reports of one frame are never split,
//    and a handle is never closed under a running transfer: the replaced handle is handed
//    back and closed after the lock is released.
//  * Senders only ever try the lock (tryOutput): while the GUI thread holds it for a select
//    report, or discovery is replacing the handle, the sender does not wait; it keeps that
//    frame and sends it once the box is free (devices/sendcmdthread.h). Frames that found
//    the box busy are counted.
//  * The GUI thread (select commands, discovery) waits for the lock at most OUTPUT_WAIT_MS:
//    a box stalled inside a transfer holds it for as long as the transfer lasts, and the
//    window must not freeze meanwhile. A wait that runs out gives an Output that is not
//    locked, and the caller leaves the box alone (logged).
//  * The transport is set before any discovery, on the GUI thread, and replaced only while
//    no discovery runs (the configuration page switches once its discovery worker is idle).
//    setTransport closes the handles first; one that a stalled box keeps open past the
//    bound stays, and so does the transport it belongs to (retired_, kept to the end). transport() may be called
//    from any thread; the first call makes the system transport.
//  * The list of devices found but not permitted is guarded by its own mutex.
//  * Stale marks are atomics: set by the hot-plug handler (GUI thread) when a box of that
//    number comes or goes, and by a sender whose transfer to the box failed; cleared when a
//    discovery stores a new handle. A rediscovery keeps the handle of a box that is open, not
//    marked stale and still listed by the transport, so such a box plays on meanwhile.
#include "devices/devicetransport.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace lw {

class DeviceRegistry {
public:
    DeviceRegistry();
    ~DeviceRegistry();
    DeviceRegistry(const DeviceRegistry&) = delete;
    DeviceRegistry& operator=(const DeviceRegistry&) = delete;

    // The process-wide registry: created on first use, never freed (sender threads run to
    // the end of the process).
    static DeviceRegistry& instance();

    // The transport that discovery opens devices with; the system transport unless one was
    // set. Setting one closes every open handle first.
    DeviceTransport& transport();
    void setTransport(std::unique_ptr<DeviceTransport> transport);
    // The transport in use, or nullptr before one is made; makes none.
    DeviceTransport* currentTransport() const;

    // Connected flags, families 0..4 and boxes 0..15; anything else reads false.
    bool connected(int family, int box) const;
    void setConnected(int family, int box, bool on);

    // The longest the GUI thread waits for a box's output lock.
    static constexpr int OUTPUT_WAIT_MS = 100;
    static constexpr int OUTPUT_RETRY_US = 200; // between two tries meanwhile

    // Exclusive use of one handle while the object lives.
    class Output {
    public:
        Output() = default;
        Output(Output&&) = default;
        Output& operator=(Output&&) = default;
        bool locked() const { return lock_.owns_lock(); }
        DeviceHandle* handle() const { return locked() ? slot_->get() : nullptr; }

    private:
        friend class DeviceRegistry;
        Output(std::mutex& m, std::unique_ptr<DeviceHandle>* slot, bool wait);
        Output(std::mutex& m, std::unique_ptr<DeviceHandle>* slot, bool wait,
               std::chrono::steady_clock::time_point deadline);
        std::unique_lock<std::mutex> lock_;
        std::unique_ptr<DeviceHandle>* slot_ = nullptr;
    };
    // Waits for the lock at most OUTPUT_WAIT_MS (GUI thread: select commands, discovery);
    // !locked() when the box stayed busy (logged) or out of range.
    Output output(int family, int box);
    // Never waits; !locked() when busy or out of range. Counts a skipped frame when busy
    // (unless countSkip is false: a sender looking again for a frame it kept).
    Output tryOutput(int family, int box, bool countSkip = true);
    Output keyboardOutput();
    Output tryKeyboardOutput(bool countSkip = true);

    // Stores a new handle (or none) under the output lock and returns the previous one, for
    // the caller to close once the lock is released. Waits for the lock at most
    // OUTPUT_WAIT_MS; when the box stays busy nothing is stored, *stored is false and the
    // handle given is handed back.
    std::unique_ptr<DeviceHandle> replaceHandle(int family, int box, std::unique_ptr<DeviceHandle> handle,
                                                bool* stored = nullptr);
    std::unique_ptr<DeviceHandle> replaceKeyboard(std::unique_ptr<DeviceHandle> handle,
                                                  bool* stored = nullptr);
    // Whether a handle is held; never waits for the box's lock.
    bool hasHandle(int family, int box) const;
    bool hasKeyboardHandle() const;

    // The handle may no longer reach its device: the next discovery opens it anew.
    void markStale(int family, int box);
    void markBoxStale(int box); // every family's box of that number
    void markKeyboardStale();
    bool stale(int family, int box) const; // true out of range
    bool keyboardStale() const;

    std::atomic<bool> keyboardPresent{false};

    // Devices present but not permitted to this user, as "vvvv:pppp where" lines, collected
    // by the last discovery for the configuration page.
    QStringList notPermitted() const;
    void clearNotPermitted();
    void addNotPermitted(const QString& line);

    // Counters for tests and benchmarks.
    std::atomic<long> framesSkipped{0};

    // Clears every flag and closes every handle, waiting at most OUTPUT_WAIT_MS in all for
    // boxes busy in a transfer. Such a box keeps its handle, marked stale, for the next
    // discovery to replace (logged); false when one did.
    bool closeAll();

private:
    static constexpr int SLOTS = 5 * 16;
    static int slotOf(int family, int box); // -1 when out of range
    struct Slot {
        std::mutex lock;
        std::unique_ptr<DeviceHandle> handle;
        std::atomic<bool> stale{false};
        std::atomic<bool> open{false}; // handle != nullptr, readable without the lock
    };
    static Output waitFor(Slot& slot, const char* what, int family, int box);
    static std::unique_ptr<DeviceHandle> replaceIn(Slot& slot, std::unique_ptr<DeviceHandle> handle,
                                                   bool* stored, int family, int box);
    mutable std::mutex transportLock_; // the pointer only: made on first use from any thread
    std::unique_ptr<DeviceTransport> transport_;
    // Transports replaced while a stalled box still held one of their handles.
    std::vector<std::unique_ptr<DeviceTransport>> retired_;
    Slot slots_[SLOTS];
    Slot keyboard_;
    std::atomic<bool> connected_[SLOTS];
    mutable std::mutex listLock_;
    QStringList notPermitted_;
};

} // namespace lw
