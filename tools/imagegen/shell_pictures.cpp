// Pictures of the main window's frame and tool panel.
#include "tools/imagegen/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace imagegen {
namespace {

QFont labelFont(int px, bool bold = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Half-size copy of the logo: 16 px rings stepping 7 px (x 6–22, 13–29, 20–36) and a 15 px bold
// name from x 44.
QImage menuLogo() {
    QImage image = canvas(140, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(255, 60, 90), QColor(60, 220, 140), QColor(70, 140, 255)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(colours[i], 2.5));
        p.drawEllipse(QRectF(6 + i * 7, 7, 16, 16));
    }
    p.setFont(labelFont(15, true));
    p.setPen(Qt::white);
    p.drawText(QRect(44, 0, 96, 30), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Lumaweave"));
    return image;
}

// A 20 x 20 title-strip button with a white glyph.
QImage titleButton(int glyph) {
    QImage image = canvas(20, 20, QColor(80, 80, 80));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // 0 draws the close cross and 1 the minimise bar; any other value falls through to the cog.
    if (glyph == 0) { // close
        p.drawLine(5, 5, 15, 15);
        p.drawLine(15, 5, 5, 15);
    } else if (glyph == 1) { // minimise
        p.drawLine(5, 14, 15, 14);
    } else { // settings: a cog
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
        // Eight spokes at 45° steps run from radius 5.5 to 8 around the centre (10, 10), so their
        // outer ends reach at most x or y 18, inside the 20 px tile.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(10 + 5.5 * std::cos(a), 10 + 5.5 * std::sin(a)),
                       QPointF(10 + 8 * std::cos(a), 10 + 8 * std::sin(a)));
        }
    }
    return image;
}

QImage playButton(bool playing) {
    QImage image = canvas(35, 25);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // playing draws a square, registered as stop.png; otherwise it draws a triangle for Play.png,
    // with its points centred on y 12.5, the middle of the 25 px height.
    if (playing) {
        p.drawRect(QRectF(12, 7, 11, 11));
    } else {
        QPolygonF triangle;
        triangle << QPointF(13, 6) << QPointF(24, 12.5) << QPointF(13, 19);
        p.drawPolygon(triangle);
    }
    return image;
}

// A 40 x 40 tool icon: a dark tile with a drawing of the effect.
QImage toolIcon(const std::function<void(QPainter&)>& draw) {
    QImage image = canvas(40, 40, QColor(55, 55, 55));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

void wave(QPainter& p) {
    QPainterPath path;
    path.moveTo(4, 20);
    // sin((x − 4)·π/8) repeats every 16 px, so x from 4 to 36 traces two full waves swinging 9 px
    // either side of y 20 (11 to 29).
    for (int x = 4; x <= 36; ++x) path.lineTo(x, 20 - 9 * std::sin((x - 4) * M_PI / 8));
    p.setPen(QPen(QColor(80, 200, 255), 2.5));
    p.drawPath(path);
}
void pulse(QPainter& p) {
    p.setPen(QPen(QColor(255, 90, 90), 2.5));
    QPolygonF line;
    line << QPointF(3, 24) << QPointF(12, 24) << QPointF(16, 10) << QPointF(21, 32) << QPointF(25, 24) << QPointF(37, 24);
    p.drawPolyline(line);
}
void tempo(QPainter& p, int bars) {
    for (int i = 0; i < bars; ++i) {
        // (i·3) % 4 gives 0, 3, 2, 1 for i = 0..3, so heights are 8, 26, 20 and 14, with every bar
        // standing on y 34; hues step 70° (0, 70, 140, 210).
        const int h = 8 + 6 * ((i * 3) % 4);
        p.fillRect(QRect(6 + i * 7, 34 - h, 5, h), QColor::fromHsv((i * 70) % 360, 200, 255));
    }
}
void motion(QPainter& p) {
    for (int i = 0; i < 4; ++i) {
        // Alpha rises 70, 130, 190, 250, so the four strokes fade in from left to right and stay
        // under 255.
        p.setPen(QPen(QColor(255, 200, 60, 70 + i * 60), 3));
        p.drawLine(6 + i * 7, 30, 12 + i * 7, 10);
    }
}
void heapUp(QPainter& p) {
    // Layer i sits at y 30 − 7i with width 28 − 4i (28, 24, 20, 16), stacking narrower, lighter
    // bars upward from x 8.
    for (int i = 0; i < 4; ++i) p.fillRect(QRect(8, 30 - i * 7, 24 - i * 4 + 4, 5), QColor(120 + i * 40, 220, 120));
}
void arrowRing(QPainter& p, bool clockwise) {
    p.setPen(QPen(QColor(220, 220, 220), 2.5));
    // Angles are in sixteenths of a degree: the arc starts at 30° and sweeps 300°, leaving a 60°
    // gap on the right side.
    p.drawArc(QRectF(9, 9, 22, 22), 30 * 16, 300 * 16);
    const QPointF tip = clockwise ? QPointF(29, 13) : QPointF(11, 13);
    p.setBrush(QColor(220, 220, 220));
    QPolygonF head;
    // The arrowhead's offsets flip sign with clockwise, mirroring it about x 20 along with its tip
    // at (29, 13) or (11, 13).
    head << tip << tip + QPointF(clockwise ? -7 : 7, -1) << tip + QPointF(clockwise ? -2 : 2, 6);
    p.drawPolygon(head);
}
void cycle(QPainter& p, bool plus) {
    // Hues 0, 60, 120, 180 and 240 run across x 4–38; a horizontal stroke below is the minus, and
    // plus adds a vertical one crossing it at (20, 34).
    for (int i = 0; i < 5; ++i) p.fillRect(QRect(4 + i * 7, 14, 6, 12), QColor::fromHsv((i * 60) % 360, 220, 255));
    p.setPen(QPen(Qt::white, 2.5));
    p.drawLine(15, 34, 25, 34);
    if (plus) p.drawLine(20, 29, 20, 39);
}
void gradual(QPainter& p) {
    QLinearGradient g(4, 0, 36, 0);
    g.setColorAt(0, QColor(255, 40, 40));
    g.setColorAt(1, QColor(40, 80, 255));
    p.fillRect(QRect(4, 12, 32, 16), g);
}
void autoMode(QPainter& p, bool on) {
    p.setPen(Qt::NoPen);
    // The pill is dark red when on and grey when off; the white knob sits at x 27 or 13, and its
    // radius of 6 keeps it inside the pill's 5–35 span.
    p.setBrush(on ? QColor(150, 0, 0) : QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(5, 12, 30, 16), 8, 8);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(on ? 27 : 13, 20), 6, 6);
}

} // namespace

