#pragma once
// RealtimeKit stood in for, for benchmarks on a machine without a desktop session: a D-Bus
// daemon of our own becomes the system bus (DBUS_SYSTEM_BUS_ADDRESS), and the service's
// interface is served from a thread of the benchmark. Like the real service it puts the asking
// thread under round-robin real-time scheduling at the priority asked for (which needs the
// right to do so: root or CAP_SYS_NICE), and refuses a thread that is not one of the asking
// process's. The program under test, and any program the benchmark starts after it (the
// environment carries the bus's address), takes the very path it takes on a desktop with
// RealtimeKit.
//
// start() must run after the application object exists and before anything touches the system
// bus. The stand-in lives until the process ends.
#include <QString>

namespace lwbench {

// True when the stand-in is up; why says what failed otherwise.
bool startRealtimeKitStandIn(QString* why);

// How many threads the stand-in has made real-time.
int realtimeKitGrants();

} // namespace lwbench
