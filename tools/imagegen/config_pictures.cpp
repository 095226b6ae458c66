// Pictures of the controller configuration page: its background, the controller picture
// behind the port buttons, the warning sign, the keyboard and memory pictures, and one
// picture per entry of every family's device list (with the two sub-lists' parts). Each
// device picture shows its kind of device and carries its name in a band at the top.
#include "layout/configgeometry.h"
#include "core/devicecatalog.h"
#include "tools/imagegen/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace imagegen {
namespace {

// tile() draws its frame at offset 1 with size TILE - 2, so the 2-pixel pen stays inside the TILE
// x TILE image.
constexpr int TILE = 160;     // device pictures are square; the page shows them at 70 and 80
// tile() sets the name in a rectangle from y 4 of height NAME_BAND - 4, ending at row 34, and BODY
// starts at y 37, so the device drawing stays clear of the name.
constexpr int NAME_BAND = 34; // the name sits in the top band
// The device is drawn between the name band and the bottom quarter, which stays plain: the
// picture panels write the name there.
const QRectF BODY(30, 37, 100, 82);

// Sizes are set in pixels rather than points, so text in the generated images has the same size
// whatever the screen resolution; the font is bold unless asked otherwise.
QFont font(int px, bool bold = true) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Spreads n colours evenly round the hue circle from offset degrees, at saturation 230 and value
// 255; qMax keeps n of 0 from dividing by zero. The integer product i * 360 is taken before
// dividing: i = 3, n = 12 gives 90, and offset 300 then wraps by % 360 to 30.
QColor hue(int i, int n, int offset = 0) {
    return QColor::fromHsv((offset + i * 360 / qMax(1, n)) % 360, 230, 255);
}

// A dark tile with the name on top; p is left painting on image.
void tile(const QString& name, QPainter& p, QImage& image) {
    // image is replaced by a fresh canvas and p is begun on it but not ended. The caller draws the
    // device and must call p.end() before it uses image, as devicePicture and the DX lambdas do.
    image = canvas(TILE, TILE);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, TILE);
    bg.setColorAt(0, QColor(44, 44, 52));
    bg.setColorAt(1, QColor(22, 22, 26));
    p.setPen(QPen(QColor(90, 90, 100), 2));
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(1, 1, TILE - 2, TILE - 2), 14, 14);
    p.setPen(Qt::white);
    // Names longer than 14 characters drop from 18 to 15 pixels, and word wrap lets a long name
    // break across lines inside the 30-pixel-high band.
    QFont f = font(name.size() > 14 ? 15 : 18);
    p.setFont(f);
    p.drawText(QRectF(4, 4, TILE - 8, NAME_BAND - 4), Qt::AlignCenter | Qt::TextWordWrap, name);
}

