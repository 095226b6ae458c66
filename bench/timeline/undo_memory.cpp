// What ten undo steps of a full row cost: a row holding all the blocks it can (3998) with all 180 LEDs of
// every block coloured, snapshotted ten times. Prints the bytes the undo list holds, the growth of resident
// memory, and the time to take one step and to undo one.
#include "bench/benchutil.h"
#include "timeline/timelineeditor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace lw;

using lwbench::residentKiB;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    auto project = std::make_unique<LightProject>();
    project->zoom = 4; // room for a full row of two-pixel blocks
    project->scale = 4;
    {
        auto d = project->writeDevices();
        d[0].Box = 0;
        d[0].Device = 0;
        d[0].LED_Num = MAX_LEDS;
    }
    project->deviceCount = 1;
    const int blocks = MAX_BLOCK_ID - 1; // ids 1..3998, block_id 3999: a full row
    {
        auto w = project->writeRow(0);
        auto colours = project->writeBox(0);
        for (int j = 1; j <= blocks; ++j) {
            w->b_x1[j] = TIMELINE_ORIGIN_X + 2 * (j - 1);
            w->b_x2[j] = w->b_x1[j] + 2;
            for (int k = 0; k < MAX_LEDS; ++k)
                colours.setLed(0, j, k, j % 256, k, 1);
        }
        w->block_id = blocks + 1;
    }
    TimelineEditor editor(*project);
    const long before = residentKiB();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < UndoList::CAPACITY; ++i)
        editor.set_undo_list();
    const double stepMs = double(t.nsecsElapsed()) / 1e6 / UndoList::CAPACITY;
    const long after = residentKiB();
    const size_t bytes = project->undo.bytes();
    std::printf("one full row: %d blocks, %d LEDs each\n", blocks, MAX_LEDS);
    std::printf("ten undo steps hold %.1f MiB (%.2f MiB per step); resident memory grew %.1f MiB\n",
                double(bytes) / (1 << 20), double(bytes) / (1 << 20) / UndoList::CAPACITY,
                double(after - before) / 1024);
    std::printf("taking one step: %.1f ms\n", stepMs);
    t.restart();
    editor.undo();
    std::printf("undoing one step: %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    return checkConsistency(*project, 0).isEmpty() ? 0 : 1;
}
