#include "layout/taichi.h"

#include "core/appglobals.h"
#include "core/devicecatalog.h"
#include "core/lightproject.h"
#include "core/previewbuffer.h"

#include <QDebug>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace lw {

namespace {

const QColor kOutline(100, 100, 100); // sector and picture outlines
const QColor kGap(22, 22, 22);        // between the rings
const QColor kHubDisc(45, 45, 45);    // behind the hub pictures

const char* const kBlade = "Images/Orbix_b.png";
const char* const kLogo = "Images/VKLOGO.png";
const char* const kB5 = "Images/b5_b.png";
const char* const kB6 = "Images/b6_b.png";
const char* const kDaz = "Images/DAZ Aredude.png";

// The pictures as read from Images/ beside the executable, once per run (GUI thread).
const QImage& sourcePicture(const char* path) {
    static QHash<QString, QImage> loaded;
    const QString key = QString::fromLatin1(path);
    auto it = loaded.find(key);
    if (it == loaded.end()) {
        QImage image(imagePath(key));
        if (image.isNull()) qDebug() << "RingMap: no picture" << imagePath(key);
        it = loaded.insert(key, image);
    }
    return it.value();
}

int validCount(RingKind kind, int ledCount) {
    const int n = ringLedCount(kind, ledCount);
    if (n < 1 || n > MAX_LEDS) {
        qWarning() << "RingMap: an LED count of" << n << "is not a ring; the map has no LEDs";
        return 0;
    }
    return n;
}

} // namespace

RingMap::RingMap(RingKind kind, int ledCount, double ratio, int size, QWidget* parent)
    : QWidget(parent), kind_(kind), count_(validCount(kind, ledCount)), ratio_(ratio), size_(size) {
    rebuildLayout();
    colours_.assign(size_t(MAX_ROWS) * size_t(layout_.ledCount), Rgb());
    brushes_.assign(MAX_ROWS, Rgb());
    hub_ = ringHubGeometry(kind, size_);
    resize(size_ + 10, size_ + 10);
}

void RingMap::rebuildLayout() {
    layout_ = lw::ringLayout(kind_, count_, ratio_, deviceType_);
}

bool RingMap::validRow(int row, const char* what) const {
    if (row >= 0 && row < MAX_ROWS) return true;
    qWarning() << "RingMap:" << what << "row" << row << "is not a device row";
    return false;
}

void RingMap::set_device_info(int deviceType, int box, int port, int family, int row) {
    deviceType_ = deviceType;
    box_ = box;
    port_ = port;
    family_ = family;
    if (validRow(row, "set_device_info")) row_ = row;
    rebuildLayout(); // the DX water block's ring is turned
    update();
}

void RingMap::change_size(int size) {
    if (size < 2) {
        qWarning() << "RingMap: size" << size << "refused";
        return;
    }
    size_ = size;
    hub_ = ringHubGeometry(layout_.kind, size_);
    penWidth_ = 3;
    pictures_.clear();
    resize(size_ + 10, size_ + 10);
    update();
}

QColor RingMap::ledColor(int row, int i) const {
    if (row < 0 || row >= MAX_ROWS || i < 0 || i >= layout_.ledCount) return QColor(0, 0, 0);
    const Rgb& c = led(row, i);
    return QColor(c.r, c.g, c.b);
}

QColor RingMap::brushColor() const {
    const Rgb& c = brushes_[size_t(row_)];
    return QColor(c.r, c.g, c.b);
}

void RingMap::blankRow(int row) {
    for (int i = 0; i < layout_.ledCount; ++i)
        led(row, i) = Rgb();
}

// ---- slots ---------------------------------------------------------------------------

void RingMap::setRGB(int r, int g, int b) {
    brushes_[size_t(row_)] = Rgb{r, g, b};
    update();
}

void RingMap::set_rgb_map(int) {
    update();
}

void RingMap::save_map() {
    blankRow(row_);
    update();
}

void RingMap::save_editmap(int, int row) {
    if (!validRow(row, "save_editmap")) return;
    blankRow(row);
    update();
}

void RingMap::set_fan_color(int blockId, int row) {
    if (row != row_) return;
    blockId_ = blockId;
    update();
}