// A ring of coloured LED segments around a hub, with fan blades when asked.
void ringFan(QPainter& p, const QRectF& r, int leds, double ratio, int blades, int hueOffset = 0) {
    // The radius is half the shorter side of r, so a non-square r gives a circle centred in it.
    // The layers are drawn in order: dark disc, LED pie segments, hub disc of radius outer *
    // ratio, optional blades, then a cap of radius inner * 0.28 over the blades' roots.
    const QPointF c = r.center();
    const double outer = qMin(r.width(), r.height()) / 2;
    p.setPen(QPen(QColor(70, 70, 70), 2));
    p.setBrush(QColor(30, 30, 34));
    p.drawEllipse(c, outer, outer);
    for (int i = 0; i < leds; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(hue(i, leds, hueOffset));
        const QRectF box(c.x() - outer + 3, c.y() - outer + 3, 2 * outer - 6, 2 * outer - 6);
        // drawPie takes sixteenths of a degree, counted counter-clockwise from three o'clock.
        // Starting at 90 - i * step with a negative span walks clockwise from twelve o'clock, and
        // each segment is 3 degrees short of its step, which leaves the gaps. For example, leds =
        // 12 gives segment 1 a start of 60 degrees and a span of -27. With leds = 0 the loop never
        // runs.
        p.drawPie(box, int((90 - i * 360.0 / leds) * 16), int(-(360.0 / leds - 3) * 16));
    }
    // The hub covers the inner part of the segments, so only a band of width outer * (1 - ratio)
    // stays lit; ratio 1.0, as squareFan passes, hides them all.
    const double inner = outer * ratio;
    p.setBrush(QColor(18, 18, 22));
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(c, inner, inner);
    if (blades > 0) {
        p.setBrush(QColor(120, 120, 130));
        p.setPen(QPen(QColor(60, 60, 66), 1));
        for (int i = 0; i < blades; ++i) {
            // save and restore keep each blade's rotation from adding to the next, so every blade
            // is the same local shape pointing up from the centre, turned by i * 360 / blades
            // degrees.
            p.save();
            p.translate(c);
            p.rotate(i * 360.0 / blades);
            QPainterPath blade;
            // The blade's outline starts and ends at (0, -inner * 0.25) and reaches out to 0.95 of
            // the hub radius, so it stays on the hub disc.
            blade.moveTo(0, -inner * 0.25);
            blade.cubicTo(inner * 0.45, -inner * 0.45, inner * 0.55, -inner * 0.8, inner * 0.15,
                          -inner * 0.95);
            blade.cubicTo(inner * 0.05, -inner * 0.7, -inner * 0.05, -inner * 0.45, 0, -inner * 0.25);
            p.drawPath(blade);
            p.restore();
        }
    }
    p.setBrush(QColor(50, 50, 56));
    p.setPen(QPen(QColor(140, 140, 150), 1.5));
    p.drawEllipse(c, inner * 0.28, inner * 0.28);
}

