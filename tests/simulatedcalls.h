#pragma once
// The simulated memory lighting service that the build puts in bin/lighting, and the
// set-LEDs calls it recorded (oldest first), for the tests that play on it.
#include "lighting/simulatedlighting.h"

#include <QLibrary>
#include <QString>
#include <QVector>

#include <algorithm>

namespace {

inline QString simulatedPlugin() {
    return qEnvironmentVariable("LW_BIN_DIR") + QStringLiteral("/lighting/lwsimlighting.so");
}
inline QVector<lw_sim_call> simulatedCalls() {
    QLibrary lib(simulatedPlugin());
    auto calls = reinterpret_cast<lw_sim_calls_fn>(lib.resolve(LW_SIM_CALLS));
    if (!calls) return {};
    QVector<lw_sim_call> out(LW_SIM_MAX_CALLS);
    out.resize(std::min(calls(out.data(), out.size()), int(LW_SIM_MAX_CALLS)));
    return out;
}

} // namespace
