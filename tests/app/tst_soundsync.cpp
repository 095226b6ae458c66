// The song and the lights at a real sound server, as a user plays them: a private PulseAudio
// with a null sink, a click track made with sox (a click every half second), a show whose
// blocks start on the clicks, loaded with the Music button and played with the Play button
// on the virtual rig. The sink's monitor is recorded; for every click the time the server
// played it is compared with the time the frame of the block starting on it reached the
// box. The figures are printed. The bounds leave room for a busy two-core machine; an
// output half as late as it should be (or a tenth of a second off) still fails them.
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
        QString made = lwtest::runTool("sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", click, "synth", "0.004",
                                               "square", "1000", "vol", "0.7", "pad", "0", "0.496"});
        QVERIFY2(made.isEmpty(), qPrintable(made));
        made = lwtest::runTool("sox", {click, track, "repeat", QString::number(2 * PLAY_S + 4), "pad", "0.5", "0"});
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

        lwtest::MonitorRecorder recorder(PLAY_S + 10);
        QVERIFY(recorder.start());
        rig->setCapture(FAMILY_36, 0, true);
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QVERIFY(w.timeBar()->editor().isPlaying());
        QTest::qWait(PLAY_S * 1000);
        QTRY_VERIFY(w.songPlayer()->stats().sounding.load());
        QTest::mouseClick(w.playButton(), Qt::LeftButton);
        QTest::qWait(300);
        recorder.stop();
        const SongPlayer::Stats& s = w.songPlayer()->stats();
        qInfo("player: checks %ld, jumps %ld, rate changes %ld, underruns %ld, its own worst drift %.1f ms",
              s.checks.load(), s.jumps.load(), s.resampled.load(), s.underruns.load(), s.worstDriftUs.load() / 1000.0);

        // When the first frame of each block reached the box: LED 0's red, in the first of
        // the two reports a frame takes on this family (byte 6 says which, the red is byte 9).
        std::map<int, qint64> arrived; // red -> time
        const QList<QByteArray> reports = rig->captured(FAMILY_36, 0);
        const QList<qint64> times = rig->capturedTimes(FAMILY_36, 0);
        for (int i = 0; i < reports.size(); ++i) {
            const QByteArray& r = reports[i];
            if (r.size() < 12 || uint8_t(r[1]) != 0x32 || uint8_t(r[4]) != 0x24 || r[3] != 1 || r[6] != 1) continue;
            arrived.emplace(uint8_t(r[9]), times[i]); // the first time each red came
        }
        QVERIFY2(arrived.size() > size_t(PLAY_S),
                 qPrintable(QStringLiteral("%1 blocks of %2 reports; the first: %3")
                                .arg(arrived.size())
                                .arg(reports.size())
                                .arg(QString::fromLatin1(reports.value(0).left(16).toHex(' ')))));

        // Each click heard against its block's first frame. A click is matched to the block
        // whose frame came nearest (within a quarter second); the first second is the start.
        const qint64 firstFrame = arrived.count(redOf(1)) ? arrived[redOf(1)] : 0;
        QVERIFY(firstFrame > 0);
        std::vector<double> offsets, first, last;
        int matched = 0;
        const std::vector<qint64> clicks = recorder.clicks(8000);
        for (qint64 at : clicks) {
            const qint64 heard = recorder.heardNs(at);
            const int k = int(std::llround(double(heard - firstFrame) / (CLICK_MS * 1e6))); // which click
            if (k < 2 || !arrived.count(redOf(k + 1))) continue;
            const double offsetMs = (heard - arrived[redOf(k + 1)]) / 1e6;
            if (std::abs(offsetMs) > CLICK_MS / 2) continue;
            ++matched;
            offsets.push_back(offsetMs);
            if (k < 10) first.push_back(offsetMs);
            if (k > 2 * PLAY_S - 10) last.push_back(offsetMs);
        }
        const double median = medianOf(offsets);
        int within = 0;
        for (double o : offsets)
            if (std::abs(o - median) <= 15) ++within;
        const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
        QString list;
        for (double o : offsets) list += QString::number(o, 'f', 1) + ' ';
        qInfo("%zu clicks recorded, %d matched; heard minus frame at the box: median %.1f ms, min %.1f, max %.1f, "
              "%d within 15 ms of the median; the last 5 s against the first 5 s: %.1f ms",
              clicks.size(), matched, median, offsets.empty() ? 0 : *lo, offsets.empty() ? 0 : *hi, within,
              medianOf(last) - medianOf(first));
        qInfo("offsets: %s", qPrintable(list));
        QVERIFY2(matched >= 2 * PLAY_S - 8, qPrintable(QString::number(matched)));
        QVERIFY2(std::abs(median) <= 40, qPrintable(QString::number(median)));
        QVERIFY2(within * 10 >= matched * 8, qPrintable(QString::number(within)));
        QVERIFY2(std::abs(medianOf(last) - medianOf(first)) <= 25, qPrintable(list));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TestSoundSync)
#include "tst_soundsync.moc"
