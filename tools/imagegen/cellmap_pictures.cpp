// The device pictures of the cell LED maps: the strips, the square fan, the memory modules
// and the keyboard. Each is drawn in the coordinates of the device's edit-view layout (twice
// as large, for sharpness) and scaled by the map, so that the LED cells lie on the diffusers,
// light bars and keys drawn here.
#include "layout/cellmath.h"
#include "core/devicecatalog.h"
#include "tools/imagegen/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace imagegen {
namespace {

constexpr double kScale = 2.0;

// A picture of the device's edit-view picture size, painted in its coordinates.
QImage start(const lw::CellLayout& l, QPainter& p, QImage& image) {
    image = canvas(int(l.picture.width() * kScale), int(l.picture.height() * kScale));
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    return image;
}

// The rectangle holding every cell of a layout, grown by m.
QRectF cellsBounds(const lw::CellLayout& l, double m) {
    QRect r;
    for (const QRect& c : l.cells)
        r |= c;
    return QRectF(r).adjusted(-m, -m, m, m);
}

// A milky diffuser behind a row or column of LEDs.
void diffuser(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(150, 150, 160));
    g.setColorAt(1, QColor(95, 95, 105));
    p.setPen(QPen(QColor(30, 30, 34), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
}

QLinearGradient metal(const QRectF& r, const QColor& c) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(130));
    g.setColorAt(1, c.darker(140));
    return g;
}

// ---- strips ------------------------------------------------------------------------------

// The radiator strip: a frame round vertical fins, the LED bar along its middle.
QImage fin360() {
    const lw::CellLayout l = lw::cellLayout(7, true);
    QImage image;
    QPainter p;
    start(l, p, image);
    const QRectF body(1, 1, l.picture.width() - 2, l.picture.height() - 2);
    p.setPen(QPen(QColor(20, 20, 22), 2));
    p.setBrush(metal(body, QColor(58, 58, 64)));
    p.drawRoundedRect(body, 6, 6);
    p.setPen(QPen(QColor(35, 35, 40), 1.2));
    for (double x = 8; x < body.right() - 4; x += 5)
        p.drawLine(QPointF(x, 6), QPointF(x, body.bottom() - 5));
    diffuser(p, QRectF(5, cellsBounds(l, 4).top(), body.width() - 8, cellsBounds(l, 4).height()));
    return image;
}

// The water block of a graphics card: an acrylic top over copper fins, two ports, the LED
// bar along its lower edge.
QImage gfxblock() {
    const lw::CellLayout l = lw::cellLayout(10, true);
    QImage image;
    QPainter p;
    start(l, p, image);
    const QRectF body(1, 1, l.picture.width() - 2, l.picture.height() - 2);
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(metal(body, QColor(45, 45, 52)));
    p.drawRoundedRect(body, 10, 10);
    const QRectF fins(150, 40, 190, 150);
    p.setBrush(QColor(150, 95, 60));
    p.drawRoundedRect(fins, 6, 6);
    p.setPen(QPen(QColor(110, 65, 40), 1.5));
    for (double x = fins.left() + 6; x < fins.right() - 3; x += 6)
        p.drawLine(QPointF(x, fins.top() + 6), QPointF(x, fins.bottom() - 6));
    p.setPen(QPen(QColor(200, 200, 210, 90), 3));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(QRectF(20, 20, body.width() - 40, 190), 14, 14);
    for (const QPointF c : {QPointF(400, 70), QPointF(400, 160)}) {
        p.setPen(QPen(QColor(20, 20, 22), 2));
        p.setBrush(QColor(160, 160, 170));
        p.drawEllipse(c, 18, 18);
        p.setBrush(QColor(30, 30, 34));
        p.drawEllipse(c, 9, 9);
    }
    const QRectF bar = cellsBounds(l, 4);
    diffuser(p, QRectF(3, bar.top(), body.width() - 4, bar.height()));
    return image;
}

// A slim light bar with a magnet at either end.
QImage beamo() {
    const lw::CellLayout l = lw::cellLayout(11, true);
    QImage image;
    QPainter p;
    start(l, p, image);
    const QRectF body(1, 1, l.picture.width() - 2, l.picture.height() - 2);
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(metal(body, QColor(50, 50, 56)));
    p.drawRoundedRect(body, body.height() / 2, body.height() / 2);
    const QRectF bar = cellsBounds(l, 3);
    diffuser(p, QRectF(bar.left(), bar.top(), body.width() - 2 * bar.left(), bar.height()));
    return image;
}