// A square fan frame with four columns of LEDs (the Q3).
void squareFan(QPainter& p, const QRectF& r) {
    // s is the shorter side of r, and the square is centred in r. Columns 0 and 2 run down the
    // left and right edges and columns 1 and 3 along the top and bottom. The 36 LEDs (4 x 9) take
    // 36 distinct hue slots starting at 200.
    const double s = qMin(r.width(), r.height());
    const QRectF sq(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    p.setPen(QPen(QColor(80, 80, 90), 2));
    p.setBrush(QColor(28, 28, 32));
    p.drawRoundedRect(sq, 10, 10);
    for (int col = 0; col < 4; ++col) {
        const bool vertical = col % 2 == 0;
        for (int i = 0; i < 9; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(hue(col * 9 + i, 36, 200));
            // t is the offset along the side. The side less two 10-pixel margins is cut into 9
            // slots, and each LED is 2 pixels shorter than its slot; for BODY, s = 82 gives slots
            // of about 6.9 and LEDs about 4.9 long.
            const double t = 10 + i * (s - 20) / 9.0;
            QRectF led;
            if (vertical)
                led = QRectF(col == 0 ? sq.left() + 2 : sq.right() - 8, sq.top() + t, 6, (s - 20) / 9.0 - 2);
            else
                led = QRectF(sq.left() + t, col == 1 ? sq.top() + 2 : sq.bottom() - 8, (s - 20) / 9.0 - 2, 6);
            p.drawRect(led);
        }
    }
    // With no LEDs and ratio 1.0, the inner fan is only a dark disc with nine blades and a cap,
    // set 14 pixels in from the frame.
    ringFan(p, sq.adjusted(14, 14, -14, -14), 0, 1.0, 9);
}

// A water block: a metal base with fittings and a lit ring or panel on top.
void waterBlock(QPainter& p, const QRectF& r, int style, int leds) {
    // The base leaves 10 pixels at the top of r for the two 12-high fittings, which start at
    // base.top() - 10 and so overlap the base by 2.
    const QRectF base = r.adjusted(4, 10, -4, -2);
    QLinearGradient metal(base.topLeft(), base.bottomRight());
    metal.setColorAt(0, QColor(170, 170, 180));
    metal.setColorAt(1, QColor(80, 80, 90));
    p.setPen(QPen(QColor(50, 50, 56), 2));
    p.setBrush(metal);
    p.drawRoundedRect(base, 8, 8);
    // Two fittings on top.
    p.setBrush(QColor(60, 60, 66));
    p.drawRect(QRectF(base.left() + 14, base.top() - 10, 16, 12));
    p.drawRect(QRectF(base.right() - 30, base.top() - 10, 16, 12));
    // top is the lit area on the base. Style 0 draws a ring without blades, style 1 LEDs round a
    // rectangle, and any other style takes the octagon branch.
    const QRectF top = base.adjusted(12, 10, -12, -8);
    if (style == 0) { // round lit ring
        ringFan(p, top, leds, 0.7, 0, 120);
    } else if (style == 1) { // square lit frame
        p.setPen(Qt::NoPen);
        for (int i = 0; i < leds; ++i) {
            p.setBrush(hue(i, leds, 30));
            // t runs from 0 to 4 round the perimeter: its whole part picks the side (top, right,
            // bottom, left, clockwise) and its fraction the place along it. For example, leds = 12
            // and i = 5 give t = 1.67, the right edge two thirds of the way down. Each side gets a
            // quarter of the LEDs whatever its length.
            const double t = i * 4.0 / leds;
            const int side = int(t);
            const double f = t - side;
            const double w = top.width(), h = top.height();
            QPointF at = side == 0   ? QPointF(top.left() + f * w, top.top())
                         : side == 1 ? QPointF(top.right(), top.top() + f * h)
                         : side == 2 ? QPointF(top.right() - f * w, top.bottom())
                                     : QPointF(top.left(), top.bottom() - f * h);
            p.drawEllipse(at, 5, 5);
        }
        p.setBrush(QColor(25, 25, 30));
        p.drawRoundedRect(top.adjusted(10, 10, -10, -10), 4, 4);
    } else { // octagonal window with a lit centre
        QPolygonF oct;
        for (int i = 0; i < 8; ++i) {
            // Vertices start at 22.5 degrees and step 45, which makes the top, bottom and sides
            // flat. Scaling by half the width and half the height stretches the octagon to fill
            // top.
            const double a = (22.5 + i * 45) * M_PI / 180;
            oct << top.center() + QPointF(std::cos(a) * top.width() / 2, std::sin(a) * top.height() / 2);
        }
        p.setPen(QPen(QColor(40, 40, 44), 2));
        p.setBrush(QColor(25, 25, 30));
        p.drawPolygon(oct);
        for (int i = 0; i < leds; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(hue(i, leds, 280));
            const double a = (i * 360.0 / leds) * M_PI / 180;
            // The LEDs lie on a circle of radius 0.32 times top's width, even when top is not
            // square.
            p.drawEllipse(top.center() + QPointF(std::cos(a), std::sin(a)) * top.width() * 0.32, 5, 5);
        }
    }
}

// A pump with a cylindrical reservoir: liquid inside, a lit ring at its top.
void pumpReservoir(QPainter& p, const QRectF& r, int leds) {
    // The 56-wide tube runs from 10 below r's top to 24 above its bottom, which leaves room for
    // the 26-high base drawn from the tube's bottom. The cap overhangs the tube by 8 on each side.
    const QRectF tube(r.center().x() - 28, r.top() + 10, 56, r.height() - 34);
    QLinearGradient glass(tube.left(), 0, tube.right(), 0);
    glass.setColorAt(0, QColor(60, 110, 170, 200));
    glass.setColorAt(0.5, QColor(130, 190, 255, 200));
    glass.setColorAt(1, QColor(50, 90, 150, 200));
    p.setPen(QPen(QColor(180, 180, 190), 2));
    p.setBrush(glass);
    p.drawRect(tube);
    p.setBrush(QColor(60, 60, 66));
    p.drawRoundedRect(QRectF(tube.left() - 8, tube.top() - 8, tube.width() + 16, 14), 4, 4);
    p.drawRoundedRect(QRectF(r.center().x() - 44, tube.bottom(), 88, 26), 6, 6);
    for (int i = 0; i < leds; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(hue(i, leds, 160));
        // The LEDs are spread from 4 inside the tube's left edge to 4 inside its right, on the
        // base's middle line, 13 below the tube. qMax keeps leds = 1 from dividing by zero and
        // puts that single LED at the left.
        p.drawEllipse(
            QPointF(tube.left() + 4 + i * (tube.width() - 8) / qMax(1, leds - 1), tube.bottom() + 13), 3.5,
            3.5);
    }
}

// A radiator: fins under a strip of LEDs.
void radiator(QPainter& p, const QRectF& r, int leds) {
    // The 70-high body starts 30 above r's centre. Fins are vertical lines every 5 pixels,
    // starting 14 below the top so the LED strip has the top band to itself.
    const QRectF body(r.left(), r.center().y() - 30, r.width(), 70);
    p.setPen(QPen(QColor(70, 70, 76), 2));
    p.setBrush(QColor(40, 40, 46));
    p.drawRect(body);
    p.setPen(QPen(QColor(100, 100, 110), 1));
    for (double x = body.left() + 4; x < body.right() - 2; x += 5)
        p.drawLine(QPointF(x, body.top() + 14), QPointF(x, body.bottom() - 4));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < leds; ++i) {
        p.setBrush(hue(i, leds, 0));
        // The width less 8 pixels of margin is cut into leds slots, each LED 2 pixels narrower
        // than its slot: BODY's 100 pixels and 12 LEDs give slots of 7.67 and LEDs 5.67 wide.
        p.drawRect(QRectF(body.left() + 4 + i * (body.width() - 8) / leds, body.top() + 3,
                          (body.width() - 8) / leds - 2, 8));
    }
}

