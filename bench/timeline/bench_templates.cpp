// Each effect template on each device size, from the button's slot to the row shown again
// (the slot, then the events it leaves behind: widget updates, deletions, the paint of the
// visible track area), on a show that already holds 80 rows of 60 coloured blocks. The run
// is taken back with undo (not timed) before the next one. Goal: every run under 50 ms.
// Then the same runs on the model alone, through an editor without widgets.
// Run offscreen (QT_QPA_PLATFORM=offscreen). Argument: [repeats] (5).
#include "core/lightproject.h"
#include "timeline/templates.h"
#include "timeline/timebar.h"
#include "timeline/timelineeditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lw;

namespace {
constexpr int ROWS = 80, BLOCKS = 60, BLOCK_PX = 10;

struct Size {
    const char* name;
    int type, leds;
};
const Size SIZES[] = {
    {"6-LED ring", 2, 6},  {"12-LED fan", 1, 12},  {"18-LED fan", 4, 18},    {"30-LED fan", 5, 30},
    {"36-LED fan", 6, 36}, {"54-LED fan", 17, 54}, {"24-LED strip", 18, 24}, {"8-LED module", 50, 8},
};
struct Button {
    const char* name;
    void (TimeBar::*slot)();
};
const Button BUTTONS[] = {
    {"Wave", &TimeBar::set_wave_block},      {"Pulse", &TimeBar::set_pulse_block},
    {"Tempo 1", &TimeBar::set_tempo_block},  {"Tempo 2", &TimeBar::set_tempo2_block},
    {"Heap Up", &TimeBar::set_heapup_block}, {"Motion", &TimeBar::set_motion_block},
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::clamp(atoi(argv[1]), 1, 100) : 5;
    auto project = std::make_unique<LightProject>();
    LightProject& p = *project;

    // 80 rows of 60 blocks of 10 frames, every LED coloured; row 0 changes its device below.
    p.deviceCount = ROWS;
    for (int r = 0; r < ROWS; ++r) {
        const int box = r / PORTS_PER_BOX, port = r % PORTS_PER_BOX;
        {
            auto d = p.writeDevices();
            d[r].Box = box;
            d[r].Device = port;
            d[r].Product = FAMILY_180;
            d[r].DeviceType = 1;
            d[r].LED_Num = 12;
        }
        p.assign_row(box, port, r, FAMILY_180);
        {
            auto w = p.writeRow(r);
            for (int j = 1; j <= BLOCKS; ++j) {
                w->b_x1[j] = TIMELINE_ORIGIN_X + (j - 1) * BLOCK_PX;
                w->b_x2[j] = w->b_x1[j] + BLOCK_PX;
            }
            w->block_id = BLOCKS + 1;
        }
        auto c = p.writeBox(box);
        for (int j = 1; j <= BLOCKS; ++j)
            for (int k = 0; k < 54; ++k)
                c.setLed(port, j, k, (j * 7) & 255, (k * 5) & 255, r & 255);
    }

    QScrollArea view;
    view.resize(1200, 550);
    TimeBar& bar = *new TimeBar(p);
    view.setWidget(&bar); // the view owns it
    view.show();
    for (int r = 0; r < ROWS; ++r)
        bar.openproject(r);
    app.processEvents();
    const int lineAt = TIMELINE_ORIGIN_X + BLOCKS * BLOCK_PX;

    // For comparison: one repaint of the visible track area with nothing changed.
    {
        std::vector<double> ms;
        for (int i = 0; i < 5 * repeats; ++i) {
            QElapsedTimer t;
            t.start();
            bar.update();
            app.processEvents();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("one repaint of the visible track area, nothing changed: %.1f / %.1f / %.1f ms\n",
                    ms.front(), ms[ms.size() / 2], ms.back());
    }
    std::printf("platform %s, %d rows of %d blocks, %d runs each (ms: min / median / max)\n",
                qPrintable(QGuiApplication::platformName()), ROWS, BLOCKS, repeats);
    std::printf("%-14s", "");
    for (const Button& b : BUTTONS)
        std::printf(" %20s", b.name);
    std::printf("\n");
    double worst = 0;
    for (const Size& s : SIZES) {
        {
            auto d = p.writeDevices();
            d[0].DeviceType = s.type;
            d[0].LED_Num = s.leds;
        }
        bar.editor().setRowInfo(0, s.type, 0, 0);
        std::printf("%-14s", s.name);
        for (const Button& b : BUTTONS) {
            std::vector<double> ms;
            int made = 0;
            for (int i = 0; i < repeats; ++i) {
                bar.receive_fan_Num(0);
                bar.set_line_pos(lineAt);
                app.processEvents();
                QElapsedTimer t;
                t.start();
                (bar.*b.slot)();
                app.processEvents();
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                made = p.blockCount(0) - 1 - BLOCKS;
                bar.undodelete();
                app.processEvents();
            }
            std::sort(ms.begin(), ms.end());
            worst = std::max(worst, ms.back());
            char cell[64];
            std::snprintf(cell, sizeof cell, "%3d: %.1f/%.1f/%.1f", made, ms.front(), ms[ms.size() / 2],
                          ms.back());
            std::printf(" %20s", cell);
        }
        std::printf("\n");
    }
    std::printf("slowest run: %.1f ms (goal: under 50 ms)\n", worst);

    // The rules alone: the same runs on the model through an editor without widgets.
    view.hide();
    TimelineEditor editor(p);
    Templates templates(editor);
    const TemplateKind kinds[] = {TemplateKind::Wave,   TemplateKind::Pulse,  TemplateKind::Tempo1,
                                  TemplateKind::Tempo2, TemplateKind::HeapUp, TemplateKind::Motion};
    std::printf("\nthe rules alone, without widgets (ms: min / median / max)\n");
    double worstCore = 0;
    for (const Size& s : SIZES) {
        {
            auto d = p.writeDevices();
            d[0].DeviceType = s.type;
            d[0].LED_Num = s.leds;
        }
        editor.setRowInfo(0, s.type, 0, 0);
        std::printf("%-14s", s.name);
        for (TemplateKind kind : kinds) {
            std::vector<double> ms;
            int made = 0;
            for (int i = 0; i < repeats; ++i) {
                editor.receive_fan_Num(0);
                editor.set_line_pos(lineAt);
                QElapsedTimer t;
                t.start();
                made = templates.run(kind);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                editor.undo();
            }
            std::sort(ms.begin(), ms.end());
            worstCore = std::max(worstCore, ms.back());
            char cell[64];
            std::snprintf(cell, sizeof cell, "%3d: %.2f/%.2f/%.2f", made, ms.front(), ms[ms.size() / 2],
                          ms.back());
            std::printf(" %20s", cell);
        }
        std::printf("\n");
    }
    std::printf("slowest run of the rules alone: %.2f ms\n", worstCore);
    std::printf("consistency: %s\n", checkConsistency(p).isEmpty() ? "ok" : qPrintable(checkConsistency(p)));
    return 0;
}