void RingMap::set_black_color(int row) {
    if (row != row_) return;
    blankRow(row_);
    update();
}

void RingMap::receive_id(int blockId, int) {
    blockId_ = blockId;
}

void RingMap::receive_fan_Num(int row) {
    if (validRow(row, "receive_fan_Num")) row_ = row;
}

// ---- operations called by the container ----------------------------------------------

void RingMap::set_led_rgb(int red, int green, int blue, int i, int row) {
    if (row != row_ || i < 0 || i >= layout_.ledCount) return;
    led(row_, i) = Rgb{red, green, blue};
    if (i == layout_.ledCount - 1) updateLeds();
}

bool RingMap::showPreview(int row, const uint32_t* rgb, int count, bool repaint) {
    if (row != row_) return false;
    Rgb* shown = colours_.data() + size_t(row_) * size_t(layout_.ledCount);
    const bool changed = takePreviewColours(shown, rgb, std::min(count, layout_.ledCount), [](int) {});
    if (changed && repaint) updateLeds();
    return changed;
}

void RingMap::set_all_led() {
    const Rgb brush = brushes_[size_t(row_)];
    if (layout_.ledCount == 0) return;
    // The first sendnewblock may open a new block, which blanks the row (save_editmap):
    // the colours are stored after it.
    emit sendnewblock(brush.r, brush.g, brush.b, 0, deviceType_);
    for (int i = 0; i < layout_.ledCount; ++i)
        led(row_, i) = brush;
    for (int i = 0; i < layout_.ledCount; ++i) {
        const Rgb c = led(row_, i);
        if (i > 0) emit sendnewblock(c.r, c.g, c.b, i, deviceType_);
        emit send_comput_rgb(c.r, c.g, c.b, i, blockId_, box_, port_, row_, family_);
    }
    LightProject::instance().edit_pending = true;
    update();
}

void RingMap::emitEveryLed(bool newblockToo) {
    for (int i = 0; i < layout_.ledCount; ++i) {
        // Read the colour afresh: a receiver may change the block id in between.
        const Rgb c = led(row_, i);
        if (newblockToo) emit sendnewblock(c.r, c.g, c.b, i, deviceType_);
        emit send_comput_rgb(c.r, c.g, c.b, i, blockId_, box_, port_, row_, family_);
    }
}

void RingMap::changeLed(int k, bool paint, bool everyLedNewblock) {
    const Rgb c = paint ? brushes_[size_t(row_)] : Rgb();
    // sendnewblock may open a new block, which blanks the row (save_editmap): LED k is
    // stored after it, so the new block holds this LED and black.
    emit sendnewblock(c.r, c.g, c.b, k, deviceType_);
    led(row_, k) = c;
    emitEveryLed(everyLedNewblock);
}

// ---- mouse ---------------------------------------------------------------------------

void RingMap::mousePressEvent(QMouseEvent* event) {
    event->accept(); // a press on the map never drags the container
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if ((left || right) && !(event->modifiers() & Qt::ControlModifier)) emit send_plain_press(row_);
    if (left || right) {
        if (left)
            leftHeld_ = true;
        else
            rightHeld_ = true;
        pressPos_ = event->pos();
        emit send_mouse_press(pressPos_, row_);
        const int k = ringHit(layout_, pressPos_.x(), pressPos_.y(), size_);
        if (k >= 0) changeLed(k, left, true);
    }
    LightProject::instance().edit_pending = true;
    update();
}

void RingMap::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (leftHeld_ || rightHeld_) {
        const int k = ringHit(layout_, event->pos().x(), event->pos().y(), size_);
        if (k >= 0) changeLed(k, leftHeld_, false);
    }
    update();
}

void RingMap::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Each button clears its own flag, so a later drag with another button neither paints
    // nor blanks by a flag left over from an earlier press.
    if (event->button() == Qt::LeftButton) leftHeld_ = false;
    if (event->button() == Qt::RightButton) rightHeld_ = false;
}

// ---- painting ------------------------------------------------------------------------

