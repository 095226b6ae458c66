/*
 * Rules for the device-row labels, computed from their arguments and constants only: the name a
 * row shows, the row under a press, the label's rectangle and the font size.
 */
#include "layout/devicerows.h"

#include "core/devicecatalog.h"
#include "core/lightproject.h"

namespace lw {

QString deviceRowName(int deviceType, int dxWaterBlocks, int dxFans) {
    // Codes outside 1..DEVICE_MEMORY show no label.
    if (deviceType < 1 || deviceType > DEVICE_MEMORY) return QString();
    bool dx = false;
    // Only these two codes switch to their DX name.
    if (deviceType == DEVICE_GLACIO_RGB)
        dx = dxWaterBlocks != 0;
    else if (deviceType == DEVICE_ORBIX_DUO)
        dx = dxFans != 0;
    return timelineName(deviceType, dx);
}

int deviceRowAt(int y, int deviceCount) {
    if (y < 0) return -1;
    // Integer division: with rows 25 high, y 60 gives row 2.
    const int row = y / ROW_HEIGHT;
    // Rows are capped by both the device count and MAX_ROWS.
    return row < deviceCount && row < MAX_ROWS ? row : -1;
}

QRect deviceRowLabelRect(int row) {
    return QRect(5, ROW_HEIGHT * row + 2, 165, 22);
}

int deviceRowFontPoints(double dpiScale) {
    // The comparison is exact, so a scale of 1.01 already gives 15.
    return dpiScale == 1.0 ? 12 : 15;
}

} // namespace lw
