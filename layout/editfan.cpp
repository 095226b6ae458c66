/*
 * Holds one device row's LED map inside a framed widget on the layout canvas and relays signals
 * between that map and the rest of the program. create_map builds either a ring map or a cell map,
 * connects it through connectMap and covers it with a transparent Shield. change_small,
 * change_size and set_brawnmemsize then go through placeMap, which sizes the container, centres
 * the map, sets the frame rectangle and the mask. The mouse handlers select, drag and open the
 * container, and dragging is refused while locked_ is set. paintEvent draws only the frame, from
 * an image cached per FrameKey and shared between containers through a static map of weak
 * pointers.
 */
#include "layout/editfan.h"

#include "layout/canvaslayout.h"
#include "core/devicecatalog.h"
#include "layout/cellmap.h"
#include "layout/taichi.h"
#include "core/lightproject.h"

#include <algorithm>

#include <QDebug>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <array>
#include <map>
#include <tuple>

namespace lw {

namespace {

// Edge colour of a selected or highlighted container; every other container gets a black edge.
const QColor kSelectedEdge(180, 0, 0);
// Colours of the second, inner rectangle: kStripInner for the codes isStripCode accepts and
// kCaseInner for the two case-strip types. frameKey stores them too, so each gives its own cache
// entry.
const QColor kStripInner(60, 60, 60);
const QColor kCaseInner(30, 30, 30);
constexpr int kMapOrigin = 30;  // where a new map stands in its container
constexpr int kCellMargin = 6;  // between a cell map and its container's edge
constexpr int kFrameMargin = 3; // between a cell map and its frame

// Lies over the map on the canvas so that presses there select and drag the container; it
// shows nothing, so a repaint of the map below costs it nothing either.
class Shield : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Painting nothing keeps the label see-through, so the map under it stays visible while the
    // label takes its presses.
    void paintEvent(QPaintEvent*) override {}
};

// Device codes that get the extra inner frame line in paintFrame and frameKey.
bool isStripCode(int code) {
    return code == 7 || code == 10 || code == 11;
}

// The container relays the map's signals and feeds its slots; the ring and the cell maps
// offer the same set. A memory module's map takes neither save_map nor save_editmap: a
// block stored or opened elsewhere leaves its cells as they are.
template <class Map> void connectMap(EditFan* fan, Map* map, bool blanksWithTheTimeline) {
    QObject::connect(map, &Map::sendnewblock, fan, &EditFan::sendnewblock);
    QObject::connect(map, &Map::send_fan_Num, fan, &EditFan::send_fan_Num);
    QObject::connect(map, &Map::send_comput_rgb, fan, &EditFan::send_comput_rgb);
    // The map's press position arrives at receive_location, which turns it into canvas coordinates
    // before passing it on.
    QObject::connect(map, &Map::send_mouse_press, fan, &EditFan::receive_location);
    QObject::connect(map, &Map::send_plain_press, fan, &EditFan::send_plain_press);
    // send_id runs the other way: the container's block id reaches the map's receive_id.
    QObject::connect(fan, &EditFan::send_id, map, &Map::receive_id);
    if (!blanksWithTheTimeline) return;
    QObject::connect(fan, &EditFan::save_rgb_map, map, &Map::save_map);
    QObject::connect(fan, &EditFan::save_edit_map, map, &Map::save_editmap);
}

} // namespace

// The translucent background lets the mask and the transparent frame image show the canvas around
// the frame. The Shield is created here but only gets the map's geometry once create_map runs.
EditFan::EditFan(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    resize(100, 100);
    modeview_ = new Shield(this);
    modeview_->setObjectName(QStringLiteral("modeview"));
}

void EditFan::setfanNum(int type, int row) {
    deviceType_ = type;
    fanNum_ = row;
}

void EditFan::set_brawnmem_leds(int leds) {
    // Any count other than 8 becomes 5; for example, 6 gives 5.
    memoryLeds_ = leds == 8 ? 8 : 5;
}

