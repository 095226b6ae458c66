/*
 * Keeps an array of SENDERS sendcmdthread objects, each optionally on its own QThread, and turns
 * timeline positions and single edits into device commands. assign_row records the box, port and
 * family each row sends to, in atomics, so the GUI thread can write them while receive_frame reads
 * them. receive_frame walks every registered row at a timeline x. For each block the walk decides,
 * it emits a family-specific signal and hands a FrameCall to the one sender of that row's box.
 * Senders that received a queued call are woken once after the whole step.
 */
#include "timeline/cmd_compute.h"

#include "devices/sendcmdthread.h"

#include <QDebug>
#include <QThread>

using namespace lw;

// With SenderThreads::Own every sender is moved to a started thread of its own. Otherwise the
// senders stay on the constructing thread, so deliver() and setbrawnmem() call them directly
// instead of queueing.
cmd_compute::cmd_compute(LightProject& project, SenderThreads threads, QObject* parent)
    : QObject(parent), project_(project) {
    for (int i = 0; i < SENDERS; ++i) {
        senders_[i] = new sendcmdthread(i);
        if (threads == SenderThreads::Own) {
            threads_[i] = std::make_unique<QThread>();
            threads_[i]->setObjectName(QStringLiteral("sender %1").arg(i));
            senders_[i]->moveToThread(threads_[i].get());
            threads_[i]->start(QThread::InheritPriority);
        }
        sendcmdthread* s = senders_[i];
        s->setProject(&project_);
        // The frame signals are not connected to every sender: each call is queued to the
        // sender of its box alone (deliver() below); the others would only drop it.
        // The preview goes from the sender's thread into the preview buffer, which the GUI
        // drains (preview()).
        s->setPreview(&preview_);
    }
}

// Unowned slots of threads_ are null, so their senders are only deleted. An owned thread is quit
// and joined before its sender goes.
cmd_compute::~cmd_compute() {
    for (int i = 0; i < SENDERS; ++i) {
        if (threads_[i]) {
            threads_[i]->quit();
            threads_[i]->wait();
        }
        delete senders_[i]; // its thread has ended, so no event of it is running
    }
}

// Out-of-range indexes give nullptr, and previewOnSender and send_select_cmd check for it before
// use.
sendcmdthread* cmd_compute::sender(int index) const {
    return index >= 0 && index < SENDERS ? senders_[index] : nullptr;
}

void cmd_compute::assign_row(int box, int port, int row, int family) {
    // When the project refuses the assignment, the row's send state is left untouched.
    if (!project_.assign_row(box, port, row, family)) return; // refused and logged
    RowSend& s = rows_[row];
    // The first assignment of a row wins. While port is not -1 a later call keeps the old box,
    // port and family; only release_rows reopens the row.
    if (s.port.load(std::memory_order_acquire) != -1) return;
    s.box.store(box, std::memory_order_relaxed);
    s.port.store(port, std::memory_order_relaxed);
    // family is stored last, with release, so that receive_frame, which loads family with acquire,
    // also sees the box and port written before it.
    s.family.store(family, std::memory_order_release);
}

// Each row's family drops to -1 first, so a frame that reads it falls through emitFor's default
// and sends nothing. port back at -1 lets assign_row take the row again.
void cmd_compute::release_rows() {
    for (RowSend& s : rows_) {
        s.family.store(-1, std::memory_order_release);
        s.box.store(-1, std::memory_order_relaxed);
        s.port.store(-1, std::memory_order_relaxed);
    }
}

// A memory sender on the caller's thread is called at once; one on another thread gets the call
// queued onto its event loop.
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
    // A refused colour change neither assigns the row nor previews anything.
    if (!project_.set_block_led(red, green, blue, led, block, box, port, row, family)) return;
    assign_row(box, port, row, family);
    previewOnSender(family, box, port, block);
}

