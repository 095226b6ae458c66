/*
 * Turns show calls for one box, index_, into LED reports and sends them. Callers queue FrameCall
 * entries, where a newer call for a port replaces its waiting one, and ring the doorbell.
 * answerDoorbell drains the ring buffer through runQueued and runCall, then retries kept frames.
 * Each frame path copies colours out of LightProject under its read lock, steps per-LED levels,
 * publishes changed preview cells, builds reports with the reports.h builders and writes them
 * under a DeviceRegistry output lock. A busy lock parks the frame in kept_ for runResends; memory
 * modules go through MemoryLighting instead of USB reports.
 */
#include "devices/sendcmdthread.h"

#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "core/latch.h"
#include "platform/realtime.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace lw;

namespace {
// Indexes the first dimension of level_, step_ and wire_ and the three-entry arrays below.
enum Channel { RED, GREEN, BLUE };
constexpr int clamp255(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}
// A frame's reports (or its transfer) and the read after them, through a held handle.
// False when a transfer failed: the box may have been pulled out, and the next discovery
// opens it anew instead of keeping the handle (a reply that does not come is no failure).
bool writeFrame(int family, const FrameLayout* layout, DeviceHandle* handle, uint8_t* report, uint8_t* reply) {
    switch (family) {
    case FAMILY_API:
        return handle->controlTransfer(API_REQUEST_TYPE, API_REQUEST, API_VALUE, API_INDEX, report,
                                       uint16_t(API_TRANSFER), API_TRANSFER_TIMEOUT_MS) >= 0;
    case FAMILY_180: {
        const bool ok = handle->write(report, REPORT_193) >= 0;
        return handle->read(reply, REPLY_SIZE, REPLY_TIMEOUT_180_MS) >= 0 && ok;
    }
    default: {
        bool ok = true;
        for (int k = 0; k < layout->reports; ++k)
            ok = handle->write(report + size_t(k) * layout->size, layout->size) >= 0 && ok;
        return handle->read(reply, REPLY_SIZE, REPLY_TIMEOUT_MS) >= 0 && ok;
    }
    }
}
// The keyboard's reports, each followed by its pause; false when a transfer failed.
bool writeKeyboard(DeviceHandle* handle, uint8_t* reports, int count) {
    bool ok = true;
    for (int k = 0; k < count; ++k) {
        ok = handle->interruptOut(KEYBOARD_ENDPOINT_OUT, reports + size_t(k) * KEYBOARD_REPORT,
                                  int(KEYBOARD_REPORT), KEYBOARD_TIMEOUT_MS) >= 0 &&
             ok;
        // The pause follows every report, the last included, so a keyboard frame takes at least
        // count × KEYBOARD_PAUSE_MS.
        std::this_thread::sleep_for(std::chrono::milliseconds(KEYBOARD_PAUSE_MS));
    }
    return ok;
}
// How long a sender waits before it looks again whether a busy box is free.
constexpr int RESEND_POLL_MS = 1;
} // namespace

sendcmdthread::sendcmdthread(int index, QObject* parent)
    : QThread(parent), index_(index), project_(&LightProject::instance()),
      registry_(&DeviceRegistry::instance()), doorbell_(new Doorbell(this)),
      lighting_(&MemoryLighting::instance()) {
    // -1 in waiting_ means no queued call holds that key's place.
    std::fill(std::begin(waiting_), std::end(waiting_), -1);
    // Each ring drains the queue and then, if due, retries the kept frames.
    connect(doorbell_, &Doorbell::rung, this, &sendcmdthread::answerDoorbell);
}

// ---- frame calls ------------------------------------------------------------------------

void sendcmdthread::send_Command(int box, int port, int blockId, int on, int motion) {
    // Each wrapper only names its family; frame ignores calls meant for another box.
    frame(FAMILY_12, box, port, blockId, on, motion);
}
void sendcmdthread::send_Command_36(int box, int port, int blockId, int on, int motion) {
    frame(FAMILY_36, box, port, blockId, on, motion);
}
void sendcmdthread::send_Command_temp(int box, int port, int blockId, int on, int motion) {
    frame(FAMILY_TEMP, box, port, blockId, on, motion);
}
void sendcmdthread::send_Command_180(int box, int port, int blockId, int on, int motion) {
    frame(FAMILY_180, box, port, blockId, on, motion);
}
void sendcmdthread::send_Command_API(int box, int port, int blockId, int on, int motion) {
    frame(FAMILY_API, box, port, blockId, on, motion);
}

