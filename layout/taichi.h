#pragma once
// The ring LED maps: the clickable pictures of the round devices (fans, pumps, water
// blocks). Each shows its LEDs as coloured sectors of one or more rings; the left button
// paints an LED with the brush colour, the right button blanks it, and every change goes to
// the block being edited on the device's timeline row. During playback the map shows the
// live colours of its row.
//
// One design, five classes: TaiChi (one ring of 6, 9 or 12 LEDs), TaiChi_18, TaiChi_30,
// TaiChi_54 and TaiChi_Trio20. Which LED lies where comes from layout/ringmath.h, which
// both the hit test and the painting read.
//
// Built and used on the GUI thread only; the preview calls arrive there queued.
//
// How the container uses a map:
//   map = createRingMap(deviceType, fanSize, container); // or new TaiChi(12, 0.8, ...)
//   map->set_device_info(deviceType, box, port, family, row);
//   connect the signals sendnewblock, send_comput_rgb, send_fan_Num (re-emitted) and
//   send_mouse_press (to its receive_location); its send_id, save_rgb_map and
//   save_edit_map to receive_id, save_map and save_editmap;
//   map->change_size(s) when the canvas size changes;
// What the timeline asks of a map (every LED map keeps to it):
//   save_map(): a block was committed; the map's own row goes black.
//   save_editmap(id, row): a new block was opened on `row` (or the line's block is about
//     to be shown again); that row's table goes black. It arrives from inside the first
//     sendnewblock of a click, so a map stores the clicked LED(s) after emitting it.
//   receive_id(id, row): the block id later send_comput_rgb calls name.
//   The timeline's send_rgb (through the container's send_rgb) then shows single LEDs.
//   map->set_led_rgb(...) for each preview colour, map->set_all_led() for select-all.
#include "layout/ringmath.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

namespace lw {

class RingMap : public QWidget {
    Q_OBJECT
public:
    // ledCount is used by TaiChi only (6, 9 or 12); the other classes have fixed counts.
    RingMap(RingKind kind, int ledCount, double ratio, int size, QWidget* parent = nullptr);

    // The device identity, set by the container after construction. A row outside
    // 0..MAX_ROWS-1 is refused with a log line and the map keeps its row.
    void set_device_info(int deviceType, int box, int port, int family, int row);

    // Resizes the map to a square of edge `size` (the widget is size + 10 square).
    void change_size(int size);

    // Playback preview: stores one LED's colour only when `row` is the map's own row and
    // `led` lies within the map; repaints after the map's last LED.
    void set_led_rgb(int red, int green, int blue, int led, int row);

    // The live preview of the map's row (nothing for another row): LEDs 0..count-1 (of the
    // map) take the packed colours. The map repaints once if one of them changed (unless
    // repaint is false: a map off the screen is painted when it comes into view); returns
    // whether one did.
    bool showPreview(int row, const uint32_t* rgb, int count, bool repaint = true);

    // Select-all: every LED of the map's row takes the brush colour; sendnewblock and
    // send_comput_rgb are emitted for each LED in order; edit_pending is set.
    void set_all_led();

    RingKind kind() const { return layout_.kind; }
    const RingLayout& ringLayout() const { return layout_; }
    int ledCount() const { return layout_.ledCount; }
    int mapSize() const { return size_; }
    double ratio() const { return ratio_; }
    int deviceType() const { return deviceType_; }
    int box() const { return box_; }
    int port() const { return port_; }
    int family() const { return family_; }
    int fanNum() const { return row_; }
    int blockId() const { return blockId_; }
    int penWidth() const { return penWidth_; }
    const RingHubGeometry& hub() const { return hub_; }
    // Colour of an LED in a row's table (black for indices outside the map).
    QColor ledColor(int led) const { return ledColor(row_, led); }
    QColor ledColor(int row, int led) const;
    QColor brushColor() const;

