// How soon Play sounds: a private PulseAudio with a null sink, a fresh song player that is
// given a song that sounds from its first frame (as the Music button loads one) and left
// for a second and a half, as a user looks at the waveform before pressing Play. Then Play
// (the clock starts from the show's start at that moment), three seconds of play, Stop, and
// so on for PLAYS (default 4) plays. The sink's monitor is recorded; printed for every Play:
// the time from Play to the first frame of the song heard at the server.
// SETTLE_MS (default 2500) is a wait between the server's start and the song's: a null sink
// that has just started plays nothing new for about its first two seconds, whoever plays to
// it (0 shows that).
//   bench_song_start [PLAYS=4] [SETTLE_MS=2500]
#include "audio/songplayer.h"
#include "../benchutil.h"
#include "../../tests/audio/soundserver.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

using namespace lw;

namespace {

// The clock a Play starts and a Stop stops, read by the player's audio thread.
class Clock {
public:
    ShowClockReading read() {
        std::lock_guard<std::mutex> lock(m_);
        return c_;
    }
    void play(qint64 atNs) {
        std::lock_guard<std::mutex> lock(m_);
        c_.running = true;
        c_.originNs = atNs;
        ++c_.run;
    }
    void stop() {
        std::lock_guard<std::mutex> lock(m_);
        c_.running = false;
        ++c_.run;
    }

private:
    std::mutex m_;
    ShowClockReading c_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int plays = argc > 1 ? std::clamp(atoi(argv[1]), 1, 20) : 4;
    const int settleMs = argc > 2 ? std::clamp(atoi(argv[2]), 0, 10000) : 2500;
    lwtest::SoundServer server;
    const QString started = server.start();
    if (!started.isEmpty()) {
        std::printf("%s\n", qPrintable(started));
        return 1;
    }
    QThread::msleep(settleMs);
    // A steady tone from the first frame on: the first loud frame heard is the first heard.
    auto song = std::make_shared<Song>();
    song->pcm.resize(size_t(SONG_MAX_SAMPLES) * SONG_CHANNELS);
    for (qint64 f = 0; f < SONG_MAX_SAMPLES; ++f)
        song->pcm[size_t(f) * 2] = song->pcm[size_t(f) * 2 + 1] =
            (f / 24) % 2 ? 16000 : -16000; // 1 kHz square

    lwtest::MonitorRecorder recorder(plays * 5 + 5);
    if (!recorder.start()) {
        std::printf("the monitor cannot be recorded\n");
        return 1;
    }
    const qint64 recordStart = lwtest::monotonicNs();
    Clock clock;
    std::vector<qint64> playAt;
    {
        SongPlayer player([&clock] { return clock.read(); });
        player.setSong(song);
        lwbench::runFor(1500);
        for (int i = 0; i < plays; ++i) {
            const qint64 now = lwtest::monotonicNs();
            playAt.push_back(now);
            clock.play(now);
            player.nudge();
            lwbench::runFor(3000);
            clock.stop();
            player.nudge();
            lwbench::runFor(800);
        }
    }
    recorder.stop();
    server.stop();

    // The first loud frame heard after each Play.
    const std::vector<int16_t>& s = recorder.samples();
    const qint64 base = recorder.heardNs(0);
    std::printf("Play to the first sound at the server (the output's own lead is %d ms):\n", 200);
    for (size_t i = 0; i < playAt.size(); ++i) {
        const qint64 from = playAt[i], to = i + 1 < playAt.size() ? playAt[i + 1] : from + qint64(4e9);
        qint64 heard = -1;
        for (size_t k = 0; k < s.size(); ++k) {
            const qint64 at = base + qint64(k) * 1000000000 / lwtest::MonitorRecorder::RATE;
            if (at < from) continue;
            if (at >= to) break;
            if (std::abs(int(s[k])) > 8000) {
                heard = at;
                break;
            }
        }
        if (heard < 0) {
            std::printf("  play %zu: nothing heard\n", i + 1);
            continue;
        }
        std::printf("  play %zu%s: %.1f ms\n", i + 1, i == 0 ? " (the first)" : "", (heard - from) / 1e6);
    }
    std::printf("(recorded from %.1f ms before the first Play)\n", (playAt.front() - recordStart) / 1e6);
    return 0;
}
