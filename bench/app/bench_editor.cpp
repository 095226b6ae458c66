// The editor as a user meets it: time from the start of the process to the first painted
// window, resident memory after start, the processor time it uses while idle, and opening a
// large show (rows x blocks, every LED coloured) until its rows are shown on the timeline,
// beside the bare file read of the same file, with the resident memory after it. Then the
// timeline with that show: a repaint of everything visible at each zoom, a zoom step from 1 to 8 with the wheel, and a block
// inserted at the start of a full row (pushing the others).
// Run offscreen (QT_QPA_PLATFORM=offscreen) or under xvfb-run.
// Arguments: [rows] [blocks] [screenshot folder: the timeline at zoom 1 and 8 is saved there].
#include "bench/benchutil.h"
#include "core/appglobals.h"
#include "project/dataprocessing.h"
#include "app/mainwindow.h"
#include "layout/canvaslayout.h"
#include "layout/devicecanvas.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"
#include "timeline/timeruler.h"

#include <QScrollArea>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

static QElapsedTimer sinceStart;

using lwbench::residentKiB;

class FirstPaint : public QObject {
public:
    qint64 at = -1;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && at < 0) at = sinceStart.elapsed();
        return false;
    }
};

int main(int argc, char* argv[]) {
    sinceStart.start();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::clamp(atoi(argv[1]), 1, lw::MAX_ROWS) : 80;
    const int blocks = argc > 2 ? std::clamp(atoi(argv[2]), 1, 1500) : 1500;
    QTemporaryDir dir;
    lw::AppPaths paths = lw::computeAppPaths(QCoreApplication::applicationDirPath() + "/../bin");
    paths.settingsDir = dir.path();
    paths.fanIniPath = dir.filePath("Fanpositionini.ini");
    paths.boxIniPath = dir.filePath("BoxInformatin.ini");
    paths.documentsDir = dir.filePath("Documents");
    lw::setAppPaths(paths);

    MainWindow w;
    FirstPaint paint;
    w.installEventFilter(&paint);
    w.show();
    while (paint.at < 0 && sinceStart.elapsed() < 20000) app.processEvents(QEventLoop::AllEvents, 10);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("first painted window: %lld ms after the process started\n", paint.at);
    app.processEvents();
    std::printf("resident after start (set-up page, empty project): %.1f MB\n", residentKiB() / 1024.0);
    {
        // Nothing plays: the window and every worker thread (the clock, the twenty senders)
        // only wait, and use no processor time.
        const double cpu0 = lwbench::cpuSeconds();
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        idle.exec();
        std::printf("idle CPU over 2 s (nothing plays, all threads): %.2f %% of one core\n",
                    100.0 * (lwbench::cpuSeconds() - cpu0) / 2.0);
        // The first seconds still hold the tail of the start (threads asking for their
        // scheduling, the first scan); the next five show the window at rest.
        const double cpu1 = lwbench::cpuSeconds();
        QEventLoop rest;
        QTimer::singleShot(5000, &rest, &QEventLoop::quit);
        rest.exec();
        std::printf("idle CPU over the next 5 s: %.2f %% of one core\n", 100.0 * (lwbench::cpuSeconds() - cpu1) / 5.0);
    }

    // A configuration of `rows` 12-LED fans, then a generated show saved to a file.
    lw::CanvasBox boxes[lw::MAX_CONTROLLER_BOXES];
    for (int r = 0; r < rows; ++r) {
        boxes[r / 5].enabled = true;
        boxes[r / 5].boxtype = 4;
        boxes[r / 5].codes[r % 5] = 1;
    }
    w.canvas()->build(lw::planRows({}, boxes, false));
    lw::LightProject& p = lw::LightProject::instance();
    for (int r = 0; r < rows; ++r) {
        int box, port;
        {
            auto d = p.readDevices();
            box = d[r].Box;
            port = d[r].Device;
        }
        auto row = p.writeRow(r);
        auto colours = p.writeBox(box);
        for (int j = 1; j <= blocks; ++j) {
            row->b_x1[j] = 5 + (j - 1) * 2;
            row->b_x2[j] = row->b_x1[j] + 2;
            for (int k = 0; k < 12; ++k) colours.setLed(port, j, k, (j * 7) & 255, (k * 20) & 255, r & 255);
        }
        row->block_id = blocks + 1;
    }
    const QString file = dir.filePath("large.db");
    {
        lw::DataProcessing saver;
        QElapsedTimer t;
        t.start();
        saver.slot_SaveScript(file);
        std::printf("saved %d rows x %d blocks (%.1f MB file) in %lld ms\n", rows, blocks,
                    QFile(file).size() / 1048576.0, t.elapsed());
    }
    w.deletedata();
    app.processEvents();
    const long before = residentKiB();

    // The bare read of the same file by the project worker, without the window.
    {
        lw::DataProcessing reader;
        int rowsRead = 0;
        QObject::connect(&reader, &lw::DataProcessing::send_loaded,
                         [&rowsRead](lw::ProjectLoadPtr load) { rowsRead = int(load->rows.size()); });
        QElapsedTimer t;
        t.start();
        reader.slot_openScript(file);
        std::printf("bare file read: %lld ms (%d rows)\n", t.elapsed(), rowsRead);
    }
    w.deletedata();
    app.processEvents();

    int filled = 0;
    QElapsedTimer t;
    t.start();
    w.openFrom(file);
    // The worker reads the file; each filled row comes back to the window, which shows it.
    while (sinceStart.elapsed() < 600000) {
        // Wait in the event loop (a spinning check would take the core the worker reads on).
        QEventLoop wait;
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
        filled = 0;
        for (int r = 0; r < rows; ++r)
            if (w.timeBar()->block(r, blocks).valid()) ++filled;
        if (filled == rows) break;
    }
    const qint64 readMs = t.elapsed();
    QWidget* viewport = w.timelineArea()->viewport();
    {
        QImage shown(viewport->size(), QImage::Format_RGB32);
        w.timeBar()->render(&shown, QPoint(), QRegion(QRect(QPoint(), viewport->size()))); // the rows shown
    }
    const qint64 openMs = t.elapsed();
    std::printf("  (rows filled after %lld ms, the first paint of them took %lld ms)\n", readMs, openMs - readMs);
    std::printf("opened it in the editor, rows shown, in %lld ms (%d of %d rows shown)\n", openMs, filled, rows);
    std::printf("resident before the open %.1f MB, after it %.1f MB (growth %.1f MB)\n", before / 1024.0,
                residentKiB() / 1024.0, (residentKiB() - before) / 1024.0);

    // Repaints of the whole visible timeline, at each zoom (the median of 15).
    Time* ruler = w.findChild<Time*>();
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(100, 10), QPointF(100, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ruler, &e);
    };
    // What the viewport shows of the timeline, painted into an image as the window would.
    QImage canvasImage(viewport->size(), QImage::Format_RGB32);
    auto paintVisible = [&] {
        const QRect visible(-w.timeBar()->pos(), viewport->size());
        w.timeBar()->render(&canvasImage, QPoint(), QRegion(visible));
    };
    auto repaintMs = [&] {
        std::vector<double> ms;
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer r;
            r.start();
            paintVisible();
            ms.push_back(r.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        // On a busy machine the median carries the time the process waited for a core; the
        // fastest of the repaints is the painting alone.
        return QStringLiteral("median %1 ms, fastest %2 ms").arg(ms[ms.size() / 2], 0, 'f', 2).arg(ms.front(), 0, 'f', 2);
    };
    const QString shots = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    auto shot = [&](int zoom) {
        if (shots.isEmpty()) return;
        const QString name = shots + QStringLiteral("/timeline_zoom%1.png").arg(zoom);
        QImage big(1200, 400, QImage::Format_RGB32);
        w.timeBar()->render(&big, QPoint(), QRegion(0, 0, 1200, 400));
        big.save(name);
        std::printf("  screenshot %s\n", qPrintable(name));
    };
    std::printf("visible timeline %d x %d pixels (15 repaints each)\n", viewport->width(), viewport->height());
    for (int zoom = 1;; zoom *= 2) {
        std::printf("repaint of the visible timeline at zoom %d: %s\n", zoom, qPrintable(repaintMs()));
        shot(zoom);
        if (zoom == 8) break;
        wheel(120);
        app.processEvents();
    }
    for (int zoom = 4; zoom >= 1; zoom /= 2) {
        wheel(-120);
        app.processEvents();
        std::printf("repaint of the visible timeline at zoom %d, zooming out again: %s\n", zoom, qPrintable(repaintMs()));
    }
    {
        QElapsedTimer z;
        z.start();
        for (int i = 0; i < 3; ++i)
            wheel(120);
        paintVisible();
        std::printf("zoom step 1 -> 8 with the wheel, repaint included: %.2f ms\n", z.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < 3; ++i)
        wheel(-120);
    app.processEvents();

    // A block at the start of a row holding 1499 two-frame blocks pushes every one of them.
    {
        auto row = p.writeRow(0);
        for (int j = 1; j < 1500; ++j) {
            row->b_x1[j] = 7 + (j - 1) * 2;
            row->b_x2[j] = row->b_x1[j] + 2;
        }
        for (int j = 1500; j < lw::MAX_BLOCK_IDS; ++j)
            row->b_x1[j] = row->b_x2[j] = 0;
        row->block_id = 1500;
    }
    w.timeBar()->openproject(0);
    w.timeBar()->receive_fan_Num(0);
    w.timeBar()->set_line_pos(5);
    w.send_block_value(0); // two-frame blocks
    app.processEvents();
    {
        QElapsedTimer snap;
        snap.start();
        const lw::RowSnapshot s = p.snapshotRow(0);
        std::printf("  (the undo snapshot of that row alone: %.2f ms, %zu blocks)\n", snap.nsecsElapsed() / 1e6,
                    s.blocks.size());
    }
    {
        QElapsedTimer ins;
        ins.start();
        w.timeBar()->newblock(255, 0, 0, 0, 1);
        paintVisible();
        std::printf("block inserted at the start of a row of %d blocks, repaint included: %.2f ms (row now %d blocks, last ends at %d)\n",
                    1499, ins.nsecsElapsed() / 1e6, p.blockCount(0) - 1 + (p.edit_pending ? 1 : 0),
                    p.readRow(0)->b_x2[1500]);
    }
    return 0;
}
