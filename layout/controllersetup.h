#pragma once
// The controller set-up behind the configuration page: which device hangs on which port of
// which controller box, the settings file "BoxInformatin.ini" that keeps it, the checks
// that a set-up must pass before it is confirmed, and the device counters that the layout
// canvas and the timeline rows are built from.
//
// Threads: everything here belongs to the GUI thread (the configuration page, and the main
// window when it builds the canvas from the confirmed set-up). Nothing is shared with the
// playback or sender threads.
#include "core/lightproject.h"
#include "core/setupplan.h"

#include <QString>

#include <array>

class QSettings;

namespace lw {

constexpr int BOX_SETTINGS = MAX_BOXES;    // records kept; slots 0..15 are used
constexpr int CONTROLLER_FAMILY_COUNT = 5; // boxtypes 0..4
// What one controller slot carries.
struct BoxSetting {
    int32_t boxtype = 0;                   // the controller family, 0..4
    bool enabled = false;                  // its check box is ticked: only enabled boxes contribute devices
    int32_t codes[PORTS_PER_BOX] = {};     // DeviceType per port, 0 = empty
    int32_t positions[PORTS_PER_BOX] = {}; // position in the family's device list, 0 = empty
    QString names[PORTS_PER_BOX];          // display name per port

    BoxSetting();
    void clear();
    void clearPort(int port);
};

// The device counters of the confirmed set-up, read by the canvas and the timeline rows.
struct DeviceCounters {
    int perType[18] = {};              // devices of codes 1..17 on enabled boxes (index = code)
    int caseStrips = 0;                // codes 18 and 19 together
    int keyboard = 0;                  // 0 or 1
    int memory = 0;                    // memory modules
    int network = 0;                   // controllers of lighting servers
    int rows = 0;                      // the sum: the number of device rows
    int dxWaterBlocks = 0, dxFans = 0; // the DX pair: codes 2 and 4
    int caseTops = 0, caseBottoms = 0; // the case pair: codes 18 and 19

    void reset() { *this = DeviceCounters(); }
    int sum() const;
};
// The process-wide counters (GUI thread only).
DeviceCounters& deviceCounters();

// How "Done" ended.
enum class SetupOutcome {
    NothingPlaced,  // no device row at all: nothing more happens
    DxIncomplete,   // a DX water block without DX fans or the reverse
    CaseIncomplete, // a case top strip without a bottom strip or the reverse
    BothIncomplete,
    Complete, // "/Controllerbox/status" written, the set-up may be handed over
};

// One part of a composite entry (the DX pair or the case pair), as its sub-list offers it.
struct PairPart {
    int code = 0;      // 2 or 4, 18 or 19
    int position = -1; // its position in the family's device list (-1: the family has none)
    QString name;      // display name
    int placed = 0;    // how many are already placed on enabled boxes
};

class ControllerSetup {
public:
    ControllerSetup();

    // ---- presence, as discovery reported it ---------------------------------------
    void clearPresence(int slot);
    void setPresent(int family, int slot, bool present);
    bool present(int family, int slot) const;
    bool presentAnywhere(int slot) const;
    // The controller number is claimed by two or more of the families "12", "36", "Temp"
    // and "180" ("API" takes no part).
    bool numberRepeated(int slot) const;
    // The first family present, in the order 0, 1, 2, 3, 4; -1 when none.
    int firstFamily(int slot) const;

    // ---- the controllers shown ------------------------------------------------------
    // Forgets every shown controller and every port assignment (a fresh list).
    void clearShown();
    // Shows a present slot with its family and the ports read from the settings file;
    // returns the shown index, or -1 when all 16 places are taken or the slot is invalid.
    int addShown(int slot, int boxtype, const StoredPorts& stored);
    int shownCount() const { return shownCount_; }
    int slotOfShown(int index) const; // -1 when out of range
    int shownIndexOfSlot(int slot) const;

    BoxSetting& box(int slot); // slot must be 0..BOX_SETTINGS-1
    const BoxSetting& box(int slot) const;
    bool validSlot(int slot) const { return slot >= 0 && slot < MAX_CONTROLLER_BOXES; }

    // ---- editing ---------------------------------------------------------------------
    // Puts the device at a position of the slot's family list on a port (0..4). Refused
    // (false, with a log line) for an invalid slot or port, a position outside the list or
    // a composite entry (those open a sub-list instead). Position 0 empties the port.
    bool assign(int slot, int port, int position);
    void clearPort(int slot, int port);
    // The ports with this code on enabled shown boxes.
    int placedCount(int code) const;
    // The two parts of the DX pair (dx true) or the case pair, in the order offered: the
    // part the pair lacks most comes first, the water block or top strip on a tie.
    std::array<PairPart, 2> pairParts(int boxtype, bool dx) const;

    // ---- completion ------------------------------------------------------------------
    struct Extras {
        bool keyboard = false; // present and ticked
        bool memoryEnabled = false;
        int memoryModules = 0; // modules found, counted only when memoryEnabled
        int networkDevices = 0; // network controllers ticked, at most MAX_NETWORK_ROWS counted
    };
    // Writes every port of slots 0..15 to the settings file, counts the devices of enabled
    // boxes into counters and checks both pairs; on success writes the status key.
    SetupOutcome complete(QSettings& ini, const Extras& extras, DeviceCounters& counters) const;

private:
    std::array<std::array<bool, CONTROLLER_FAMILY_COUNT>, MAX_CONTROLLER_BOXES> present_{};
    BoxSetting boxes_[BOX_SETTINGS];
    int shownCount_ = 0;
    int shownSlots_[MAX_CONTROLLER_BOXES] = {};
};

} // namespace lw
