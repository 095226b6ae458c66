// The song against the show's clock: which song frame belongs to a show time and offset,
// what a drift calls for, and a stream that follows those decisions without a click, kept
// in time with a sound card whose clock runs off the show's.
#include "audio/songsync.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace lw;

namespace {

// A song whose frame i holds the value i % 30000 in both channels: every output sample
// says which song frame it came from.
SongPtr rampSong(qint64 frames) {
    auto s = std::make_shared<Song>();
    s->pcm.resize(size_t(frames) * SONG_CHANNELS);
    for (qint64 i = 0; i < frames; ++i)
        s->pcm[size_t(i) * 2] = s->pcm[size_t(i) * 2 + 1] = int16_t(i % 30000);
    return s;
}

} // namespace

class TestSongSync : public QObject {
    Q_OBJECT
private slots:
    void songFrame_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("offsetMs");
        QTest::addColumn<qint64>("frame");
        QTest::newRow("origin") << 5 << 1 << qint64(0) << 0 << qint64(0);
        QTest::newRow("x 55 at zoom 1 is 1 s") << 55 << 1 << qint64(0) << 0 << qint64(48000);
        QTest::newRow("x 105 at zoom 2 is 1 s") << 105 << 2 << qint64(0) << 0 << qint64(48000);
        QTest::newRow("x 405 at zoom 8 is 1 s") << 405 << 8 << qint64(0) << 0 << qint64(48000);
        QTest::newRow("the clock runs on") << 55 << 1 << qint64(250) << 0 << qint64(60000);
        QTest::newRow("positive offset plays ahead") << 5 << 1 << qint64(0) << 100 << qint64(4800);
        QTest::newRow("negative offset: before the song") << 5 << 1 << qint64(0) << -500 << qint64(-24000);
        QTest::newRow("the show's end") << 3005 << 1 << qint64(0) << 0 << SONG_MAX_SAMPLES;
    }
    void songFrame() {
        QFETCH(int, x);
        QFETCH(int, zoom);
        QFETCH(qint64, elapsedMs);
        QFETCH(int, offsetMs);
        QFETCH(qint64, frame);
        ShowClockReading clock;
        clock.running = true;
        clock.originNs = 1000000000;
        clock.startX = x;
        clock.zoom = zoom;
        QCOMPARE(songFrameAt(showTimeNs(clock, clock.originNs + elapsedMs * 1000000), offsetMs), frame);
    }

    void offsetIsClamped() {
        QCOMPARE(clampAudioOffset(-9999), -500);
        QCOMPARE(clampAudioOffset(9999999999LL), 500);
        QCOMPARE(clampAudioOffset(-120), -120);
    }

    void decide_data() {
        QTest::addColumn<double>("driftMs"); // heard minus expected
        QTest::addColumn<double>("rate");    // the stream's rate now
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rateSign"); // of the new rate minus 1
        QTest::newRow("in time") << 0.0 << 1.0 << int(SyncDecision::Keep) << 0;
        QTest::newRow("4 ms ahead: left alone") << 4.0 << 1.0 << int(SyncDecision::Keep) << 0;
        QTest::newRow("4 ms behind: left alone") << -4.0 << 1.0 << int(SyncDecision::Keep) << 0;
        QTest::newRow("7 ms ahead: slower") << 7.0 << 1.0 << int(SyncDecision::Resample) << -1;
        QTest::newRow("12 ms behind: faster") << -12.0 << 1.0 << int(SyncDecision::Resample) << 1;
        QTest::newRow("correcting, 3 ms left: on") << 3.0 << 0.997 << int(SyncDecision::Resample) << -1;
        QTest::newRow("correcting, 1 ms left: done") << 1.0 << 0.997 << int(SyncDecision::Resample) << 0;
        QTest::newRow("24 ms ahead: still resampled") << 24.0 << 1.0 << int(SyncDecision::Resample) << -1;
        QTest::newRow("30 ms ahead: a short skip") << 30.0 << 1.0 << int(SyncDecision::Jump) << 0;
        QTest::newRow("a loop: 30 s behind, jump") << -30000.0 << 1.0 << int(SyncDecision::Jump) << 0;
    }
    void decide() {
        QFETCH(double, driftMs);
        QFETCH(double, rate);
        QFETCH(int, kind);
        QFETCH(int, rateSign);
        const qint64 expected = 480000;
        const SyncDecision d = decideSync(expected + driftMs * 48, expected, rate);
        QCOMPARE(int(d.kind), kind);
        if (kind == SyncDecision::Jump) {
            QCOMPARE(d.jumpTo, expected);
            return;
        }
        QCOMPARE(d.rate > 1.0 ? 1 : d.rate < 1.0 ? -1 : 0, rateSign);
        QVERIFY(std::abs(d.rate - 1.0) <= MAX_RATE_CHANGE + 1e-9);
    }

    // At rate 1 the stream is the song, sample for sample; before its start and past its
    // end it is silent; and every output frame maps back to the song frame it carried.
    void streamCopies() {
        SongStream s;
        s.setSong(rampSong(1000));
        s.jumpTo(-10, false);
        std::vector<int16_t> out(2 * 1100);
        s.render(out.data(), 500);
        s.render(out.data() + 1000, 600);
        for (int f = 0; f < 1100; ++f) {
            const int songFrame = f - 10;
            const int want = songFrame >= 0 && songFrame < 1000 ? songFrame : 0;
            QCOMPARE(int(out[size_t(f) * 2]), want);
            QCOMPARE(int(out[size_t(f) * 2 + 1]), want);
        }
        QCOMPARE(s.songFrameAtOutput(0), -10.0);
        QCOMPARE(s.songFrameAtOutput(700), 690.0);
    }

    // A jump crossfades: no step between neighbouring samples is larger than the ramp's
    // own steps allow across the fade, where without the fade the step is the whole jump.
    void jumpCrossfades() {
        SongStream s;
        s.setSong(rampSong(40000));
        s.jumpTo(100, false);
        std::vector<int16_t> out(2 * 2000);
        s.render(out.data(), 1000);
        s.jumpTo(20000, true);
        s.render(out.data() + 2000, 1000);
        int largest = 0;
        for (int f = 1; f < 2000; ++f)
            largest = std::max(largest, std::abs(out[size_t(f) * 2] - out[size_t(f - 1) * 2]));
        // 19000 over a 240-frame fade is 80 a frame (plus the ramp's own 1).
        QVERIFY2(largest <= 19000 / CROSSFADE_FRAMES + 2, qPrintable(QString::number(largest)));
        QCOMPARE(int(out[2 * 1999]), 20000 + 999);
        QCOMPARE(s.songFrameAtOutput(1500), 20500.0);
    }

    // A sound card whose clock runs 0.2 % fast (and one 0.2 % slow) against the show, its
    // heard position read with the jitter of a sound server (a few ms either way, and now
    // and then a whole 20 ms write it had not counted yet): the smoothed checks keep the
    // song within the tolerance for the whole show, by resampling alone.
    void followsADriftingCard_data() {
        QTest::addColumn<double>("cardRate");
        QTest::addColumn<double>("jitterMs");
        QTest::newRow("0.2 % fast") << 1.002 << 0.0;
        QTest::newRow("0.2 % slow") << 0.998 << 0.0;
        QTest::newRow("exact") << 1.0 << 0.0;
        QTest::newRow("0.2 % fast, jittery readings") << 1.002 << 6.0;
        QTest::newRow("exact, jittery readings") << 1.0 << 6.0;
    }
    void followsADriftingCard() {
        QFETCH(double, cardRate);
        QFETCH(double, jitterMs);
        SongStream s;
        s.setSong(rampSong(SONG_MAX_SAMPLES));
        const int bufferFrames = 2400; // what the card holds before it plays it (50 ms)
        const int chunk = 480;
        std::vector<int16_t> out(size_t(chunk) * 2);
        s.jumpTo(0, false);
        DriftFilter filter;
        QRandomGenerator random(7);
        double worstMs = 0;
        int jumps = 0;
        for (qint64 checkMs = SYNC_CHECK_MS; checkMs <= SONG_MAX_MS; checkMs += SYNC_CHECK_MS) {
            // The card has played this much by now, and asked for its buffer beyond it.
            const qint64 played = qint64(double(checkMs) * 48.0 * cardRate);
            while (s.outputFrames() < played + bufferFrames) s.render(out.data(), chunk);
            const double heard = s.songFrameAtOutput(played);
            const qint64 expected = songFrameAt(qint64(checkMs) * 1000000, 0);
            worstMs = std::max(worstMs, std::abs(heard - double(expected)) / 48.0);
            double noise = (random.generateDouble() * 2 - 1) * jitterMs * 48.0;
            if (jitterMs > 0 && random.bounded(8) == 0) noise += 20 * 48.0;
            filter.add(heard + noise - double(expected));
            if (filter.count() < DRIFT_MIN_READINGS) continue;
            const SyncDecision d = decideSync(double(expected) + filter.median(), expected, s.rate());
            if (d.kind == SyncDecision::Jump) {
                ++jumps;
                s.jumpTo(d.jumpTo + (s.outputFrames() - played), true); // the buffered part plays first
                filter.clear();
            } else {
                s.setRate(d.rate);
            }
        }
        QCOMPARE(jumps, 0);
        QVERIFY2(worstMs <= DRIFT_TOLERANCE_MS + 2, qPrintable(QString::number(worstMs)));
    }

    // The smoothing: the median of the last second, which a lone outlier does not move and
    // a real step moves within half a second.
    void driftFilter() {
        DriftFilter f;
        QCOMPARE(f.median(), 0.0);
        for (int i = 0; i < DRIFT_WINDOW; ++i) f.add(i == 3 ? 5000 : 100);
        QCOMPARE(f.count(), DRIFT_WINDOW);
        QCOMPARE(f.median(), 100.0);
        for (int i = 0; i < DRIFT_WINDOW / 2 + 1; ++i) f.add(-2000);
        QCOMPARE(f.median(), -2000.0);
        f.clear();
        f.add(1);
        f.add(3);
        QCOMPARE(f.median(), 2.0);
        // The spread a start is judged by: of the newest readings only, across the ring's wrap.
        QCOMPARE(f.spreadOfLast(START_READINGS), 2.0);
        f.clear();
        QCOMPARE(f.spreadOfLast(START_READINGS), 0.0);
        for (int i = 0; i < DRIFT_WINDOW + 1; ++i) f.add(i == 0 ? 900 : i);
        QCOMPARE(f.spreadOfLast(3), 2.0); // 8, 9, 10 (the wrap went past slot 0)
        f.add(-40);
        QCOMPARE(f.spreadOfLast(3), 50.0);
        QCOMPARE(f.spreadOfLast(DRIFT_WINDOW + 5), 50.0); // no more than it holds: 2 .. 10, -40
    }
};

QTEST_GUILESS_MAIN(TestSongSync)
#include "tst_songsync.moc"