QPixmap RingMap::picture(const char* path, int d) {
    for (const CachedPicture& c : pictures_)
        if (c.path == path && c.size == d) return c.pixmap;
    const QImage& source = sourcePicture(path);
    QPixmap pixmap;
    if (!source.isNull() && d > 0)
        pixmap = QPixmap::fromImage(source.scaled(d, d, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pictures_.push_back({path, d, pixmap});
    return pixmap;
}

void RingMap::drawRingedPicture(QPainter& p, const char* path, int offset, int d) {
    const QPixmap pixmap = picture(path, d);
    if (!pixmap.isNull()) p.drawPixmap(offset, offset, pixmap);
    p.setPen(QPen(kOutline, penWidth_));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(offset, offset, d, d));
}

// The drawing of the map's shapes and pictures with the given LED colours.
void RingMap::paintLeds(QPainter& p, const std::vector<QColor>& colours) {
    p.setRenderHint(QPainter::Antialiasing);
    const double h = size_ / 2;
    const QPointF centre(h, h);
    const QPen sectorPen(kOutline, penWidth_);
    for (int bi = 0; bi < layout_.bands.size(); ++bi) {
        const RingBand& band = layout_.bands.at(bi);
        // The outer ring fills the drawing square inside the margin.
        const double outer = bi == 0 ? (size_ - 2 * margin_) / 2.0 : band.rMax * h;
        const QRectF square(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
        p.setPen(sectorPen);
        for (int k = 0; k < band.count; ++k) {
            const int i = band.firstLed + k;
            const RingSector s = ringSector(layout_, i);
            p.setBrush(size_t(i) < colours.size() ? colours[size_t(i)] : QColor(0, 0, 0));
            p.drawPie(square, s.qtStart() * 16, s.width * 16);
        }
        // The disc that covers the centre up to the next ring inwards.
        const double inner = band.rMin * h;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(kGap);
        p.drawEllipse(centre, inner, inner);
        if (bi == 0) {
            p.save();
            QPainterPath clip;
            clip.addEllipse(centre, inner, inner);
            p.setClipPath(clip);
            paintBackdrop(p);
            p.restore();
        }
    }
    p.save();
    QPainterPath hubClip;
    const double hubR = layout_.hubRadius() * h;
    hubClip.addEllipse(centre, hubR, hubR);
    p.setClipPath(hubClip);
    paintHub(p);
    p.restore();
}

QImage RingMap::drawDirect(const std::vector<QColor>& colours) {
    const qreal dpr = devicePixelRatioF();
    QImage image(QSize(qRound(width() * dpr), qRound(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintLeds(p, colours);
    return image;
}

// Everything drawn on a map is opaque paint laid over what lies below it, so each pixel of
// the drawing is its value with every LED black plus, for each LED, a fixed share of that
// LED's colour. The cache holds the black drawing and the shares, measured by drawing each
// LED white alone; a paint then composes the pixels without drawing a shape. Most pixels
// of an LED are its colour alone (one full share over opaque black): those are kept as runs
// of pixels and filled, and only the rest (edges, pictures under the light) are summed.
struct RingMap::PaintCache {
    PaintKey key;
    QImage base; // every LED black
    struct Share {
        quint32 pixel;
        quint16 led;
        quint16 weight; // 1..255: the LED's colour times weight / 255 adds to the pixel
    };
    std::vector<Share> shares; // by LED, then by pixel; the pixels of `runs` left out
    struct Run {
        quint32 pixel, length;
        int led;
    };
    std::vector<Run> runs; // pixels that show one LED's colour as it is
    QRect ledBounds;           // in the map's coordinates: every pixel an LED's colour reaches
    QImage composed;           // the picture of the map being painted
};

bool RingMap::PaintKey::operator<(const PaintKey& o) const {
    return std::tie(kind, count, size, width, height, penWidth, deviceType, ratio, dpr) <
           std::tie(o.kind, o.count, o.size, o.width, o.height, o.penWidth, o.deviceType, o.ratio, o.dpr);
}

std::shared_ptr<RingMap::PaintCache> RingMap::paintCache() {
    const PaintKey key{layout_.kind, count_,       size_, width(), height(), penWidth_, deviceType_,
                       ratio_,       devicePixelRatioF()};
    auto same = [&](const PaintKey& k) { return !(k < key) && !(key < k); };
    if (paintCache_ && same(paintCache_->key)) return paintCache_;
    // Maps of the same geometry share one cache while any of them holds it.
    static std::map<PaintKey, std::weak_ptr<PaintCache>> shared;
    for (auto it = shared.begin(); it != shared.end();)
        it = it->second.expired() ? shared.erase(it) : std::next(it);
    if (auto found = shared.find(key); found != shared.end()) return paintCache_ = found->second.lock();

    auto cache = std::make_shared<PaintCache>();
    cache->key = key;
    std::vector<QColor> colours(size_t(layout_.ledCount), QColor(0, 0, 0));
    cache->base = drawDirect(colours);
    const int pixels = cache->base.width() * cache->base.height();
    const auto* base = reinterpret_cast<const QRgb*>(cache->base.constBits());
    for (int i = 0; i < layout_.ledCount; ++i) {
        colours[size_t(i)] = QColor(255, 255, 255);
        const QImage lit = drawDirect(colours);
        colours[size_t(i)] = QColor(0, 0, 0);
        const auto* px = reinterpret_cast<const QRgb*>(lit.constBits());
        for (int n = 0; n < pixels; ++n) {
            const int d = qGreen(px[n]) - qGreen(base[n]);
            if (d > 0) cache->shares.push_back({quint32(n), quint16(i), quint16(d)});
        }
    }
    // Pixels that only one LED reaches, fully, over opaque black, show that LED's colour.
    std::vector<quint8> reached(size_t(pixels), 0);
    for (const PaintCache::Share& s : cache->shares)
        reached[s.pixel] = quint8(std::min(2, reached[s.pixel] + 1));
    std::vector<PaintCache::Share> mixed;
    for (const PaintCache::Share& s : cache->shares) {
        if (reached[s.pixel] != 1 || s.weight != 255 || base[s.pixel] != qRgba(0, 0, 0, 255)) {
            mixed.push_back(s);
            continue;
        }
        std::vector<PaintCache::Run>& runs = cache->runs;
        if (!runs.empty() && runs.back().led == s.led && runs.back().pixel + runs.back().length == s.pixel)
            ++runs.back().length;
        else
            runs.push_back({s.pixel, 1, s.led});
    }
    // Where the LEDs lie, widened to whole pixels of the widget. A change of LED colours repaints
    // only this square: it stands inside the round container's mask, so the repaint stays one
    // plain rectangle and Qt does not cut every region it handles along the container's ellipse.
    const int w = cache->base.width();
    int left = w, top = cache->base.height(), right = -1, bottom = -1;
    for (const PaintCache::Share& s : cache->shares) {
        const int x = int(s.pixel % quint32(w)), y = int(s.pixel / quint32(w));
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (right >= 0) {
        const qreal dpr = cache->base.devicePixelRatio();
        cache->ledBounds = QRect(QPoint(int(std::floor(left / dpr)), int(std::floor(top / dpr))),
                                 QPoint(int(std::ceil((right + 1) / dpr)) - 1, int(std::ceil((bottom + 1) / dpr)) - 1));
    }
    cache->shares = std::move(mixed);
    cache->shares.shrink_to_fit();
    cache->runs.shrink_to_fit();
    cache->composed = cache->base.copy();
    shared[key] = cache;
    return paintCache_ = cache;
}

void RingMap::updateLeds() {
    const QRect leds = paintCache()->ledBounds;
    if (!leds.isEmpty()) update(leds);
}

void RingMap::paintEvent(QPaintEvent*) {
    const std::shared_ptr<PaintCache> cache = paintCache();
    // The LED colours as drawn (a colour out of range draws black, as a QColor of it does).
    std::array<QRgb, MAX_LEDS> colour;
    for (int i = 0; i < layout_.ledCount; ++i)
        colour[size_t(i)] = ledColor(i).rgb();
    QImage& out = cache->composed;
    auto* px = reinterpret_cast<QRgb*>(out.bits());
    // Only the pixels of the shares and runs ever differ from the black drawing: the summed
    // ones start again from it, the runs are filled over.
    const auto* base = reinterpret_cast<const QRgb*>(cache->base.constBits());
    for (const PaintCache::Share& s : cache->shares)
        px[s.pixel] = base[s.pixel];
    for (const PaintCache::Share& s : cache->shares) {
        const QRgb c = colour[s.led];
        QRgb& p = px[s.pixel];
        const int a = qAlpha(p);
        const int w = s.weight;
        const int r = std::min(a, qRed(p) + (w * qRed(c) + 127) / 255);
        const int g = std::min(a, qGreen(p) + (w * qGreen(c) + 127) / 255);
        const int b = std::min(a, qBlue(p) + (w * qBlue(c) + 127) / 255);
        p = qRgba(r, g, b, a);
    }
    for (const PaintCache::Run& run : cache->runs)
        std::fill_n(px + run.pixel, run.length, colour[size_t(run.led)]);
    QPainter p(this);
    p.drawImage(0, 0, out);
}

void RingMap::paintBackdrop(QPainter& p) {
    // The fan blades show through the gaps between the rings.
    const QPixmap blade = picture(kBlade, hub_.bladeSize);
    if (!blade.isNull()) {
        p.setOpacity(0.6);
        p.drawPixmap(hub_.bladeOffset, hub_.bladeOffset, blade);
        p.setOpacity(1.0);
    }
}

void RingMap::paintHub(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kHubDisc);
    p.drawEllipse(QRect(hub_.discOffset, hub_.discOffset, hub_.discSize, hub_.discSize));
    drawRingedPicture(p, kLogo, hub_.logoOffset, hub_.logoSize);
}

// ---- the five classes ----------------------------------------------------------------

TaiChi::TaiChi(int ledCount, double ratio, int size, QWidget* parent)
    : RingMap(RingKind::TaiChi, ledCount, ratio, size, parent) {}

void TaiChi::paintBackdrop(QPainter&) {} // one ring: everything inside it is the hub

void TaiChi::paintHub(QPainter& p) {
    const RingHubGeometry& g = hub();
    const int type = deviceType();
    if (type < 4) {
        p.setPen(Qt::NoPen);
        p.setBrush(kHubDisc);
        p.drawEllipse(QRect(g.discOffset, g.discOffset, g.discSize, g.discSize));
        drawRingedPicture(p, kBlade, g.bladeOffset, g.bladeSize);
        drawRingedPicture(p, kLogo, g.logoOffset, g.logoSize);
    }
    const char* cover = nullptr;
    switch (type) {
    case 2:
    case 8:
        cover = kLogo;
        break;
    case 9:
    case 12:
        cover = kB5;
        break;
    case 13:
        cover = kB6;
        break;
    case 14:
        cover = kDaz;
        break;
    default:
        break;
    }
    if (cover) drawRingedPicture(p, cover, g.bladeOffset, g.bladeSize);
}

TaiChi_18::TaiChi_18(int ledCount, double ratio, int size, QWidget* parent)
    : RingMap(RingKind::TaiChi_18, ledCount, ratio, size, parent) {}

TaiChi_30::TaiChi_30(int ledCount, double ratio, int size, QWidget* parent)
    : RingMap(RingKind::TaiChi_30, ledCount, ratio, size, parent) {}

TaiChi_54::TaiChi_54(int ledCount, double ratio, int size, QWidget* parent)
    : RingMap(RingKind::TaiChi_54, ledCount, ratio, size, parent) {}

TaiChi_Trio20::TaiChi_Trio20(int ledCount, double ratio, int size, QWidget* parent)
    : RingMap(RingKind::TaiChi_Trio20, ledCount, ratio, size, parent) {}

RingMap* createRingMap(int deviceType, int size, QWidget* parent) {
    const DeviceInfo* d = deviceInfo(deviceType);
    if (!d) return nullptr;
    switch (d->map) {
    case MapClass::TaiChi:
        return new TaiChi(d->leds, d->ringRatio, size, parent);
    case MapClass::TaiChi_18:
        return new TaiChi_18(d->leds, d->ringRatio, size, parent);
    case MapClass::TaiChi_30:
        return new TaiChi_30(d->leds, d->ringRatio, size, parent);
    case MapClass::TaiChi_54:
        return new TaiChi_54(d->leds, d->ringRatio, size, parent);
    case MapClass::TaiChi_Trio20:
        return new TaiChi_Trio20(d->leds, d->ringRatio, size, parent);
    default:
        return nullptr;
    }
}

} // namespace lw
