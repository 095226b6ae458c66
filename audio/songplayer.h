#pragma once
// Plays the song under the show, in time with the show's clock (the master).
//
// The player follows the clock it is given: while the clock runs the song plays from the
// show time the clock says plus the audio offset; when the clock stops the song stops; a
// new run (play from another place, the loop back to the start) moves the song with it.
// Every SYNC_CHECK_MS the song frame being heard is compared with the clock; the median of
// the last second's readings (DriftFilter) is what decideSync acts on: left alone within
// DRIFT_TOLERANCE_MS, worked off by resampling a little, jumped only when far off. A start
// places its first frame where the sound server says the new stream will be heard; a start
// that still missed is read every START_CHECK_MS from its first heard frame and put right
// by one short jump. Readings of frames from before a start or a jump are not used, and a
// reading waits until a few milliseconds after the output last pulled from the stream (the
// server may not have counted that block yet).
//
// Output goes through Qt Multimedia's QAudioOutput in pull mode, from a QIODevice that
// renders our own decoded buffer (SongStream): which song frame each output frame carried
// is ours to know. QAudioOutput::processedUSecs counts what was handed to the sound server;
// the server itself says how much of that is still to be heard (ServerLatency), which gives
// the output frame being heard.
//
// Threads:
//  * SongPlayer itself lives on the thread that makes it (the GUI thread); its calls
//    (setSong, setOffsetMs, setEnabled, nudge) write a request under requestLock_ and post
//    one queued call to the output object.
//  * The output object, its QAudioOutput, the device and the stream live on the player's
//    own audio thread, which it starts and stops. The clock source is called there, so it
//    must be safe to call from that thread.
//  * The figures (stats) are atomics, read by any thread.
#include "audio/songdecoder.h"
#include "audio/songsync.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace lw {

class SongOutput;

class SongPlayer : public QObject {
    Q_OBJECT
public:
    using ClockSource = std::function<ShowClockReading()>;

    explicit SongPlayer(ClockSource clock, QObject* parent = nullptr);
    ~SongPlayer() override;

    // The song to play (nullptr: none). Stops what plays; the next check starts the new one
    // when the clock runs.
    void setSong(SongPtr song);
    void setOffsetMs(int ms);
    // Whether the song may sound at all (tests and the headless paths switch it off).
    void setEnabled(bool on);
    // Look at the clock now rather than at the next check: Play, Stop, the loop.
    void nudge();

    struct Stats {
        std::atomic<long> checks{0};      // comparisons with the clock
        std::atomic<long> jumps{0};       // drifts too large to resample away (starts and loops included)
        std::atomic<long> resampled{0};   // checks that changed the rate
        std::atomic<long> underruns{0};   // the output ran dry
        std::atomic<int> lastDriftUs{0};  // heard minus expected at the last check
        std::atomic<int> worstDriftUs{0}; // the largest drift since the song last started, after its start settled
        std::atomic<bool> sounding{false};
    };
    const Stats& stats() const { return stats_; }

private:
    friend class SongOutput;
    struct Request {
        SongPtr song;
        bool songChanged = false;
        int offsetMs = 0;
        bool enabled = true;
    };
    Request takeRequest();
    void post();

    // How long the destructor waits for the audio thread to end the output.
    static constexpr int END_WAIT_MS = 2000;
    std::unique_ptr<QThread> thread_;
    SongOutput* output_ = nullptr; // on thread_; it deletes itself there
    std::mutex requestLock_;
    Request request_;
    Stats stats_;
    ClockSource clock_;
};

} // namespace lw
