/*
 * Maps a point on a ring LED map to an LED index, and an LED back to its sector, using a per-kind
 * table of bands. ringLayout builds the bands: each covers a radius range (as a fraction of half
 * the map size), a run of LED indices, a start angle and a sector width in whole degrees. ringHit
 * finds the first band that contains the point's radius, measures the angle clockwise from 12
 * o'clock with ringAngle or ringAngleAtan, and turns that angle into an index; ringSector does the
 * reverse. ringHubGeometry sizes and centres the disc, blade and logo squares for each kind.
 */
#include "layout/ringmath.h"

#include "core/devicecatalog.h"

#include <cmath>

namespace lw {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A band of `count` LEDs that share the circle evenly.
RingBand band(double rMin, bool minIn, double rMax, bool maxIn, int firstLed, int count, int start, int width,
              bool ccw = false) {
    RingBand b;
    b.rMin = rMin;
    b.minInclusive = minIn;
    b.rMax = rMax;
    b.maxInclusive = maxIn;
    b.firstLed = firstLed;
    b.count = count;
    b.start = start;
    b.width = width;
    b.counterClockwise = ccw;
    return b;
}

// Example: -30 gives 330, and 725 gives 5.
double wrap360(double a) {
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0; // fmod of a tiny negative can round up to 360
    return a;
}

int roundToInt(double v) {
    return int(std::lround(v));
}

// A point exactly on a whole-degree direction (3 o'clock, 45 degrees ...) must not fall
// into the sector before it because acos or atan2 came out a hair short.
double settle(double angle) {
    // Rounds to a billionth of a degree, so 89.99999999999 becomes 90 and 359.99999999999 becomes
    // 0.
    angle = std::round(angle * 1e9) / 1e9;
    return angle >= 360.0 ? angle - 360.0 : angle;
}

} // namespace

int ringLedCount(RingKind kind, int taiChiCount) {
    switch (kind) {
    case RingKind::TaiChi:
        return taiChiCount;
    case RingKind::TaiChi_18:
        return 18;
    case RingKind::TaiChi_30:
        return 30;
    case RingKind::TaiChi_54:
        return 54;
    case RingKind::TaiChi_Trio20:
        // Three bands of 12, matching the TaiChi_Trio20 layout below.
        return 36;
    }
    return 0;
}

RingLayout ringLayout(RingKind kind, int ledCount, double ratio, int deviceType) {
    RingLayout l;
    l.kind = kind;
    l.ledCount = ringLedCount(kind, ledCount);
    switch (kind) {
    case RingKind::TaiChi: {
        // A zero or negative count gives no bands, so ringHit finds nothing.
        if (l.ledCount <= 0) {
            l.ledCount = 0;
            break;
        }
        const DeviceInfo* info = deviceInfo(deviceType);
        // The start turn comes from the catalog only when the device type's map class is TaiChi;
        // otherwise LED 0 starts at 0 degrees.
        const int turn = info && info->map == MapClass::TaiChi ? info->ringTurnDegrees : 0;
        // The integer width leaves a gap when 360 does not divide evenly: 16 LEDs get 22 degrees
        // each, covering 352, so the last 8 degrees hit no LED.
        l.bands << band(ratio, true, 1.0, true, 0, l.ledCount, turn, 360 / l.ledCount);
        break;
    }
    case RingKind::TaiChi_18:
        // The atan2 measure is chosen here and for no other kind.
        l.angle = RingAngle::Atan;
        // The outer ring counts counter-clockwise from the 1 o'clock direction; the inner ring
        // starts at 3 o'clock and runs clockwise.
        l.bands << band(ratio, true, 1.0, true, 0, 12, 15, 30, true)
                << band(0.45, true, 0.7, false, 12, 6, 90, 60);
        break;
    case RingKind::TaiChi_30:
        // Bands are searched in this order, and the inclusive flags decide which band a shared
        // boundary radius, such as 0.7, falls in.
        l.bands << band(ratio, true, 1.0, true, 0, 12, 0, 30) << band(0.5, false, 0.7, false, 12, 12, 0, 30)
                << band(0.2, false, 0.4, false, 24, 6, 180, 60);
        break;
    case RingKind::TaiChi_54:
        l.bands << band(ratio, true, 1.0, true, 0, 18, 10, 20)
                << band(0.6, true, ratio, false, 18, 18, 20, 20) << band(0.39, true, 0.5, true, 36, 9, 0, 40)
                << band(0.2, false, 0.39, false, 45, 9, 20, 40);
        break;
    case RingKind::TaiChi_Trio20:
        l.bands << band(ratio, true, 1.0, true, 0, 12, 0, 30) << band(0.5, false, 0.7, false, 12, 12, 0, 30)
                << band(0.2, false, 0.4, false, 24, 12, 0, 30);
        break;
    }
    return l;
}