// A graphics-card water block: long plate, lit edge.
void gpuBlock(QPainter& p, const QRectF& r, int leds) {
    // The 68-high plate is centred on r, with a dark window set in from it. The LEDs run along its
    // top edge, sliced like the radiator's but with 12 pixels of margin, and two fitting discs are
    // centred 6 below its bottom right.
    const QRectF plate(r.left(), r.center().y() - 34, r.width(), 68);
    QLinearGradient g(plate.topLeft(), plate.bottomLeft());
    g.setColorAt(0, QColor(150, 150, 160));
    g.setColorAt(1, QColor(70, 70, 80));
    p.setPen(QPen(QColor(40, 40, 46), 2));
    p.setBrush(g);
    p.drawRoundedRect(plate, 6, 6);
    p.setBrush(QColor(30, 30, 36));
    p.drawRoundedRect(plate.adjusted(10, 16, -10, -10), 4, 4);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < leds; ++i) {
        p.setBrush(hue(i, leds, 60));
        p.drawRect(QRectF(plate.left() + 6 + i * (plate.width() - 12) / leds, plate.top() + 4,
                          (plate.width() - 12) / leds - 2, 7));
    }
    p.setBrush(QColor(60, 60, 66));
    p.drawEllipse(QPointF(plate.right() - 18, plate.bottom() + 6), 7, 7);
    p.drawEllipse(QPointF(plate.right() - 38, plate.bottom() + 6), 7, 7);
}

// An LED strip: a slim bar of LEDs, drawn at a slant.
void ledStrip(QPainter& p, const QRectF& r, int leds) {
    // The bar is drawn in a frame centred on r and turned by -20 degrees, which lifts its right
    // end on screen; restore hands the painter back unturned.
    p.save();
    p.translate(r.center());
    p.rotate(-20);
    const QRectF bar(-r.width() / 2, -9, r.width(), 18);
    p.setPen(QPen(QColor(80, 80, 90), 2));
    p.setBrush(QColor(20, 20, 24));
    p.drawRoundedRect(bar, 8, 8);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < leds; ++i) {
        p.setBrush(hue(i, leds, 90));
        // The LEDs run from 8 in from the bar's left end to 8 in from its right, over leds - 1
        // gaps, so leds must be at least 2.
        p.drawEllipse(QPointF(bar.left() + 8 + i * (bar.width() - 16) / (leds - 1), 0), 4, 4);
    }
    p.restore();
}

