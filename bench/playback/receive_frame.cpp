// One playback step over a full rig: 80 rows of 1500 blocks each, the line in the middle of
// the strip, every row inside a block, so each step emits one on-signal per row, posted to
// the twenty senders on their own threads. Prints the time per step on the playback thread
// and the processor time of the whole process (senders included) per step, and each as a
// share of one core at 50 steps a second.
#include "bench/benchutil.h"
#include "devices/sendcmdthread.h"
#include "playback/cmd_compute.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>

using namespace lw;

namespace {
using lwbench::cpuSeconds;

// Waits until every sender has handled what was posted to it.
void drain(cmd_compute& cmd) {
    for (int i = 0; i < cmd_compute::SENDERS; ++i)
        QMetaObject::invokeMethod(
            cmd.sender(i), [] {}, Qt::BlockingQueuedConnection);
}

void report(const char* what, int steps, qint64 wallNs, double cpu) {
    const double perStep = double(wallNs) / steps / 1000.0;
    const double cpuPerStep = cpu / steps * 1e6;
    std::printf("%-44s %8.1f us per step on the playback thread (%.2f %% of one core at 50/s)\n", what,
                perStep, perStep * 50 / 1e4);
    std::printf("%-44s %8.1f us processor time per step, all threads   (%.2f %% of one core at 50/s)\n", "",
                cpuPerStep, cpuPerStep * 50 / 1e4);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    auto project = std::make_unique<LightProject>();
    constexpr int ROWS = MAX_ROWS, BLOCKS = 1500;
    project->deviceCount = ROWS;
    for (int r = 0; r < ROWS; ++r) {
        auto w = project->writeRow(r);
        for (int j = 1; j <= BLOCKS; ++j) { // two frames each, edge to edge over the whole strip
            w->b_x1[j] = TIMELINE_ORIGIN_X + 2 * (j - 1);
            w->b_x2[j] = w->b_x1[j] + 2;
            w->block_motion[j] = j % 2;
        }
        w->block_id = BLOCKS + 1;
    }
    cmd_compute cmd(*project);
    for (int r = 0; r < ROWS; ++r)
        cmd.assign_row(r / PORTS_PER_BOX, r % PORTS_PER_BOX, r, r % 5);
    const int x = stripEnd(1) / 2; // mid-strip

    long emitted = 0;
    auto counter = QObject::connect(&cmd, &cmd_compute::send_cmd, [&emitted] { ++emitted; });
    cmd.receive_frame(x);
    QObject::disconnect(counter);
    drain(cmd);
    std::printf(
        "rig: %d rows x %d blocks, line at x = %d; one step emits %ld send_cmd of %d on-signals, each "
        "queued to its own box's sender\n",
        ROWS, BLOCKS, x, emitted, ROWS);

    constexpr int STEPS = 400;
    QElapsedTimer t;
    double cpu0 = cpuSeconds();
    t.start();
    // Each step is handled by the senders before the next, as at 50 steps a second; only
    // the step itself is timed on the playback thread.
    qint64 wall = 0;
    for (int i = 0; i < STEPS; ++i) {
        t.restart();
        cmd.receive_frame(x);
        wall += t.nsecsElapsed();
        drain(cmd);
    }
    report("receive_frame with its signals and sender calls:", STEPS, wall, cpuSeconds() - cpu0);
    long dropped = 0;
    for (int i = 0; i < cmd_compute::SENDERS; ++i) dropped += cmd.sender(i)->droppedCalls();
    std::printf("calls dropped because a sender's queue was full: %ld\n", dropped);


    return 0;
}
