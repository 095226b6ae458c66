// The music track as a user meets it: the "Music" button offers audio files, a song shows
// its waveform under the ruler (the tracks move down for it), a file that is no song gets a
// message and changes nothing, the strip's button removes the song, and a saved show
// brings its song back when it is opened.
#include "core/appglobals.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "audio/peaktable.h"
#include "devices/devicesetup.h"
#include "layout/controller_view.h"
#include "timeline/waveformstrip.h"
#include "../audio/songfiles.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace lw;

class TestMusic : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString at(const QString& n) const { return dir.filePath(n); }

    static void closeProblems(MainWindow& w, QStringList* texts) {
        for (QMessageBox* box : w.findChildren<QMessageBox*>(QStringLiteral("problem"))) {
            *texts << box->text();
            box->close();
        }
    }

private slots:
    void initTestCase() {
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        const QString made = lwtest::makeTone(at("song.wav"), 8);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        QFile text(at("notes.mp3"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray("not a song\n").repeated(50));
    }

    void buttonStripRemoveAndSave() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView(); // one device on the rig's first box
        page->edit_box(0);
        page->currentIndex(1, 1);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QString offered, answer = at("song.wav");
        w.setFileChooser([&](const QString&, const QString& filter, bool) {
            offered = filter;
            return answer;
        });
        auto* music = w.findChild<QPushButton*>(QStringLiteral("musicbtn"));
        QVERIFY(music);
        QVERIFY(music->isVisibleTo(&w));
        const int tracksTop = w.timelineArea()->y();
        QTest::mouseClick(music, Qt::LeftButton);
        QVERIFY2(offered.startsWith("Audio files (") && offered.contains("*.mp3") && offered.contains("*.flac"),
                 qPrintable(offered));
        QTRY_VERIFY_WITH_TIMEOUT(w.song(), 20000);
        QCOMPARE(w.song()->lengthMs(), qint64(8000));
        QVERIFY(w.waveform()->isVisible());
        QVERIFY(w.waveform()->peaks());
        QCOMPARE(w.timelineArea()->y(), tracksTop + WaveformStrip::HEIGHT);
        QVERIFY(w.songPanel()->isVisible());
        w.grab().save(QStringLiteral("/tmp/i30-music-window.png"));

        // A file that is no song: a message naming it, the song stays.
        const SongPtr before = w.song();
        answer = at("notes.mp3");
        QTest::mouseClick(music, Qt::LeftButton);
        QStringList problems;
        QTRY_VERIFY_WITH_TIMEOUT((closeProblems(w, &problems), !problems.isEmpty()), 20000);
        QVERIFY2(problems.first().contains("notes.mp3"), qPrintable(problems.first()));
        QCOMPARE(w.song(), before);

        // Saved with the show, and back when it is opened, after the song was removed.
        const QString file = at("show.db");
        w.saveTo(file);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 20000);
        QTest::qWait(200);
        auto* remove = w.findChild<QPushButton*>(QStringLiteral("removesong"));
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(!w.song());
        QVERIFY(!w.waveform()->isVisible());
        QCOMPARE(w.timelineArea()->y(), tracksTop);
        w.openFrom(file);
        QTRY_VERIFY_WITH_TIMEOUT(w.song(), 20000);
        QCOMPARE(w.song()->path, QFileInfo(at("song.wav")).absoluteFilePath());
        QVERIFY(w.waveform()->isVisible());
    }

    // The offset setting is a spin box from -500 to 500 kept in the settings file.
    void offsetSetting() {
        MainWindow w;
        QSpinBox* box = w.settingsView()->audioOffsetBox();
        QCOMPARE(box->minimum(), -500);
        QCOMPARE(box->maximum(), 500);
        box->setValue(-120);
        QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
        QCOMPARE(ini.value("/AudioOffsetMs").toInt(), -120);
    }
};

QTEST_MAIN(TestMusic)
#include "tst_music.moc"
