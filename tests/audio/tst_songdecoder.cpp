// Songs as the "Music" button loads them: every kind the dialog offers decodes to 48 kHz
// stereo of the right length; a file that is not a song, is damaged or holds nothing is
// refused with a message naming it; a song longer than the show is cut at 60 s with a note;
// and the peak table follows the sound at every zoom.
#include "audio/peaktable.h"
#include "audio/songdecoder.h"
#include "audio/songloader.h"
#include "songfiles.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace lw;


namespace {

QString writeBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return "cannot write " + file;
    return QString();
}

QByteArray readBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A canonical 16-bit PCM WAV file of the given samples (mono at rate).
QByteArray wavOf(const QVector<int16_t>& samples, int rate) {
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    const quint32 data = quint32(samples.size() * 2);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + data);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << data;
    for (int16_t v : samples) s << v;
    return b;
}

} // namespace

class TestSongDecoder : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        using lwtest::makeTone;
        const QString fails[] = {
            makeTone(at("tone.wav"), 2),
            makeTone(at("tone.flac"), 2),
            makeTone(at("tone.ogg"), 2, 44100, 2, {"-c:a", "libvorbis"}),
            makeTone(at("tone.mp3"), 2, 44100, 2, {"-c:a", "libmp3lame"}),
            makeTone(at("tone.m4a"), 2, 44100, 2, {"-c:a", "aac"}),
            makeTone(at("mono22k.wav"), 1, 22050, 1),
            makeTone(at("long.wav"), 70, 8000, 1),
            lwtest::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10",
                                       "-f", "lavfi", "-i", "sine=duration=1", "-shortest", at("video.mp4")}),
            lwtest::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v",
                                       "1", at("image.png")}),
            writeBytes(at("empty.mp3"), QByteArray()),
            writeBytes(at("text.mp3"), QByteArray("This is a note about a show, not a song.\n").repeated(40)),
            writeBytes(at("silence.wav"), wavOf({}, 44100)),
            writeBytes(at("playlist.mp3"), "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" +
                                               QFile::encodeName(at("tone.wav")) + "\n#EXT-X-ENDLIST\n"),
        };
        for (const QString& f : fails) QVERIFY2(f.isEmpty(), qPrintable(f));
        const QByteArray wav = readBytes(at("tone.wav"));
        QVERIFY(wav.size() > 1000);
        QVERIFY(writeBytes(at("header.wav"), wav.left(30)).isEmpty());
        QVERIFY(writeBytes(at("half.wav"), wav.left(wav.size() / 2)).isEmpty());
        QVERIFY(writeBytes(at("wav-named.mp3"), wav).isEmpty());
        QVERIFY(writeBytes(at("image.mp3"), readBytes(at("image.png"))).isEmpty());
        QVERIFY(QDir(dir.path()).mkdir("folder.mp3"));
    }

    // The media libraries come with the decoder's module, on the first decode: a program that
    // loads no song never maps them.
    void decoderLoadsOnFirstDecode() {
        auto mapped = [](const char* name) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
        };
        QVERIFY(!mapped("libavcodec"));
        QVERIFY(!mapped(lw::SONG_DECODER_FILE));
        QString error;
        QVERIFY2(decodeSong(at("tone.wav"), {}, &error), qPrintable(error));
        QVERIFY(mapped("libavcodec"));
        QVERIFY(mapped(lw::SONG_DECODER_FILE));
    }

    void decode_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("minMs"); // -1: refused
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("endsEarly");
        QTest::addColumn<QString>("message"); // part of the refusal
        // Every kind the dialog offers (mp3 and aac pad their start and end a little).
        QTest::newRow("wav") << "tone.wav" << 1999 << 2001 << false << false << "";
        QTest::newRow("flac") << "tone.flac" << 1999 << 2001 << false << false << "";
        QTest::newRow("ogg") << "tone.ogg" << 1990 << 2010 << false << false << "";
        QTest::newRow("mp3") << "tone.mp3" << 1990 << 2080 << false << false << "";
        QTest::newRow("m4a") << "tone.m4a" << 1990 << 2080 << false << false << "";
        QTest::newRow("mono 22 kHz, resampled") << "mono22k.wav" << 999 << 1001 << false << false << "";
        QTest::newRow("longer than the show: cut") << "long.wav" << SONG_MAX_MS << SONG_MAX_MS << true << false << "";
        QTest::newRow("wav named .mp3: the content counts") << "wav-named.mp3" << 1999 << 2001 << false << false << "";
        QTest::newRow("truncated in the middle: what is there") << "half.wav" << 900 << 1100 << false << false << "";
        // Refused, with the file's name in the message.
        QTest::newRow("zero length") << "empty.mp3" << -1 << 0 << false << false << "empty.mp3 is empty";
        QTest::newRow("truncated in the header") << "header.wav" << -1 << 0 << false << false << "header.wav";
        QTest::newRow("text with a song's extension") << "text.mp3" << -1 << 0 << false << false
                                                      << "text.mp3 is not an audio file";
        QTest::newRow("picture with a song's extension") << "image.mp3" << -1 << 0 << false << false
                                                         << "image.mp3 is not an audio file";
        QTest::newRow("playlist naming another file") << "playlist.mp3" << -1 << 0 << false << false
                                                      << "playlist.mp3 is not an audio file";
        QTest::newRow("video") << "video.mp4" << -1 << 0 << false << false << "video.mp4 is a video";
        QTest::newRow("no samples") << "silence.wav" << -1 << 0 << false << false << "silence.wav";
        QTest::newRow("folder") << "folder.mp3" << -1 << 0 << false << false << "is not a file";
        QTest::newRow("missing") << "gone.mp3" << -1 << 0 << false << false << "does not exist";
    }

    void decode() {
        QFETCH(QString, file);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        QFETCH(bool, cut);
        QFETCH(bool, endsEarly);
        QFETCH(QString, message);
        QString error;
        int lastProgress = -1;
        bool progressRose = true;
        SongDecodeControl control;
        control.progress = [&](int p) {
            progressRose = progressRose && p >= lastProgress && p <= 100;
            lastProgress = p;
        };
        const SongPtr song = decodeSong(at(file), control, &error);
        if (minMs < 0) {
            QVERIFY(!song);
            QVERIFY2(error.contains(message), qPrintable(error));
            return;
        }
        QVERIFY2(song, qPrintable(error));
        QVERIFY(error.isEmpty());
        QVERIFY2(song->lengthMs() >= minMs && song->lengthMs() <= maxMs, qPrintable(QString::number(song->lengthMs())));
        QCOMPARE(song->pcm.size() % SONG_CHANNELS, size_t(0));
        QCOMPARE(song->cut, cut);
        QCOMPARE(song->endsEarly, endsEarly);
        QVERIFY(progressRose);
        QCOMPARE(lastProgress, 100);
        // The tone is there at its level (4096 from the generator, 2896 once the tool made it
        // stereo), in both channels.
        int loudest[2] = {0, 0};
        for (size_t i = 0; i < song->pcm.size(); ++i)
            loudest[i % 2] = std::max(loudest[i % 2], std::abs(int(song->pcm[i])));
        QVERIFY2(loudest[0] > 2600 && loudest[0] < 4400, qPrintable(QString::number(loudest[0])));
        QVERIFY(std::abs(loudest[0] - loudest[1]) < 200);
        const QString note = SongLoader::noteFor(*song);
        QCOMPARE(note.isEmpty(), !cut && !endsEarly);
        if (cut) QVERIFY2(note.contains("70 s") && note.contains("60 s"), qPrintable(note));
    }

    // A cancel from another thread ends the decode with the reason.
    void cancelled() {
        std::atomic<bool> cancel{true};
        SongDecodeControl control;
        control.cancel = &cancel;
        QString error;
        QVERIFY(!decodeSong(at("long.wav"), control, &error));
        QVERIFY2(error.contains("cancelled"), qPrintable(error));
    }

    // One second of silence, then one second at full scale: the peaks say so at every zoom,
    // one column per pixel of the timeline.
    void peaks() {
        QVector<int16_t> samples(48000, 0);
        for (int i = 0; i < 48000; ++i) samples << int16_t(i % 2 ? 32767 : -32768);
        QVERIFY(writeBytes(at("step.wav"), wavOf(samples, 48000)).isEmpty());
        QString error;
        const SongPtr song = decodeSong(at("step.wav"), {}, &error);
        QVERIFY2(song, qPrintable(error));
        const PeakTable peaks(*song);
        for (int zoom : {1, 2, 4, 8}) {
            const int perSecond = 50 * zoom; // pixels per second at this zoom
            QCOMPARE(int(peaks.level(zoom).size()), 2 * perSecond);
            QCOMPARE(int(peaks.at(TIMELINE_ORIGIN_X, zoom)), 0);
            QCOMPARE(int(peaks.at(TIMELINE_ORIGIN_X + perSecond - 1, zoom)), 0);
            QCOMPARE(int(peaks.at(TIMELINE_ORIGIN_X + perSecond, zoom)), 255);
            QCOMPARE(int(peaks.at(TIMELINE_ORIGIN_X + 2 * perSecond - 1, zoom)), 255);
            QCOMPARE(int(peaks.at(TIMELINE_ORIGIN_X + 2 * perSecond, zoom)), 0); // past the end
            QCOMPARE(int(peaks.at(0, zoom)), 0);                                  // before the start
        }
    }

    // The loader reports through signals: the song with its peaks and note, or the refusal.
    void loader() {
        SongLoader loader;
        QSignalSpy loaded(&loader, &SongLoader::loaded), failed(&loader, &SongLoader::failed);
        loader.load(at("long.wav"));
        QCOMPARE(loaded.size(), 1);
        QVERIFY(loaded[0][1].value<PeakTablePtr>());
        QVERIFY(!loaded[0][2].toString().isEmpty());
        loader.load(at("text.mp3"));
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed[0][0].toString().contains("text.mp3"));
    }
};

QTEST_GUILESS_MAIN(TestSongDecoder)
#include "tst_songdecoder.moc"
