/*
 * Each setter stores the peaks, zoom or line position and asks for a repaint, and paintEvent
 * rebuilds only the exposed columns from the current zoom's peak level.
 */
#include "timeline/waveformstrip.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

WaveformStrip::WaveformStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("waveform"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The width is the timeline's extent at this zoom plus 20 pixels. The reserve covers the
    // finest zoom, so lines_ never grows while painting.
    resize(lw::stripEnd(zoom_) + 20, HEIGHT);
    lines_.reserve(lw::stripEnd(lw::PeakTable::FINEST_ZOOM) + 20);
}

void WaveformStrip::setPeaks(lw::PeakTablePtr peaks) {
    peaks_ = std::move(peaks);
    update();
}

void WaveformStrip::setZoom(int zoom) {
    zoom_ = std::clamp(zoom, 1, lw::PeakTable::FINEST_ZOOM);
    resize(lw::stripEnd(zoom_) + 20, HEIGHT);
    update();
}

void WaveformStrip::setLine(int x) {
    if (x == lineX_) return;
    const int old = lineX_;
    lineX_ = x;
    // Only the old and the new one-pixel columns are repainted.
    update(QRect(old, 0, 1, HEIGHT));
    update(QRect(x, 0, 1, HEIGHT));
}

void WaveformStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    p.fillRect(r, QColor(24, 24, 28));
    const int mid = HEIGHT / 2;
    p.setPen(QColor(60, 60, 70));
    p.drawLine(r.left(), mid, r.right(), mid);
    if (peaks_) {
        const std::vector<uint8_t>& level = peaks_->level(zoom_);
        const int first = std::max(r.left(), lw::TIMELINE_ORIGIN_X);
        const int last = std::min(r.right(), lw::TIMELINE_ORIGIN_X + int(level.size()) - 1);
        lines_.resize(0); // keeps its capacity
        for (int x = first; x <= last; ++x) {
            // A peak byte scales to a half-height of 0..mid-1 with rounding: 255 gives 17, 128
            // gives 9, and 0 draws nothing.
            const int h = (int(level[size_t(x - lw::TIMELINE_ORIGIN_X)]) * (mid - 1) + 127) / 255;
            if (h > 0) lines_.append(QLine(x, mid - h, x, mid + h));
        }
        p.setPen(QColor(90, 170, 230));
        p.drawLines(lines_);
    }
    if (lineX_ >= r.left() && lineX_ <= r.right()) {
        p.setPen(Qt::red);
        p.drawLine(lineX_, 0, lineX_, HEIGHT);
    }
}
