#pragma once
// The connections between the layout canvas and the timeline, in one place so that the
// main window makes them with one call.
//
// connectTimeline is called once, after both exist; it also registers the rows of every
// build that follows (and of the current one, if any) with the timeline: each row's
// device type, box and port, and its send state in the playback driver.
//
// GUI thread only.
class TimeBar;

namespace lw {

class DeviceCanvas;

void connectTimeline(DeviceCanvas& canvas, TimeBar& timeline);

// Tells the timeline about the canvas's current rows (connectTimeline does this after
// every build).
void registerRows(const DeviceCanvas& canvas, TimeBar& timeline);

// A container chosen on the canvas lights (mode 1) or darkens (mode 0) its device on its
// box: the playback driver's select command for the family of the row on (box, port).
// Nothing goes out while the show plays (the frames own the boxes then), nor for a box
// and port that no row of the canvas holds.
void select_cmd(const DeviceCanvas& canvas, TimeBar& timeline, int box, int port, int mode);

} // namespace lw
