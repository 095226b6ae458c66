#pragma once
// The keyboard: its USB identity, the key-to-LED-code table and its reports. Keys are sent
// in groups of up to 15 per 64-byte interrupt report; key k (1..15) of a report takes bytes
// 4k (LED code), 4k+1 red, 4k+2 green, 4k+3 blue, and byte 2 holds the number of keys.
#include <cstddef>
#include <cstdint>

namespace lw {

// Where the keyboard is found and written: the one place these are chosen.
constexpr uint16_t KEYBOARD_VENDOR_ID = 0x264A;
constexpr uint16_t KEYBOARD_PRODUCT_ID = 0x4020;
constexpr int KEYBOARD_INTERFACE = 1;           // the lighting interface, claimed by us
constexpr uint8_t KEYBOARD_ENDPOINT_OUT = 0x02; // interrupt OUT endpoint of that interface

constexpr int KEYBOARD_KEYS = 113;
constexpr int KEYBOARD_SPEED = 20; // Motion step per call
constexpr size_t KEYBOARD_REPORT = 64;
constexpr int KEYBOARD_KEYS_PER_REPORT = 15;
constexpr int KEYBOARD_PAUSE_MS = 2; // after every report
// Each interrupt transfer is bounded so that an unplugged or stuck keyboard cannot stall
// its sender; a report takes one 1 ms interval of the bus.
constexpr unsigned KEYBOARD_TIMEOUT_MS = 10;

// LED code of key index 0..112 (distinct, 0..127).
extern const uint8_t KEY_LED_CODE[KEYBOARD_KEYS];

// The initialisation report: 0x41, 0x03, rest zero.
void keyboardInitReport(uint8_t* out);

// Places key `index` as the k-th key (1..15) of a report and sets byte 2 to k.
void putKey(uint8_t* report, int k, int index, int red, int green, int blue);

// One Motion call for one channel of one key: rise by 20 (25 while more than 150 below),
// capped at 255; then fall by 20 (60 while more than 150 above), floored at 0.
int keyboardMotionStep(int level, int target);

} // namespace lw
