#pragma once
// Discovery: finds the controller boxes, opens them into the device registry and probes
// them; opens the keyboard and sends its initialisation report. Runs on the discovery
// worker (one discovery at a time), never on the GUI thread or a playback thread.
//
// A box that is already open, not marked stale (devices/deviceregistry.h) and still listed
// by the transport is kept as it is: its sender plays on undisturbed. Any other box's
// handle is replaced under its output lock and the replaced handle is closed right after,
// so only that box's sender skips the frames of that moment.
#include <QString>
#include <QStringList>

#include <vector>

namespace lw {

class DeviceRegistry;

// Probes; each opens box n (0..15) of its family, stores the handle (none when absent) and
// says whether the box is there.
bool FindUSB_36(DeviceRegistry& registry, int n);  // 0x264A:0x2135+n: probe, read the reply
bool FindUSB_180(DeviceRegistry& registry, int n); // 0x264A:0x2260+n: probe, reply or time-out
bool FindUSB_API(DeviceRegistry& registry, int n); // 0x264A:0x8003+n: true when opened

extern const char* const REPEATED_MESSAGE; // "Controller number is repeated"

struct DiscoveredBox {
    int box;     // 0..15
    int boxtype; // the first family connected, in the order 0, 1, 2, 3, 4
};

struct DiscoveryResult {
    std::vector<DiscoveredBox> listed; // in box order; the first 8 form the first column
    bool repeated = false;             // a number connected in two of the families 0, 1, 2, 4
    int repeatedBox = -1;              // where discovery stopped
    bool keyboardPresent = false;
    QStringList notPermitted; // devices present but not openable by this user
};

// The whole discovery: boxes 0..15 in order, stopping at a repeated number; then, when the
// user configured the keyboard, the keyboard.
DiscoveryResult discoverBoxes(DeviceRegistry& registry, bool keyboardConfigured);

// Opens the keyboard (replacing any handle held) and sends its initialisation report.
// True when the keyboard was opened.
bool initKeyboard(DeviceRegistry& registry);

} // namespace lw
