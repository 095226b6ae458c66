#include "playback/cmd_compute.h"

#include "devices/sendcmdthread.h"
#include "core/latch.h"
#include "platform/realtime.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>

#include <atomic>

using namespace lw;

namespace {
// The index of a network row's colours: its port on the network boxes; -1 for other rows.
int networkIndex(int family, int box, int port) {
    if (family != FAMILY_NETWORK || box < NETWORK_BOX || box >= NETWORK_BOX + NETWORK_BOXES || port < 0 ||
        port >= PORTS_PER_BOX)
        return -1;
    return (box - NETWORK_BOX) * PORTS_PER_BOX + port;
}
} // namespace

cmd_compute::cmd_compute(LightProject& project, SenderThreads threads, QObject* parent)
    : QObject(parent), project_(project), clock_(new PlayClockDriver(this)) {
    connect(clock_, &PlayClockDriver::frameDue, this, &cmd_compute::playFrame);
    for (int i = 0; i < SENDERS; ++i) {
        senders_[i] = new sendcmdthread(i);
        sendcmdthread* s = senders_[i];
        s->setProject(&project_); // before its thread starts, which then sees it
        if (threads == SenderThreads::Own) {
            threads_[i] = std::make_unique<lw::JoinedThread>();
            threads_[i]->setObjectName(QStringLiteral("sender %1").arg(i));
            s->moveToThread(threads_[i].get());
            threads_[i]->start(QThread::InheritPriority);
            // Real-time scheduling where the system grants it (one log line where not).
            QMetaObject::invokeMethod(s, "requestRealtime", Qt::QueuedConnection);
        }
        // The frame signals are not connected to every sender: each call is queued to the
        // sender of its box alone (deliver() below); the others would only drop it.
        // The preview goes from the sender's thread into the preview buffer, which the GUI
        // drains (preview()).
        s->setPreview(&preview_);
    }
}

cmd_compute::~cmd_compute() {
    if (thread() == QThread::currentThread()) haltClock(); // else the owner halted it on its thread
    // No call still waiting runs, nor any that a stalled box held up behind it.
    for (sendcmdthread* s : senders_) s->retire();
    // Each sender's last event of ours opens its latch, waited for before its loop is told to
    // end (an event still queued when a loop ends would never run): that is what orders the
    // sender's work before the delete below for ThreadSanitizer, which cannot see the locks
    // inside QThread::wait. The wait has one bound for all senders: a sender held inside a
    // transfer by a stalled box is left to end with the process (with its latch, which it
    // opens once it is free), and the window closes meanwhile.
    Latch* ended = new Latch[SENDERS];
    for (int i = 0; i < SENDERS; ++i)
        if (threads_[i])
            QMetaObject::invokeMethod(senders_[i], "markEnded", Qt::QueuedConnection, Q_ARG(void*, &ended[i]));
    const QDeadlineTimer deadline(SENDER_END_WAIT_MS);
    bool allEnded = true;
    for (int i = 0; i < SENDERS; ++i) {
        if (threads_[i]) {
            if (!ended[i].waitFor(int(deadline.remainingTime()))) {
                qWarning() << "cmd_compute: sender" << i << "still busy after" << SENDER_END_WAIT_MS
                           << "ms (a box stalled in a transfer?); its thread is left to end with the program";
                threads_[i]->quit();
                (void)threads_[i].release(); // a running thread cannot be destroyed
                allEnded = false;
                continue; // nor can its sender
            }
            threads_[i]->quit();
            threads_[i]->waitGone(); // also its system thread: the program may end next
        }
        delete senders_[i]; // its thread has ended, so no event of it is running
    }
    if (allEnded) delete[] ended;
}

bool cmd_compute::showDirect(int row, const uint32_t* rgb, int n) {
    if (playing() || row < 0 || row >= MAX_ROWS) return false;
    const RowSend& s = rows_[row];
    const int family = s.family.load(std::memory_order_acquire);
    const int box = s.box.load(std::memory_order_relaxed);
    const int port = s.port.load(std::memory_order_relaxed);
    const bool controller = family >= 0 && family < CONTROLLER_FAMILIES && box >= 0 && box < BOX_NUMBERS;
    if (!controller && !(family == FAMILY_KEYBOARD && box == KEYBOARD_BOX) && !(family == FAMILY_MEMORY && box == MEMORY_BOX))
        return false;
    return senders_[box]->showDirect(family, port, rgb, n);
}

sendcmdthread* cmd_compute::sender(int index) const {
    return index >= 0 && index < SENDERS ? senders_[index] : nullptr;
}

