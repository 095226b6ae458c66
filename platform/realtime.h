#pragma once
// Real-time scheduling for the playback threads, asked of RealtimeKit on the system D-Bus, so
// that no root and no scheduling privilege of our own are needed.
//
// Threads: requestRealtimeForCurrentThread is called once by each playback thread (the play
// clock, each sender, each probe sender, the network lighting client) from inside that
// thread at its start, never on the GUI thread; up to twenty-two threads call it at the same
// moment. It may block for a bounded time (REALTIME_BUS_WAIT_MS for the first contact with
// the bus, then one call of at most REALTIME_CALL_TIMEOUT_MS) and never afterwards: nothing
// here runs on the tick path.
//
// Shared state, all process-wide and never freed:
// - the service's offer (MaxRealtimePriority, MinNiceLevel, RTTimeUSecMax, or why there is
//   none) is read once, on a helper thread of its own, and published under a mutex with a
//   condition variable; callers wait for it at most REALTIME_BUS_WAIT_MS, so a bus that never
//   answers stalls no thread for long. The helper first asks the bus on a socket of its own
//   whether it answers at all (bounded), so that it never sits in Qt's first contact with a
//   silent bus; it is joined at exit, at most REALTIME_EXIT_WAIT_MS, before Qt's D-Bus
//   machinery goes;
// - that helper also lowers the process's RLIMIT_RTTIME (soft and hard) to what the service
//   requires, and installs a SIGXCPU handler (see below); child processes inherit the limit,
//   which only concerns real-time threads;
// - the kernel ids of the threads made real-time sit in a fixed table of atomics, written by
//   the requesting threads and read by the signal handler; a thread's entry is freed by the
//   thread itself when it ends;
// - whether the one failure line was written is an atomic flag.
//
// A real-time thread that runs half its CPU limit (REALTIME_RTTIME_SOFT_DIVISOR) without blocking
// gets SIGXCPU from the kernel (the hard limit would kill the process). Our handler then puts
// every thread of the table back to normal scheduling and writes one line to standard error,
// so the program keeps running at normal priority; later requests are refused. Playback
// threads block on every frame, so they never come near the limit.
//
// A playback thread left at normal priority (no service, a refusal, an overrun) asks the kernel
// for a short time slice instead (PLAYBACK_SLICE_US, through sched_setattr; no privilege
// needed, its nice level kept). A scheduler that honours it (Linux 6.12 and later) lets such a
// thread take the processor from a busy program as soon as it wakes, instead of at the next
// scheduler tick (up to 4 ms later at 250 Hz); older kernels ignore it.
#include <cstdint>

namespace lw {

// The priority we ask for: modest, and never above what the service offers.
constexpr std::uint32_t REALTIME_PRIORITY = 10;
// The time-out of every D-Bus call made here.
constexpr int REALTIME_CALL_TIMEOUT_MS = 1000;
// How long a caller waits for the first contact with the bus (connection and the offer).
constexpr int REALTIME_BUS_WAIT_MS = 1500;
// The soft CPU limit is the hard one divided by this: SIGXCPU comes at half the hard limit.
constexpr long long REALTIME_RTTIME_SOFT_DIVISOR = 2;
// The time slice a playback thread at normal priority asks for: the least the kernel allows.
// A frame's work on these threads takes a few tens of microseconds.
constexpr unsigned long long PLAYBACK_SLICE_US = 100;
// How many threads may be made real-time at once (clock, 20 senders, 16 probe senders).
constexpr int REALTIME_MAX_THREADS = 64;
// How long the program's exit waits for the helper that reads the service's offer.
constexpr int REALTIME_EXIT_WAIT_MS = REALTIME_BUS_WAIT_MS + REALTIME_CALL_TIMEOUT_MS;

// Asks for real-time round-robin scheduling of the calling thread. Called once by each
// playback thread (the play clock, each sender) from inside that thread, never on the GUI thread.
// True when granted. Where RealtimeKit is absent or refuses, the thread keeps normal priority
// with a short time slice; the first such failure in the process is logged (one qWarning line
// saying why and that playback runs at normal priority), later ones are not. The GUI thread is
// refused and left as it is.
bool requestRealtimeForCurrentThread(const char* threadName);

// How many threads hold an entry of the real-time table now (each entry is freed when its
// thread ends).
int realtimeThreadCount();

} // namespace lw
