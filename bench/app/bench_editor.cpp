// The editor as a user meets it: time from the start of the process to the first painted
// window, resident memory after start, and opening a large show (rows x blocks, every LED
// coloured) including the timeline's block widgets, with the resident memory after it.
// Run offscreen (QT_QPA_PLATFORM=offscreen) or under xvfb-run. Arguments: [rows] [blocks].
#include "bench/benchutil.h"
#include "app/appglobals.h"
#include "app/dataprocessing.h"
#include "app/mainwindow.h"
#include "layout/canvaslayout.h"
#include "layout/devicecanvas.h"
#include "timeline/lightproject.h"
#include "timeline/timebar.h"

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

    int filled = 0;
    QElapsedTimer t;
    t.start();
    w.openFrom(file);
    // The worker reads the file; each filled row comes back to the window, which rebuilds
    // the row's block widgets.
    while (sinceStart.elapsed() < 600000) {
        app.processEvents(QEventLoop::AllEvents, 10);
        filled = 0;
        for (int r = 0; r < rows; ++r)
            if (w.timeBar()->block(r, blocks)) ++filled;
        if (filled == rows) break;
    }
    const qint64 openMs = t.elapsed();
    std::printf("opened it, block widgets included, in %lld ms (%d of %d rows shown)\n", openMs, filled, rows);
    std::printf("resident before the open %.1f MB, after it %.1f MB\n", before / 1024.0, residentKiB() / 1024.0);
    return 0;
}