// A case panel: a mesh with a strip along the top (the top panel) or along the lower edge
// (the bottom panel, on feet).
QImage vaultcase(int code) {
    const lw::CellLayout l = lw::cellLayout(code, true);
    QImage image;
    QPainter p;
    start(l, p, image);
    const bool top = code == lw::DEVICE_VAULTCASE_TOP;
    const QRectF body(1, 1, l.picture.width() - 2, l.picture.height() - (top ? 2 : 22));
    p.setPen(QPen(QColor(12, 12, 14), 2));
    p.setBrush(metal(body, QColor(40, 40, 46)));
    p.drawRoundedRect(body, 8, 8);
    const QRectF bar = cellsBounds(l, 4);
    const QRectF mesh =
        top ? QRectF(14, bar.bottom() + 12, body.width() - 26, body.bottom() - bar.bottom() - 26)
            : QRectF(14, 14, body.width() - 26, bar.top() - 28);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 22, 26));
    p.drawRoundedRect(mesh, 5, 5);
    p.setBrush(QColor(60, 60, 68));
    for (double y = mesh.top() + 6; y < mesh.bottom() - 3; y += 9)
        for (double x = mesh.left() + 6 + (int(y) % 2) * 4; x < mesh.right() - 3; x += 9)
            p.drawEllipse(QPointF(x, y), 2.2, 2.2);
    diffuser(p, QRectF(4, bar.top(), body.width() - 6, bar.height()));
    if (!top) {
        p.setBrush(QColor(25, 25, 28));
        for (double x : {30.0, l.picture.width() - 70.0})
            p.drawRoundedRect(QRectF(x, body.bottom(), 40, 18), 4, 4);
    }
    return image;
}

// ---- the square fan and AquaMem ----------------------------------------------------------

// A square frame with corner screws; a light channel behind each column of cells.
QImage q3() {
    const lw::CellLayout l = lw::cellLayout(6, true);
    QImage image;
    QPainter p;
    start(l, p, image);
    const QRectF body(1, 1, l.picture.width() - 2, l.picture.height() - 2);
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(metal(body, QColor(48, 48, 54)));
    p.drawRoundedRect(body, 10, 10);
    for (int c = 0; c < 4; ++c) {
        QRect column;
        for (int j = 0; j < 9; ++j)
            column |= l.cells[c * 9 + j];
        diffuser(p, QRectF(column).adjusted(-3, -4, 3, 4));
    }
    p.setBrush(QColor(25, 25, 28));
    p.setPen(QPen(QColor(90, 90, 96), 1.5));
    for (const QPointF c : {QPointF(10, 10), QPointF(body.right() - 9, 10), QPointF(10, body.bottom() - 9),
                            QPointF(body.right() - 9, body.bottom() - 9)})
        p.drawEllipse(c, 5, 5);
    return image;
}

// A memory module under a water block: the block's two light columns, its fittings on top
// and the module's gold contacts below.
QImage aquaMem() {
    const lw::CellLayout l = lw::cellLayout(15, true);
    QImage image;
    QPainter p;
    start(l, p, image);
    const QRectF block(1, 10, l.picture.width() - 2, l.picture.height() - 40);
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(QColor(20, 60, 40));
    p.drawRect(QRectF(12, block.bottom() - 6, block.width() - 22, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 170, 60));
    for (double x = 16; x < block.width() - 12; x += 6)
        p.drawRect(QRectF(x, l.picture.height() - 10, 3, 8));
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(metal(block, QColor(55, 55, 62)));
    p.drawRoundedRect(block, 8, 8);
    for (int c = 0; c < 2; ++c) {
        QRect column;
        for (int j = 0; j < 6; ++j)
            column |= l.cells[c * 6 + j];
        diffuser(p, QRectF(column).adjusted(-3, -4, 3, 4));
    }
    p.setBrush(QColor(165, 165, 175));
    for (double x : {45.0, 95.0})
        p.drawRoundedRect(QRectF(x, 1, 16, 16), 3, 3);
    return image;
}

