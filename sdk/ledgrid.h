#pragma once
// Where the LEDs of another server's controller stand on its row's LED map: the zones that
// send a matrix map have their LEDs on its cells (empty cells left out), the others run as
// strips below. The set-up carries the result (core/setupplan.h's LedGrid) to the canvas.
//
// Threads: a pure function; any thread.
#include "core/ledgrid.h"
#include "core/lightproject.h"
#include "sdk/protocol.h"

namespace lw::sdk {

// The grid of controller c's row (its first MAX_LEDS LEDs), the zones in order from the top:
// a zone with a map takes the map's lines, with the LEDs the map leaves out in lines of
// NETWORK_STRIP_LINE below it; a zone without one takes lines of NETWORK_STRIP_LINE. Empty
// (a strip) when no zone has a usable map. A map whose cells do not match its size, whose
// size is over the limits (MAX_MATRIX_CELLS, LED_GRID_MAX_WIDTH × LED_GRID_MAX_HEIGHT), or
// that names an LED outside its zone or one LED twice makes its zone a strip, and a grid too
// tall for the canvas makes the row one, each with a log line.
LedGrid rowGrid(const Controller& c);

} // namespace lw::sdk
