#include "layout/cellmath.h"

#include "core/devicecatalog.h"
#include "core/lightproject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace lw {

namespace {

const char* const kSquarePicture = "Images/Q3.png";
const char* const kAquaPicture = "Images/AquaMem.png";
const char* const kRam5Picture = "Images/RAM5.png";
const char* const kRam8Picture = "Images/RAM8.png";
const char* const kKeyboardPicture = "Images/Tier20GT.png";

// ---- strips ------------------------------------------------------------------------------

struct StripRow {
    int code;
    StripParams canvas, edit;
};
const StripRow kStrips[] = {
    {7, {7, 18, 5, 7, 122, 27}, {27, 78, 10, 28, 485, 115}},
    {10, {9, 7, 1, 58, 122, 65}, {37, 20, 4, 240, 485, 265}},
    {11, {8, 7, 2, 4, 122, 15}, {37, 20, 4, 15, 485, 50}},
    {18, {5, 4, 2, 7, 147, 74}, {17, 11, 6, 17, 465, 230}},
    {19, {5, 4, 2, 50, 147, 74}, {17, 11, 6, 150, 465, 230}},
};

void layStrip(int code, bool edit, CellLayout& out) {
    const StripParams p = stripParams(code, edit);
    const int n = stripCellCount(code);
    out.picture = QSize(p.picW, p.picH);
    // The row is spread evenly over the picture, with the first cell's margin at both ends.
    // The spacing factor alone (each step truncated as it is added) leaves the radiator's
    // row short of its right end by a fifth of the strip and runs the water block's and the
    // light bar's last LEDs off the device, out of reach of the mouse.
    const double pitch = double(p.picW - 2 * p.x0 - p.cellW) / (n - 1);
    QVector<int> xs;
    for (int i = 0; i < n; ++i)
        xs << p.x0 + int(i * pitch);
    for (int i = 0; i < n; ++i)
        out.cells << QRect(xs[i], p.y, p.cellW, p.cellH);
}

// ---- the square fan: four columns of 9, serpentine -----------------------------------------

void laySquare(bool edit, CellLayout& out) {
    const int w = edit ? 20 : 5, h = edit ? 34 : 8;
    const QPoint origin = edit ? QPoint(15, 22) : QPoint(2, 4);
    const double column = edit ? 1.65 : 1.4;
    out.picture = edit ? QSize(150, 400) : QSize(30, 88);
    for (int i = 0; i < 36; ++i) {
        const int c = i / 9, j = i % 9;
        const int down = c % 2 == 0 ? j : 8 - j; // odd columns run upwards
        out.cells << QRect(origin.x() + int(c * w * column), origin.y() + int(down * h * 1.2), w, h);
    }
}

// ---- AquaMem: two columns of 6, down then up ---------------------------------------------

// The gap below each LED of the first column, in cell heights (the second column mirrors it).
const double kAquaSpacing[6] = {1.2, 1.2, 1.2, 1.2, 1.2, 1.2};

void layAqua(bool edit, CellLayout& out) {
    const int w = edit ? 15 : 4, h = edit ? 51 : 12;
    const QPoint origin = edit ? QPoint(5, 20) : QPoint(2, 2);
    const int columnFactor = edit ? 23 : 10;
    out.picture = edit ? QSize(150, 400) : QSize(30, 88);
    std::array<int, 6> ys{};
    int y = origin.y();
    for (int k = 0; k < 6; ++k) {
        ys[size_t(k)] = y;
        y = int(y + h * kAquaSpacing[k]);
    }
    for (int k = 0; k < 6; ++k)
        out.cells << QRect(origin.x(), ys[size_t(k)], w, h);
    // The second column starts at the bottom, beside the first column's last LED.
    const int x2 = origin.x() * columnFactor + w;
    for (int k = 0; k < 6; ++k)
        out.cells << QRect(x2, ys[size_t(5 - k)], w, h);
}

// ---- memory modules ----------------------------------------------------------------------

// Five LEDs along the top edge of a module lying on its side; eight down a standing one.
void layMemory(bool edit, int leds, CellLayout& out) {
    if (leds == 8) {
        out.picture = edit ? QSize(44, 210) : QSize(20, 95);
        const int x = edit ? 13 : 6, y0 = edit ? 12 : 6, pitch = edit ? 25 : 11, side = edit ? 18 : 8;
        for (int i = 0; i < 8; ++i)
            out.cells << QRect(x, y0 + i * pitch, side, side);
    } else {
        out.picture = edit ? QSize(240, 88) : QSize(124, 44);
        const int x0 = edit ? 16 : 8, y = edit ? 8 : 4, pitch = edit ? 44 : 23;
        const QSize cell = edit ? QSize(36, 16) : QSize(18, 8);
        for (int i = 0; i < 5; ++i)
            out.cells << QRect(QPoint(x0 + i * pitch, y), cell);
    }
}

// ---- network controllers ---------------------------------------------------------------

// A strip of any length: lines of NETWORK_STRIP_LINE LEDs, left to right, top to bottom.
constexpr int kNetworkMargin = 2;
constexpr int kNetworkLines = (MAX_LEDS + NETWORK_STRIP_LINE - 1) / NETWORK_STRIP_LINE;
QSize networkPitch(bool edit) {
    return edit ? QSize(16, 20) : QSize(6, 8);
}
void layNetwork(bool edit, int leds, CellLayout& out) {
    const QSize pitch = networkPitch(edit);
    const int w = edit ? 14 : 5, h = edit ? 16 : 6;
    out.picture = QSize(2 * kNetworkMargin + NETWORK_STRIP_LINE * pitch.width(),
                        2 * kNetworkMargin + kNetworkLines * pitch.height());
    for (int i = 0; i < std::clamp(leds, 0, MAX_LEDS); ++i)
        out.cells << QRect(kNetworkMargin + (i % NETWORK_STRIP_LINE) * pitch.width(),
                           kNetworkMargin + (i / NETWORK_STRIP_LINE) * pitch.height(), w, h);
}

// A matrix map: square cells as large as the strip's room allows (at most its line pitch),
// each LED on its grid cell.
void layNetworkGrid(bool edit, const LedGrid& grid, CellLayout& out) {
    const QSize pitch = networkPitch(edit);
    const int roomW = NETWORK_STRIP_LINE * pitch.width(), roomH = kNetworkLines * pitch.height();
    static_assert(NETWORK_STRIP_LINE * 6 >= 2 * LED_GRID_MAX_WIDTH && kNetworkLines * 8 >= 2 * LED_GRID_MAX_HEIGHT,
                  "the largest grid has two pixels a cell on the canvas");
    const int p = std::min({pitch.height(), roomW / grid.width, roomH / grid.height});
    const int side = std::max(1, p - std::max(1, p / 6));
    out.picture = QSize(2 * kNetworkMargin + grid.width * p, 2 * kNetworkMargin + grid.height * p);
    for (int c : grid.cells)
        out.cells << QRect(kNetworkMargin + (c % grid.width) * p, kNetworkMargin + (c / grid.width) * p, side, side);
}

// ---- the keyboard ------------------------------------------------------------------------

// One key of a pass: its index, width and height in key pitches, and how far x moves on.
struct KeySpec {
    int key;
    double w, h, advance;
};

// Appends keys first..last of width w (each advancing by its width).
void run(QVector<KeySpec>& pass, int first, int last, double w = 1) {
    for (int k = first; k <= last; ++k)
        pass.push_back({k, w, 1, w});
}

struct KeyboardTable {
    std::array<KeyRectF, KEYBOARD_CELLS> keys{};
    KeyboardTable() {
        // Seven passes, one per row of the keyboard: the main block, then the cluster of
        // navigation keys, then the number pad; the last pass is the light bar along the
        // front edge.
        struct Pass {
            double y;
            QVector<KeySpec> keys;
        };
        QVector<Pass> passes(7);
        passes[0].y = 0; // Esc, F1..F12, print/scroll/pause, four media keys
        {
            QVector<KeySpec>& p = passes[0].keys;
            p.push_back({0, 1, 1, 2});
            run(p, 1, 3);
            p.push_back({4, 1, 1, 1.5});
            run(p, 5, 7);
            p.push_back({8, 1, 1, 1.5});
            run(p, 9, 11);
            p.push_back({12, 1, 1, 1.25});
            run(p, 74, 75);
            p.push_back({76, 1, 1, 1.25});
            run(p, 104, 107);
        }
        passes[1].y = 1.5; // ` 1..0 - = Backspace, Ins Home PgUp, NumLock / * -
        {
            QVector<KeySpec>& p = passes[1].keys;
            run(p, 13, 25);
            p.push_back({26, 2, 1, 2.25});
            run(p, 77, 78);
            p.push_back({79, 1, 1, 1.25});
            run(p, 87, 90);
        }
        passes[2].y = 2.5; // Tab Q..] \, Del End PgDn, 7 8 9 +
        {
            QVector<KeySpec>& p = passes[2].keys;
            p.push_back({27, 1.5, 1, 1.5});
            run(p, 28, 39);
            p.push_back({40, 1.5, 1, 1.75});
            run(p, 80, 81);
            p.push_back({82, 1, 1, 1.25});
            run(p, 91, 93);
            p.push_back({94, 1, 2, 1});
        }
        passes[3].y = 3.5; // Caps A..' Enter, 4 5 6
        {
            QVector<KeySpec>& p = passes[3].keys;
            p.push_back({41, 1.75, 1, 1.75});
            run(p, 42, 52);
            p.push_back({53, 2.25, 1, 5.75});
            run(p, 95, 97);
        }
        passes[4].y = 4.5; // Shift Z../ Shift, Up, 1 2 3 Enter
        {
            QVector<KeySpec>& p = passes[4].keys;
            p.push_back({54, 2.25, 1, 2.25});
            run(p, 55, 64);
            p.push_back({65, 2.75, 1, 4});
            p.push_back({83, 1, 1, 2.25});
            run(p, 98, 100);
            p.push_back({101, 1, 2, 1});
        }
        passes[5].y = 5.5; // Ctrl Win Alt Space Alt Fn Menu Ctrl, Left Down Right, 0 .
        {
            QVector<KeySpec>& p = passes[5].keys;
            run(p, 66, 68, 1.25);
            run(p, 69, 69, 6.25);
            run(p, 70, 72, 1.25);
            p.push_back({73, 1.25, 1, 1.5});
            run(p, 84, 85);
            p.push_back({86, 1, 1, 1.25});
            run(p, 102, 102, 2);
            run(p, 103, 103);
        }
        passes[6].y = 6.75; // the light bar: five segments
        for (int k = 108; k <= 112; ++k)
            passes[6].keys.push_back({k, 4.3, 0.3, 4.55});
        for (const Pass& pass : passes) {
            double x = 0;
            for (const KeySpec& s : pass.keys) {
                keys[size_t(s.key)] = {0.5 + x, 0.5 + pass.y, s.w, s.h};
                x += s.advance;
            }
        }
    }
};

const KeyboardTable& keyboardTable() {
    static const KeyboardTable table;
    return table;
}

void layKeyboard(QSize mapSize, CellLayout& out) {
    const int unit = keyboardUnit(mapSize);
    const int gap = std::max(1, int(std::lround(unit * 0.12)));
    out.picture = QSize(int(KEYBOARD_BODY_W * unit), int(KEYBOARD_BODY_H * unit));
    for (int k = 0; k < KEYBOARD_CELLS; ++k) {
        const KeyRectF r = keyboardKeyRect(k);
        const int x = int(r.x * unit), y = int(r.y * unit);
        out.cells << QRect(x, y, std::max(1, int(r.w * unit) - gap), std::max(1, int(r.h * unit) - gap));
    }
}

} // namespace

