#pragma once
// The geometry of the cell LED maps, without widgets: the strips, the square fan, the
// AquaMem, the memory modules and the keyboard show one small rectangle (a cell) per LED
// over a picture of the device. This file says where each device's cells and picture lie on
// the canvas and in the edit view, and which cells a click, a drag or a selection rectangle
// hits. The map widgets (layout/cellmap.h) and the picture generator read the same tables,
// so what the user sees is what a click hits.
//
// Coordinates: cell rectangles are given relative to the top-left corner of the device's
// picture; cellOffset says where that corner stands inside a map of a given size.
//
// Pure functions and value types; safe on any thread.
#include "core/ledgrid.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

namespace lw {

// The cell map classes.
enum class CellKind { None, Strip, Square, AquaMem, Memory, Keyboard, NetworkStrip };

struct CellLayout {
    CellKind kind = CellKind::None;
    int deviceType = 0;
    bool editView = false;
    QVector<QRect> cells;              // one per LED, in LED order
    QSize picture;                     // the size the device picture is drawn at
    const char* picturePath = nullptr; // "Images/..."
};

// The cell map class of a device code (codes 6, 7, 10, 11, 15, 18, 19, 20, 50 and 60); None
// for every other code.
CellKind cellKind(int code);

// The layout of a device on the canvas (editView false) or in the edit view. memoryLeds (5
// or 8) is the module's LED count for code 50, and a network controller's (1..MAX_LEDS) for
// code 60, whose LEDs stand in lines of NETWORK_STRIP_LINE, or on the cells of its grid when
// one is given that fits the count (checkLedGrid; one that does not is ignored); mapSize is
// the size of the map widget, which the keyboard scales its keys to (the others have fixed
// sizes and ignore it). A code without a cell map gives an empty layout.
CellLayout cellLayout(int code, bool editView, int memoryLeds = 5, QSize mapSize = QSize(),
                      const LedGrid& grid = LedGrid());

// Where the picture's top-left corner stands in a map of mapSize: centred (never above or
// left of the map's corner); the keyboard keeps to the left edge.
QPoint cellOffset(const CellLayout& layout, QSize mapSize);

// A point lies on a cell when x is in [left, left + width] and y in [top, top + height]:
// both edges count.
bool cellContains(const QRect& cell, int x, int y);

// The first cell (in LED order) under a point given in picture coordinates; -1 for none.
int cellHit(const CellLayout& layout, int x, int y);

// The cells a straight stroke from `from` to `to` crosses (picture coordinates), each once,
// in the order the stroke meets them; the cell under `from` is included.
QVector<int> cellsAlong(const CellLayout& layout, QPoint from, QPoint to);

// The cells whose top-left corner lies inside the rectangle spanned by two corners (both
// edges count, whichever way it was drawn), in LED order.
QVector<int> cellsInSelection(const CellLayout& layout, QPoint corner1, QPoint corner2);

// ---- the design tables, for tests and the picture generator ----------------------------

// The strip parameters of one code and view: cell size, first x (also the margin at the
// row's right end: the row is spread evenly over the picture) and the row's y, and the
// picture size.
struct StripParams {
    int cellW, cellH, x0, y, picW, picH;
};
StripParams stripParams(int code, bool editView);
int stripCellCount(int code); // 24 for the case strips (18, 19), 12 for the other strips

// The keyboard in key units: the key pitch is 1, the picture (the keyboard's body) measures
// KEYBOARD_BODY_W by KEYBOARD_BODY_H, and key k covers keyboardKeyRect(k) within it. The map
// multiplies by its unit (keyboardUnit).
constexpr int KEYBOARD_CELLS = 113;
constexpr double KEYBOARD_BODY_W = 23.5;
constexpr double KEYBOARD_BODY_H = 8.2;
struct KeyRectF {
    double x, y, w, h;
};
KeyRectF keyboardKeyRect(int key); // key 0..112; a key outside gives an empty rectangle
// The largest whole unit (pixels per key pitch) at which the body fits mapSize; at least 4.
int keyboardUnit(QSize mapSize);

} // namespace lw
