// What the song costs under a full show: the editor's output path (the play clock and the
// senders of the full virtual rig, 16 boxes x 5 ports, Motion on every block) plays in this
// process, with the song player following its clock as the editor's does, at a private
// PulseAudio with a null sink. In one run, turns of SECONDS (default 10) alternate between
// the show alone (the player holds no song) and the show with a 60 s song sounding; the
// processor time of this process is taken for each turn, and the sound server's beside it.
// Printed per turn and in sum: the share of a core without the song, with it, and the
// difference (the goal: under 3 % of a core).
//   bench_song_cpu [seconds per turn=10] [turns of each=3]
#include "audio/songplayer.h"
#include "benchutil.h"
#include "devices/deviceregistry.h"
#include "devices/devicesetup.h"
#include "devices/discovery.h"
#include "playback/cmd_compute.h"
#include "player/playerfixture.h"
#include "audio/soundserver.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace lw;

namespace {

// A song that is never silent: a chord with a slow swell, as a song would keep the output busy.
SongPtr makeSong() {
    auto song = std::make_shared<Song>();
    song->path = QStringLiteral("chord");
    song->pcm.resize(size_t(SONG_MAX_SAMPLES) * SONG_CHANNELS);
    for (qint64 f = 0; f < SONG_MAX_SAMPLES; ++f) {
        const double t = double(f) / SONG_RATE;
        const double v = (std::sin(2 * M_PI * 220 * t) + 0.5 * std::sin(2 * M_PI * 330 * t)) *
                         (0.6 + 0.4 * std::sin(2 * M_PI * 0.25 * t));
        song->pcm[size_t(f) * 2] = song->pcm[size_t(f) * 2 + 1] = int16_t(v * 12000);
    }
    return song;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    const int turns = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    lwtest::SoundServer server;
    const QString started = server.start();
    if (!started.isEmpty()) {
        std::printf("%s\n", qPrintable(started));
        return 1;
    }

    playerfixture::Home home;
    QList<QPair<int, int>> boxes;
    QStringList spec;
    for (int b = 0; b < 16; ++b) {
        boxes << qMakePair(b < 8 ? int(FAMILY_36) : int(FAMILY_180), b);
        spec << QStringLiteral("%1:%2").arg(b < 8 ? 1 : 4).arg(b);
    }
    home.confirmSetup(boxes, 5);
    home.writeShow(
        "full.db", 12, [](int row, int block) { return (row * 7 + block * 13) % 256; }, true, true);
    setupDeviceTransport({"bench", "--virtual-rig=" + spec.join(',')});
    discoverBoxes(DeviceRegistry::instance(), false);
    LightProject& project = LightProject::instance();

    QThread thread;
    auto* playback = new cmd_compute(project);
    playback->moveToThread(&thread);
    thread.start();
    {
        QVector<RowPlan> rows; // copied out: assign_row writes the device table
        {
            const auto d = project.readDevices();
            for (int r = 0; r < project.deviceCount.load(); ++r)
                rows.append({d[r].DeviceType, d[r].Box, d[r].Device, d[r].Product, d[r].LED_Num});
        }
        for (int r = 0; r < rows.size(); ++r)
            playback->assign_row(rows[r].box, rows[r].port, r, rows[r].family);
    }
    const SongPtr song = makeSong();
    double without = 0, with = 0, serverWithout = 0, serverWith = 0;
    long checks = 0, jumps = 0, underruns = 0;
    {
        // The player as the editor makes it: its clock is the play clock's published run.
        SongPlayer player([playback] {
            const cmd_compute::ClockRun r = playback->clockRun();
            ShowClockReading c;
            c.running = r.running;
            c.originNs = r.originNs;
            c.startX = r.startX;
            c.zoom = r.zoom;
            c.run = r.run;
            return c;
        });
        QObject::connect(
            playback, &cmd_compute::looped, &player, [&player] { player.nudge(); }, Qt::DirectConnection);
        playback->startPlay(TIMELINE_ORIGIN_X, 1);
        player.nudge();
        std::printf("the full rig: %d boxes, %d rows, Motion on; %d s per turn\n", int(boxes.size()),
                    project.deviceCount.load(), seconds);
        std::printf("%-22s %12s %14s %8s\n", "turn", "this process", "sound server", "frames");
        lwbench::runFor(1000);
        for (int turn = 0; turn < 2 * turns; ++turn) {
            const bool withSong = turn % 2 == 1;
            player.setSong(withSong ? song : nullptr);
            player.nudge();
            lwbench::runFor(1000); // the output starts or stops
            const double cpu0 = lwbench::cpuSeconds(), server0 = lwbench::cpuSecondsOf(server.pid());
            const long played0 = playback->framesPlayed();
            lwbench::runFor(seconds * 1000);
            const double cpu = (lwbench::cpuSeconds() - cpu0) * 100.0 / seconds;
            const double serverCpu = (lwbench::cpuSecondsOf(server.pid()) - server0) * 100.0 / seconds;
            (withSong ? with : without) += cpu / turns;
            (withSong ? serverWith : serverWithout) += serverCpu / turns;
            std::printf("%-22s %10.2f %% %12.2f %% %8ld%s\n", withSong ? "show and song" : "show alone", cpu,
                        serverCpu, playback->framesPlayed() - played0,
                        withSong && !player.stats().sounding.load() ? "  (the song did not sound)" : "");
        }
        checks = player.stats().checks.load();
        jumps = player.stats().jumps.load();
        underruns = player.stats().underruns.load();
        playback->stopPlay();
        player.nudge();
        lwbench::runFor(300);
    }
    std::printf("mean of %d turns each: show alone %.2f %% of a core, with the song %.2f %%, the song's "
                "extra %.2f %% "
                "(goal < 3 %%); at the sound server %.2f %% and %.2f %% (extra %.2f %%)\n",
                turns, without, with, with - without, serverWithout, serverWith, serverWith - serverWithout);
    std::printf("player: checks %ld, jumps %ld, underruns %ld\n", checks, jumps, underruns);
    playback->haltClockAndWait();
    thread.quit();
    thread.wait();
    delete playback;
    server.stop();
    return 0;
}
