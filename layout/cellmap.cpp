/*
 * Builds the clickable LED maps: each CellMap lays one keyboard_key_view child per LED over a
 * scaled picture of its device, and keeps colours for every timeline row, though its cells show
 * only the current row. relayout caches the cell layout for the current size and view and moves
 * the cells. Each mouse gesture becomes a list of cell indices: a press hits one cell, a stroke
 * collects the cells it crosses, a selection takes the cells in its rectangle. changeCells turns
 * that list into one block change: it asks the timeline for the block, reloads the stored colours,
 * applies the change and emits one signal per LED. The preview slots write colours straight into
 * the current row, and createCellMap picks the named subclass for a device code.
 */
#include "layout/cellmap.h"

#include "core/appglobals.h"
#include "core/devicecatalog.h"
#include "core/lightproject.h"
#include "core/previewbuffer.h"

#include <QDebug>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace lw {

namespace {

// The dashed outline of the selection rectangle; the fill below is the same white at alpha 40 of
// 255, so the cells stay visible through it.
const QColor kBand(255, 255, 255); // the selection rectangle
const QColor kBandFill(255, 255, 255, 40);

// The pictures as read from Images/ beside the executable, once per run (GUI thread).
const QImage& sourcePicture(const char* path) {
    // Cached for the whole run, keyed by path; a missing picture is cached as a null image too, so
    // it is logged once and never read again.
    static QHash<QString, QImage> loaded;
    const QString key = QString::fromLatin1(path);
    auto it = loaded.find(key);
    if (it == loaded.end()) {
        QImage image(imagePath(key));
        if (image.isNull()) qDebug() << "CellMap: no picture" << imagePath(key);
        it = loaded.insert(key, image);
    }
    return it.value();
}

// Draws the selection rectangle over the cells; the map tells it where.
class SelectionBand : public QWidget {
public:
    // Transparent for the mouse, so presses and moves over it still reach the map; it stays hidden
    // until a drag with the selection mode moves.
    explicit SelectionBand(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void show(QRect r) {
        // One pixel wider and taller, because paintEvent outlines rect() less one pixel; with the
        // extra pixel the outline reaches both corners of the selection.
        setGeometry(r.adjusted(0, 0, 1, 1));
        setVisible(true);
        // Kept above the sibling cell widgets, which would otherwise cover the band.
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(kBand, 1, Qt::DashLine));
        p.setBrush(kBandFill);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

// ---- the cell ----------------------------------------------------------------------------

keyboard_key_view::keyboard_key_view(QWidget* parent) : QWidget(parent) {
    // Clicks fall through to the CellMap, which does its own hit test; the opaque flag holds
    // because paintEvent fills every exposed pixel.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(8, 8);
}

void keyboard_key_view::set_color(int r, int g, int b, bool repaint) {
    const QColor c(r, g, b);
    // An unchanged colour returns before update(), so a preview frame that repeats a colour costs
    // no repaint.
    if (c == colour_) return;
    colour_ = c;
    if (repaint) update();
}

void keyboard_key_view::set_size(int w, int h) {
    resize(w, h);
}

void keyboard_key_view::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), colour_);
}

// ---- the map -----------------------------------------------------------------------------

CellMap::CellMap(int code, int memoryLeds, QWidget* parent, const LedGrid& grid)
    : QWidget(parent), code_(code),
      memoryLeds_(code == DEVICE_NETWORK ? std::clamp(memoryLeds, 1, MAX_LEDS) : memoryLeds == 8 ? 8 : 5),
      deviceType_(code) {
    QString why; // a grid that does not fit is left out (the row plan has said why)
    // The grid is kept only for a network controller whose grid passes the check against the
    // clamped LED count; otherwise grid_ stays empty, onGrid() is false and the LEDs stand in
    // strip lines.
    if (code == DEVICE_NETWORK && !grid.isEmpty() && checkLedGrid(grid, memoryLeds_, &why)) grid_ = grid;
    // The LED count comes from the canvas layout, and the layout for any other size or view is
    // expected to have as many cells.
    count_ = lw::cellLayout(code_, false, memoryLeds_, size(), grid_).cells.size();
    if (cellKind(code) == CellKind::None) qWarning() << "CellMap: code" << code << "has no cell map";
    // One flat table: LED i of row r sits at r * count_ + i; with 36 LEDs, LED 5 of row 2 is entry
    // 77.
    colours_.assign(size_t(MAX_ROWS) * size_t(count_), Rgb());
    brushes_.assign(MAX_ROWS, Rgb());
    cells_.reserve(size_t(count_));
    for (int i = 0; i < count_; ++i)
        cells_.push_back(new keyboard_key_view(this));
    band_ = new SelectionBand(this);
    relayout();
}

