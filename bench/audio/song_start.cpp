// How soon Play sounds: a private PulseAudio with a null sink, a fresh song player that is
// given a song that sounds from its first frame (as the Music button loads one) and left
// for a second and a half, as a user looks at the waveform before pressing Play. Then Play
// (the clock starts from the show's start at that moment), three seconds of play, Stop, and
// so on for PLAYS (default 4) plays. The sink's monitor is recorded; printed for every Play:
// the time from Play to the first frame of the song heard at the server, and for the marks
// the song carries every 100 ms, how far each of the first second was heard from its due
// time (the clock's), then the worst of the rest of the play.
// QT_LOGGING_RULES="lw.audio.sync.debug=true" adds the player's own readings.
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

constexpr int MARK_MS = 100;
constexpr qint64 MARK_FRAMES = SONG_RATE * MARK_MS / 1000;
constexpr int16_t TONE_LEVEL = 12000, MARK_LEVEL = 30000;

// How far the marks heard within [from, to) lie from when the clock, started at from
// from the show's start, said they are due: (ms after from, heard minus due in ms).
std::vector<std::pair<double, double>> markErrors(const lwtest::MonitorRecorder& recorder, qint64 from, qint64 to) {
    std::vector<std::pair<double, double>> errors;
    const std::vector<int16_t>& s = recorder.samples();
    const qint64 base = recorder.heardNs(0);
    const qint64 first = std::max<qint64>(0, (from - base) * lwtest::MonitorRecorder::RATE / 1000000000);
    for (size_t k = size_t(first); k < s.size(); ++k) {
        const qint64 at = recorder.heardNsNear(qint64(k));
        if (at >= to) break;
        if (s[k] < MARK_LEVEL - 4000 || (k > 0 && s[k - 1] >= MARK_LEVEL - 4000)) continue;
        size_t end = k;
        while (end < s.size() && s[end] >= MARK_LEVEL - 4000) ++end;
        const int ms = int(std::lround(double(end - k) * 1000 / lwtest::MonitorRecorder::RATE));
        if (ms < 1 || ms > 10) continue; // cut by a jump's crossfade
        // The mark k' with k' % 10 == ms - 1 nearest to where the clock stands.
        const double nominal = double(at - from) / 1e6 / MARK_MS;
        const double turn = std::round((nominal - (ms - 1)) / 10.0);
        const double mark = turn * 10 + (ms - 1);
        errors.emplace_back((at - from) / 1e6, (at - from) / 1e6 - mark * MARK_MS);
        k = end;
    }
    return errors;
}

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
    // Every MARK_MS a louder mark, as long as says which (1 + k % 10 ms for the k-th), tells
    // which song frame is heard when.
    auto song = std::make_shared<Song>();
    song->pcm.resize(size_t(SONG_MAX_SAMPLES) * SONG_CHANNELS);
    for (qint64 f = 0; f < SONG_MAX_SAMPLES; ++f) {
        const qint64 k = f / MARK_FRAMES, into = f % MARK_FRAMES;
        const bool mark = into < (1 + k % 10) * SONG_RATE / 1000;
        song->pcm[size_t(f) * 2] = song->pcm[size_t(f) * 2 + 1] =
            mark ? MARK_LEVEL : (f / 24) % 2 ? TONE_LEVEL : -TONE_LEVEL; // 1 kHz square
    }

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
        // Heard minus due for the marks of the first second, then the worst of the rest.
        QString early;
        double worstLater = 0;
        for (const auto& [at, error] : markErrors(recorder, from, std::min(to, from + qint64(3e9)))) {
            if (at < 1000)
                early += QString::asprintf(" %.0f:%+.1f", at, error);
            else if (std::abs(error) > std::abs(worstLater))
                worstLater = error;
        }
        std::printf("    marks heard minus due (ms after Play: ms):%s; after the first second the worst %+.1f ms\n",
                    qPrintable(early), worstLater);
        // Where the recording's own clock around this play stands against its whole run (a
        // sink that rewinds repeats a stretch in its monitor and moves it).
        const qint64 frame = (from + qint64(1e9) - base) * lwtest::MonitorRecorder::RATE / 1000000000;
        std::printf("    the recording's clock here against its whole run: %+.1f ms\n",
                    (recorder.heardNsNear(frame) - recorder.heardNs(frame)) / 1e6);
    }
    std::printf("(recorded from %.1f ms before the first Play)\n", (playAt.front() - recordStart) / 1e6);
    return 0;
}
