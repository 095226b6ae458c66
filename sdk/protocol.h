#pragma once
// The lighting network protocol that other RGB tools speak (the "SDK" protocol, TCP port
// 6742): packet framing, the controller-data block, and reading both with limits. The one
// definition of every packet id, size and layout; the server and the client use these.
//
// Every integer is little-endian and nothing is padded; a string inside a block is a u16
// length that counts its final NUL, then the bytes and the NUL. A colour is four bytes
// R, G, B, 0. We speak versions 0 to 4 and settle on at most 4 with every peer.
//
// Threads: plain functions and values; a PacketReader belongs to one connection.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

namespace lw::sdk {

constexpr uint16_t DEFAULT_PORT = 6742;
constexpr uint32_t MAX_VERSION = 4; // the highest version we speak
constexpr const char* VENDOR = "Lumaweave"; // the vendor of our controllers
constexpr int HEADER_SIZE = 16;
constexpr char MAGIC[4] = {'O', 'R', 'G', 'B'};
// A declared payload above this closes the connection before anything is allocated. The
// largest legitimate payload (UpdateLEDs for 65,535 LEDs) is 262,146 bytes.
constexpr uint32_t MAX_PAYLOAD = 1u << 20;

enum PacketId : uint32_t {
    REQUEST_CONTROLLER_COUNT = 0,
    REQUEST_CONTROLLER_DATA = 1,
    REQUEST_PROTOCOL_VERSION = 40,
    SET_CLIENT_NAME = 50,
    DEVICE_LIST_UPDATED = 100,
    REQUEST_PROFILE_LIST = 150,
    REQUEST_PLUGIN_LIST = 200,
    RESIZE_ZONE = 1000,
    UPDATE_LEDS = 1050,
    UPDATE_ZONE_LEDS = 1051,
    UPDATE_SINGLE_LED = 1052,
    SET_CUSTOM_MODE = 1100,
    UPDATE_MODE = 1101,
    SAVE_MODE = 1102,
};

// Device types we send; values a peer sends outside 0..14 read as "other".
enum DeviceType : int32_t {
    TYPE_MOTHERBOARD = 0,
    TYPE_DRAM = 1,
    TYPE_GPU = 2,
    TYPE_COOLER = 3, // also our fans: the protocol has no fan type
    TYPE_LEDSTRIP = 4,
    TYPE_KEYBOARD = 5,
    TYPE_LAST_KNOWN = 14,
};
constexpr uint32_t MODE_FLAG_PER_LED_COLOR = 0x20;
constexpr uint32_t MODE_FLAGS_KNOWN = 0x3FF; // bits 10 and up crash a common client
constexpr uint32_t COLOR_MODE_PER_LED = 1;
constexpr int32_t ZONE_LINEAR = 1;
constexpr int32_t ZONE_MATRIX = 2;
constexpr uint32_t MATRIX_EMPTY = 0xFFFFFFFFu;
constexpr uint32_t MAX_MATRIX_CELLS = (0xFFFF - 8) / 4; // a zone's map length is a u16

// A colour on the wire, packed R | G << 8 | B << 16 (the fourth byte is 0), the same
// packing as the show's colours.
using Colour = uint32_t;

struct Header {
    uint32_t devId = 0;
    uint32_t id = 0;
    uint32_t size = 0;
};

struct Mode {
    QString name;
    int32_t value = 0;
    uint32_t flags = 0;
    uint32_t speedMin = 0, speedMax = 0, brightnessMin = 0, brightnessMax = 0;
    uint32_t coloursMin = 0, coloursMax = 0, speed = 0, brightness = 0;
    uint32_t direction = 0, colourMode = 0;
    QVector<Colour> colours;
};
struct Segment {
    QString name;
    int32_t type = 0;
    uint32_t start = 0, count = 0;
};
struct Zone {
    QString name;
    int32_t type = ZONE_LINEAR;
    uint32_t ledsMin = 0, ledsMax = 0, ledsCount = 0;
    uint32_t matrixHeight = 0, matrixWidth = 0; // 0: no matrix
    QVector<uint32_t> matrix;                   // height × width cells, row by row
    QVector<Segment> segments;
};
struct Led {
    QString name;
    uint32_t value = 0;
};
struct Controller {
    int32_t type = TYPE_LEDSTRIP;
    QString name, vendor, description, version, serial, location;
    int32_t activeMode = 0;
    QVector<Mode> modes;
    QVector<Zone> zones;
    QVector<Led> leds;
    QVector<Colour> colours;
    // The LED count the colours of an UpdateLEDs cover: the LED list's length, or the
    // zones' total where that is smaller.
    int ledCount() const;
};

// Our controllers' one mode, "Direct": per-LED colour.
Mode directMode();
// A controller of ours: one linear zone of n LEDs named "LED 1"…, the Direct mode, black.
Controller makeController(int32_t type, const QString& name, const QString& vendor, const QString& description,
                          const QString& location, int leds);

// ---- writing ---------------------------------------------------------------------------

// Appends a 16-byte header.
void appendHeader(QByteArray& out, uint32_t devId, uint32_t id, uint32_t size);
// A whole packet: header and payload.
QByteArray packet(uint32_t id, const QByteArray& payload = {}, uint32_t devId = 0);
QByteArray u32Payload(uint32_t value);
// The payload of a controller-data reply (data_size first) at a version 0..4.
QByteArray controllerData(const Controller& c, uint32_t version);
// UpdateLEDs written into out (which is resized only when too small: a caller that keeps
// out between calls allocates nothing once it has grown). Returns the bytes of the packet.
int writeUpdateLeds(QByteArray& out, uint32_t devId, const Colour* colours, int n);
// A bare name (packet 50): the bytes and one NUL.
QByteArray clientNamePayload(const QString& name);

// ---- reading ---------------------------------------------------------------------------

// Reads fields of a payload in order; any read past the end sets failed() and gives zero.
class Reader {
public:
    Reader(const char* data, int size) : p_(reinterpret_cast<const uint8_t*>(data)), size_(size) {}
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    QString str();
    Colour colour();
    bool failed() const { return failed_; }
    int remaining() const { return failed_ ? 0 : size_ - at_; }
    int position() const { return at_; }
    // Whether n items of itemSize bytes can still follow (a count is never trusted to size
    // an allocation before this holds).
    bool fits(uint32_t n, int itemSize);

private:
    bool take(int n);
    const uint8_t* p_;
    int size_;
    int at_ = 0;
    bool failed_ = false;
};

// Parses a controller-data payload (data_size first) at a version 0..4. False with the
// reason when it is malformed; bytes left after a whole block are only reported.
bool parseControllerData(const QByteArray& payload, uint32_t version, Controller* out, QString* error,
                         int* trailing = nullptr);

// The colours of an UpdateLEDs (1050) or UpdateZoneLEDs (1051) payload; false with the
// reason when malformed (data_size neither the payload's size nor 0, count past the end).
bool parseUpdateLeds(const QByteArray& payload, QVector<Colour>* colours, QString* error);
bool parseUpdateZoneLeds(const QByteArray& payload, uint32_t* zone, QVector<Colour>* colours, QString* error);

// Splits a byte stream into packets. Feed what arrives; take whole packets while next()
// gives them. A wrong magic or a declared size over MAX_PAYLOAD is an error after which
// nothing more is read (the stream cannot be resynchronised): the caller closes.
class PacketReader {
public:
    enum class Result { Packet, NeedMore, Error };
    void feed(const char* data, int size) { buffer_.append(data, size); }
    void feed(const QByteArray& data) { buffer_.append(data); }
    Result next(Header* header, QByteArray* payload);
    QString error() const { return error_; }
    int buffered() const { return int(buffer_.size()) - at_; }
    void clear();

private:
    QByteArray buffer_;
    int at_ = 0;
    QString error_;
};

// The fixed payload size of a packet id, or -1 when its size varies.
int fixedPayloadSize(uint32_t id);

} // namespace lw::sdk