bool CellMap::validRow(int row, const char* what) const {
    if (row >= 0 && row < MAX_ROWS) return true;
    qWarning() << "CellMap:" << what << "row" << row << "is not a device row";
    return false;
}

// Only the row is checked; the other values are stored as given and go out with every
// send_comput_rgb.
void CellMap::set_device_info(int deviceType, int box, int port, int family, int row) {
    deviceType_ = deviceType;
    box_ = box;
    port_ = port;
    family_ = family;
    if (validRow(row, "set_device_info")) row_ = row;
    showColours();
}

void CellMap::set_edit_view(bool editView) {
    if (edit_ == editView) return;
    edit_ = editView;
    relayout();
    update();
}

void CellMap::resizeEvent(QResizeEvent*) {
    relayout();
    update();
}

// Const so that getters can call it; the cached layout is rebuilt only when the size or the view
// changed since the last call.
void CellMap::relayout() const {
    if (laidOut_ && laidOutFor_ == size() && laidOutEdit_ == edit_) return;
    laidOut_ = true;
    laidOutFor_ = size();
    laidOutEdit_ = edit_;
    layout_ = lw::cellLayout(code_, edit_, memoryLeds_, size(), grid_);
    // When the layout's cell count differs from count_, the cells and offset_ keep their earlier
    // places.
    if (layout_.cells.size() != count_) return; // a code without cells
    // The picture's top-left in the map; toPicture subtracts it to turn map points into layout
    // coordinates.
    offset_ = cellOffset(layout_, size());
    for (int i = 0; i < count_; ++i) {
        const QRect r = layout_.cells[i].translated(offset_);
        cells_[size_t(i)]->move(r.topLeft());
        cells_[size_t(i)]->set_size(r.width(), r.height());
    }
}

QRect CellMap::cellRect(int i) const {
    if (i < 0 || i >= count_) return QRect();
    relayout();
    return layout_.cells[i].translated(offset_);
}

const keyboard_key_view* CellMap::cell(int i) const {
    return i >= 0 && i < count_ ? cells_[size_t(i)] : nullptr;
}

QColor CellMap::ledColor(int row, int i) const {
    if (row < 0 || row >= MAX_ROWS || i < 0 || i >= count_) return QColor(0, 0, 0);
    const Rgb& c = led(row, i);
    return QColor(c.r, c.g, c.b);
}

// row_ needs no check here: every assignment to it passes validRow, and it starts at 0.
QColor CellMap::brushColor() const {
    const Rgb& c = brushes_[size_t(row_)];
    return QColor(c.r, c.g, c.b);
}

QRect CellMap::selection() const {
    if (!selecting_ || !dragged_) return QRect();
    return QRect(corner_, cornerTo_).normalized();
}

// Clears the stored colours of any row, but repaints cells only when that row is the one shown.
void CellMap::blankRow(int row) {
    for (int i = 0; i < count_; ++i)
        led(row, i) = Rgb();
    if (row == row_) showColours();
}

void CellMap::showColours() {
    for (int i = 0; i < count_; ++i) {
        const Rgb& c = led(row_, i);
        cells_[size_t(i)]->set_color(c.r, c.g, c.b);
    }
}

// ---- slots -------------------------------------------------------------------------------

void CellMap::setRGB(int r, int g, int b) {
    // Only stored for later paints; nothing is repainted.
    brushes_[size_t(row_)] = Rgb{r, g, b};
}

void CellMap::set_rgb_map(int) {
    update();
}

void CellMap::save_map() {
    // Forgetting the id also means the next receive_id cannot blank the cells as another block's.
    blankRow(row_);
    blockId_ = 0;
}

void CellMap::save_editmap(int, int row) {
    if (!validRow(row, "save_editmap")) return;
    blankRow(row);
}

void CellMap::set_fan_color(int blockId, int row) {
    if (row != row_) return;
    blockId_ = blockId;
    update();
}

void CellMap::set_black_color(int row) {
    if (row != row_) return;
    blankRow(row_);
}

// A blockId_ of 0 means no block is known yet, so the first id never blanks the cells.
void CellMap::receive_id(int blockId, int row) {
    if (row != row_) return;
    answered_ = true;
    // Another block: its colours are not these. The timeline sends them after the id.
    if (blockId_ != 0 && blockId != blockId_) blankRow(row_);
    blockId_ = blockId;
}

void CellMap::receive_fan_Num(int row) {
    if (validRow(row, "receive_fan_Num")) {
        row_ = row;
        showColours();
    }
}

// ---- painting the block ------------------------------------------------------------------

