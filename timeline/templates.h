#pragma once
// The effect templates: Wave, Pulse, Tempo 1, Tempo 2, Heap Up and Motion each write a run
// of blocks onto the current row in one action, starting at the red line, and the Motion
// toggle sets or clears the Motion flag of blocks. The rules work on the model through a
// TimelineEditor, along the same create / paint / commit path as painting by hand; TimeBar
// keeps the slot names and forwards here.
//
// The frame of every run: blocks picked with Ctrl are let go; nothing happens while a block
// is being painted; one undo step covers the whole run (a run that lays nothing leaves
// none); each block is created at the line, its LEDs painted, committed, and the line moves
// to its end; the row is repainted once and the hardware previews the last block once; the
// run's blocks become the recovery point. A run that reaches the end of the strip lays down
// no further block but runs its tables to the end, so that what persists between runs (the
// wave table, the pulse colour) is left as after a whole run.
//
// Threads: GUI thread only, like the editor. Block tables and colours are written under the
// row's and the box's write locks, one block at a time, so the playback thread and the
// senders never see a block half laid down.
#include "core/lightproject.h"
#include "timeline/transforms.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>

namespace lw {

class TimelineEditor;

// The colour tables of the templates.
constexpr int WAVE_TABLE_SIZE = 60;
constexpr int WAVE_WHEEL_STEPS = 12;
extern const uint32_t WAVE_WHEEL[WAVE_WHEEL_STEPS]; // entry i of the wave table starts as step i mod 12
extern const uint32_t SIX_COLOUR_PRESET[6];         // the five-colour preset is its first five
// Random picks ([draw mod 10] or [draw mod 9]) come from the first ten colours of the
// colour transforms' random palette, the one table of them.
static_assert(RANDOM_PALETTE_SIZE >= 10, "the templates pick from ten random colours");
inline const uint32_t* const TEMPLATE_PALETTE = RANDOM_PALETTE;
constexpr int HEAPUP_BLOCK_UNIT = 1;                // Heap Up blocks are 2 frames long

enum class TemplateKind { Wave, Pulse, Tempo1, Tempo2, HeapUp, Motion };

// The LED count key N of a row's device type: its LED count plus one (LEDs 0 .. N - 2 are
// painted). A memory module counts 5 LEDs (N = 6) unless it reports 8 (N = 9). 0 for a
// device type the templates do not know.
int templateKey(TemplateKind kind, int deviceType, int memoryLeds);

class Templates {
public:
    explicit Templates(TimelineEditor& editor);

    // ---- the effect buttons: the number of blocks laid down -------------------------
    int set_wave_block();
    int set_pulse_block();
    int set_tempo_block(); // Tempo 1
    int set_tempo2_block();
    int set_heapup_block();
    int set_motion_block();
    int run(TemplateKind kind);

    // The Motion toggle: flips the Motion flag of the block being painted or edited, or,
    // with Ctrl-selected blocks, of every selected block of the row. One undo step when
    // anything changes. Returns the number of blocks changed.
    int new_motion_mode();

    // ---- state ----------------------------------------------------------------------
    // The random templates seed their generator from this at the start of a run (the time
    // of day in milliseconds unless a test gives its own); setting it also seeds at once.
    void setSeedSource(std::function<uint32_t()> source);
    const std::array<uint32_t, WAVE_TABLE_SIZE>& waveTable() const { return wave_; }
    uint32_t pulseRunningColour() const { return packRgb(pulse_[0], pulse_[1], pulse_[2]); }
    bool running() const { return running_; }
    bool templateFilled(int row) const { return row >= 0 && row < MAX_ROWS && filled_[row]; }

private:
    // The bodies, each taking N.
    void set_wave_block12(int n);
    void set_pulse_block12(int n);
    void set_tempo1_block12(int n);
    void set_tempo2_block12(int n);
    void tempo2Dot(int n); // strips and memory modules
    void set_heapup_block12(int n);
    void set_heapup_block54();
    void set_heapup_brawnmem(int n);
    void motionBody(int n);
    // Heap Up over rings of its own: the climbing pair starts at (start0, start1) and rises
    // by step; the heap's top pair starts at (top0, top1) and is lowered by step each pass,
    // the LEDs just below it (top - step) wiped on the way down; at the end the heap is
    // cleared from (clear0, clear1) down by clearStep.
    // A ring of Heap Up: the climbing pair's start and step, the heap top at pass 0 (lowered
    // by step every pass), where the clearing starts and its step, and the gap below the
    // heap top that the first descending step darkens (later steps move down by step).
    struct HeapRing {
        int start0, start1, step, top0, top1, clear0, clear1, clearStep, descendGap;
    };
    void heapUp(const HeapRing* rings, int ringCount, int passes, int n);

    // Lays down one block of widthPx (0: the normal width) showing colours 0 .. count - 1.
    void layBlock(const uint32_t* colours, int count, int widthPx = 0);
    void layLeds(int n, int widthPx = 0) { layBlock(leds_.data(), n - 1, widthPx); }
    uint32_t pick(int modulo) { return TEMPLATE_PALETTE[rng_() % uint32_t(modulo)]; }
    void reseed() { rng_.seed(seedSource_()); }
    void preview(int row, int id);

    TimelineEditor& editor_;
    LightProject& project_;
    std::array<uint32_t, WAVE_TABLE_SIZE> wave_{};
    int pulse_[3] = {0, 0, 0}; // the running colour, kept between runs
    std::function<uint32_t()> seedSource_;
    std::minstd_rand rng_;
    bool filled_[MAX_ROWS] = {};
    bool running_ = false;

    // The run in progress.
    std::array<uint32_t, 64> leds_{}; // per-LED colours of the block being made
    int row_ = 0, box_ = 0, port_ = 0, baseWidth_ = 0;
    int made_ = 0, lastId_ = 0;
    bool undoTaken_ = false;
    bool full_ = false; // a block found no room: the run lays down nothing more
};

} // namespace lw
