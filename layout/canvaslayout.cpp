/*
 * Pure geometry for the layout canvas: per-code tables of container and map sizes and edit-view
 * positions, a default placement of all rows, and the stored per-row positions in an INI file.
 * Every table asks isRingCode first, so ring codes share one square shape and never reach their
 * switch. defaultPlacement walks the rows in order: a leading run of memory modules, then runs of
 * equal codes up to the first keyboard, then the keyboard and network rows. Stored positions come
 * back through readStoredPositions, are laid over the defaults by applyStoredPositions, and
 * stackCasePairs keeps each case's bottom strip under its top strip.
 */
#include "layout/canvaslayout.h"

#include "core/devicecatalog.h"
#include "core/lightproject.h"

#include <QDebug>
#include <QSettings>

namespace lw {

bool isRingCode(int code) {
    switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 12: case 13: case 14: case 16: case 17:
        return true;
    default:
        return false;
    }
}

// Most sizes follow the base fan size s, but codes 18, 19, 20 and the network controller are
// fixed. For example, a ring code with s = 80 gives 130x130. For code 50, only memoryLeds == 8
// picks the tall shape; any other count gets the wide one.
QSize smallContainerSize(int code, int s, int memoryLeds) {
    if (isRingCode(code)) return QSize(s + 50, s + 50);
    switch (code) {
    case 6: return QSize(s - 22, s + 36);
    case 7: return QSize(s + 70, s);
    case 10: return QSize(s + 70, s + 14);
    case 11: return QSize(s + 70, s - 35);
    case 15: return QSize(s - 22, s + 80);
    case 18: return QSize(175, 100);
    case 19: return QSize(175, 76);
    case 20: return QSize(710, 345);
    case 50: return memoryLeds == 8 ? QSize(s - 30, s + 45) : QSize(s + 60, s - 15);
    case DEVICE_NETWORK: return QSize(200, 70);
    default: return QSize(100, 100);
    }
}

// An unlisted code gets an empty QSize(), which is invalid rather than 100x100 as in the container
// table.
QSize smallMapSize(int code, int s, int memoryLeds) {
    if (isRingCode(code)) return QSize(s, s);
    switch (code) {
    case 6: return QSize(s - 18, s + 8);
    case 7:
    case 11: return QSize(s + 42, s - 53);
    case 10: return QSize(s + 42, s + 150);
    case 15: return QSize(s - 38, s + 10);
    case 18: return QSize(175, 100);
    case 19: return QSize(175, 76);
    case 20: return QSize(658, 298);
    case 50: return memoryLeds == 8 ? QSize(s - 58, s + 17) : QSize(s + 60, s - 20);
    case DEVICE_NETWORK: return QSize(190, 56);
    default: return QSize();
    }
}

// Code 50 reuses the canvas size at s = 200, so a 5-LED module is 260x185 in the edit view.
QSize editContainerSize(int code, int memoryLeds) {
    if (isRingCode(code)) return QSize(440, 440);
    switch (code) {
    case 6: return QSize(185, 435);
    case 7: return QSize(520, 150);
    case 10: return QSize(520, 280);
    case 11: return QSize(520, 85);
    case 15: return QSize(180, 430);
    case 18: return QSize(492, 255);
    case 19: return QSize(492, 233);
    case 20: return QSize(2473, 460);
    case 50: return smallContainerSize(50, 200, memoryLeds);
    case DEVICE_NETWORK: return QSize(520, 160);
    default: return QSize(100, 100);
    }
}

QSize editMapSize(int code, int memoryLeds) {
    if (isRingCode(code)) return QSize(400, 400);
    switch (code) {
    case 6: return QSize(220, 430);
    case 7: return QSize(492, 150);
    case 10: return QSize(492, 300);
    case 11: return QSize(492, 50);
    case 15: return QSize(170, 400);
    case 18: return QSize(492, 255);
    case 19: return QSize(492, 233);
    case 20: return QSize(2433, 1100);
    case 50: return smallMapSize(50, 200, memoryLeds);
    case DEVICE_NETWORK: return QSize(492, 130);
    default: return QSize();
    }
}

