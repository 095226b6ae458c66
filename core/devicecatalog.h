#pragma once
// The device catalog: the one table of every device the editor knows, and the device
// lists that each controller family offers on its ports. Every other part reads these.
#include <QSize>
#include <QString>
#include <QStringList>

namespace lw {

// Device type codes that are not plain port devices.
constexpr int DEVICE_NONE = 0;
constexpr int DEVICE_GLACIO_RGB = 2;  // the water block of the DX pair
constexpr int DEVICE_ORBIX_DUO = 4;   // the fans of the DX pair
constexpr int DEVICE_VAULTCASE_TOP = 18;
constexpr int DEVICE_VAULTCASE_BOTTOM = 19;
constexpr int DEVICE_KEYBOARD = 20;
constexpr int DEVICE_MEMORY = 50;
constexpr int DEVICE_NETWORK = 60; // a controller of another program's lighting server
constexpr int MAX_PORT_DEVICE = 19;

// The two composite entries of the device lists (no code of their own).
extern const char* const COMPOSITE_DX;       // "Glacio DX RGB"
extern const char* const COMPOSITE_CASE;     // "Vaultcase 350P"

enum class MapClass { None, TaiChi, TaiChi_18, TaiChi_30, TaiChi_54, TaiChi_Trio20, Square_36, Fin360, AquaMem,
                      Keyboard, Brawnmem, NetworkStrip };

struct DeviceInfo {
    int code;
    const char* displayName;   // in the device lists; nullptr for the keyboard and memory
    const char* timelineName;  // on the timeline rows
    const char* dxTimelineName; // while a DX pair is configured, else nullptr
    int leds;                  // for memory modules the module says (5 or 8): 0 here
    MapClass map;
    double ringRatio;          // ring maps
    int ringTurnDegrees;       // ring maps (120 for the DX water block)
    int columns, perColumn;    // square and AquaMem maps
    const char* picture;       // strip maps
};

// nullptr for a code that the catalog does not list (it creates no LED map).
const DeviceInfo* deviceInfo(int code);
// All listed codes in ascending order.
const QList<int>& deviceCodes();

// Display name to code; a name not in the table (empty, "NULL", a composite) gives 0.
int deviceNameToCode(const QString& name);
// Display name of a code for the project file's Device table: codes 1..19 and 50 have a
// name, every other code gives the empty text.
QString deviceTypeName(int code);
// The timeline name of a code, with the DX rule; empty for unknown codes and code 0.
QString timelineName(int code, bool dxPairConfigured);
// LED count of a code (memory modules and network controllers: memoryLeds, which the
// module or the controller's server reports).
int ledCount(int code, int memoryLeds = 0);

// The device list of a controller family: position -> display name. Boxtypes 3 and 4
// share one list; an unknown boxtype has an empty list.
const QStringList& deviceListOfBoxtype(int boxtype);
QString deviceAtPosition(int boxtype, int position); // empty when out of range
// The inverse of the 22-position list: name -> position, -1 when absent.
int positionOfName(const QString& name);

struct FamilyInfo {
    int boxtype;
    const char* debugWord;     // "12", "36", "Temp", "API", "180"
    const char* outputSignal;  // of the playback engine
    const char* senderSlot;    // of the senders
    const char* pictureFolder; // "Images/list/" ...
};
const FamilyInfo* familyInfo(int boxtype); // nullptr outside 0..4

// The family code of a row: the box's boxtype for port devices, 5 for memory modules, 10
// for the keyboard, 20 for a network controller.
int familyCodeFor(int deviceType, int boxtype);

// Initial LED map size on the canvas; fanSize is the container's fan edge, containerWidth
// the container's width (keyboard). An invalid size for codes without a map.
QSize initialMapSize(int code, int fanSize, int containerWidth);

} // namespace lw
