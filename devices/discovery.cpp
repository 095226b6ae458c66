#include "devices/discovery.h"

#include "devices/deviceregistry.h"
#include "devices/keyboard.h"
#include "devices/reports.h"
#include "core/lightproject.h"

#include <QDebug>

#include <chrono>
#include <thread>

namespace lw {

const char* const REPEATED_MESSAGE = "Controller number is repeated";

namespace {

QString idText(uint16_t vendor, uint16_t product) {
    return QStringLiteral("%1:%2")
        .arg(vendor, 4, 16, QLatin1Char('0'))
        .arg(product, 4, 16, QLatin1Char('0'))
        .toUpper();
}

enum class Opening { Opened, Absent, Busy };

// Closes the handle held for a family's box n, then opens the device anew through the
// registry's transport, records a refusal for the configuration page, and stores the new
// handle (or none). The old handle goes first: on Linux a claimed interface cannot be claimed
// again until it is released, so opening before closing would find the box busy and lose it.
// A box whose output lock stays held (a transfer stalled inside it) is left as it is: Busy.
Opening openInto(DeviceRegistry& registry, int family, int n, uint16_t product, bool hid) {
    bool released = false;
    registry.replaceHandle(family, n, nullptr, &released).reset(); // closed outside the lock
    if (!released) {
        qWarning() << "discovery: family" << family << "box" << n << "busy: kept as it was";
        return Opening::Busy;
    }
    OpenResult r = hid ? registry.transport().openHid(BOX_VENDOR_ID, product)
                       : registry.transport().openUsb(BOX_VENDOR_ID, product, 0);
    if (r.status == OpenStatus::NotPermitted) {
        const QString line = idText(BOX_VENDOR_ID, product) + QLatin1Char(' ') + r.where;
        qWarning().noquote() << "discovery: found but not permitted:" << line;
        registry.addNotPermitted(line);
    }
    const bool opened = r.handle != nullptr;
    // Nobody else stores into this slot, and no frame is sent to a box being discovered:
    // the lock is free again at once.
    registry.replaceHandle(family, n, std::move(r.handle)).reset();
    return opened ? Opening::Opened : Opening::Absent;
}

// A box that is open, that no hot-plug event or failed transfer marked stale since it was
// opened, and that the transport still lists keeps its handle: it is neither closed nor
// probed, and its sender plays on through the rediscovery.
bool keptOpen(DeviceRegistry& registry, int family, int n, uint16_t product, bool hid) {
    // Nothing here takes the box's lock: a sender playing to it is never kept waiting.
    return !registry.stale(family, n) && registry.hasHandle(family, n) &&
           registry.transport().present(BOX_VENDOR_ID, product, hid);
}

} // namespace

bool FindUSB_36(DeviceRegistry& registry, int n) {
    if (n < 0 || n >= BOX_NUMBERS) return false;
    if (keptOpen(registry, FAMILY_36, n, uint16_t(PID_BASE_36 + n), true)) {
        qDebug() << "FindUSB_36" << n << "kept open";
        return true;
    }
    const Opening o = openInto(registry, FAMILY_36, n, uint16_t(PID_BASE_36 + n), true);
    if (o != Opening::Opened) {
        qDebug() << "FindUSB_36" << n << (o == Opening::Busy ? "busy" : "absent");
        return o == Opening::Busy; // a busy box is there, with the handle it had
    }
    uint8_t probe[REPORT_65];
    uint8_t reply[PROBE_REPLY_36];
    buildProbe(FAMILY_36, probe);
    DeviceRegistry::Output out = registry.output(FAMILY_36, n);
    DeviceHandle* h = out.handle();
    if (!h) return false;
    h->write(probe, REPORT_65);
    // The reply is waited for, within a bound: a silent box still counts as present.
    const int got = h->read(reply, sizeof reply, PROBE_TIMEOUT_36_MS);
    qDebug() << "FindUSB_36" << n << "reply" << got;
    return got >= 0;
}

bool FindUSB_180(DeviceRegistry& registry, int n) {
    if (n < 0 || n >= BOX_NUMBERS) return false;
    if (keptOpen(registry, FAMILY_180, n, uint16_t(PID_BASE_180 + n), true)) {
        qDebug() << "FindUSB_180" << n << "kept open";
        return true;
    }
    const Opening o = openInto(registry, FAMILY_180, n, uint16_t(PID_BASE_180 + n), true);
    if (o != Opening::Opened) {
        qDebug() << "FindUSB_180" << n << (o == Opening::Busy ? "busy" : "absent");
        return o == Opening::Busy;
    }
    uint8_t probe[REPORT_193];
    uint8_t reply[REPLY_SIZE] = {};
    buildProbe(FAMILY_180, probe);
    DeviceRegistry::Output out = registry.output(FAMILY_180, n);
    DeviceHandle* h = out.handle();
    if (!h) return false;
    h->write(probe, REPORT_193);
    const int got = h->read(reply, sizeof reply, REPLY_TIMEOUT_180_MS);
    qDebug().noquote() << QStringLiteral("FindUSB_180 %1 buf %2 %3 %4 %5")
                              .arg(n)
                              .arg(reply[0])
                              .arg(reply[1])
                              .arg(reply[2])
                              .arg(reply[3]);
    return got >= 0; // no answer within 1 ms still counts
}

bool FindUSB_API(DeviceRegistry& registry, int n) {
    if (n < 0 || n >= BOX_NUMBERS) return false;
    if (keptOpen(registry, FAMILY_API, n, uint16_t(PID_BASE_API + n), false)) {
        qDebug() << "FindUSB_API" << n << "kept open";
        return true;
    }
    const Opening o = openInto(registry, FAMILY_API, n, uint16_t(PID_BASE_API + n), false);
    qDebug() << "FindUSB_API" << n
             << (o == Opening::Opened ? "opened"
                 : o == Opening::Busy ? "busy"
                                      : "absent");
    return o != Opening::Absent;
}

bool initKeyboard(DeviceRegistry& registry) {
    // An open keyboard that is still there plays on; it was initialised when it was opened.
    if (!registry.keyboardStale() && registry.hasKeyboardHandle() &&
        registry.transport().present(KEYBOARD_VENDOR_ID, KEYBOARD_PRODUCT_ID, false)) {
        registry.keyboardPresent = true;
        qDebug() << "initKeyboard: kept open";
        return true;
    }
    // The held handle is closed (its interface released) before the keyboard is opened again.
    bool released = false;
    registry.replaceKeyboard(nullptr, &released).reset();
    if (!released) {
        qWarning() << "initKeyboard: keyboard busy: kept as it was";
        return registry.keyboardPresent;
    }
    OpenResult r = registry.transport().openUsb(KEYBOARD_VENDOR_ID, KEYBOARD_PRODUCT_ID, KEYBOARD_INTERFACE);
    if (r.status == OpenStatus::NotPermitted) {
        const QString line = idText(KEYBOARD_VENDOR_ID, KEYBOARD_PRODUCT_ID) + QLatin1Char(' ') + r.where;
        qWarning().noquote() << "discovery: keyboard found but not permitted:" << line;
        registry.addNotPermitted(line);
    }
    const bool opened = r.handle != nullptr;
    registry.replaceKeyboard(std::move(r.handle)).reset();
    if (opened) {
        uint8_t init[KEYBOARD_REPORT];
        keyboardInitReport(init);
        DeviceRegistry::Output out = registry.keyboardOutput();
        if (DeviceHandle* h = out.handle()) {
            h->interruptOut(KEYBOARD_ENDPOINT_OUT, init, int(KEYBOARD_REPORT), KEYBOARD_TIMEOUT_MS);
            std::this_thread::sleep_for(std::chrono::milliseconds(KEYBOARD_PAUSE_MS));
        }
    }
    registry.keyboardPresent = opened;
    qDebug() << "initKeyboard" << (opened ? "present" : "absent");
    return opened;
}

DiscoveryResult discoverBoxes(DeviceRegistry& registry, bool keyboardConfigured) {
    DiscoveryResult result;
    registry.clearNotPermitted();
    for (int n = 0; n < BOX_NUMBERS; ++n) {
        // Families without a probe are never connected. The probed ones take the probe's
        // answer; a box kept open stays connected throughout.
        registry.setConnected(FAMILY_12, n, false);
        registry.setConnected(FAMILY_TEMP, n, false);
        registry.setConnected(FAMILY_36, n, FindUSB_36(registry, n));
        registry.setConnected(FAMILY_180, n, FindUSB_180(registry, n));
        registry.setConnected(FAMILY_API, n, FindUSB_API(registry, n));
        int hid = 0;
        for (int f : {FAMILY_12, FAMILY_36, FAMILY_TEMP, FAMILY_180})
            hid += registry.connected(f, n) ? 1 : 0;
        if (hid >= 2) {
            qWarning() << "discoverBoxes:" << REPEATED_MESSAGE << "at" << n;
            result.repeated = true;
            result.repeatedBox = n;
            break;
        }
        for (int f = 0; f < CONTROLLER_FAMILIES; ++f) {
            if (registry.connected(f, n)) {
                result.listed.push_back({n, f});
                qDebug() << "discoverBoxes: box" << n << "boxtype" << f;
                break;
            }
        }
    }
    if (keyboardConfigured) result.keyboardPresent = initKeyboard(registry);
    result.notPermitted = registry.notPermitted();
    return result;
}

} // namespace lw
