#include "audio/songplayer.h"

#include "audio/serverlatency.h"
#include "core/latch.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QDebug>
#include <QIODevice>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <time.h>

namespace lw {

// Every reading of the song against the clock, while a song sounds (off unless asked for:
// QT_LOGGING_RULES="lw.audio.sync.debug=true").
Q_LOGGING_CATEGORY(lcSync, "lw.audio.sync", QtWarningMsg)

namespace {

// What the audio output holds ahead of the frame being heard: small, so that a jump is
// heard soon, but enough that a busy machine (the audio thread waiting for a core) does not
// run it dry. Jumps are placed ahead by it, so it adds no lag to the song.
constexpr int AUDIO_BUFFER_MS = 200;
// A start is different: the output hands the server a whole buffer at once and the server
// plays it as soon as it has it, so the first frame is heard about one of the output's
// periods (20 ms) after the start, not a buffer later. This is the first guess; each start
// then learns from its first readings how late its first frame really was heard.
constexpr int START_LEAD_MS = 20;
// The longest wait for the sound server's timing; a slower answer is not used.
constexpr int SERVER_TIMEOUT_MS = 40;
// The first connection, made when a song comes and nothing plays, may take longer.
constexpr int SERVER_CONNECT_MS = 500;
constexpr int BYTES_PER_FRAME = SONG_CHANNELS * 2;
// The output hands the server each block it pulls from us at once, but the server may count
// it a little later: a reading taken right after a pull can miss the whole block and put the
// heard frame that much (20 ms) too late. Readings wait this long after the last pull, put
// off at most PULL_WAITS times in a row (an output that pulls more often is read anyway).
constexpr int PULL_SETTLE_MS = 3;
constexpr int PULL_WAITS = 3;

qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void storeMax(std::atomic<int>& a, int v) {
    int now = a.load(std::memory_order_relaxed);
    while (v > now && !a.compare_exchange_weak(now, v, std::memory_order_relaxed)) {
    }
}

// The audio output pulls from here: the stream renders straight into its buffer, so every
// frame rendered is a frame handed to the output, in order (outputFrames() counts both).
class StreamDevice : public QIODevice {
public:
    explicit StreamDevice(SongStream& stream) : stream_(stream) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return (1 << 20) + QIODevice::bytesAvailable(); }
    // When the output last pulled (CLOCK_MONOTONIC ns; 0 before the first).
    qint64 lastPullNs() const { return lastPullNs_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const int frames = int(std::min<qint64>(maxSize / BYTES_PER_FRAME, 1 << 20));
        stream_.render(reinterpret_cast<int16_t*>(data), frames);
        lastPullNs_ = monotonicNs();
        return qint64(frames) * BYTES_PER_FRAME;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    SongStream& stream_;
    qint64 lastPullNs_ = 0;
};

} // namespace

// Everything that touches the sound output: on the player's audio thread.
class SongOutput : public QObject {
    Q_OBJECT
public:
    explicit SongOutput(SongPlayer& player) : player_(player), device_(stream_), timer_(this), settle_(this) {
        device_.setParent(this); // moves to the audio thread with this object
        timer_.setInterval(SYNC_CHECK_MS);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &SongOutput::check);
        settle_.setSingleShot(true);
        settle_.setInterval(PULL_SETTLE_MS);
        settle_.setTimerType(Qt::PreciseTimer);
        connect(&settle_, &QTimer::timeout, this, &SongOutput::check);
    }
    ~SongOutput() override {
        stopAudio();
        device_.setParent(nullptr); // a member, not the parent's to delete
    }

    Q_INVOKABLE void begin() { timer_.start(); }
    // The player's last call: the output ends itself here, on its thread, and then opens the
    // player's latch (which orders all of this before what the player does next for
    // ThreadSanitizer; it cannot see the locks inside Qt's event queue).
    Q_INVOKABLE void finishAndOpen(void* latch) {
        timer_.stop();
        settle_.stop();
        stopAudio();
        delete audio_;
        audio_ = nullptr;
        server_.disconnect();
        delete this;
        static_cast<Latch*>(latch)->open();
    }