void cmd_compute::assign_row(int box, int port, int row, int family) {
    if (!project_.assign_row(box, port, row, family)) return; // refused and logged
    const int k = networkIndex(family, box, port);
    if (k >= 0) netLeds_[k].store(std::clamp(project_.readDevices()[row].LED_Num, 0, MAX_LEDS), std::memory_order_relaxed);
    RowSend& s = rows_[row];
    if (s.port.load(std::memory_order_acquire) != -1) return;
    s.box.store(box, std::memory_order_relaxed);
    s.port.store(port, std::memory_order_relaxed);
    s.family.store(family, std::memory_order_release);
}

void cmd_compute::release_rows() {
    for (RowSend& s : rows_) {
        s.family.store(-1, std::memory_order_release);
        s.box.store(-1, std::memory_order_relaxed);
        s.port.store(-1, std::memory_order_relaxed);
    }
}

void cmd_compute::setbrawnmem(int code) {
    sendcmdthread* s = senders_[MEMORY_BOX];
    if (s->thread() == QThread::currentThread())
        s->setbrawnmem(MEMORY_BOX, code);
    else
        QMetaObject::invokeMethod(
            s, [s, code] { s->setbrawnmem(MEMORY_BOX, code); }, Qt::QueuedConnection);
}

void cmd_compute::set_block_led(int red, int green, int blue, int led, int block, int box, int port, int row,
                                int family) {
    if (!project_.set_block_led(red, green, blue, led, block, box, port, row, family)) return;
    assign_row(box, port, row, family);
    previewOnSender(family, box, port, block);
}

// The colours are already in the model; the sender shows the block as a still frame. The
// call goes through the sender's call ring like the playback's own, so a preview and the
// frames of the same port stay in order and the newest of them wins.
void cmd_compute::previewOnSender(int family, int box, int port, int block) {
    using S = sendcmdthread::Slot;
    sendcmdthread::FrameCall call{S::Command, box, port, block, 1, 0};
    int index = box;
    switch (family) {
    case FAMILY_12: call.slot = S::Command; break;
    case FAMILY_36: call.slot = S::Command36; break;
    case FAMILY_TEMP: call.slot = S::CommandTemp; break;
    case FAMILY_API: call.slot = S::CommandAPI; break;
    case FAMILY_180: call.slot = S::Command180; break;
    case FAMILY_MEMORY:
        index = MEMORY_BOX;
        call = {S::BrawnMem, 1, port, block, MEMORY_BOX, 0};
        break;
    case FAMILY_KEYBOARD:
        index = KEYBOARD_BOX;
        call = {S::T20GT, 1, block, KEYBOARD_BOX, 0, 0};
        break;
    default:
        return;
    }
    sendcmdthread* s = sender(index);
    if (!s) return;
    if (s->queue(call)) s->wake();
}

void cmd_compute::stop_output() {
    for (sendcmdthread* s : senders_)
        s->clearQueue();
}

void cmd_compute::send_select_cmd(int tag, int box, int target, int family, int mode) {
    qDebug() << "send_select_cmd" << tag << box << target << family << mode;
    sendcmdthread* s = sender(box);
    if (!s) {
        qWarning() << "send_select_cmd: refused box" << box;
        return;
    }
    const bool onOff = mode == 0 || mode == 1;
    if (onOff) {
        if (family == FAMILY_MEMORY)
            s->device_cmdbrawnMem(box, target, mode);
        else
            s->select(family, box, target, mode); // families 0..4; others do nothing
        return;
    }
    if (family == FAMILY_MEMORY) senders_[MEMORY_BOX]->device_cmdbrawnMem(box, target, 2);
}

void cmd_compute::deliver(int index, int slot, int a, int b, int c, int d, int e) {
    if (index < 0 || index >= SENDERS) return;
    sendcmdthread* s = senders_[index];
    const sendcmdthread::FrameCall call{sendcmdthread::Slot(slot), a, b, c, d, e};
    if (s->thread() == QThread::currentThread()) {
        s->runCall(call); // a sender on this thread (tests) takes the call at once
    } else if (s->queue(call)) {
        wakeDue_[index] = true; // woken once, when the step is decided
    }
}

void cmd_compute::emitFor(int family, int box, int port, int blockId, int on, int motion) {
    using S = sendcmdthread::Slot;
    switch (family) {
    case FAMILY_12:
        emit send_cmd(box, port, blockId, on, motion);
        deliver(box, int(S::Command), box, port, blockId, on, motion);
        break;
    case FAMILY_36:
        emit send_cmd36(box, port, blockId, on, motion);
        deliver(box, int(S::Command36), box, port, blockId, on, motion);
        break;
    case FAMILY_TEMP:
        emit send_cmdtemp(box, port, blockId, on, motion);
        deliver(box, int(S::CommandTemp), box, port, blockId, on, motion);
        break;
    case FAMILY_API:
        emit send_cmdAPI(box, port, blockId, on, motion);
        deliver(box, int(S::CommandAPI), box, port, blockId, on, motion);
        break;
    case FAMILY_180:
        emit send_cmd180(box, port, blockId, on, motion);
        deliver(box, int(S::Command180), box, port, blockId, on, motion);
        break;
    case FAMILY_MEMORY:
        emit send_brawnMem(on, port, blockId, MEMORY_BOX, motion);
        deliver(MEMORY_BOX, int(S::BrawnMem), on, port, blockId, MEMORY_BOX, motion);
        break;
    case FAMILY_KEYBOARD:
        emit send_t20GT(on, blockId, KEYBOARD_BOX, 1);
        deliver(KEYBOARD_BOX, int(S::T20GT), on, blockId, KEYBOARD_BOX, 1, 0);
        break;
    default:
        break; // an unregistered row sends nothing
    }
}

