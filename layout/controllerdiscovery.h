#pragma once
// What the configuration page needs from the device side, in one small interface: which
// controller numbers of which family are present, the keyboard, the memory modules, the
// devices found but not permitted to this user, the virtual rig, and lighting a port.
// The page only talks to this, so it runs the same against real boxes, the virtual rig or
// a scripted stand-in in the tests.
//
// Threads: every call comes from the GUI thread, except that selectPort runs on the worker
// the page queues it to.
#include "timeline/lightproject.h"

#include <QStringList>
#include <QVector>

#include <array>
#include <memory>

class sendcmdthread;

namespace lw {

struct DiscoveryScan {
    // present[n][f]: controller number n answered in family f (0..4).
    std::array<std::array<bool, 5>, MAX_CONTROLLER_BOXES> present{};
    bool keyboard = false;
    QStringList notPermitted; // devices present but not openable, one line each
};

class ControllerDiscovery {
public:
    virtual ~ControllerDiscovery() = default;
    // Runs discovery: opens and probes every controller number (stopping at a number that
    // answers in two families) and looks for the keyboard.
    virtual DiscoveryScan scan() = 0;
    // Asks the memory lighting service for modules (the initialisation code is passed on);
    // the number of modules found.
    virtual int memoryModules(int code) = 0;
    // The LED count of each module the last memoryModules call found, in module order.
    virtual QVector<int> memoryModuleLeds() const { return {}; }
    // The emulated rig, for working without hardware.
    virtual bool virtualRigActive() const = 0;
    virtual bool enableVirtualRig() = 0;
    // Back to the USB stack from the virtual rig; true when the real hardware is in use.
    virtual bool enableRealHardware() { return !virtualRigActive(); }
};

// The adapter over the program's device code (registry, discovery, virtual rig).
std::unique_ptr<ControllerDiscovery> makeDeviceDiscovery();

// The select command of a family on a worker: on = 1 lights the whole port, 0 darkens it.
// Unknown families do nothing.
void selectPort(sendcmdthread& worker, int family, int box, int port, int on);

// How the page tells the user to fix a refused device.
QString permissionFixCommand();

} // namespace lw