// Steps one channel of one LED toward its target by step, which is recomputed only on the first
// call of a new blockId. Worked: level 0, target 200 and n 4 give a step of 50 and levels 50, 100,
// 150, 200, after which the clamp holds the level at the target. Down: level 200, target 40 and n
// 4 give 160, 120, 80, 40.
int sendcmdthread::ramp(int c, int port, int led, int target, int blockId, int n) {
    int& level = level_[c][port][led];
    int& step = step_[c][port][led];
    int& last = lastBlock_[c][port][led];
    int& previous = previousBlock_[c][port][led];
    if (target >= level) {
        // previous and last are shared with fadeOut, so a block change is seen whichever of the
        // two runs first.
        previous = last;
        last = blockId;
        if (blockId != previous) step = (target - level) / n;
        level += step;
        if (level > 255)
            level = 255;
        else if (level > target)
            level = target;
    }
    if (target < level) {
        previous = last;
        last = blockId;
        if (blockId != previous) step = (level - target) / n;
        level -= step;
        if (level < 0)
            level = 0;
        else if (level < target)
            level = target;
    }
    // A step left by a fade-out can be negative; the level still never leaves 0..255.
    level = clamp255(level);
    return level;
}

// Lowers the level by (target − level) / n per call, with the step fixed on a block's first call.
// Worked: level 100, target 200 and n 4 give a step of 25 and levels 75, 50, 25, 0.
int sendcmdthread::fadeOut(int c, int port, int led, int target, int blockId, int n) {
    int& level = level_[c][port][led];
    int& step = step_[c][port][led];
    int& last = lastBlock_[c][port][led];
    int& previous = previousBlock_[c][port][led];
    previous = last;
    last = blockId;
    if (blockId != previous) step = (target - level) / n;
    level -= step;
    level = clamp255(level); // a level above its block colour would otherwise climb past 255
    return level;
}

void sendcmdthread::frame(int family, int box, int port, int blockId, int on, int motion) {
    // Only the sender whose index matches the box acts.
    if (box != index_) return;
    const FrameLayout* layout = frameLayout(family);
    if (!layout || box < 0 || box >= BOX_NUMBERS || port < 0 || port >= PORTS_PER_BOX || blockId < 0 ||
        blockId >= MAX_BLOCK_IDS)
        return;
    // The relaxed load spares an exchange on most calls. When clearQueue has asked for it, the
    // kept frames are dropped here on the sender's own thread, which is the only one that touches
    // keptFamily_.
    if (dropKept_.load(std::memory_order_relaxed) && dropKept_.exchange(false)) std::fill(std::begin(keptFamily_), std::end(keptFamily_), -1);
    keptFamily_[port] = -1; // this call is the port's newest state
    // These two families return before any level is stepped, so their ramps stand still while the
    // box is away.
    if ((family == FAMILY_API || family == FAMILY_180) && !registry_->connected(family, box)) return;

    // The block's colours and the port's row, copied out under the box's read lock.
    int row = 0;
    {
        // The scope releases the read lock before the per-LED work.
        LightProject::BoxRead colours = project_->readBox(box);
        colours.copyBlock(port, blockId, colours_, layout->leds);
        row = colours.record().ports[port].deviceRow;
    }
    // Ramp length: a quarter of the block's stored length, at least one call.
    int n = 1;
    if (motion != 0 && row >= 0 && row < MAX_ROWS) {
        const int scale = std::max(1, project_->scale.load(std::memory_order_relaxed));
        int x1 = 0, x2 = 0;
        {
            LightProject::RowRead blocks = project_->readRow(row);
            x1 = blocks->b_x1[blockId];
            x2 = blocks->b_x2[blockId];
        }
        // Worked: x1 100, x2 500 and scale 2 give (250 − 50) / 4 = 50 calls. The floor of 1 keeps
        // ramp and fadeOut from dividing by zero.
        n = (x2 / scale - x1 / scale) / 4;
        if (n == 0) n = 1;
    }

    const bool refresh = previewRefresh(port, row);
    bool previewDue = false;
    for (int i = 0; i < layout->leds; ++i) {
        const uint32_t c = colours_[i];
        const int target[3] = {rgbRed(c), rgbGreen(c), rgbBlue(c)};
        int out[3] = {0, 0, 0};
        bool emitted = true;
        int shown[3] = {0, 0, 0};
        // Without motion, on 1 jumps straight to the colour and on 0 to dark. Any other value
        // leaves out at 0, so the LED is sent dark while the preview keeps its last colour.
        if (motion == 0) {
            if (on == 1 || on == 0) {
                for (int ch = 0; ch < 3; ++ch) {
                    level_[ch][port][i] = on == 1 ? target[ch] : 0;
                    out[ch] = shown[ch] = level_[ch][port][i];
                }
            } else {
                emitted = false;
            }
        } else if (on == 1) {
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = shown[ch] = ramp(ch, port, i, target[ch], blockId, n);
        } else if (on == 0) {
            // The wire gets the falling level, but shown stays 0, so the preview shows black at
            // once.
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = fadeOut(ch, port, i, target[ch], blockId, n);
        } else {
            emitted = false;
        }
        wire_[RED][i] = out[RED];
        wire_[GREEN][i] = out[GREEN];
        wire_[BLUE][i] = out[BLUE];
        // previewChanged also refreshes the cached cell in shown_, and any single change
        // republishes the whole port.
        if (emitted && previewChanged(shown_[port][i], shown[RED], shown[GREEN], shown[BLUE], refresh))
            previewDue = true;
    }
    if (previewDue && preview_) preview_->publish(row, shown_[port], layout->leds);
    // report_ now holds the frame; both sendBuilt and keepForResend read it from there.
    buildFrame(family, port, wire_[RED], wire_[GREEN], wire_[BLUE], report_);

    // Families 0, 1 and 2 advance their ramp even while the box is not connected.
    sendBuilt(family, box, port, layout);
}

