// The shell's pictures.
#include "tools/imagegen/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace imagegen {

// Function-local static, built on first call, so registrars running during static initialisation
// in any source file can add to it regardless of initialisation order.
std::vector<Picture>& registry() {
    static std::vector<Picture> pictures;
    return pictures;
}

QImage canvas(int w, int h, QColor fill) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// The program's mark: three coloured rings woven into each other, and the name.
static QImage drawLogo() {
    QImage image = canvas(240, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(255, 60, 90), QColor(60, 220, 140), QColor(70, 140, 255)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(colours[i], 5));
        // Each ring is 36 px wide and steps 14 px right, so neighbours overlap: x spans 8–44,
        // 22–58 and 36–72, and the name starts at 82.
        p.drawEllipse(QRectF(8 + i * 14, 12, 36, 36));
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(82, 0, 158, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Lumaweave"));
    return image;
}
LW_PICTURE(QStringLiteral("logo.png"), drawLogo);

} // namespace imagegen