void EditFan::set_network_leds(int leds, const LedGrid& grid) {
    // The count is clamped, not refused: 0 becomes 1 and MAX_LEDS+1 becomes MAX_LEDS. grid_ is
    // read only by create_map, so this call must come before it.
    memoryLeds_ = std::clamp(leds, 1, MAX_LEDS);
    grid_ = grid;
}

// At most one of ring_ and cells_ is set, because create_map refuses a second call. Both are null
// before create_map runs or when it failed.
QWidget* EditFan::map() const {
    if (ring_) return ring_;
    return cells_;
}

void EditFan::create_map(int code, int box, int port, int family, int row) {
    // On a second call the first map is kept and the call only logs.
    if (map()) {
        qWarning() << "EditFan: row" << fanNum_ << "already has its map";
        return;
    }
    const DeviceInfo* info = deviceInfo(code);
    // Codes missing from the catalog or marked MapClass::None leave the container without a map.
    // The identity below is stored only after these checks, so a refused call changes nothing.
    if (!info || info->map == MapClass::None) {
        qWarning() << "EditFan: code" << code << "of row" << row << "has no LED map";
        return;
    }
    deviceType_ = code;
    box_ = box;
    port_ = port;
    family_ = family;
    fanNum_ = row;
    const int fan = CANVAS_FAN_SIZE;
    switch (info->map) {
    case MapClass::TaiChi:
        ring_ = new TaiChi(info->leds, info->ringRatio, fan, this);
        break;
    case MapClass::TaiChi_18:
        ring_ = new TaiChi_18(info->leds, info->ringRatio, fan, this);
        break;
    case MapClass::TaiChi_30:
        ring_ = new TaiChi_30(info->leds, info->ringRatio, fan, this);
        break;
    case MapClass::TaiChi_54:
        ring_ = new TaiChi_54(info->leds, info->ringRatio, fan, this);
        break;
    case MapClass::TaiChi_Trio20:
        ring_ = new TaiChi_Trio20(info->leds, info->ringRatio, fan, this);
        break;
    default: {
        // Every other map class goes to createCellMap with the memory LED count and network grid
        // set earlier. A null result leaves cells_ null and returns before any connection is made.
        cells_ = createCellMap(code, memoryLeds_, this, grid_);
        if (!cells_) {
            qWarning() << "EditFan: code" << code << "of row" << row << "has no LED map";
            return;
        }
        // An invalid size from initialMapSize keeps the map at the size createCellMap gave it.
        const QSize initial = initialMapSize(code, fan, width());
        if (initial.isValid()) cells_->resize(initial);
        break;
    }
    }
    if (ring_) {
        ring_->move(kMapOrigin, kMapOrigin);
        ring_->set_device_info(code, box, port, family, row);
        connectMap(this, ring_, true);
    } else {
        cells_->move(kMapOrigin, kMapOrigin);
        cells_->set_device_info(code, box, port, family, row);
        // Memory modules (DEVICE_MEMORY) pass false, so save_rgb_map and save_edit_map never reach
        // their map.
        connectMap(this, cells_, code != DEVICE_MEMORY);
    }
    // The Shield takes the map's exact rectangle and is raised above it, so presses land on the
    // container and not on the map.
    modeview_->setGeometry(map()->geometry());
    modeview_->raise();
}

bool EditFan::isCaseStrip() const {
    return deviceType_ == DEVICE_VAULTCASE_TOP || deviceType_ == DEVICE_VAULTCASE_BOTTOM;
}

// ---- sizes ---------------------------------------------------------------------------

