// The project worker on its own thread, as the main window runs it: a save and then an open
// go on while the GUI thread keeps reading and recolouring the model. Under ThreadSanitizer
// it must show no race; everywhere, every block the GUI thread sees keeps the block rules,
// and every colour saved or read back has three equal components (all colours written
// have), so no block was caught half-recoloured. An open is also cancelled from another
// thread.
#include "core/appglobals.h"
#include "project/dataprocessing.h"
#include "projectfixture.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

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

        // ThreadSanitizer cannot see Qt's own locks (they are not built for it), so both jobs
        // are queued before the thread starts, the thread ends itself, and the worker's signals are counted
        // on its own thread with atomics; what the tool then watches is the model shared between the worker
        // and this thread, which is the point here.
        QThread thread;
        thread.setObjectName("project");
        auto worker = std::make_unique<DataProcessing>(*p);
        worker->moveToThread(&thread);
        std::atomic<int> started{0}, stopped{0}, failed{0}, filled{0}, openFailed{0};
        connect(
            worker.get(), &DataProcessing::startloadingview, worker.get(), [&] { ++started; },
            Qt::DirectConnection);
        connect(
            worker.get(), &DataProcessing::stoploadingview, worker.get(), [&] { ++stopped; },
            Qt::DirectConnection);
        connect(
            worker.get(), &DataProcessing::send_save_failed, worker.get(), [&] { ++failed; },
            Qt::DirectConnection);
        // The load is applied on the worker's thread here, so the model is written from the
        // thread the tool watches against this one.
        connect(
            worker.get(), &DataProcessing::send_loaded, worker.get(),
            [&](const ProjectLoadPtr& load) { filled += applyProjectLoad(*p, *load, nullptr).size(); },
            Qt::DirectConnection);
        connect(
            worker.get(), &DataProcessing::send_open_failed, worker.get(), [&] { ++openFailed; },
            Qt::DirectConnection);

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
        QMetaObject::invokeMethod(worker.get(), "slot_SaveScript", Qt::QueuedConnection,
                                  Q_ARG(QString, file));
        QMetaObject::invokeMethod(worker.get(), "slot_openScript", Qt::QueuedConnection,
                                  Q_ARG(QString, file));
        // The thread ends itself after the two jobs, so this thread only joins it; as
        // QThread::wait() synchronises through Qt's own lock, the end is also told through an
        // atomic.
        std::atomic<bool> jobsDone{false};
        QMetaObject::invokeMethod(
            worker.get(),
            [&] {
                jobsDone = true;
                thread.quit();
            },
            Qt::QueuedConnection);
        thread.start();
        long savingRounds = 0;
        while (filled < ROWS && openFailed == 0 && failed == 0) {
            guiWork();
            if (stopped == 0) ++savingRounds; // the save has not ended
        }
        QVERIFY(thread.wait(60000));
        QVERIFY(jobsDone);
        worker.reset();
        QCOMPARE(started.load(), 2); // the save, then the open
        QCOMPARE(stopped.load(), 2);
        QCOMPARE(failed.load(), 0);
        QCOMPARE(openFailed.load(), 0);
        QCOMPARE(filled.load(), ROWS);
        QVERIFY(savingRounds > 0);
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

        QVERIFY(reads > 0);
        QCOMPARE(broken, 0L);
        QCOMPARE(torn, 0L);
        QCOMPARE(checkConsistency(*p), QString());
        for (int r = 0; r < ROWS; ++r)
            QCOMPARE(p->blockCount(r), BLOCKS + 1);
    }

    // An open cancelled before it runs, or while it reads, ends without a load.
    void cancelledOpen() {
        QTemporaryDir dir;
        const QString file = dir.filePath("cancel.db");
        {
            auto show = std::make_unique<LightProject>();
            fillShow(*show, 4, 200, 21);
            DataProcessing saver(*show);
            QString error;
            connect(&saver, &DataProcessing::send_save_failed, [&error](const QString& m) { error = m; });
            saver.slot_SaveScript(file);
            QCOMPARE(error, QString());
        }
        auto back = std::make_unique<LightProject>();
        fillShow(*back, 4, 1, 22);
        const QStringList before = showDigest(*back);
        DataProcessing worker(*back);
        int loads = 0, failures = 0;
        connect(&worker, &DataProcessing::send_loaded, [&](const ProjectLoadPtr&) { ++loads; });
        connect(&worker, &DataProcessing::send_open_failed, [&](const QString&) { ++failures; });
        // Cancelled while queued.
        worker.cancelOpen(1);
        worker.slot_openScript(file);
        QCOMPARE(loads, 0);
        QCOMPARE(failures, 0);
        // Cancelled from another thread while the open reads (after its first row, which
        // waits for it): the rows after it are not read, and nothing is loaded.
        std::atomic<bool> reading{false}, cancelled{false};
        connect(&worker, &DataProcessing::send_progress, [&](float) {
            if (!reading.exchange(true))
                while (!cancelled)
                    std::this_thread::yield();
        });
        std::thread canceller([&] {
            while (!reading)
                std::this_thread::yield();
            worker.cancelOpen(2);
            cancelled = true;
        });
        worker.slot_openScript(file);
        canceller.join();
        QCOMPARE(loads, 0);
        QCOMPARE(failures, 0);
        QCOMPARE(showDigest(*back), before);
        // The next open is not cancelled.
        worker.slot_openScript(file);
        QCOMPARE(loads, 1);
    }
};

QTEST_GUILESS_MAIN(TestProjectFileThreads)
#include "tst_projectfile_threads.moc"