    // The map drawn afresh from its shapes and pictures, with `colours` (one per LED, in LED
    // order) as the LED colours, on a transparent image of the widget's size. paintEvent
    // shows the same picture composed from a cache of these drawings.
    QImage drawDirect(const std::vector<QColor>& colours);

signals:
    // Paint one LED of the row's pending block (the timeline's newblock).
    void sendnewblock(int red, int green, int blue, int led, int deviceType);
    // Store one LED colour in the block colour maps (the timeline's save_color).
    void send_comput_rgb(int red, int green, int blue, int led, int blockId, int box, int port, int row,
                         int family);
    // Every press, before the LEDs change; pos is in the map's coordinates.
    void send_mouse_press(QPoint pos, int row);
    // A press with Ctrl not held, before anything else: the timeline leaves Ctrl mode.
    void send_plain_press(int row);
    // Declared for the container, which relays it; the map itself never emits it.
    void send_fan_Num(int row);

public slots:
    void setRGB(int r, int g, int b);         // brush colour of the map's row
    void set_rgb_map(int);                    // repaint
    void save_map();                          // the block was stored: the map's row goes black
    void save_editmap(int, int row);          // a row's table goes black
    void set_fan_color(int blockId, int row); // remember the block id of the map's row
    void set_black_color(int row);            // the map's row goes black
    void receive_id(int blockId, int);        // remember the block id
    void receive_fan_Num(int row);            // the map's row

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The pictures inside the rings: the backdrop inside the outer ring (drawn before the
    // inner rings) and the hub (drawn last, clipped to the innermost ring).
    virtual void paintBackdrop(QPainter& p);
    virtual void paintHub(QPainter& p);

    // A picture of Images/ scaled to d x d, cached per map.
    QPixmap picture(const char* path, int d);
    void drawRingedPicture(QPainter& p, const char* path, int offset, int d);

private:
    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    Rgb& led(int row, int i) { return colours_[size_t(row) * size_t(layout_.ledCount) + size_t(i)]; }
    const Rgb& led(int row, int i) const {
        return colours_[size_t(row) * size_t(layout_.ledCount) + size_t(i)];
    }
    void blankRow(int row);
    bool validRow(int row, const char* what) const;
    void rebuildLayout();
    // Sets LED k of the map's row (brush or black), then emits sendnewblock for it and, with
    // everyLedNewblock, sendnewblock for every LED too; send_comput_rgb for every LED.
    void changeLed(int k, bool paint, bool everyLedNewblock);
    void emitEveryLed(bool newblockToo);

    // Painting: the map's static picture and each LED's share of every pixel, drawn once
    // per geometry and shared by every map of the same geometry (GUI thread only).
    struct PaintCache;
    struct PaintKey {
        RingKind kind;
        int count, size, width, height, penWidth, deviceType;
        double ratio, dpr;
        bool operator<(const PaintKey& o) const;
    };
    void paintLeds(QPainter& p, const std::vector<QColor>& colours);
    std::shared_ptr<PaintCache> paintCache();
    void updateLeds(); // repaints where the LEDs lie

    const int margin_ = 1;
    RingKind kind_;
    int count_; // LEDs the map was created with (0 when the count was refused)
    double ratio_;
    int size_ = 0;
    RingLayout layout_;
    RingHubGeometry hub_;
    int penWidth_ = 2;
    int deviceType_ = 0, box_ = 0, port_ = 0, family_ = 0, row_ = 0;
    int blockId_ = 0;
    std::vector<Rgb> colours_; // MAX_ROWS rows of ledCount LEDs
    std::vector<Rgb> brushes_; // one per row
    bool leftHeld_ = false, rightHeld_ = false;
    QPoint pressPos_;
    struct CachedPicture {
        const char* path;
        int size;
        QPixmap pixmap;
    };
    std::vector<CachedPicture> pictures_;
    std::shared_ptr<PaintCache> paintCache_;
};

// One ring of 6, 9 or 12 LEDs (codes 1, 2, 3, 8, 9, 12, 13, 14). The DX water block's ring
// (code 2) is turned by 120 degrees: LED 0 spans 4 to 6 o'clock.
class TaiChi : public RingMap {
    Q_OBJECT
public:
    TaiChi(int ledCount, double ratio, int size, QWidget* parent = nullptr);
signals:
    void frameChanged(int);
public slots:
    void receive_default_color() {} // nothing to do: the map keeps its colours
protected:
    void paintBackdrop(QPainter& p) override;
    void paintHub(QPainter& p) override;
};

// Two rings: 12 LEDs outside numbered counter-clockwise from 1 o'clock, 6 inside (code 4).
class TaiChi_18 : public RingMap {
    Q_OBJECT
public:
    TaiChi_18(int ledCount, double ratio, int size, QWidget* parent = nullptr);
};

// Three rings of 12, 12 and 6 LEDs (code 5).
class TaiChi_30 : public RingMap {
    Q_OBJECT
public:
    TaiChi_30(int ledCount, double ratio, int size, QWidget* parent = nullptr);
};

// Four rings of 18, 18, 9 and 9 LEDs (code 17).
class TaiChi_54 : public RingMap {
    Q_OBJECT
public:
    TaiChi_54(int ledCount, double ratio, int size, QWidget* parent = nullptr);
};

// Three rings of 12 LEDs (code 16).
class TaiChi_Trio20 : public RingMap {
    Q_OBJECT
public:
    TaiChi_Trio20(int ledCount, double ratio, int size, QWidget* parent = nullptr);
};

// The ring map of a device code, built with the catalog's LED count and ring ratio
// (codes 1, 8, 9, 12, 13: TaiChi of 12; 2, 14: of 6; 3: of 9; 4: TaiChi_18; 5: TaiChi_30;
// 16: TaiChi_Trio20; 17: TaiChi_54). nullptr for a code whose map is not a ring.
RingMap* createRingMap(int deviceType, int size, QWidget* parent = nullptr);

} // namespace lw
