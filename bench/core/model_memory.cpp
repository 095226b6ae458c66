// What the empty project model adds to a bare Qt window: resident memory before and after
// the model is created and every table touched once, as the editor does when it starts.
#include "bench/benchutil.h"
#include "core/lightproject.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

using lwbench::residentKiB;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1200, 800);
    window.show();
    app.processEvents();
    const long bare = residentKiB();
    lw::LightProject& project = lw::LightProject::instance();
    // Touch every row and box as a save of an empty project would.
    long sum = 0;
    for (int r = 0; r < lw::MAX_ROWS; ++r) {
        auto row = project.readRow(r);
        for (int j = 0; j < lw::MAX_BLOCK_IDS; ++j) sum += row->b_x1[j] + row->b_x2[j] + row->block_motion[j];
    }
    for (int b = 0; b < lw::MAX_BOXES; ++b) {
        auto box = project.readBox(b);
        for (int p = 0; p < lw::PORTS_PER_BOX; ++p)
            for (int j = 0; j < lw::MAX_BLOCK_IDS; ++j) sum += box.rgb(p, j, 0);
    }
    const long withModel = residentKiB();
    std::printf("bare Qt window: %ld KiB resident\n", bare);
    std::printf("with the empty model, every table read: %ld KiB resident\n", withModel);
    std::printf("the model adds: %.2f MB (goal: under 16 MB)  [checksum %ld]\n", (withModel - bare) / 1024.0, sum);
    return 0;
}
