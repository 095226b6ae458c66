#pragma once
// The shell control of a running player: `lumaweave-player --ctl COMMAND [ARGUMENT]`, with
// COMMAND one of open FILE, play, stop, seek SECONDS, status. open, play and seek start a
// player through the bus when none runs; stop and status do not.
//
// status prints one "key: value" line each for state, file, position, frames played and
// frames skipped. Exit status: 0 on success, 1 on an error reply or no player (the reason
// on standard error), 2 on bad usage.
//
// Threads: the main thread, before and instead of the player's own start.
#include <QStringList>

namespace lw {

constexpr int CTL_OK = 0;
constexpr int CTL_FAILED = 1;
constexpr int CTL_USAGE = 2;

// args: what follows "--ctl".
int runPlayerCtl(const QStringList& args);

} // namespace lw
