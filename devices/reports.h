#pragma once
// The controller boxes' USB identities and the byte layout of every report they take:
// frame reports, select reports (a whole port red or dark) and discovery probes. The one
// definition of each; the senders, discovery, the virtual rig and the tests use these.
//
// On the wire every LED is three bytes: green, red, blue. "port" below is the 0-based port
// argument; the report carries port + 1.
#include <cstddef>
#include <cstdint>

namespace lw {

constexpr uint16_t BOX_VENDOR_ID = 0x264A;

// Product ids: box number n is the product id minus the base of its kind.
constexpr uint16_t PID_BASE_36 = 0x2135;   // family 1, opened with hidapi
constexpr uint16_t PID_BASE_180 = 0x2260;  // family 4, opened with hidapi
constexpr uint16_t PID_BASE_API = 0x8003;  // family 3, opened with libusb
constexpr uint16_t PID_BASE_PLUS = 0x1FA5; // recognised on hot-plug only
constexpr uint16_t PID_BASE_ORBIX = 0x1F41;
constexpr uint16_t PID_BASE_TEMP = 0x2199;
constexpr int BOX_NUMBERS = 16; // 0..15 in every range

constexpr int CONTROLLER_FAMILIES = 5; // family codes 0..4 are controller boxes

// Sizes of what goes on the wire.
constexpr size_t REPORT_65 = 65;     // families 0, 1, 2 and the family 1 probe
constexpr size_t REPORT_193 = 193;   // family 4 frame, select and probe
constexpr size_t API_TRANSFER = 600; // family 3 control transfer (no report id byte)
constexpr size_t REPLY_SIZE = 65;    // input report read after a write
constexpr size_t PROBE_REPLY_36 = 64;
constexpr int API_LEDS = 180;     // LED triples in a family 3 transfer
constexpr int API_LEDS_USED = 54; // of which the frames fill these

// Family 3: a class request to the interface, SET_REPORT, output report id 0.
constexpr uint8_t API_REQUEST_TYPE = 0x21;
constexpr uint8_t API_REQUEST = 0x09;
constexpr uint16_t API_VALUE = 0x0200;
constexpr uint16_t API_INDEX = 0;

// How long a sender waits for the input report a box sends after each output report.
// A box answers within its 1 ms polling interval; 3 ms allows three intervals. A sender
// serves up to five ports of its box per 20 ms frame, so even a box that never answers
// costs at most 15 ms per frame and its sender keeps pace with the clock.
constexpr int REPLY_TIMEOUT_MS = 3;
// Family 4 reads its reply with a 1 ms time-out, frames and probe alike.
constexpr int REPLY_TIMEOUT_180_MS = 1;
// The family 1 probe waits longer for its answer (discovery runs once, on demand); a box
// that stays silent still counts as present, as a silent family 4 box does.
constexpr int PROBE_TIMEOUT_36_MS = 100;
// The family 3 transfer: 600 bytes take a few 1 ms frames of the bus; a box that does not
// take them within this time loses the frame instead of stalling its sender.
constexpr unsigned API_TRANSFER_TIMEOUT_MS = 4;

// What a frame of each family carries.
struct FrameLayout {
    int family;
    int leds;          // LEDs per port computed and previewed
    size_t size;       // bytes per report (or the transfer)
    int reports;       // reports per frame
    int ledsPerReport; // LEDs in one report
    size_t ledOffset;  // byte of LED 0 of a report
};
// nullptr for family codes outside 0..4.
const FrameLayout* frameLayout(int family);

// Builds the frame report(s) of a family for one port with the LED levels given as
// red, green, blue arrays of layout->leds entries. out must hold reports × size bytes
// (report k at out + k × size). Returns the bytes written, 0 for an unknown family.
size_t buildFrame(int family, int port, const int* red, const int* green, const int* blue, uint8_t* out);

// Starts a zeroed report with the family's frame header (report k of the frame).
void frameHeader(int family, int port, int report, uint8_t* out);

// One LED at its place in a report: green, red, blue (low bytes).
inline void putLed(uint8_t* report, size_t offset, int red, int green, int blue) {
    report[offset] = uint8_t(green);
    report[offset + 1] = uint8_t(red);
    report[offset + 2] = uint8_t(blue);
}

// Select report(s): every LED triple 0x00, 0xFF, 0x00 (red) when on, else zero. Returns the
// bytes written (reports × size), 0 for an unknown family; reports gives the count.
size_t buildSelect(int family, int port, bool on, uint8_t* out, int* reports);

// Probe report for discovery: 0x00, 0xFE, 0x33, rest zero; 65 bytes for family 1 and 193 for
// family 4. Returns the size, 0 for other families.
size_t buildProbe(int family, uint8_t* out);

} // namespace lw
