#pragma once
// The LED map of a network controller's row when its server sent a matrix map: which cell of
// a grid each LED stands on. The set-up keeps it (core/setupplan.h), the canvas lays the
// row's cells out by it (layout/cellmath.h), the client builds it (sdk/ledgrid.h).
//
// Threads: a value type and pure functions; any thread.
#include <QString>
#include <QVector>

namespace lw {

// Where the LEDs of a network controller's row stand when its server sent a matrix map: LED
// i in column cells[i] % width, line cells[i] / width of a grid of width × height cells.
// Empty (width 0): the row is a strip, in lines of NETWORK_STRIP_LINE LEDs.
struct LedGrid {
    int width = 0, height = 0;
    QVector<int> cells; // one per LED of the row, in LED order, no cell twice
    bool isEmpty() const { return width == 0; }
    bool operator==(const LedGrid& o) const {
        return width == o.width && height == o.height && cells == o.cells;
    }
    bool operator!=(const LedGrid& o) const { return !(*this == o); }
};
constexpr int NETWORK_STRIP_LINE = 30; // LEDs to a line of a network strip
// The largest grid the canvas shows (at two pixels a cell on the canvas's small map).
constexpr int LED_GRID_MAX_WIDTH = 90;
constexpr int LED_GRID_MAX_HEIGHT = 24;
// Whether grid can lay out a row of leds LEDs: within the limits above, one cell per LED,
// each inside the grid and none taken twice. False with the reason.
bool checkLedGrid(const LedGrid& grid, int leds, QString* why);
// The grid as the settings file keeps it: "width height cell0 cell1 …", and back (false
// for text that is not such a list).
QString ledGridText(const LedGrid& grid);
bool parseLedGrid(const QString& text, LedGrid* grid);

} // namespace lw
