#pragma once
// The rules of the device-row labels beside the timeline, without widgets: which name a
// row shows, which row a press selects, where a row's label stands and its font size.
// Pure functions; safe on any thread.
#include <QRect>
#include <QString>

namespace lw {

// The name on a device row: the catalog's timeline name, where the DX water block (code 2)
// reads "Glacio DX WB" while any DX water block is configured and the fans of code 4 read
// "Glacio DX Fan" while any DX fans are. Empty for a code that shows no label.
QString deviceRowName(int deviceType, int dxWaterBlocks, int dxFans);

// The row under a press at y: y / ROW_HEIGHT, or -1 when y is above the first row or the
// row is not below deviceCount.
int deviceRowAt(int y, int deviceCount);

// The label of a row: 165 by 22 at (5, 25 * row + 2).
QRect deviceRowLabelRect(int row);

// Point size of the labels' font: 12 on a screen of scale exactly 1.0, otherwise 15.
int deviceRowFontPoints(double dpiScale);

} // namespace lw