void sendcmdthread::sendBuilt(int family, int box, int port, const FrameLayout* layout) {
    // A box that is not connected drops the frame without keeping it.
    if (!registry_->connected(family, box)) return;
    DeviceRegistry::Output output = registry_->tryOutput(family, box);
    // tryOutput does not wait: a busy box parks this frame in its port's slot, replacing any older
    // kept frame there.
    if (!output.locked()) { // a select command or a discovery holds the box: send it once free
        keepForResend(family, port, layout->reports, layout->size);
        return;
    }
    if (DeviceHandle* handle = output.handle())
        if (!writeFrame(family, layout, handle, report_, reply_)) registry_->markStale(family, box);
}

// Runs on the caller's thread. The colours are staged under directMutex_ and the sender builds the
// frame later from them. Entries beyond n keep their earlier values. It returns false when the
// family or port is refused or the queue is full.
bool sendcmdthread::showDirect(int family, int port, const uint32_t* rgb, int n) {
    const bool keyboard = family == FAMILY_KEYBOARD && index_ == KEYBOARD_BOX;
    const bool memory = family == FAMILY_MEMORY && index_ == MEMORY_BOX;
    // Keyboard and memory direct colours count only on the sender of their own box.
    if ((!frameLayout(family) && !keyboard && !memory) || port < 0 || port >= PORTS_PER_BOX || n < 0) return false;
    {
        std::lock_guard<std::mutex> lock(directMutex_);
        if (keyboard)
            std::copy(rgb, rgb + std::min(n, KEYBOARD_KEYS), directKeys_);
        else
            std::copy(rgb, rgb + std::min(n, LEVEL_LEDS), direct_[port]);
    }
    // The family travels in a and the port in b, which is what runCall hands to directFrame.
    if (!queue(FrameCall{Slot::Direct, family, port, 0, 0, 0})) return false;
    if (thread() == QThread::currentThread())
        runQueued(); // a sender living on the calling thread (tests) sends at once
    else
        wake();
    return true;
}

