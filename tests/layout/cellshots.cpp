// Draws every cell LED map in its container, on the canvas and in the edit view, into PNG
// files, for looking at it:
//   lw_cellshots OUTPUT_DIR [IMAGES_PARENT_DIR]
// Each map is shown three ways: dark (a new block), with a rainbow over its LEDs (the
// preview), and with a selection rectangle being drawn where the map has one.
#include "core/appglobals.h"
#include "layout/canvaslayout.h"
#include "layout/cellmap.h"
#include "core/devicecatalog.h"
#include "layout/editfan.h"
#include "core/lightproject.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <cstdio>

namespace {

void shoot(QWidget& w, const QString& file) {
    QApplication::processEvents();
    QPixmap shot(w.size());
    shot.fill(QColor(28, 28, 32)); // the canvas behind the container
    QPainter p(&shot);
    w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    if (!shot.save(file))
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lw_cellshots OUTPUT_DIR [IMAGES_PARENT_DIR]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    lw::setAppPaths(lw::computeAppPaths(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                                 : QCoreApplication::applicationDirPath() + "/../bin"));
    const QList<QPair<int, int>> devices = {{6, 5},  {7, 5},  {10, 5}, {11, 5}, {15, 5},
                                            {18, 5}, {19, 5}, {20, 5}, {50, 5}, {50, 8}};
    for (const auto& d : devices) {
        const int code = d.first, leds = d.second;
        for (bool edit : {false, true}) {
            lw::EditFan fan;
            fan.setfanNum(code, 0);
            if (code == lw::DEVICE_MEMORY) fan.set_brawnmem_leds(leds);
            fan.create_map(code, 0, 0, 0, 0);
            if (edit)
                fan.change_size(code);
            else
                fan.change_small(code, lw::CANVAS_BASE_FAN_SIZE);
            fan.set_selected(true);
            fan.show();
            const QString base = QStringLiteral("%1/%2%3-%4")
                                     .arg(out)
                                     .arg(code)
                                     .arg(code == 50 ? QString("-%1").arg(leds) : QString())
                                     .arg(edit ? "edit" : "canvas");
            shoot(fan, base + "-dark.png");
            lw::CellMap* m = fan.cellMap();
            for (int i = 0; i < m->ledCount(); ++i) {
                const QColor c = QColor::fromHsv(360 * i / m->ledCount(), 255, 255);
                m->set_led_rgb(c.red(), c.green(), c.blue(), i, 0);
            }
            shoot(fan, base + "-rainbow.png");
            if (edit && m->ledCount() > 10) {
                const QPoint a = m->cellRect(1).topLeft() - QPoint(2, 2);
                const QPoint b = m->cellRect(m->ledCount() / 2).bottomRight();
                QTest::mousePress(m, Qt::LeftButton, {}, a);
                QMouseEvent move(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(m, &move);
                shoot(fan, base + "-selecting.png");
                QTest::mouseRelease(m, Qt::LeftButton, {}, b);
            }
        }
    }
    return 0;
}
