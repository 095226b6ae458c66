#pragma once
// The arithmetic of the layout canvas, without widgets: which device gets which row, where
// each container stands by default, its sizes on the canvas and in the edit view, where it
// goes when opened, when a drop is refused, and the stored positions in
// "Fanpositionini.ini". Used on the GUI thread.
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

#include "core/setupplan.h"

namespace lw {

// The canvas's fan geometry size (the edge new ring maps are built with, and the pitch of
// the default placement) and the base fan size the containers are sized with on the canvas.
constexpr int CANVAS_FAN_SIZE = 100;
constexpr int CANVAS_BASE_FAN_SIZE = 80;

bool isRingCode(int code);

// Container size on the canvas for a base fan size s, and in the edit view.
QSize smallContainerSize(int code, int s, int memoryLeds = 5);
QSize smallMapSize(int code, int s, int memoryLeds = 5);
QSize editContainerSize(int code, int memoryLeds = 5);
QSize editMapSize(int code, int memoryLeds = 5);
// Where an opened container stands in the edit view (a case pair: top at 40, bottom at 295).
QPoint editPosition(int code);

// Default positions of every row's container; fanSize is the canvas's fan geometry size.
QVector<QPoint> defaultPlacement(const QVector<RowPlan>& rows, int fanSize, int baseFanSize);

// A drop that leaves the canvas (more than 50 px off the left or top, past the right edge
// by more than 20 px, or past the bottom) goes back to where the drag started.
bool dropReturns(const QPoint& pos, const QSize& container, const QSize& canvas);

// Positions stored per row in fanIniPath ("/Fanini<row>/box", "device", "X", "Y").
struct StoredPosition {
    int box = -1, device = -1, x = 0, y = 0;
};
QVector<StoredPosition> readStoredPositions(const QString& fanIniPath, int rows);
void writeStoredPositions(const QString& fanIniPath, const QVector<RowPlan>& rows, const QVector<QPoint>& positions);
// Applies the stored positions that match the row's box and port and have X and Y both
// non-zero; a top case strip (18) takes the next row along 100 below it, a bottom strip
// (19) moves itself 100 below the previous row.
void applyStoredPositions(const QVector<RowPlan>& rows, const QVector<StoredPosition>& stored,
                          QVector<QPoint>& positions);

// The other strip of a case pair: the k-th top strip (18) pairs with the k-th bottom strip
// (19) in row order, so that two cases on one set-up keep their own strips together. -1 for
// any other row and for a strip without a partner.
int casePartner(const QVector<RowPlan>& rows, int row);
// Puts every paired bottom strip 100 below its top strip.
void stackCasePairs(const QVector<RowPlan>& rows, QVector<QPoint>& positions);

} // namespace lw
