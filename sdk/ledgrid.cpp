/*
 * Places a controller's LEDs on a grid for the canvas. mapProblem vets one zone's matrix map, and
 * rowGrid walks the zones from the top: LEDs on a usable map go to their cells, and the rest fill
 * strip lines below. The positions are then flattened into cell indices and passed to
 * checkLedGrid. A row with no usable map, or one that checkLedGrid refuses, yields an empty grid.
 */
#include "sdk/ledgrid.h"

#include <QDebug>
#include <QPoint>

#include <algorithm>
#include <vector>

namespace lw::sdk {

namespace {

// Why zone z's map cannot be used (empty when it can).
QString mapProblem(const Zone& z) {
    // The product is taken in 64 bits so that two 32-bit sizes cannot wrap, and it must equal the
    // cell count exactly: a 2 × 3 map needs 6 cells.
    const uint64_t size = uint64_t(z.matrixHeight) * z.matrixWidth;
    if (size != uint64_t(z.matrix.size()))
        return QStringLiteral("%1 cells for %2 × %3")
            .arg(z.matrix.size())
            .arg(z.matrixHeight)
            .arg(z.matrixWidth);
    if (size > MAX_MATRIX_CELLS || z.matrixWidth > uint32_t(LED_GRID_MAX_WIDTH) ||
        z.matrixHeight > uint32_t(LED_GRID_MAX_HEIGHT))
        return QStringLiteral("%1 × %2 cells, more than %3 × %4")
            .arg(z.matrixHeight)
            .arg(z.matrixWidth)
            .arg(LED_GRID_MAX_HEIGHT)
            .arg(LED_GRID_MAX_WIDTH);
    std::vector<uint32_t> used;
    used.reserve(size_t(size));
    for (uint32_t cell : z.matrix) {
        if (cell == MATRIX_EMPTY) continue;
        if (cell >= z.ledsCount) return QStringLiteral("LED %1 of a zone of %2").arg(cell).arg(z.ledsCount);
        used.push_back(cell);
    }
    // Duplicates are found by sorting the named LEDs and looking for equal neighbours: cells
    // naming 4, 1, 4 sort to 1, 4, 4 and report LED 4.
    std::sort(used.begin(), used.end());
    const auto twice = std::adjacent_find(used.begin(), used.end());
    if (twice != used.end()) return QStringLiteral("LED %1 on two cells").arg(*twice);
    return {};
}

} // namespace

LedGrid rowGrid(const Controller& c) {
    const int leds = std::min(c.ledCount(), MAX_LEDS);
    // Every slot starts at (-1, -1), meaning not yet placed; the strip pass below relies on x < 0
    // to find those.
    std::vector<QPoint> at(size_t(std::max(leds, 0)), QPoint(-1, -1));
    bool mapped = false;
    int width = 0, line = 0; // the first line of the next zone
    int first = 0;           // the row's LED that starts the zone
    for (const Zone& z : c.zones) {
        if (first >= leds) break;
        // A zone running past the row's end is cut: with 100 of 120 LEDs placed, a zone of 50
        // places only 20.
        const int count = int(std::min<uint64_t>(z.ledsCount, uint64_t(leds - first))); // on the row
        bool useMap = z.matrixWidth > 0 && z.matrixHeight > 0;
        if (useMap) {
            const QString why = mapProblem(z);
            if (!why.isEmpty()) {
                qWarning().noquote() << "sdk client: controller" << c.name << "zone" << z.name
                                     << "sends an unusable LED map (" + why + ") - laid out as a strip";
                useMap = false;
            }
        }
        if (useMap) {
            mapped = true;
            width = std::max(width, int(z.matrixWidth));
            for (int cell = 0; cell < z.matrix.size(); ++cell) {
                const uint32_t led = z.matrix[cell];
                // A cell naming an LED cut off at the row's end places nothing.
                if (led != MATRIX_EMPTY && led < uint32_t(count))
                    at[size_t(first) + led] =
                        QPoint(cell % int(z.matrixWidth), line + cell / int(z.matrixWidth));
            }
            line += int(z.matrixHeight);
        }
        // The zone's LEDs without a cell, in strip lines.
        int strip = 0;
        // LEDs still unplaced are those the map left out, or the whole zone when it has no map.
        for (int i = first; i < first + count; ++i)
            if (at[size_t(i)].x() < 0) {
                at[size_t(i)] = QPoint(strip % NETWORK_STRIP_LINE, line + strip / NETWORK_STRIP_LINE);
                ++strip;
            }
        width = std::max(width, std::min(strip, NETWORK_STRIP_LINE));
        // The strip count is rounded up to whole lines: with lines of 10, 25 strip LEDs take 3.
        line += (strip + NETWORK_STRIP_LINE - 1) / NETWORK_STRIP_LINE;
        first += count;
    }
    if (!mapped) return {};
    LedGrid grid;
    grid.width = width;
    grid.height = line;
    grid.cells.reserve(leds);
    for (const QPoint& p : at)
        grid.cells.append(p.y() * width + p.x());
    QString why;
    if (!checkLedGrid(grid, leds, &why)) {
        qWarning().noquote() << "sdk client: controller" << c.name
                             << "does not fit the canvas on its LED map (" + why + ") - laid out as a strip";
        return {};
    }
    return grid;
}

} // namespace lw::sdk
