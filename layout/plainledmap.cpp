/*
 * Stores one colour per LED for every timeline row, plus one brush per row, and draws the current
 * row as a grid of square cells. The constructor sizes both tables from the checked LED count.
 * row_ changes only through validRow, so both tables are indexed by it without further checks.
 * Presses and set_all_led go through paintAll, which writes the row and emits the block signals.
 * set_led_rgb and the save slots write the table directly, and layoutCells recomputes the grid
 * only when the widget size changes.
 */
#include "layout/plainledmap.h"

#include "timeline/lightproject.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

namespace lw {

namespace {

const QColor kGround(45, 45, 45);     // behind the cells
const QColor kOutline(100, 100, 100); // around each cell
constexpr int kMargin = 2;

// A bad count gives 0, so the tables for LEDs are empty and every loop over the LEDs does nothing.
int validCount(int n) {
    if (n < 1 || n > MAX_LEDS) {
        qWarning() << "PlainLedMap: an LED count of" << n << "is refused; the map has no LEDs";
        return 0;
    }
    return n;
}

} // namespace

PlainLedMap::PlainLedMap(int ledCount, QWidget* parent) : QWidget(parent), count_(validCount(ledCount)) {
    // Row-major: LED i of row r lies at r*count_+i, as led() computes.
    colours_.assign(size_t(MAX_ROWS) * size_t(count_), Rgb());
    brushes_.assign(MAX_ROWS, Rgb());
}

bool PlainLedMap::validRow(int row, const char* what) const {
    if (row >= 0 && row < MAX_ROWS) return true;
    qWarning() << "PlainLedMap:" << what << "row" << row << "is not a device row";
    return false;
}

void PlainLedMap::set_device_info(int deviceType, int box, int port, int family, int row) {
    deviceType_ = deviceType;
    box_ = box;
    port_ = port;
    family_ = family;
    if (validRow(row, "set_device_info")) row_ = row;
    update();
}

QColor PlainLedMap::ledColor(int row, int i) const {
    if (row < 0 || row >= MAX_ROWS || i < 0 || i >= count_) return QColor(0, 0, 0);
    const Rgb& c = led(row, i);
    return QColor(c.r, c.g, c.b);
}

QColor PlainLedMap::brushColor() const {
    // row_ is kept within 0..MAX_ROWS-1 by validRow, so the index needs no check here.
    const Rgb& c = brushes_[size_t(row_)];
    return QColor(c.r, c.g, c.b);
}

void PlainLedMap::blankRow(int row) {
    for (int i = 0; i < count_; ++i)
        led(row, i) = Rgb();
}

// ---- slots ---------------------------------------------------------------------------

void PlainLedMap::setRGB(int r, int g, int b) {
    brushes_[size_t(row_)] = Rgb{r, g, b};
    update();
}

// The argument is ignored.
void PlainLedMap::set_rgb_map(int) {
    update();
}

void PlainLedMap::save_map() {
    blankRow(row_);
    update();
}

void PlainLedMap::save_editmap(int, int row) {
    if (!validRow(row, "save_editmap")) return;
    blankRow(row);
    update();
}

void PlainLedMap::set_fan_color(int blockId, int row) {
    // Only the map's own row takes the block id.
    if (row != row_) return;
    blockId_ = blockId;
    update();
}

void PlainLedMap::set_black_color(int row) {
    if (row != row_) return;
    blankRow(row_);
    update();
}

// The row argument is ignored here, unlike in set_fan_color.
void PlainLedMap::receive_id(int blockId, int) {
    blockId_ = blockId;
}

void PlainLedMap::receive_fan_Num(int row) {
    if (validRow(row, "receive_fan_Num")) row_ = row;
}

// ---- operations called by the container ----------------------------------------------

void PlainLedMap::set_led_rgb(int red, int green, int blue, int i, int row) {
    // Example with 12 LEDs: LEDs 0 to 10 are only stored, and LED 11 triggers the single repaint.
    if (row != row_ || i < 0 || i >= count_) return;
    led(row_, i) = Rgb{red, green, blue};
    if (i == count_ - 1) update();
}

void PlainLedMap::paintAll(bool paint) {
    // A right press (paint false) uses a default Rgb, which is black.
    const Rgb colour = paint ? brushes_[size_t(row_)] : Rgb();
    // The first sendnewblock may open a new block, which blanks the row (save_editmap) and
    // gives the map a new block id: the colours are stored after it.
    if (count_ > 0) emit sendnewblock(colour.r, colour.g, colour.b, 0, deviceType_);
    for (int i = 0; i < count_; ++i)
        led(row_, i) = colour;
    // Colours are read back from the table, so the signals carry what was stored. LED 0's
    // sendnewblock was already sent above.
    for (int i = 0; i < count_; ++i) {
        const Rgb c = led(row_, i);
        if (i > 0) emit sendnewblock(c.r, c.g, c.b, i, deviceType_);
        emit send_comput_rgb(c.r, c.g, c.b, i, blockId_, box_, port_, row_, family_);
    }
    LightProject::instance().edit_pending = true;
    update();
}

void PlainLedMap::set_all_led() {
    paintAll(true);
}

// ---- mouse ---------------------------------------------------------------------------

void PlainLedMap::mousePressEvent(QMouseEvent* event) {
    event->accept(); // a press on the map never drags the container
    const bool left = event->button() == Qt::LeftButton;
    if (left || event->button() == Qt::RightButton) {
        // The press position goes out before the LEDs change.
        emit send_mouse_press(event->pos(), row_);
        paintAll(left);
        return;
    }
    // Other buttons change no LED, but still mark the project edited and repaint.
    LightProject::instance().edit_pending = true;
    update();
}

void PlainLedMap::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

// ---- painting ------------------------------------------------------------------------

// The grid with the largest square cells that fits the map.
void PlainLedMap::layoutCells() const {
    // The layout is cached on size, so the repeated cellRect calls of one paint lay the grid out
    // once.
    if (laidOutFor_ == size()) return;
    laidOutFor_ = size();
    const int w = width() - 2 * kMargin, h = height() - 2 * kMargin;
    columns_ = 1;
    cell_ = 0;
    // Every column count is tried, and strict > keeps the fewest columns on a tie. Example: 12
    // LEDs in 100x40 (96x36 inside the margin) give 6 columns of 16-pixel cells in 2 rows, with
    // origin (2,4).
    for (int c = 1; c <= count_; ++c) {
        const int rows = (count_ + c - 1) / c;
        const int cell = qMin(w / c, h / rows);
        if (cell > cell_) {
            cell_ = cell;
            columns_ = c;
        }
    }
    const int rows = count_ > 0 ? (count_ + columns_ - 1) / columns_ : 0;
    origin_ = QPoint((width() - columns_ * cell_) / 2, (height() - rows * cell_) / 2);
}

QRect PlainLedMap::cellRect(int i) const {
    layoutCells();
    if (i < 0 || i >= count_ || cell_ <= 0) return QRect();
    // Cells of 8 pixels or more keep a 2-pixel gap, cells of 4 to 7 pixels a 1-pixel gap, smaller
    // cells none. A 16-pixel cell is drawn 14x14, offset by 1.
    const int gap = cell_ >= 8 ? 2 : cell_ >= 4 ? 1 : 0;
    return QRect(origin_.x() + (i % columns_) * cell_ + gap / 2,
                 origin_.y() + (i / columns_) * cell_ + gap / 2, cell_ - gap, cell_ - gap);
}

void PlainLedMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kGround);
    // Outlines are drawn only when cells are at least 4 pixels.
    p.setPen(cell_ >= 4 ? QPen(kOutline, 1) : QPen(Qt::NoPen));
    for (int i = 0; i < count_; ++i) {
        p.setBrush(ledColor(i));
        // Shrinking by one keeps the 1-pixel outline inside the cell rectangle.
        p.drawRect(cellRect(i).adjusted(0, 0, -1, -1));
    }
}

} // namespace lw