QPoint editPosition(int code) {
    if (isRingCode(code)) return QPoint(180, 30);
    switch (code) {
    case 6: return QPoint(250, 50);
    case 7: return QPoint(40, 140);
    case 10: return QPoint(130, 100);
    case 11: return QPoint(130, 250);
    case 15: return QPoint(280, 50);
    case 18: return QPoint(135, 40);
    case 19: return QPoint(135, 295);
    case 50: return QPoint(50, 170);
    case DEVICE_NETWORK: return QPoint(40, 140);
    default: return QPoint(30, 30);
    }
}

// The height a group of one line takes before the next group starts.
static int groupAdvance(int code, int fanSize, int baseFanSize, bool twoLines) {
    // Example with fanSize 100: a ring group takes 110 on one line and 200 on two. Code 10 at base
    // size 80 takes 94 + 10 = 104.
    if (isRingCode(code)) return twoLines ? fanSize + 100 : fanSize + 10;
    switch (code) {
    case 18:
    case 19: return fanSize;
    case 6: return fanSize + 30;
    case 7: return fanSize - 40;
    default: return smallContainerSize(code, baseFanSize).height() + 10 + (twoLines ? 90 : 0);
    }
}

QVector<QPoint> defaultPlacement(const QVector<RowPlan>& rows, int fanSize, int baseFanSize) {
    QVector<QPoint> pos(rows.size());
    int y = 10;
    int i = 0;
    int modules = 0;
    // Only memory modules at the very start of the rows count here; they sit 140 apart on y = 10.
    // When any are found, the groups start at fanSize - 10, which is 90 for a fan size of 100.
    for (; i < rows.size() && rows[i].code == DEVICE_MEMORY; ++i, ++modules) pos[i] = QPoint(10 + 140 * modules, 10);
    if (modules > 0) y = fanSize - 10;
    // Each pass places one run of rows with the same code. The loop stops at the first keyboard,
    // and every row after it is placed by the loop further down.
    while (i < rows.size() && rows[i].code != DEVICE_KEYBOARD) {
        const int code = rows[i].code;
        // The step is fanSize + 10 for rings (110) and the container width + 10 otherwise. For
        // example, code 7 at base 80 is 150 wide, so its step is 160.
        const int step = isRingCode(code) ? fanSize + 10 : smallContainerSize(code, baseFanSize).width() + 10;
        int k = 0;
        for (; i < rows.size() && rows[i].code == code; ++i, ++k)
            pos[i] = k < 8 ? QPoint(step * k + 5, y) : QPoint(step * (k - 8) + 5, y + 90);
        y += groupAdvance(code, fanSize, baseFanSize, k > 8);
    }
    // A top case strip pulls its bottom strip (the next row) directly below itself.
    for (int r = 0; r + 1 < rows.size(); ++r)
        if (rows[r].code == DEVICE_VAULTCASE_TOP && rows[r + 1].code == DEVICE_VAULTCASE_BOTTOM)
            pos[r + 1] = pos[r] + QPoint(0, 100);
    // The keyboard, then the network controllers below it, three to a line.
    int network = 0;
    // Rows after the groups that are not network controllers stand at x = 10, and only a keyboard
    // moves y down. The network controllers tile three to a line: with a 200x70 container they sit
    // at x 5, 215 and 425, and each new line is 80 lower.
    for (; i < rows.size(); ++i) {
        if (rows[i].code != DEVICE_NETWORK) {
            pos[i] = QPoint(10, y);
            if (rows[i].code == DEVICE_KEYBOARD) y += smallContainerSize(DEVICE_KEYBOARD, baseFanSize).height() + 10;
            continue;
        }
        const QSize c = smallContainerSize(DEVICE_NETWORK, baseFanSize);
        pos[i] = QPoint(5 + (network % 3) * (c.width() + 10), y + (network / 3) * (c.height() + 10));
        ++network;
    }
    return pos;
}

// Example: a 130-wide container at x = 900 on a 1000-wide canvas reaches 900 + 130 - 20 = 1010, so
// the drop goes back.
bool dropReturns(const QPoint& pos, const QSize& container, const QSize& canvas) {
    return pos.x() < -50 || pos.x() + container.width() - 20 > canvas.width() || pos.y() < -50 ||
           pos.y() + container.height() > canvas.height();
}

static QString faniniKey(int row, const char* suffix) { return QStringLiteral("/Fanini%1/%2").arg(row).arg(QLatin1String(suffix)); }

