/*
 * Fills report buffers from the per-family layout table. frameHeader zeroes one report and writes
 * its command bytes. buildFrame stamps a header on each report of the frame and scatters the LED
 * levels across them. buildSelect reuses those headers with patched bytes and red or empty
 * triples, and buildProbe writes the fixed discovery report.
 */
#include "devices/reports.h"

#include <cstring>

namespace lw {

namespace {

// Indexed by family code, with fields in FrameLayout order. Family 1 spreads 38 LEDs over two
// 65-byte reports of 19, with LED 0 at byte 8 of each.
const FrameLayout kLayouts[CONTROLLER_FAMILIES] = {
    {0, 12, REPORT_65, 1, 12, 5},  {1, 38, REPORT_65, 2, 19, 8},
    {2, 38, REPORT_65, 2, 19, 8},  {3, API_LEDS_USED, API_TRANSFER, 1, API_LEDS, 5},
    {4, 54, REPORT_193, 1, 54, 5},
};

constexpr uint8_t kCommand[2] = {0x32, 0x52};

} // namespace

const FrameLayout* frameLayout(int family) {
    if (family < 0 || family >= CONTROLLER_FAMILIES) return nullptr;
    return &kLayouts[family];
}

void frameHeader(int family, int port, int report, uint8_t* out) {
    const FrameLayout* l = frameLayout(family);
    if (!l) return;
    std::memset(out, 0, l->size);
    const uint8_t portByte = uint8_t(port + 1);
    switch (family) {
    case 0:
    case 4:
        out[1] = kCommand[0];
        out[2] = kCommand[1];
        out[3] = portByte;
        out[4] = family == 0 ? 0x18 : 0x24;
        break;
    case 1:
    case 2:
        out[1] = kCommand[0];
        out[2] = kCommand[1];
        out[3] = portByte;
        out[4] = family == 1 ? 0x24 : 0x0C;
        out[5] = 0x03;
        // Report 0 of a frame carries 1, report 1 carries 2.
        out[6] = uint8_t(report + 1);
        out[7] = 0x00;
        break;
    case 3: // no report id byte in the control transfer
        out[0] = kCommand[0];
        out[1] = kCommand[1];
        out[2] = portByte;
        out[3] = 0x00;
        out[4] = 0xB4;
        break;
    }
}

size_t buildFrame(int family, int port, const int* red, const int* green, const int* blue, uint8_t* out) {
    const FrameLayout* l = frameLayout(family);
    if (!l) return 0;
    for (int k = 0; k < l->reports; ++k)
        frameHeader(family, port, k, out + size_t(k) * l->size);
    for (int i = 0; i < l->leds; ++i) {
        // Worked: family 1, LED 25 gives k = 1 and j = 6, so its bytes start at 8 + 18 = 26 of the
        // second report.
        const int k = i / l->ledsPerReport;
        const int j = i % l->ledsPerReport;
        putLed(out + size_t(k) * l->size, l->ledOffset + size_t(3 * j), red[i], green[i], blue[i]);
    }
    // Family 3 returns the full 600 bytes although its frames fill only the first 54 triples.
    return size_t(l->reports) * l->size;
}

size_t buildSelect(int family, int port, bool on, uint8_t* out, int* reports) {
    const FrameLayout* l = frameLayout(family);
    if (!l) return 0;
    const int count = l->reports;
    if (reports) *reports = count;
    for (int k = 0; k < count; ++k) {
        uint8_t* r = out + size_t(k) * l->size;
        frameHeader(family, port, k, r);
        // Select reports keep the frame framing but carry their own header bytes.
        switch (family) {
        case 1:
            r[4] = 0x18;
            break;
        case 2:
            r[4] = k == 0 ? 0x18 : 0x0A;
            break;
        default:
            break;
        }
        // Family 3 lights all 180 triples; the others every LED of their report.
        const int triples = family == 3 ? API_LEDS : l->ledsPerReport;
        // For family 3 the 180 triples end at byte 5 + 540 = 545, inside the 600-byte transfer.
        if (on)
            for (int j = 0; j < triples; ++j)
                putLed(r, l->ledOffset + size_t(3 * j), 0xFF, 0x00, 0x00);
    }
    return size_t(count) * l->size;
}

size_t buildProbe(int family, uint8_t* out) {
    size_t size = 0;
    // Only families 1 and 4 have a probe; out is left untouched for the rest.
    if (family == 1)
        size = REPORT_65;
    else if (family == 4)
        size = REPORT_193;
    else
        return 0;
    std::memset(out, 0, size);
    out[1] = 0xFE;
    out[2] = 0x33;
    return size;
}

} // namespace lw
