/*
 * Keeps the page's records for each controller and turns them into the settings file and the
 * device counters. Discovery sets presence flags per controller number and family. addShown lists
 * a box in the order shown and fills its ports from stored names. assign and clearPort edit single
 * ports, and pairParts with placedCount tell the page which half of a two-part device to offer
 * next. complete writes every port's position and name, counts the devices of enabled boxes into
 * DeviceCounters, and rejects halves that have no partner. deviceCounters returns one shared,
 * function-static set of counters.
 */
#include "layout/controllersetup.h"

#include "core/appglobals.h"
#include "core/devicecatalog.h"

#include <QDebug>
#include <QSettings>

namespace lw {

BoxSetting::BoxSetting() {
    clear();
}

void BoxSetting::clear() {
    boxtype = 0;
    enabled = false;
    for (int p = 0; p < PORTS_PER_BOX; ++p)
        clearPort(p);
}

void BoxSetting::clearPort(int port) {
    codes[port] = DEVICE_NONE;
    positions[port] = 0;
    // An empty record keeps NO_DEVICE_NAME; complete writes EMPTY_PORT_NAME for such a port.
    names[port] = QString::fromLatin1(NO_DEVICE_NAME);
}

int DeviceCounters::sum() const {
    int n = caseStrips + keyboard + memory + network;
    // Only indexes 1..17 are summed; complete counts codes above 17 as caseStrips.
    for (int c = 1; c <= 17; ++c)
        n += perType[c];
    return n;
}

DeviceCounters& deviceCounters() {
    static DeviceCounters counters;
    return counters;
}

ControllerSetup::ControllerSetup() = default;

void ControllerSetup::clearPresence(int slot) {
    // Slots out of range are ignored here, as in the other presence calls.
    if (validSlot(slot)) present_[slot].fill(false);
}

void ControllerSetup::setPresent(int family, int slot, bool on) {
    if (validSlot(slot) && family >= 0 && family < CONTROLLER_FAMILY_COUNT) present_[slot][family] = on;
}

bool ControllerSetup::present(int family, int slot) const {
    return validSlot(slot) && family >= 0 && family < CONTROLLER_FAMILY_COUNT && present_[slot][family];
}

bool ControllerSetup::presentAnywhere(int slot) const {
    return firstFamily(slot) >= 0;
}

bool ControllerSetup::numberRepeated(int slot) const {
    if (!validSlot(slot)) return false;
    const auto& f = present_[slot];
    // Only these four families count. Example: presence in FAMILY_12 and FAMILY_180 gives 2, so
    // the number is repeated.
    return int(f[FAMILY_12]) + int(f[FAMILY_36]) + int(f[FAMILY_TEMP]) + int(f[FAMILY_180]) >= 2;
}

int ControllerSetup::firstFamily(int slot) const {
    if (!validSlot(slot)) return -1;
    // The lowest family index that is present wins.
    for (int f = 0; f < CONTROLLER_FAMILY_COUNT; ++f)
        if (present_[slot][f]) return f;
    return -1;
}

void ControllerSetup::clearShown() {
    shownCount_ = 0;
    for (BoxSetting& b : boxes_)
        b.clear();
}

int ControllerSetup::addShown(int slot, int boxtype, const StoredPorts& stored) {
    // Returns -1 for a bad slot, an unknown boxtype or a full shown list.
    if (!validSlot(slot) || !familyInfo(boxtype) || shownCount_ >= MAX_CONTROLLER_BOXES) return -1;
    // Records are indexed by slot; shownSlots_ maps each shown index back to its slot.
    BoxSetting& b = boxes_[slot];
    b.clear();
    b.boxtype = boxtype;
    b.enabled = true;
    const QStringList& list = deviceListOfBoxtype(boxtype);
    // The stored names decide; the stored position only chooses between equal entries of
    // the list (family "12" offers "Orbix Plus" twice).
    for (int p = 0; p < PORTS_PER_BOX; ++p) {
        const QString& name = stored.names[p];
        const int code = deviceNameToCode(name);
        if (code == DEVICE_NONE) {
            // Empty and placeholder names leave the port empty without a warning; any other
            // unknown name is reported.
            if (!name.isEmpty() && name != QLatin1String(EMPTY_PORT_NAME) &&
                name != QLatin1String(NO_DEVICE_NAME))
                qWarning().noquote() << "settings:" << nameKey(slot, p) << "=" << name
                                     << "is not a known device - the port stays empty";
            continue;
        }
        int position = stored.positions[p];
        // A stored position is kept only if it lies within 1..size-1 and names the same device.
        // Example: position 7 in a 6-entry list falls back to indexOf, say 4.
        if (position <= 0 || position >= list.size() || list.at(position) != name) {
            const int found = list.indexOf(name);
            // A name found only at index 0, or not at all, leaves the port empty.
            if (found <= 0) {
                qWarning().noquote() << "settings:" << nameKey(slot, p) << "=" << name
                                     << "is not offered by a controller of family"
                                     << familyInfo(boxtype)->debugWord << "- the port stays empty";
                continue;
            }
            // A stored 0 falls back silently; any other wrong position is reported.
            if (position != 0)
                qWarning().noquote() << "settings:" << deviceKey(slot, p) << "=" << position
                                     << "does not name" << name << "- using position" << found;
            position = found;
        }
        b.codes[p] = code;
        b.positions[p] = position;
        b.names[p] = name;
    }
    shownSlots_[shownCount_] = slot;
    // Returns the new shown index, then grows the count.
    return shownCount_++;
}

int ControllerSetup::slotOfShown(int index) const {
    return index >= 0 && index < shownCount_ ? shownSlots_[index] : -1;
}

int ControllerSetup::shownIndexOfSlot(int slot) const {
    for (int i = 0; i < shownCount_; ++i)
        if (shownSlots_[i] == slot) return i;
    return -1;
}

// There is no range check here, so the caller must pass a slot in 0..MAX_CONTROLLER_BOXES-1.
BoxSetting& ControllerSetup::box(int slot) {
    return boxes_[slot];
}
const BoxSetting& ControllerSetup::box(int slot) const {
    return boxes_[slot];
}

bool ControllerSetup::assign(int slot, int port, int position) {
    if (!validSlot(slot) || port < 0 || port >= PORTS_PER_BOX) {
        qWarning() << "ControllerSetup::assign: no port" << port << "on slot" << slot;
        return false;
    }
    BoxSetting& b = boxes_[slot];
    const QString name = deviceAtPosition(b.boxtype, position);
    // An empty name means the position is outside the family's list.
    if (name.isEmpty()) {
        qWarning() << "ControllerSetup::assign: position" << position << "is not in the list of family"
                   << b.boxtype;
        return false;
    }
    // The two composite entries are refused; their halves are placed through pairParts.
    if (name == QLatin1String(COMPOSITE_DX) || name == QLatin1String(COMPOSITE_CASE)) {
        qWarning() << "ControllerSetup::assign:" << name << "is placed part by part";
        return false;
    }
    const int code = deviceNameToCode(name);
    // An entry with no device code, such as the no-device choice, clears the port and still counts
    // as success.
    if (code == DEVICE_NONE) {
        b.clearPort(port);
        return true;
    }
    b.codes[port] = code;
    b.positions[port] = position;
    b.names[port] = name;
    qDebug() << "ControllerSetup::assign slot" << slot << "port" << port << "position" << position << name;
    return true;
}

void ControllerSetup::clearPort(int slot, int port) {
    if (validSlot(slot) && port >= 0 && port < PORTS_PER_BOX) boxes_[slot].clearPort(port);
}

int ControllerSetup::placedCount(int code) const {
    int n = 0;
    // Only boxes that are both shown and enabled count.
    for (int i = 0; i < shownCount_; ++i) {
        const BoxSetting& b = boxes_[shownSlots_[i]];
        if (!b.enabled) continue;
        for (int p = 0; p < PORTS_PER_BOX; ++p)
            if (b.codes[p] == code) ++n;
    }
    return n;
}

std::array<PairPart, 2> ControllerSetup::pairParts(int boxtype, bool dx) const {
    const int codes[2] = {dx ? DEVICE_GLACIO_RGB : DEVICE_VAULTCASE_TOP,
                          dx ? DEVICE_ORBIX_DUO : DEVICE_VAULTCASE_BOTTOM};
    std::array<PairPart, 2> parts;
    const QStringList& list = deviceListOfBoxtype(boxtype);
    for (int i = 0; i < 2; ++i) {
        parts[i].code = codes[i];
        parts[i].name = QString::fromLatin1(deviceInfo(codes[i])->displayName);
        // The position is -1 when this family's list does not offer the part.
        parts[i].position = list.indexOf(parts[i].name);
        parts[i].placed = placedCount(codes[i]);
    }
    // The half placed less often comes first, and ties keep the order above. Example: 2 of the
    // first code and 1 of the second swap, so the second is offered first.
    if (parts[1].placed < parts[0].placed) std::swap(parts[0], parts[1]);
    return parts;
}

SetupOutcome ControllerSetup::complete(QSettings& ini, const Extras& extras, DeviceCounters& c) const {
    // The counters are rebuilt from scratch on every call.
    c.reset();
    // Every slot is written, shown or not; disabled boxes write their ports but add nothing to the
    // counters.
    for (int slot = 0; slot < MAX_CONTROLLER_BOXES; ++slot) {
        const BoxSetting& b = boxes_[slot];
        for (int p = 0; p < PORTS_PER_BOX; ++p) {
            const int code = b.codes[p];
            // Codes outside 1..MAX_PORT_DEVICE are stored as position 0 with EMPTY_PORT_NAME.
            if (code < 1 || code > MAX_PORT_DEVICE) {
                ini.setValue(deviceKey(slot, p), 0);
                ini.setValue(nameKey(slot, p), QString::fromLatin1(EMPTY_PORT_NAME));
                continue;
            }
            ini.setValue(deviceKey(slot, p), b.positions[p]);
            ini.setValue(nameKey(slot, p), b.names[p]);
            if (!b.enabled) continue;
            if (code <= 17)
                ++c.perType[code];
            else
                ++c.caseStrips;
            if (code == DEVICE_GLACIO_RGB) ++c.dxWaterBlocks;
            if (code == DEVICE_ORBIX_DUO) ++c.dxFans;
            if (code == DEVICE_VAULTCASE_TOP) ++c.caseTops;
            if (code == DEVICE_VAULTCASE_BOTTOM) ++c.caseBottoms;
        }
    }
    c.keyboard = extras.keyboard ? 1 : 0;
    c.memory = extras.memoryEnabled ? extras.memoryModules : 0;
    c.network = std::clamp(extras.networkDevices, 0, MAX_NETWORK_ROWS);
    c.rows = c.sum();
    // With nothing counted, neither sync nor the status key happens.
    if (c.rows == 0) return SetupOutcome::NothingPlaced;

    // Halves must come in pairs: counts of 2 and 1 pass, but 1 and 0 fail.
    const bool dxOk = (c.dxWaterBlocks >= 1 && c.dxFans >= 1) || (c.dxWaterBlocks == 0 && c.dxFans == 0);
    const bool caseOk = (c.caseTops >= 1 && c.caseBottoms >= 1) || (c.caseTops == 0 && c.caseBottoms == 0);
    if (!dxOk) {
        c.dxWaterBlocks = c.dxFans = 0;
        // rows drops to 0 so that no rows are built from a set-up with a half missing.
        c.rows = 0;
    }
    if (!caseOk) {
        c.caseTops = c.caseBottoms = 0;
        c.rows = 0;
    }
    // The settings are synced without the status key, so the set-up is not marked complete.
    if (!dxOk || !caseOk) {
        ini.sync();
        return !dxOk && !caseOk ? SetupOutcome::BothIncomplete
                                : (!dxOk ? SetupOutcome::DxIncomplete : SetupOutcome::CaseIncomplete);
    }
    ini.setValue(QString::fromLatin1(BOX_STATUS_KEY), true);
    ini.sync();
    return SetupOutcome::Complete;
}

} // namespace lw
