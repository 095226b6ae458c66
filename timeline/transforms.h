#pragma once
// The colour transforms: one click changes the LED colours of the block being painted
// (rotate around each LED ring, shift along the whole chain, random colours, fill with the
// palette colour) or of the lit LEDs of the selected blocks. Every transform paints through
// the editor's own path (newblock and save_color, as a click on an LED does) and leaves
// exactly one undo step, so one Ctrl+Z takes it back.
//
// With autoAdd on, rotate and shift leave the current block as it is and lay the
// transformed colours into a new block right after it; the new block becomes the current
// one, so the next click carries the animation one step further.
//
// Threads: GUI thread only, like the TimelineEditor it drives; the model is reached only
// through the editor and the model's own locks.
#include "timeline/timelineeditor.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <random>

namespace lw {

// The colours that random fills draw from: the template palette (entries 0..9) and five more.
constexpr int RANDOM_PALETTE_SIZE = 15;
extern const uint32_t RANDOM_PALETTE[RANDOM_PALETTE_SIZE]; // packRgb values

// An LED ring: indices first .. end-1 rotate among themselves.
struct LedRing {
    int first = 0;
    int end = 0;
};
constexpr int MAX_LED_RINGS = 4;
// The rings of a device type (the types with several rings have their own table; any other
// type is one ring of all its LEDs). Rings are cut to ledCount. Returns how many.
int ledRings(int deviceType, int ledCount, LedRing out[MAX_LED_RINGS]);

constexpr int ROTATE_CLOCKWISE = 0;        // every colour one index down, the first to the end
constexpr int ROTATE_COUNTERCLOCKWISE = 1; // every colour one index up, the last to the front
constexpr int SHIFT_FORWARD = 2;           // LED k takes LED k+1's colour, the last takes LED 0's
constexpr int SHIFT_BACKWARD = 3;          // the mirror image
// The pure rules on a colour list of ledCount LEDs; false for an unknown direction.
bool rotateRings(uint32_t* colours, int ledCount, int deviceType, int direction);
bool shiftChain(uint32_t* colours, int ledCount, int direction);

class ColourTransforms : public QObject {
    Q_OBJECT
public:
    // Returns any non-negative number; a palette entry is number % RANDOM_PALETTE_SIZE.
    using RandomSource = std::function<unsigned()>;

    explicit ColourTransforms(TimelineEditor& editor, QObject* parent = nullptr);
    void setRandomSource(RandomSource source) { random_ = std::move(source); }

    bool autoAdd() const { return autoAdd_; }
    void setAutoAdd(bool on) { autoAdd_ = on; }
    bool colourChangeMode() const { return colourChangeMode_; }
    void setColourChangeMode(bool on) { colourChangeMode_ = on; }

    // Rotate (directions 0, 1) and shift (2, 3) the block being painted. Nothing happens,
    // and false comes back, when no block is being painted, blocks are selected with Ctrl,
    // the row has no device, or with autoAdd on there is no room for the new block.
    bool rotate_color(int direction);
    bool cycle_color(int direction);
    // Random colours and fill-all for the device of the current row. In Ctrl mode with
    // blocks selected they recolour the lit LEDs of those blocks. Otherwise every LED of the
    // block open for painting (the block being painted, or the one picked on the timeline)
    // takes a colour where it stands, with no block inserted and nothing later in the row
    // moved; with no block open, a new block at the red line takes them. Unless the device
    // is open enlarged, the red line then goes to that block's end and the row is committed,
    // so the next pick starts a block after it.
    bool randomColours(bool deviceOpen);
    bool fillAll(bool deviceOpen);
    // The lit LEDs (any component non-zero) of the selected blocks of the current row take
    // the palette colour.
    bool change_rameselection_color();

signals:
    // An LED's new colour, for the device view on the canvas.
    void send_rgb(int red, int green, int blue, int led, int row);
    // Committed blocks of a row were recoloured in place.
    void rowRecoloured(int row);

private:
    struct Target {
        int row = 0, type = 0, leds = 0, box = 0, port = 0, family = 0;
    };
    bool target(int row, Target* t) const;
    // Colours of LEDs 0..leds-1 of the block being painted; false when there is none.
    bool currentColours(const Target& t, int* id, uint32_t* out);
    // Ctrl mode with blocks of the current row selected. Ctrl mode with none selected is
    // left here, so the transform works as without it.
    bool selectionMode();
    // Lays transformed colours into the block (or, with autoAdd, a new block after it).
    bool applyToBlock(const Target& t, int id, const uint32_t* colours);
    void paintLed(const Target& t, int led, uint32_t colour);
    // Paints every LED with the colour given by colourOf(led) as described for randomColours.
    bool paintAll(bool deviceOpen, const std::function<uint32_t(int)>& colourOf);
    bool recolourLit(const std::function<uint32_t()>& colour);
    void closeCurrentAtItsEnd(int row);
    uint32_t randomColour();

    TimelineEditor& editor_;
    LightProject& project_;
    bool autoAdd_ = false;
    bool colourChangeMode_ = true;
    RandomSource random_;
    std::minstd_rand generator_;
};

} // namespace lw