void EditFan::placeMap(QSize container, QSize mapSize) {
    resize(container);
    if (ring_) {
        // The ring is centred; its frame is the circle one pixel outside it.
        const int s = mapSize.width();
        // Example: a container 100 wide with a map 90 gives off 5, frame (5,5,92,92) and the ring
        // at (6,6), one pixel inside the frame on each side. Only widths are read, so the
        // container is treated as square.
        const int off = (container.width() - s) / 2;
        frame_ = QRect(off, off, s + 2, s + 2);
        ring_->move(off + 1, off + 1);
        ring_->change_size(s);
        // The elliptic mask cuts the square container down to the circle, so presses outside the
        // circle fall through to the canvas.
        setMask(QRegion(rect(), QRegion::Ellipse));
    } else {
        if (cells_) {
            // The map shrinks to keep kCellMargin free on each side but never grows. Example: a
            // 100x40 container with a 120x30 map gives m 88x28, placed at (6,6), with frame
            // (3,3,94,34).
            const QSize m = mapSize.boundedTo(container - QSize(2 * kCellMargin, 2 * kCellMargin));
            // large_ is set by change_small or change_size before they call here, and the cell map
            // learns from it whether it is in the edit view.
            cells_->set_edit_view(large_);
            cells_->setGeometry(
                QRect(QPoint((container.width() - m.width()) / 2, (container.height() - m.height()) / 2), m));
            frame_ = cells_->geometry().adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin);
        } else {
            // Without a cell map, the frame still runs kFrameMargin inside the container's own
            // edge.
            frame_ = rect().adjusted(kFrameMargin, kFrameMargin, -kFrameMargin, -kFrameMargin);
        }
        setMask(QRegion(rect()));
    }
    if (QWidget* m = map()) modeview_->setGeometry(m->geometry());
    // In the edit view the Shield is hidden so presses reach the map; on the canvas it covers the
    // map again.
    modeview_->setVisible(!large_);
    modeview_->raise();
    update();
}

void EditFan::change_small(int type, int size) {
    large_ = false;
    // Memory modules are sized by set_brawnmemsize, which also passes the module's LED count to
    // the size functions.
    if (type == DEVICE_MEMORY) {
        set_brawnmemsize(size);
        return;
    }
    placeMap(smallContainerSize(type, size), smallMapSize(type, size));
}

void EditFan::change_size(int type) {
    large_ = true;
    if (type == DEVICE_MEMORY) {
        // In the edit view a memory module is sized as a base size of 200, using the small-size
        // functions.
        set_brawnmemsize(200);
        return;
    }
    placeMap(editContainerSize(type), editMapSize(type));
}

void EditFan::set_brawnmemsize(int size) {
    placeMap(smallContainerSize(DEVICE_MEMORY, size, memoryLeds_),
             smallMapSize(DEVICE_MEMORY, size, memoryLeds_));
}

// ---- state ---------------------------------------------------------------------------

void EditFan::set_highlighted(bool on) {
    // Skipping an unchanged value saves a repaint. A new value changes the edge colour and so the
    // FrameKey.
    if (highlighted_ == on) return;
    highlighted_ = on;
    update();
}

void EditFan::set_selected(bool on) {
    if (selected_ == on) return;
    selected_ = on;
    update();
}

// ---- slots ---------------------------------------------------------------------------

void EditFan::set_RGB(int r, int g, int b) {
    // Both calls are guarded, so with no map the colour is dropped.
    if (ring_) ring_->setRGB(r, g, b);
    if (cells_) cells_->setRGB(r, g, b);
}

void EditFan::receive_allclicked(int) {
    if (!map()) return;
    // The timeline paints the row it has selected: make sure that is this one.
    emit send_fan_Num(fanNum_);
    if (ring_) ring_->set_all_led();
    if (cells_) cells_->set_allkey();
}

void EditFan::receive_location(QPoint pos, int) {
    // The incoming row argument is ignored; the container announces its own row.
    emit send_fan_Num(fanNum_);
    const QWidget* m = map();
    // pos is in the map's coordinates and is carried through the container into the parent's.
    // Example: a press at (10,10) on a map at (30,30), in a container at (200,50), gives (240,90).
    QPoint p = m ? m->mapTo(this, pos) : pos;
    if (parentWidget()) p = mapToParent(p);
    emit send_m_point(p);
}

