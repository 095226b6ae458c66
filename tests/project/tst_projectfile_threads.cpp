// The project worker on its own thread, as the main window runs it: a save and then an open
// go on while the GUI thread keeps reading and recolouring the model. Under ThreadSanitizer
// it must show no race; everywhere, every block the GUI thread sees keeps the block rules,
// and every colour saved or read back has three equal components (all colours written
// have), so no block was caught half-recoloured.
#include "app/appglobals.h"
#include "app/dataprocessing.h"
#include "projectfixture.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace lw;
using namespace lwtest;

class TestProjectFileThreads : public QObject {
    Q_OBJECT
private slots:
    void saveAndOpenWhileTheGuiWorks() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("threads.db");
        auto p = std::make_unique<LightProject>();
        constexpr int ROWS = 6, BLOCKS = 120, LEDS = 30;
        std::vector<RowSpec> spec;
        for (int r = 0; r < ROWS; ++r)
            spec.push_back({r / 2, r % 2, LEDS, 1, 0});
        configure(*p, spec);
        for (int r = 0; r < ROWS; ++r)
            for (int j = 0; j < BLOCKS; ++j)
                addBlock(*p, r, 5 + j * 20, 5 + j * 20 + 20, j & 1, LEDS,
                         [](int) { return packRgb(7, 7, 7); });

        QThread thread;
        thread.setObjectName("project");
        auto* worker = new DataProcessing(*p);
        worker->moveToThread(&thread);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
        // The worker's signals arrive queued on this thread, as in the main window.
        QObject sink;
        int started = 0, stopped = 0, failed = 0, filled = 0, openFailed = 0;
        connect(worker, &DataProcessing::startloadingview, &sink, [&] { ++started; });
        connect(worker, &DataProcessing::stoploadingview, &sink, [&] { ++stopped; });
        connect(worker, &DataProcessing::send_save_failed, &sink, [&] { ++failed; });
        connect(worker, &DataProcessing::send_data, &sink, [&] { ++filled; });
        connect(worker, &DataProcessing::send_open_failed, &sink, [&] { ++openFailed; });

        // The GUI thread's work while the worker runs: read every row as the timeline does
        // and recolour whole blocks as painting does (all LEDs of a block in one go).
        long reads = 0, broken = 0, torn = 0;
        int level = 0;
        auto guiWork = [&] {
            for (int r = 0; r < ROWS; ++r) {
                {
                    auto row = p->readRow(r);
                    if (!checkConsistency(*row, 1).isEmpty()) ++broken;
                    const int n = row->block_id;
                    auto box = p->readBox(r / 2);
                    for (int j = 1; j < n; j += 17) {
                        const uint32_t c = box.rgb(r % 2, j, 0);
                        for (int k = 1; k < LEDS; ++k)
                            if (box.rgb(r % 2, j, k) != c) ++torn;
                    }
                    ++reads;
                }
                level = (level + 1) % 256;
                auto box = p->writeBox(r / 2);
                const int j = 1 + level % BLOCKS;
                for (int k = 0; k < LEDS; ++k)
                    box.setLed(r % 2, j, k, level, level, level);
            }
        };

        savedOnce = false;
        QMetaObject::invokeMethod(worker, "slot_SaveScript", Qt::QueuedConnection, Q_ARG(QString, file));
        while (stopped == 0) {
            guiWork();
            QCoreApplication::processEvents();
        }
        QCOMPARE(started, 1);
        QCOMPARE(failed, 0);
        QCoreApplication::processEvents(); // savedOnce is set on this thread
        QVERIFY(savedOnce);

        // Every saved block has one colour on all its LEDs.
        const ToolResult t = sqlcipherTool(file, "select * from RGB_3;", QStringLiteral("qmzrwplkxv"));
        QCOMPARE(t.exitCode, 0);
        const QStringList lines = t.out.split('\n');
        QCOMPARE(lines.size(), BLOCKS);
        for (const QString& line : lines) {
            const QStringList v = line.split('|');
            QCOMPARE(v.size(), 4 + LEDS);
            for (int k = 5; k < v.size(); ++k)
                QCOMPARE(v[k], v[4]);
        }

        // Open it back on the worker while the GUI thread goes on.
        QMetaObject::invokeMethod(worker, "slot_openScript", Qt::QueuedConnection, Q_ARG(QString, file));
        while (filled < ROWS && openFailed == 0) {
            guiWork();
            QCoreApplication::processEvents();
        }
        thread.quit();
        QVERIFY(thread.wait(60000));
        QCOMPARE(openFailed, 0);
        QCOMPARE(filled, ROWS);
        QVERIFY(reads > 0);
        QCOMPARE(broken, 0L);
        QCOMPARE(torn, 0L);
        QCOMPARE(checkConsistency(*p), QString());
        for (int r = 0; r < ROWS; ++r)
            QCOMPARE(p->blockCount(r), BLOCKS + 1);
    }
};

QTEST_GUILESS_MAIN(TestProjectFileThreads)
#include "tst_projectfile_threads.moc"
