/*
 * Talks to a PulseAudio-protocol server through libpulse's threaded main loop. connect creates the
 * loop and a context and waits until it is ready. query lists the sink inputs and keeps the one
 * that has this process's id and the highest index. disconnect takes everything down. Callbacks
 * run on libpulse's event thread and wake the caller by signalling the loop. Wait polls a
 * condition, dropping the loop lock between checks, until a CLOCK_MONOTONIC deadline. Context
 * calls are made with the loop lock held.
 */
#include "audio/serverlatency.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/thread-mainloop.h>

#include <QByteArray>
#include <QDebug>

#include <cstring>
#include <time.h>
#include <unistd.h>

namespace lw {

namespace {

qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Monotonic time, so deadlines are unaffected by changes to the wall clock.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Wait {
    pa_threaded_mainloop* loop;
    // Waits on the loop's condition (its lock held) until done or the deadline passes.
    template <class Done> bool until(Done done, qint64 deadlineNs) {
        while (!done()) {
            if (monotonicNs() >= deadlineNs) return false;
            // Unlocking lets the event thread run the callbacks that set the condition. The lock
            // is taken again before the next check.
            pa_threaded_mainloop_unlock(loop);
            timespec pause{0, 1000000}; // the condition has no timed wait: poll every ms
            nanosleep(&pause, nullptr);
            pa_threaded_mainloop_lock(loop);
        }
        return true;
    }
};

// Only wakes the waiters; the predicate reads the state again itself.
void onState(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

struct Query {
    pa_threaded_mainloop* loop = nullptr;
    QByteArray pid;
    // done is set by the end-of-list callback, while found is set only when a stream of this
    // process was seen.
    bool done = false;
    bool found = false;
    uint32_t index = 0;
    qint64 latencyUs = 0;
};

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
    auto* q = static_cast<Query*>(userdata);
    if (eol) {
        q->done = true;
        pa_threaded_mainloop_signal(q->loop, 0);
        return;
    }
    if (!info) return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // Streams are matched by the process-id property, compared as decimal text.
    if (!pid || q->pid != pid) return;
    if (q->found && info->index < q->index) return; // the newest stream of ours wins
    q->found = true;
    q->index = info->index;
    // The stream's buffered time plus its sink's latency, both in microseconds.
    q->latencyUs = qint64(info->buffer_usec) + qint64(info->sink_usec);
}

} // namespace

ServerLatency::ServerLatency() = default;

ServerLatency::~ServerLatency() {
    disconnect();
}

bool ServerLatency::connect(int timeoutMs) {
    // An existing context always comes with a running loop, so there is nothing more to do.
    if (context_) return true;
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return false;
    }
    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Lumaweave song clock");
    bool ok = context_ != nullptr;
    if (ok) {
        pa_context_set_state_callback(context_, onState, loop_);
        // With NOAUTOSPAWN, no server is started when none runs, and the connection then fails.
        ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    }
    if (ok) {
        const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
        ok = Wait{loop_}.until(
                 [this] {
                     const pa_context_state_t s = pa_context_get_state(context_);
                     // Waiting stops on READY or on any failed or terminated state. The check
                     // after the wait tells the two apart.
                     return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                 },
                 deadline) &&
             pa_context_get_state(context_) == PA_CONTEXT_READY;
    }
    pa_threaded_mainloop_unlock(loop_);
    // disconnect runs only after the unlock, because it stops the loop's thread.
    if (!ok) disconnect();
    return ok;
}

void ServerLatency::disconnect() {
    // The loop thread is stopped first, so no callback runs while the context is released.
    if (loop_) pa_threaded_mainloop_stop(loop_);
    if (context_) {
        // Clearing the callback keeps onState from being reached during teardown.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

ServerLatency::Reading ServerLatency::query(int timeoutMs) {
    Reading r;
    if (!context_) return r;
    Query q;
    q.loop = loop_;
    q.pid = QByteArray::number(qint64(getpid()));
    pa_threaded_mainloop_lock(loop_);
    // A dropped connection is torn down, so connected() turns false and a later connect starts
    // afresh.
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        pa_threaded_mainloop_unlock(loop_);
        disconnect();
        return r;
    }
    r.askedNs = monotonicNs();
    pa_operation* op = pa_context_get_sink_input_info_list(context_, onSinkInput, &q);
    bool answered = false;
    if (op) {
        answered = Wait{loop_}.until([&q] { return q.done; }, r.askedNs + qint64(timeoutMs) * 1000000);
        // On a timeout the operation is cancelled, so that onSinkInput cannot later write into q,
        // which lives on this stack.
        if (!answered) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    r.answeredNs = monotonicNs();
    pa_threaded_mainloop_unlock(loop_);
    // ok needs both a complete answer and a matching stream. latencyUs stays 0 when no stream was
    // found.
    r.ok = answered && q.found;
    r.latencyUs = q.latencyUs;
    return r;
}

} // namespace lw
