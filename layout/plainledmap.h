#pragma once
// A plain LED map for the devices whose own pictures are not drawn yet (the strips, the
// square fan, the AquaMem, memory modules and the keyboard): the device's LEDs as a grid of
// cells. A left press paints every LED with the brush colour, a right press blanks every
// LED, and each change goes to the block being edited on the device's timeline row, with
// the same signals and slots as the ring maps (layout/taichi.h), so the container treats
// both alike. During playback the cells show the live colours of the map's row.
//
// Built and used on the GUI thread only; the preview calls arrive there queued.
#include <QColor>
#include <QWidget>

#include <vector>

namespace lw {

class PlainLedMap : public QWidget {
    Q_OBJECT
public:
    // ledCount outside 1..MAX_LEDS is refused with a log line and the map has no LEDs.
    explicit PlainLedMap(int ledCount, QWidget* parent = nullptr);

    // The device identity, set by the container after construction. A row outside
    // 0..MAX_ROWS-1 is refused with a log line and the map keeps its row.
    void set_device_info(int deviceType, int box, int port, int family, int row);

    // Playback preview: stores one LED's colour only when `row` is the map's own row and
    // `led` lies within the map; repaints after the map's last LED.
    void set_led_rgb(int red, int green, int blue, int led, int row);

    // Select-all: every LED of the map's row takes the brush colour; sendnewblock and
    // send_comput_rgb are emitted for each LED in order; edit_pending is set.
    void set_all_led();

    int ledCount() const { return count_; }
    int deviceType() const { return deviceType_; }
    int box() const { return box_; }
    int port() const { return port_; }
    int family() const { return family_; }
    int fanNum() const { return row_; }
    int blockId() const { return blockId_; }
    QColor ledColor(int led) const { return ledColor(row_, led); }
    QColor ledColor(int row, int led) const; // black outside the map
    QColor brushColor() const;
    // Where LED `led` is drawn (an empty rectangle outside the map).
    QRect cellRect(int led) const;

signals:
    void sendnewblock(int red, int green, int blue, int led, int deviceType);
    void send_comput_rgb(int red, int green, int blue, int led, int blockId, int box, int port, int row,
                         int family);
    // Every press, before the LEDs change; pos is in the map's coordinates.
    void send_mouse_press(QPoint pos, int row);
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
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    Rgb& led(int row, int i) { return colours_[size_t(row) * size_t(count_) + size_t(i)]; }
    const Rgb& led(int row, int i) const { return colours_[size_t(row) * size_t(count_) + size_t(i)]; }
    bool validRow(int row, const char* what) const;
    void blankRow(int row);
    void paintAll(bool paint);
    // Lays the cells out for the current size (again only when the size changed).
    void layoutCells() const;

    int count_;
    int deviceType_ = 0, box_ = 0, port_ = 0, family_ = 0, row_ = 0;
    int blockId_ = 0;
    std::vector<Rgb> colours_; // MAX_ROWS rows of count_ LEDs
    std::vector<Rgb> brushes_; // one per row
    mutable QSize laidOutFor_;
    mutable int columns_ = 1, cell_ = 0;
    mutable QPoint origin_;
};

} // namespace lw
