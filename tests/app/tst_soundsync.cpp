// The song and the lights at a real sound server, as a user plays them: a private PulseAudio
// with a null sink, a click track made with sox (a click every half second), a show whose
// blocks start on the clicks, loaded with the Music button and played with the Play button
// on the virtual rig; then Stop, Home and Play again, as a user does, in the same server
// session. The sink's monitor is recorded; for every click the time the server played it is
// compared with the time the frame of the block starting on it reached the box, for each
// play apart. The figures are printed. The bounds leave room for a busy two-core machine (a
// fifth of the clicks may be off, as an underrun puts them); a play whose clicks are heard
// more than 15 ms from their frames still fails them.
#include "core/appglobals.h"
#include "app/mainwindow.h"
#include "audio/songdecoder.h"
#include "audio/songplayer.h"
#include "devices/devicesetup.h"
#include "devices/virtualrig.h"
#include "layout/controller_view.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"
#include "../audio/songfiles.h"
#include "../audio/soundserver.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace lw;

namespace {

constexpr int CLICK_MS = 500;
constexpr int PX_PER_CLICK = CLICK_MS / FRAME_MS; // at zoom 1 a frame is a pixel
constexpr int PLAY_S = 20;
constexpr int AGAIN_S = 5; // the second play
constexpr int BLOCKS = 2 * PLAY_S + 4;

// Block i (1-based) starts at show time (i - 1) half seconds: on click i - 1.
int redOf(int block) {
    return block % 250 + 1;
}

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The clicks of one play against the frames of the blocks starting on them: heard minus the
// block's first frame at the box, in ms.
struct PlayOffsets {
    int blocks = 0;                       // blocks whose first frame came during the play
    std::vector<double> all, first, last; // every click from the play's firstClick; its first and last 5 s

    double median() const { return medianOf(all); }
    int within(double ms) const {
        return int(std::count_if(all.begin(), all.end(), [ms](double o) { return std::abs(o) <= ms; }));
    }
    QString describe() const {
        const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
        QString list;
        for (double o : all)
            list += QString::number(o, 'f', 1) + ' ';
        return QString::asprintf(
                   "%zu matched; heard minus frame at the box: median %.1f ms, min %.1f, max %.1f, "
                   "%d within 15 ms; the last 5 s against the first 5 s: "
                   "%.1f ms; offsets: ",
                   all.size(), median(), all.empty() ? 0 : *lo, all.empty() ? 0 : *hi, within(15),
                   medianOf(last) - medianOf(first)) +
               list;
    }
};

// One play from the show's start, pressed at from and stopped at to (CLOCK_MONOTONIC).
// When the first frame of each block reached the box: LED 0's red, in the first of the two
// reports a frame takes on this family (byte 6 says which, the red is byte 9). Each click
// heard is matched to the block whose frame came nearest (within a quarter second).
PlayOffsets offsetsOf(const QList<QByteArray>& reports, const QList<qint64>& times,
                      const lwtest::MonitorRecorder& recorder, const std::vector<qint64>& clicks, qint64 from,
                      qint64 to, int firstClick) {
    PlayOffsets p;
    std::map<int, qint64> arrived; // red -> time
    for (int i = 0; i < reports.size(); ++i) {
        const QByteArray& r = reports[i];
        if (times[i] < from || times[i] > to) continue;
        if (r.size() < 12 || uint8_t(r[1]) != 0x32 || uint8_t(r[4]) != 0x24 || r[3] != 1 || r[6] != 1)
            continue;
        arrived.emplace(uint8_t(r[9]), times[i]); // the first time each red came
    }
    p.blocks = int(arrived.size());
    if (!arrived.count(redOf(1))) return p;
    const qint64 firstFrame = arrived[redOf(1)];
    const int clicksPlayed = int((to - from) / (CLICK_MS * 1000000));
    for (qint64 at : clicks) {
        const qint64 heard = recorder.heardNs(at);
        if (heard < from || heard > to) continue;
        const int k = int(std::llround(double(heard - firstFrame) / (CLICK_MS * 1e6))); // which click
        if (k < firstClick || !arrived.count(redOf(k + 1))) continue;
        const double offsetMs = (heard - arrived[redOf(k + 1)]) / 1e6;
        if (std::abs(offsetMs) > CLICK_MS / 2) continue;
        p.all.push_back(offsetMs);
        if (k < firstClick + 10) p.first.push_back(offsetMs);
        if (k > clicksPlayed - 10) p.last.push_back(offsetMs);
    }
    return p;
}

} // namespace

class TestSoundSync : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    lwtest::SoundServer server;
    LightProject& p = LightProject::instance();
    VirtualRig* rig = nullptr;

