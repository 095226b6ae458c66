/*
 * Lays template animations (wave, pulse, two tempos, heap-up, motion) as a run of new blocks on
 * the editor's current row, one block per step, starting at the editor's line. run() checks the
 * preconditions and picks a key from the row's device type with templateKey. It then finds the box
 * and port that hold the row's colours and dispatches to a generator. The generators build LED
 * colours in leds_ or in a local array and hand each step to layBlock, directly or through
 * layLeds. layBlock takes a single undo step before the first block, asks the editor for the block
 * and writes its non-black colours into the box. Editor signals stay blocked for the whole run,
 * block_unit is restored afterwards, and the run's last block is previewed through cmd_compute.
 * running_ refuses a second run while one is going.
 */
#include "timeline/templates.h"

#include "playback/cmd_compute.h"
#include "timeline/timelineeditor.h"

#include <QDebug>
#include <QTime>

#include <algorithm>

namespace lw {

// wave_ is filled by cycling these twelve entries: entry i takes WAVE_WHEEL[i % WAVE_WHEEL_STEPS].
const uint32_t WAVE_WHEEL[WAVE_WHEEL_STEPS] = {
    packRgb(255, 0, 0), packRgb(255, 127, 0), packRgb(255, 255, 0), packRgb(127, 255, 0),
    packRgb(0, 255, 0), packRgb(0, 255, 127), packRgb(0, 255, 255), packRgb(0, 127, 255),
    packRgb(0, 0, 255), packRgb(127, 0, 255), packRgb(255, 0, 255), packRgb(255, 0, 127),
};
const uint32_t SIX_COLOUR_PRESET[6] = {
    packRgb(255, 0, 0), packRgb(255, 127, 0), packRgb(255, 255, 0),
    packRgb(0, 255, 0), packRgb(0, 0, 255),   packRgb(255, 0, 255),
};

// The key is one more than the number of LEDs the generators write, since they lay n - 1 colours.
// For example, type 4 gives 19, so LEDs 0..17 are set. A key of 0 means the type has no template.
int templateKey(TemplateKind kind, int deviceType, int memoryLeds) {
    const bool waveOrPulse = kind == TemplateKind::Wave || kind == TemplateKind::Pulse;
    switch (deviceType) {
    case 1:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
        return 13;
    case 14:
        // Type 14 takes the 12-LED key for Wave and Pulse only; the other templates use the 6-LED
        // key.
        return waveOrPulse ? 13 : 7;
    case 2:
        return 7;
    case 3:
        return 10;
    case 4:
        return 19;
    case 5:
        return 31;
    case 6:
    case 16:
        return 37;
    case 17:
        return 55;
    case 18:
    case 19:
        return 25;
    case 50:
        // A memory module with 8 LEDs gets key 9; any other LED count gets key 6.
        return memoryLeds == 8 ? 9 : 6;
    default:
        return 0;
    }
}

namespace {
// Milliseconds since midnight; setSeedSource can replace this source.
uint32_t timeOfDaySeed() {
    return uint32_t(QTime::currentTime().msecsSinceStartOfDay());
}
bool isAnyOf(int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}
} // namespace

Templates::Templates(TimelineEditor& editor)
    : editor_(editor), project_(editor.project()), seedSource_(timeOfDaySeed) {
    for (int i = 0; i < WAVE_TABLE_SIZE; ++i)
        wave_[size_t(i)] = WAVE_WHEEL[i % WAVE_WHEEL_STEPS];
    reseed();
}

void Templates::setSeedSource(std::function<uint32_t()> source) {
    // An empty function restores the time-of-day source. reseed() runs at once so the new source
    // takes effect before the next run.
    seedSource_ = source ? std::move(source) : std::function<uint32_t()>(timeOfDaySeed);
    reseed();
}

int Templates::set_wave_block() {
    return run(TemplateKind::Wave);
}
int Templates::set_pulse_block() {
    return run(TemplateKind::Pulse);
}
int Templates::set_tempo_block() {
    return run(TemplateKind::Tempo1);
}
int Templates::set_tempo2_block() {
    return run(TemplateKind::Tempo2);
}
int Templates::set_heapup_block() {
    return run(TemplateKind::HeapUp);
}
int Templates::set_motion_block() {
    return run(TemplateKind::Motion);
}

// ---- the common frame -----------------------------------------------------------------------

int Templates::run(TemplateKind kind) {
    // A call made while a run is in progress lays nothing and returns 0.
    if (running_) return 0;
    const int row = editor_.currentRow();
    if (row < 0 || row >= MAX_ROWS) return 0;
    // A block being painted, or blocks picked for an edit (Ctrl+A, Ctrl+C): nothing is laid.
    if (project_.edit_pending) return 0;
    if (editor_.ctrlMode()) {
        // Ctrl mode with nothing in hand (the Ctrl key alone): let go of any marks and leave it.
        editor_.commit(row);
        editor_.setCtrlMode(false);
        editor_.commit(row);
    }
    const int type = editor_.rowInfo(row).deviceType;
    int memoryLeds = 0;
    {
        const LightProject::DevicesRead d = project_.readDevices();
        // The DevicesRead ends with this scope, before anything below writes to the project.
        memoryLeds = d[row].LED_Num;
    }
    const int n = templateKey(kind, type, memoryLeds);
    if (n == 0) {
        // Wave, Pulse, Tempo 1 and Motion still call recovery_fun on an unsupported type; Tempo 2
        // and Heap Up return without it.
        if (kind != TemplateKind::Tempo2 && kind != TemplateKind::HeapUp) editor_.recovery_fun();
        return 0;
    }
    // box_ and port_ are set here and used by layBlock and preview for the whole run.
    if (!editor_.colourHome(row, &box_, &port_)) {
        qWarning() << "template: row" << row << "has no box and port to hold colours";
        return 0;
    }
    running_ = true;
    row_ = row;
    made_ = lastId_ = 0;
    full_ = undoTaken_ = false;
    leds_.fill(0);
    filled_[row] = true;
    // block_unit is saved so that Heap Up's own unit lasts only for this run; it is restored even
    // when no block was laid.
    const int unit = project_.block_unit.load();
    if (kind == TemplateKind::HeapUp) project_.block_unit = HEAPUP_BLOCK_UNIT;
    // For example, a block_unit of 5 at zoom 2 gives blocks 20 pixels wide unless a generator
    // passes its own width.
    baseWidth_ = 2 * project_.block_unit.load() * project_.zoom.load();

    // The line moves on block by block inside the model; the views follow once, at the end.
    const bool wasQuiet = editor_.blockSignals(true);
    switch (kind) {
    case TemplateKind::Wave:
        set_wave_block12(n);
        break;
    case TemplateKind::Pulse:
        set_pulse_block12(n);
        break;
    case TemplateKind::Tempo1:
        set_tempo1_block12(n);
        break;
    case TemplateKind::Tempo2:
        if (isAnyOf(type, {18, 19, 50}))
            tempo2Dot(n);
        else
            set_tempo2_block12(n);
        break;
    case TemplateKind::HeapUp:
        // Key 55 takes the four-ring pattern. Keys 25, 6 and 9 take a single ring. Every other key
        // takes the three-ring fans.
        if (n == 55)
            set_heapup_block54();
        else if (isAnyOf(n, {25, 6, 9}))
            set_heapup_brawnmem(n);
        else
            set_heapup_block12(n);
        break;
    case TemplateKind::Motion:
        motionBody(n);
        break;
    }

    editor_.blockSignals(wasQuiet);
    project_.block_unit = unit;
    running_ = false;
    if (full_) qDebug() << "template: the strip ends after" << made_ << "blocks on row" << row;
    // The line and views are refreshed only when at least one block was laid.
    if (made_ > 0) {
        editor_.set_line_pos(editor_.lineX());
        editor_.templateShown(row);
    }
    editor_.recovery_fun();
    // With lastId_ still 0, preview() returns at once.
    preview(row, lastId_);
    return made_;
}

// Once full_ is set, every later call returns at once. A generator then runs on to its end without
// laying anything.
void Templates::layBlock(const uint32_t* colours, int count, int widthPx) {
    if (full_) return;
    const int width = widthPx > 0 ? widthPx : baseWidth_;
    // The insertion check runs only before the first block of a run. A first block that does not
    // fit ends the run without taking an undo step.
    if (!undoTaken_) {
        // One undo step for the whole run, taken only when its first block fits.
        const InsertionPoint p =
            findInsertion(*project_.readRow(row_), editor_.lineX(), width, project_.zoom.load());
        if (p.kind == InsertionPoint::NoRoom) {
            full_ = true;
            return;
        }
        editor_.set_undo_list();
        undoTaken_ = true;
    }
    const int id = editor_.templateBlock(width);
    // An id of 0 from the editor ends the run the same way as no room.
    if (id == 0) {
        full_ = true;
        return;
    }
    // count is clamped to 0..MAX_LEDS, so colours is read at most MAX_LEDS entries deep.
    count = std::clamp(count, 0, MAX_LEDS);
    {
        LightProject::BoxWrite w = project_.writeBox(box_);
        for (int k = 0; k < count; ++k) {
            const uint32_t c = colours[k];
            // Zero entries are skipped, not written, so a black LED makes no setLed call.
            if (c != 0) w.setLed(port_, id, k, rgbRed(c), rgbGreen(c), rgbBlue(c));
        }
    }
    editor_.templateCommit(id);
    ++made_;
    lastId_ = id;
}

// The hardware shows the run's last block, once.
void Templates::preview(int row, int id) {
    cmd_compute* playback = editor_.playback();
    if (!playback || id == 0) return;
    // The family comes from the row's current assignment in cmd_compute. An unassigned row (-1)
    // falls back to the device's Product.
    int family = playback->rowState(row).family.load(std::memory_order_acquire);
    if (family < 0) family = project_.readDevices()[row].Product;
    // Only LED 0 of the last block is sent, as led index 0 to set_block_led.
    const uint32_t c = project_.ledColour(box_, port_, id, 0);
    playback->set_block_led(rgbRed(c), rgbGreen(c), rgbBlue(c), 0, id, box_, port_, row, family);
}

// ---- Wave and Pulse ---------------------------------------------------------------------------

void Templates::set_wave_block12(int n) {
    // The number of blocks laid: key 55 lays 18, key 6 lays 5, and every other key lays n. For
    // example, key 13 lays 13 blocks.
    const int count = n == 55 ? 18 : n == 6 ? 5 : n;
    // The presets overwrite wave_ itself, a member, so the changed entries remain in wave_ for
    // later wave runs.
    if (n == 7) std::copy(SIX_COLOUR_PRESET, SIX_COLOUR_PRESET + 6, wave_.begin());
    if (n == 19 || n == 55) {
        std::copy(SIX_COLOUR_PRESET, SIX_COLOUR_PRESET + 6, wave_.begin() + 12);
        std::copy(SIX_COLOUR_PRESET, SIX_COLOUR_PRESET + 6, wave_.begin() + 30);
    }
    if (n == 6) std::copy(SIX_COLOUR_PRESET, SIX_COLOUR_PRESET + 5, wave_.begin());
    for (int b = 0; b < count; ++b) {
        // LED k shows entry k + 1; the first n entries turn one place on.
        const uint32_t last = wave_[size_t(n - 1)];
        // This rotates the first n entries one place right. With key 13 and entries W0..W12, the
        // first block shows W1..W12 and the table becomes W12, W0..W11. The next block then shows
        // W0..W11.
        for (int i = n - 1; i >= 1; --i) {
            leds_[size_t(i - 1)] = wave_[size_t(i)];
            wave_[size_t(i)] = wave_[size_t(i - 1)];
        }
        wave_[0] = last;
        layLeds(n);
    }
}

void Templates::set_pulse_block12(int n) {
    const uint32_t c = editor_.paletteColour();
    // Each block moves every channel by a twelfth of the palette colour. For example, red 255
    // gives a step of 21, so 12 blocks add 252.
    const int step[3] = {rgbRed(c) / 12, rgbGreen(c) / 12, rgbBlue(c) / 12};
    // Twelve brightening blocks are followed by twelve dimming ones. pulse_ is a member, so each
    // run starts from the level the last one left.
    for (int sign : {1, -1}) {
        for (int b = 0; b < 12; ++b) {
            for (int ch = 0; ch < 3; ++ch)
                pulse_[ch] += sign * step[ch];
            const uint32_t shown =
                packRgb(clampComponent(pulse_[0]), clampComponent(pulse_[1]), clampComponent(pulse_[2]));
            std::fill(leds_.begin(), leds_.begin() + (n - 1), shown);
            layLeds(n);
        }
    }
}

// ---- Tempo 1 and Tempo 2 -----------------------------------------------------------------------

void Templates::set_tempo1_block12(int n) {
    // Rising pointers a climb and falling pointers b descend. An LED is lit when any pointer
    // stands on it, and a lit LED stays lit in leds_.
    reseed();
    const uint32_t colour = pick(10);
    int a[4], b[4]; // the rising and the falling pointers
    auto start = [&](std::array<int, 4> up, std::array<int, 4> down) {
        std::copy(up.begin(), up.end(), a);
        std::copy(down.begin(), down.end(), b);
    };
    switch (n) {
    case 13:
        start({0, 18, 36, 45}, {12, 35, 45, 53});
        break;
    case 7:
    case 10:
        start({0, 18, 36, 45}, {n - 1, 35, 45, 53});
        break;
    case 6:
        start({0, 18, 36, 45}, {4, 35, 45, 53});
        break;
    case 19:
        start({0, 12, 36, 45}, {12, 18, 45, 53});
        break;
    case 31:
        start({0, 12, 27, 45}, {12, 23, 27, 53});
        break;
    case 37:
        start({0, 12, 24, 45}, {12, 24, 36, 53});
        break;
    case 25:
        start({0, 0, 36, 45}, {23, 35, 45, 53});
        break;
    default:
        start({0, 18, 36, 45}, {18, 35, 45, 53});
        break;
    }
    uint32_t block[64] = {};
    // The loop ends when s + 1 reaches b[0]. With key 13, b[0] runs 11, 10 ... 6 after each step,
    // so the loop stops at s = 5 after 6 blocks, when a[0] and b[0] meet in the middle.
    for (int s = 0;; ++s) {
        // From step 9 on, the pointers paint black except with key 25.
        const uint32_t c = s >= 9 && n != 25 ? 0 : colour;
        for (int k = 0; k <= n - 2; ++k) {
            const bool rising = k == a[0] || k == a[1] || k == a[2] || k == a[3];
            if (rising || k == b[0] || k == b[1] || k == b[2] || k == b[3]) leds_[size_t(k)] = c;
            if (rising) {
                if (s == 8) leds_[9] = c;
                if (s == 5 && n != 55) leds_[6] = c;
                if (s == 2 && n == 7) leds_[3] = c;
                if (s == 1 && n == 6) leds_[2] = c;
            }
            block[k] = leds_[size_t(k)]; // an LED lit after its turn shows in the next block
        }
        a[0] += 1;
        b[0] -= 1;
        if (isAnyOf(n, {31, 37, 55})) {
            a[1] += 1;
            b[1] -= 1;
            if (n == 37) {
                a[2] += 1;
                b[2] -= 1;
            }
        }
        if (s % 2 == 0 && n != 37) {
            a[2] += 1;
            a[3] += 1;
            b[2] -= 1;
            b[3] -= 1;
            if (n == 19) {
                a[1] += 1;
                b[1] -= 1;
            }
        }
        if (s >= 9) leds_[49] = 0;
        layBlock(block, n - 1);
        if (s + 1 >= b[0]) break;
    }
}

// Four colours, one for each of four groups of LED indices. Each step the groups are painted, the
// block is laid, then the groups move on and wrap within their own ranges.
void Templates::set_tempo2_block12(int n) {
    reseed();
    uint32_t colours[4];
    for (uint32_t& c : colours)
        c = pick(9);
    struct Groups {
        int g[4][5];
        int steps;
    };
    // By default there are 18 steps. Keys 13, 19, 31 and 37 take 12 steps, key 7 takes 6 and key
    // 10 takes 9.
    Groups t{{{0, 1, 2, 3, 4}, {18, 19, 20, 21, 22}, {36, 37, 38}, {45, 46, 47}}, 18};
    switch (n) {
    case 13:
    case 19:
        t = {{{0, 1, 2, 0, 0}, {12, 13, 12, 12, 12}, {36, 37, 38}, {45, 46, 47}}, 12};
        break;
    case 31:
        t = {{{0, 1, 0, 0, 0}, {12, 13, 12, 12, 12}, {27, 27, 27}, {45, 46, 47}}, 12};
        break;
    case 37:
        t = {{{0, 1, 2, 0, 0}, {12, 13, 14, 12, 12}, {24, 25, 26}, {45, 46, 47}}, 12};
        break;
    case 7:
        t = {{{0, 1, 0, 0, 0}, {18, 19, 20, 21, 22}, {36, 37, 38}, {45, 46, 47}}, 6};
        break;
    case 10:
        t = {{{0, 1, 0, 0, 0}, {18, 19, 20, 21, 22}, {36, 37, 38}, {45, 46, 47}}, 9};
        break;
    default:
        break;
    }
    // Steps widenFrom..widenTo get blocks two, three, four and more times the base width. For
    // example, key 13 widens steps 7 to 10 to 2x, 3x, 4x and 5x.
    const int widenFrom = n == 55 ? 11 : n == 7 ? 3 : n == 10 ? 6 : 7;
    const int widenTo = n == 55 ? 14 : n == 7 ? 5 : n == 10 ? 7 : 10;
    const int ringEnd = n == 55 ? 17 : (n == 7 || n == 10) ? n - 2 : 11;
    const int painted[4] = {5, 5, 3, 3}; // only the first three entries of groups 3 and 4 light
    auto move = [&t](int group) {
        for (int& e : t.g[group])
            e += 1;
    };
    auto wrap = [&t](int group, int last, int first) {
        for (int& e : t.g[group])
            if (e > last) e = first;
    };
    int factor = 2;
    uint32_t block[64] = {};
    for (int s = 0; s < t.steps; ++s) {
        std::fill(block, block + 64, 0u);
        for (int g = 0; g < 4; ++g) // a later group wins
            for (int e = 0; e < painted[g]; ++e)
                if (t.g[g][e] >= 0 && t.g[g][e] <= n - 2) block[t.g[g][e]] = colours[g];
        int width = baseWidth_;
        if (s >= widenFrom && s <= widenTo) width = baseWidth_ * factor++;
        layBlock(block, n - 1, width);

        move(0);
        if (isAnyOf(n, {31, 37, 55})) move(1);
        if (n == 37) move(2);
        if (s % 2 == 0) {
            if (n == 19) move(1);
            if (n == 31 || n == 55) {
                move(2);
                move(3);
            }
        }
        // With key 13, ringEnd is 11, so an index that reaches 12 goes back to 0.
        wrap(0, ringEnd, 0);
        if (n == 19) wrap(1, 17, 12);
        if (n == 31 || n == 37) {
            wrap(1, 23, 12);
            wrap(2, n - 2, 24);
        }
        if (n == 55) {
            wrap(1, 35, 18);
            wrap(2, 44, 36);
            wrap(3, 53, 45);
        }
    }
}

// One dot runs once along a strip or a module, slowing down at its third and fourth LED.
void Templates::tempo2Dot(int n) {
    const uint32_t colour = pick(9); // drawn on from the generator as it stands
    // Key 25 lays 24 blocks, key 9 lays 8 and every other key lays 5. Each block lights only LED
    // s.
    const int steps = n == 25 ? 24 : n == 9 ? 8 : 5;
    int factor = 2;
    uint32_t block[64] = {};
    for (int s = 0; s < steps; ++s) {
        std::fill(block, block + 64, 0u);
        block[s] = colour;
        // For example, with key 6 the widths run 1x, 1x, 2x, 3x, 1x of the base.
        const int width = s == 2 || s == 3 ? baseWidth_ * factor++ : baseWidth_;
        layBlock(block, n - 1, width);
    }
}

// ---- Heap Up ------------------------------------------------------------------------------------

void Templates::heapUp(const HeapRing* rings, int ringCount, int passes, int n) {
    reseed();
    const uint32_t c1 = pick(10);
    uint32_t c2 = pick(10);
    // c2 is drawn again once when it matches c1.
    if (c2 == c1) c2 = pick(10);
    auto set = [this](int led, uint32_t c) {
        if (led >= 0 && led < int(leds_.size())) leds_[size_t(led)] = c;
    };
    int climb[4][2], top[4][2];
    for (int p = 0; p < passes; ++p) {
        for (int r = 0; r < ringCount; ++r) {
            climb[r][0] = rings[r].start0;
            climb[r][1] = rings[r].start1;
            top[r][0] = rings[r].top0 - rings[r].step * p;
            top[r][1] = rings[r].top1 - rings[r].step * p;
        }
        // The lambda set ignores indices outside leds_. The climb and top arrays hold four rings,
        // which matches the most any caller passes.
        const int climbSteps = passes - p;
        for (int c = 0; c < climbSteps; ++c) {
            for (int r = 0; r < ringCount; ++r) {
                set(climb[r][0], c1);
                set(climb[r][1], c1);
            }
            if (c == climbSteps - 1)
                for (int r = 0; r < ringCount; ++r) {
                    set(top[r][0], c2);
                    set(top[r][1], c2);
                }
            layLeds(n);
            for (int r = 0; r < ringCount; ++r) {
                climb[r][0] += rings[r].step;
                climb[r][1] += rings[r].step;
            }
        }
        for (int d = 0; d < passes - p - 1; ++d) {
            for (int r = 0; r < ringCount; ++r) {
                set(top[r][0] - rings[r].descendGap, 0);
                set(top[r][1] - rings[r].descendGap, 0);
            }
            layLeds(n);
            for (int r = 0; r < ringCount; ++r) {
                top[r][0] -= rings[r].step;
                top[r][1] -= rings[r].step;
            }
        }
    }
    int clear[4][2];
    for (int r = 0; r < ringCount; ++r) {
        clear[r][0] = rings[r].clear0;
        clear[r][1] = rings[r].clear1;
    }
    for (int c = 0; c < passes; ++c) {
        for (int r = 0; r < ringCount; ++r) {
            set(clear[r][0], 0);
            set(clear[r][1], 0);
        }
        layLeds(n);
        for (int r = 0; r < ringCount; ++r) {
            clear[r][0] -= rings[r].clearStep;
            clear[r][1] -= rings[r].clearStep;
        }
    }
}

// All three fans run 6 passes: the trio for key 31, the quad for key 37 and the small rings for
// every other key.
void Templates::set_heapup_block12(int n) {
    static const HeapRing small[3] = {{0, 1, 2, 10, 11, 10, 11, 2, 2},
                                      {12, 12, 1, 17, 17, 16, 17, 1, 1},
                                      {24, 24, 1, 29, 29, 28, 29, 1, 1}};
    // The outer rings of the larger fans clear from their own tops by their own step, so
    // that every LED ends black.
    static const HeapRing trio[3] = {{0, 1, 2, 10, 11, 10, 11, 2, 2},
                                     {12, 13, 2, 22, 23, 22, 23, 2, 2},
                                     {24, 24, 1, 29, 29, 29, 29, 1, 1}};
    static const HeapRing quad[3] = {{0, 1, 2, 10, 11, 10, 11, 2, 2},
                                     {12, 13, 2, 22, 23, 22, 23, 2, 2},
                                     {24, 25, 2, 34, 35, 34, 35, 2, 2}};
    heapUp(n == 31 ? trio : n == 37 ? quad : small, 3, 6, n);
}

void Templates::set_heapup_block54() {
    static const HeapRing rings[4] = {{0, 1, 2, 16, 17, 16, 17, 2, 2},
                                      {18, 19, 2, 34, 35, 34, 35, 2, 2},
                                      {36, 36, 1, 44, 44, 44, 44, 1, 1},
                                      {45, 45, 1, 53, 53, 53, 53, 1, 1}};
    // Four rings and 9 passes give 45 climb, 36 descent and 9 clear blocks, 90 in all.
    heapUp(rings, 4, 9, 55);
}

void Templates::set_heapup_brawnmem(int n) {
    static const HeapRing strip = {0, 1, 2, 22, 23, 22, 23, 2, 2};
    // Memory modules: LEDs 0..4 only; the way down starts two below the heap top.
    static const HeapRing module = {0, 0, 1, 4, 4, 4, 4, 1, 2};
    // Key 25 runs the strip ring for 12 passes; keys 6 and 9 run the module ring for 5.
    heapUp(n == 25 ? &strip : &module, 1, n == 25 ? 12 : 5, n);
}

// ---- Motion -------------------------------------------------------------------------------------

void Templates::motionBody(int n) {
    // Four LED pairs start at lo and hi and move apart step by step. Only indices 0..n-2 are
    // painted. For example, with key 13 pair 0 runs from LED 6 out to LEDs 1 and 11 over 6 steps,
    // while pairs 1 to 3 start beyond LED 11 and never show.
    reseed();
    uint32_t colours[4];
    for (uint32_t& c : colours)
        c = pick(9);
    struct Pairs {
        int lo[4], hi[4];
        int steps;
    };
    Pairs t{{9, 26, 40, 49}, {9, 27, 41, 49}, 9};
    switch (n) {
    case 13:
    case 37:
        t = {{6, 18, 30, 49}, {6, 18, 30, 49}, 6};
        break;
    case 31:
        t = {{6, 18, 27, 49}, {6, 18, 27, 49}, 6};
        break;
    case 19:
        t = {{6, 15, 40, 49}, {6, 15, 41, 49}, 6};
        break;
    case 7:
        t = {{3, 26, 40, 49}, {3, 27, 41, 49}, 3};
        break;
    case 10:
        t = {{4, 26, 40, 49}, {4, 27, 41, 49}, 5};
        break;
    case 6:
        t = {{2, 26, 40, 49}, {2, 27, 41, 49}, 3};
        break;
    case 9:
        t = {{3, 26, 40, 49}, {4, 27, 41, 49}, 4};
        break; // an 8-LED module: from its middle out
    case 25:
        t = {{11, 26, 40, 49}, {11, 27, 41, 49}, 12};
        break;
    default:
        break;
    }
    // Key 6 blocks are twice the base width; every other key uses the base width.
    const int width = n == 6 ? 2 * baseWidth_ : baseWidth_;
    auto apart = [&t](int pair) {
        t.lo[pair] -= 1;
        t.hi[pair] += 1;
    };
    uint32_t block[64] = {};
    for (int s = 0; s < t.steps; ++s) {
        std::fill(block, block + 64, 0u); // every LED is dark again after its step
        for (int i = 0; i < 4; ++i)
            for (int led : {t.lo[i], t.hi[i]})
                if (led >= 0 && led <= n - 2) block[led] = colours[i];
        layBlock(block, n - 1, width);
        apart(0);
        if (isAnyOf(n, {31, 37, 55})) apart(1);
        if (n == 37) apart(2);
        // Pairs 3 and, except with key 37, 2 spread only on even steps; pair 1 does so too with
        // key 19.
        if (s % 2 == 0) {
            apart(3);
            if (n != 37) apart(2);
            if (n == 19) apart(1);
        }
    }
}

// ---- the Motion flag ------------------------------------------------------------------------------

int Templates::new_motion_mode() {
    // The ids to toggle come from the current row. Without Ctrl mode, only the current block is
    // taken, and only while an edit is pending. In Ctrl mode, every selected block is taken.
    if (running_) return 0;
    const int row = editor_.currentRow();
    if (row < 0 || row >= MAX_ROWS) return 0;
    int ids[MAX_BLOCK_IDS];
    int count = 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        const int n = r->block_id;
        // The last id is included only when its b_x1 is nonzero; otherwise the ids stop one short
        // of block_id.
        const int top = r->b_x1[n] != 0 ? n : n - 1;
        if (!editor_.ctrlMode()) {
            const int id = editor_.currentId();
            if (project_.edit_pending && id >= 1 && id <= top) ids[count++] = id;
        } else {
            for (int j = 1; j <= top; ++j)
                if (editor_.isSelected(row, j)) ids[count++] = j;
        }
    }
    // With nothing picked, no undo step is taken and 0 is returned.
    if (count == 0) return 0;
    editor_.set_undo_list();
    {
        // Each picked flag flips: any nonzero value becomes 0 and 0 becomes 1. The return value is
        // the number of blocks flipped.
        LightProject::RowWrite w = project_.writeRow(row);
        for (int i = 0; i < count; ++i)
            w->block_motion[ids[i]] = w->block_motion[ids[i]] ? 0 : 1;
    }
    editor_.templateShown(row);
    return count;
}

} // namespace lw
