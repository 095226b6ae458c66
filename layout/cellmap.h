#pragma once
// The cell LED maps: the clickable pictures of the devices that are not round. Each draws a
// picture of its device with one small coloured cell per LED laid over it; the left button
// paints cells with the brush colour, the right button blanks them, and every change goes
// to the block being edited on the device's timeline row, through the same signals and
// slots as the ring maps (layout/taichi.h). During playback the cells show the live colours
// of the map's row.
//
// One class, CellMap, with one layout per device (layout/cellmath.h); the named classes
// differ only in their layout and in how a drag acts:
//   Fin360 (codes 7, 10, 11 and the case strips 18, 19): a drag with a button held paints
//     (left) or blanks (right) every cell it crosses, once each;
//   BrawnmemRGB (code 50): presses only;
//   Square_36 (6), AquaMem (15) and keyboard_tier20_view (20): a drag with the left button
//     draws a selection rectangle, and on release every cell whose top-left corner lies in
//     it takes the brush colour.
//
// Which block the cells belong to: the timeline answers a map's sendnewblock with the id of
// the block it painted into (receive_id). A map paints only once that answer came: when the
// timeline refuses a block (no room at the line), the cells stay as they were and nothing
// goes to send_comput_rgb. Once the block is known, the map starts from that block's colours
// as stored (a new block is black) rather than from the cells as shown, which the playback
// preview also writes; another block's id blanks the cells (the timeline then shows that
// block's colours through the preview), and save_map (the block was stored) blanks them and
// forgets the id.
//
// Built and used on the GUI thread only; the preview calls arrive there queued. The stored
// colours are read under the box's read lock (core/lightproject.h).
#include "layout/cellmath.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

namespace lw {

// One LED cell: a filled rectangle of its colour, without outline, covering every pixel of
// the cell (so nothing below it is painted again when it changes). Mouse events pass
// through to the map.
class keyboard_key_view : public QWidget {
    Q_OBJECT
public:
    explicit keyboard_key_view(QWidget* parent = nullptr);
    // Repaints when the colour changed, unless repaint is false.
    void set_color(int r, int g, int b, bool repaint = true);
    void set_size(int w, int h);
    QColor color() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{0, 0, 0};
};

class CellMap : public QWidget {
    Q_OBJECT
public:
    // memoryLeds: 5 or 8 (code 50 only), or a network controller's LED count (code 60), whose
    // LEDs stand on grid when it fits them (else in strip lines). A code without a cell map
    // gives a map without cells (logged).
    CellMap(int code, int memoryLeds, QWidget* parent = nullptr, const LedGrid& grid = LedGrid());

    // The device identity, set by the container after construction. A row outside
    // 0..MAX_ROWS-1 is refused with a log line and the map keeps its row.
    void set_device_info(int deviceType, int box, int port, int family, int row);

    // The layout for the canvas (false) or the edit view (true); the container calls it
    // before it sizes the map.
    void set_edit_view(bool editView);
    bool isEditView() const { return edit_; }

    // Hit test and painting at a point in the map's coordinates: the cells under it take the
    // brush colour (paint) or black, as one change of the block (see above). A point between
    // cells changes none, and still opens the block: every cell goes to sendnewblock and
    // send_comput_rgb as it stands.
    void keyboard_key_select(int x, int y, bool paint);
    // Every cell takes the brush colour; sendnewblock and send_comput_rgb for each LED in
    // order, as the ring maps' paint-all.
    void set_allkey();

    // Playback preview: stores and shows one LED's colour only when `row` is the map's own
    // row and `led` lies within the map.
    void set_led_rgb(int red, int green, int blue, int led, int row);

    // The live preview of the map's row (nothing for another row): LEDs 0..count-1 (of the
    // map) take the packed colours; only the cells whose colour changed repaint, and none
    // when repaint is false (a map off the screen). Returns whether one changed.
    bool showPreview(int row, const uint32_t* rgb, int count, bool repaint = true);