void cmd_compute::receive_frame(int x) {
    const int rows = std::clamp(project_.deviceCount.load(std::memory_order_relaxed), 0, MAX_ROWS);
    for (int r = 0; r < rows; ++r) {
        RowSend& s = rows_[r];
        const int family = s.family.load(std::memory_order_acquire);
        const int box = s.box.load(std::memory_order_relaxed);
        const int port = s.port.load(std::memory_order_relaxed);
        // Families 5 and 10 name the current id where the others name the last one.
        const bool ownId = family == FAMILY_MEMORY || family == FAMILY_KEYBOARD;

        const LightProject::RowRead row = project_.readRow(r);
        if (family == FAMILY_NETWORK) {
            playNetworkRow(r, box, port, *row, x, s.walk);
            continue;
        }
        walkRow(*row, x, ownId, s.walk, [&](int id, int on, int motion) {
            emitFor(family, box, port, id, on, motion);
        });
    }
    // One wake-up per sender and step, however many of its ports were decided; so too for
    // the network lighting client.
    for (int i = 0; i < SENDERS; ++i)
        if (wakeDue_[i]) {
            wakeDue_[i] = false;
            senders_[i]->wake();
        }
    if (NetworkOutput* out = network_.load(std::memory_order_acquire)) out->frameDone();
}

void cmd_compute::playNetworkRow(int row, int box, int port, const RowBlocks& blocks, int x, RowSendState& walk) {
    const int k = networkIndex(FAMILY_NETWORK, box, port);
    if (k < 0) return;
    int id = -1, on = 0;
    walkRow(blocks, x, false, walk, [&](int j, int o, int) {
        id = j;
        on = o;
    });
    uint32_t* rgb = netRgb_[k];
    const int leds = netLeds_[k].load(std::memory_order_relaxed);
    if (id >= 0) {
        uint32_t before[MAX_LEDS];
        std::copy(rgb, rgb + leds, before);
        if (on == 1)
            project_.readBox(box).copyBlock(port, id, rgb, MAX_LEDS);
        else
            std::fill(rgb, rgb + MAX_LEDS, 0u);
        if (!netPreviewed_[k] || !std::equal(rgb, rgb + leds, before)) {
            preview_.publish(row, rgb, leds);
            netPreviewed_[k] = true;
        }
    }
    if (NetworkOutput* out = network_.load(std::memory_order_acquire)) out->rowColours(row, rgb, leds);
}

// ---- the play clock ------------------------------------------------------------------------

void cmd_compute::startPlay(int x, int zoom) {
    playing_.store(true, std::memory_order_release);
    requestX_.store(x, std::memory_order_relaxed);
    requestZoom_.store(zoom, std::memory_order_relaxed);
    playX_.store(x, std::memory_order_release);
    run_.fetch_add(1, std::memory_order_acq_rel); // publishes the request with it
    QMetaObject::invokeMethod(this, "beginRequestedRun", Qt::QueuedConnection);
}

void cmd_compute::beginRequestedRun() {
    const unsigned run = run_.load(std::memory_order_acquire);
    beginRun(requestX_.load(std::memory_order_relaxed), requestZoom_.load(std::memory_order_relaxed), run);
}

int cmd_compute::stopPlay() {
    playing_.store(false, std::memory_order_release);
    run_.fetch_add(1, std::memory_order_acq_rel); // a tick still to come stops its clock
    // Nothing waiting for a sender plays on after Stop: the rings are emptied now, and again
    // behind any step the playback thread has still to take.
    stop_output();
    QMetaObject::invokeMethod(this, "endRun", Qt::QueuedConnection);
    return playX_.load(std::memory_order_acquire);
}

void cmd_compute::endRun() {
    haltClock();
    stop_output();
}

void cmd_compute::requestRealtime() {
    requestRealtimeForCurrentThread("play clock");
}

void cmd_compute::haltClock() {
    clock_->stop();
    publishClockRun(false);
}

