#pragma once
// The confirmed controller set-up as device rows, without widgets: the keys of the settings
// file "BoxInformatin.ini" that keeps which device hangs on which port of which controller
// box, and the order in which the devices get their rows. The configuration page and the
// canvas build on it in the editor, and the player builds its rows from it without them.
//
// Threads: pure functions and constants; the settings file is read by whoever calls.
#include "core/ledgrid.h"
#include "core/lightproject.h"

#include <QString>
#include <QVector>

#include <utility>

class QSettings;

namespace lw {

constexpr int MAX_LIST_POSITION = 21;      // last position of the longest device list
extern const char* const BOX_STATUS_KEY;   // "/Controllerbox/status"
extern const char* const EMPTY_PORT_NAME;  // "NULL": what the file holds for an empty port
extern const char* const NO_DEVICE_NAME;   // "No device"

// The settings keys of one port: "/3/device0" and "/3/name0" for slot 3, port 0.
QString deviceKey(int slot, int port);
QString nameKey(int slot, int port);

// The stored ports of one slot, as read from the settings file (positions range-checked).
struct StoredPorts {
    int positions[PORTS_PER_BOX] = {};
    QString names[PORTS_PER_BOX];
};
// Reads the ten keys of a slot; absent keys give position 0 and an empty name, a position
// that is not an integer in 0..MAX_LIST_POSITION gives 0 with a log line.
StoredPorts readStoredPorts(QSettings& ini, int slot);

// The device code a stored port name stands for on a box of the family boxtype: DEVICE_NONE
// (0) for an empty port, a name the catalog does not know, or one the family does not offer.
int storedPortCode(int boxtype, const QString& name);

// One configured controller box as the canvas sees it.
struct CanvasBox {
    bool enabled = false;
    int boxtype = 0;
    int codes[5] = {0, 0, 0, 0, 0}; // DeviceType per port
};

// One device row to build: its identity and where it hangs.
struct RowPlan {
    RowPlan() = default;
    RowPlan(int code, int box, int port, int family, int leds, QString name = {}, QString location = {})
        : code(code), box(box), port(port), family(family), leds(leds), name(std::move(name)),
          location(std::move(location)) {}
    int code = 0;
    int box = 0;
    int port = 0;
    int family = 0;
    int leds = 0;
    QString name, location; // a network controller's (FAMILY_NETWORK), else empty
    LedGrid grid;           // a network controller's LED map; empty: a strip
};

// A controller of another program's lighting server, as the set-up page offers it.
struct NetworkDevice {
    NetworkDevice() = default;
    NetworkDevice(QString name, QString location, int leds, LedGrid grid = {})
        : name(std::move(name)), location(std::move(location)), leds(leds), grid(std::move(grid)) {}
    QString name, location; // as its server reports them: together they find it again
    int leds = 0;
    LedGrid grid; // where its LEDs stand, from its server's matrix map; empty: a strip
    bool operator==(const NetworkDevice& o) const {
        return name == o.name && location == o.location && leds == o.leds && grid == o.grid;
    }
};

// The network controllers of the confirmed set-up, kept in the settings file (an array
// "NetworkDevices" of name, location, leds and, for a matrix map, map = ledGridText) so that
// a start with a confirmed set-up builds their rows, laid out as before, before their
// servers answer. Reading takes at most MAX_NETWORK_ROWS entries and drops those without a
// name or with an LED count outside 1..MAX_LEDS; a map that does not read or fit the LED
// count is dropped with a log line (the row is a strip).
void writeStoredNetworkDevices(QSettings& ini, const QVector<NetworkDevice>& devices);
QVector<NetworkDevice> readStoredNetworkDevices(QSettings& ini);

// Appends one row per network controller, on the ports of the network boxes in turn (box
// NETWORK_BOX port 0 first). At most MAX_NETWORK_ROWS of them and never past MAX_ROWS;
// the rest get no row (a log line). A controller of more than MAX_LEDS LEDs gets a row of
// MAX_LEDS; one without LEDs gets none. A grid that does not fit the row (checkLedGrid)
// leaves the row a strip, with a log line.
void appendNetworkRows(QVector<RowPlan>& rows, const QVector<NetworkDevice>& devices);

// The order in which port devices get their rows.
extern const int CANVAS_CODE_ORDER[19];

// Rows in the canvas's order: memory modules first (module i on port i of the memory box,
// for each entry of memoryLeds that is 5 or 8), then port devices code by code over the enabled boxes 0..15 and ports 0..4, the
// keyboard last. At most MAX_ROWS rows; the rest are dropped with a log line.
QVector<RowPlan> planRows(const QVector<int>& memoryLeds, const CanvasBox boxes[16], bool keyboard);

// Writes the device record of every planned row (box, port, family, code, table name, LED
// count) and sets deviceCount to the number of rows. The model's devices lock.
void writeRowRecords(LightProject& project, const QVector<RowPlan>& rows);

} // namespace lw