void CellMap::changeCells(const QVector<int>& changed, bool paint, bool evenIfNone) {
    // A map without cells never asks for a block.
    if ((changed.isEmpty() && !evenIfNone) || count_ == 0) return;
    const Rgb colour = paint ? brushes_[size_t(row_)] : Rgb();
    // With no cell changed, the first question names cell 0 in black and the stored colours
    // follow for every cell, that one included.
    const int first = changed.isEmpty() ? -1 : changed.first();
    // With cells to change, the question names the first of them in its new colour; with none, LED
    // 0 in black.
    const Rgb asked = first >= 0 ? colour : Rgb();
    // Ask for the block first: the answer (receive_id) says which block the cells go to.
    answered_ = false;
    // receive_id must arrive during this emit (a direct connection), since answered_ is checked as
    // soon as it returns.
    emit sendnewblock(asked.r, asked.g, asked.b, first >= 0 ? first : 0, deviceType_);
    if (!answered_) {
        qDebug() << "CellMap: row" << row_ << "has no block to paint at the line; the cells stay";
        return;
    }
    // The block's colours as stored (a new block is black), not the cells as shown: the
    // preview from the senders may still be on its way through them.
    LightProject& project = LightProject::instance();
    // Zero-filled, so a box outside 0..MAX_BOXES-1 starts every LED black.
    std::array<uint32_t, MAX_LEDS> stored{};
    if (box_ >= 0 && box_ < MAX_BOXES)
        project.readBox(box_).copyBlock(port_, blockId_, stored.data(), count_);
    for (int i = 0; i < count_; ++i) {
        const uint32_t c = stored[size_t(i)];
        led(row_, i) = Rgb{rgbRed(c), rgbGreen(c), rgbBlue(c)};
    }
    // The changed cells override the stored colours; every other LED keeps its stored colour.
    for (int i : changed)
        led(row_, i) = colour;
    showColours();
    // LED first was already sent as the question and is skipped. With changed {3}, sendnewblock
    // goes out for 3, then for 0-2 and 4 onward, and send_comput_rgb for every LED. With none
    // changed, first is -1, so LED 0 goes to sendnewblock twice.
    for (int i = 0; i < count_; ++i) {
        const Rgb c = led(row_, i);
        if (i != first) emit sendnewblock(c.r, c.g, c.b, i, deviceType_);
        emit send_comput_rgb(c.r, c.g, c.b, i, blockId_, box_, port_, row_, family_);
    }
    project.edit_pending = true;
}

void CellMap::keyboard_key_select(int x, int y, bool paint) {
    // toPicture has relaid the map out, so layout_ is current for the loop below.
    const QPoint p = toPicture(QPoint(x, y));
    QVector<int> hit; // every cell under the point (cells never touch: at most one)
    for (int i = 0; i < count_; ++i)
        if (cellContains(layout_.cells[i], p.x(), p.y())) hit << i;
    changeCells(hit, paint, true);
}

void CellMap::set_allkey() {
    QVector<int> all;
    for (int i = 0; i < count_; ++i)
        all << i;
    changeCells(all, true);
}

// Stored in the current row only, which the row check guarantees.
void CellMap::set_led_rgb(int red, int green, int blue, int i, int row) {
    if (row != row_ || i < 0 || i >= count_) return;
    led(row_, i) = Rgb{red, green, blue};
    // The cell at once: the senders signal only the LEDs whose colour changed, so the last
    // LED may never come. Repaints are coalesced by the cell.
    cells_[size_t(i)]->set_color(red, green, blue);
}

bool CellMap::showPreview(int row, const uint32_t* rgb, int count, bool repaint) {
    if (row != row_) return false;
    Rgb* shown = colours_.data() + size_t(row_) * size_t(count_);
    // Packed colours beyond the map's LED count are ignored; the callback repaints one changed
    // cell.
    return takePreviewColours(shown, rgb, std::min(count, count_), [&](int i) {
        cells_[size_t(i)]->set_color(shown[i].r, shown[i].g, shown[i].b, repaint);
    });
}

// ---- mouse -------------------------------------------------------------------------------

void CellMap::mousePressEvent(QMouseEvent* event) {
    event->accept(); // a press on the map never drags the container
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if (!left && !right) return;
    // Sent before the press signal and any cell change.
    if (!(event->modifiers() & Qt::ControlModifier)) emit send_plain_press(row_);
    if (left) leftHeld_ = true;
    if (right) rightHeld_ = true;
    const QPoint pos = event->pos();
    emit send_mouse_press(pos, row_);
    // A selection starts only from a press inside the map.
    if (left && dragMode_ == DragMode::Selection) {
        corner_ = cornerTo_ = pos;
        selecting_ = rect().contains(pos);
        dragged_ = false;
    }
    lastPos_ = toPicture(pos);
    // The pressed cell starts the stroke, so dragging on from it does not change it a second time.
    const int k = cellHit(cellLayout(), lastPos_.x(), lastPos_.y());
    stroked_.clear();
    if (k >= 0) stroked_ << k;
    // Every press changes the cell under it, whatever the drag mode; the right button blanks it.
    keyboard_key_select(pos.x(), pos.y(), left);
}