// ---- memory modules ----------------------------------------------------------------------

// A module with its light bar: lying on its side (5 LEDs along the top) or standing (8 LEDs
// down one side).
QImage ram(int leds) {
    const lw::CellLayout l = lw::cellLayout(lw::DEVICE_MEMORY, true, leds);
    QImage image;
    QPainter p;
    start(l, p, image);
    const QRectF bar = cellsBounds(l, 3);
    const double w = l.picture.width(), h = l.picture.height();
    // The printed board and its contacts, then the heat spreader and the bar.
    QRectF board, spreader, contacts;
    if (leds == 8) {
        spreader = QRectF(1, 1, w * 0.8, h - 2);
        board = QRectF(w * 0.75, 6, w * 0.25 - 1, h - 12);
        contacts = QRectF(w - 6, 12, 5, h - 24);
    } else {
        spreader = QRectF(1, 1, w - 2, h * 0.72);
        board = QRectF(6, h * 0.6, w - 12, h * 0.4 - 1);
        contacts = QRectF(12, h - 8, w - 24, 6);
    }
    p.setPen(QPen(QColor(15, 15, 18), 1.5));
    p.setBrush(QColor(20, 60, 40));
    p.drawRect(board);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 170, 60));
    p.drawRect(contacts);
    p.setPen(QPen(QColor(15, 15, 18), 2));
    p.setBrush(metal(spreader, QColor(62, 62, 70)));
    p.drawRoundedRect(spreader, 4, 4);
    diffuser(p, bar);
    return image;
}

// ---- the keyboard ------------------------------------------------------------------------

// The keyboard's body with a well for every key and the light bar's slot along the front;
// the map's cells are the keycaps.
QImage keyboard() {
    constexpr int unit = 48;
    QImage image = canvas(int(lw::KEYBOARD_BODY_W * unit), int(lw::KEYBOARD_BODY_H * unit));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1, 1, image.width() - 2, image.height() - 2);
    p.setPen(QPen(QColor(15, 15, 18), 3));
    p.setBrush(metal(body, QColor(70, 72, 80)));
    p.drawRoundedRect(body, unit * 0.35, unit * 0.35);
    p.setPen(QPen(QColor(30, 30, 34), 2));
    p.setBrush(QColor(38, 38, 44));
    for (int k = 0; k < lw::KEYBOARD_CELLS; ++k) {
        const lw::KeyRectF r = lw::keyboardKeyRect(k);
        const QRectF well(r.x * unit - 3, r.y * unit - 3, r.w * unit + 6 - unit * 0.12,
                          r.h * unit + 6 - unit * 0.12);
        p.drawRoundedRect(well, 5, 5);
    }
    // The maker's mark between the function keys and the cluster.
    p.setPen(Qt::NoPen);
    const QColor marks[] = {QColor(255, 60, 90), QColor(60, 220, 140), QColor(70, 140, 255)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(marks[i]);
        p.drawEllipse(QPointF((0.5 + 14.2) * unit + i * 9, 0.5 * unit * 0.5), 3, 3);
    }
    return image;
}

} // namespace

LW_PICTURE(QStringLiteral("Fin360 Plus.png"), fin360);
LW_PICTURE(QStringLiteral("Gfxblock Plus.png"), gfxblock);
LW_PICTURE(QStringLiteral("Beamo Plus.png"), beamo);
LW_PICTURE(QStringLiteral("Vaultcase_a.png"), [] { return vaultcase(lw::DEVICE_VAULTCASE_TOP); });
LW_PICTURE(QStringLiteral("Vaultcase_b.png"), [] { return vaultcase(lw::DEVICE_VAULTCASE_BOTTOM); });
LW_PICTURE(QStringLiteral("Q3.png"), q3);
LW_PICTURE(QStringLiteral("AquaMem.png"), aquaMem);
LW_PICTURE(QStringLiteral("RAM5.png"), [] { return ram(5); });
LW_PICTURE(QStringLiteral("RAM8.png"), [] { return ram(8); });
LW_PICTURE(QStringLiteral("Tier20GT.png"), keyboard);

} // namespace imagegen
