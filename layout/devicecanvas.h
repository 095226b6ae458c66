#pragma once
// The layout canvas: one EditFan container per device row over the device area of the
// main window. It builds the containers from the row plan (and fills the rows' device
// records), places them (default placement, then the positions stored in
// "Fanpositionini.ini"), keeps the selected row's red frame, runs edit mode and the edit
// view (a container opened enlarged over the dimming overlay), keeps a case pair's two
// strips together, and writes the positions after every move.
//
// Towards the timeline it offers the containers' signals relayed (sendnewblock,
// send_comput_rgb, send_fan_Num, send_plain_press), the select lights of the containers
// chosen on the canvas (send_select_cmd), and slots that route the timeline's signals to the
// containers (send_id, send_rgb, save_rgb_map, save_edit_map); connectTimeline
// (layout/canvaswiring.h) makes those connections.
//
// GUI thread only. The containers and the overlay are children of the device area and
// are rebuilt by every build().
#include "layout/canvaslayout.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QScrollArea;

namespace lw {

class EditFan;

// The overlay that dims the canvas behind a container opened for painting; a press on it
// closes the edit view.
class device_widget : public QWidget {
    Q_OBJECT
public:
    explicit device_widget(QWidget* parent = nullptr);
    void set_row(int row) { row_ = row; }
    int row() const { return row_; }

signals:
    void send_close_view(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int row_ = 0;
};

class DeviceCanvas : public QObject {
    Q_OBJECT
public:
    // area: the widget the containers stand on (the scroll area's widget, if any).
    explicit DeviceCanvas(QWidget* area, QObject* parent = nullptr);

    // Builds one container per row (at most MAX_ROWS), fills the rows' device records and
    // deviceCount, sizes and places the containers, and selects row 0. Containers of an
    // earlier build are removed; an open edit view is closed.
    void build(const QVector<RowPlan>& rows);

    int rowCount() const { return rows_.size(); }
    const QVector<RowPlan>& rows() const { return rows_; }
    EditFan* container(int row) const;
    QWidget* area() const { return area_; }
    QScrollArea* scrollArea() const; // the scroll area around the device area, if any
    device_widget* deviceWidget() const { return overlay_; }
    int selectedRow() const { return selected_; }
    int previousRow() const { return previous_; }
    bool editMode() const { return editMode_; }
    bool isOpen(int row) const { return openRows_.contains(row); }
    // A container is open enlarged: its LEDs are painted one by one (the palette's picks
    // then only change the brush).
    bool ledEditMode() const { return !openRows_.isEmpty(); }
    int baseFanSize() const { return baseFanSize_; }
    int fanSize() const { return fanSize_; }
    // Where a container stands on the canvas (while opened: where it goes back to).
    QPoint canvasPosition(int row) const;

    // The positions file (appPaths().fanIniPath unless set).
    void setFanIniPath(const QString& path) { fanIniPath_ = path; }
    QString fanIniPath() const;

public slots:
    // Selects a row (red frame); in edit mode it opens the row's container.
    void receive_edit_fan(int row);
    // Mode 1: edit mode on, the container (and a case partner) locked and highlighted, the
    // row selected (which opens it). Mode 0: edit mode off, the container unlocked.
    void change_fan_size(int row, int mode);
    void set_device_view(int row);
    void receive_close_view(int row);
    // Keeps a case pair together after one strip moved.
    void move_device(int row);
    // Writes every row's box, port and canvas position to the positions file.
    void ini_fan_pos();
    // Select-all on the selected container.
    void receive_allclicked(int value);
    // A container chosen on the canvas asks for its device to be lit on its box: the
    // device lit before it is darkened first (mode 0), then this one lit (mode 1), each
    // through send_select_cmd.
    void select_on_box(int box, int port, int mode);
    // The palette's brush colour, for every container (and those of later builds).
    void set_RGB(int r, int g, int b);
    // The timeline's signals for the containers.
    void send_rgb(int red, int green, int blue, int led, int row);
    // The live preview of a row: its container's map shows LEDs 0..count-1 (packed colours)
    // and repaints once if they changed and the container lies in the visible part of the
    // canvas (one scrolled out of view is painted with them when it comes into view).
    void showPreview(int row, const uint32_t* rgb, int count);
    void send_id(int blockId, int row);
    void save_rgb_map();
    void save_edit_map(int value, int row);

signals:
    void sendnewblock(int red, int green, int blue, int led, int deviceType);
    void send_comput_rgb(int red, int green, int blue, int led, int blockId, int box, int port, int row,
                         int family);
    void send_fan_Num(int row);
    void send_m_point(QPoint pos);
    // Light (mode 1) or darken (mode 0) the device on (box, port) on its box.
    void send_select_cmd(int box, int port, int mode);
    // A press on a container or its map with Ctrl not held.
    void send_plain_press(int row);
    // A container was opened enlarged (true) or the edit view closed (false).
    void ledEditModeChanged(bool on);
    // The selected row changed (for the device-row list and the main window).
    void rowSelected(int row);
    // A build finished; the rows are in rows() and the device records.
    void built();

private:
    void closeQuietly();
    // Grows the device area to hold every container (never below its first size) and
    // tells the containers the canvas size.
    void fitArea();
    // The part of the device area the scroll area shows (all of it without one).
    QRect visibleArea() const;

    QPointer<QWidget> area_;
    QPointer<device_widget> overlay_;
    QVector<RowPlan> rows_;
    QVector<QPointer<EditFan>> containers_;
    QSize minAreaSize_;
    QString fanIniPath_;
    int baseFanSize_ = CANVAS_BASE_FAN_SIZE;
    int fanSize_ = CANVAS_FAN_SIZE;
    int selected_ = -1, previous_ = -1;
    bool editMode_ = false;
    QColor brush_;                   // the last brush colour, invalid before the first
    QVector<int> openRows_;          // the opened container and its case partner
    QHash<int, QPoint> remembered_;  // their canvas positions
    int savedScroll_[2] = {0, 0};    // horizontal, vertical
    int litBox_ = -1, litPort_ = -1; // the device last lit by a select, until a rebuild
};

} // namespace lw