void EditFan::choose_block_fancolor() {
    // Without a map nothing is shown, and box_ must lie within 0..MAX_BOXES-1 before readBox is
    // called.
    if (!map() || box_ < 0 || box_ >= MAX_BOXES) return;
    const int block = ring_ ? ring_->blockId() : cells_->blockId();
    const int count = ring_ ? ring_->ledCount() : cells_->ledCount();
    // A zero-initialised buffer of MAX_LEDS packed colours, handed to copyBlock together with the
    // map's LED count.
    std::array<uint32_t, MAX_LEDS> rgb{};
    LightProject::instance().readBox(box_).copyBlock(port_, block, rgb.data(), count);
    // Each LED goes through send_rgb with the container's own row fanNum_ as its row.
    for (int i = 0; i < count; ++i)
        send_rgb(rgbRed(rgb[size_t(i)]), rgbGreen(rgb[size_t(i)]), rgbBlue(rgb[size_t(i)]), i, fanNum_);
}

void EditFan::send_rgb(int red, int green, int blue, int led, int row) {
    if (ring_) ring_->set_led_rgb(red, green, blue, led, row);
    if (cells_) cells_->set_led_rgb(red, green, blue, led, row);
}

void EditFan::showPreview(const uint32_t* rgb, int count, bool onScreen) {
    // Each map repaints what changed itself: the ring as a whole, the cells one by one.
    if (ring_) ring_->showPreview(fanNum_, rgb, count, onScreen);
    if (cells_) cells_->showPreview(fanNum_, rgb, count, onScreen);
}

void EditFan::send_close() {
    emit send_close_view(fanNum_);
}

// ---- mouse ---------------------------------------------------------------------------

void EditFan::mousePressEvent(QMouseEvent* event) {
    // Only the left button acts; other buttons are ignored so they reach the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press with Ctrl held leaves Ctrl mode alone. Without Ctrl, the timeline hears of the press
    // before any other signal.
    if (!(event->modifiers() & Qt::ControlModifier)) emit send_plain_press(fanNum_);
    // The global position and the current pos are the drag's reference points. Moving the widget
    // shifts local coordinates, but not global ones.
    pressGlobal_ = event->globalPos();
    posBeforeDrag_ = pos();
    dragging_ = true;
    // A locked container (in the edit view) still records the press and announces its row. It is
    // not raised, not switched to mode 0 and not lit on its box.
    const bool onCanvas = !locked_;
    if (onCanvas) {
        raise(); // a dragged container passes over the others
        // A press asks for mode 0; a double click asks for mode 1.
        emit change_fan_mode(fanNum_, 0);
    }
    emit send_fan_Num(fanNum_);
    if (onCanvas) emit send_select_cmd(box_, port_, 1);
}

void EditFan::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    emit change_fan_mode(fanNum_, 1);
}

void EditFan::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || locked_) return;
    // Example: pressed at global (500,300) with pos (40,40), the mouse now at (520,310) moves the
    // container to (60,50).
    move(posBeforeDrag_ + event->globalPos() - pressGlobal_);
    // Case strips report every step so the canvas can move the case pair along.
    if (isCaseStrip()) emit send_device_move(fanNum_);
}

void EditFan::mouseReleaseEvent(QMouseEvent* event) {
    // A release of another button, or one without a drag started here, is ignored. The drag flag
    // is cleared even when the container is locked.
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    if (locked_) return;
    // A drop that dropReturns rejects, for this size on this canvas size, sends the container back
    // to where the press found it. A case strip reports that move too.
    if (pos() != posBeforeDrag_ && dropReturns(pos(), size(), canvasSize_)) {
        move(posBeforeDrag_);
        if (isCaseStrip()) emit send_device_move(fanNum_);
    }
    // The position is stored only when the drop changed it, so a plain click or a returned drop
    // emits nothing.
    if (pos() != posBeforeDrag_) emit send_fannum_pos();
}