CellKind cellKind(int code) {
    const DeviceInfo* d = deviceInfo(code);
    if (!d) return CellKind::None;
    switch (d->map) {
    case MapClass::Fin360:
        return CellKind::Strip;
    case MapClass::Square_36:
        return CellKind::Square;
    case MapClass::AquaMem:
        return CellKind::AquaMem;
    case MapClass::Brawnmem:
        return CellKind::Memory;
    case MapClass::Keyboard:
        return CellKind::Keyboard;
    case MapClass::NetworkStrip:
        return CellKind::NetworkStrip;
    default:
        return CellKind::None;
    }
}

StripParams stripParams(int code, bool editView) {
    for (const StripRow& r : kStrips)
        if (r.code == code) return editView ? r.edit : r.canvas;
    return {0, 0, 0, 0, 0, 0};
}

int stripCellCount(int code) {
    return code == DEVICE_VAULTCASE_TOP || code == DEVICE_VAULTCASE_BOTTOM ? 24 : 12;
}

KeyRectF keyboardKeyRect(int key) {
    if (key < 0 || key >= KEYBOARD_CELLS) return {0, 0, 0, 0};
    return keyboardTable().keys[size_t(key)];
}

int keyboardUnit(QSize mapSize) {
    if (!mapSize.isValid() || mapSize.isEmpty()) return 28;
    const int unit = int(std::min(mapSize.width() / KEYBOARD_BODY_W, mapSize.height() / KEYBOARD_BODY_H));
    return std::max(4, unit);
}