// A water-cooled memory module: the board, a channel of coolant and two columns of LEDs.
void memoryModule(QPainter& p, const QRectF& r, bool water) {
    // board is a 48-wide strip centred in r. The contact loop gives a single row, because y starts
    // at bottom - 10 and its next step, bottom - 2, fails the test. The spreader then covers all
    // but the bottom 16 pixels, so the contacts stay visible.
    const QRectF board(r.center().x() - 24, r.top() + 2, 48, r.height() - 6);
    p.setPen(QPen(QColor(60, 60, 66), 2));
    p.setBrush(QColor(30, 90, 50));
    p.drawRect(board);
    p.setBrush(QColor(200, 170, 60));
    for (double y = board.bottom() - 10; y < board.bottom() - 2; y += 8)
        for (double x = board.left() + 3; x < board.right() - 3; x += 5)
            p.drawRect(QRectF(x, y, 3, 6));
    QLinearGradient spreader(board.left(), 0, board.right(), 0);
    spreader.setColorAt(0, QColor(90, 90, 100));
    spreader.setColorAt(1, QColor(170, 170, 180));
    p.setBrush(spreader);
    p.drawRect(board.adjusted(2, 2, -2, -16));
    // memoryPicture passes false and drawDevice's case 15 passes true; the channel is a
    // translucent blue bar down the middle.
    if (water) {
        p.setBrush(QColor(90, 160, 240, 200));
        p.drawRect(QRectF(board.center().x() - 5, board.top() + 6, 10, board.height() - 30));
    }
    p.setPen(Qt::NoPen);
    // Two columns of six LEDs, 9 and 39 pixels from the board's left, share 12 hue slots from 180.
    for (int col = 0; col < 2; ++col)
        for (int i = 0; i < 6; ++i) {
            p.setBrush(hue(col * 6 + i, 12, 180));
            p.drawEllipse(
                QPointF(board.left() + 9 + col * 30, board.top() + 10 + i * (board.height() - 30) / 6), 3, 3);
        }
}

// A PC case with its top and/or bottom LED strips lit.
void pcCase(QPainter& p, const QRectF& r, bool top, bool bottom) {
    // body is r less 22 on each side, with a tinted window inside it. strip draws 12 blocks near
    // the top and 12 near the bottom, coloured in hues when that flag is set and dark grey
    // otherwise.
    const QRectF body = r.adjusted(22, 0, -22, 0);
    p.setPen(QPen(QColor(90, 90, 100), 2));
    p.setBrush(QColor(26, 26, 30));
    p.drawRoundedRect(body, 6, 6);
    p.setBrush(QColor(50, 60, 80, 160));
    p.drawRect(body.adjusted(10, 16, -10, -16));
    auto strip = [&](double y, bool lit) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 12; ++i) {
            p.setBrush(lit ? hue(i, 12, 300) : QColor(60, 60, 66));
            p.drawRect(
                QRectF(body.left() + 6 + i * (body.width() - 12) / 12, y, (body.width() - 12) / 12 - 1.5, 7));
        }
    };
    strip(body.top() + 4, top);
    strip(body.bottom() - 11, bottom);
    // The part that is meant gets an arrow.
    if (top == bottom) return;
    // The arrow stands 8 in from r's right edge, outside the body.
    const double x = r.right() - 8;
    // The tip is 6 inside the lit strip's end of the body. dir points back from the tip along the
    // shaft, down for a top tip and up for a bottom one. The shaft spans 6 to 26 from the tip and
    // the head 0 to 10, so the two overlap by 4.
    const double tip = top ? body.top() + 6 : body.bottom() - 6;
    const double dir = top ? 1 : -1; // from the tip back along the shaft
    p.setPen(QPen(QColor(255, 220, 80), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, tip + dir * 26), QPointF(x, tip + dir * 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 80));
    p.drawPolygon(
        QPolygonF({QPointF(x, tip), QPointF(x - 7, tip + dir * 10), QPointF(x + 7, tip + dir * 10)}));
}

