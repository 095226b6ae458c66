#pragma once
// One command sender per box (index 0..19; 16 is the keyboard, 17 the memory modules).
// Each lives on a thread of its own and receives the playback engine's frame calls through
// its call ring and doorbell (below); it acts only when the box argument equals its index.
//
// Threads:
//  * The frame slots run on the sender's thread, one call at a time, when its doorbell is
//    answered (or directly, for a sender living on the caller's thread). They alone touch the
//    ramp state (output levels, steps, ramp blocks) and the report buffers below, which are
//    allocated with the object: a frame call allocates nothing.
//  * Select commands and discovery probes are called directly on the GUI thread. They build
//    their reports on the stack and touch only the device registry.
//  * Block colours are read through the model's box read lock, one block at a time, and
//    copied out before any report is written; block positions through the row read lock.
//    The two locks are never held together.
//  * All output to a box goes through the registry's output lock of that box (see
//    devices/deviceregistry.h).
//  * Memory modules (sender 17): setbrawnmem and the frame calls run on the sender's thread,
//    device_cmdbrawnMem on the GUI thread; the module table is guarded by its own mutex and
//    every service call by the lighting service's (devices/memorylighting.h). A frame only
//    tries both locks and is skipped while a select command or an initialisation holds one.
#include "devices/keyboard.h"
#include "devices/memorylighting.h"
#include "devices/reports.h"
#include "core/lightproject.h"
#include "core/previewbuffer.h"
#include "platform/doorbell.h"

#include <QThread>

#include <atomic>
#include <mutex>

namespace lw {
class DeviceRegistry;
}

class sendcmdthread : public QThread {
    Q_OBJECT
public:
    explicit sendcmdthread(int index, QObject* parent = nullptr);
    int index() const { return index_; }

    // The model and the registry it works on (the process-wide ones unless set; set them
    // before the sender's thread starts).
    void setProject(lw::LightProject* project) { project_ = project; }
    // The live preview: what a frame shows goes into this buffer, once per port (or module,
    // or the keyboard) and frame. It is the one way a sender tells what it shows. Set before
    // the sender's thread runs frames; null: no preview.
    void setPreview(lw::PreviewBuffer* preview) { preview_ = preview; }
    void setRegistry(lw::DeviceRegistry* registry) { registry_ = registry; }
    void setLighting(lw::MemoryLighting* lighting) { lighting_ = lighting; }
    // The memory modules this sender drives (initialised on sender 17 only).
    lw::MemoryModuleTable& memoryTable() { return memory_; }

    // Select commands (called directly from the GUI thread): light a whole port or clear it.
    void device_cmd(int box, int port, int on);
    void device_cmd36(int box, int port, int on);
    void device_cmdtemp(int box, int port, int on);
    void device_API(int box, int port, int on);
    void device_cmd180(int box, int port, int on);
    void device_cmdbrawnMem(int box, int port, int on);
    // The select command of a family 0..4: on = 1 lights the whole port, 0 darkens it (other
    // families do nothing). Invokable, so that the configuration page can queue it to the
    // sender's thread by name.
    Q_INVOKABLE void select(int family, int box, int port, int on);

    // Frame calls handed over by the playback thread (and the previews of the GUI thread) in
    // bulk: queue() stores one call in a ring allocated with the sender, and wake() rings the
    // sender's doorbell, which wakes its thread to run what is queued, once however many calls
    // arrived since the last run. Neither allocates nor posts an event. Calls run in the
    // order queued. A sender that falls behind sends only the newest
    // state of each port: a call for a port that still has one waiting takes that call's
    // place (the stale one is dropped and counted). queue() is false only when the ring is
    // full of calls for distinct ports, which the call's slot and port make impossible for
    // the calls the playback driver makes; such a call is dropped and counted too.
    enum class Slot : int8_t { Command, Command36, CommandTemp, Command180, CommandAPI, T20GT, BrawnMem, Direct };
    struct FrameCall {
        Slot slot;
        int a, b, c, d, e; // the slot's arguments in order
    };
    static constexpr int QUEUE_CAPACITY = 1024;
    bool queue(const FrameCall& call);
    // Runs one call now (on the sender's thread).
    void runCall(const FrameCall& call);
    void wake();
    // How many times the sender's thread was woken to run queued calls (or resends).
    long wakes() const { return doorbell_->wakes(); }
    // Forgets every call of the show still waiting (and any frame waiting for its box to be
    // free): the playback stopped. Direct calls stay. Any thread.
    void clearQueue();
    long droppedCalls() const { return dropped_.load(std::memory_order_relaxed); }
    long callsQueued() const { return queued_.load(std::memory_order_relaxed); } // taken by queue()
    long staleCallsDropped() const { return stale_.load(std::memory_order_relaxed); }
    long queuedCallsRun() const { return ran_.load(std::memory_order_relaxed); }
    long framesResent() const { return resent_.load(std::memory_order_relaxed); }
    // The owner is about to end the sender (any thread): no queued call and no kept frame
    // runs any more, not even those drained before a stalled transfer held the thread up.
    void retire() {
        retired_.store(true, std::memory_order_release);
        clearQueue();
    }

