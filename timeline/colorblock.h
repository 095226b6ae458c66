#pragma once
// One block on the timeline: paints the block's LED colours as a vertical gradient and turns
// mouse gestures into selection (block_true), move (send_framseletctionpos) and resize
// (send_block_width while dragging, send_change_width and send_resize_finished on release).
// GUI thread only. The block's position, width and marks come from TimeBar, which mirrors
// the model.
#include "timeline/lightproject.h"

#include <QLinearGradient>
#include <QWidget>

class ColorBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 22;
    static constexpr int EDGE_PX = 5;          // the resize grip along the right edge
    static constexpr int MIN_RESIZE_WIDTH = 3; // narrower blocks cannot be resized

    ColorBlock(int row, int blockId, int deviceType, int zoom, QWidget* parent = nullptr);

    // How many LEDs a block of a device type shows and the spacing of their stops; false
    // for a type that paints nothing (100: no device).
    static bool gradientFor(int deviceType, int* stops, double* spacing);
    // The gradient the block paints (no stops when its type paints nothing).
    QLinearGradient gradient() const;

    void setLedColour(int led, int red, int green, int blue);
    bool ledLit(int led) const;
    // LEDs 0..count-1 from packed colours; the others turn black.
    void setColours(const uint32_t* rgb, int count);

    int row() const { return row_; }
    void setRow(int row) { row_ = row; }
    int blockId() const { return blockId_; }
    void setBlockId(int id) { blockId_ = id; }
    int deviceType() const { return deviceType_; }
    void setDeviceType(int type);
    int zoom() const { return zoom_; }
    void setZoom(int zoom) { zoom_ = zoom; }
    int blockWidth() const { return width_; }
    void setBlockWidth(int width);
    bool isEditing() const { return editing_; }
    void setEditing(bool on);
    bool isSelected() const { return selected_; }
    void setSelected(bool on) { selected_ = on; }
    bool isResizing() const { return resizing_; }
    // The pointer at x (block coordinates) is on the resize grip of a block that may be resized.
    bool onResizeGrip(int x) const;

signals:
    void block_true(int blockId, int row);
    void send_framseletctionpos(QPoint pos, int row, int pressed);
    void send_block_width(int width);
    void send_change_width();
    void send_resize_finished(int blockId, int width);
    void send_block_time(int row, int blockId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int red_[lw::MAX_LEDS] = {};
    int green_[lw::MAX_LEDS] = {};
    int blue_[lw::MAX_LEDS] = {};
    int width_ = 50;
    int zoom_ = 1;
    int blockId_ = 1;
    int deviceType_ = 100;
    int row_ = 0;
    bool editing_ = true;
    bool resizing_ = false;
    bool dragArmed_ = false;
    bool selected_ = false;
    bool moved_ = false;
    QPoint pressPos_;
    int dragX_ = 0;
};
