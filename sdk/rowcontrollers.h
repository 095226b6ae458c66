#pragma once
// The editor's device rows as the lighting server offers them: one controller per row, with
// the catalog's name, where it hangs ("box 1 port 2", "keyboard", "memory module 1"), the
// device type that fits and one zone of the row's LEDs.
//
// Threads: any; reads the rows under the model's devices read lock.
#include "sdk/protocol.h"

namespace lw {
class LightProject;
}

namespace lw::sdk {

// The controllers of rows 0..deviceCount-1 in row order; rows[i] is controller i's row.
// Rows without a device or LEDs are left out.
QVector<Controller> rowControllers(const LightProject& project, QVector<int>* rows);
// The protocol's device type of a catalog code.
int32_t deviceTypeOf(int code);

} // namespace lw::sdk