private slots:
    void initTestCase() {
        const QString started = server.start(); // before anything opens the sound output
        QVERIFY2(started.isEmpty(), qPrintable(started));
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        rig = activeVirtualRig();
        QVERIFY(rig);
        // A 4 ms click at the start of every half second, the first half second silent.
        const QString click = dir.filePath("click.wav"), track = dir.filePath("clicks.wav");
        QString made = lwtest::runTool("sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", click, "synth",
                                               "0.004", "square", "1000", "vol", "0.7", "pad", "0", "0.496"});
        QVERIFY2(made.isEmpty(), qPrintable(made));
        made = lwtest::runTool("sox",
                               {click, track, "repeat", QString::number(2 * PLAY_S + 4), "pad", "0.5", "0"});
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }

    void clicksMeetTheirFrames() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView(); // one device on the rig's first box
        page->edit_box(0);
        page->currentIndex(1, 1);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        {
            auto r = p.writeRow(0);
            for (int i = 1; i <= BLOCKS; ++i) {
                r->b_x1[i] = TIMELINE_ORIGIN_X + PX_PER_CLICK * (i - 1);
                r->b_x2[i] = r->b_x1[i] + PX_PER_CLICK;
            }
            r->block_id = BLOCKS + 1;
        }
        int box, port;
        {
            auto d = p.readDevices();
            box = d[0].Box;
            port = d[0].Device;
        }
        {
            auto b = p.writeBox(box);
            for (int i = 1; i <= BLOCKS; ++i)
                b.setLed(port, i, 0, redOf(i), 0, 0);
        }
        w.timeBar()->openproject(0);
        w.timeBar()->editor().set_line_pos(TIMELINE_ORIGIN_X);

        w.setFileChooser([&](const QString&, const QString&, bool) { return dir.filePath("clicks.wav"); });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("musicbtn")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.song(), 30000);

        // The first play from the show's start, Stop, Home, and a second play from the start
        // in the same server session (its output opened anew on a sink that already runs).
        lwtest::MonitorRecorder recorder(PLAY_S + AGAIN_S + 10);
        QVERIFY(recorder.start());
        rig->setCapture(FAMILY_36, 0, true);
        struct Play {
            qint64 from = 0, to = 0; // Play and Stop pressed
            bool sounded = false;
        };
        const auto playFor = [&](int seconds) {
            Play play;
            play.from = lwtest::monotonicNs();
            QTest::mouseClick(w.playButton(), Qt::LeftButton);
            if (!w.timeBar()->editor().isPlaying()) return play;
            QTest::qWait(seconds * 1000);
            play.sounded = w.songPlayer()->stats().sounding.load();
            play.to = lwtest::monotonicNs();
            QTest::mouseClick(w.playButton(), Qt::LeftButton);
            QTest::qWait(300);
            return play;
        };
        const Play first = playFor(PLAY_S);
        QVERIFY(first.sounded);
        QVERIFY(!w.timeBar()->editor().isPlaying());
        QTest::keyClick(&w, Qt::Key_Home);
        QCOMPARE(w.timeBar()->editor().lineX(), TIMELINE_ORIGIN_X);
        QTest::qWait(700);
        const Play again = playFor(AGAIN_S);
        QVERIFY(again.sounded);
        recorder.stop();
        const SongPlayer::Stats& s = w.songPlayer()->stats();
        qInfo("player: checks %ld, jumps %ld, rate changes %ld, underruns %ld, its own worst drift %.1f ms",
              s.checks.load(), s.jumps.load(), s.resampled.load(), s.underruns.load(),
              s.worstDriftUs.load() / 1000.0);

        const QList<QByteArray> reports = rig->captured(FAMILY_36, 0);
        const QList<qint64> times = rig->capturedTimes(FAMILY_36, 0);
        const std::vector<qint64> clicks = recorder.clicks(8000);
        // The first play: the first second is the start (on a sink the server has only just
        // started, nothing is heard for about one and a half).
        const PlayOffsets one = offsetsOf(reports, times, recorder, clicks, first.from, first.to, 2);
        QVERIFY2(one.blocks > PLAY_S,
                 qPrintable(QStringLiteral("%1 blocks of %2 reports; the first: %3")
                                .arg(one.blocks)
                                .arg(reports.size())
                                .arg(QString::fromLatin1(reports.value(0).left(16).toHex(' ')))));
        qInfo("first play: %zu clicks recorded, %s", clicks.size(), qPrintable(one.describe()));
        QVERIFY2(one.all.size() >= size_t(2 * PLAY_S - 8), qPrintable(one.describe()));
        QVERIFY2(std::abs(one.median()) <= 15, qPrintable(one.describe()));
        QVERIFY2(one.within(15) * 10 >= int(one.all.size()) * 8, qPrintable(one.describe()));
        QVERIFY2(std::abs(medianOf(one.last) - medianOf(one.first)) <= 25, qPrintable(one.describe()));
        // The second play, from its first click on: as near its frames as the first.
        const PlayOffsets two = offsetsOf(reports, times, recorder, clicks, again.from, again.to, 1);
        qInfo("second play: %s", qPrintable(two.describe()));
        QVERIFY2(two.all.size() >= size_t(2 * AGAIN_S - 3), qPrintable(two.describe()));
        QVERIFY2(std::abs(two.median()) <= 15, qPrintable(two.describe()));
        QVERIFY2(two.within(15) * 10 >= int(two.all.size()) * 8, qPrintable(two.describe()));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TestSoundSync)
#include "tst_soundsync.moc"