// ---- painting ------------------------------------------------------------------------

void EditFan::paintFrame(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A 2-pixel pen: the selected edge colour when selected or highlighted, black otherwise.
    p.setPen(QPen(selected_ || highlighted_ ? kSelectedEdge : QColor(Qt::black), 2));
    if (ring_) {
        p.drawEllipse(frame_);
        return;
    }
    p.drawRect(frame_);
    if (isStripCode(deviceType_) || isCaseStrip()) {
        p.setPen(QPen(isCaseStrip() ? kCaseInner : kStripInner, 1));
        // A 1-pixel second rectangle, 2 pixels inside the frame, for strips and case strips.
        p.drawRect(frame_.adjusted(2, 2, -2, -2));
    }
}

QImage EditFan::drawFrame() const {
    // The image is built in device pixels and tagged with the ratio, so the painter works in
    // logical coordinates. At ratio 2, a 100x40 container gives a 200x80 image.
    const qreal dpr = devicePixelRatioF();
    QImage image(QSize(qRound(width() * dpr), qRound(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintFrame(p);
    return image;
}

bool EditFan::FrameKey::operator<(const FrameKey& o) const {
    // QSize and QRect have no ordering, so all fields are compared as one tuple in lexicographic
    // order, which gives std::map the strict weak ordering it needs.
    const auto tie = [](const FrameKey& k) {
        return std::make_tuple(k.size.width(), k.size.height(), k.frame.x(), k.frame.y(), k.frame.width(),
                               k.frame.height(), k.edge, k.inner, k.ring, k.dpr);
    };
    return tie(*this) < tie(o);
}

EditFan::FrameKey EditFan::frameKey() const {
    // inner is 0 for everything except non-ring strips, the same cases in which paintFrame draws
    // an inner line.
    const bool strip = !ring_ && (isStripCode(deviceType_) || isCaseStrip());
    return FrameKey{size(),
                    frame_,
                    (selected_ || highlighted_ ? kSelectedEdge : QColor(Qt::black)).rgba(),
                    strip ? (isCaseStrip() ? kCaseInner : kStripInner).rgba() : QRgb(0),
                    ring_ != nullptr,
                    devicePixelRatioF()};
}

// The picture is drawn once for each size and look and shared by every container that
// looks the same (GUI thread only); a repaint of the map inside then only copies the part
// of it that lies under the map.
const QImage& EditFan::frameImage() {
    const FrameKey key = frameKey();
    // Equality is taken from the ordering: neither key is less than the other.
    const auto same = [&](const FrameKey& k) { return !(k < key) && !(key < k); };
    // Fast path: the container still holds the picture for its present look.
    if (frameImage_ && same(frameKeyOf_)) return *frameImage_;
    static std::map<FrameKey, std::weak_ptr<const QImage>> shared;
    // On each miss, entries whose containers have all moved to another picture or been destroyed
    // are erased, so the map does not keep dead keys.
    for (auto it = shared.begin(); it != shared.end();)
        it = it->second.expired() ? shared.erase(it) : std::next(it);
    frameKeyOf_ = key;
    const auto found = shared.find(key);
    if (found != shared.end()) {
        // lock cannot come back empty here, because expired entries were just erased.
        frameImage_ = found->second.lock();
    } else {
        frameImage_ = std::make_shared<const QImage>(drawFrame());
        // The map holds only a weak reference, so the picture lives as long as some container's
        // frameImage_ holds it.
        shared[key] = frameImage_;
    }
    return *frameImage_;
}

void EditFan::paintEvent(QPaintEvent* event) {
    const QImage& image = frameImage();
    const QRect r = event->rect();
    const qreal dpr = image.devicePixelRatio();
    QPainter p(this);
    // Only the dirty rectangle is copied, with the source scaled by the ratio: r (10,10,20,20) at
    // ratio 2 reads (20,20,40,40) from the image.
    p.drawImage(QRectF(r), image, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
}

} // namespace lw
