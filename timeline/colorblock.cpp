#include "timeline/colorblock.h"

#include "app/appglobals.h"
#include "timeline/timelineeditor.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
struct GradientRow {
    int stops;
    double spacing;
};

// LED stops and their spacing by device type.
GradientRow gradientRow(int type) {
    switch (type) {
    case 1:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
        return {12, 0.083};
    case 2:
    case 14:
        return {6, 0.16};
    case 3:
        return {9, 0.1};
    case 4:
        return {18, 0.05};
    case 5:
        return {30, 0.03};
    case 6:
    case 16:
        return {36, 0.027};
    case 17:
        return {54, 0.018};
    case 18:
    case 19:
        return {24, 0.041};
    case 50:
        return {5, 0.2};
    default:
        return {0, 0.0}; // no device, or a type without a block picture
    }
}
} // namespace

ColorBlock::ColorBlock(int row, int blockId, int deviceType, int zoom, QWidget* parent)
    : QWidget(parent), zoom_(zoom), blockId_(blockId), deviceType_(deviceType), row_(row) {
    setFont(QFont(QStringLiteral("Arial"), lw::dpiScale == 1.0 ? 8 : 10));
    setMouseTracking(true);
    resize(width_, HEIGHT);
}

bool ColorBlock::gradientFor(int deviceType, int* stops, double* spacing) {
    const GradientRow g = gradientRow(deviceType);
    *stops = g.stops;
    *spacing = g.spacing;
    return g.stops > 0;
}

QLinearGradient ColorBlock::gradient() const {
    QLinearGradient g(0, 2, 0, 20);
    int stops = 0;
    double spacing = 0;
    if (!gradientFor(deviceType_, &stops, &spacing)) return g;
    for (int k = 0; k < stops; ++k)
        g.setColorAt((k + 1) * spacing, QColor(red_[k], green_[k], blue_[k], 255));
    return g;
}

void ColorBlock::setLedColour(int led, int red, int green, int blue) {
    if (led < 0 || led >= lw::MAX_LEDS) return;
    red_[led] = red;
    green_[led] = green;
    blue_[led] = blue;
    update();
}

bool ColorBlock::ledLit(int led) const {
    return led >= 0 && led < lw::MAX_LEDS && (red_[led] || green_[led] || blue_[led]);
}

void ColorBlock::setColours(const uint32_t* rgb, int count) {
    for (int k = 0; k < lw::MAX_LEDS; ++k) {
        const uint32_t c = k < count ? rgb[k] : 0;
        red_[k] = lw::rgbRed(c);
        green_[k] = lw::rgbGreen(c);
        blue_[k] = lw::rgbBlue(c);
    }
    update();
}

void ColorBlock::setDeviceType(int type) {
    if (type == deviceType_) return;
    deviceType_ = type;
    update();
}

void ColorBlock::setBlockWidth(int width) {
    width_ = width;
    resize(width_, HEIGHT);
}

void ColorBlock::setEditing(bool on) {
    if (on == editing_) return;
    editing_ = on;
    update();
}

bool ColorBlock::onResizeGrip(int x) const {
    return editing_ && width_ >= MIN_RESIZE_WIDTH && x >= width_ - EDGE_PX && x <= width_;
}

void ColorBlock::paintEvent(QPaintEvent*) {
    int stops = 0;
    double spacing = 0;
    if (!gradientFor(deviceType_, &stops, &spacing)) return;
    QPainter p(this);
    p.setPen(QPen(editing_ ? QColor(255, 255, 255) : QColor(120, 120, 120), 1));
    p.setBrush(gradient());
    p.drawRect(1, 1, width_ - 2, 20);
}

void ColorBlock::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (onResizeGrip(event->pos().x())) {
        resizing_ = true;
        return;
    }
    pressPos_ = event->pos();
    dragArmed_ = true;
    moved_ = false;
    emit block_true(blockId_, row_);
}

void ColorBlock::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(onResizeGrip(event->pos().x()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    if (resizing_) {
        width_ = std::max(1, event->pos().x());
        resize(width_, HEIGHT);
        emit send_block_width(width_);
    } else if (dragArmed_ && selected_) {
        // The block's start as it would land, on the two-frame grid.
        const int x = lw::snapToGrid(mapToParent(event->pos()).x() - pressPos_.x(), zoom_);
        if (!moved_ && x == this->x()) return;
        moved_ = true;
        dragX_ = x;
        emit send_framseletctionpos(QPoint(dragX_, y()), row_, 1);
    }
}

void ColorBlock::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragArmed_ = false;
    if (resizing_) {
        resizing_ = false;
        emit send_change_width(); // the undo step, before the new width is applied
        emit send_resize_finished(blockId_, width_);
        emit send_block_time(row_, blockId_);
    } else if (moved_) {
        moved_ = false;
        emit send_framseletctionpos(QPoint(dragX_, y()), row_, 0);
    } else {
        emit send_block_time(row_, blockId_);
    }
}
