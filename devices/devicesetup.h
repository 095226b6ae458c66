#pragma once
// Start-up choice of the device transport: the real USB stack, or the virtual rig when the
// command line says "--virtual-rig" (or "--virtual-rig=SPEC") or the setting "/VirtualRig"
// in Fanpositionini.ini holds a rig (see VirtualRig::parseSpec for SPEC; "0", "false" or an
// empty value mean no rig). Called once on the GUI thread before any discovery.
#include <QString>
#include <QStringList>

namespace lw {

class VirtualRig;

constexpr const char* VIRTUAL_RIG_OPTION = "--virtual-rig";
constexpr const char* VIRTUAL_RIG_KEY = "/VirtualRig";

// True when the arguments ask for the virtual rig.
bool virtualRigRequested(const QStringList& args);

// Installs the transport in the process-wide registry. Returns true when the virtual rig is
// used; a rig description that cannot be read is logged and the default rig used instead.
bool setupDeviceTransport(const QStringList& args);

// The rig in use by the process-wide registry now, or nullptr (the real hardware, or no
// transport yet). GUI thread; the pointer holds until the transport is replaced.
VirtualRig* activeVirtualRig();

} // namespace lw
