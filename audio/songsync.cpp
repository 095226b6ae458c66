/*
 * Turns the show clock into song frames, judges the drift between the heard and the expected
 * frame, smooths drift readings, and renders the song from a 32.32 fixed-point position.
 * decideSync acts on DriftFilter's median. SongStream's jumpTo and setRate change the position and
 * step that render advances. Each render leaves a mark so that songFrameAtOutput can map an output
 * frame back to a song position.
 */
#include "audio/songsync.h"

#include <algorithm>
#include <cmath>

namespace lw {

const char* const AUDIO_OFFSET_SETTING = "/AudioOffsetMs";

int clampAudioOffset(qint64 ms) {
    return int(std::clamp<qint64>(ms, AUDIO_OFFSET_MIN_MS, AUDIO_OFFSET_MAX_MS));
}

qint64 showTimeOfX(int x, int zoom) {
    zoom = std::max(1, zoom);
    // Frames past the origin times FRAME_MS, scaled to ns and divided by zoom: x = origin + 10 at
    // zoom 2 gives 5 × FRAME_MS ms. Zoom is forced to at least 1, so zero never divides.
    return qint64(x - TIMELINE_ORIGIN_X) * FRAME_MS * 1000000 / zoom;
}

qint64 showTimeNs(const ShowClockReading& clock, qint64 nowNs) {
    return showTimeOfX(clock.startX, clock.zoom) + (nowNs - clock.originNs);
}

qint64 songFrameAt(qint64 showNs, int offsetMs) {
    const qint64 ns = showNs + qint64(offsetMs) * 1000000;
    // Rounded down also below zero.
    const qint64 scaled = ns * SONG_RATE;
    // Floor division: scaled = -1 gives frame -1, where plain truncation would give 0 and play
    // frame 0 one frame early.
    return scaled >= 0 ? scaled / 1000000000 : -((-scaled + 999999999) / 1000000000);
}

SyncDecision decideSync(double heard, qint64 expected, double rate) {
    SyncDecision d;
    const double drift = heard - double(expected); // > 0: the song is ahead
    const double tolerance = SONG_RATE * DRIFT_TOLERANCE_MS / 1000.0;
    const double settled = SONG_RATE * DRIFT_SETTLED_MS / 1000.0;
    // Hysteresis: a correction starts beyond the tolerance and keeps running until the drift falls
    // inside the smaller settled band.
    const bool correcting = rate != 1.0;
    if (std::abs(drift) > SONG_RATE * RESAMPLE_LIMIT_MS / 1000.0) {
        d.kind = SyncDecision::Jump;
        d.jumpTo = expected;
        return d;
    }
    if (std::abs(drift) <= (correcting ? settled : tolerance)) {
        // A running correction that has settled returns Resample with rate 1, which ends it.
        d.kind = correcting ? SyncDecision::Resample : SyncDecision::Keep;
        return d; // rate 1
    }
    d.kind = SyncDecision::Resample;
    // The rate change is the drift in ms over CORRECTION_MS, capped at MAX_RATE_CHANGE: a 4 ms
    // drift gives 4/2000 = 0.002.
    const double change = std::min(MAX_RATE_CHANGE, std::abs(drift) / (SONG_RATE * CORRECTION_MS / 1000.0));
    // A song that is ahead slows down, and one that is behind speeds up.
    d.rate = drift > 0 ? 1.0 - change : 1.0 + change;
    return d;
}

void DriftFilter::add(double drift) {
    readings_[size_t(next_)] = drift;
    next_ = (next_ + 1) % DRIFT_WINDOW;
    // count_ saturates at DRIFT_WINDOW, so once the ring is full each add overwrites the oldest
    // reading.
    count_ = std::min(count_ + 1, DRIFT_WINDOW);
}

double DriftFilter::spreadOfLast(int n) const {
    n = std::min(n, count_);
    if (n <= 0) return 0;
    double lo = 0, hi = 0;
    for (int k = 1; k <= n; ++k) {
        // Walks backwards from the newest reading. Adding DRIFT_WINDOW keeps the index
        // non-negative.
        const double v = readings_[size_t((next_ - k + DRIFT_WINDOW) % DRIFT_WINDOW)];
        lo = k == 1 ? v : std::min(lo, v);
        hi = k == 1 ? v : std::max(hi, v);
    }
    return hi - lo;
}

double DriftFilter::median() const {
    if (count_ == 0) return 0;
    std::array<double, DRIFT_WINDOW> sorted = readings_;
    // next_ starts at 0 after clear. Until the ring wraps, the first count_ slots are exactly the
    // readings taken.
    std::sort(sorted.begin(), sorted.begin() + count_);
    return count_ % 2 ? sorted[size_t(count_ / 2)] : (sorted[size_t(count_ / 2 - 1)] + sorted[size_t(count_ / 2)]) / 2;
}

// ---- the stream ------------------------------------------------------------------------------

void SongStream::setSong(SongPtr song) {
    song_ = std::move(song);
    fadeLeft_ = 0;
}

void SongStream::jumpTo(qint64 songFrame, bool fade) {
    if (fade) {
        // The old position keeps advancing at the current step while render blends it out.
        fadePos_ = pos_;
        fadeLeft_ = CROSSFADE_FRAMES;
    } else {
        fadeLeft_ = 0;
    }
    pos_ = int64_t(songFrame) * ONE;
}

void SongStream::setRate(double rate) {
    rate = std::clamp(rate, 1.0 - MAX_RATE_CHANGE, 1.0 + MAX_RATE_CHANGE);
    // Rate 1 is kept as exactly ONE, so a stream in time accumulates no rounding.
    step_ = rate == 1.0 ? ONE : int64_t(std::llround(rate * double(ONE)));
}

int16_t SongStream::sample(int64_t pos, int channel) const {
    if (!song_ || pos < 0) return 0;
    const int64_t i = pos >> 32;
    const qint64 frames = song_->frames();
    if (i >= frames) return 0;
    const int16_t* pcm = song_->pcm.data();
    const int a = pcm[i * SONG_CHANNELS + channel];
    const uint32_t frac = uint32_t(pos & (ONE - 1));
    if (frac == 0) return int16_t(a);
    // Linear interpolation toward the next frame. Past the last frame, the next frame is taken as
    // silence.
    const int b = i + 1 < frames ? pcm[(i + 1) * SONG_CHANNELS + channel] : 0;
    return int16_t(a + int((int64_t(b - a) * frac) >> 32));
}

void SongStream::render(int16_t* out, int frames) {
    // One mark per render, 256 kept: its first output frame, its position and its step. The step
    // is constant within a render, so any frame inside it follows linearly.
    Mark& m = marks_[size_t(markNext_)];
    m.out = outFrames_;
    m.pos = pos_;
    m.step = step_;
    markNext_ = (markNext_ + 1) % int(marks_.size());
    markCount_ = std::min(markCount_ + 1, int(marks_.size()));
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < SONG_CHANNELS; ++c) {
            int v = sample(pos_, c);
            if (fadeLeft_ > 0) { // the old stream fades out while the new one fades in
                const int old = sample(fadePos_, c);
                // The new stream's weight grows from 0 as fadeLeft_ counts down. At fadeLeft_ =
                // CROSSFADE_FRAMES only the old stream sounds.
                v = (v * (CROSSFADE_FRAMES - fadeLeft_) + old * fadeLeft_) / CROSSFADE_FRAMES;
            }
            out[f * SONG_CHANNELS + c] = int16_t(v);
        }
        if (fadeLeft_ > 0) {
            fadePos_ += step_;
            --fadeLeft_;
        }
        pos_ += step_;
    }
    outFrames_ += frames;
}

double SongStream::songFrameAtOutput(qint64 n) const {
    // With no render yet, it extrapolates at rate 1 from the current position.
    if (markCount_ == 0) return position() + double(n - outFrames_);
    // The newest render that began at or before n; else the oldest one kept.
    const Mark* best = nullptr;
    for (int k = 1; k <= markCount_; ++k) {
        const Mark& m = marks_[size_t((markNext_ - k + int(marks_.size())) % int(marks_.size()))];
        best = &m;
        // Scans newest to oldest. If no mark starts at or before n, best ends on the oldest mark.
        if (m.out <= n) break;
    }
    return (double(best->pos) + double(n - best->out) * double(best->step)) / double(ONE);
}

} // namespace lw
