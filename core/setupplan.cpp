/*
 * Reads the controller set-up kept in the settings file and turns it into device rows.
 * storedPortCode maps a stored port name to a device code for a box family. planRows orders memory
 * modules, port devices and the keyboard into RowPlan entries, and appendNetworkRows adds network
 * controllers after them. It checks rows.size() against MAX_ROWS, so it must run on the finished
 * plan for the cap to cover all rows. writeRowRecords then copies the plan into the project's
 * device records, and the NetworkDevices array lets network rows be rebuilt before their servers
 * answer.
 */
#include "core/setupplan.h"

#include "core/appglobals.h"
#include "core/devicecatalog.h"

#include <QDebug>
#include <QSettings>

#include <algorithm>

namespace lw {

const char* const BOX_STATUS_KEY = "/Controllerbox/status";
const char* const EMPTY_PORT_NAME = "NULL";
const char* const NO_DEVICE_NAME = "No device";

// Slot and port go into the key as given, with no range check, so any pair yields a key.
QString deviceKey(int slot, int port) {
    return QStringLiteral("/%1/device%2").arg(slot).arg(port);
}
QString nameKey(int slot, int port) {
    return QStringLiteral("/%1/name%2").arg(slot).arg(port);
}

StoredPorts readStoredPorts(QSettings& ini, int slot) {
    StoredPorts s;
    for (int p = 0; p < PORTS_PER_BOX; ++p) {
        // readIniInt is given the range 0..MAX_LIST_POSITION and the fallback 0, so an absent key
        // and a bad value both read as position 0.
        s.positions[p] = readIniInt(ini, deviceKey(slot, p), 0, MAX_LIST_POSITION, 0);
        s.names[p] = ini.value(nameKey(slot, p), QString()).toString();
    }
    return s;
}

int storedPortCode(int boxtype, const QString& name) {
    const int code = deviceNameToCode(name);
    if (code == DEVICE_NONE) return DEVICE_NONE;
    // The test is > 0, not >= 0: a name at index 0 of the family's list counts as no device, just
    // like a name missing from the list (-1).
    return deviceListOfBoxtype(boxtype).indexOf(name) > 0 ? code : DEVICE_NONE;
}

// Each code 1..19 appears once, and this order fixes the rows: all code 4 devices come right after
// all code 1 devices and before code 2. Codes outside the array never get a port row.
const int CANVAS_CODE_ORDER[19] = {1, 4, 2, 18, 19, 17, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

QVector<RowPlan> planRows(const QVector<int>& memoryLeds, const CanvasBox boxes[16], bool keyboard) {
    QVector<RowPlan> rows;
    // Every row passes through add, so the cap covers memory, port and keyboard rows together.
    // Once full, each later row is logged and dropped, but the scan goes on.
    auto add = [&rows](const RowPlan& r) {
        if (rows.size() >= MAX_ROWS) {
            qWarning() << "canvas: more than" << MAX_ROWS << "devices; code" << r.code << "on box" << r.box
                       << "port" << r.port << "gets no row";
            return;
        }
        rows.append(r);
    };
    // Module i is port i of the memory box: a module of an unknown kind (neither 5 nor 8
    // LEDs) gets no container, and the box has PORTS_PER_BOX ports.
    for (int i = 0; i < memoryLeds.size(); ++i) {
        // Skipped entries are not logged, and they leave their port empty: module i always keeps
        // port i, so entries 5, 0, 8 give rows on ports 0 and 2.
        if (memoryLeds[i] != 5 && memoryLeds[i] != 8) continue;
        if (i >= PORTS_PER_BOX) {
            qWarning() << "canvas: memory module" << i << "gets no row, the memory box has" << PORTS_PER_BOX
                       << "ports";
            continue;
        }
        add({DEVICE_MEMORY, MEMORY_BOX, i, FAMILY_MEMORY, memoryLeds[i]});
    }
    // The code is the outer loop and boxes and ports the inner ones. A code 2 device on box 0
    // therefore rows after a code 4 device on box 5.
    for (int code : CANVAS_CODE_ORDER)
        for (int b = 0; b < MAX_CONTROLLER_BOXES; ++b) {
            if (!boxes[b].enabled) continue;
            for (int p = 0; p < PORTS_PER_BOX; ++p)
                if (boxes[b].codes[p] == code) add({code, b, p, boxes[b].boxtype, ledCount(code)});
        }
    // Being added last, the keyboard is the first to lose its row when the plan is already full.
    if (keyboard) add({DEVICE_KEYBOARD, KEYBOARD_BOX, 0, FAMILY_KEYBOARD, ledCount(DEVICE_KEYBOARD)});
    return rows;
}

namespace {
const char* const NETWORK_ARRAY = "NetworkDevices";
constexpr int MAX_STORED_TEXT = 256; // a server's names are short; a longer one is not ours
} // namespace

void writeStoredNetworkDevices(QSettings& ini, const QVector<NetworkDevice>& devices) {
    // The old array is removed first because "map" is written only for a grid. Otherwise a map
    // from an earlier save would stay under an index whose device now has none, and a longer old
    // list would leave trailing entries.
    ini.remove(QLatin1String(NETWORK_ARRAY));
    ini.beginWriteArray(QLatin1String(NETWORK_ARRAY), int(devices.size()));
    for (int i = 0; i < devices.size(); ++i) {
        ini.setArrayIndex(i);
        ini.setValue(QStringLiteral("name"), devices[i].name);
        ini.setValue(QStringLiteral("location"), devices[i].location);
        ini.setValue(QStringLiteral("leds"), devices[i].leds);
        if (!devices[i].grid.isEmpty()) ini.setValue(QStringLiteral("map"), ledGridText(devices[i].grid));
    }
    ini.endArray();
}

QVector<NetworkDevice> readStoredNetworkDevices(QSettings& ini) {
    QVector<NetworkDevice> out;
    const int n = ini.beginReadArray(QLatin1String(NETWORK_ARRAY));
    // The cap counts kept entries, not read indices, so dropped entries do not use up places.
    for (int i = 0; i < n && out.size() < MAX_NETWORK_ROWS; ++i) {
        ini.setArrayIndex(i);
        NetworkDevice d;
        d.name = ini.value(QStringLiteral("name")).toString();
        d.location = ini.value(QStringLiteral("location")).toString();
        // The range starts at 1 and the fallback is 0, so 0 marks a missing or bad count and the
        // entry is dropped below.
        d.leds = readIniInt(ini, QStringLiteral("leds"), 1, MAX_LEDS, 0);
        if (d.name.isEmpty() || d.name.size() > MAX_STORED_TEXT || d.location.size() > MAX_STORED_TEXT || d.leds == 0) {
            qWarning().noquote() << "set-up: stored network controller" << i << "is not usable; left out";
            continue;
        }
        const QString map = ini.value(QStringLiteral("map")).toString();
        QString why;
        if (!map.isEmpty() && (!parseLedGrid(map, &d.grid) || !checkLedGrid(d.grid, std::min(d.leds, MAX_LEDS), &why))) {
            qWarning().noquote() << "set-up: the stored LED map of network controller" << i << "is not usable"
                                 << (why.isEmpty() ? QString() : QStringLiteral("(%1)").arg(why)) << "- its row is a strip";
            // parseLedGrid writes into d.grid directly, so a failed parse or check clears it; no
            // half-read map reaches the row.
            d.grid = LedGrid();
        }
        out.append(d);
    }
    ini.endArray();
    return out;
}

void appendNetworkRows(QVector<RowPlan>& rows, const QVector<NetworkDevice>& devices) {
    // placed counts only rows actually made. Skipped controllers leave no gap, and placed =
    // q*PORTS_PER_BOX + r lands on box NETWORK_BOX+q, port r.
    int placed = 0;
    for (const NetworkDevice& d : devices) {
        if (d.leds <= 0) continue;
        if (placed >= MAX_NETWORK_ROWS || rows.size() >= MAX_ROWS) {
            qWarning().noquote() << "set-up: the network controller" << d.name << "at" << d.location
                                 << "gets no row (at most" << MAX_NETWORK_ROWS << "network rows and" << MAX_ROWS
                                 << "rows in all)";
            continue;
        }
        if (d.leds > MAX_LEDS)
            qWarning().noquote() << "set-up: the network controller" << d.name << "has" << d.leds
                                 << "LEDs; its row shows the first" << MAX_LEDS;
        RowPlan r;
        r.code = DEVICE_NETWORK;
        r.box = NETWORK_BOX + placed / PORTS_PER_BOX;
        r.port = placed % PORTS_PER_BOX;
        r.family = FAMILY_NETWORK;
        r.leds = std::min(d.leds, MAX_LEDS);
        r.name = d.name;
        r.location = d.location;
        QString why;
        if (!d.grid.isEmpty()) {
            // The grid is checked against the clipped count r.leds, not d.leds.
            if (checkLedGrid(d.grid, r.leds, &why))
                r.grid = d.grid;
            else
                qWarning().noquote() << "set-up: the LED map of network controller" << d.name << "at" << d.location
                                     << "does not fit its row (" + why + ") - the row is a strip";
        }
        rows.append(r);
        ++placed;
    }
}

void writeRowRecords(LightProject& project, const QVector<RowPlan>& rows) {
    // Rows past MAX_ROWS are ignored, and records at index n and beyond are left as they were.
    const int n = std::min(int(rows.size()), MAX_ROWS);
    {
        // The braces end this DevicesWrite before deviceCount is set.
        LightProject::DevicesWrite d = project.writeDevices();
        for (int i = 0; i < n; ++i) {
            const RowPlan& r = rows[i];
            d[i].Box = r.box;
            d[i].Device = r.port;
            d[i].Product = r.family;
            d[i].DeviceType = r.code;
            // The table name comes from the row index, so row 3 is "RGB_3" whatever its box and
            // port.
            d[i].RGB = QStringLiteral("RGB_%1").arg(i);
            d[i].LED_Num = r.leds;
            d[i].remoteName = r.name;
            d[i].remoteLocation = r.location;
        }
    }
    project.deviceCount = n;
}

} // namespace lw
