// Pictures of the colour palette: the random-colour button, the add and delete buttons of
// the custom colours (plain and hovered), and the shape of the framed background panel.
#include "tools/imagegen/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace imagegen {
namespace {

// A 20 x 20 round button with a white plus or minus; hovered ones are lit red.
QImage roundButton(bool plus, bool hovered) {
    QImage image = canvas(40, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(106, 106, 102), 2));
    p.setBrush(hovered ? QColor(150, 0, 0) : QColor(70, 70, 70));
    p.drawEllipse(QRectF(2, 2, 36, 36));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 20), QPointF(29, 20));
    if (plus) p.drawLine(QPointF(20, 11), QPointF(20, 29));
    return image;
}

// Four coloured quarters: a die of colours.
QImage randomButton() {
    QImage image = canvas(40, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor quarters[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 127, 255),
                               QColor(255, 255, 0)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(quarters[i]);
        p.drawPie(QRectF(2, 2, 36, 36), (90 * i) * 16, 90 * 16);
    }
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 36, 36));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(20, 20), 4, 4);
    return image;
}

// The shape of the framed panel: a rounded plate on a transparent ground (the widget takes
// its mask from the ground's colour).
QImage panelShape() {
    QImage image = canvas(1500, 620);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(0, 0, 1500, 620), 24, 24);
    return image;
}

} // namespace

LW_PICTURE(QStringLiteral("random.png"), randomButton);
LW_PICTURE(QStringLiteral("Button_add.png"), [] { return roundButton(true, false); });
LW_PICTURE(QStringLiteral("Button_add_h.png"), [] { return roundButton(true, true); });
LW_PICTURE(QStringLiteral("Button_delete.png"), [] { return roundButton(false, false); });
LW_PICTURE(QStringLiteral("Button_delete_h.png"), [] { return roundButton(false, true); });
LW_PICTURE(QStringLiteral("other_back.png"), panelShape);

} // namespace imagegen
