#pragma once
// A scripted stand-in for discovery: the tests say which controller numbers answer in which
// family, whether the keyboard and memory modules are there, and what was refused.
#include "layout/controllerdiscovery.h"

class FakeDiscovery : public lw::ControllerDiscovery {
public:
    lw::DiscoveryScan next;
    int scans = 0;
    int modules = 0;
    int memoryCalls = 0;
    bool rigActive = false;
    int rigEnables = 0;
    // What the rig brings once it is switched on.
    lw::DiscoveryScan rigScan;

    void present(int slot, int family, bool on = true) { next.present[slot][family] = on; }

    lw::DiscoveryScan scan() override {
        ++scans;
        return next;
    }
    int memoryModules(int) override {
        ++memoryCalls;
        return modules;
    }
    bool virtualRigActive() const override { return rigActive; }
    bool enableVirtualRig() override {
        ++rigEnables;
        rigActive = true;
        next = rigScan;
        return true;
    }
    // What the USB stack finds once the rig is left.
    lw::DiscoveryScan realScan;
    bool enableRealHardware() override {
        rigActive = false;
        next = realScan;
        return true;
    }
};