void CellMap::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPoint pos = event->pos();
    if (dragMode_ == DragMode::Selection) {
        if (!leftHeld_ || !selecting_) return;
        // The far corner is clamped into the map, so the rectangle never leaves it.
        cornerTo_ = QPoint(qBound(0, pos.x(), width() - 1), qBound(0, pos.y(), height() - 1));
        dragged_ = true;
        // band_ is always created as a SelectionBand in the constructor.
        static_cast<SelectionBand*>(band_)->show(selection());
        return;
    }
    // Only the cells newly crossed since the last move change; when both buttons are held, the
    // left one wins and paints.
    if (dragMode_ != DragMode::Stroke || (!leftHeld_ && !rightHeld_)) return;
    const QPoint to = toPicture(pos);
    QVector<int> crossed;
    for (int k : cellsAlong(cellLayout(), lastPos_, to))
        if (!stroked_.contains(k)) crossed << k;
    lastPos_ = to;
    if (crossed.isEmpty()) return;
    stroked_ += crossed;
    changeCells(crossed, leftHeld_);
}

void CellMap::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        if (selecting_ && dragged_) {
            band_->hide();
            // The corners are turned into picture coordinates before the cells in the rectangle
            // take the brush.
            changeCells(cellsInSelection(cellLayout(), toPicture(corner_), toPicture(cornerTo_)), true);
        }
        selecting_ = dragged_ = false;
        leftHeld_ = false;
    }
    if (event->button() == Qt::RightButton) rightHeld_ = false;
    // A stroke ends only when no button is held any more.
    if (!leftHeld_ && !rightHeld_) stroked_.clear();
    update();
}

// ---- painting ----------------------------------------------------------------------------

void CellMap::paintEvent(QPaintEvent*) {
    relayout();
    // A layout without a picture draws nothing here; the cells are child widgets and still paint.
    if (!layout_.picturePath) return;
    // The picture is rescaled only when its target size changes, or when the last load gave
    // nothing.
    if (pictureFor_ != layout_.picture || picture_.isNull()) {
        pictureFor_ = layout_.picture;
        const QImage& source = sourcePicture(layout_.picturePath);
        picture_ = source.isNull() ? QPixmap()
                                   : QPixmap::fromImage(source.scaled(layout_.picture, Qt::IgnoreAspectRatio,
                                                                      Qt::SmoothTransformation));
    }
    QPainter p(this);
    if (!picture_.isNull()) p.drawPixmap(offset_, picture_);
}

// ---- the named maps ----------------------------------------------------------------------

Fin360::Fin360(int code, QWidget* parent) : CellMap(code, 5, parent) {
    setDragMode(DragMode::Stroke);
}

Square_36::Square_36(QWidget* parent) : CellMap(6, 5, parent) {
    setDragMode(DragMode::Selection);
}

AquaMem::AquaMem(QWidget* parent) : CellMap(15, 5, parent) {
    setDragMode(DragMode::Selection);
}

BrawnmemRGB::BrawnmemRGB(int leds, QWidget* parent) : CellMap(DEVICE_MEMORY, leds, parent) {
    // With no drag mode, only presses change cells.
    setDragMode(DragMode::None);
}

keyboard_tier20_view::keyboard_tier20_view(QWidget* parent) : CellMap(DEVICE_KEYBOARD, 5, parent) {
    setDragMode(DragMode::Selection);
}

// Every case but None builds a map, so the object name is always set on a real map.
CellMap* createCellMap(int code, int memoryLeds, QWidget* parent, const LedGrid& grid) {
    CellMap* map = nullptr;
    const char* name = nullptr;
    switch (cellKind(code)) {
    case CellKind::Strip:
        map = new Fin360(code, parent);
        name = "Fin360Plus";
        break;
    case CellKind::Square:
        map = new Square_36(parent);
        name = "Square_36";
        break;
    case CellKind::AquaMem:
        map = new AquaMem(parent);
        name = "Aqua_Mem";
        break;
    case CellKind::Memory:
        map = new BrawnmemRGB(memoryLeds, parent);
        name = "BrawnMem";
        break;
    case CellKind::Keyboard:
        map = new keyboard_tier20_view(parent);
        name = "t20_view";
        break;
    case CellKind::NetworkStrip:
        map = new CellMap(code, memoryLeds, parent, grid);
        // The name depends on whether the grid was kept in the constructor.
        name = map->onGrid() ? "NetworkGrid" : "NetworkStrip";
        break;
    case CellKind::None:
        return nullptr;
    }
    map->setObjectName(QLatin1String(name));
    return map;
}

} // namespace lw
