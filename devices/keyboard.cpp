/*
 * Builds and fills the keyboard's lighting reports and steps its colour levels. keyboardInitReport
 * zeroes a report, putKey fills it key by key, and keyboardMotionStep moves one channel toward its
 * target on each call.
 */
#include "devices/keyboard.h"

#include <cstring>

namespace lw {

const uint8_t KEY_LED_CODE[KEYBOARD_KEYS] = {
    0,   8,   16,  24,  32,  40,  48,  56, 64,  72,  80,  88,  96,  1,   9,   17,  // 0..15
    25,  33,  41,  49,  57,  65,  73,  81, 89,  97,  113, 2,   10,  18,  26,  34,  // 16..31
    42,  50,  58,  66,  74,  82,  90,  98, 106, 3,   11,  19,  27,  35,  43,  51,  // 32..47
    59,  67,  75,  83,  91,  107, 4,   20, 28,  36,  44,  52,  60,  68,  76,  84,  // 48..63
    92,  108, 5,   13,  21,  45,  77,  85, 93,  101, 104, 112, 120, 121, 114, 122, // 64..79
    115, 123, 124, 116, 109, 117, 125, 6,  14,  22,  30,  7,   15,  23,  31,  38,  // 80..95
    46,  54,  39,  47,  55,  71,  62,  63, 95,  103, 111, 127, 102, 94,  86,  78,  // 96..111
    70,                                                                            // 112
};

void keyboardInitReport(uint8_t* out) {
    std::memset(out, 0, KEYBOARD_REPORT);
    out[0] = 0x41;
    out[1] = 0x03;
}

// Byte 2 is overwritten with k on every call, so byte 2 holds the key count only if keys are
// placed as 1, 2, ..., k. With k = 15 the writes end at byte 63, the last byte of the report.
void putKey(uint8_t* report, int k, int index, int red, int green, int blue) {
    report[4 * k] = KEY_LED_CODE[index];
    report[4 * k + 1] = uint8_t(red);
    report[4 * k + 2] = uint8_t(green);
    report[4 * k + 3] = uint8_t(blue);
    report[2] = uint8_t(k);
}

// When level equals target, both branches run: 100 toward 100 rises to 120, then falls back to
// 100. From 0 toward 255 the first branch gives 25 and the second is skipped.
int keyboardMotionStep(int level, int target) {
    if (level <= target) {
        level += KEYBOARD_SPEED;
        if (target - (level - KEYBOARD_SPEED) > 150) level += 5;
        if (level > 255) level = 255;
    }
    if (target <= level) {
        const int distance = level - target;
        level -= KEYBOARD_SPEED;
        if (distance > 150) level -= 40;
        if (level < 0) level = 0;
    }
    return level;
}

} // namespace lw
