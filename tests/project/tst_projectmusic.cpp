// The show's song in the project file: saved in a Music table (relative beside the project,
// absolute elsewhere), read back with its offset, checked like every other value of a file
// that travels, and absent from older files, which open as before.
#include "core/appglobals.h"
#include "project/dataprocessing.h"
#include "projectfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lw;
using namespace lwtest;

namespace {
const QString KEY = QStringLiteral("qmzrwplkxv");
const std::vector<RowSpec> ROWS = {{0, 0, 12, 1, 0}};

// Saves p with a song, then opens it into a fresh model; the load as it arrived.
ProjectLoadPtr openFile(LightProject& p, const QString& file, QStringList* errors) {
    DataProcessing worker(p);
    ProjectLoadPtr got;
    QObject::connect(&worker, &DataProcessing::send_loaded, [&](const ProjectLoadPtr& l) { got = l; });
    QObject::connect(&worker, &DataProcessing::send_open_failed, [&](const QString& m) { *errors << m; });
    worker.slot_openScript(file);
    return got;
}

bool touch(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}
} // namespace

class TestProjectMusic : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString at(const QString& name) const { return dir_.filePath(name); }

    QString saveWith(const QString& file, const ProjectMusic& music) {
        auto model = std::make_unique<LightProject>(); // too large for the stack
        LightProject& p = *model;
        configure(p, ROWS);
        addBlock(p, 0, 5, 55, false, 12, [](int k) { return uint32_t(k); });
        DataProcessing worker(p);
        worker.setMusic(music);
        QString error;
        QObject::connect(&worker, &DataProcessing::send_save_failed, [&](const QString& m) { error = m; });
        worker.slot_SaveScript(file);
        return error;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath("show/songs"));
        QVERIFY(QDir(dir_.path()).mkpath("elsewhere"));
        QVERIFY(touch(at("show/songs/beat.mp3")));
        QVERIFY(touch(at("elsewhere/far.ogg")));
    }

    // The song and its offset come back; the path is stored relative beside the project
    // (so the folder can move) and absolute elsewhere.
    void roundTrip_data() {
        QTest::addColumn<QString>("song");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("stored");
        QTest::newRow("beside the project") << "show/songs/beat.mp3" << -250 << "songs/beat.mp3";
        QTest::newRow("elsewhere") << "elsewhere/far.ogg" << 60000 << "ABS";
    }
    void roundTrip() {
        QFETCH(QString, song);
        QFETCH(int, offset);
        QFETCH(QString, stored);
        const QString file = at("show/withsong.db");
        QCOMPARE(saveWith(file, {at(song), offset}), QString());
        const ToolResult t = sqlcipherTool(file, "select path, offset_ms from Music;", KEY);
        QCOMPARE(t.exitCode, 0);
        const QString storedPath = stored == "ABS" ? QFileInfo(at(song)).absoluteFilePath() : stored;
        QCOMPARE(t.out, storedPath + "|" + QString::number(offset));

        auto model = std::make_unique<LightProject>();
        LightProject& back = *model;
        configure(back, ROWS);
        QStringList errors;
        const ProjectLoadPtr load = openFile(back, file, &errors);
        QVERIFY2(load, qPrintable(errors.join('\n')));
        QVERIFY(load->musicTable);
        QCOMPARE(load->music.path, QFileInfo(at(song)).absoluteFilePath());
        QCOMPARE(load->music.offsetMs, offset);
        QCOMPARE(load->musicNote, QString());
        QCOMPARE(int(load->rows.size()), 1); // the show itself as always
    }

    // A show without a song writes no Music table, and such a file (as older files are)
    // opens with no song and no note.
    void noSongNoTable() {
        const QString file = at("nosong.db");
        QCOMPARE(saveWith(file, {}), QString());
        const ToolResult t = sqlcipherTool(file, "select count(*) from sqlite_master where name='Music';", KEY);
        QCOMPARE(t.out, QStringLiteral("0"));
        auto model = std::make_unique<LightProject>();
        LightProject& back = *model;
        configure(back, ROWS);
        QStringList errors;
        const ProjectLoadPtr load = openFile(back, file, &errors);
        QVERIFY(load);
        QVERIFY(!load->musicTable);
        QVERIFY(load->music.path.isEmpty());
        QVERIFY(load->musicNote.isEmpty());
        QCOMPARE(int(load->rows.size()), 1);
    }

    // Values a crafted file may hold: the song is left out with a note naming why, and the
    // show still opens.
    void hostileValues_data() {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("note"); // part of the note; empty: the song is taken
        QTest::newRow("missing song") << "'songs/gone.mp3', 0" << "was not found";
        QTest::newRow("a folder") << "'songs', 0" << "is not a regular file";
        QTest::newRow("a device") << "'/dev/zero', 0" << "is not a regular file";
        QTest::newRow("path too long") << "'" + QString(5000, 'a') + "', 0" << "longer than 4096";
        QTest::newRow("path a number (text by the column's affinity)") << "42, 0" << "was not found";
        QTest::newRow("path a blob") << "X'736f6e67732f626561742e6d7033', 0" << "not text";
        QTest::newRow("path NULL") << "NULL, 0" << "empty";
        QTest::newRow("offset beyond") << "'songs/beat.mp3', 60001" << "offset 60001";
        QTest::newRow("offset huge") << "'songs/beat.mp3', 9223372036854775807" << "offset";
        QTest::newRow("offset text") << "'songs/beat.mp3', 'soon'" << "offset soon";
        QTest::newRow("offset fraction") << "'songs/beat.mp3', 1.5" << "offset";
        QTest::newRow("a view in its place") << "VIEW" << "not a plain table";
        QTest::newRow("climbing out of the folder is fine when it is a file") << "'songs/../songs/beat.mp3', 7" << "";
    }
    void hostileValues() {
        QFETCH(QString, insert);
        QFETCH(QString, note);
        static int n = 0;
        const QString file = at(QStringLiteral("show/crafted%1.db").arg(++n));
        QCOMPARE(saveWith(file, {}), QString());
        const QString script = insert == "VIEW" ? "create view Music as select 'songs/beat.mp3' as path, 0 as offset_ms;"
                                                : "create table Music(path text, offset_ms integer); insert into Music "
                                                  "values(" + insert + ");";
        const ToolResult t = sqlcipherTool(file, script, KEY);
        QVERIFY2(t.exitCode == 0, qPrintable(t.err));
        auto model = std::make_unique<LightProject>();
        LightProject& back = *model;
        configure(back, ROWS);
        QStringList errors;
        const ProjectLoadPtr load = openFile(back, file, &errors);
        QVERIFY2(load, qPrintable(errors.join('\n')));
        QCOMPARE(int(load->rows.size()), 1);
        if (note.isEmpty()) {
            QCOMPARE(load->music.path, QFileInfo(at("show/songs/beat.mp3")).absoluteFilePath());
            QCOMPARE(load->music.offsetMs, 7);
            return;
        }
        QVERIFY(load->music.path.isEmpty());
        QVERIFY2(load->musicNote.contains(note), qPrintable(load->musicNote));
    }
};

QTEST_GUILESS_MAIN(TestProjectMusic)
#include "tst_projectmusic.moc"