    // Colours set from outside the show (a client of the network lighting server) for one
    // port of a controller family 0..4: they become the port's newest direct colours (a newer
    // set replaces one not yet sent) and a Direct call sends them on the sender's thread,
    // with the live preview. LEDs past n stay as they were; the ramp levels take the
    // colours, so a show started later fades from them. False (nothing kept) for an
    // argument out of range or a full ring. The keyboard (family 10, sender 16, port 0) and the
    // memory modules (family 5, sender 17, port = module) take them too. Any thread.
    bool showDirect(int family, int port, const uint32_t* rgb, int n);
    long directFramesSent() const { return directSent_.load(std::memory_order_relaxed); }

    // Discovery probes (GUI thread): open box n of a family, store its handle in the
    // registry and say whether it answered.
    bool FindUSB_36(int box);
    bool FindUSB_180(int box);
    bool FindUSB_API(int box);

public slots:
    // Runs every queued frame call (the sender's thread).
    void runQueued();
    // Sends the frames that found their box busy, as far as the box is free now; rings the
    // doorbell to be run again while one still waits (the sender's thread).
    void runResends();
    // Opens the lw::Latch given (core/latch.h): the owner queues it last and waits for it
    // before ending the sender's thread, so that ThreadSanitizer sees the thread's work
    // ordered before what follows (it cannot see QThread::wait's locks).
    void markEnded(void* latch);
    // Asks for real-time scheduling of the sender's thread (queued to it once it runs).
    void requestRealtime();
    void send_Command(int box, int port, int blockId, int on, int motion);
    void send_Command_36(int box, int port, int blockId, int on, int motion);
    void send_Command_temp(int box, int port, int blockId, int on, int motion);
    void send_Command_180(int box, int port, int blockId, int on, int motion);
    void send_Command_API(int box, int port, int blockId, int on, int motion);
    void send_Command_t20GT(int on, int blockId, int box, int motion);
    void send_Command_brawnMem(int on, int module, int blockId, int box, int motion);
    // Sender 17 (box equal to the index): initialises the lighting service with code, marks
    // the memory modules present in the model and sets their 5-LED and 8-LED flags.
    void setbrawnmem(int box, int code);

private:
    static constexpr int RAMP_LEDS = lw::MAX_LEDS; // ramp steps and blocks per port
    static constexpr int LEVEL_LEDS = 54;          // output levels per port

    void frame(int family, int box, int port, int blockId, int on, int motion);
    void selectCommand(int family, int box, int port, int on);
    // One channel of the Motion ramp (on = 1) or fade-out (on = 0).
    int ramp(int channel, int port, int led, int target, int blockId, int n);
    int fadeOut(int channel, int port, int led, int target, int blockId, int n);

    const int index_;
    lw::LightProject* project_;
    lw::DeviceRegistry* registry_;

    // Ramp state, per channel (red, green, blue) and port; zero at construction.
    int level_[3][lw::PORTS_PER_BOX][LEVEL_LEDS] = {};
    int step_[3][lw::PORTS_PER_BOX][RAMP_LEDS] = {};
    int lastBlock_[3][lw::PORTS_PER_BOX][RAMP_LEDS] = {};
    int previousBlock_[3][lw::PORTS_PER_BOX][RAMP_LEDS] = {};
    // Keyboard levels (sender 16).
    int keyLevel_[3][lw::KEYBOARD_KEYS] = {};

    // The live preview: a port's row is published when the colour shown for one of its LEDs
    // (or the port's row) changed since the last call, and on the first call and on every
    // PREVIEW_REFRESH-th call of a port, so a preview repainted elsewhere catches up within
    // half a second. A still block thus costs the GUI thread nothing per frame.
    static constexpr unsigned PREVIEW_REFRESH = 25;
    static bool previewChanged(uint32_t& last, int red, int green, int blue, bool refresh);
    bool previewRefresh(int slot, int row);
    lw::PreviewBuffer* preview_ = nullptr;
    uint32_t shown_[lw::PORTS_PER_BOX][LEVEL_LEDS] = {};
    uint32_t keyShown_[lw::KEYBOARD_KEYS] = {};
    unsigned previewCalls_[lw::PORTS_PER_BOX + 1] = {}; // the last slot is the keyboard's
    int previewRow_[lw::PORTS_PER_BOX + 1] = {-1, -1, -1, -1, -1, -1};

