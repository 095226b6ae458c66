#pragma once
// One block on the timeline as TimeBar draws and hit-tests it: a light value built from the
// model on demand (row, id, position, width, device type, whether it is being edited, its
// Motion flag), never an object that lives as long as the block. The block paints its LED
// colours as a vertical gradient inside a 1-pixel outline; its right edge is the resize
// grip while it is being edited.
//
// Pure functions of their arguments; used on the GUI thread.
#include "timeline/timelineeditor.h"

#include <QImage>
#include <QLinearGradient>
#include <QRect>

struct ColorBlock {
    static constexpr int HEIGHT = 22;          // drawn from 1 pixel below the row's top
    static constexpr int EDGE_PX = 5;          // the resize grip along the right edge
    static constexpr int MIN_RESIZE_WIDTH = 3; // narrower blocks cannot be resized
    static constexpr int MAX_STOPS = 54;       // the most LEDs a block picture shows
    static constexpr int MARK_WIDTH = 5, NARROW_MARK_WIDTH = 2; // the Motion marker

    int row = 0;
    int blockId = 0; // 0: no block
    int x = 0;       // first pixel on the timeline
    int width = 0;
    int deviceType = lw::DEVICE_TYPE_NONE; // paints nothing
    bool editing = false; // selected: white outline and the resize grip
    bool motion = false;

    bool valid() const { return blockId > 0; }
    int right() const { return x + width; }
    int top() const { return lw::ROW_HEIGHT * row + 1; }
    QRect rect() const { return QRect(x, top(), width, HEIGHT); }
    // The Motion marker's width at a block width (narrow blocks get a thin one).
    static int markWidth(int blockWidth) { return blockWidth <= 5 ? NARROW_MARK_WIDTH : MARK_WIDTH; }

    // How many LEDs a block of a device type shows and the spacing of their stops; false
    // for a type that paints nothing (100: no device).
    static bool gradientFor(int deviceType, int* stops, double* spacing);
    // The gradient of LED colours rgb[0..stops-1] (packed) in the block's own coordinates:
    // from (0, 2) to (0, 20), one stop per LED at (k + 1) * spacing.
    static QLinearGradient gradient(int deviceType, const uint32_t* rgb);

    // The pointer at timeline x is on the grip of this block, when it may be resized.
    bool onResizeGrip(int px) const {
        return editing && width >= MIN_RESIZE_WIDTH && px >= right() - EDGE_PX && px <= right();
    }

    // Draws the block into strip, an image of one row's band (its line 0 is the block's
    // top, HEIGHT lines) whose column 0 lies at timeline x originX; columns outside the
    // image are skipped. Colours rgb[0..stops-1] as packed in the model (not read when the
    // block is too narrow to show a fill: see hasFill).
    bool hasFill() const { return width >= 4; }
    void paint(QImage& strip, int originX, const uint32_t* rgb) const;
};
