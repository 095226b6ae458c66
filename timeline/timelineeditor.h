#pragma once
// The timeline editor without widgets: the rules by which blocks are created, committed,
// selected, resized, moved, deleted and rescaled, the undo steps, the clipboard and the
// recovery store, the red line and playing. It works on a LightProject so that each test
// gives it a fresh model; TimeBar is its view and forwards the user's gestures to it.
//
// Playing: the play clock ticks on the playback thread (cmd_compute). The editor starts and
// stops it and, while it plays, moves the red line to the clock's position every
// PLAY_LINE_REFRESH_MS from a timer of its own: a window that is busy shows the line late,
// and the frames still go out on time.
//
// Threads: the editor and everything it owns live on the GUI thread. It writes a row's
// block tables under that row's write lock for the whole of an edit and the row's block
// colours under the box's write lock (row lock first, then box); the playback thread and
// the senders read the same tables under the read locks meanwhile. No signal is emitted
// while a lock is held.
//
// Which box and port hold a row's colours: the row's RowInfo (filled by setRowInfo,
// save_color and openproject); before any of those, the row's DeviceRecord.
#include "core/lightproject.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <array>
#include <vector>

class cmd_compute;

namespace lw {

constexpr int DEVICE_TYPE_NONE = 100; // a block that belongs to no device paints nothing
constexpr int PLAY_LINE_REFRESH_MS = FRAME_MS; // how often the red line follows the clock

// Nearest point of the two-frame grid (2 * zoom pixels from the origin); a tie goes to the
// lower point; never below the origin.
int snapToGrid(int x, int zoom);
// A block's length for its duration label: "1s", "0.04s" ...
QString durationText(int widthPx, int zoom);

// Where a new block of a given width goes, with the line at x.
struct InsertionPoint {
    enum Kind { NoRoom, Append, Insert } kind = NoRoom;
    int id = 0;    // the id the new block takes
    int start = 0; // its first pixel (the line, or the end of the block the line was in)
    int push = 0;  // how far the blocks from id on move right to make room
};
// The insertion lookup on one row's tables. A block that would not fit before the strip
// end, or would push a later block past it, or a row already holding the most blocks it
// can, gives NoRoom.
InsertionPoint findInsertion(const RowBlocks& row, int x, int widthPx, int zoom);

// One block held by the clipboard or the recovery store.
struct ClipEntry {
    std::array<uint32_t, LED_SLOTS> rgb{};
    uint8_t motion = 0;
    int32_t widthFrames = 0;
    int32_t gapFrames = 0; // to the next copied block (or the block after it)
    int32_t start = 0, end = 0;
};

struct RowInfo {
    int deviceType = DEVICE_TYPE_NONE;
    int box = -1;
    int port = -1;
};

class TimelineEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int CLIPBOARD_CAPACITY = 1500;
    static constexpr int RECOVERY_CAPACITY = 2000;
    static constexpr int LINE_GRAB_PX = 10; // a press this close to the line grabs it
    static constexpr int TRACK_GRAB_PX = 5; // the same on the track area

    explicit TimelineEditor(LightProject& project, QObject* parent = nullptr);
    LightProject& project() const { return project_; }

    // The playback driver that previews colours and keeps the rows' send state (optional:
    // without one the colours go straight into the model).
    void setPlayback(cmd_compute* playback) { playback_ = playback; }

    // ---- rows and the red line -----------------------------------------------------------
    void setRowInfo(int row, int deviceType, int box, int port);
    RowInfo rowInfo(int row) const;
    // The box and port that hold a row's colours; false when the row has none yet.
    bool colourHome(int row, int* box, int* port) const;
    int currentRow() const { return currentRow_; }
    int currentId() const { return currentId_; }
    int lineX() const { return lineX_; }

