/*
 * Validates a network controller's LED grid and converts it to and from the space-separated
 * settings text. checkLedGrid tests the size limits first, then the cell count, then each cell's
 * range and uniqueness, and reports the first failure. parseLedGrid only checks that every word is
 * an integer, so a parsed grid still needs checkLedGrid.
 */
#include "core/ledgrid.h"

#include "core/lightproject.h"

#include <QStringList>

namespace lw {

bool checkLedGrid(const LedGrid& g, int leds, QString* why) {
    if (g.width < 1 || g.height < 1 || g.width > LED_GRID_MAX_WIDTH || g.height > LED_GRID_MAX_HEIGHT) {
        *why = QStringLiteral("a grid of %1 × %2 cells (at most %3 × %4)")
                   .arg(g.width)
                   .arg(g.height)
                   .arg(LED_GRID_MAX_WIDTH)
                   .arg(LED_GRID_MAX_HEIGHT);
        return false;
    }
    // Checked before the loop, so cells[i] exists for every i below leds.
    if (g.cells.size() != leds) {
        *why = QStringLiteral("%1 cells for %2 LEDs").arg(g.cells.size()).arg(leds);
        return false;
    }
    const int size = g.width * g.height;
    // One flag per grid cell, at most 90 × 24 = 2160 of them after the size check.
    QVector<bool> taken(size, false);
    for (int i = 0; i < leds; ++i) {
        const int c = g.cells[i];
        if (c < 0 || c >= size) {
            *why = QStringLiteral("LED %1 at cell %2, outside the grid").arg(i).arg(c);
            return false;
        }
        if (taken[c]) {
            *why = QStringLiteral("LED %1 at cell %2, which another LED has").arg(i).arg(c);
            return false;
        }
        taken[c] = true;
    }
    return true;
}

QString ledGridText(const LedGrid& g) {
    QStringList parts{QString::number(g.width), QString::number(g.height)};
    for (int c : g.cells)
        parts << QString::number(c);
    return parts.join(QLatin1Char(' '));
}

bool parseLedGrid(const QString& text, LedGrid* g) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Fewer than two numbers has no size, and more than MAX_LEDS cells cannot fit a row.
    if (parts.size() < 2 || parts.size() > 2 + MAX_LEDS) return false;
    QVector<int> numbers;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok) return false;
        numbers << v;
    }
    g->width = numbers[0];
    g->height = numbers[1];
    g->cells = numbers.mid(2);
    return true;
}

} // namespace lw
