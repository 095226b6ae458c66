// The song player against a running clock on the machine's sound server (PULSE_SERVER or
// the user's PulseAudio): how often it compared, jumped and resampled, the largest drift it
// saw after the start settled, underruns, and the processor time it cost. Also the time to
// decode a song and to make its peak table.
//   bench_song_player [seconds=20] [song file]
#include "audio/peaktable.h"
#include "audio/songplayer.h"
#include "../benchutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <time.h>

using namespace lw;

static qint64 nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    SongPtr song;
    if (argc > 2) {
        QElapsedTimer t;
        t.start();
        QString error;
        song = decodeSong(QString::fromLocal8Bit(argv[2]), {}, &error);
        if (!song) {
            std::printf("%s\n", qPrintable(error));
            return 1;
        }
        const qint64 decodeMs = t.restart();
        PeakTable peaks(*song);
        std::printf("decode %lld ms, peak table %lld ms for %lld ms of song\n", (long long)decodeMs,
                    (long long)t.elapsed(), (long long)song->lengthMs());
    } else {
        auto s = std::make_shared<Song>(); // a click every half second
        s->pcm.resize(size_t(SONG_MAX_SAMPLES) * SONG_CHANNELS);
        for (qint64 f = 0; f < SONG_MAX_SAMPLES; f += SONG_RATE / 2)
            for (int k = 0; k < 48; ++k) s->pcm[size_t(f + k) * 2] = s->pcm[size_t(f + k) * 2 + 1] = 20000;
        song = s;
    }
    ShowClockReading clock;
    clock.running = true;
    clock.originNs = nowNs();
    SongPlayer player([clock] { return clock; });
    player.setSong(song);
    const double cpu0 = lwbench::cpuSeconds();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = lwbench::cpuSeconds() - cpu0;
    const SongPlayer::Stats& s = player.stats();
    std::printf("%d s: checks %ld, jumps %ld, rate changes %ld, underruns %ld, last drift %.2f ms, worst drift "
                "after the start %.2f ms, processor %.2f %% of a core\n",
                seconds, s.checks.load(), s.jumps.load(), s.resampled.load(), s.underruns.load(),
                s.lastDriftUs.load() / 1000.0, s.worstDriftUs.load() / 1000.0, cpu * 100.0 / seconds);
    return 0;
}