void cmd_compute::publishClockRun(bool running) {
    const unsigned seq = runSeq_.load(std::memory_order_relaxed);
    runSeq_.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const PlayClock& c = clock_->clock();
    runRunning_.store(running, std::memory_order_relaxed);
    runOriginNs_.store(c.originNs(), std::memory_order_relaxed);
    runStartX_.store(c.startX(), std::memory_order_relaxed);
    runZoom_.store(c.zoom(), std::memory_order_relaxed);
    runSeq_.store(seq + 2, std::memory_order_release);
}

cmd_compute::ClockRun cmd_compute::clockRun() const {
    ClockRun r;
    for (;;) {
        const unsigned before = runSeq_.load(std::memory_order_acquire);
        r.running = runRunning_.load(std::memory_order_relaxed);
        r.originNs = runOriginNs_.load(std::memory_order_relaxed);
        r.startX = runStartX_.load(std::memory_order_relaxed);
        r.zoom = runZoom_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (!(before & 1) && runSeq_.load(std::memory_order_relaxed) == before) {
            r.run = before / 2;
            return r;
        }
        QThread::yieldCurrentThread();
    }
}

bool cmd_compute::haltClockAndWait() {
    if (thread() == QThread::currentThread() || !thread()->isRunning()) {
        haltClock();
        return true;
    }
    auto* halted = new Latch;
    haltLatch_.store(halted, std::memory_order_release);
    QMetaObject::invokeMethod(this, "haltAndMark", Qt::QueuedConnection);
    if (!halted->waitFor(HALT_WAIT_MS)) {
        qWarning() << "cmd_compute: the playback thread did not stop its clock within" << HALT_WAIT_MS << "ms";
        return false; // the latch stays: the playback thread opens it when it gets there
    }
    haltLatch_.store(nullptr, std::memory_order_relaxed);
    delete halted;
    return true;
}

void cmd_compute::haltAndMark() {
    haltClock();
    if (Latch* halted = haltLatch_.load(std::memory_order_acquire)) halted->open();
}

void cmd_compute::beginRun(int x, int zoom, unsigned run) {
    if (run != run_.load(std::memory_order_acquire)) return; // stopped or restarted since
    runningRun_ = run;
    lastEndRow_ = latestEndRow();
    played_.store(0, std::memory_order_relaxed);
    skipped_.store(0, std::memory_order_relaxed);
    clock_->start(x, zoom); // plays x at once
    publishClockRun(true);
}

int cmd_compute::rowEnd(int row) const {
    const LightProject::RowRead r = project_.readRow(row);
    return r->block_id >= 1 && r->block_id < MAX_BLOCK_IDS ? r->b_x2[r->block_id - 1] : 0;
}

int cmd_compute::latestEndRow() const {
    int best = 0, bestEnd = -1;
    const int rows = std::clamp(project_.deviceCount.load(), 0, MAX_ROWS);
    for (int r = 0; r < rows; ++r) {
        const LightProject::RowRead row = project_.readRow(r);
        for (int j = 0; j < row->block_id; ++j) {
            if (row->b_x2[j] >= bestEnd) {
                bestEnd = row->b_x2[j];
                best = r;
            }
        }
    }
    return best;
}

void cmd_compute::playFrame(int x) {
    if (runningRun_ != run_.load(std::memory_order_acquire)) {
        haltClock(); // Stop was pressed (or a new run asked for) since this run began
        return;
    }
    const PlayClock::Stats& stats = clock_->clock().stats();
    played_.store(long(stats.delivered), std::memory_order_relaxed);
    skipped_.store(long(stats.skipped), std::memory_order_relaxed);
    int end = rowEnd(lastEndRow_);
    if (x >= end) {
        // The blocks may have changed since the loop point was found (a row emptied, a show
        // cleared or replaced): it is worked out again before the show loops.
        lastEndRow_ = latestEndRow();
        end = rowEnd(lastEndRow_);
    }
    if (end <= TIMELINE_ORIGIN_X) { // no block left anywhere: nothing to loop over
        clock_->stop();
        qDebug() << "playFrame: the show has no block left; the clock stops";
        emit showEmpty(runningRun_);
        return;
    }
    if (x >= end) { // the show loops from the beginning; the next tick plays the origin
        clock_->restart(TIMELINE_ORIGIN_X);
        publishClockRun(true);
        playX_.store(TIMELINE_ORIGIN_X, std::memory_order_release);
        emit looped();
        return;
    }
    playX_.store(x, std::memory_order_release);
    emit send_frame(x);
    receive_frame(x);
}

void cmd_compute::timerframe() {
    receive_frame(project_.redLineX.load() + project_.zoom.load());
}

void cmd_compute::frameChangedslot(int) {
    timerframe();
}

void cmd_compute::cmdpushstart(int value) {
    qDebug() << "pushstart!!!" << value;
}

void cmd_compute::change_color_mode() {}
