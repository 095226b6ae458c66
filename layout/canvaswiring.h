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

} // namespace lw
