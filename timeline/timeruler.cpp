/*
 * Draws a time ruler with numbered labels one second apart, tick marks beneath them and a small
 * red marker at the line position. Left-button presses, drags and releases are only forwarded as
 * signals, the marker jumping to a press at once. The wheel doubles or halves both ticks per
 * second and pixels per second within their limits, then re-places the labels and may report the
 * new zoom.
 */
#include "timeline/timeruler.h"

#include "core/lightproject.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

Time::Time(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < LABELS; ++i) {
        QLabel* l = new QLabel(QString::number(i), this);
        l->setObjectName(QStringLiteral("lblvalue"));
        l->setStyleSheet(QStringLiteral("QLabel#lblvalue {background-color:rgba(10,10,10,255);color:rgb(200,200,200)}"));
        l->setFont(QFont(QStringLiteral("Arial"), 8));
        l->setAlignment(Qt::AlignCenter);
        l->resize(28, 15);
        labels_[i] = l;
    }
    marker_ = new QWidget(this);
    marker_->setStyleSheet(QStringLiteral("background-color:red"));
    marker_->resize(12, 6);
    placeLabels();
    receive_pos(linePos_);
}

void Time::placeLabels() {
    for (int i = 0; i < LABELS; ++i)
        labels_[i]->move(-7 + i * secondWidth_, 0);
    // The ruler is as wide as the strip at the zoom secondWidth_ / 50, plus 30 pixels.
    resize(lw::stripEnd(secondWidth_ / 50) + 30, 30);
    update();
}

void Time::receive_pos(int x) {
    linePos_ = x;
    // The marker is 12 pixels wide, so moving it 6 left centres it on x.
    marker_->move(linePos_ - 6, 24);
    update();
}

void Time::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(10, 10, 10));
    p.setPen(QColor(150, 150, 150));
    // tickScale ticks per second under the labels.
    const double step = double(secondWidth_) / tickScale_;
    // 60 * tickScale_ + 1 ticks cover sixty seconds; each tickScale_-th tick, under a label,
    // starts higher and so is longer.
    for (int i = 0; i <= 60 * tickScale_; ++i) {
        const int x = lw::TIMELINE_ORIGIN_X + int(i * step);
        p.drawLine(x, i % tickScale_ == 0 ? 16 : 22, x, 29);
    }
}

void Time::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    marker_->move(event->pos().x() - 6, 24);
    emit send_mouse_press(event->pos());
}

void Time::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    emit send_mouse_move(event->pos());
}

void Time::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit send_mouse_release();
}

void Time::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    if (dy == 0) return;
    const bool in = dy > 0;
    if (in) {
        tickScale_ = std::min(tickScale_ * 2, MAX_TICK_SCALE);
        secondWidth_ = std::min(secondWidth_ * 2, MAX_SECOND_WIDTH);
    } else {
        tickScale_ = std::max(tickScale_ / 2, MIN_TICK_SCALE);
        secondWidth_ = std::max(secondWidth_ / 2, MIN_SECOND_WIDTH);
    }
    placeLabels();
    // The change is reported only while zoomLevel_ stays within its limits; the zoom sent is
    // secondWidth_ / 50, so 100 pixels per second gives 2.
    if (in && zoomLevel_ < MAX_ZOOM_LEVEL) {
        ++zoomLevel_;
        emit send_change_size(1, secondWidth_ / 50);
    } else if (!in && zoomLevel_ > MIN_ZOOM_LEVEL) {
        --zoomLevel_;
        emit send_change_size(0, secondWidth_ / 50);
    }
    event->accept();
}
