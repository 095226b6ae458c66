#include "timeline/colorblock.h"

#include <algorithm>
#include <cmath>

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

constexpr int GRADIENT_TOP = 2, GRADIENT_BOTTOM = 20; // the gradient's line in block coordinates
const QRgb OUTLINE_EDITING = qRgb(255, 255, 255);
const QRgb OUTLINE = qRgb(120, 120, 120);

int mix(int a, int b, double t) { return int(a + (b - a) * t + 0.5); }
} // namespace

bool ColorBlock::gradientFor(int deviceType, int* stops, double* spacing) {
    const GradientRow g = gradientRow(deviceType);
    *stops = g.stops;
    *spacing = g.spacing;
    return g.stops > 0;
}

QLinearGradient ColorBlock::gradient(int deviceType, const uint32_t* rgb) {
    QLinearGradient g(0, GRADIENT_TOP, 0, GRADIENT_BOTTOM);
    int stops = 0;
    double spacing = 0;
    if (!gradientFor(deviceType, &stops, &spacing)) return g;
    for (int k = 0; k < stops; ++k)
        g.setColorAt((k + 1) * spacing, QColor(lw::rgbRed(rgb[k]), lw::rgbGreen(rgb[k]), lw::rgbBlue(rgb[k])));
    return g;
}

void ColorBlock::paint(QImage& strip, int originX, const uint32_t* rgb) const {
    int stops = 0;
    double spacing = 0;
    if (!gradientFor(deviceType, &stops, &spacing) || width <= 0) return;
    // Outline from (1, 1) to (width - 1, 21) in block coordinates, the fill inside it; a
    // block narrower than 4 pixels is all outline.
    const int left = x + 1, right = std::max(left, x + width - 1);
    // The colour of each line of the fill, sampled at the middle of the line as the
    // gradient runs (padded with the end stops beyond them).
    QRgb line[HEIGHT] = {};
    if (right - left >= 2) {
        for (int y = 2; y < HEIGHT - 1; ++y) {
            const double t =
                std::clamp((y + 0.5 - GRADIENT_TOP) / double(GRADIENT_BOTTOM - GRADIENT_TOP), 0.0, 1.0);
            // Stop k lies at (k + 1) * spacing: k stops lie before t.
            const int k = std::clamp(int(std::ceil(t / spacing)) - 1, 0, stops);
            uint32_t c;
            if (k == 0) {
                c = rgb[0];
            } else if (k >= stops) {
                c = rgb[stops - 1];
            } else {
                const double f = (t - k * spacing) / spacing;
                const uint32_t c0 = rgb[k - 1], c1 = rgb[k];
                c = lw::packRgb(mix(lw::rgbRed(c0), lw::rgbRed(c1), f), mix(lw::rgbGreen(c0), lw::rgbGreen(c1), f),
                                mix(lw::rgbBlue(c0), lw::rgbBlue(c1), f));
            }
            line[y] = qRgb(lw::rgbRed(c), lw::rgbGreen(c), lw::rgbBlue(c));
        }
    }
    const QRgb pen = editing ? OUTLINE_EDITING : OUTLINE;
    const int from = std::max(left, originX), to = std::min(right, originX + strip.width() - 1);
    if (from > to) return;
    for (int y = 1; y <= HEIGHT - 1 && y < strip.height(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(strip.scanLine(y)) - originX;
        const bool edge = y == 1 || y == HEIGHT - 1;
        for (int px = from; px <= to; ++px)
            out[px] = edge || px == left || px == right ? pen : line[y];
    }
}