// The trailing comments give the name each code is drawn for. Code 0 and any code with no case
// fall to default, which leaves the tile with only its name.
void drawDevice(QPainter& p, int code) {
    switch (code) {
    case 1:
        ringFan(p, BODY, 12, 0.8, 7);
        break; // Orbix Plus: ring fan
    case 2:
        waterBlock(p, BODY, 0, 6);
        break; // Glacio RGB: water block
    case 3:
        // The 6-pixel inset makes this ring smaller than case 1's, and ratio 0.86 thins its lit
        // band.
        ringFan(p, BODY.adjusted(6, 6, -6, -6), 9, 0.86, 9, 200);
        break; // Clarion Plus: slim ring fan
    case 4: {  // Orbix Duo: two rings
        ringFan(p, BODY, 12, 0.8, 7, 0);
        // BODY less 33 and 24 is a centred 34 x 34 square, so this ring's radius of 17 lies inside
        // the first ring's hub of radius 32.8.
        ringFan(p, BODY.adjusted(33, 24, -33, -24), 6, 0.55, 0, 180);
        break;
    }
    case 5:
        ringFan(p, BODY, 30, 0.85, 11, 40);
        break; // Orbix Trio: wide ring fan
    case 6:
        squareFan(p, BODY);
        break; // Q3: square fan
    case 7:
        radiator(p, BODY, 12);
        break; // Fin360 Plus: radiator
    case 8:
        pumpReservoir(p, BODY, 12);
        break; // MR40-K7 Plus: pump reservoir
    case 9:
        waterBlock(p, BODY, 0, 12);
        break; // B4 Plus: round-top block
    case 10:
        gpuBlock(p, BODY, 12);
        break; // Gfxblock Plus: GPU block
    case 11:
        ledStrip(p, BODY, 12);
        break; // Beamo Plus: LED strip
    case 12:
        waterBlock(p, BODY, 1, 12);
        break; // B5 Plus: square-top block
    case 13:
        waterBlock(p, BODY, 2, 12);
        break; // B6 Plus: octagonal block
    case 14: { // DAZ Aredude: pump top
        p.setBrush(QColor(60, 60, 66));
        p.setPen(QPen(QColor(40, 40, 44), 2));
        // The plate starts 52 below BODY's top. The ring drawn after it fills a 64 x 64 area from
        // BODY's top, so its circle reaches down over the plate's upper edge.
        p.drawRoundedRect(BODY.adjusted(8, 52, -8, 0), 6, 6);
        ringFan(p, BODY.adjusted(18, 0, -18, -18), 6, 0.6, 0, 300);
        break;
    }
    case 15:
        memoryModule(p, BODY, true);
        break; // AquaMem: water-cooled memory
    case 16: { // Zava 20: fan with lit corners
        ringFan(p, BODY, 24, 0.85, 9, 100);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(hue(i, 4, 100));
            // An odd i puts the dot on the right and i of 2 or 3 puts it at the bottom; each dot
            // is 8 in from its corner of BODY.
            const QPointF corner(i % 2 ? BODY.right() - 8 : BODY.left() + 8,
                                 i / 2 ? BODY.bottom() - 8 : BODY.top() + 8);
            p.drawEllipse(corner, 7, 7);
        }
        break;
    }
    case 17: { // Orbix Quad: four rings
        // The radii are 41, 34 and 25, and each ring fits inside the previous ring's hub (36.9,
        // then 28.9), so all three lit bands show. Only the smallest ring has blades.
        ringFan(p, BODY, 24, 0.9, 0, 0);
        ringFan(p, BODY.adjusted(7, 7, -7, -7), 18, 0.85, 0, 90);
        ringFan(p, BODY.adjusted(16, 16, -16, -16), 12, 0.8, 7, 180);
        break;
    }
    case 18:
        pcCase(p, BODY, true, false);
        break; // Vaultcase top strip
    case 19:
        pcCase(p, BODY, false, true);
        break; // Vaultcase bottom strip
    default:
        break;
    }
}

// The two composite names get drawings of their own; any other name is turned into a code for
// drawDevice. tile begins p, and p.end() here finishes the painting before the image is returned.
QImage devicePicture(const QString& name) {
    QPainter p;
    QImage image;
    tile(name, p, image);
    if (name == QLatin1String(lw::COMPOSITE_DX)) {
        // A water block at the lower left and two ring fans at the right overlap; the lower fan's
        // hues are turned by 180 degrees.
        waterBlock(p, QRectF(18, 59, 56, 60), 0, 6);
        ringFan(p, QRectF(70, 35, 46, 46), 12, 0.8, 7);
        ringFan(p, QRectF(84, 73, 46, 46), 12, 0.8, 7, 180);
    } else if (name == QLatin1String(lw::COMPOSITE_CASE)) {
        pcCase(p, BODY, true, true);
    } else {
        drawDevice(p, lw::deviceNameToCode(name));
    }
    p.end();
    return image;
}

