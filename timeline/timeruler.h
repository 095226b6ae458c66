#pragma once
// The seconds ruler above the tracks (class Time): 61 labels, a marker at the line, a press
// that places the line, and the wheel that zooms the timeline between 50 and 400 pixels per
// second. GUI thread only.
#include <QWidget>

class QLabel;

class Time : public QWidget {
    Q_OBJECT
public:
    static constexpr int LABELS = 61;
    static constexpr int MIN_SECOND_WIDTH = 50, MAX_SECOND_WIDTH = 400;
    static constexpr int MIN_TICK_SCALE = 2, MAX_TICK_SCALE = 16;
    static constexpr int MIN_ZOOM_LEVEL = 1, MAX_ZOOM_LEVEL = 4;

    explicit Time(QWidget* parent = nullptr);

    int secondWidth() const { return secondWidth_; }
    int tickScale() const { return tickScale_; }
    int zoomLevel() const { return zoomLevel_; }
    int linePos() const { return linePos_; }
    QLabel* label(int second) const { return labels_[second]; }
    QWidget* marker() const { return marker_; }

signals:
    void send_mouse_press(QPoint p);
    void send_mouse_move(QPoint p);  // a drag with the left button held
    void send_mouse_release();       // the left button let go
    void send_change_size(int direction, int zoom);

public slots:
    void receive_pos(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeLabels();

    QLabel* labels_[LABELS] = {};
    QWidget* marker_ = nullptr;
    int secondWidth_ = MIN_SECOND_WIDTH;
    int tickScale_ = MIN_TICK_SCALE;
    int zoomLevel_ = MIN_ZOOM_LEVEL;
    int linePos_ = 5;
};