    void receive_fan_Num(int row);            // select a row
    void pressTrack(QPoint p, bool ctrlHeld); // a left press on the track area
    void receive_time_value(QPoint p);        // place the line where pressed
    void set_line_pos(int x);
    void scrubTo(int x); // the grabbed line follows the mouse
    // The arrow keys: the line goes to x (not below the origin; the keys set their own
    // upper limit) and the frame there is shown on the hardware.
    void placeLineByKey(int x);
    void releaseLine() { lineGrabbed_ = false; }
    bool lineGrabbed() const { return lineGrabbed_; }
    void setBlockDrag(bool on) { blockDrag_ = on; }
    bool blockDrag() const { return blockDrag_; }
    // Ends a block drag from outside the gesture (the row changed under it, an undo):
    // clears the flag and tells the view (dragEnded).
    void endBlockDrag();

    // ---- editing -------------------------------------------------------------------------
    // A click with a colour on LED led: creates the block at the line when none is open,
    // and colours the LED of the open block. A new block starts black: the maps are told
    // to blank the row (save_edit_map) and then shown the clicked LED (send_rgb). Refused
    // (nothing changes) when the block does not fit before the strip end; the maps are
    // then shown the block under the line again.
    void newblock(int red, int green, int blue, int led, int deviceType);
    // Stores one LED of a block (led -1: only registers the row). An LED is stored only
    // into the open block of the current row: a map that still names an older block (a
    // refused click, a press that opened nothing) paints nothing.
    void save_color(int red, int green, int blue, int led, int block, int box, int port, int row, int family);
    // Stores one LED of any existing block, open or not, and previews it: for the rules that
    // recolour chosen blocks (the selection), never for clicks on a map.
    void storeBlockLed(int red, int green, int blue, int led, int block, int box, int port, int row, int family);
    // The block being painted or selected for painting: its id on the current row, 0 when
    // no block is open.
    int openBlock() const;
    void pushsave() { commit(currentRow_); }
    void commit(int row);
    void edit_block(int id, int row);
    // Applies the resize rules to a block dragged to draggedWidth pixels, after an undo
    // step (unless the caller took it). Returns the block's new end (0 when refused).
    int resizeBlock(int row, int id, int draggedWidth, bool takeUndoStep = true);
    void delete_block(); // the selected blocks of the current row (takes an undo step)
    void deleteblock();  // every block of every row
    void change_block_size(int direction, int newZoom);
    void openproject(int row, int unused = 0);
    // Moves the selected blocks of the current row so the first starts at x (cut and paste).
    // Refused, with the row as it was, when they do not fit there.
    bool moveSelected(int x);
    void receive_RGB(int red, int green, int blue) { palette_ = packRgb(red, green, blue); }
    uint32_t paletteColour() const { return palette_; }

    // Ctrl mode (blocks picked with Ctrl). Entering it remembers the block open for painting,
    // if any, so that leaving it by a plain press gives that block back.
    void setCtrlMode(bool on);
    bool ctrlMode() const { return ctrlMode_; }
    // A press on the timeline, a device picture or an LED map with Ctrl not held: Ctrl mode
    // ends and the blocks picked in it are let go (a Ctrl shortcut such as Ctrl+C or Ctrl+A
    // left it on). The block that was open for painting when Ctrl mode began stays open,
    // when it is still where it was; anything else is committed, so the press then acts as
    // a plain press (a click on an LED paints). Nothing happens outside Ctrl mode.
    void leaveCtrlMode();
    bool isSelected(int row, int id) const { return mark(row, id) & SELECTED; }
    bool hasCopyMark(int row, int id) const { return mark(row, id) & COPY; }
    int currentWidth() const { return currentWidth_; }

    // ---- undo, clipboard, recovery ---------------------------------------------------------
    void set_undo_list(); // an undo step of the current row
    void save_undo() { set_undo_list(); }
    bool undo(); // Ctrl+Z; false when there is nothing to undo
    void setUndoHeld(bool held) { undoHeld_ = held; }
    void copycolor_fun();
    void paste_function();
    void recovery_fun();
    void select_all_block();
    const std::vector<ClipEntry>& clipboard() const { return clipboard_; }
    const std::vector<ClipEntry>& recovery() const { return recovery_; }
    int copyRow() const { return copyRow_; }