QImage background() {
    // Layers in order: a vertical gradient, a grid every 40 pixels at alpha 10, a red glow centred
    // on the controller picture's rectangle that fades to clear at radius 420, then a darker band
    // 260 pixels wide down the left.
    QImage image = canvas(lw::config::BACKGROUND_WIDTH, lw::config::BACKGROUND_HEIGHT);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, QColor(44, 44, 50));
    g.setColorAt(1, QColor(26, 26, 30));
    p.fillRect(image.rect(), g);
    // A faint grid, and a glow behind the controller.
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    for (int x = 0; x < image.width(); x += 40)
        p.drawLine(x, 0, x, image.height());
    for (int y = 0; y < image.height(); y += 40)
        p.drawLine(0, y, image.width(), y);
    QRadialGradient glow(lw::config::CONTROLLER_PICTURE.center(), 420);
    glow.setColorAt(0, QColor(120, 20, 20, 60));
    glow.setColorAt(1, QColor(120, 20, 20, 0));
    p.fillRect(image.rect(), glow);
    // The list column.
    p.fillRect(QRect(0, 0, 260, image.height()), QColor(0, 0, 0, 40));
    return image;
}

// The controller as seen from above: a box with its five sockets exactly where the page's
// connector lines end.
QImage controllerPicture() {
    // The image takes CONTROLLER_PICTURE's size. socketOf gives page coordinates, so subtracting
    // the area's top-left turns them into image coordinates, and each 44 x 24 socket is centred on
    // its point.
    const QRect area = lw::config::CONTROLLER_PICTURE;
    QImage image = canvas(area.width(), area.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(10, 12, area.width() - 20, area.height() - 24);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(70, 70, 78));
    g.setColorAt(1, QColor(36, 36, 42));
    p.setPen(QPen(QColor(120, 120, 130), 2));
    p.setBrush(g);
    p.drawRoundedRect(body, 18, 18);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(8, 8, -8, -8), 12, 12);
    // Sockets.
    for (int i = 0; i < 5; ++i) {
        const QPoint s = lw::config::socketOf(i) - area.topLeft();
        const QRectF socket(s.x() - 22, s.y() - 12, 44, 24);
        p.setPen(QPen(QColor(160, 160, 170), 2));
        p.setBrush(QColor(18, 18, 20));
        p.drawRoundedRect(socket, 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 170, 60));
        for (int k = 0; k < 3; ++k)
            p.drawRect(QRectF(socket.left() + 9 + k * 10, socket.center().y() - 3, 6, 6));
        p.setPen(QColor(200, 200, 210));
        p.setFont(font(14));
        // Sockets with i of 3 and 4 (numbers 4 and 5) get their label below them; the others get
        // theirs above.
        const bool top = i >= 3;
        p.drawText(QRectF(socket.left(), top ? socket.bottom() + 2 : socket.top() - 22, socket.width(), 20),
                   Qt::AlignCenter, QString::number(i + 1));
    }
    // The mark and a status light in the middle.
    const QColor colours[] = {QColor(255, 60, 90), QColor(60, 220, 140), QColor(70, 140, 255)};
    const QPointF mid = body.center();
    // Three rings of radius 30, centred 40 apart, overlap round the body's middle; the caption
    // sits 34 below that middle.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(colours[i], 5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(mid.x() - 40 + i * 40, mid.y()), 30, 30);
    }
    p.setPen(QColor(200, 200, 210));
    p.setFont(font(14, false));
    p.drawText(QRectF(body.left(), mid.y() + 34, body.width(), 22), Qt::AlignCenter,
               QStringLiteral("USB RGB CONTROLLER"));
    return image;
}

// The thick pen's round join rounds the triangle's corners, and the rounded bar and the dot below
// it form the exclamation mark.
QImage warningSign() {
    QImage image = canvas(200, 200);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tri;
    tri.moveTo(100, 14);
    tri.lineTo(190, 178);
    tri.lineTo(10, 178);
    tri.closeSubpath();
    p.setPen(QPen(QColor(40, 30, 0), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(250, 200, 30));
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 0));
    p.drawRoundedRect(QRectF(91, 64, 18, 70), 8, 8);
    p.drawEllipse(QPointF(100, 152), 11, 11);
    return image;
}