    // The call ring: written by the playback thread (and the GUI thread's previews), drained
    // by the sender's thread, under queueMutex_ (held only to copy calls in or out).
    // waiting_[key] is where the call of a slot and port waits in the ring (-1: none).
    // The doorbell (a child, on the sender's thread) is rung by the producer after it queued
    // and cleared by the sender's thread before it drains (platform/doorbell.h), so a call
    // queued after a drain began wakes the thread again.
    static constexpr int KEY_PORTS = 8;
    static constexpr int KEYS = 8 * KEY_PORTS;
    static int keyOf(const FrameCall& call); // -1: a call that is never merged
    std::mutex queueMutex_;
    FrameCall queue_[QUEUE_CAPACITY] = {};
    int queueHead_ = 0, queueSize_ = 0;
    int waiting_[KEYS];
    FrameCall drained_[QUEUE_CAPACITY] = {}; // the sender's thread only
    lw::Doorbell* doorbell_;
    void answerDoorbell(); // the sender's thread: queued calls, then resends due
    std::atomic<long> dropped_{0};
    std::atomic<long> stale_{0};
    std::atomic<long> queued_{0};
    std::atomic<long> ran_{0};
    std::atomic<long> resent_{0};
    std::atomic<bool> retired_{false};

    // Frames that found their box's output lock held (a select command, a discovery): the
    // port's newest frame waits here, whole, until the box is free or a newer call for the
    // port replaces it. The sender's thread only; clearQueue() asks it to drop them.
    void keepForResend(int family, int port, int reports, size_t size);
    bool sendKept(int slot);
    static constexpr int KEYBOARD_SLOT = lw::PORTS_PER_BOX; // the keyboard's slot below
    uint8_t kept_[lw::PORTS_PER_BOX + 1][lw::API_TRANSFER] = {};
    int keptFamily_[lw::PORTS_PER_BOX + 1] = {-1, -1, -1, -1, -1, -1}; // -1: nothing kept
    int keptReports_[lw::PORTS_PER_BOX + 1] = {};
    size_t keptSize_[lw::PORTS_PER_BOX + 1] = {};
    bool resendDue_ = false; // runResends runs at the doorbell's next answer
    std::atomic<bool> dropKept_{false};

    // The direct colours of each port, written by showDirect (any thread) and copied out by
    // the Direct call (the sender's thread), under directMutex_, held only for the copy.
    void directFrame(int family, int port);
    bool directMemory(int module);
    void keyboardFrame(int row, int on, int motion);
    // Sends the frame built in report_ for a port of a family (the sender's thread).
    void sendBuilt(int family, int box, int port, const lw::FrameLayout* layout);
    std::mutex directMutex_;
    uint32_t direct_[lw::PORTS_PER_BOX][LEVEL_LEDS] = {};
    uint32_t directKeys_[lw::KEYBOARD_KEYS] = {}; // the keyboard's (sender 16)
    std::atomic<long> directSent_{0};

    // Buffers of the frame path.
    uint32_t colours_[lw::MAX_LEDS] = {};
    int wire_[3][LEVEL_LEDS] = {};
    uint8_t report_[lw::API_TRANSFER] = {}; // large enough for every family's frame
    uint8_t reply_[lw::REPLY_SIZE] = {};
    // The keyboard's frame: all its reports, built before any is sent.
    static constexpr int KEYBOARD_REPORTS =
        (lw::KEYBOARD_KEYS + lw::KEYBOARD_KEYS_PER_REPORT - 1) / lw::KEYBOARD_KEYS_PER_REPORT;
    uint8_t keyReports_[KEYBOARD_REPORTS][lw::KEYBOARD_REPORT] = {};

    // Memory modules: the lighting service (the process-wide one unless set) and the module
    // table; a frame's colour words are built in memoryWords_.
    int memoryRampCalls(int row, int blockId, int motion) const;
    lw::MemoryLighting* lighting_;
    lw::MemoryModuleTable memory_;
    uint32_t memoryWords_[lw::MEMORY_MODULE_LEDS] = {};
};