CellLayout cellLayout(int code, bool editView, int memoryLeds, QSize mapSize, const LedGrid& grid) {
    CellLayout out;
    out.kind = cellKind(code);
    out.deviceType = code;
    out.editView = editView;
    switch (out.kind) {
    case CellKind::Strip:
        out.picturePath = deviceInfo(code)->picture;
        layStrip(code, editView, out);
        break;
    case CellKind::Square:
        out.picturePath = kSquarePicture;
        laySquare(editView, out);
        break;
    case CellKind::AquaMem:
        out.picturePath = kAquaPicture;
        layAqua(editView, out);
        break;
    case CellKind::Memory:
        out.picturePath = memoryLeds == 8 ? kRam8Picture : kRam5Picture;
        layMemory(editView, memoryLeds == 8 ? 8 : 5, out);
        break;
    case CellKind::Keyboard:
        out.picturePath = kKeyboardPicture;
        layKeyboard(mapSize, out);
        break;
    case CellKind::NetworkStrip: {
        QString why;
        if (!grid.isEmpty() && checkLedGrid(grid, std::clamp(memoryLeds, 0, MAX_LEDS), &why))
            layNetworkGrid(editView, grid, out);
        else
            layNetwork(editView, memoryLeds, out);
        break;
    }
    case CellKind::None:
        break;
    }
    return out;
}