// Five rows of 14 keys sit on a pitch of 15.8 across and 17.5 down: 6 + 14 * 15.8 = 227.2 fits the
// 228-wide body. The outline hue depends on c + r, so colours run diagonally, using 17 of the 19
// hue slots.
QImage keyboardPicture() {
    QImage image = canvas(240, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(6, 70, 228, 96);
    p.setPen(QPen(QColor(90, 90, 100), 2));
    p.setBrush(QColor(24, 24, 28));
    p.drawRoundedRect(body, 8, 8);
    const int rows = 5, cols = 14;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QRectF key(body.left() + 6 + c * 15.8, body.top() + 6 + r * 17.5, 13, 14);
            p.setPen(QPen(hue(c + r, cols + rows, 0), 1.5));
            p.setBrush(QColor(40, 40, 46));
            p.drawRoundedRect(key, 2, 2);
        }
    p.setPen(Qt::white);
    p.setFont(font(22));
    p.drawText(QRectF(0, 20, 240, 40), Qt::AlignCenter, QStringLiteral("Tier 20 GT"));
    return image;
}

QImage memoryPicture() {
    QImage image = canvas(100, 100);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The same module as drawDevice's case 15, but without the coolant channel and on its own 100
    // x 100 canvas.
    memoryModule(p, QRectF(10, 4, 80, 92), false);
    return image;
}

// The numbered pictures of one family's list, and the sub-lists' parts.
[[maybe_unused]] const bool registered = [] {
    // The lambda runs once, during static initialisation of this file. Each boxtype's device list
    // goes to its own folder; entry k, counted from 1, becomes folder/k.png, and entry 0 gets no
    // picture.
    const struct {
        int boxtype;
        const char* folder;
    } lists[] = {{0, "list/"}, {1, "list1/"}, {2, "list2/"}, {3, "list4/"}};
    for (const auto& l : lists) {
        const QStringList& names = lw::deviceListOfBoxtype(l.boxtype);
        for (int k = 1; k < names.size(); ++k) {
            const QString name = names.at(k);
            // name is captured by value, so each closure keeps its own copy, and nothing is drawn
            // until the entry's draw is called.
            registry().push_back({QString::fromLatin1(l.folder) + QString::number(k) + QStringLiteral(".png"),
                                  [name] { return devicePicture(name); }});
        }
    }
    // The DX parts are drawn here under names of their own rather than through devicePicture, and
    // each lambda ends the painter that tile began.
    registry().push_back({QStringLiteral("DX/1.png"), [] {
                              QPainter p;
                              QImage image;
                              tile(QStringLiteral("Glacio DX WB"), p, image);
                              waterBlock(p, BODY, 0, 6);
                              p.end();
                              return image;
                          }});
    registry().push_back({QStringLiteral("DX/2.png"), [] {
                              QPainter p;
                              QImage image;
                              tile(QStringLiteral("Glacio DX Fan"), p, image);
                              ringFan(p, BODY, 12, 0.8, 7, 0);
                              ringFan(p, BODY.adjusted(33, 24, -33, -24), 6, 0.55, 0, 180);
                              p.end();
                              return image;
                          }});
    // These go through devicePicture by name, so what they show depends on the code
    // deviceNameToCode returns for each name.
    registry().push_back({QStringLiteral("Vaultcase/1.png"),
                          [] { return devicePicture(QStringLiteral("Vaultcase 350P Top")); }});
    registry().push_back({QStringLiteral("Vaultcase/2.png"),
                          [] { return devicePicture(QStringLiteral("Vaultcase 350P Bottom")); }});
    // The value exists only to make the lambda run.
    return true;
}();

} // namespace

LW_PICTURE(QStringLiteral("background.png"), background);
LW_PICTURE(QStringLiteral("controllerbox.png"), controllerPicture);
LW_PICTURE(QStringLiteral("Warning.png"), warningSign);
LW_PICTURE(QStringLiteral("VKP_tr20_GT.png"), keyboardPicture);
LW_PICTURE(QStringLiteral("BRAWNMEM.png"), memoryPicture);

} // namespace imagegen
