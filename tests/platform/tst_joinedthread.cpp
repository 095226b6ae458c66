// A joined thread is waited for until its system thread is gone: the destructors of its
// thread-local data, which run after QThread::wait() may already have returned, have ended.
#include "platform/joinedthread.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lw;

namespace {
std::atomic<bool> destructorEnded{false};

// Thread-local data whose destructor is slow, as a cipher library's per-thread clean-up can be.
struct SlowThreadData {
    bool used = false;
    ~SlowThreadData() {
        if (!used) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        destructorEnded.store(true);
    }
};
thread_local SlowThreadData slowData;
} // namespace

class TestJoinedThread : public QObject {
    Q_OBJECT
private slots:
    void waitGoneOutwaitsTheThreadLocalDestructors() {
        destructorEnded = false;
        JoinedThread thread;
        connect(&thread, &QThread::started, &thread, [] { slowData.used = true; }, Qt::DirectConnection);
        thread.start();
        thread.quit();
        QVERIFY(thread.wait());
        const bool endedAtWait = destructorEnded.load();
        QVERIFY(thread.waitGone());
        QVERIFY(destructorEnded.load());
        // What waitGone adds: the plain wait returned while the destructor still ran.
        QVERIFY2(!endedAtWait, "QThread::wait() outwaited the thread's destructors on its own");
    }

    void aThreadNeverStartedIsGoneAtOnce() {
        JoinedThread thread;
        QVERIFY(thread.waitGone(0));
    }

    void aLoopThatRunsOnRunsOutTheWait() {
        JoinedThread thread;
        thread.start();
        QVERIFY(!thread.waitGone(50));
        thread.quit();
        QVERIFY(thread.waitGone());
    }
};

QTEST_GUILESS_MAIN(TestJoinedThread)
#include "tst_joinedthread.moc"
