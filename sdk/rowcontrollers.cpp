/*
 * Turns the editor's device rows into protocol controllers, one per row that has a device and at
 * least one LED, in row order. The rows vector is filled alongside, so controller i's row is
 * rows[i] and an index a peer sends can be mapped back to its row.
 */
#include "sdk/rowcontrollers.h"

#include "core/devicecatalog.h"
#include "core/lightproject.h"

#include <algorithm>

namespace lw::sdk {

// An unknown code reads as an LED strip, and every map class not listed here reads as a cooler.
int32_t deviceTypeOf(int code) {
    const DeviceInfo* d = deviceInfo(code);
    if (!d) return TYPE_LEDSTRIP;
    switch (d->map) {
    case MapClass::Keyboard: return TYPE_KEYBOARD;
    case MapClass::Brawnmem: return TYPE_DRAM;
    case MapClass::Fin360: return TYPE_LEDSTRIP; // the strips and bars
    default: return TYPE_COOLER;                 // fans and water blocks
    }
}

QVector<Controller> rowControllers(const LightProject& project, QVector<int>* rows) {
    QVector<Controller> out;
    rows->clear();
    // Clamped so that a negative or oversized count never indexes past the rows that were read.
    const int count = std::clamp(project.deviceCount.load(std::memory_order_acquire), 0, MAX_ROWS);
    LightProject::DevicesRead devices = project.readDevices();
    for (int row = 0; row < count; ++row) {
        const DeviceRecord& d = devices[row];
        // A row whose LED_Num is 0 or less takes the catalog's count for its code instead.
        const int leds = d.LED_Num > 0 ? d.LED_Num : ledCount(d.DeviceType);
        if (d.DeviceType == DEVICE_NONE || leds <= 0) continue;
        QString location;
        // Box and Device are zero-based and shown one-based: Box 0 with Device 1 gives "box 1 port
        // 2".
        if (d.Product == FAMILY_KEYBOARD)
            location = QStringLiteral("keyboard");
        else if (d.Product == FAMILY_MEMORY)
            location = QStringLiteral("memory module %1").arg(d.Device + 1);
        else
            location = QStringLiteral("box %1 port %2").arg(d.Box + 1).arg(d.Device + 1);
        QString name = deviceTypeName(d.DeviceType);
        if (name.isEmpty()) name = timelineName(d.DeviceType, false); // the keyboard
        out.append(makeController(deviceTypeOf(d.DeviceType), name, QString::fromLatin1(VENDOR), name,
                                  location, std::min(leds, MAX_LEDS)));
        rows->append(row);
    }
    return out;
}

} // namespace lw::sdk
