#pragma once
// Keeping the song in time with the show. The show's clock is the master: frame k of a run
// from x0 is due at the run's origin + k × FRAME_MS, so the show time at any moment follows
// from (origin, x0, zoom). The song frame that should be heard then is that show time plus
// the audio offset (a positive offset plays the song earlier, making up for a sound output
// that lags the lights).
//
// SongStream renders the song into the output from a fractional position that advances by
// `rate` song frames per output frame: 1 while in time, up to MAX_RATE_CHANGE either side
// while a small drift is worked off (a pitch change too small to hear), and a jump with a
// CROSSFADE_FRAMES crossfade when the drift is too large for that (the loop, a start).
// It remembers, for its recent renders, which song position each output frame carried, so
// the frame being heard can be turned back into a song position.
//
// Everything here is arithmetic on numbers it is given (tested without a sound card). The
// player calls it on the audio thread only.
#include "audio/songdecoder.h"

#include <array>
#include <cstdint>

namespace lw {

// The audio offset setting, in Fanpositionini.ini; absent means 0.
extern const char* const AUDIO_OFFSET_SETTING; // "/AudioOffsetMs"
constexpr int AUDIO_OFFSET_MIN_MS = -500, AUDIO_OFFSET_MAX_MS = 500;
int clampAudioOffset(qint64 ms);

constexpr int SYNC_CHECK_MS = 100;       // the song is compared with the clock this often
constexpr int DRIFT_TOLERANCE_MS = 5;    // a (smoothed) drift up to this is left alone
constexpr int DRIFT_SETTLED_MS = 2;      // a correction runs until the drift is this small
constexpr int RESAMPLE_LIMIT_MS = 25;    // beyond this a drift is jumped over (a short skip)
constexpr double MAX_RATE_CHANGE = 0.005; // 0.5 %: under a tenth of a semitone
constexpr int CORRECTION_MS = 2000;      // a drift is worked off over about this long
constexpr int CROSSFADE_FRAMES = SONG_RATE * 5 / 1000; // 5 ms
constexpr int DRIFT_WINDOW = 10;         // readings smoothed together: the last second
constexpr int DRIFT_MIN_READINGS = 5;    // readings needed before anything is decided
// Right after a start (and after the jump that puts a missed start right) the song is
// compared this often, from the first frame of it that is heard, and the start is judged on
// the median of START_READINGS readings that agree within START_AGREE_MS (a busy server
// answers unevenly; then it waits for DRIFT_MIN_READINGS): a missed start is put right a
// few tens of milliseconds after its first frame is heard rather than a second later.
constexpr int START_CHECK_MS = 10;
constexpr int START_READINGS = 3;
constexpr int START_AGREE_MS = 4;

// Where the show's clock stands: a run that started at startX, its frame 0 due at originNs
// (CLOCK_MONOTONIC). Not running: the show is stopped.
struct ShowClockReading {
    bool running = false;
    qint64 originNs = 0;
    int startX = TIMELINE_ORIGIN_X;
    int zoom = 1;
    unsigned run = 0; // changes with every start, restart (the loop) and stop
};

// The show time (ns from the start of the show) at nowNs.
qint64 showTimeNs(const ShowClockReading& clock, qint64 nowNs);
// The show time of timeline x at a zoom.
qint64 showTimeOfX(int x, int zoom);
// The song frame to be heard at a show time with an offset (may lie before 0 or past the end).
qint64 songFrameAt(qint64 showNs, int offsetMs);

struct SyncDecision {
    enum Kind { Keep, Resample, Jump } kind = Keep;
    double rate = 1.0;  // Keep and Resample
    qint64 jumpTo = 0;  // Jump: the song frame to go to
};
// What to do when the song frame being heard is heard while expected should be, and the
// stream now advances by rate.
SyncDecision decideSync(double heard, qint64 expected, double rate);

// The drift readings of the last second, smoothed. A single reading of the heard position
// wanders by a few milliseconds with the sound server's block-wise rendering, and by a whole
// write when the server had not yet counted what was just handed to it; the median of the
// last DRIFT_WINDOW readings does not, while it still follows a real drift (an underrun, a
// correction under way) within half a window.
class DriftFilter {
public:
    void clear() { count_ = next_ = 0; }
    void add(double drift);
    int count() const { return count_; }
    // How far apart the last n readings lie (the largest less the smallest; 0 without any).
    double spreadOfLast(int n) const;
    double median() const; // 0 without readings
private:
    std::array<double, DRIFT_WINDOW> readings_{};
    int count_ = 0, next_ = 0;
};

class SongStream {
public:
    void setSong(SongPtr song);
    const SongPtr& song() const { return song_; }
    // Goes to a song frame; with a crossfade from where the stream was when fade is set.
    void jumpTo(qint64 songFrame, bool fade);
    void setRate(double rate);
    double rate() const { return double(step_) / double(ONE); }
    // Renders frames output frames (SONG_CHANNELS samples each) into out. Before the song's
    // start and past its end the output is silent. Allocates nothing.
    void render(int16_t* out, int frames);
    qint64 outputFrames() const { return outFrames_; }
    // The song position that output frame n carried (n among the recent renders; earlier
    // or later frames are extrapolated from the nearest render).
    double songFrameAtOutput(qint64 n) const;
    double position() const { return double(pos_) / double(ONE); }

private:
    static constexpr int64_t ONE = int64_t(1) << 32; // positions in 32.32 fixed point
    int16_t sample(int64_t pos, int channel) const;
    struct Mark {
        qint64 out = 0;  // output frame index of the render's first frame
        int64_t pos = 0; // song position it carried
        int64_t step = ONE;
    };
    SongPtr song_;
    int64_t pos_ = 0, step_ = ONE;
    int64_t fadePos_ = 0;
    int fadeLeft_ = 0;
    qint64 outFrames_ = 0;
    std::array<Mark, 256> marks_{};
    int markCount_ = 0, markNext_ = 0;
};

} // namespace lw