void sendcmdthread::directFrame(int family, int port) {
    // The keyboard shows its direct colours as a still, fully-on frame on the row of port 0.
    if (family == FAMILY_KEYBOARD && index_ == KEYBOARD_BOX) {
        {
            std::lock_guard<std::mutex> lock(directMutex_);
            std::copy(directKeys_, directKeys_ + KEYBOARD_KEYS, colours_);
        }
        int row = 0;
        {
            LightProject::BoxRead box = project_->readBox(index_);
            row = box.record().ports[0].deviceRow;
        }
        keyboardFrame(row, 1, 0);
        directSent_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (family == FAMILY_MEMORY && index_ == MEMORY_BOX) {
        if (directMemory(port)) directSent_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const FrameLayout* layout = frameLayout(family);
    if (!layout || port < 0 || port >= PORTS_PER_BOX || index_ >= BOX_NUMBERS) return;
    {
        std::lock_guard<std::mutex> lock(directMutex_);
        std::copy(direct_[port], direct_[port] + layout->leds, colours_);
    }
    int row = 0;
    {
        LightProject::BoxRead box = project_->readBox(index_);
        row = box.record().ports[port].deviceRow;
    }
    const bool refresh = previewRefresh(port, row);
    bool previewDue = false;
    // Writing level_ as well makes a later ramp start from the colour now shown.
    for (int i = 0; i < layout->leds; ++i) {
        const int rgb[3] = {rgbRed(colours_[i]), rgbGreen(colours_[i]), rgbBlue(colours_[i])};
        for (int ch = 0; ch < 3; ++ch) level_[ch][port][i] = wire_[ch][i] = rgb[ch];
        if (previewChanged(shown_[port][i], rgb[RED], rgb[GREEN], rgb[BLUE], refresh)) previewDue = true;
    }
    if (previewDue && preview_) preview_->publish(row, shown_[port], layout->leds);
    keptFamily_[port] = -1; // this frame is the port's newest state
    buildFrame(family, port, wire_[RED], wire_[GREEN], wire_[BLUE], report_);
    sendBuilt(family, index_, port, layout);
    directSent_.fetch_add(1, std::memory_order_relaxed);
}

void sendcmdthread::keepForResend(int family, int slot, int reports, size_t size) {
    // Controller slots are ports, whose frame is in report_; the keyboard slot copies its reports
    // from keyReports_.
    const uint8_t* from = slot == KEYBOARD_SLOT ? keyReports_[0] : report_;
    std::copy(from, from + size_t(reports) * size, kept_[slot]);
    keptFamily_[slot] = family;
    keptReports_[slot] = reports;
    keptSize_[slot] = size;
    // resendDue_ keeps several busy frames from ringing more than once before runResends runs.
    if (!resendDue_) {
        resendDue_ = true;
        doorbell_->ring();
    }
}

bool sendcmdthread::sendKept(int slot) {
    const int family = keptFamily_[slot];
    if (slot == KEYBOARD_SLOT) {
        DeviceRegistry::Output output = registry_->tryKeyboardOutput(false);
        // Returning false leaves the kept frame in place for the next pass.
        if (!output.locked()) return false;
        if (DeviceHandle* handle = output.handle()) {
            if (!writeKeyboard(handle, kept_[slot], keptReports_[slot])) registry_->markKeyboardStale();
            resent_.fetch_add(1, std::memory_order_relaxed);
        }
    } else if (registry_->connected(family, index_)) {
        DeviceRegistry::Output output = registry_->tryOutput(family, index_, false);
        if (!output.locked()) return false;
        if (DeviceHandle* handle = output.handle()) {
            if (!writeFrame(family, frameLayout(family), handle, kept_[slot], reply_))
                registry_->markStale(family, index_);
            resent_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Past the lock check the slot is cleared whether the frame was written, had no handle, or its
    // box had gone.
    keptFamily_[slot] = -1;
    return true;
}

void sendcmdthread::runResends() {
    // Cleared first, so a frame kept while this runs rings the doorbell anew.
    resendDue_ = false;
    if (retired_.load(std::memory_order_acquire)) return;
    if (dropKept_.exchange(false)) std::fill(std::begin(keptFamily_), std::end(keptFamily_), -1);
    bool waiting = false;
    for (int slot = 0; slot <= KEYBOARD_SLOT; ++slot)
        if (keptFamily_[slot] >= 0 && !sendKept(slot)) waiting = true;
    if (waiting) {
        // This blocks the sender for the poll interval before it asks to run again.
        std::this_thread::sleep_for(std::chrono::milliseconds(RESEND_POLL_MS));
        resendDue_ = true;
        doorbell_->ring(); // after whatever else waits for the thread
    }
}

// ---- keyboard ---------------------------------------------------------------------------

int sendcmdthread::keyOf(const FrameCall& c) {
    const int slot = int(c.slot);
    // For T20GT, b carries the block id (see runCall), so all its calls share port 0. Out-of-range
    // slots and ports give -1, and such calls are never merged.
    const int port = c.slot == Slot::T20GT ? 0 : c.b;
    if (slot < 0 || slot >= KEYS / KEY_PORTS || port < 0 || port >= KEY_PORTS) return -1;
    return slot * KEY_PORTS + port;
}

bool sendcmdthread::queue(const FrameCall& call) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queued_.fetch_add(1, std::memory_order_relaxed);
    const int key = keyOf(call);
    // The newer call takes the older one's place in line instead of joining the end.
    if (key >= 0 && waiting_[key] >= 0) { // the port's stale call gives way to its newest
        queue_[waiting_[key]] = call;
        stale_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (queueSize_ == QUEUE_CAPACITY) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Worked, for a capacity of 8: head 6 with 3 calls queued puts the new call at (6 + 3) % 8 =
    // 1.
    const int at = (queueHead_ + queueSize_) % QUEUE_CAPACITY;
    queue_[at] = call;
    ++queueSize_;
    if (key >= 0) waiting_[key] = at;
    return true;
}

// Under queueMutex_, removes every queued call except Direct ones, which move forward in their
// order while waiting_ is rebuilt for them. Kept frames belong to the sender thread, so they are
// only flagged here through dropKept_ and dropped there.
void sendcmdthread::clearQueue() {
    {
        // Direct colours are no part of the show: they stay (a client of the network server
        // may set them the moment the show stops, before the playback thread clears again).
        std::lock_guard<std::mutex> lock(queueMutex_);
        int kept = 0;
        std::fill(std::begin(waiting_), std::end(waiting_), -1);
        for (int i = 0; i < queueSize_; ++i) { // compacted in place: the kept ones move forward
            const FrameCall call = queue_[(queueHead_ + i) % QUEUE_CAPACITY];
            if (call.slot != Slot::Direct) continue;
            const int at = (queueHead_ + kept) % QUEUE_CAPACITY;
            queue_[at] = call;
            const int key = keyOf(call);
            if (key >= 0) waiting_[key] = at;
            ++kept;
        }
        queueSize_ = kept;
    }
    dropKept_.store(true, std::memory_order_relaxed);
}

// Families without a select command are ignored.
void sendcmdthread::select(int family, int box, int port, int on) {
    switch (family) {
    case FAMILY_12:
        device_cmd(box, port, on);
        break;
    case FAMILY_36:
        device_cmd36(box, port, on);
        break;
    case FAMILY_TEMP:
        device_cmdtemp(box, port, on);
        break;
    case FAMILY_API:
        device_API(box, port, on);
        break;
    case FAMILY_180:
        device_cmd180(box, port, on);
        break;
    default:
        break;
    }
}

void sendcmdthread::requestRealtime() {
    lw::requestRealtimeForCurrentThread("sender");
}

void sendcmdthread::wake() {
    doorbell_->ring();
}

void sendcmdthread::answerDoorbell() {
    runQueued();
    if (resendDue_) runResends();
}

// Copies the queue out and empties it under the lock, then runs the copies without it, so callers
// of queue are not held up by device writes. It loops until a pass finds nothing, so calls queued
// meanwhile also run. Once retired_ is set the rest are skipped, though ran_ still counts the
// whole batch.
void sendcmdthread::runQueued() {
    for (;;) {
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            for (; count < queueSize_; ++count) drained_[count] = queue_[(queueHead_ + count) % QUEUE_CAPACITY];
            queueHead_ = (queueHead_ + count) % QUEUE_CAPACITY;
            queueSize_ = 0;
            std::fill(std::begin(waiting_), std::end(waiting_), -1);
        }
        if (count == 0) return;
        for (int i = 0; i < count && !retired_.load(std::memory_order_acquire); ++i) runCall(drained_[i]);
        ran_.fetch_add(count, std::memory_order_relaxed);
    }
}

void sendcmdthread::markEnded(void* latch) {
    // The caller passes a Latch; opening it lets whoever waits on it go on.
    static_cast<Latch*>(latch)->open();
}

void sendcmdthread::runCall(const FrameCall& c) {
    switch (c.slot) {
    case Slot::Command: send_Command(c.a, c.b, c.c, c.d, c.e); break;
    case Slot::Command36: send_Command_36(c.a, c.b, c.c, c.d, c.e); break;
    case Slot::CommandTemp: send_Command_temp(c.a, c.b, c.c, c.d, c.e); break;
    case Slot::Command180: send_Command_180(c.a, c.b, c.c, c.d, c.e); break;
    case Slot::CommandAPI: send_Command_API(c.a, c.b, c.c, c.d, c.e); break;
    // T20GT and BrawnMem take their fields in a different order: (on, blockId, box, motion) and
    // (on, module, blockId, box, motion).
    case Slot::T20GT: send_Command_t20GT(c.a, c.b, c.c, c.d); break;
    case Slot::BrawnMem: send_Command_brawnMem(c.a, c.b, c.c, c.d, c.e); break;
    case Slot::Direct: directFrame(c.a, c.b); break;
    }
}

bool sendcmdthread::previewChanged(uint32_t& last, int red, int green, int blue, bool refresh) {
    // Every stored value has bit 24 set, so a cached value without that bit never matches, and
    // such an LED always counts as changed.
    const uint32_t now = packRgb(red, green, blue) | 0x1000000u; // the high bit: sent once
    if (!refresh && now == last) return false;
    last = now;
    return true;
}

bool sendcmdthread::previewRefresh(int slot, int row) {
    const bool rowChanged = previewRow_[slot] != row;
    previewRow_[slot] = row;
    // The post-increment makes calls 0, PREVIEW_REFRESH, 2 × PREVIEW_REFRESH and so on republish
    // even when nothing changed, as does any change of row.
    const bool due = previewCalls_[slot]++ % PREVIEW_REFRESH == 0;
    return rowChanged || due;
}

void sendcmdthread::send_Command_t20GT(int on, int blockId, int box, int motion) {
    // Only the sender of the keyboard box acts.
    if (box != index_ || box != KEYBOARD_BOX || blockId < 0 || blockId >= MAX_BLOCK_IDS) return;
    int row = 0;
    {
        LightProject::BoxRead colours = project_->readBox(box);
        colours.copyBlock(0, blockId, colours_, KEYBOARD_KEYS);
        row = colours.record().ports[0].deviceRow;
    }
    keyboardFrame(row, on, motion);
}

// The keyboard's frame from colours_: the keys' reports, the preview, one locked write.
void sendcmdthread::keyboardFrame(int row, int on, int motion) {
    // The same kept-frame drop as in frame, for the keyboard's slot.
    if (dropKept_.load(std::memory_order_relaxed) && dropKept_.exchange(false)) std::fill(std::begin(keptFamily_), std::end(keptFamily_), -1);
    keptFamily_[KEYBOARD_SLOT] = -1; // this call is the keyboard's newest state
    // All reports are built first; the keyboard's lock is then held for the whole frame so
    // they stay together.
    std::fill(&keyReports_[0][0], &keyReports_[0][0] + sizeof keyReports_, uint8_t(0));
    // The counters one past the last port belong to the keyboard.
    const bool refresh = previewRefresh(PORTS_PER_BOX, row);
    bool keyPreviewDue = false;
    for (int key = 0; key < KEYBOARD_KEYS; ++key) {
        const uint32_t c = colours_[key];
        int v[3] = {0, 0, 0};
        // Any on other than 1 leaves v at 0, so every key is sent dark.
        if (on == 1) {
            const int target[3] = {rgbRed(c), rgbGreen(c), rgbBlue(c)};
            for (int ch = 0; ch < 3; ++ch) {
                if (motion == 0) {
                    v[ch] = target[ch];
                } else {
                    keyLevel_[ch][key] = keyboardMotionStep(keyLevel_[ch][key], target[ch]);
                    v[ch] = keyLevel_[ch][key];
                }
            }
        }
        // Keys fill the reports in order, and their place inside a report is counted from 1.
        putKey(keyReports_[key / KEYBOARD_KEYS_PER_REPORT], key % KEYBOARD_KEYS_PER_REPORT + 1, key, v[RED],
               v[GREEN], v[BLUE]);
        if (previewChanged(keyShown_[key], v[RED], v[GREEN], v[BLUE], refresh)) keyPreviewDue = true;
    }
    if (keyPreviewDue && preview_) preview_->publish(row, keyShown_, KEYBOARD_KEYS);
    DeviceRegistry::Output output = registry_->tryKeyboardOutput();
    if (!output.locked()) { // discovery holds the keyboard: send this frame once it is free
        keepForResend(FAMILY_KEYBOARD, KEYBOARD_SLOT, KEYBOARD_REPORTS, KEYBOARD_REPORT);
        return;
    }
    if (DeviceHandle* handle = output.handle())
        if (!writeKeyboard(handle, keyReports_[0], KEYBOARD_REPORTS)) registry_->markKeyboardStale();
}

// ---- memory modules: served by the lighting-service client -------------------------------

void sendcmdthread::setbrawnmem(int box, int code) {
    if (box != index_) return;
    // memoryPresent is set whatever initialise returned, and the LED-count flags then come from
    // whatever the table holds.
    const bool found = lighting_->initialise(code, memory_); // another code leaves the table
    project_->memoryPresent.store(true, std::memory_order_release);
    qDebug() << "isconnected" << found;
    std::lock_guard<std::mutex> lock(memory_.mutex);
    qDebug() << "DRAM number : " << memory_.moduleCount;
    for (int m = 0; m < MAX_MEMORY_MODULES; ++m) {
        const int leds = m < memory_.moduleCount ? memory_.modules[m].ledCount : 0;
        project_->memoryFiveLeds[m].store(leds == 5, std::memory_order_relaxed);
        project_->memoryEightLeds[m].store(leds == 8, std::memory_order_relaxed);
    }
}

// Ramp length of a block: a quarter of its stored length, at least one call.
int sendcmdthread::memoryRampCalls(int row, int blockId, int motion) const {
    if (motion == 0 || row < 0 || row >= MAX_ROWS) return 1;
    const int scale = std::max(1, project_->scale.load(std::memory_order_relaxed));
    int x1 = 0, x2 = 0;
    {
        LightProject::RowRead blocks = project_->readRow(row);
        x1 = blocks->b_x1[blockId];
        x2 = blocks->b_x2[blockId];
    }
    const int n = (x2 / scale - x1 / scale) / 4;
    return n == 0 ? 1 : n;
}

// One frame of one module: the levels of each LED as for the controller families (port =
// module), one colour word per LED, then one set-LEDs call. During a Motion fade-out the
// words are black at once while the levels still come down.
void sendcmdthread::send_Command_brawnMem(int on, int module, int blockId, int box, int motion) {
    // Needs memoryPresent, set by setbrawnmem; before that every memory frame is ignored.
    if (box != index_ || box != MEMORY_BOX || !project_->memoryPresent.load(std::memory_order_acquire))
        return;
    if (module < 0 || module >= PORTS_PER_BOX || blockId < 0 || blockId >= MAX_BLOCK_IDS) return;
    // try_to_lock drops the frame rather than waiting; unlike controller frames it is not kept for
    // a resend.
    std::unique_lock<std::mutex> table(memory_.mutex, std::try_to_lock);
    if (!table.owns_lock()) return; // a select command is staging this module's words
    const int leds = module < memory_.moduleCount ? memory_.modules[module].ledCount : 0;
    if (leds <= 0) return;

    int row = 0;
    {
        LightProject::BoxRead colours = project_->readBox(box);
        colours.copyBlock(module, blockId, colours_, leds);
        row = colours.record().ports[module].deviceRow;
    }
    const int n = memoryRampCalls(row, blockId, motion);
    // During a fade-out fadeOut's results are not used for the words, only its stepping of level_.
    const bool fading = motion != 0 && on == 0;
    const bool refresh = previewRefresh(module, row);
    bool previewDue = false;
    for (int i = 0; i < leds; ++i) {
        const uint32_t c = colours_[i];
        const int target[3] = {rgbRed(c), rgbGreen(c), rgbBlue(c)};
        int out[3] = {0, 0, 0};
        bool emitted = true;
        if (motion == 0) {
            if (on == 1 || on == 0) {
                for (int ch = 0; ch < 3; ++ch) {
                    level_[ch][module][i] = on == 1 ? target[ch] : 0;
                    out[ch] = level_[ch][module][i];
                }
            } else {
                emitted = false;
            }
        } else if (on == 1) {
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = ramp(ch, module, i, target[ch], blockId, n);
        } else if (on == 0) {
            for (int ch = 0; ch < 3; ++ch)
                fadeOut(ch, module, i, target[ch], blockId, n);
        } else {
            emitted = false;
        }
        memoryWords_[i] = fading ? 0u : packRgb(out[RED], out[GREEN], out[BLUE]);
        if (emitted && previewChanged(shown_[module][i], out[RED], out[GREEN], out[BLUE], refresh))
            previewDue = true;
    }
    // The canvas shows what the module shows: black at once during a fade-out.
    if (previewDue && preview_) preview_->publish(row, shown_[module], leds);
    MemoryModule& m = memory_.modules[module];
    std::copy(memoryWords_, memoryWords_ + leds, m.staged);
    std::fill(m.brightness, m.brightness + leds, 1.0f);
    lighting_->apply(module, MEMORY_MODE_DIRECT, m.staged, leds, false);
}

// A memory module's direct colours, as a still frame; false when the module is not there or
// a select command is staging its words.
bool sendcmdthread::directMemory(int module) {
    if (module < 0 || module >= PORTS_PER_BOX || !project_->memoryPresent.load(std::memory_order_acquire)) return false;
    std::unique_lock<std::mutex> table(memory_.mutex, std::try_to_lock);
    if (!table.owns_lock()) return false;
    // Capped at LEVEL_LEDS, the length of a row of direct_.
    const int leds = std::min(module < memory_.moduleCount ? memory_.modules[module].ledCount : 0, LEVEL_LEDS);
    if (leds <= 0) return false;
    {
        std::lock_guard<std::mutex> lock(directMutex_);
        std::copy(direct_[module], direct_[module] + leds, colours_);
    }
    int row = 0;
    {
        LightProject::BoxRead box = project_->readBox(index_);
        row = box.record().ports[module].deviceRow;
    }
    const bool refresh = previewRefresh(module, row);
    bool previewDue = false;
    for (int i = 0; i < leds; ++i) {
        const int rgb[3] = {rgbRed(colours_[i]), rgbGreen(colours_[i]), rgbBlue(colours_[i])};
        for (int ch = 0; ch < 3; ++ch) level_[ch][module][i] = rgb[ch];
        memoryWords_[i] = packRgb(rgb[RED], rgb[GREEN], rgb[BLUE]);
        if (previewChanged(shown_[module][i], rgb[RED], rgb[GREEN], rgb[BLUE], refresh)) previewDue = true;
    }
    if (previewDue && preview_) preview_->publish(row, shown_[module], leds);
    MemoryModule& m = memory_.modules[module];
    std::copy(memoryWords_, memoryWords_ + leds, m.staged);
    std::fill(m.brightness, m.brightness + leds, 1.0f);
    lighting_->apply(module, MEMORY_MODE_DIRECT, m.staged, leds, false);
    return true;
}

// Select (1: red, 0: dark) one module, one service call per LED as the words are staged;
// any other state hands every module back to the service with its last staged words.
void sendcmdthread::device_cmdbrawnMem(int box, int module, int state) {
    // box is only logged; the module index alone chooses what is lit.
    if (index_ != MEMORY_BOX) return;
    qDebug() << "device_cmdbrawnMem" << box << module << state;
    std::lock_guard<std::mutex> lock(memory_.mutex);
    if (state == 0 || state == 1) {
        if (module < 0 || module >= memory_.moduleCount) return;
        MemoryModule& m = memory_.modules[module];
        // In the colour word red is the low byte, so 0xFF is full red.
        const uint32_t word = state == 1 ? 0x000000FFu : 0u;
        for (int i = 0; i < m.ledCount; ++i) {
            std::fill(m.staged, m.staged + m.ledCount, word);
            std::fill(m.brightness, m.brightness + m.ledCount, 1.0f);
            lighting_->apply(module, MEMORY_MODE_DIRECT, m.staged, m.ledCount, true);
        }
        return;
    }
    // Any state other than 0 or 1 reaches here and hands every module back with
    // MEMORY_MODE_RELEASE.
    for (int k = 0; k < memory_.moduleCount; ++k)
        lighting_->apply(k, MEMORY_MODE_RELEASE, memory_.modules[k].staged, memory_.modules[k].ledCount,
                         true);
}

// ---- select commands ----------------------------------------------------------------------

void sendcmdthread::selectCommand(int family, int box, int port, int on) {
    if (on != 0 && on != 1) return;
    if (box < 0 || box >= BOX_NUMBERS || port < 0 || port >= PORTS_PER_BOX) {
        qWarning() << "select command: refused box" << box << "port" << port;
        return;
    }
    // Sized for the family 3 transfer, the largest report a select needs.
    uint8_t report[API_TRANSFER];
    int reports = 0;
    const FrameLayout* layout = frameLayout(family);
    buildSelect(family, port, on == 1, report, &reports);
    // Family 1 writes only to a connected box; the others to whatever handle is stored.
    if (family == FAMILY_36 && !registry_->connected(family, box)) return;
    // output waits for the box instead of trying. While it is held, the senders' tryOutput fails
    // and their frames are kept for a resend.
    DeviceRegistry::Output output = registry_->output(family, box);
    DeviceHandle* handle = output.handle();
    if (!handle) return;
    // Results are not checked here, so a failed select does not mark the box stale.
    if (family == FAMILY_API) {
        handle->controlTransfer(API_REQUEST_TYPE, API_REQUEST, API_VALUE, API_INDEX, report,
                                uint16_t(API_TRANSFER), API_TRANSFER_TIMEOUT_MS);
        return;
    }
    uint8_t reply[REPLY_SIZE];
    for (int k = 0; k < reports; ++k)
        handle->write(report + size_t(k) * layout->size, layout->size);
    handle->read(reply, REPLY_SIZE, family == FAMILY_180 ? REPLY_TIMEOUT_180_MS : REPLY_TIMEOUT_MS);
}

void sendcmdthread::device_cmd(int box, int port, int on) {
    selectCommand(FAMILY_12, box, port, on);
}
void sendcmdthread::device_cmd36(int box, int port, int on) {
    selectCommand(FAMILY_36, box, port, on);
}
void sendcmdthread::device_cmdtemp(int box, int port, int on) {
    selectCommand(FAMILY_TEMP, box, port, on);
}
void sendcmdthread::device_API(int box, int port, int on) {
    selectCommand(FAMILY_API, box, port, on);
}
void sendcmdthread::device_cmd180(int box, int port, int on) {
    selectCommand(FAMILY_180, box, port, on);
}

// ---- discovery probes -----------------------------------------------------------------------

bool sendcmdthread::FindUSB_36(int box) {
    // Each wrapper runs the discovery probe on the shared registry.
    return lw::FindUSB_36(*registry_, box);
}
bool sendcmdthread::FindUSB_180(int box) {
    return lw::FindUSB_180(*registry_, box);
}
bool sendcmdthread::FindUSB_API(int box) {
    return lw::FindUSB_API(*registry_, box);
}
