// What this machine itself allows, without any of the program's code: one thread sleeps to an
// absolute deadline every 20 ms (as the play clock does) and then rings an eventfd that a second
// thread waits on in poll() (as a box's sender waits on its doorbell). Printed for each
// condition: how late the sleeper woke after its deadline (the tick) and how long the ring took
// to wake the waiter (the hand-over), median, 99th percentile and largest. The conditions: both
// processors idle, and both kept busy by two spinning processes at the lowest priority. When the
// idle figures are far above the busy ones, the time goes to waking an idle processor (on a
// virtual machine, the host scheduling the halted virtual processor again), which no program can
// shorten. Arguments: [seconds per condition, 10] ["rr": both threads at round-robin priority
// 10, which needs root or CAP_SYS_NICE].
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

int64_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Figures {
    double median, p99, max;
};

Figures figures(std::vector<int64_t> ns) {
    if (ns.empty()) return {0, 0, 0};
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return double(ns[std::min(ns.size() - 1, size_t(q * double(ns.size())))]) / 1e6; };
    return {at(0.5), at(0.99), double(ns.back()) / 1e6};
}

bool roundRobin() {
    sched_param p{};
    p.sched_priority = 10;
    return pthread_setschedparam(pthread_self(), SCHED_RR, &p) == 0;
}

// Runs one condition for `seconds`; returns false when real-time priority was asked and refused.
bool measure(const char* name, int seconds, bool rr) {
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        std::perror("eventfd");
        return false;
    }
    const int periods = seconds * 50;
    std::vector<int64_t> rang(size_t(periods), 0), woke(size_t(periods), 0), late;
    late.reserve(size_t(periods));
    std::atomic<int> current{-1};
    std::atomic<bool> done{false}, refused{false};
    std::thread waiter([&] {
        if (rr && !roundRobin()) refused = true;
        pollfd p{fd, POLLIN, 0};
        while (!done.load()) {
            if (poll(&p, 1, 100) <= 0) continue;
            const int64_t t = now();
            uint64_t value;
            if (read(fd, &value, sizeof value) != sizeof value) continue;
            const int k = current.load(std::memory_order_acquire);
            if (k >= 0 && woke[size_t(k)] == 0) woke[size_t(k)] = t;
        }
    });
    if (rr && !roundRobin()) refused = true;
    int64_t due = now() + 100000000;
    for (int k = 0; k < periods; ++k, due += 20000000) {
        const timespec at{time_t(due / 1000000000), long(due % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        const int64_t t = now();
        late.push_back(t - due);
        current.store(k, std::memory_order_release);
        rang[size_t(k)] = now();
        const uint64_t one = 1;
        if (write(fd, &one, sizeof one) != sizeof one) std::perror("write");
    }
    usleep(50000);
    done = true;
    waiter.join();
    close(fd);
    if (refused) return false;
    std::vector<int64_t> handOver;
    long missed = 0;
    for (int k = 0; k < periods; ++k) {
        if (woke[size_t(k)] == 0)
            ++missed;
        else
            handOver.push_back(woke[size_t(k)] - rang[size_t(k)]);
    }
    const Figures tick = figures(late), hand = figures(handOver);
    std::printf("%-24s %6.3f %8.3f %8.3f   %6.3f %8.3f %8.3f   %ld\n", name, tick.median, tick.p99, tick.max,
                hand.median, hand.p99, hand.max, missed);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const bool rr = argc > 2 && std::strcmp(argv[2], "rr") == 0;
    std::printf("scheduling: %s; %d s per condition, a period of 20 ms; figures in ms\n",
                rr ? "round-robin priority 10" : "normal", seconds);
    std::printf("%-24s %6s %8s %8s   %6s %8s %8s   %s\n", "condition", "tick", "p99", "max", "hand", "p99", "max",
                "not woken");
    if (!measure("idle", seconds, rr)) {
        std::printf("round-robin priority refused: run as root or with CAP_SYS_NICE, or without \"rr\"\n");
        return 1;
    }
    std::vector<pid_t> spinners;
    for (int n = 0; n < 2; ++n) {
        const pid_t pid = fork();
        if (pid == 0) {
            const sched_param normal{};
            sched_setscheduler(0, SCHED_OTHER, &normal); // not the round-robin the parent may hold
            setpriority(PRIO_PROCESS, 0, 19);
            for (volatile unsigned long i = 0;; ++i) {
            }
        }
        if (pid > 0) spinners.push_back(pid);
    }
    measure("two busy processes", seconds, rr);
    for (pid_t pid : spinners) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return 0;
}