LW_PICTURE(QStringLiteral("menulogo.png"), menuLogo);
// Picture::draw takes no arguments, so each lambda binds the argument for its variant.
LW_PICTURE(QStringLiteral("btn_close.png"), [] { return titleButton(0); });
LW_PICTURE(QStringLiteral("btn_min.png"), [] { return titleButton(1); });
LW_PICTURE(QStringLiteral("btn_set.png"), [] { return titleButton(2); });
LW_PICTURE(QStringLiteral("Play.png"), [] { return playButton(false); });
LW_PICTURE(QStringLiteral("stop.png"), [] { return playButton(true); });
LW_PICTURE(QStringLiteral("Wave.png"), [] { return toolIcon(wave); });
LW_PICTURE(QStringLiteral("Pulse.png"), [] { return toolIcon(pulse); });
LW_PICTURE(QStringLiteral("Tempo 1.png"), [] { return toolIcon([](QPainter& p) { tempo(p, 3); }); });
LW_PICTURE(QStringLiteral("Tempo 2.png"), [] { return toolIcon([](QPainter& p) { tempo(p, 4); }); });
LW_PICTURE(QStringLiteral("Motion.png"), [] { return toolIcon(motion); });
LW_PICTURE(QStringLiteral("heap up.png"), [] { return toolIcon(heapUp); });
LW_PICTURE(QStringLiteral("Clockwise.png"), [] { return toolIcon([](QPainter& p) { arrowRing(p, true); }); });
LW_PICTURE(QStringLiteral("Counter.png"), [] { return toolIcon([](QPainter& p) { arrowRing(p, false); }); });
LW_PICTURE(QStringLiteral("Cycle +.png"), [] { return toolIcon([](QPainter& p) { cycle(p, true); }); });
LW_PICTURE(QStringLiteral("Cycle -.png"), [] { return toolIcon([](QPainter& p) { cycle(p, false); }); });
LW_PICTURE(QStringLiteral("Gradual.png"), [] { return toolIcon(gradual); });
LW_PICTURE(QStringLiteral("auto_on.png"), [] { return toolIcon([](QPainter& p) { autoMode(p, true); }); });
LW_PICTURE(QStringLiteral("auto_off.png"), [] { return toolIcon([](QPainter& p) { autoMode(p, false); }); });

} // namespace imagegen
