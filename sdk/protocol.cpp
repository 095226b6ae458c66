/*
 * Encodes and decodes the little-endian blocks of the network lighting protocol. Writers put
 * controller descriptions, LED updates and client names into byte arrays, and the fields included
 * depend on the version: vendor from 1, brightness from 3, zone segments from 4. Parsing goes
 * through Reader, whose failure flag sticks, so a run of fields can be read and checked once. fits
 * bounds every declared count before a container is resized. PacketReader cuts a byte stream into
 * header and payload pairs.
 */
#include "sdk/protocol.h"

#include <QtEndian>

#include <algorithm>

namespace lw::sdk {

namespace {
void putU16(QByteArray& out, uint16_t v) {
    // Low byte first: 0x1234 goes out as 34 12.
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.append(b, 2);
}
void putU32(QByteArray& out, uint32_t v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    out.append(b, 4);
}
void putColour(QByteArray& out, Colour c) {
    // Only the low 24 bits are sent; the fourth byte is always zero.
    putU32(out, c & 0xFFFFFFu);
}
// A string of a block: the length counts the NUL, which is always sent (an empty string is
// one NUL). UTF-8, cut so that the length fits in 16 bits.
void putStr(QByteArray& out, const QString& s) {
    QByteArray bytes = s.toUtf8();
    // 0xFFFE leaves room for the NUL, so the length field (bytes plus one) is at most 0xFFFF.
    if (bytes.size() > 0xFFFE) bytes.truncate(0xFFFE);
    putU16(out, uint16_t(bytes.size() + 1));
    out.append(bytes);
    out.append('\0');
}
// The field order must match readMode's. Below version 3 the three brightness fields are left out,
// which is the 12-byte gap modeFixedBytes accounts for.
void putMode(QByteArray& out, const Mode& m, uint32_t version) {
    putStr(out, m.name);
    putU32(out, uint32_t(m.value));
    // Unknown flag bits are masked off here, as readMode masks them on the way in.
    putU32(out, m.flags & MODE_FLAGS_KNOWN);
    putU32(out, m.speedMin);
    putU32(out, m.speedMax);
    if (version >= 3) {
        putU32(out, m.brightnessMin);
        putU32(out, m.brightnessMax);
    }
    putU32(out, m.coloursMin);
    putU32(out, m.coloursMax);
    putU32(out, m.speed);
    if (version >= 3) putU32(out, m.brightness);
    putU32(out, m.direction);
    putU32(out, m.colourMode);
    // The count is capped to fit 16 bits, and the loop writes the same number, so the count and
    // the data agree.
    putU16(out, uint16_t(std::min(m.colours.size(), 0xFFFF)));
    for (int i = 0; i < std::min(m.colours.size(), 0xFFFF); ++i) putColour(out, m.colours[i]);
}
void putZone(QByteArray& out, const Zone& z, uint32_t version) {
    putStr(out, z.name);
    putU32(out, uint32_t(z.type));
    putU32(out, z.ledsMin);
    putU32(out, z.ledsMax);
    putU32(out, z.ledsCount);
    const uint64_t cells = uint64_t(z.matrixHeight) * z.matrixWidth;
    // A map is sent only when it is non-empty, has height × width cells and is within
    // MAX_MATRIX_CELLS; otherwise a length of 0 says there is none. The length covers both 4-byte
    // sizes and 4 bytes a cell: a 2 × 3 map sends 8 + 24 = 32.
    if (cells > 0 && cells == uint64_t(z.matrix.size()) && cells <= MAX_MATRIX_CELLS) {
        putU16(out, uint16_t(8 + 4 * cells));
        putU32(out, z.matrixHeight);
        putU32(out, z.matrixWidth);
        for (uint32_t cell : z.matrix) putU32(out, cell);
    } else {
        putU16(out, 0);
    }
    // Segments exist from version 4: a string, then type, start and count.
    if (version >= 4) {
        putU16(out, uint16_t(std::min(z.segments.size(), 0xFFFF)));
        for (int i = 0; i < std::min(z.segments.size(), 0xFFFF); ++i) {
            const Segment& s = z.segments[i];
            putStr(out, s.name);
            putU32(out, uint32_t(s.type));
            putU32(out, s.start);
            putU32(out, s.count);
        }
    }
}
// Bytes of a mode block after its name, without its colours.
int modeFixedBytes(uint32_t version) {
    // The 38 bytes are nine 32-bit fields and the 16-bit colour count; version 3 adds the three
    // brightness fields, for 50.
    return version >= 3 ? 50 : 38;
}
} // namespace

int Controller::ledCount() const {
    // The count is the smaller of the LED list and the zones' total, summed in 64 bits: 10 LEDs
    // over zones of 8 and 4 give 10.
    uint64_t zoneTotal = 0;
    for (const Zone& z : zones) zoneTotal += z.ledsCount;
    return int(std::min<uint64_t>(uint64_t(leds.size()), zoneTotal));
}

Mode directMode() {
    Mode m;
    m.name = QStringLiteral("Direct");
    m.flags = MODE_FLAG_PER_LED_COLOR;
    m.colourMode = COLOR_MODE_PER_LED;
    return m;
}

Controller makeController(int32_t type, const QString& name, const QString& vendor, const QString& description,
                          const QString& location, int leds) {
    Controller c;
    c.type = type;
    c.name = name;
    c.vendor = vendor;
    c.description = description;
    c.version = QStringLiteral("1.0");
    c.location = location;
    c.modes.append(directMode());
    // The count is clamped to what a 16-bit LED count can carry. The controller gets a single
    // Direct mode and one zone spanning every LED.
    leds = std::clamp(leds, 0, 0xFFFF);
    Zone z;
    z.name = name;
    z.ledsMin = z.ledsMax = z.ledsCount = uint32_t(leds);
    c.zones.append(z);
    c.leds.reserve(leds);
    // The names count from 1, the values from 0.
    for (int i = 0; i < leds; ++i) c.leds.append(Led{QStringLiteral("LED %1").arg(i + 1), uint32_t(i)});
    c.colours.fill(0, leds);
    return c;
}

// ---- writing ---------------------------------------------------------------------------

void appendHeader(QByteArray& out, uint32_t devId, uint32_t id, uint32_t size) {
    // The 16-byte header: magic, then device id, packet id and payload size at offsets 4, 8 and
    // 12, the layout writeUpdateLeds writes directly.
    out.append(MAGIC, 4);
    putU32(out, devId);
    putU32(out, id);
    putU32(out, size);
}

QByteArray packet(uint32_t id, const QByteArray& payload, uint32_t devId) {
    QByteArray out;
    out.reserve(HEADER_SIZE + payload.size());
    appendHeader(out, devId, id, uint32_t(payload.size()));
    out.append(payload);
    return out;
}

QByteArray u32Payload(uint32_t value) {
    QByteArray out;
    putU32(out, value);
    return out;
}

QByteArray controllerData(const Controller& c, uint32_t version) {
    version = std::min(version, MAX_VERSION);
    QByteArray out;
    // This placeholder is overwritten at the end with the block's whole length, these four bytes
    // included.
    putU32(out, 0); // data_size, set below
    putU32(out, uint32_t(c.type));
    putStr(out, c.name);
    if (version >= 1) putStr(out, c.vendor);
    putStr(out, c.description);
    putStr(out, c.version);
    putStr(out, c.serial);
    putStr(out, c.location);
    const int modes = std::min(c.modes.size(), 0xFFFF);
    putU16(out, uint16_t(modes));
    putU32(out, uint32_t(c.activeMode));
    for (int i = 0; i < modes; ++i) putMode(out, c.modes[i], version);
    const int zones = std::min(c.zones.size(), 0xFFFF);
    putU16(out, uint16_t(zones));
    for (int i = 0; i < zones; ++i) putZone(out, c.zones[i], version);
    const int leds = std::min(c.leds.size(), 0xFFFF);
    putU16(out, uint16_t(leds));
    for (int i = 0; i < leds; ++i) {
        putStr(out, c.leds[i].name);
        putU32(out, c.leds[i].value);
    }
    const int colours = std::min(c.colours.size(), 0xFFFF);
    putU16(out, uint16_t(colours));
    for (int i = 0; i < colours; ++i) putColour(out, c.colours[i]);
    // This is the data_size placeholder filled in now that the block is complete.
    qToLittleEndian<uint32_t>(uint32_t(out.size()), out.data());
    return out;
}

// Builds the packet in out's storage, which only grows, and returns how many bytes are valid.
// Bytes past that may remain from a larger earlier packet. The payload is its own data size, a
// 16-bit count and 4 bytes a colour: 3 colours give a payload of 18 and a total of 34.
int writeUpdateLeds(QByteArray& out, uint32_t devId, const Colour* colours, int n) {
    n = std::clamp(n, 0, 0xFFFF);
    const int payload = 6 + 4 * n;
    const int total = HEADER_SIZE + payload;
    if (out.size() < total) out.resize(total);
    uchar* p = reinterpret_cast<uchar*>(out.data());
    std::copy(MAGIC, MAGIC + 4, p);
    qToLittleEndian<uint32_t>(devId, p + 4);
    qToLittleEndian<uint32_t>(UPDATE_LEDS, p + 8);
    qToLittleEndian<uint32_t>(uint32_t(payload), p + 12);
    // The payload repeats its length as its data size, which parseUpdateLeds accepts.
    qToLittleEndian<uint32_t>(uint32_t(payload), p + 16);
    qToLittleEndian<uint16_t>(uint16_t(n), p + 20);
    uchar* c = p + 22;
    for (int i = 0; i < n; ++i, c += 4) qToLittleEndian<uint32_t>(colours[i] & 0xFFFFFFu, c);
    return total;
}

QByteArray clientNamePayload(const QString& name) {
    QByteArray out = name.toUtf8();
    // Names are cut to 1024 bytes before the NUL is added.
    out.truncate(std::min<int>(out.size(), 1024));
    out.append('\0');
    return out;
}

// ---- reading ---------------------------------------------------------------------------

bool Reader::take(int n) {
    // take only checks that n bytes remain; callers advance at_ themselves. Once any read fails,
    // failed_ stays set and later reads return 0 or empty.
    if (failed_ || n < 0 || size_ - at_ < n) {
        failed_ = true;
        return false;
    }
    return true;
}
uint16_t Reader::u16() {
    if (!take(2)) return 0;
    const uint16_t v = qFromLittleEndian<uint16_t>(p_ + at_);
    at_ += 2;
    return v;
}
uint32_t Reader::u32() {
    if (!take(4)) return 0;
    const uint32_t v = qFromLittleEndian<uint32_t>(p_ + at_);
    at_ += 4;
    return v;
}
Colour Reader::colour() {
    return u32() & 0xFFFFFFu; // the fourth byte is ignored
}
QString Reader::str() {
    const uint16_t n = u16();
    if (!take(n)) return {};
    const char* s = reinterpret_cast<const char*>(p_ + at_);
    at_ += n;
    int len = n;
    if (len > 0 && s[len - 1] == '\0') --len; // a missing NUL is forgiven
    return QString::fromUtf8(s, len);
}
bool Reader::fits(uint32_t n, int itemSize) {
    if (failed_) return false;
    // The product is taken in 64 bits so a count from the wire cannot wrap. Checking it before a
    // resize stops a declared count from allocating more than the remaining bytes could fill.
    if (uint64_t(n) * uint64_t(itemSize) > uint64_t(size_ - at_)) {
        failed_ = true;
        return false;
    }
    return true;
}

namespace {
bool readMode(Reader& r, uint32_t version, Mode* m) {
    m->name = r.str();
    // All fixed fields are checked at once, so a short block stops before any of them is read.
    if (!r.fits(1, modeFixedBytes(version))) return false;
    m->value = r.i32();
    m->flags = r.u32() & MODE_FLAGS_KNOWN;
    m->speedMin = r.u32();
    m->speedMax = r.u32();
    if (version >= 3) {
        m->brightnessMin = r.u32();
        m->brightnessMax = r.u32();
    }
    m->coloursMin = r.u32();
    m->coloursMax = r.u32();
    m->speed = r.u32();
    if (version >= 3) m->brightness = r.u32();
    m->direction = r.u32();
    m->colourMode = r.u32();
    const uint16_t n = r.u16();
    if (!r.fits(n, 4)) return false;
    m->colours.resize(n);
    for (int i = 0; i < n; ++i) m->colours[i] = r.colour();
    return !r.failed();
}
bool readZone(Reader& r, uint32_t version, Zone* z, QString* error) {
    z->name = r.str();
    z->type = r.i32();
    z->ledsMin = r.u32();
    z->ledsMax = r.u32();
    z->ledsCount = r.u32();
    const uint16_t matrixLen = r.u16();
    // A length of 0 means no map. Any other length must be 8 + 4 × cells, as putZone writes it.
    if (matrixLen > 0) {
        z->matrixHeight = r.u32();
        z->matrixWidth = r.u32();
        const uint64_t cells = uint64_t(z->matrixHeight) * z->matrixWidth;
        if (r.failed()) return false;
        if (matrixLen < 8 || uint64_t(matrixLen) != 8 + 4 * cells) {
            *error = QStringLiteral("zone \"%1\": matrix size %2 does not match %3 × %4")
                         .arg(z->name)
                         .arg(matrixLen)
                         .arg(z->matrixHeight)
                         .arg(z->matrixWidth);
            return false;
        }
        if (!r.fits(uint32_t(cells), 4)) return false;
        z->matrix.resize(int(cells));
        for (uint64_t i = 0; i < cells; ++i) z->matrix[int(i)] = r.u32();
    }
    if (version >= 4) {
        const uint16_t n = r.u16();
        // A segment takes at least 14 bytes: a 2-byte string length plus type, start and count.
        if (!r.fits(n, 2 + 12)) return false;
        z->segments.resize(n);
        for (int i = 0; i < n && !r.failed(); ++i) {
            Segment& s = z->segments[i];
            s.name = r.str();
            s.type = r.i32();
            s.start = r.u32();
            s.count = r.u32();
        }
    }
    return !r.failed();
}
} // namespace

bool parseControllerData(const QByteArray& payload, uint32_t version, Controller* out, QString* error,
                         int* trailing) {
    version = std::min(version, MAX_VERSION);
    Reader r(payload.constData(), payload.size());
    Controller c;
    QString why;
    const uint32_t dataSize = r.u32();
    // A data size of 0 is accepted as unset; any other value must equal the payload length.
    if (!r.failed() && dataSize != 0 && dataSize != uint32_t(payload.size())) {
        *error = QStringLiteral("data size %1 in a payload of %2 bytes").arg(dataSize).arg(payload.size());
        return false;
    }
    c.type = r.i32();
    c.name = r.str();
    if (version >= 1) c.vendor = r.str();
    c.description = r.str();
    c.version = r.str();
    c.serial = r.str();
    c.location = r.str();
    const uint16_t modes = r.u16();
    c.activeMode = r.i32();
    // Each mode takes at least its name's length and the fixed fields.
    if (r.fits(modes, 2 + modeFixedBytes(version) + 2)) {
        c.modes.resize(modes);
        for (int i = 0; i < modes && !r.failed(); ++i) readMode(r, version, &c.modes[i]);
    }
    const uint16_t zones = r.u16();
    // Each zone needs at least 20 bytes: name length, type, three LED counts and matrix length,
    // plus a segment count from version 4.
    if (r.fits(zones, 2 + 18 + (version >= 4 ? 2 : 0))) {
        c.zones.resize(zones);
        // The loop stops at the first zone whose matrix length disagrees, and that message is
        // reported.
        for (int i = 0; i < zones && !r.failed() && why.isEmpty(); ++i) readZone(r, version, &c.zones[i], &why);
    }
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    const uint16_t leds = r.u16();
    // Each LED takes at least a 2-byte name length and a 4-byte value.
    if (r.fits(leds, 6)) {
        c.leds.resize(leds);
        for (int i = 0; i < leds && !r.failed(); ++i) {
            c.leds[i].name = r.str();
            c.leds[i].value = r.u32();
        }
    }
    const uint16_t colours = r.u16();
    if (r.fits(colours, 4)) {
        c.colours.resize(colours);
        for (int i = 0; i < colours; ++i) c.colours[i] = r.colour();
    }
    if (r.failed()) {
        *error = QStringLiteral("the controller block ends early (%1 bytes)").arg(payload.size());
        return false;
    }
    // An active mode outside the list becomes 0, also when no modes were sent.
    if (c.activeMode < 0 || c.activeMode >= std::max(1, c.modes.size())) c.activeMode = 0;
    // Bytes after the block are not an error; the caller only learns how many there are.
    if (trailing) *trailing = r.remaining();
    *out = std::move(c);
    return true;
}

namespace {
bool dataSizeFits(Reader& r, int payloadSize, QString* error) {
    const uint32_t dataSize = r.u32();
    if (r.failed()) {
        *error = QStringLiteral("no data size");
        return false;
    }
    if (dataSize != 0 && dataSize != uint32_t(payloadSize)) {
        *error = QStringLiteral("data size %1 in a payload of %2 bytes").arg(dataSize).arg(payloadSize);
        return false;
    }
    return true;
}
bool readColours(Reader& r, QVector<Colour>* colours, QString* error) {
    const uint16_t n = r.u16();
    if (!r.fits(n, 4)) {
        *error = QStringLiteral("%1 colours do not fit the payload").arg(n);
        return false;
    }
    colours->resize(n);
    for (int i = 0; i < n; ++i) (*colours)[i] = r.colour();
    return true;
}
} // namespace

bool parseUpdateLeds(const QByteArray& payload, QVector<Colour>* colours, QString* error) {
    Reader r(payload.constData(), payload.size());
    // The payload is a data size, a 16-bit count and the colours.
    return dataSizeFits(r, payload.size(), error) && readColours(r, colours, error);
}

bool parseUpdateZoneLeds(const QByteArray& payload, uint32_t* zone, QVector<Colour>* colours, QString* error) {
    Reader r(payload.constData(), payload.size());
    if (!dataSizeFits(r, payload.size(), error)) return false;
    *zone = r.u32();
    if (r.failed()) {
        *error = QStringLiteral("no zone index");
        return false;
    }
    return readColours(r, colours, error);
}

// Gives the payload length each fixed-size id must carry, and -1 for ids not listed here.
int fixedPayloadSize(uint32_t id) {
    switch (id) {
    case REQUEST_CONTROLLER_COUNT:
    case DEVICE_LIST_UPDATED:
    case SET_CUSTOM_MODE:
        return 0;
    case REQUEST_PROTOCOL_VERSION:
        return 4;
    case RESIZE_ZONE:
    case UPDATE_SINGLE_LED:
        return 8;
    default:
        return -1;
    }
}

// ---- framing -----------------------------------------------------------------------------

PacketReader::Result PacketReader::next(Header* header, QByteArray* payload) {
    // Once an error is recorded, next reads nothing further.
    if (!error_.isEmpty()) return Result::Error;
    const int have = int(buffer_.size()) - at_;
    if (have < HEADER_SIZE) {
        // Everything buffered has been consumed, so the buffer is reset before more bytes arrive.
        if (at_ > 0 && have == 0) clear();
        return Result::NeedMore;
    }
    const uchar* p = reinterpret_cast<const uchar*>(buffer_.constData()) + at_;
    if (!std::equal(MAGIC, MAGIC + 4, reinterpret_cast<const char*>(p))) {
        error_ = QStringLiteral("wrong magic %1").arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p), 4).toHex(' ')));
        return Result::Error;
    }
    Header h;
    h.devId = qFromLittleEndian<uint32_t>(p + 4);
    h.id = qFromLittleEndian<uint32_t>(p + 8);
    h.size = qFromLittleEndian<uint32_t>(p + 12);
    // The size is checked before waiting for the payload, so an oversized header fails at once
    // instead of buffering.
    if (h.size > MAX_PAYLOAD) {
        error_ = QStringLiteral("packet %1 declares %2 bytes (at most %3)").arg(h.id).arg(h.size).arg(MAX_PAYLOAD);
        return Result::Error;
    }
    // Until the whole payload is buffered, at_ stays put and the header is parsed again on the
    // next call.
    if (uint32_t(have - HEADER_SIZE) < h.size) return Result::NeedMore;
    *header = h;
    *payload = buffer_.mid(at_ + HEADER_SIZE, int(h.size));
    at_ += HEADER_SIZE + int(h.size);
    // Drop what was read once it is most of the buffer, so the buffer does not grow.
    if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    } else if (at_ > 65536) {
        buffer_.remove(0, at_);
        at_ = 0;
    }
    return Result::Packet;
}

void PacketReader::clear() {
    buffer_.clear();
    at_ = 0;
}

} // namespace lw::sdk
