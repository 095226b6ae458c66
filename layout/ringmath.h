#pragma once
// The geometry of the ring LED maps, without widgets: which LED lies under a point of a
// ring map, and where each LED's sector is drawn. Drawing and hit test read the same band
// table, so what the user sees is what a click hits.
//
// A ring map is drawn in a square of edge `size`; its centre is (h, h) with h = size / 2
// (integer), and a point's radius r is its distance from the centre divided by h. Angles
// run clockwise from the 12 o'clock direction, 0 <= angle < 360.
//
// Pure functions and value types; safe on any thread.
#include <QVector>

namespace lw {

// The five ring map classes.
enum class RingKind { TaiChi, TaiChi_18, TaiChi_30, TaiChi_54, TaiChi_Trio20 };

// One concentric band of LEDs. A point belongs to it when rMin <= r <= rMax (each end
// inclusive or not). LED firstLed + k fills the sector [start + k * width, start + (k + 1)
// * width) clockwise, or, for a band numbered counter-clockwise, [start - k * width,
// start - k * width + width).
struct RingBand {
    double rMin = 0;
    bool minInclusive = true;
    double rMax = 1.0;
    bool maxInclusive = true;
    int firstLed = 0;
    int count = 0;
    int start = 0; // degrees, where LED firstLed's sector begins
    int width = 0; // degrees per LED
    bool counterClockwise = false;

    bool contains(double r) const {
        return (minInclusive ? r >= rMin : r > rMin) && (maxInclusive ? r <= rMax : r < rMax);
    }
};

// Which angle function the bands of a map are read with (both give the clockwise angle
// from 12 o'clock; they differ only in how a point exactly on a direction rounds).
enum class RingAngle { Acos, Atan };

struct RingLayout {
    RingKind kind = RingKind::TaiChi;
    int ledCount = 0;
    RingAngle angle = RingAngle::Acos;
    QVector<RingBand> bands; // from the outside inwards; they never overlap

    // The radius inside which the hub is drawn (the innermost band's rMin).
    double hubRadius() const { return bands.isEmpty() ? 0 : bands.last().rMin; }
};

// The band table of a map class. ledCount and ratio are the values the map was created
// with (TaiChi: 6, 9 or 12 LEDs, ratio 0.8; the others take their fixed counts and use the
// ratio as the outer band's inner edge). deviceType turns the TaiChi ring by the catalog's
// ring turn (120 degrees for the DX water block). A TaiChi count of 0 or less gives no bands.
RingLayout ringLayout(RingKind kind, int ledCount, double ratio, int deviceType);

// The LED count of each class (TaiChi: whatever it was created with).
int ringLedCount(RingKind kind, int taiChiCount);

// The clockwise angle of (x, y) from the 12 o'clock direction around (size / 2, size / 2),
// with acos as the ring maps have always measured it. A point on the centre gives 0.
double ringAngle(int x, int y, int size);
// The same angle from the arctangent (counter-clockwise from 3 o'clock, turned into the
// clockwise angle from 12 o'clock).
double ringAngleAtan(int x, int y, int size);
// r of a point: its distance from the centre divided by size / 2 (integer); -1 when the
// map has no size.
double ringRadius(int x, int y, int size);

// The LED under (x, y), or -1 when the point lies in no band (the hub, a gap between
// bands, outside the ring). Bands are tried from the outside inwards; the first that
// contains r decides.
int ringHit(const RingLayout& layout, int x, int y, int size);

// Where LED `led` is drawn: its band and its sector, clockwise from 12 o'clock.
struct RingSector {
    int band = -1;
    int start = 0; // degrees clockwise from 12 o'clock, 0..359
    int width = 0;
    // The same sector in Qt's angles (counter-clockwise from 3 o'clock), as drawPie wants
    // them in whole degrees.
    int qtStart() const { return ((90 - start - width) % 360 + 360) % 360; }
};
RingSector ringSector(const RingLayout& layout, int led);

// Sizes of the hub pictures of a ring map of edge `size`: each diameter is centred in the
// drawing square (margin 1, edge size - 2) at offset (size - 2 - d) / 2 + 1.
struct RingHubGeometry {
    int outerDiameter = 0;            // size - 2
    int discSize = 0, discOffset = 0; // the hub disc and the blade picture
    int bladeSize = 0, bladeOffset = 0;
    int logoSize = 0, logoOffset = 0;
};
RingHubGeometry ringHubGeometry(RingKind kind, int size);

} // namespace lw