double ringRadius(int x, int y, int size) {
    // The radius is normalised to half the map size: in a 100-pixel map, (100,50) gives 1.0 and
    // the centre gives 0. A size below 2 gives -1.
    const int h = size / 2;
    if (h <= 0) return -1;
    const double dx = x - h, dy = y - h;
    return std::sqrt(dx * dx + dy * dy) / h;
}

double ringAngle(int x, int y, int size) {
    const int h = size / 2;
    const double dx = x - h, dy = y - h;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) return 0; // the centre has no direction
    // acos puts straight below the centre at 180 and straight above at 360, which wraps to 0. The
    // right half is mirrored, so 3 o'clock gives 90: angles run clockwise from 12 o'clock on
    // screen.
    double angle = std::acos(dy / len) * 180.0 / kPi + 180.0;
    if (x > h) angle = 360.0 - angle;
    if (angle >= 360.0) angle -= 360.0;
    return settle(angle);
}

double ringAngleAtan(int x, int y, int size) {
    const int h = size / 2;
    const double dx = x - h, dy = y - h;
    if (dx == 0 && dy == 0) return 0;
    // atan2 with y flipped measures counter-clockwise from 3 o'clock; 90 minus that gives the same
    // clockwise-from-12 convention as ringAngle.
    const double ccwFrom3 = wrap360(std::atan2(-dy, dx) * 180.0 / kPi);
    return settle(wrap360(90.0 - ccwFrom3));
}

int ringHit(const RingLayout& layout, int x, int y, int size) {
    const double r = ringRadius(x, y, size);
    if (r < 0) return -1;
    for (const RingBand& b : layout.bands) {
        if (!b.contains(r)) continue;
        if (b.count <= 0 || b.width <= 0) return -1;
        const double angle =
            layout.angle == RingAngle::Atan ? ringAngleAtan(x, y, size) : ringAngle(x, y, size);
        // Whole degrees, as the maps have always counted; the band starts are whole degrees.
        const int m = int(wrap360(double(int(angle) - b.start))) / b.width;
        if (m >= b.count) return -1; // past the last LED of a band that leaves a gap
        // Counter-clockwise bands count backwards: m 11 of 12 becomes LED 1, and m 0 stays LED 0.
        const int k = b.counterClockwise ? (b.count - m) % b.count : m;
        return b.firstLed + k;
    }
    return -1;
}

RingSector ringSector(const RingLayout& layout, int led) {
    RingSector s;
    for (int i = 0; i < layout.bands.size(); ++i) {
        const RingBand& b = layout.bands.at(i);
        if (led < b.firstLed || led >= b.firstLed + b.count) continue;
        const int k = led - b.firstLed;
        s.band = i;
        s.width = b.width;
        // For LED 1 of that band, the sector starts at 15-30, wrapped to 345, and runs to 15,
        // matching the angles ringHit assigns to it.
        s.start = int(wrap360(b.counterClockwise ? b.start - k * b.width : b.start + k * b.width));
        return s;
    }
    // An LED that no band holds returns the sector as default-built.
    return s;
}

RingHubGeometry ringHubGeometry(RingKind kind, int size) {
    RingHubGeometry g;
    g.outerDiameter = size - 2;
    double disc = 0.834, logo = 0.3;
    switch (kind) {
    case RingKind::TaiChi:
        break;
    case RingKind::TaiChi_18:
        disc = 0.49;
        break;
    case RingKind::TaiChi_30:
        disc = 0.22, logo = 0.18;
        break;
    case RingKind::TaiChi_54:
        disc = 0.23, logo = 0.18;
        break;
    case RingKind::TaiChi_Trio20:
        disc = 0.19, logo = 0.18;
        break;
    }
    // Centres a square of side d within the outer diameter, one pixel in. Example, size 100: outer
    // 98, TaiChi disc round(83.4) = 83 at offset (98-83)/2+1 = 8.
    auto centred = [&](int d) { return (g.outerDiameter - d) / 2 + 1; };
    g.discSize = roundToInt(size * disc);
    g.discOffset = centred(g.discSize);
    g.bladeSize = roundToInt(size * 0.834);
    g.bladeOffset = centred(g.bladeSize);
    g.logoSize = roundToInt(size * logo);
    g.logoOffset = centred(g.logoSize);
    return g;
}

} // namespace lw