    int ledCount() const { return count_; }
    bool onGrid() const { return !grid_.isEmpty(); } // a network controller on its matrix map
    int deviceType() const { return deviceType_; }
    int box() const { return box_; }
    int port() const { return port_; }
    int family() const { return family_; }
    int fanNum() const { return row_; }
    int blockId() const { return blockId_; } // 0 while no block is known
    const CellLayout& cellLayout() const {
        relayout();
        return layout_;
    }
    // Where cell `led` lies in the map's coordinates (an empty rectangle outside the map).
    QRect cellRect(int led) const;
    QColor ledColor(int led) const { return ledColor(row_, led); }
    QColor ledColor(int row, int led) const; // black outside the map
    QColor brushColor() const;
    const keyboard_key_view* cell(int led) const;
    // The selection rectangle while one is drawn (map coordinates), else an empty one.
    QRect selection() const;

signals:
    void sendnewblock(int red, int green, int blue, int led, int deviceType);
    void send_comput_rgb(int red, int green, int blue, int led, int blockId, int box, int port, int row,
                         int family);
    // Every press, before the cells change; pos is in the map's coordinates.
    void send_mouse_press(QPoint pos, int row);
    // A press with Ctrl not held, before anything else: the timeline leaves Ctrl mode.
    void send_plain_press(int row);
    // Declared for the container, which relays it; the map itself never emits it.
    void send_fan_Num(int row);

public slots:
    void setRGB(int r, int g, int b);         // brush colour of the map's row
    void set_rgb_map(int);                    // repaint
    void save_map();                          // the block was stored: the row goes black
    void save_editmap(int, int row);          // a row's table goes black
    void set_fan_color(int blockId, int row); // remember the block id of the map's row
    void set_black_color(int row);            // the map's row goes black
    void receive_id(int blockId, int row);    // the block the timeline painted into
    void receive_fan_Num(int row);            // the map's row

protected:
    // How a drag acts (see above).
    enum class DragMode { Stroke, Selection, None };
    void setDragMode(DragMode mode) { dragMode_ = mode; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    Rgb& led(int row, int i) { return colours_[size_t(row) * size_t(count_) + size_t(i)]; }
    const Rgb& led(int row, int i) const { return colours_[size_t(row) * size_t(count_) + size_t(i)]; }
    bool validRow(int row, const char* what) const;
    void blankRow(int row);
    // Lays the cells out for the current size and view (again only when either changed).
    void relayout() const;
    void showColours();
    QPoint toPicture(QPoint p) const {
        relayout();
        return p - offset_;
    }
    // One change of the block: the cells take the brush (paint) or black. With no cell to
    // change, nothing happens unless evenIfNone: then the block is opened (or created at
    // the line) and every cell is told as it stands, as a press between cells does.
    void changeCells(const QVector<int>& cells, bool paint, bool evenIfNone = false);

    int code_;
    int memoryLeds_;
    LedGrid grid_;
    int count_ = 0;
    bool edit_ = false;
    DragMode dragMode_ = DragMode::Stroke;
    mutable CellLayout layout_;
    mutable QPoint offset_;
    mutable QSize laidOutFor_;
    mutable bool laidOutEdit_ = false, laidOut_ = false;
    int deviceType_ = 0, box_ = 0, port_ = 0, family_ = 0, row_ = 0;
    int blockId_ = 0;
    bool answered_ = false;    // receive_id came during the current change
    std::vector<Rgb> colours_; // MAX_ROWS rows of count_ LEDs
    std::vector<Rgb> brushes_; // one per row
    std::vector<keyboard_key_view*> cells_;
    bool leftHeld_ = false, rightHeld_ = false;
    QPoint lastPos_;       // of the stroke, picture coordinates
    QVector<int> stroked_; // cells the current stroke changed
    QPoint corner_;        // first corner of the selection, map coordinates
    QPoint cornerTo_;
    bool selecting_ = false, dragged_ = false;
    QWidget* band_ = nullptr; // draws the selection rectangle above the cells
    QPixmap picture_;
    QSize pictureFor_;
};

// The strips (7, 10, 11) and the case strips (18, 19).
class Fin360 : public CellMap {
    Q_OBJECT
public:
    explicit Fin360(int code, QWidget* parent = nullptr);
    // mode 0: the canvas layout, 1: the edit view's.
    void switchchange(int mode) { set_edit_view(mode == 1); }
};

// The square fan (6): four columns of 9 in a serpentine.
class Square_36 : public CellMap {
    Q_OBJECT
public:
    explicit Square_36(QWidget* parent = nullptr);
    void change_size(int mode) { set_edit_view(mode == 1); }
};

// The water-cooled memory module (15): two columns of 6.
class AquaMem : public CellMap {
    Q_OBJECT
public:
    explicit AquaMem(QWidget* parent = nullptr);
    void change_size(int mode) { set_edit_view(mode == 1); }
};

// A memory module on the motherboard (50): 5 or 8 LEDs.
class BrawnmemRGB : public CellMap {
    Q_OBJECT
public:
    BrawnmemRGB(int leds, QWidget* parent = nullptr);
    void change_size(int mode) { set_edit_view(mode == 1); }
};

// The keyboard (20): 113 keys.
class keyboard_tier20_view : public CellMap {
    Q_OBJECT
public:
    explicit keyboard_tier20_view(QWidget* parent = nullptr);
    void change_size(int mode) { set_edit_view(mode == 1); }
};

// The cell map of a device code with its object name ("Fin360Plus", "Square_36",
// "Aqua_Mem", "BrawnMem", "t20_view", "NetworkStrip", or "NetworkGrid" for a network
// controller laid out on its grid); nullptr for a code whose map is not a cell map.
CellMap* createCellMap(int code, int memoryLeds, QWidget* parent = nullptr, const LedGrid& grid = LedGrid());

} // namespace lw