// Missing keys fall back to -1 or 0, which still convert. A row whose values are not integers
// keeps the default entry, and applyStoredPositions skips it because its x is 0.
QVector<StoredPosition> readStoredPositions(const QString& fanIniPath, int rows) {
    QSettings ini(fanIniPath, QSettings::IniFormat);
    QVector<StoredPosition> stored(rows);
    for (int r = 0; r < rows; ++r) {
        bool okBox = false, okDevice = false, okX = false, okY = false;
        const int box = ini.value(faniniKey(r, "box"), -1).toInt(&okBox);
        const int device = ini.value(faniniKey(r, "device"), -1).toInt(&okDevice);
        const int x = ini.value(faniniKey(r, "X"), 0).toInt(&okX);
        const int y = ini.value(faniniKey(r, "Y"), 0).toInt(&okY);
        if (!(okBox && okDevice && okX && okY)) {
            qWarning() << "canvas: stored position of row" << r << "is not made of integers; ignored";
            continue;
        }
        stored[r] = {box, device, x, y};
    }
    return stored;
}

// Writes only as many rows as both vectors hold; the port is stored under "device". sync() writes
// the file before the function returns.
void writeStoredPositions(const QString& fanIniPath, const QVector<RowPlan>& rows, const QVector<QPoint>& positions) {
    QSettings ini(fanIniPath, QSettings::IniFormat);
    for (int r = 0; r < rows.size() && r < positions.size(); ++r) {
        ini.setValue(faniniKey(r, "box"), rows[r].box);
        ini.setValue(faniniKey(r, "device"), rows[r].port);
        ini.setValue(faniniKey(r, "X"), positions[r].x());
        ini.setValue(faniniKey(r, "Y"), positions[r].y());
    }
    ini.sync();
}

void applyStoredPositions(const QVector<RowPlan>& rows, const QVector<StoredPosition>& stored, QVector<QPoint>& positions) {
    // Anything far outside any canvas is refused like a bad drop.
    constexpr int LIMIT = 100000;
    // A stored position with x or y exactly 0 is treated as absent, so a container at 0 on either
    // axis is never restored.
    for (int r = 0; r < rows.size() && r < stored.size() && r < positions.size(); ++r) {
        const StoredPosition& s = stored[r];
        if (s.box != rows[r].box || s.device != rows[r].port || s.x == 0 || s.y == 0) continue;
        if (qAbs(s.x) > LIMIT || qAbs(s.y) > LIMIT) {
            qWarning() << "canvas: stored position" << s.x << s.y << "of row" << r << "is out of range; ignored";
            continue;
        }
        positions[r] = QPoint(s.x, s.y);
        // Rows are applied in ascending order. A bottom strip snaps back under the previous row
        // whatever its own stored X and Y say.
        if (rows[r].code == DEVICE_VAULTCASE_TOP && r + 1 < positions.size())
            positions[r + 1] = positions[r] + QPoint(0, 100);
        if (rows[r].code == DEVICE_VAULTCASE_BOTTOM && r > 0) positions[r] = positions[r - 1] + QPoint(0, 100);
    }
}

// Example: with codes [18, 18, 19, 19], row 1 is the second top strip (k = 1). The post-decrement
// skips the first 19, and the function returns row 3.
int casePartner(const QVector<RowPlan>& rows, int row) {
    if (row < 0 || row >= rows.size()) return -1;
    const int code = rows[row].code;
    if (code != DEVICE_VAULTCASE_TOP && code != DEVICE_VAULTCASE_BOTTOM) return -1;
    const int other = code == DEVICE_VAULTCASE_TOP ? DEVICE_VAULTCASE_BOTTOM : DEVICE_VAULTCASE_TOP;
    int k = 0; // this strip is the k-th of its kind
    for (int r = 0; r < row; ++r)
        if (rows[r].code == code) ++k;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].code == other && k-- == 0) return r;
    return -1;
}

// Unlike the top-pulls-next-row rule used by the defaults, this pairs strips by order of kind, so
// a bottom strip need not follow its top strip directly.
void stackCasePairs(const QVector<RowPlan>& rows, QVector<QPoint>& positions) {
    for (int r = 0; r < rows.size() && r < positions.size(); ++r) {
        if (rows[r].code != DEVICE_VAULTCASE_TOP) continue;
        const int bottom = casePartner(rows, r);
        if (bottom >= 0 && bottom < positions.size()) positions[bottom] = positions[r] + QPoint(0, 100);
    }
}

} // namespace lw