    Q_INVOKABLE void check() {
        SongPlayer::Request r = player_.takeRequest();
        if (r.songChanged) {
            stopAudio();
            stream_.setSong(r.song);
            // Opened as the song comes, not at the first Play: the first use of the sound
            // output (its plugin, the server connection) takes long enough to be heard.
            if (r.song && r.enabled && !audio_) openOutput();
        }
        offsetMs_ = r.offsetMs;
        const ShowClockReading clock = player_.clock_ ? player_.clock_() : ShowClockReading();
        const bool shouldPlay = r.enabled && stream_.song() && clock.running && !noDevice_;
        // Without a song nothing can be due until a request comes (each one posts a check):
        // the audio thread sleeps meanwhile, and an editor with no song costs nothing idle.
        if (!stream_.song())
            timer_.stop();
        else if (!timer_.isActive())
            timer_.start();
        if (!shouldPlay) {
            stopAudio();
            return;
        }
        if (!audio_ || audio_->state() == QAudio::StoppedState) {
            startAudio(clock);
            return;
        }
        // A start is not read before the server said its first frame could be heard.
        if (starting_ && monotonicNs() < quietUntilNs_) return;
        if (server_.connected() && monotonicNs() - device_.lastPullNs() < qint64(PULL_SETTLE_MS) * 1000000 &&
            putOff_ < PULL_WAITS) {
            ++putOff_;
            settle_.start(); // read a little later
            return;
        }
        putOff_ = 0;
        qint64 at = 0;
        qint64 heardOut = 0;
        if (!heardOutputFrame(&heardOut, &at)) return; // no reading this time
        // What is heard before the start's (or the jump's) first frame says nothing about it:
        // the output is still playing what it held before, or nothing.
        if (heardOut < settleOut_) return;
        const double heard = stream_.songFrameAtOutput(heardOut);
        const qint64 expected = songFrameAt(showTimeNs(clock, at), offsetMs_);
        drift_.add(heard - double(expected));
        qCDebug(lcSync, "+%.1f ms: written %lld, heard output frame %lld, drift %.2f ms (median %.2f of %d)",
                (at - startedNs_) / 1e6, (long long)(outBase_ + audio_->processedUSecs() * SONG_RATE / 1000000),
                (long long)heardOut, (heard - double(expected)) * 1000.0 / SONG_RATE,
                drift_.median() * 1000.0 / SONG_RATE, drift_.count());
        SongPlayer::Stats& s = player_.stats_;
        s.checks.fetch_add(1, std::memory_order_relaxed);
        if (drift_.count() < (starting_ ? START_READINGS : DRIFT_MIN_READINGS)) return; // just started or jumped
        if (starting_ && drift_.count() < DRIFT_MIN_READINGS &&
            drift_.spreadOfLast(START_READINGS) > SONG_RATE * START_AGREE_MS / 1000.0)
            return; // the first readings disagree: a few more
        const double drift = drift_.median();
        const int driftUs = int(std::clamp(drift * 1e6 / SONG_RATE, -2e9, 2e9));
        s.lastDriftUs.store(driftUs, std::memory_order_relaxed);
        // Right after a start the first second tells how late the output really is: a
        // start that missed by more than the tolerance is put right with one short jump,
        // before the song has been heard for long.
        const bool startMissed = starting_ && std::abs(drift) > SONG_RATE * DRIFT_TOLERANCE_MS / 1000.0;
        setStarting(false);
        if (learnLead_) { // heard early: the start was placed too far ahead
            startLeadNs_ = std::clamp<qint64>(startLeadNs_ - qint64(drift * 1e9 / SONG_RATE), 0,
                                              qint64(AUDIO_BUFFER_MS) * 1000000);
            learnLead_ = false;
        }
        const SyncDecision d = decideSync(double(expected) + drift, expected, stream_.rate());
        if (startMissed || d.kind == SyncDecision::Jump) {
            if (!startMissed) s.jumps.fetch_add(1, std::memory_order_relaxed);
            // Everything still to be heard is off by the smoothed drift: the stream moves by
            // that much, from the next frame it renders on (a single reading may be off by a
            // write the server had not counted yet; the median is not).
            stream_.jumpTo(std::llround(stream_.position() - drift), true);
            stream_.setRate(1.0);
            drift_.clear();
            settleOut_ = stream_.outputFrames();
            setStarting(startMissed);
            return;
        }
        storeMax(s.worstDriftUs, std::abs(driftUs));
        if (d.rate != stream_.rate()) s.resampled.fetch_add(1, std::memory_order_relaxed);
        stream_.setRate(d.rate);
    }

private:
    // The output frame being heard at *at (CLOCK_MONOTONIC ns): what was handed to the
    // server less what the server says still lies between it and the ear. Without the
    // server's word (another sound system), what the output still holds is taken off instead.
    bool heardOutputFrame(qint64* frame, qint64* at) {
        const qint64 written = outBase_ + audio_->processedUSecs() * SONG_RATE / 1000000;
        if (server_.connected()) {
            const ServerLatency::Reading r = server_.query(SERVER_TIMEOUT_MS);
            qCDebug(lcSync, "+%.1f ms: server %s, latency %.1f ms, answered in %.1f ms", (r.askedNs - startedNs_) / 1e6,
                    r.ok ? "ok" : "no answer", r.latencyUs / 1e3, (r.answeredNs - r.askedNs) / 1e6);
            if (!r.ok || r.answeredNs - r.askedNs > SERVER_TIMEOUT_MS * 1000000 / 2) return false;
            *at = r.askedNs + (r.answeredNs - r.askedNs) / 2;
            *frame = written - r.latencyUs * SONG_RATE / 1000000;
            return true;
        }
        *at = monotonicNs();
        *frame = written - (audio_->bufferSize() - audio_->bytesFree()) / BYTES_PER_FRAME;
        return true;
    }