    // ---- playback ------------------------------------------------------------------------
    void pushstart();
    void pushstop();
    // A frame at x asked for by the GUI thread: the line moves there and send_frame(x) goes
    // to the playback thread. (The play clock itself ticks on the playback thread.)
    void framemove(int x);
    void frame_timer();
    bool isPlaying() const { return playing_; }
    bool hasContent() const { return hasContent_; }
    // The red line follows the clock while this runs.
    bool lineFollowsClock() const { return lineTimer_.isActive(); }

    // ---- the effect templates' path (timeline/templates.h) -----------------------------------
    // A template lays down a run of blocks as one edit. templateBlock creates a block of
    // widthPx at the line on the current row as newblock does, but without an undo step of its
    // own and without a repaint; 0 when it does not fit. templateCommit counts the block, keeps
    // its copy mark (the recovery point takes the run) and moves the line to its end.
    // templateShown repaints a row once, after a run or a change of Motion flags.
    int templateBlock(int widthPx);
    void templateCommit(int id);
    void templateShown(int row);
    cmd_compute* playback() const { return playback_; }

signals:
    void send_id(int blockId, int row);
    void send_rgb(int red, int green, int blue, int led, int row);
    void chnage_bar(int row);
    void send_fannum(int row);
    void send_frame(int x);
    void send_move_frame(int x);
    void send_white_line_pos(int x);
    // For the view: a row's blocks changed (ids, positions, Motion flags, colours), a row's
    // selection marks changed, one LED of a block was painted, the red line or the guide
    // line moved.
    void rowChanged(int row);
    void marksChanged(int row);
    void ledShown(int row, int blockId, int led, int red, int green, int blue);
    void lineMoved(int x);
    void guideMoved(int x);
    void dragEnded();
    // Towards the LED maps: a block was committed (every map blanks its row), a new block
    // was opened on a row (the maps blank that row).
    void save_rgb_map();
    void save_edit_map(int blockId, int row);

private:
    enum Mark : uint8_t { SELECTED = 1, COPY = 2 };
    uint8_t mark(int row, int id) const;
    uint8_t& markRef(int row, int id) { return marks_[size_t(row) * MAX_BLOCK_IDS + size_t(id)]; }
    void clearMarks(int row);
    bool validRow(int row) const { return row >= 0 && row < MAX_ROWS; }
    int ledCount(int row) const;
    // Commits the open block when the current row changes to another.
    void switchRow(int row);
    // Counts the row's pending block when its slot holds one; true when it did.
    bool countPending(int row);
    // Creates a block of widthPx at the line on a row (append or insert with the push);
    // returns its id, 0 when refused.
    int createBlock(int row, int widthPx, bool motion, bool takeUndoStep);
    void copyMarked(int row, uint8_t which, std::vector<ClipEntry>* out, int capacity) const;
    bool pasteEntries(const std::vector<ClipEntry>& entries);
    RowSnapshot takeSnapshot(int row) const;
    void restoreSnapshot(const RowSnapshot& s);
    void deleteSelected(int row);
    void followClock();
    // Shows the row's block under the red line on the LED maps (black when there is none).
    void showBlockUnderLine(int row);

    LightProject& project_;
    cmd_compute* playback_ = nullptr;
    RowInfo rowInfo_[MAX_ROWS];
    std::vector<uint8_t> marks_; // [row][id], SELECTED | COPY

    int currentRow_ = 0;
    int currentId_ = 1;
    int ctrlRow_ = -1; // the row of the last Ctrl-click
    // The block open for painting when Ctrl mode began: row, id and start (row -1: none).
    int openBeforeCtrlRow_ = -1, openBeforeCtrlId_ = 0, openBeforeCtrlStart_ = 0;
    int lineX_ = TIMELINE_ORIGIN_X;
    int currentWidth_ = 0;
    bool ctrlMode_ = false;
    bool lineGrabbed_ = false;
    bool blockDrag_ = false;
    bool undoHeld_ = false;
    bool moving_ = false;
    bool quiet_ = false; // createBlock leaves the repaint to its caller
    uint32_t palette_ = 0;

    std::vector<ClipEntry> clipboard_, recovery_;
    int copyRow_ = -1;

    QTimer lineTimer_;
    bool playing_ = false;
    bool stopped_ = true;
    bool hasContent_ = false;
};

} // namespace lw
