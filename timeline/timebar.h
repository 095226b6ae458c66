#pragma once
// The track area of the timeline: one 25-pixel strip per device row holding that row's
// ColorBlock widgets and Motion markers, the red line, the guide line and the drop label of
// a block drag, and the duration label. TimeBar is the view of a TimelineEditor: its slots
// keep the editor's names and forward to it, and it mirrors the model whenever the editor
// reports a row changed.
//
// Threads: TimeBar and its editor live on the GUI thread. TimeBar creates cmd_compute, moves
// it to the playback thread it owns and starts that thread; send_frame and send_move_frame
// reach cmd_compute::receive_frame queued. The destructor stops the playback thread (and,
// through cmd_compute, the senders' threads).
//
// A block drag is completed here: on release TimeBar emits frameselectionmove(x) and moves
// the selected blocks itself (TimelineEditor::moveSelected).
#include "timeline/timelineeditor.h"

#include <QThread>
#include <QWidget>

#include <vector>

class ColorBlock;
class QLabel;
class cmd_compute;

class TimeBar : public QWidget {
    Q_OBJECT
public:
    explicit TimeBar(lw::LightProject& project = lw::LightProject::instance(), QWidget* parent = nullptr);
    ~TimeBar() override;

    lw::TimelineEditor& editor() { return editor_; }
    cmd_compute* playback() const { return playback_; }

    ColorBlock* block(int row, int id) const;
    QLabel* motionMark(int row, int id) const;
    QLabel* redLine() const { return redLine_; }
    QLabel* guideLine() const { return guideLine_; }
    QLabel* dropLabel() const { return dropLabel_; }
    QLabel* durationLabel() const { return durationLabel_; }

    // Playback and the commands of the keyboard (called by the main window).
    void pushstart();
    void pushstop();
    void framemove(int x) { editor_.framemove(x); }
    void frame_timer() { editor_.frame_timer(); }
    void set_line_pos(int x) { editor_.set_line_pos(x); }
    void deleteblock() { editor_.deleteblock(); }
    void select_all_block() { editor_.select_all_block(); }
    void copycolor_fun() { editor_.copycolor_fun(); }
    void paste_function() { editor_.paste_function(); }
    void recovery_fun() { editor_.recovery_fun(); }
    bool undodelete() { return editor_.undo(); }

public slots:
    void receive_fan_Num(int row) { editor_.receive_fan_Num(row); }
    void receive_time_value(QPoint p) { editor_.receive_time_value(p); }
    void newblock(int red, int green, int blue, int led, int deviceType);
    void save_color(int red, int green, int blue, int led, int block, int box, int port, int row, int family);
    void pushsave() { editor_.pushsave(); }
    void edit_block(int id, int row) { editor_.edit_block(id, row); }
    void delete_block() { editor_.delete_block(); }
    void change_block_size(int direction, int zoom);
    void move_function(QPoint p, int row, int pressed);
    void receive_block_time(int row, int id);
    void openproject(int row, int unused = 0) { editor_.openproject(row, unused); }
    void receive_RGB(int red, int green, int blue) { editor_.receive_RGB(red, green, blue); }
    void save_undo() { editor_.save_undo(); }
    void change_motion_size(int width);
    void resize_block(int id, int width);
    // The memory initialisation code, passed on to the memory sender.
    void setbrawnmem(int value);

signals:
    void send_id(int blockId, int row);
    void send_rgb(int red, int green, int blue, int led, int row);
    void chnage_bar(int row);
    void send_fannum(int row);
    void frameselectionmove(int x);
    void send_save_undo_list();
    void send_frame(int x);
    void send_move_frame(int x);
    void send_white_line_pos(int x);
    void block_true(int blockId, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void syncRow(int row);
    void syncMarks(int row);
    void showLed(int row, int id, int led, int red, int green, int blue);
    void moveRedLine(int x);
    void moveGuide(int x);
    void fitToStrip();
    ColorBlock* makeBlock(int row, int id);

    lw::LightProject& project_;
    lw::TimelineEditor editor_;
    QThread playbackThread_;
    cmd_compute* playback_ = nullptr;

    std::vector<ColorBlock*> blocks_[lw::MAX_ROWS];  // [row][id], index 0 unused
    std::vector<QLabel*> motionMarks_[lw::MAX_ROWS]; // [row][id], null when the flag is off
    QLabel* redLine_ = nullptr;
    QLabel* guideLine_ = nullptr;
    QLabel* dropLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QLabel* cover_ = nullptr;
};