    // The audio output and the server connection, made once. False when there is no output
    // that takes our format (the song stays silent and this is not tried again).
    bool openOutput() {
        if (audio_) return true;
        if (noDevice_) return false;
        QAudioFormat format;
        format.setSampleRate(SONG_RATE);
        format.setChannelCount(SONG_CHANNELS);
        format.setSampleSize(16);
        format.setCodec(QStringLiteral("audio/pcm"));
        format.setByteOrder(QAudioFormat::LittleEndian);
        format.setSampleType(QAudioFormat::SignedInt);
        const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
        if (device.isNull() || !device.isFormatSupported(format)) {
            qWarning() << "SongPlayer: no sound output takes 48 kHz stereo; the song stays silent";
            noDevice_ = true;
            return false;
        }
        audio_ = new QAudioOutput(device, format, this);
        audio_->setBufferSize(AUDIO_BUFFER_MS * SONG_RATE / 1000 * BYTES_PER_FRAME);
        connect(audio_, &QAudioOutput::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::IdleState && audio_->error() == QAudio::UnderrunError) {
                player_.stats_.underruns.fetch_add(1, std::memory_order_relaxed);
                // The song now sounds late by as long as the output was dry: judged like a
                // start, from the first frame rendered after it, not a second later.
                drift_.clear();
                settleOut_ = stream_.outputFrames();
                setStarting(true);
                learnLead_ = false; // a start that ran dry says nothing of the output's lead
            }
            else if (audio_->error() != QAudio::NoError && audio_->error() != QAudio::UnderrunError)
                qWarning() << "SongPlayer: the sound output failed:" << audio_->error();
        });
        if (!server_.connect(SERVER_CONNECT_MS))
            qInfo() << "SongPlayer: the sound server gives no timing; the song follows what the output holds";
        return true;
    }

    void startAudio(const ShowClockReading& clock) {
        if (!openOutput()) return;
        if (!server_.connected()) server_.connect(SERVER_TIMEOUT_MS); // once more, briefly
        stream_.setRate(1.0);
        // Unbuffered: a buffered device reads ahead in 16 KB chunks and keeps what the
        // output did not take, which the next start would play first (up to 85 ms of the
        // song where the last play stopped, with every frame after it that late).
        if (!device_.isOpen()) device_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        outBase_ = settleOut_ = stream_.outputFrames();
        // The output opens its stream at the server here and pulls its first frames from
        // this thread's event loop later, so the first frame can still be placed. Besides
        // the output's own lead, the new stream lies as far from the ear as the server says
        // it does now: a few milliseconds on a sink that is playing, over a second on one
        // that has only just started (it plays nothing new until what it prepared is done).
        audio_->start(&device_);
        startedNs_ = monotonicNs();
        qint64 serverNs = 0;
        if (server_.connected()) {
            const ServerLatency::Reading r = server_.query(SERVER_TIMEOUT_MS);
            if (r.ok && r.answeredNs - r.askedNs <= SERVER_TIMEOUT_MS * 1000000 / 2) serverNs = r.latencyUs * 1000;
        }
        // Whichever is later: a sink far behind has not come to the stream's first frame by
        // the time the output's first frames reach it.
        stream_.jumpTo(songFrameAt(showTimeNs(clock, monotonicNs() + std::max(startLeadNs_, serverNs)), offsetMs_),
                       false);
        quietUntilNs_ = startedNs_ + serverNs;
        learnLead_ = startLeadNs_ >= serverNs; // what placed it is what the first readings correct
        qCDebug(lcSync, "start: lead %.1f ms, the server's %.1f ms, written %lld", startLeadNs_ / 1e6, serverNs / 1e6,
                (long long)(audio_->processedUSecs() * SONG_RATE / 1000000));
        drift_.clear();
        setStarting(true);
        player_.stats_.worstDriftUs.store(0, std::memory_order_relaxed);
        player_.stats_.sounding.store(true, std::memory_order_relaxed);
    }

    // While a start is being judged the song is read often; then at the steady pace.
    void setStarting(bool on) {
        starting_ = on;
        const int interval = on ? START_CHECK_MS : SYNC_CHECK_MS;
        if (timer_.interval() != interval) timer_.setInterval(interval);
    }

    void stopAudio() {
        setStarting(false);
        if (audio_ && audio_->state() != QAudio::StoppedState) audio_->stop();
        player_.stats_.sounding.store(false, std::memory_order_relaxed);
    }

    SongPlayer& player_;
    SongStream stream_;
    StreamDevice device_;
    QAudioOutput* audio_ = nullptr;
    QTimer timer_;
    QTimer settle_; // the reading put off by a pull just before it
    int putOff_ = 0; // how many times in a row it was
    qint64 startedNs_ = 0;
    qint64 quietUntilNs_ = 0; // a start's first frame is not heard before this
    qint64 outBase_ = 0; // the stream's output frame count when the output started
    qint64 settleOut_ = 0; // the first output frame of the last start or jump
    int offsetMs_ = 0;
    DriftFilter drift_;
    bool starting_ = false; // the first readings after a start are still to come
    bool learnLead_ = false; // the first settled reading after a start is still to come
    qint64 startLeadNs_ = qint64(START_LEAD_MS) * 1000000; // how soon a start's first frame is heard
    ServerLatency server_;
    bool noDevice_ = false;
};

