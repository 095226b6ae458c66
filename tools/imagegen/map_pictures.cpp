// The hub pictures of the ring LED maps. Each is round on a transparent square, so the map
// can lay it in the middle of its rings at any size.
#include "tools/imagegen/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace imagegen {
namespace {

constexpr int kEdge = 256;
constexpr double kMid = kEdge / 2.0;

// Begins painting on image and lays the round, lit face that every hub picture has.
void roundCanvas(QPainter& p, QImage& image, const QColor& face) {
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(kMid * 0.8, kMid * 0.7), kMid);
    g.setColorAt(0, face.lighter(135));
    g.setColorAt(1, face.darker(160));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(kMid, kMid), kMid - 2, kMid - 2);
}

// Fan blades seen from the front: nine swept blades around a small hub.
QImage fanBlades() {
    QImage image = canvas(kEdge, kEdge);
    QPainter p;
    roundCanvas(p, image, QColor(38, 38, 42));
    p.translate(kMid, kMid);
    for (int i = 0; i < 9; ++i) {
        p.save();
        p.rotate(i * 40.0);
        QPainterPath blade;
        blade.moveTo(18, -6);
        blade.cubicTo(60, -40, 105, -30, 118, 4);
        blade.cubicTo(95, -6, 60, 4, 22, 12);
        blade.closeSubpath();
        QLinearGradient shade(20, 0, 118, 0);
        shade.setColorAt(0, QColor(95, 95, 100));
        shade.setColorAt(1, QColor(60, 60, 66));
        p.setBrush(shade);
        p.setPen(QPen(QColor(25, 25, 28), 1.5));
        p.drawPath(blade);
        p.restore();
    }
    p.setBrush(QColor(30, 30, 33));
    p.setPen(QPen(QColor(90, 90, 95), 3));
    p.drawEllipse(QPointF(0, 0), 30, 30);
    return image;
}

// The mark in the middle of every hub: three coloured rings woven into each other.
QImage hubLogo() {
    QImage image = canvas(kEdge, kEdge);
    QPainter p;
    roundCanvas(p, image, QColor(28, 28, 30));
    const QColor colours[] = {QColor(255, 60, 90), QColor(60, 220, 140), QColor(70, 140, 255)};
    for (int i = 0; i < 3; ++i) {
        const double a = qDegreesToRadians(90.0 + i * 120.0);
        const QPointF c(kMid + 30 * std::cos(a), kMid - 30 * std::sin(a));
        p.setPen(QPen(colours[i], 12));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 52, 52);
    }
    return image;
}

// A pump top: a brushed cap with concentric grooves and a ring of vents.
QImage pumpCap(int vents, const QColor& accent) {
    QImage image = canvas(kEdge, kEdge);
    QPainter p;
    roundCanvas(p, image, QColor(70, 72, 78));
    p.setBrush(Qt::NoBrush);
    for (int r = 30; r < 120; r += 14) {
        p.setPen(QPen(QColor(40, 40, 44, 160), 2));
        p.drawEllipse(QPointF(kMid, kMid), r, r);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 22));
    for (int i = 0; i < vents; ++i) {
        const double a = 2 * M_PI * i / vents;
        p.drawEllipse(QPointF(kMid + 92 * std::cos(a), kMid + 92 * std::sin(a)), 7, 7);
    }
    p.setBrush(accent);
    p.drawEllipse(QPointF(kMid, kMid), 22, 22);
    return image;
}

// A fitting seen from the end: a hexagon nut round a bore with spokes of light.
QImage fitting() {
    QImage image = canvas(kEdge, kEdge);
    QPainter p;
    roundCanvas(p, image, QColor(55, 55, 60));
    QPolygonF hexagon;
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 6 + i * M_PI / 3;
        hexagon << QPointF(kMid + 100 * std::cos(a), kMid + 100 * std::sin(a));
    }
    p.setPen(QPen(QColor(30, 30, 33), 4));
    p.setBrush(QColor(85, 88, 95));
    p.drawPolygon(hexagon);
    p.setPen(QPen(QColor(200, 200, 210, 120), 4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        p.drawLine(QPointF(kMid + 48 * std::cos(a), kMid + 48 * std::sin(a)),
                   QPointF(kMid + 78 * std::cos(a), kMid + 78 * std::sin(a)));
    }
    p.setPen(QPen(QColor(25, 25, 28), 3));
    p.setBrush(QColor(15, 15, 18));
    p.drawEllipse(QPointF(kMid, kMid), 38, 38);
    return image;
}

} // namespace

LW_PICTURE(QStringLiteral("Orbix_b.png"), fanBlades);
LW_PICTURE(QStringLiteral("VKLOGO.png"), hubLogo);
LW_PICTURE(QStringLiteral("b5_b.png"), [] { return pumpCap(12, QColor(70, 140, 255)); });
LW_PICTURE(QStringLiteral("b6_b.png"), [] { return pumpCap(8, QColor(255, 60, 90)); });
LW_PICTURE(QStringLiteral("DAZ Aredude.png"), fitting);

} // namespace imagegen