// The colours are already in the model; the sender shows the block as a still frame.
void cmd_compute::previewOnSender(int family, int box, int port, int block) {
    // Keyboard and memory families always go to their fixed sender whatever box is passed; the
    // others go to the sender of their box. For example, family FAMILY_MEMORY with box 3 still
    // uses senders_[MEMORY_BOX].
    const int index = family == FAMILY_KEYBOARD ? KEYBOARD_BOX : family == FAMILY_MEMORY ? MEMORY_BOX : box;
    sendcmdthread* s = sender(index);
    if (!s) return;
    switch (family) {
    case FAMILY_12:
        // Each preview is queued with on = 1 and motion 0; [=] copies the ints and the sender
        // pointer into the call.
        QMetaObject::invokeMethod(
            s, [=] { s->send_Command(box, port, block, 1, 0); }, Qt::QueuedConnection);
        break;
    case FAMILY_36:
        QMetaObject::invokeMethod(
            s, [=] { s->send_Command_36(box, port, block, 1, 0); }, Qt::QueuedConnection);
        break;
    case FAMILY_TEMP:
        QMetaObject::invokeMethod(
            s, [=] { s->send_Command_temp(box, port, block, 1, 0); }, Qt::QueuedConnection);
        break;
    case FAMILY_API:
        QMetaObject::invokeMethod(
            s, [=] { s->send_Command_API(box, port, block, 1, 0); }, Qt::QueuedConnection);
        break;
    case FAMILY_180:
        QMetaObject::invokeMethod(
            s, [=] { s->send_Command_180(box, port, block, 1, 0); }, Qt::QueuedConnection);
        break;
    case FAMILY_MEMORY:
        QMetaObject::invokeMethod(
            s, [=] { s->send_Command_brawnMem(1, port, block, MEMORY_BOX, 0); }, Qt::QueuedConnection);
        break;
    case FAMILY_KEYBOARD:
        QMetaObject::invokeMethod(
            s, [=] { s->send_Command_t20GT(1, block, KEYBOARD_BOX, 0); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

// Unlike previewOnSender, this runs the device call on the calling thread, and the sender is
// chosen by box for every family.
void cmd_compute::send_select_cmd(int tag, int box, int target, int family, int mode) {
    qDebug() << "send_select_cmd" << tag << box << target << family << mode;
    sendcmdthread* s = sender(box);
    if (!s) {
        qWarning() << "send_select_cmd: refused box" << box;
        return;
    }
    // Modes 0 and 1 pass straight through to the family's device call. Any other mode matters only
    // for the memory family.
    const bool onOff = mode == 0 || mode == 1;
    if (onOff) {
        switch (family) {
        case FAMILY_12:
            s->device_cmd(box, target, mode);
            return;
        case FAMILY_36:
            s->device_cmd36(box, target, mode);
            return;
        case FAMILY_TEMP:
            s->device_cmdtemp(box, target, mode);
            return;
        case FAMILY_API:
            s->device_API(box, target, mode);
            return;
        case FAMILY_180:
            s->device_cmd180(box, target, mode);
            return;
        case FAMILY_MEMORY:
            s->device_cmdbrawnMem(box, target, mode);
            return;
        default:
            return;
        }
    }
    // A memory row in any other mode sends mode 2 through the memory sender, still naming the
    // caller's box. For example, mode 3 gives device_cmdbrawnMem(box, target, 2).
    if (family == FAMILY_MEMORY) senders_[MEMORY_BOX]->device_cmdbrawnMem(box, target, 2);
}

// An index outside 0..SENDERS-1 drops the call without a signal or a wake-up.
void cmd_compute::deliver(int index, int slot, int a, int b, int c, int d, int e) {
    if (index < 0 || index >= SENDERS) return;
    sendcmdthread* s = senders_[index];
    const sendcmdthread::FrameCall call{sendcmdthread::Slot(slot), a, b, c, d, e};
    // A wake is marked only when queue() accepts the call; a refused call leaves wakeDue_
    // untouched.
    if (s->thread() == QThread::currentThread()) {
        s->runCall(call); // a sender on this thread (tests) takes the call at once
    } else if (s->queue(call)) {
        wakeDue_[index] = true; // woken once, when the step is decided
    }
}

// Every family both emits its signal and delivers one FrameCall. The memory and keyboard calls
// carry their fixed box number among the arguments.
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
    // The row count is clamped to 0..MAX_ROWS, so a negative or oversized device count cannot
    // index past rows_.
    const int rows = std::clamp(project_.deviceCount.load(std::memory_order_relaxed), 0, MAX_ROWS);
    for (int r = 0; r < rows; ++r) {
        RowSend& s = rows_[r];
        const int family = s.family.load(std::memory_order_acquire);
        const int box = s.box.load(std::memory_order_relaxed);
        const int port = s.port.load(std::memory_order_relaxed);
        // Families 5 and 10 name the current id where the others name the last one.
        const bool ownId = family == FAMILY_MEMORY || family == FAMILY_KEYBOARD;

        // s.walk lives in rows_, so the walk state of each row carries over from one call to the
        // next.
        const LightProject::RowRead row = project_.readRow(r);
        walkRow(*row, x, ownId, s.walk, [&](int id, int on, int motion) {
            emitFor(family, box, port, id, on, motion);
        });
    }
    // One wake-up per sender and step, however many of its ports were decided.
    for (int i = 0; i < SENDERS; ++i)
        if (wakeDue_[i]) {
            // The flag is cleared before the wake, so the next step starts with no wakes pending.
            wakeDue_[i] = false;
            senders_[i]->wake();
        }
}

void cmd_compute::timerframe() {
    // The frame is read one zoom step past the red line. For example, redLineX 100 and zoom 4 give
    // receive_frame(104).
    receive_frame(project_.redLineX.load() + project_.zoom.load());
}

// The frame number is ignored; the position always comes from the project's red line and zoom.
void cmd_compute::frameChangedslot(int) {
    timerframe();
}

void cmd_compute::cmdpushstart(int value) {
    qDebug() << "pushstart!!!" << value;
}

void cmd_compute::change_color_mode() {}