SongPlayer::SongPlayer(ClockSource clock, QObject* parent)
    : QObject(parent), thread_(std::make_unique<QThread>()), clock_(std::move(clock)) {
    thread_->setObjectName(QStringLiteral("audio"));
    output_ = new SongOutput(*this);
    output_->moveToThread(thread_.get());
    thread_->start(QThread::HighPriority);
    QMetaObject::invokeMethod(output_, "begin", Qt::QueuedConnection);
}

SongPlayer::~SongPlayer() {
    auto* ended = new Latch;
    QMetaObject::invokeMethod(output_, "finishAndOpen", Qt::QueuedConnection, Q_ARG(void*, ended));
    if (!ended->waitFor(END_WAIT_MS)) {
        // The audio thread is stuck (in the sound server's library?): it is left to end with
        // the program, with the latch it will open and the output it will delete.
        qWarning() << "SongPlayer: the audio thread did not end within" << END_WAIT_MS << "ms";
        thread_->quit();
        (void)thread_.release(); // a running thread cannot be destroyed
        return;
    }
    thread_->quit();
    thread_->wait();
    delete ended;
}

SongPlayer::Request SongPlayer::takeRequest() {
    std::lock_guard<std::mutex> lock(requestLock_);
    Request r = request_;
    request_.songChanged = false;
    return r;
}

void SongPlayer::post() {
    QMetaObject::invokeMethod(output_, "check", Qt::QueuedConnection);
}

void SongPlayer::setSong(SongPtr song) {
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        request_.song = std::move(song);
        request_.songChanged = true;
    }
    post();
}

void SongPlayer::setOffsetMs(int ms) {
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        request_.offsetMs = clampAudioOffset(ms);
    }
    post();
}

void SongPlayer::setEnabled(bool on) {
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        request_.enabled = on;
    }
    post();
}

void SongPlayer::nudge() {
    post();
}

} // namespace lw

#include "songplayer.moc"
