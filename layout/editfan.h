#pragma once
// A device container on the layout canvas: it holds the LED map of one device row, relays
// the map's signals towards the timeline, and lets the user select the row (press), drag
// the container about the canvas, and open it enlarged for painting (double click).
//
// On the canvas a transparent label ("modeview") lies over the map, so presses there
// select and drag the container; in the edit view the label is hidden and presses reach
// the map. A container opened in the edit view is locked: it cannot be dragged.
//
// GUI thread only. DeviceCanvas (layout/devicecanvas.h) builds the containers and answers
// their requests (edit mode, opening and closing, moving a case pair, storing positions).
#include "core/ledgrid.h"

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

namespace lw {

class RingMap;
class CellMap;

class EditFan : public QWidget {
    Q_OBJECT
public:
    explicit EditFan(QWidget* parent = nullptr);

    // The device type code and the timeline row.
    void setfanNum(int type, int row);
    // The LED count of a memory module (5 or 8; code 50 only), before create_map.
    void set_brawnmem_leds(int leds);
    // The LED count of a network controller (1..MAX_LEDS; code 60 only) and where its LEDs
    // stand (empty: a strip), before create_map.
    void set_network_leds(int leds, const LedGrid& grid = LedGrid());
    // Builds the LED map of `code` at (30, 30), gives it the device identity and connects
    // it. Ring codes get their ring map; the strips, the square fan, the memory modules and
    // the keyboard their cell map. A code the catalog does not list gets no map (logged).
    // Called once.
    void create_map(int code, int box, int port, int family, int row);

    // Sizes: on the canvas for a base fan size, and in the edit view.
    void change_small(int type, int size);
    void change_size(int type);
    void set_brawnmemsize(int size);

    // Select-all: the map paints every LED with the brush colour.
    void receive_allclicked(int);

    // State set by the canvas.
    void set_canvas_size(QSize size) { canvasSize_ = size; }
    void set_locked(bool locked) { locked_ = locked; }
    void set_highlighted(bool on);
    void set_selected(bool on);

    int deviceType() const { return deviceType_; }
    int fanNum() const { return fanNum_; }
    int box() const { return box_; }
    int port() const { return port_; }
    int family() const { return family_; }
    int memoryLeds() const { return memoryLeds_; }
    bool isLocked() const { return locked_; }
    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    bool isDragging() const { return dragging_; }
    bool isLarge() const { return large_; }
    QSize canvasSize() const { return canvasSize_; }
    QWidget* map() const;
    RingMap* ringMap() const { return ring_; }
    CellMap* cellMap() const { return cells_; }
    QLabel* modeView() const { return modeview_; }
    // The frame drawn around the map (an ellipse for ring types).
    QRect frameRect() const { return frame_; }
    // The container's picture (its frame, antialiased) drawn afresh on a transparent image
    // of the container's size. paintEvent shows the same picture from a cache kept per
    // size and look, shared by the containers that look alike.
    QImage drawFrame() const;

signals:
    void sendnewblock(int red, int green, int blue, int led, int deviceType);
    void send_id(int blockId, int row);
    void send_fan_Num(int row);
    void save_rgb_map();
    void save_edit_map(int value, int row);
    void send_comput_rgb(int red, int green, int blue, int led, int blockId, int box, int port, int row,
                         int family);
    void send_m_point(QPoint pos);
    void send_close_view(int row);
    void change_fan_mode(int row, int mode);
    // A press that selects the container on the canvas (not in the edit view): light the
    // device on its box (box, port, mode 1). The canvas passes it on to the box's sender.
    void send_select_cmd(int box, int port, int mode);
    // A press on the container or its map with Ctrl not held, before anything else: the
    // timeline leaves Ctrl mode.
    void send_plain_press(int row);
    void send_fannum_pos();
    void send_device_move(int row);

public slots:
    void set_RGB(int r, int g, int b);
    // A press on the map: the row is selected, and the point (in canvas coordinates) told.
    void receive_location(QPoint pos, int row);
    // Shows the colours of the map's current block as stored in the model.
    void choose_block_fancolor();
    // Playback preview of one LED (only the map's own row is stored).
    void send_rgb(int red, int green, int blue, int led, int row);
    // The live preview: LEDs 0..count-1 of the container's row (packed colours). The map
    // repaints once when a colour changed, and not at all when none did or when the
    // container is not on the screen (onScreen false: it shows the colours once it is).
    void showPreview(const uint32_t* rgb, int count, bool onScreen = true);
    // Asks the canvas to close the edit view.
    void send_close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Places the map inside a container of the given size, the frame around it, and the mask.
    void placeMap(QSize container, QSize mapSize);
    bool isCaseStrip() const;
    // What the container's picture depends on, and the cached picture for it.
    struct FrameKey {
        QSize size;
        QRect frame;
        QRgb edge;
        QRgb inner; // the inner line's colour, 0 for none
        bool ring;
        qreal dpr;
        bool operator<(const FrameKey& o) const;
    };
    FrameKey frameKey() const;
    void paintFrame(QPainter& p) const;
    const QImage& frameImage();

    int deviceType_ = 0, box_ = 0, port_ = 0, family_ = 0, fanNum_ = 0;
    RingMap* ring_ = nullptr;
    CellMap* cells_ = nullptr;
    QLabel* modeview_ = nullptr;
    QRect frame_;
    QSize canvasSize_;
    int memoryLeds_ = 5;
    LedGrid grid_; // a network controller's
    bool dragging_ = false, locked_ = false, highlighted_ = false, selected_ = false, large_ = false;
    QPoint pressGlobal_, posBeforeDrag_;
    std::shared_ptr<const QImage> frameImage_; // the picture for frameKeyOf_
    FrameKey frameKeyOf_{};
};

} // namespace lw