QPoint cellOffset(const CellLayout& layout, QSize mapSize) {
    const int x = layout.kind == CellKind::Keyboard ? 0 : (mapSize.width() - layout.picture.width()) / 2;
    const int y = (mapSize.height() - layout.picture.height()) / 2;
    return QPoint(std::max(0, x), std::max(0, y));
}

bool cellContains(const QRect& cell, int x, int y) {
    return x >= cell.x() && x <= cell.x() + cell.width() && y >= cell.y() && y <= cell.y() + cell.height();
}

int cellHit(const CellLayout& layout, int x, int y) {
    for (int i = 0; i < layout.cells.size(); ++i)
        if (cellContains(layout.cells[i], x, y)) return i;
    return -1;
}

QVector<int> cellsAlong(const CellLayout& layout, QPoint from, QPoint to) {
    QVector<int> out;
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int s = 0; s <= steps; ++s) {
        const double t = steps == 0 ? 0 : double(s) / steps;
        const int x = from.x() + int(std::lround(dx * t)), y = from.y() + int(std::lround(dy * t));
        const int k = cellHit(layout, x, y);
        if (k >= 0 && !out.contains(k)) out << k;
    }
    return out;
}

QVector<int> cellsInSelection(const CellLayout& layout, QPoint a, QPoint b) {
    const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    QVector<int> out;
    for (int i = 0; i < layout.cells.size(); ++i) {
        const QRect& c = layout.cells[i];
        if (c.x() >= left && c.x() <= right && c.y() >= top && c.y() <= bottom) out << i;
    }
    return out;
}

} // namespace lw
