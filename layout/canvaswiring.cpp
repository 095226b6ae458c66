#include "layout/canvaswiring.h"

#include "layout/devicecanvas.h"
#include "playback/cmd_compute.h"
#include "timeline/timebar.h"

#include <QDebug>

namespace lw {

void connectTimeline(DeviceCanvas& canvas, TimeBar& timeline) {
    // A click on an LED map: select the map's row, create or colour the pending block,
    // store each LED's colour.
    QObject::connect(&canvas, &DeviceCanvas::send_fan_Num, &timeline, &TimeBar::receive_fan_Num);
    QObject::connect(&canvas, &DeviceCanvas::sendnewblock, &timeline, &TimeBar::newblock);
    QObject::connect(&canvas, &DeviceCanvas::send_comput_rgb, &timeline, &TimeBar::save_color);
    // The block being painted, and the colours to show (a selected block, playback).
    QObject::connect(&timeline, &TimeBar::send_id, &canvas, &DeviceCanvas::send_id);
    QObject::connect(&timeline, &TimeBar::send_rgb, &canvas, &DeviceCanvas::send_rgb);
    // The live preview of playback, once per row and display frame.
    QObject::connect(&timeline, &TimeBar::send_preview, &canvas, &DeviceCanvas::showPreview,
                     Qt::DirectConnection);
    // A block committed (the maps blank their rows) or opened on a row (that row blanks).
    QObject::connect(&timeline, &TimeBar::save_rgb_map, &canvas, &DeviceCanvas::save_rgb_map);
    QObject::connect(&timeline, &TimeBar::save_edit_map, &canvas, &DeviceCanvas::save_edit_map);
    // A press on a container or a map without Ctrl: Ctrl mode (left on by a Ctrl shortcut)
    // ends before the press acts.
    QObject::connect(&canvas, &DeviceCanvas::send_plain_press, &timeline,
                     [&timeline](int) { timeline.editor().leaveCtrlMode(); });
    // A container chosen on the canvas is lit on its box.
    QObject::connect(
        &canvas, &DeviceCanvas::send_select_cmd, &timeline,
        [&canvas, &timeline](int box, int port, int mode) { select_cmd(canvas, timeline, box, port, mode); });
    // A row chosen on the timeline selects its container.
    QObject::connect(&timeline, &TimeBar::send_fannum, &canvas, &DeviceCanvas::receive_edit_fan);
    QObject::connect(&canvas, &DeviceCanvas::built, &timeline,
                     [&canvas, &timeline] { registerRows(canvas, timeline); });
    if (canvas.rowCount() > 0) registerRows(canvas, timeline);
}

void select_cmd(const DeviceCanvas& canvas, TimeBar& timeline, int box, int port, int mode) {
    cmd_compute* playback = timeline.playback();
    if (!playback || timeline.editor().isPlaying()) return;
    for (int row = 0; row < canvas.rowCount(); ++row) {
        const RowPlan& r = canvas.rows()[row];
        if (r.box != box || r.port != port) continue;
        playback->send_select_cmd(row, box, port, r.family, mode);
        return;
    }
    qDebug() << "select_cmd: no row on box" << box << "port" << port;
}

void registerRows(const DeviceCanvas& canvas, TimeBar& timeline) {
    if (cmd_compute* playback = timeline.playback()) playback->release_rows();
    for (int row = 0; row < canvas.rowCount(); ++row) {
        const RowPlan& r = canvas.rows()[row];
        timeline.editor().setRowInfo(row, r.code, r.box, r.port);
        // LED -1 registers the row without storing a colour.
        timeline.save_color(0, 0, 0, -1, 0, r.box, r.port, row, r.family);
    }
}

} // namespace lw
