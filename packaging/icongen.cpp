// Draws the program's icon for the desktop's hicolor theme: a dark rounded square with a
// ring of twelve lit LEDs running through the colour wheel, at the usual sizes.
//   lwicongen <folder>  ->  <folder>/<n>x<n>/apps/lumaweave.png for every size
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <cstdio>

static QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 28, 30));
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
    const QPointF centre(s / 2, s / 2);
    const qreal ring = s * 0.30, led = std::max<qreal>(1.2, s * 0.075);
    for (int i = 0; i < 12; ++i) {
        const qreal a = qDegreesToRadians(i * 30.0 - 90.0);
        const QPointF at = centre + QPointF(std::cos(a), std::sin(a)) * ring;
        p.setBrush(QColor::fromHsv(i * 30, 230, 255));
        p.drawEllipse(at, led, led);
    }
    p.setBrush(QColor(150, 0, 0));
    p.drawEllipse(centre, s * 0.11, s * 0.11);
    return image;
}

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: lwicongen <folder>\n");
        return 2;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(dir) || !drawIcon(size).save(dir + "/lumaweave.png")) {
            fprintf(stderr, "lwicongen: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
