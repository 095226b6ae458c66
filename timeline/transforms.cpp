/*
 * Implements the colour transforms in two layers. Plain helpers rotate each LED ring or shift the
 * whole chain on a colour array. ColourTransforms reads the current row's device and block,
 * transforms the colours and paints them back through the TimelineEditor. Each command first
 * resolves a Target (row, device type, LED count, box and port). It then either reads the block
 * being painted (rotate, shift) or chooses between the Ctrl selection and the open block (random,
 * fill). Painting goes LED by LED through paintLed, so the editor's newblock and save_color keep
 * the model and the device view in step.
 */
#include "timeline/transforms.h"

#include <QDebug>
#include <QTime>

#include <algorithm>

namespace lw {

const uint32_t RANDOM_PALETTE[RANDOM_PALETTE_SIZE] = {
    packRgb(255, 0, 0),   packRgb(255, 127, 0),  packRgb(255, 255, 0),   packRgb(127, 255, 0),
    packRgb(0, 255, 0),   packRgb(0, 255, 127),  packRgb(0, 255, 255),   packRgb(0, 127, 255),
    packRgb(0, 0, 255),   packRgb(127, 0, 255),  packRgb(0, 127, 127),   packRgb(127, 127, 0),
    packRgb(127, 0, 127), packRgb(57, 197, 187), packRgb(255, 255, 255),
};

namespace {
// Device types whose LEDs sit on several rings, and the rings (end exclusive).
struct RingTable {
    int deviceType;
    int count;
    LedRing rings[MAX_LED_RINGS];
};
// Example: device type 4 with 15 LEDs gives rings 0..11 and 12..14; with 10 LEDs only 0..9 is
// left, because the second ring is cut to nothing.
constexpr RingTable RING_TABLE[] = {
    {4, 2, {{0, 12}, {12, 18}}},
    {5, 3, {{0, 12}, {12, 24}, {24, 30}}},
    {16, 3, {{0, 12}, {12, 24}, {24, 36}}},
    {17, 4, {{0, 18}, {18, 36}, {36, 45}, {45, 54}}},
};
} // namespace

int ledRings(int deviceType, int ledCount, LedRing out[MAX_LED_RINGS]) {
    // The clamp keeps a negative or oversized count from producing indices outside the caller's
    // colour array.
    ledCount = std::clamp(ledCount, 0, MAX_LEDS);
    for (const RingTable& t : RING_TABLE) {
        if (t.deviceType != deviceType) continue;
        int n = 0;
        for (int i = 0; i < t.count; ++i) {
            const int first = t.rings[i].first, end = std::min(t.rings[i].end, ledCount);
            // A ring that starts at or past ledCount is dropped, so out holds only non-empty rings
            // and n can be below t.count.
            if (end - first > 0) out[n++] = {first, end};
        }
        return n;
    }
    // A type outside the table is one ring of every LED; with no LEDs there is no ring at all.
    if (ledCount == 0) return 0;
    out[0] = {0, ledCount};
    return 1;
}

bool rotateRings(uint32_t* colours, int ledCount, int deviceType, int direction) {
    // The direction is checked before anything moves, so a false result leaves colours untouched.
    if (direction != ROTATE_CLOCKWISE && direction != ROTATE_COUNTERCLOCKWISE) return false;
    LedRing rings[MAX_LED_RINGS];
    const int n = ledRings(deviceType, ledCount, rings);
    for (int i = 0; i < n; ++i) {
        uint32_t* first = colours + rings[i].first;
        uint32_t* end = colours + rings[i].end;
        // Clockwise turns [A,B,C] into [B,C,A] and counterclockwise into [C,A,B]; each ring turns
        // on its own, so no colour crosses into another ring.
        if (direction == ROTATE_CLOCKWISE)
            std::rotate(first, first + 1, end);
        else
            std::rotate(first, end - 1, end);
    }
    return true;
}

bool shiftChain(uint32_t* colours, int ledCount, int direction) {
    if (direction != SHIFT_FORWARD && direction != SHIFT_BACKWARD) return false;
    ledCount = std::clamp(ledCount, 0, MAX_LEDS);
    // With fewer than two LEDs there is nothing to shift, and the call still counts as success.
    if (ledCount < 2) return true;
    // Forward turns [A,B,C,D] into [B,C,D,A]; backward turns it into [D,A,B,C].
    if (direction == SHIFT_FORWARD)
        std::rotate(colours, colours + 1, colours + ledCount);
    else
        std::rotate(colours, colours + ledCount - 1, colours + ledCount);
    return true;
}

// The generator is seeded from the time of day, so random fills differ between runs.
ColourTransforms::ColourTransforms(TimelineEditor& editor, QObject* parent)
    : QObject(parent), editor_(editor), project_(editor.project()),
      generator_(unsigned(QTime::currentTime().msecsSinceStartOfDay()) + 1u) {}

uint32_t ColourTransforms::randomColour() {
    // A source set with setRandomSource takes precedence over the built-in generator; either
    // number is reduced modulo the palette size, so 32 picks entry 2.
    const unsigned n = random_ ? random_() : unsigned(generator_());
    return RANDOM_PALETTE[n % RANDOM_PALETTE_SIZE];
}

bool ColourTransforms::target(int row, Target* t) const {
    // Rows outside 0..MAX_ROWS-1 are rejected before any read; on a later false, t may already be
    // partly filled.
    if (row < 0 || row >= MAX_ROWS) return false;
    t->row = row;
    {
        // The braces end the device read before the editor is queried.
        const LightProject::DevicesRead d = project_.readDevices();
        t->leds = std::clamp(d[row].LED_Num, 0, MAX_LEDS);
        t->family = d[row].Product;
        t->type = d[row].DeviceType;
    }
    const int viewType = editor_.rowInfo(row).deviceType;
    // A device type set on the editor's row view overrides the model's, so the rings follow what
    // the view shows.
    if (viewType != DEVICE_TYPE_NONE) t->type = viewType;
    // A row whose device has no LEDs, or that has no colour home in the editor, is not a target.
    return t->leds > 0 && editor_.colourHome(row, &t->box, &t->port);
}

bool ColourTransforms::selectionMode() {
    if (!editor_.ctrlMode()) return false;
    const int row = editor_.currentRow();
    const int n = project_.blockCount(row);
    // Block ids start at 1; index 0 is never checked.
    for (int j = 1; j < n; ++j)
        if (editor_.isSelected(row, j)) return true;
    editor_.setCtrlMode(false); // Ctrl mode with nothing selected ends with this command
    return false;
}

bool ColourTransforms::currentColours(const Target& t, int* id, uint32_t* out) {
    if (selectionMode()) {
        qDebug()
            << "transform: blocks are selected with Ctrl; rotate and shift work on the block being painted";
        return false;
    }
    // Only a block that is currently being painted (a pending edit) can be rotated or shifted.
    if (!project_.edit_pending) return false;
    *id = editor_.currentId();
    {
        const LightProject::RowRead r = project_.readRow(t.row);
        // Rejects a row with no first block, an id outside 1..MAX_BLOCK_IDS-1, or an id whose
        // start is zero.
        if (r->b_x1[1] == 0 || *id < 1 || *id >= MAX_BLOCK_IDS || r->b_x1[*id] == 0) return false;
    }
    // Zero-filling all MAX_LEDS leaves the LEDs past t.leds black, since only the first t.leds are
    // copied.
    std::fill(out, out + MAX_LEDS, 0u);
    project_.readBox(t.box).copyBlock(t.port, *id, out, t.leds);
    return true;
}

void ColourTransforms::paintLed(const Target& t, int led, uint32_t c) {
    const int r = rgbRed(c), g = rgbGreen(c), b = rgbBlue(c);
    editor_.newblock(r, g, b, led, t.type);
    // newblock may create the block at the line; when it leaves no edit pending, the colour is
    // neither saved nor sent.
    if (!project_.edit_pending) return; // no room for a block
    editor_.save_color(r, g, b, led, editor_.currentId(), t.box, t.port, t.row, t.family);
    emit send_rgb(r, g, b, led, t.row);
}

bool ColourTransforms::applyToBlock(const Target& t, int id, const uint32_t* colours) {
    editor_.commit(t.row); // a block still being placed is counted, so the undo step holds it
    if (!autoAdd_) {
        // In place: one undo step is taken, the block is reopened, and every LED is repainted with
        // its transformed colour.
        editor_.set_undo_list();
        editor_.edit_block(id, t.row);
        for (int k = 0; k < t.leds; ++k)
            paintLed(t, k, colours[k]);
        return true;
    }
    int end = 0;
    {
        const LightProject::RowRead r = project_.readRow(t.row);
        // The new block starts where the current one ends.
        end = r->b_x2[id];
    }
    editor_.set_line_pos(end);
    // The first LED creates the new block at the line (and takes the undo step).
    paintLed(t, 0, colours[0]);
    if (!project_.edit_pending) {
        qDebug() << "transform: no room for a new block after block" << id << "of row" << t.row;
        // On failure the original block is reopened, so it stays the one being painted.
        editor_.edit_block(id, t.row);
        return false;
    }
    for (int k = 1; k < t.leds; ++k)
        paintLed(t, k, colours[k]);
    return true;
}

// This is the same pipeline as cycle_color: resolve the row, read the painted block, transform the
// copy, then lay it back; an unknown direction fails before any edit.
bool ColourTransforms::rotate_color(int direction) {
    Target t;
    int id = 0;
    uint32_t colours[MAX_LEDS];
    if (!target(editor_.currentRow(), &t) || !currentColours(t, &id, colours)) return false;
    if (!rotateRings(colours, t.leds, t.type, direction)) return false;
    qDebug() << "rotate_color" << direction << "row" << t.row << "block" << id << "autoAdd" << autoAdd_;
    return applyToBlock(t, id, colours);
}

bool ColourTransforms::cycle_color(int direction) {
    Target t;
    int id = 0;
    uint32_t colours[MAX_LEDS];
    if (!target(editor_.currentRow(), &t) || !currentColours(t, &id, colours)) return false;
    if (!shiftChain(colours, t.leds, direction)) return false;
    qDebug() << "cycle_color" << direction << "row" << t.row << "block" << id << "autoAdd" << autoAdd_;
    return applyToBlock(t, id, colours);
}

void ColourTransforms::closeCurrentAtItsEnd(int row) {
    const int id = editor_.currentId();
    int end = 0;
    if (id >= 1 && id < MAX_BLOCK_IDS) {
        const LightProject::RowRead r = project_.readRow(row);
        end = r->b_x2[id];
    }
    // The line moves to the block's end, capped at the strip's end for the current zoom; with no
    // valid block it stays put, but the row is committed either way.
    if (end > 0) editor_.set_line_pos(std::min(end, stripEnd(project_.zoom.load())));
    editor_.commit(row);
}

bool ColourTransforms::paintAll(bool deviceOpen, const std::function<uint32_t(int)>& colourOf) {
    Target t;
    if (!target(editor_.currentRow(), &t)) return false;
    // The block open for painting (new, or picked on the timeline) takes the colours where
    // it stands: no block is inserted and nothing later in the row moves.
    const int id = editor_.openBlock();
    if (id != 0) {
        editor_.commit(t.row); // a block still being placed is counted, so the undo step holds it
        editor_.set_undo_list();
        editor_.edit_block(id, t.row);
    } else if (project_.edit_pending) {
        editor_.commit(t.row); // a press that opened nothing: the block comes at the line
    }
    paintLed(t, 0, colourOf(0)); // creates the block at the line when none is open
    // On failure no LED has been painted, and the remaining LEDs are not tried.
    if (!project_.edit_pending) {
        qDebug() << "fill: no room for a block at" << editor_.lineX() << "on row" << t.row;
        return false;
    }
    for (int k = 1; k < t.leds; ++k)
        paintLed(t, k, colourOf(k));
    // With the device open enlarged, the block stays open for further painting.
    if (!deviceOpen) closeCurrentAtItsEnd(t.row);
    return true;
}

bool ColourTransforms::recolourLit(const std::function<uint32_t()>& colour) {
    Target t;
    if (!target(editor_.currentRow(), &t)) return false;
    const int n = project_.blockCount(t.row);
    std::vector<int> ids;
    for (int j = 1; j < n; ++j)
        if (editor_.isSelected(t.row, j)) ids.push_back(j);
    // With nothing selected there is nothing to recolour, and no undo step is taken.
    if (ids.empty()) return false;
    // One undo step covers every selected block.
    editor_.set_undo_list();
    uint32_t lit[MAX_LEDS];
    for (int id : ids) {
        std::fill(lit, lit + MAX_LEDS, 0u);
        project_.readBox(t.box).copyBlock(t.port, id, lit, t.leds);
        for (int k = 0; k < t.leds; ++k) {
            // Only lit LEDs change. colour() is called once per lit LED, so a random fill gives
            // each LED its own colour while a fill gives them all the same one.
            if (lit[k] == 0) continue;
            const uint32_t c = colour();
            // This writes straight into the committed block; listeners hear of it once, through
            // rowRecoloured, not once per LED.
            editor_.storeBlockLed(rgbRed(c), rgbGreen(c), rgbBlue(c), k, id, t.box, t.port, t.row, t.family);
        }
    }
    emit rowRecoloured(t.row);
    return true;
}

bool ColourTransforms::change_rameselection_color() {
    // The palette colour is read once and used for every lit LED.
    const uint32_t c = editor_.paletteColour();
    return recolourLit([c] { return c; });
}

bool ColourTransforms::randomColours(bool deviceOpen) {
    // selectionMode picks the path: recolour the lit LEDs of the selected blocks, or paint every
    // LED of the open or new block.
    if (selectionMode()) return recolourLit([this] { return randomColour(); });
    return paintAll(deviceOpen, [this](int) { return randomColour(); });
}

bool ColourTransforms::fillAll(bool deviceOpen) {
    if (selectionMode()) return change_rameselection_color();
    const uint32_t c = editor_.paletteColour();
    return paintAll(deviceOpen, [c](int) { return c; });
}

} // namespace lw
