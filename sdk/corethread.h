#pragma once
// Stopping a core object that lives on a thread of its own (the network lighting client's
// and server's cores). The core's "shutdown" slot is queued to its thread, and the last
// event the core takes opens its `shutDown` latch (an atomic ThreadSanitizer can see, unlike
// the locks inside QThread::wait). The calling thread waits for that at most
// CORE_STOP_WAIT_MS; a thread that does not answer in time is left, with its core, to end
// with the program rather than freed under it, with a log line.
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <memory>

namespace lw::sdk {

inline constexpr int CORE_STOP_WAIT_MS = 2000;

// core and thread are cleared either way. `who` names the thread in the log line.
template <class Core> void stopCoreThread(Core*& core, std::unique_ptr<QThread>& thread, const char* who) {
    if (!core) return;
    QMetaObject::invokeMethod(core, "shutdown", Qt::QueuedConnection);
    if (!core->shutDown.waitFor(CORE_STOP_WAIT_MS)) {
        qWarning() << who << "did not stop within" << CORE_STOP_WAIT_MS << "ms";
        thread->quit();
        (void)thread.release();
        core = nullptr;
        return;
    }
    thread->quit();
    thread->wait();
    delete core;
    core = nullptr;
    thread.reset();
}

} // namespace lw::sdk
