// The song player against a running clock, heard at a real sound server: a private
// PulseAudio with a null sink is started, a click track (a click every half second) plays
// from the clock's start, and the sink's monitor is recorded. For every click the time the
// server played it is compared with the time the clock says it is due: the offsets over the
// run, how much they drift (the first seconds against the last), the player's jumps,
// rate changes and underruns, and the processor time it cost. Also the time to decode a
// song and to make its peak table.
//   bench_song_player [seconds=60] [song file]
#include "audio/peaktable.h"
#include "audio/songplayer.h"
#include "../benchutil.h"
#include "../../tests/audio/soundserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace lw;

namespace {

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::clamp(atoi(argv[1]), 3, 60) : 60;
    if (argc > 2) {
        QElapsedTimer t;
        t.start();
        QString error;
        SongPtr file = decodeSong(QString::fromLocal8Bit(argv[2]), {}, &error);
        if (!file) {
            std::printf("%s\n", qPrintable(error));
            return 1;
        }
        const qint64 decodeMs = t.restart();
        PeakTable peaks(*file);
        std::printf("decode %lld ms, peak table %lld ms for %lld ms of song\n", (long long)decodeMs,
                    (long long)t.elapsed(), (long long)file->lengthMs());
    }
    lwtest::SoundServer server;
    const QString started = server.start();
    if (!started.isEmpty()) {
        std::printf("%s\n", qPrintable(started));
        return 1;
    }
    lwbench::runFor(2500); // a null sink that has just started plays nothing for about two seconds
    constexpr qint64 CLICK_EVERY = SONG_RATE / 2;
    auto song = std::make_shared<Song>();
    song->pcm.resize(size_t(SONG_MAX_SAMPLES) * SONG_CHANNELS);
    for (qint64 f = CLICK_EVERY; f < SONG_MAX_SAMPLES; f += CLICK_EVERY)
        for (int k = 0; k < 48; ++k) song->pcm[size_t(f + k) * 2] = song->pcm[size_t(f + k) * 2 + 1] = 20000;

    lwtest::MonitorRecorder recorder(seconds + 5);
    if (!recorder.start()) {
        std::printf("the monitor cannot be recorded\n");
        return 1;
    }
    ShowClockReading clock;
    clock.running = true;
    clock.originNs = lwtest::monotonicNs() + 300000000; // the show starts in 0.3 s
    double cpu = 0;
    long checks = 0, jumps = 0, rates = 0, underruns = 0;
    double worst = 0;
    {
        SongPlayer player([clock] { return clock; });
        player.setSong(song);
        // An audio offset to see the measurement follow it (LW_BENCH_AUDIO_OFFSET_MS).
        player.setOffsetMs(qEnvironmentVariableIntValue("LW_BENCH_AUDIO_OFFSET_MS"));
        const double cpu0 = lwbench::cpuSeconds();
        QTimer::singleShot(seconds * 1000 + 300, &app, &QCoreApplication::quit);
        app.exec();
        cpu = lwbench::cpuSeconds() - cpu0;
        const SongPlayer::Stats& s = player.stats();
        checks = s.checks.load();
        jumps = s.jumps.load();
        rates = s.resampled.load();
        underruns = s.underruns.load();
        worst = s.worstDriftUs.load() / 1000.0;
    }
    recorder.stop();
    server.stop();

    // Each click heard against when the clock said it was due.
    std::vector<double> offsets, first, last;
    std::vector<qint64> which;
    for (qint64 at : recorder.clicks(10000)) {
        const double heardMs = recorder.heardNs(at) / 1e6;
        const qint64 n = std::llround((heardMs - clock.originNs / 1e6) / 500.0); // which click
        if (n < 1) continue;
        const double offset = heardMs - (clock.originNs / 1e6 + 500.0 * double(n));
        const double showS = 0.5 * double(n);
        offsets.push_back(offset);
        which.push_back(n);
        if (showS >= 1.0 && showS < 6.0) first.push_back(offset);
        if (showS > seconds - 5.0) last.push_back(offset);
    }
    std::vector<double> settled; // from the first second on
    for (size_t i = 2; i < offsets.size(); ++i) settled.push_back(offsets[i]);
    const auto [lo, hi] = std::minmax_element(settled.begin(), settled.end());
    std::printf("%d s, %zu clicks heard of %d: offset heard minus due from 1 s on: min %.2f ms, max %.2f ms, "
                "median %.2f ms; drift (median of the last 5 s minus the first 5 s) %.2f ms\n",
                seconds, offsets.size(), seconds * 2, settled.empty() ? 0 : *lo, settled.empty() ? 0 : *hi,
                medianOf(settled), medianOf(last) - medianOf(first));
    std::printf("player: checks %ld, jumps %ld, rate changes %ld, underruns %ld, its own worst drift %.2f ms, "
                "processor %.2f %% of a core\n",
                checks, jumps, rates, underruns, worst, cpu * 100.0 / seconds);
    if (argc > 3 || qEnvironmentVariableIsSet("LW_BENCH_OFFSETS"))
        for (size_t i = 0; i < offsets.size(); ++i) std::printf("click %lld %.2f\n", (long long)which[i], offsets[i]);
    return 0;
}
