#pragma once
// The track area of the timeline: one 25-pixel strip per device row with that row's blocks
// and Motion markers, the red line, the guide line and the drop label of a block drag, and
// the duration label. TimeBar is the view of a TimelineEditor: its slots keep the editor's
// names and forward to it. It paints the blocks of the rows and frames being shown straight
// from the model (ColorBlock draws one block) and turns the mouse on a block into selection,
// move and resize; no object lives per block, so a row of thousands of blocks costs only
// the model's tables.
//
// Threads: TimeBar and its editor live on the GUI thread. TimeBar creates cmd_compute, moves
// it to the playback thread it owns and starts that thread; the play clock ticks there.
// send_frame and send_move_frame reach cmd_compute::receive_frame queued. While playing, the
// red line follows the clock's position at the editor's own rate. The destructor stops the
// clock on its thread, then the playback thread (and, through cmd_compute, the senders'
// threads).
//
// The live preview: the senders publish the newest colours of each row into the playback
// driver's preview buffer; TimeBar takes the changed rows at most once per refresh of the
// screen and per frame of the show (previewDrainDelayMs) and hands each to the canvas with
// send_preview.
//
// A block drag is completed here: on release TimeBar emits frameselectionmove(x) and moves
// the selected blocks itself (TimelineEditor::moveSelected).
#include "timeline/templates.h"
#include "timeline/timelineeditor.h"
#include "timeline/transforms.h"

#include "platform/doorbell.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "timeline/colorblock.h"

#include <QImage>

class QLabel;
class cmd_compute;

class TimeBar : public QWidget {
    Q_OBJECT
public:
    explicit TimeBar(lw::LightProject& project = lw::LightProject::instance(), QWidget* parent = nullptr);
    ~TimeBar() override;

    lw::TimelineEditor& editor() { return editor_; }
    cmd_compute* playback() const { return playback_; }

    // Block id of a row as it is drawn (invalid when there is none); while it is being
    // resized, with the width dragged so far.
    ColorBlock block(int row, int id) const;
    // The block under a point of the track area (invalid when none).
    ColorBlock blockAt(QPoint p) const;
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
    // The ruler: a drag scrubs the grabbed line, a release lets it go.
    void receive_time_drag(QPoint p);
    void receive_time_release();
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
    void save_rgb_map();
    void save_edit_map(int blockId, int row);
    // The live preview of a row: the newest colours of LEDs 0..count-1 (packed), at most
    // once per row and display frame. Direct connections only (rgb lives for the call).
    void send_preview(int row, const uint32_t* rgb, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateRow(int row);
    void updateBlock(int row, int id);
    void showLed(int row, int id, int led, int red, int green, int blue);
    void moveRedLine(int x);
    void moveGuide(int x);
    void fitToStrip();
    void hideDragFeedback();
    void endGesture();
    void showDuration(int x, int width, int row);
    void paintRow(QPainter& p, int row, int left, int right);
    void previewDue();   // a sender published colours (it rang previewBell_)
    void drainPreview(); // paced by previewDrainDelayMs

    lw::LightProject& project_;
    lw::TimelineEditor editor_;
    QThread playbackThread_;
    cmd_compute* playback_ = nullptr;

    // The gesture on a block: pressed at pressOffset_ pixels into block (gestureRow_,
    // gestureId_); resizing to resizeWidth_, or dragging with the drop at dragX_.
    int gestureRow_ = -1, gestureId_ = 0, gestureX_ = 0;
    int pressOffset_ = 0;
    bool resizing_ = false, dragArmed_ = false, moved_ = false;
    int resizeWidth_ = 0;
    int dragX_ = 0;

    QTimer previewTimer_;
    lw::Doorbell previewBell_; // rung by the senders' threads, answered here: nothing allocated there
    QElapsedTimer lastPreview_;
    std::vector<uint32_t> previewRgb_;

    QImage strip_; // one row's band, reused by every paint
    std::vector<uint32_t> colours_;
    QLabel* redLine_ = nullptr;
    QLabel* guideLine_ = nullptr;
    QLabel* dropLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    // ---- the effect buttons and the Motion toggle: forwarded to the templates --------------
public slots:
    void set_wave_block() { templates_.set_wave_block(); }
    void set_pulse_block() { templates_.set_pulse_block(); }
    void set_tempo_block() { templates_.set_tempo_block(); }
    void set_tempo2_block() { templates_.set_tempo2_block(); }
    void set_heapup_block() { templates_.set_heapup_block(); }
    void set_motion_block() { templates_.set_motion_block(); }
    void new_motion_mode() { templates_.new_motion_mode(); }

public:
    lw::Templates& templates() { return templates_; }

private:
    lw::Templates templates_{editor_};

    // ---- the colour transforms: the rules live in lw::ColourTransforms; these forward ----
public:
    lw::ColourTransforms& transforms();

public slots:
    void rotate_color(int direction) { transforms().rotate_color(direction); }
    void cycle_color(int direction) { transforms().cycle_color(direction); }
    void change_rameselection_color() { transforms().change_rameselection_color(); }

private:
    lw::ColourTransforms* transforms_ = nullptr; // made on first use, a child of the TimeBar
};
