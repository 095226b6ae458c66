// The ring maps' geometry: for every class a table of points and the LED each one hits.
// Points are given by their radius r (in units of size / 2) and their clockwise angle from
// 12 o'clock, and turned into pixels of a map of edge 200 (centre (100, 100)).
#include "layout/ringmath.h"

#include <QtTest>
#include <cmath>

using namespace lw;

Q_DECLARE_METATYPE(lw::RingKind)

namespace {

constexpr int kSize = 200;

QPoint polar(double r, double clockwiseDeg) {
    const double a = clockwiseDeg * M_PI / 180.0;
    const double h = kSize / 2;
    return QPoint(int(std::lround(h + r * h * std::sin(a))), int(std::lround(h - r * h * std::cos(a))));
}

double ratioOf(RingKind kind) {
    return kind == RingKind::TaiChi || kind == RingKind::TaiChi_18 ? 0.8 : 0.85;
}

} // namespace

class TestRingMath : public QObject {
    Q_OBJECT
private slots:
    // The angle runs clockwise from 12 o'clock; both angle functions agree off the centre.
    void angles_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("angle");
        QTest::newRow("12 o'clock") << 100 << 10 << 0.0;
        QTest::newRow("3 o'clock") << 190 << 100 << 90.0;
        QTest::newRow("6 o'clock") << 100 << 190 << 180.0;
        QTest::newRow("9 o'clock") << 10 << 100 << 270.0;
        QTest::newRow("half past 1") << 150 << 50 << 45.0;
        QTest::newRow("half past 10") << 50 << 50 << 315.0;
        QTest::newRow("just left of 12") << 99 << 0 << 359.427;
    }
    void angles() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, angle);
        QVERIFY2(std::abs(ringAngle(x, y, kSize) - angle) < 1e-3,
                 qPrintable(QString::number(ringAngle(x, y, kSize))));
        QVERIFY(std::abs(ringAngleAtan(x, y, kSize) - angle) < 1e-3);
        QVERIFY(ringAngle(x, y, kSize) < 360.0);
    }

    // The table of every class: (r, angle) -> LED, -1 for no LED. Radii exactly on a band's
    // edges are the interesting rows: both ends of the outer band hit, and the bands are
    // tried from the outside in.
    void hits_data() {
        QTest::addColumn<RingKind>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("led");
        auto row = [](const char* name, RingKind kind, int count, int type, QPoint p, int led) {
            QTest::newRow(name) << kind << count << type << p.x() << p.y() << led;
        };
        const RingKind T = RingKind::TaiChi;
        // One ring of 12: the outer edge r = 1.0 and the ratio r = 0.8 both hit.
        row("12: r=1.0 at 12 o'clock", T, 12, 1, QPoint(100, 0), 0);
        row("12: r=0.8 at 12 o'clock", T, 12, 1, QPoint(100, 20), 0);
        row("12: r=0.8 at 3 o'clock", T, 12, 1, QPoint(180, 100), 3);
        row("12: r=1.0 at 9 o'clock", T, 12, 1, QPoint(0, 100), 9);
        row("12: just inside the ratio", T, 12, 1, QPoint(100, 21), -1);
        row("12: just outside the edge", T, 12, 1, QPoint(100, -1), -1);
        row("12: the centre", T, 12, 1, QPoint(100, 100), -1);
        row("12: last sector", T, 12, 1, polar(0.9, 345), 11);
        row("12: 30 degrees starts LED 1", T, 12, 1, polar(0.9, 31), 1);
        row("9: LED 4 from 160 degrees", T, 9, 3, polar(0.9, 170), 4);
        row("9: LED 8 before 12", T, 9, 3, polar(0.9, 355), 8);
        row("6 fitting: not turned", T, 6, 14, polar(0.9, 150), 2);
        // The DX water block's ring is turned: 4 to 6 o'clock is LED 0.
        row("DX: 4 o'clock side of LED 0", T, 6, 2, polar(0.9, 125), 0);
        row("DX: 6 o'clock side of LED 0", T, 6, 2, polar(0.9, 179), 0);
        row("DX: 12 o'clock is LED 4", T, 6, 2, polar(0.9, 10), 4);
        row("DX: 2 o'clock is LED 5", T, 6, 2, polar(0.9, 70), 5);
        row("DX: 7 o'clock is LED 1", T, 6, 2, polar(0.9, 200), 1);
        row("DX: r=1.0 at 6 o'clock", T, 6, 2, QPoint(100, 200), 1);

        const RingKind D = RingKind::TaiChi_18;
        row("18: 1 o'clock is LED 0", D, 18, 4, polar(0.9, 30), 0);
        row("18: 12 o'clock is LED 1", D, 18, 4, polar(0.9, 0), 1);
        row("18: counter-clockwise on", D, 18, 4, polar(0.9, 320), 2);
        row("18: 2 o'clock is LED 11", D, 18, 4, polar(0.9, 60), 11);
        row("18: r=1.0 at 12", D, 18, 4, QPoint(100, 0), 1);
        row("18: r=0.8", D, 18, 4, QPoint(100, 20), 1);
        row("18: gap between the rings", D, 18, 4, polar(0.75, 30), -1);
        row("18: r=0.7 is the gap", D, 18, 4, QPoint(100, 30), -1);
        row("18: inner 3 to 5 o'clock is 12", D, 18, 4, polar(0.6, 100), 12);
        row("18: inner 5 to 7 o'clock is 13", D, 18, 4, polar(0.6, 170), 13);
        row("18: inner 1 to 3 o'clock is 17", D, 18, 4, polar(0.6, 60), 17);
        row("18: r=0.45 hits", D, 18, 4, QPoint(100, 145), 13);
        row("18: hub", D, 18, 4, polar(0.3, 0), -1);

        const RingKind R = RingKind::TaiChi_30;
        row("30: r=0.85 at 3", R, 30, 5, QPoint(185, 100), 3);
        row("30: r=1.0 at 3", R, 30, 5, QPoint(200, 100), 3);
        row("30: gap 0.8", R, 30, 5, polar(0.8, 10), -1);
        row("30: r=0.7 is a gap", R, 30, 5, QPoint(100, 30), -1);
        row("30: middle", R, 30, 5, polar(0.6, 100), 15);
        row("30: r=0.5 is a gap", R, 30, 5, QPoint(100, 50), -1);
        row("30: inner from 6 o'clock", R, 30, 5, polar(0.3, 185), 24);
        row("30: inner at 12", R, 30, 5, polar(0.3, 5), 27);
        row("30: inner before 6", R, 30, 5, polar(0.3, 175), 29);
        row("30: r=0.2 is the hub", R, 30, 5, QPoint(100, 80), -1);

        const RingKind Q = RingKind::TaiChi_54;
        row("54: outer at 12 is LED 17", Q, 54, 17, polar(0.9, 5), 17);
        row("54: outer from 10 degrees", Q, 54, 17, polar(0.9, 15), 0);
        row("54: r=1.0", Q, 54, 17, QPoint(100, 0), 17);
        row("54: r=0.85 belongs to the outer ring", Q, 54, 17, QPoint(100, 15), 17);
        row("54: second ring from 20 degrees", Q, 54, 17, polar(0.7, 25), 18);
        row("54: second ring at 12", Q, 54, 17, polar(0.7, 5), 35);
        row("54: r=0.6 hits the second ring", Q, 54, 17, QPoint(160, 100), 21);
        row("54: gap 0.55", Q, 54, 17, polar(0.55, 40), -1);
        row("54: r=0.5 hits the third ring", Q, 54, 17, QPoint(100, 50), 36);
        row("54: third ring 80..120", Q, 54, 17, polar(0.45, 100), 38);
        row("54: r=0.39 belongs to the third ring", Q, 54, 17, QPoint(139, 100), 38);
        row("54: fourth ring from 20", Q, 54, 17, polar(0.3, 25), 45);
        row("54: fourth ring at 12", Q, 54, 17, polar(0.3, 5), 53);
        row("54: r=0.2 is the hub", Q, 54, 17, QPoint(100, 120), -1);

        const RingKind Z = RingKind::TaiChi_Trio20;
        row("Trio: outer", Z, 36, 16, polar(0.9, 95), 3);
        row("Trio: r=0.85", Z, 36, 16, QPoint(15, 100), 9);
        row("Trio: middle", Z, 36, 16, polar(0.6, 95), 15);
        row("Trio: inner", Z, 36, 16, polar(0.3, 95), 27);
        row("Trio: inner at 11 o'clock", Z, 36, 16, polar(0.3, 335), 35);
        row("Trio: gap 0.45", Z, 36, 16, polar(0.45, 95), -1);
        row("Trio: r=0.4 is a gap", Z, 36, 16, QPoint(100, 60), -1);
    }
    void hits() {
        QFETCH(RingKind, kind);
        QFETCH(int, count);
        QFETCH(int, type);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, led);
        const RingLayout layout = ringLayout(kind, count, ratioOf(kind), type);
        QCOMPARE(layout.ledCount, count);
        QCOMPARE(ringHit(layout, x, y, kSize), led);
    }

    // Every LED is hit in the middle of the sector it is drawn in, and every band is covered
    // by exactly its LEDs once: drawing and hit test read one table.
    void drawnSectorsAreHit_data() {
        QTest::addColumn<RingKind>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("type");
        QTest::newRow("12") << RingKind::TaiChi << 12 << 1;
        QTest::newRow("9") << RingKind::TaiChi << 9 << 3;
        QTest::newRow("6 turned") << RingKind::TaiChi << 6 << 2;
        QTest::newRow("18") << RingKind::TaiChi_18 << 18 << 4;
        QTest::newRow("30") << RingKind::TaiChi_30 << 30 << 5;
        QTest::newRow("54") << RingKind::TaiChi_54 << 54 << 17;
        QTest::newRow("Trio") << RingKind::TaiChi_Trio20 << 36 << 16;
    }
    void drawnSectorsAreHit() {
        QFETCH(RingKind, kind);
        QFETCH(int, count);
        QFETCH(int, type);
        const RingLayout layout = ringLayout(kind, count, ratioOf(kind), type);
        for (int led = 0; led < count; ++led) {
            const RingSector s = ringSector(layout, led);
            QVERIFY(s.band >= 0);
            const RingBand& b = layout.bands.at(s.band);
            const double r = (b.rMin + b.rMax) / 2;
            const QPoint p = polar(r, s.start + s.width / 2.0);
            QCOMPARE(ringHit(layout, p.x(), p.y(), kSize), led);
            // Qt's angle of the same sector: counter-clockwise from 3 o'clock to its far end.
            QCOMPARE(s.qtStart(), ((90 - s.start - s.width) % 360 + 360) % 360);
        }
        // Walking each band's circle in whole degrees meets only its own LEDs, each of them.
        for (const RingBand& b : layout.bands) {
            QSet<int> met;
            for (int deg = 0; deg < 360; ++deg) {
                const QPoint p = polar((b.rMin + b.rMax) / 2, deg + 0.5);
                const int led = ringHit(layout, p.x(), p.y(), kSize);
                QVERIFY(led >= b.firstLed && led < b.firstLed + b.count);
                met.insert(led);
            }
            QCOMPARE(met.size(), b.count);
        }
    }

    // The DX water block is drawn from Qt angle 330 on: LED 5 at 330..30, LED 0 at 270..330
    // (6 to 4 o'clock); the plain ring from 90 on with its last LED first.
    void dxRingDrawnTurned() {
        const RingLayout layout = ringLayout(RingKind::TaiChi, 6, 0.8, 2);
        QCOMPARE(ringSector(layout, 0).start, 120);
        QCOMPARE(ringSector(layout, 0).qtStart(), 270);
        QCOMPARE(ringSector(layout, 5).qtStart(), 330);
        const RingLayout plain = ringLayout(RingKind::TaiChi, 12, 0.8, 1);
        QCOMPARE(ringSector(plain, 11).qtStart(), 90);
        QCOMPARE(ringSector(plain, 0).qtStart(), 60);
    }

    void noLedsWithoutACount() {
        const RingLayout layout = ringLayout(RingKind::TaiChi, 0, 0.8, 1);
        QCOMPARE(layout.ledCount, 0);
        QCOMPARE(ringHit(layout, 100, 0, kSize), -1);
        QCOMPARE(ringHit(ringLayout(RingKind::TaiChi, 12, 0.8, 1), 0, 0, 0), -1); // no size
    }

    // The hub pictures after a resize to 200: disc and blade 167, logo 60, centred in the
    // drawing square of edge 198.
    void hubGeometry() {
        const RingHubGeometry g = ringHubGeometry(RingKind::TaiChi, 200);
        QCOMPARE(g.outerDiameter, 198);
        QCOMPARE(g.bladeSize, 167);
        QCOMPARE(g.bladeOffset, 16);
        QCOMPARE(g.discSize, 167);
        QCOMPARE(g.logoSize, 60);
        QCOMPARE(g.logoOffset, 70);
        QCOMPARE(ringHubGeometry(RingKind::TaiChi_30, 200).discSize, 44);
    }
};

QTEST_GUILESS_MAIN(TestRingMath)
#include "tst_ringmath.moc"
