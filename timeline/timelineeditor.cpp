/*
 * Holds the editing rules of the timeline for one device row at a time and keeps every change in
 * the shared LightProject model. In each row, blocks 1..block_id-1 are committed, and slot
 * block_id holds an open (pending) block whenever its b_x1 is non-zero; countPending turns that
 * block into a committed one by raising block_id. Per-block SELECTED/COPY marks live in a flat
 * marks_ table, and currentRow_, currentId_ and project_.edit_pending together say which block is
 * open for painting. Ctrl mode, undo snapshots, the clipboard and recovery stores, and playback
 * through cmd_compute are all built on createBlock, deleteSelected, commit and restoreSnapshot.
 */
#include "timeline/timelineeditor.h"

#include "playback/cmd_compute.h"

#include <QDebug>
#include <QTime>

#include <algorithm>
#include <cstdlib>

namespace lw {

// Rounds x to the nearest point on a grid of 2*zoom pixels, measured from the origin; a tie rounds
// down. With zoom 2 (g=4), O+6 becomes O+4 and O+7 becomes O+8.
int snapToGrid(int x, int zoom) {
    const int g = 2 * std::max(1, zoom);
    // Points at or left of the origin all snap to the origin itself.
    if (x <= TIMELINE_ORIGIN_X) return TIMELINE_ORIGIN_X;
    const int x0 = g * ((x - TIMELINE_ORIGIN_X) / g) + TIMELINE_ORIGIN_X;
    return x - x0 > x0 + g - x ? x0 + g : x0;
}

// A block's length in seconds is widthPx*0.02/zoom, so 100 pixels at zoom 2 reads "1s".
QString durationText(int widthPx, int zoom) {
    return QString::number(widthPx * 0.02 / std::max(1, zoom), 'g', 6) + QLatin1Char('s');
}

// Picks where a block widthPx pixels wide, placed at x, goes in the row. When there is no room it
// returns an empty InsertionPoint, which createBlock treats as NoRoom.
InsertionPoint findInsertion(const RowBlocks& row, int x, int widthPx, int zoom) {
    InsertionPoint p;
    const int end = stripEnd(zoom);
    const int n = row.block_id;
    // The new block must leave room for its commit: block_id never passes MAX_BLOCK_ID.
    if (widthPx <= 0 || n < 1 || n + 1 > MAX_BLOCK_ID || x + widthPx > end) return p;
    // Reads the start of block j; a value out of range counts as 0, so the gap test after the last
    // committed block only holds when an open block follows it.
    auto x1At = [&](int j) { return j >= 1 && j < MAX_BLOCK_IDS ? row.b_x1[j] : 0; };

    // By default the new block is appended at slot n, after every committed block.
    p.id = n;
    p.start = x;
    // Only committed blocks are scanned. Example: with blocks [O,O+20) and [O+40,O+60), x=O+10 and
    // width 20 fall inside block 1, so the new block becomes id 2 and starts at O+20.
    for (int j = 1; j < n; ++j) {
        if (row.b_x2[j] <= x && x < x1At(j + 1)) { // in the gap after block j
            p.id = j + 1;
            break;
        }
        if (x <= row.b_x1[j]) { // before block j
            p.id = j;
            break;
        }
        if (x < row.b_x2[j]) { // inside block j: the new one follows it
            p.id = j + 1;
            p.start = row.b_x2[j];
            break;
        }
    }
    // A block moved to the end of the block it landed in must still fit on the strip.
    if (p.start + widthPx > end) return InsertionPoint();
    if (p.id < n) {
        // push is how far the blocks from p.id onward must shift right to make room; in the
        // example above, O+20+20-(O+40) gives 0, so nothing moves.
        p.push = std::max(0, p.start + widthPx - row.b_x1[p.id]);
        // The last committed block, once shifted, must also stay on the strip, or the whole
        // insertion is refused.
        if (row.b_x2[n - 1] + p.push > end) return InsertionPoint(); // would push a block off the strip
        p.kind = InsertionPoint::Insert;
    } else {
        p.kind = InsertionPoint::Append;
    }
    return p;
}

TimelineEditor::TimelineEditor(LightProject& project, QObject* parent)
    : QObject(parent), project_(project), marks_(size_t(MAX_ROWS) * MAX_BLOCK_IDS, 0) {
    // Both stores reserve their capacity once; copyMarked caps how many entries go into each.
    clipboard_.reserve(CLIPBOARD_CAPACITY);
    recovery_.reserve(RECOVERY_CAPACITY);
    lineX_ = project_.redLineX.load();
    lineTimer_.setInterval(PLAY_LINE_REFRESH_MS);
    // While playing, lineTimer_ polls the clock through followClock every PLAY_LINE_REFRESH_MS.
    connect(&lineTimer_, &QTimer::timeout, this, &TimelineEditor::followClock);
}

// ---- rows, marks, helpers --------------------------------------------------------------------

uint8_t TimelineEditor::mark(int row, int id) const {
    // Rows or ids out of range read as unmarked, so callers need no bounds checks of their own.
    if (!validRow(row) || id < 0 || id >= MAX_BLOCK_IDS) return 0;
    return marks_[size_t(row) * MAX_BLOCK_IDS + size_t(id)];
}

// No row check is made here: every caller has already checked the row, or got it from a stored
// valid value.
void TimelineEditor::clearMarks(int row) {
    auto first = marks_.begin() + long(row) * MAX_BLOCK_IDS;
    std::fill(first, first + MAX_BLOCK_IDS, uint8_t(0));
}

void TimelineEditor::setRowInfo(int row, int deviceType, int box, int port) {
    if (!validRow(row)) return;
    rowInfo_[row].deviceType = deviceType;
    // The device type is always taken, but box and port are only taken when both are in range;
    // otherwise the row keeps its previous colour home.
    if (box >= 0 && box < MAX_BOXES && port >= 0 && port < PORTS_PER_BOX) {
        rowInfo_[row].box = box;
        rowInfo_[row].port = port;
    }
}

RowInfo TimelineEditor::rowInfo(int row) const {
    return validRow(row) ? rowInfo_[row] : RowInfo();
}

// Finds the box and port that hold this row's colours. A home set through setRowInfo wins;
// otherwise the device record is used, and it must have LEDs and an in-range box and port.
bool TimelineEditor::colourHome(int row, int* box, int* port) const {
    if (!validRow(row)) return false;
    if (rowInfo_[row].box >= 0) {
        *box = rowInfo_[row].box;
        *port = rowInfo_[row].port;
        return true;
    }
    const LightProject::DevicesRead d = project_.readDevices();
    const DeviceRecord& rec = d[row];
    if (rec.LED_Num <= 0 || rec.Box < 0 || rec.Box >= MAX_BOXES || rec.Device < 0 ||
        rec.Device >= PORTS_PER_BOX)
        return false;
    *box = rec.Box;
    *port = rec.Device;
    return true;
}

int TimelineEditor::ledCount(int row) const {
    if (!validRow(row)) return 0;
    // Clamped to 0..MAX_LEDS, so a bad record never yields a negative or oversized count.
    return std::clamp(project_.readDevices()[row].LED_Num, 0, MAX_LEDS);
}

// Moving to another row ends any block drag. Outside ctrl mode, it also commits the old row's open
// block, so no row is left with a pending block when the focus moves.
void TimelineEditor::switchRow(int row) {
    if (row != currentRow_) endBlockDrag(); // the dragged blocks are no longer the current row's
    if (row != currentRow_ && project_.edit_pending && !ctrlMode_) commit(currentRow_);
    currentRow_ = row;
}

void TimelineEditor::setCtrlMode(bool on) {
    // On entering ctrl mode, this remembers the block open for painting (row, id and start) so
    // that leaveCtrlMode can reopen it.
    if (on && !ctrlMode_) {
        const int id = openBlock();
        openBeforeCtrlRow_ = id != 0 ? currentRow_ : -1;
        openBeforeCtrlId_ = id;
        openBeforeCtrlStart_ = id != 0 ? project_.readRow(currentRow_)->b_x1[id] : 0;
    } else if (!on) {
        openBeforeCtrlRow_ = -1;
        openBeforeCtrlId_ = openBeforeCtrlStart_ = 0;
    }
    ctrlMode_ = on;
}

void TimelineEditor::leaveCtrlMode() {
    if (!ctrlMode_) return;
    const int keepRow = openBeforeCtrlRow_, keepId = openBeforeCtrlId_, keepStart = openBeforeCtrlStart_;
    setCtrlMode(false);
    // The remembered block is only reopened if it is still pending on the same row.
    bool keep = project_.edit_pending && keepRow == currentRow_ && validRow(keepRow) && keepId >= 1 &&
                keepId < MAX_BLOCK_IDS;
    // The start must also match: after inserts or deletes the same id can name another block.
    if (keep) keep = project_.readRow(keepRow)->b_x1[keepId] == keepStart;
    // Both the row used for ctrl selection and the current row lose their marks.
    for (int row : {ctrlRow_, currentRow_}) {
        if (!validRow(row)) continue;
        clearMarks(row);
        emit marksChanged(row);
    }
    ctrlRow_ = -1;
    if (keep) {
        currentId_ = keepId;
        markRef(keepRow, keepId) = SELECTED | COPY;
        emit marksChanged(keepRow);
        return;
    }
    // When the block is not reopened, the remembered row and the current row are both committed.
    if (validRow(keepRow) && keepRow != currentRow_) commit(keepRow);
    commit(currentRow_); // a block left pending is counted; nothing stays open
}

void TimelineEditor::endBlockDrag() {
    if (!blockDrag_) return;
    blockDrag_ = false;
    emit dragEnded();
}

// Returns the id of the block open for painting, or 0. It must be selected, edit_pending must be
// set, ctrl mode must be off, and the slot must really hold a block (b_x1 non-zero).
int TimelineEditor::openBlock() const {
    if (!project_.edit_pending || ctrlMode_ || !validRow(currentRow_)) return 0;
    const int id = currentId_;
    if (id < 1 || id >= MAX_BLOCK_IDS || !(mark(currentRow_, id) & SELECTED)) return 0;
    const LightProject::RowRead r = project_.readRow(currentRow_);
    return r->b_x1[id] != 0 ? id : 0;
}

void TimelineEditor::showBlockUnderLine(int row) {
    if (!validRow(row)) return;
    int id = 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        // top includes the open block when slot block_id holds one.
        const int top = r->b_x1[r->block_id] != 0 ? r->block_id : r->block_id - 1;
        for (int j = 1; j <= top && id == 0; ++j)
            if (r->b_x1[j] <= lineX_ && lineX_ < r->b_x2[j]) id = j;
    }
    uint32_t rgb[LED_SLOTS] = {};
    int box = 0, port = 0;
    if (id != 0 && colourHome(row, &box, &port)) project_.readBox(box).copyBlock(port, id, rgb, LED_SLOTS);
    emit save_edit_map(id, row);
    // A row whose record gives no LED count shows all LED_SLOTS; only non-black LEDs are sent,
    // while save_edit_map has already told the maps which block (or 0) is under the line.
    const int leds = ledCount(row) > 0 ? ledCount(row) : LED_SLOTS;
    for (int led = 0; led < leds; ++led)
        if (rgb[led] != 0) emit send_rgb(rgbRed(rgb[led]), rgbGreen(rgb[led]), rgbBlue(rgb[led]), led, row);
}

// Turns the open block into a committed one. It returns false when there is none, or when block_id
// is already at MAX_BLOCK_ID.
bool TimelineEditor::countPending(int row) {
    LightProject::RowWrite w = project_.writeRow(row);
    const int n = w->block_id;
    if (n >= MAX_BLOCK_ID || w->b_x1[n] == 0) return false;
    w->block_id = n + 1;
    return true;
}

// ---- the red line --------------------------------------------------------------------------

void TimelineEditor::set_line_pos(int x) {
    // The line stays between the origin and the strip end for the current zoom.
    x = std::clamp(x, TIMELINE_ORIGIN_X, stripEnd(project_.zoom.load()));
    // During a block drag the line itself stays put and the guide shows the drop position; the
    // project's line position and the white line still follow x.
    if (blockDrag_) {
        emit guideMoved(x);
    } else {
        lineX_ = x;
        emit lineMoved(x);
    }
    project_.redLineX = x;
    emit send_white_line_pos(x);
}

void TimelineEditor::receive_fan_Num(int row) {
    if (!validRow(row)) return;
    switchRow(row);
    emit chnage_bar(row);
}

void TimelineEditor::pressTrack(QPoint p, bool ctrlHeld) {
    // Each row is ROW_HEIGHT pixels tall; a press below the last device row, or above the track,
    // commits the current row.
    const int row = p.y() >= 0 ? p.y() / ROW_HEIGHT : -1;
    if (row < 0 || row >= project_.deviceCount.load()) {
        commit(currentRow_);
    } else {
        switchRow(row);
        if (!ctrlHeld) emit send_fannum(row);
        emit chnage_bar(row);
        // A plain press commits the pressed row, while a press with Ctrl held leaves its open
        // block alone.
        if (!ctrlHeld) commit(row);
    }
    // A press within TRACK_GRAB_PX of the red line grabs it for a later drag.
    if (std::abs(p.x() - lineX_) <= TRACK_GRAB_PX) lineGrabbed_ = true;
}

void TimelineEditor::receive_time_value(QPoint p) {
    pushsave();
    // Nearness is measured before the line moves, so it uses the line's old position.
    const bool near = std::abs(p.x() - lineX_) <= LINE_GRAB_PX;
    if (!lineGrabbed_) set_line_pos(snapToGrid(p.x(), project_.zoom.load()));
    if (near) lineGrabbed_ = true;
}

void TimelineEditor::scrubTo(int x) {
    // Scrubbing snaps to the grid, and send_move_frame carries lineX_, which does not change
    // during a block drag.
    x = snapToGrid(std::max(x, TIMELINE_ORIGIN_X), project_.zoom.load());
    set_line_pos(x);
    emit send_move_frame(lineX_);
}

// Keyboard placement skips snapping, the strip-end clamp and the drag guide, and sends the frame
// straight away.
void TimelineEditor::placeLineByKey(int x) {
    x = std::max(x, TIMELINE_ORIGIN_X);
    lineX_ = x;
    emit lineMoved(x);
    project_.redLineX = x;
    emit send_white_line_pos(x);
    emit send_move_frame(x);
}

// ---- creating and colouring ------------------------------------------------------------------

int TimelineEditor::createBlock(int row, int widthPx, bool motion, bool takeUndoStep) {
    int box = 0, port = 0;
    const bool colours = colourHome(row, &box, &port);
    // Any block left open on the row is committed first, so the new block never takes its slot.
    countPending(row); // a block left open on this row is kept, never painted over
    const int zoom = project_.zoom.load();
    // This first pass runs under a read lock only to refuse early, before an undo step is taken
    // for nothing.
    InsertionPoint p = findInsertion(*project_.readRow(row), lineX_, widthPx, zoom);
    if (p.kind == InsertionPoint::NoRoom) {
        qDebug() << "newblock: no room for" << widthPx << "pixels at" << lineX_ << "on row" << row;
        return 0;
    }
    // The undo step records the row before the block is added.
    if (takeUndoStep) project_.undo.push(takeSnapshot(row));
    {
        LightProject::RowWrite w = project_.writeRow(row);
        // The place is found again under the write lock, because the row may have changed since
        // the read.
        p = findInsertion(*w, lineX_, widthPx, zoom);
        if (p.kind == InsertionPoint::NoRoom) return 0;
        const int n = w->block_id;
        const int id = p.id;
        bool slotMotion = motion;
        if (p.kind == InsertionPoint::Insert) {
            // Blocks id..n-1 move up one slot, shifted by push, together with their motion flags
            // and marks. After this, slot n holds the former last block, so the row's top index is
            // n until the next countPending.
            for (int j = n; j > id; --j) {
                w->b_x1[j] = w->b_x1[j - 1] + p.push;
                w->b_x2[j] = w->b_x2[j - 1] + p.push;
                w->block_motion[j] = w->block_motion[j - 1];
                markRef(row, j) = markRef(row, j - 1);
            }
        } else {
            // An appended block keeps a motion flag that is already set on its slot.
            slotMotion = motion || w->block_motion[id];
        }
        w->b_x1[id] = p.start;
        w->b_x2[id] = p.start + widthPx;
        w->block_motion[id] = slotMotion ? 1 : 0;
        markRef(row, id) = SELECTED | COPY;
        if (colours) {
            LightProject::BoxWrite bw = project_.writeBox(box);
            // Colours move up along with the blocks, so each block keeps its own LEDs.
            if (p.kind == InsertionPoint::Insert) bw.shiftForInsert(port, id, n + 1);
            bw.clearBlock(port, id); // a new block starts black
        }
    }
    // The line jumps to the start the block was given, for example the end of the block the press
    // fell inside.
    if (p.start != lineX_) set_line_pos(p.start);
    hasContent_ = true;
    currentId_ = p.id;
    currentWidth_ = widthPx;
    // quiet_ holds back the repaint while templates and paste lay down several blocks.
    if (!quiet_) emit rowChanged(row);
    return p.id;
}

void TimelineEditor::newblock(int red, int green, int blue, int led, int deviceType) {
    if (ctrlMode_) return;
    const int row = currentRow_;
    // edit_pending alone does not say a block is open: a press on a map sets it too.
    if (openBlock() == 0) {
        rowInfo_[row].deviceType = deviceType;
        // The default width is 2*block_unit*zoom pixels; a block_unit of 5 at zoom 2 gives 20
        // pixels.
        const int width = 2 * project_.block_unit.load() * project_.zoom.load();
        if (createBlock(row, width, false, true) == 0) {
            // When there is no room, no block is open and the canvas is shown the block under the
            // line again.
            project_.edit_pending = false;
            showBlockUnderLine(row); // the map takes back the LED it coloured
            return;
        }
        project_.edit_pending = true;
        emit save_edit_map(currentId_, row); // a new block starts black ...
        if (led >= 0 && led < MAX_LEDS) emit send_rgb(red, green, blue, led, row); // ... but for this LED
    }
    // The LED is shown in the block that is now open, whether it was just made or already open.
    if (led >= 0 && led < MAX_LEDS) emit ledShown(row, currentId_, led, red, green, blue);
    emit send_id(currentId_, row);
}

void TimelineEditor::save_color(int red, int green, int blue, int led, int block, int box, int port, int row,
                                int family) {
    if (!validRow(row)) {
        qWarning() << "save_color: refused row" << row;
        return;
    }
    setRowInfo(row, rowInfo_[row].deviceType, box, port);
    // An LED colour is only stored for the open block of the current row; led -1 instead assigns
    // the row to its box and port.
    if (led != -1 && (row != currentRow_ || block < 1 || block != openBlock())) {
        qDebug() << "save_color: block" << block << "of row" << row << "is not open; LED" << led << "not stored";
        return;
    }
    // These go through playback_ when it exists, so the playback side sees them; otherwise the
    // model is written directly.
    if (led == -1) {
        if (playback_)
            playback_->assign_row(box, port, row, family);
        else
            project_.assign_row(box, port, row, family);
    } else {
        storeBlockLed(red, green, blue, led, block, box, port, row, family);
    }
}

void TimelineEditor::storeBlockLed(int red, int green, int blue, int led, int block, int box, int port, int row,
                                   int family) {
    if (playback_)
        playback_->set_block_led(red, green, blue, led, block, box, port, row, family);
    else
        project_.set_block_led(red, green, blue, led, block, box, port, row, family);
}

// Closes the row's open block. In ctrl mode it only drops the row's marks and leaves blocks
// untouched.
void TimelineEditor::commit(int row) {
    if (!validRow(row)) return;
    if (ctrlMode_) {
        clearMarks(row);
        emit marksChanged(row);
        return;
    }
    const bool counted = countPending(row);
    // The current block loses its marks; the id is clamped so that the marks table is never
    // indexed out of range.
    if (row == currentRow_) markRef(row, std::clamp(currentId_, 0, MAX_BLOCK_ID)) = 0;
    project_.edit_pending = false;
    // The maps and canvas refresh only when a block was really counted.
    if (counted) {
        emit rowChanged(row);
        // The block is stored: the maps forget it and show what the line stands on.
        emit save_rgb_map();
        showBlockUnderLine(row);
    }
    emit marksChanged(row);
}

void TimelineEditor::edit_block(int id, int row) {
    if (!validRow(row)) return;
    {
        const LightProject::RowRead r = project_.readRow(row);
        const int n = r->block_id;
        // Valid ids run from 1 to the last committed block, or to the open block if there is one.
        const int top = r->b_x1[n] != 0 ? n : n - 1;
        if (id < 1 || id > top) return;
    }
    if (ctrlMode_) {
        // Ctrl selection is held on one row at a time: picking on another row clears the old row's
        // marks.
        if (ctrlRow_ >= 0 && ctrlRow_ != row) {
            clearMarks(ctrlRow_);
            emit marksChanged(ctrlRow_);
        }
        uint8_t& m = markRef(row, id);
        // A ctrl click toggles the block between selected-for-copy and unmarked.
        m = (m & SELECTED) ? 0 : (SELECTED | COPY);
        ctrlRow_ = row;
        currentRow_ = row;
        emit marksChanged(row);
        return;
    }
    // Any block open elsewhere is committed before this one is opened for painting.
    commit(currentRow_);
    currentRow_ = row;
    currentId_ = id;
    project_.edit_pending = true;
    markRef(row, id) |= SELECTED;
    {
        const LightProject::RowRead r = project_.readRow(row);
        currentWidth_ = r->b_x2[id] - r->b_x1[id];
    }
    emit send_id(id, row);
    uint32_t rgb[LED_SLOTS] = {};
    int box = 0, port = 0;
    if (colourHome(row, &box, &port)) project_.readBox(box).copyBlock(port, id, rgb, LED_SLOTS);
    // Every slot is sent, black ones included, so the canvas drops the colours of the previous
    // block.
    for (int led = 0; led < LED_SLOTS; ++led)
        emit send_rgb(rgbRed(rgb[led]), rgbGreen(rgb[led]), rgbBlue(rgb[led]), led, row);
    emit marksChanged(row);
}

int TimelineEditor::resizeBlock(int row, int id, int draggedWidth, bool takeUndoStep) {
    if (!validRow(row)) return 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        const int n = r->block_id;
        const int top = r->b_x1[n] != 0 ? n : n - 1;
        if (id < 1 || id > top) return 0;
    }
    // Returns the new end of block id, or 0 when the row or id is refused.
    if (takeUndoStep) project_.undo.push(takeSnapshot(row));
    const int zoom = project_.zoom.load();
    const int g = 2 * zoom;
    const int end = stripEnd(zoom);
    int e = 0;
    {
        LightProject::RowWrite w = project_.writeRow(row);
        const int start = w->b_x1[id];
        const int next = id + 1 < MAX_BLOCK_IDS ? w->b_x1[id + 1] : 0;
        e = start + draggedWidth;
        // The end stops at the next block's start, then at the strip end.
        if (next != 0 && e > next) {
            e = next;
        } else if (e > end) {
            e = end;
        } else {
            // Otherwise the end rounds up to the grid, and a block is at least one step wide. With
            // zoom 2 (g=4) and a start at O+8, a drag of 10 rounds O+18 to O+20, and a drag of -5
            // gives O+12.
            if (e >= TIMELINE_ORIGIN_X && (e - TIMELINE_ORIGIN_X) % g != 0)
                e += g - (e - TIMELINE_ORIGIN_X) % g;
            if (e <= start) e = start + g;
        }
        // Neither the rounding nor the minimum width may reach past the neighbour or the strip.
        if (next != 0) e = std::min(e, next);
        e = std::min(e, end);
        w->b_x2[id] = e;
        if (row == currentRow_ && id == currentId_) currentWidth_ = e - start;
    }
    emit rowChanged(row);
    return e;
}

// ---- deleting ----------------------------------------------------------------------------------

void TimelineEditor::deleteSelected(int row) {
    int box = 0, port = 0;
    const bool colours = colourHome(row, &box, &port);
    bool any = false;
    {
        LightProject::RowWrite w = project_.writeRow(row);
        int n = w->block_id;
        int top = w->b_x1[n] != 0 ? n : n - 1;
        // Blocks are walked from the top down, so the shifts made by a deletion never move a block
        // that has not been checked yet.
        for (int j = top; j >= 1; --j) {
            if (!(mark(row, j) & SELECTED)) continue;
            any = true;
            // Only deleting a committed block lowers block_id; an open block at slot n leaves it
            // unchanged.
            const bool committed = j < n;
            for (int id = j; id < top; ++id) {
                w->b_x1[id] = w->b_x1[id + 1];
                w->b_x2[id] = w->b_x2[id + 1];
                w->block_motion[id] = w->block_motion[id + 1];
                markRef(row, id) = markRef(row, id + 1);
            }
            w->b_x1[top] = w->b_x2[top] = 0;
            w->block_motion[top] = 0;
            markRef(row, top) = 0;
            if (colours) {
                LightProject::BoxWrite bw = project_.writeBox(box);
                // Colours move down in step with the block slots.
                bw.shiftForDelete(port, j, top + 1);
                bw.clearBlock(port, top); // the freed slot keeps no colour for a later block
            }
            if (committed) n = std::max(1, n - 1);
            --top;
        }
        w->block_id = n;
        // No block stays open, so currentId_ points at the pending slot.
        currentId_ = n;
    }
    // The canvas is set to black only when something was actually deleted.
    if (!any) return;
    for (int led = 0; led < LED_SLOTS; ++led)
        emit send_rgb(0, 0, 0, led, row);
    emit rowChanged(row);
}

void TimelineEditor::delete_block() {
    if (!project_.edit_pending) return;
    const int row = currentRow_;
    bool any = false;
    // An undo step is taken only when the current row has a selected block.
    for (int j = 1; j < MAX_BLOCK_IDS && !any; ++j)
        any = mark(row, j) & SELECTED;
    if (any) {
        project_.undo.push(takeSnapshot(row));
        deleteSelected(row);
    }
    project_.edit_pending = false;
}

void TimelineEditor::deleteblock() {
    // Every row is committed first, so no pending block survives the wipe.
    for (int r = 0; r < MAX_ROWS; ++r)
        commit(r);
    project_.clearAllBlocks();
    std::fill(marks_.begin(), marks_.end(), uint8_t(0));
    currentId_ = 1;
    project_.edit_pending = false;
    set_line_pos(TIMELINE_ORIGIN_X);
    for (int r = 0; r < MAX_ROWS; ++r)
        emit rowChanged(r);
}

// ---- rescaling, opening -------------------------------------------------------------------------

void TimelineEditor::change_block_size(int direction, int newZoom) {
    const int old = project_.zoom.load();
    // Only a single step is accepted: doubling with direction 1 or halving with direction 0, and
    // only to a zoom listed in ZOOM_LEVELS.
    const bool valid = (direction == 1 && newZoom == 2 * old) || (direction == 0 && 2 * newZoom == old);
    if (!valid ||
        std::find(std::begin(ZOOM_LEVELS), std::end(ZOOM_LEVELS), newZoom) == std::end(ZOOM_LEVELS)) {
        qWarning() << "change_block_size: refused direction" << direction << "zoom" << newZoom << "at zoom"
                   << old;
        return;
    }
    // Positions keep their place in time. Going from zoom 2 to 4, a block at O+10..O+30 becomes
    // O+20..O+60; halving truncates odd distances.
    auto map = [direction](int x) {
        return direction == 1 ? (x - TIMELINE_ORIGIN_X) * 2 + TIMELINE_ORIGIN_X
                              : (x - TIMELINE_ORIGIN_X) / 2 + TIMELINE_ORIGIN_X;
    };
    for (int r = 0; r < MAX_ROWS; ++r) {
        LightProject::RowWrite w = project_.writeRow(r);
        const int n = w->block_id;
        const int top = w->b_x1[n] != 0 ? n : n - 1;
        for (int j = 1; j <= top; ++j) {
            const int width = w->b_x2[j] - w->b_x1[j];
            w->b_x1[j] = map(w->b_x1[j]);
            w->b_x2[j] = w->b_x1[j] + (direction == 1 ? width * 2 : width / 2);
        }
    }
    currentWidth_ = direction == 1 ? currentWidth_ * 2 : currentWidth_ / 2;
    project_.zoom = newZoom;
    project_.scale = newZoom;
    set_line_pos(map(lineX_));
    // A running clock restarts at the moved line, so it steps by the new zoom from there.
    if (playing_ && playback_) playback_->startPlay(lineX_, newZoom); // steps by the new zoom from here
    for (int r = 0; r < MAX_ROWS; ++r)
        emit rowChanged(r);
}

void TimelineEditor::openproject(int row, int) {
    if (!validRow(row)) return;
    int box, port, family, type;
    {
        const LightProject::DevicesRead d = project_.readDevices();
        box = d[row].Box;
        port = d[row].Device;
        family = d[row].Product;
        type = d[row].DeviceType;
    }
    rowInfo_[row].deviceType = type;
    setRowInfo(row, type, box, port);
    // The row's home comes from its device record, and playback is told which box and port play
    // it.
    if (playback_) playback_->assign_row(box, port, row, family);
    clearMarks(row);
    {
        const LightProject::RowRead r = project_.readRow(row);
        // Committed blocks of an opened row are marked COPY, ready to be copied.
        for (int j = 1; j < r->block_id; ++j)
            markRef(row, j) = COPY;
    }
    hasContent_ = true;
    emit rowChanged(row);
}

// ---- undo, clipboard, recovery -------------------------------------------------------------------

RowSnapshot TimelineEditor::takeSnapshot(int row) const {
    // snapshotRow fills colours from the device record's box and port, and they are replaced below
    // when the row's colours live elsewhere.
    RowSnapshot s = project_.snapshotRow(row);
    // The model takes the colours from the row's device record; the row's colours may live
    // elsewhere while the record is not filled yet.
    int box = 0, port = 0;
    if (colourHome(row, &box, &port)) {
        bool same = false;
        {
            const LightProject::DevicesRead d = project_.readDevices();
            same = d[row].Box == box && d[row].Device == port;
        }
        if (!same) {
            const LightProject::BoxRead colours = project_.readBox(box);
            for (size_t i = 0; i < s.blocks.size(); ++i)
                colours.copyBlock(port, int(i) + 1, s.blocks[i].rgb.data(), SNAPSHOT_LEDS);
        }
    }
    return s;
}

void TimelineEditor::set_undo_list() {
    project_.undo.push(takeSnapshot(currentRow_));
}

void TimelineEditor::restoreSnapshot(const RowSnapshot& s) {
    const int row = s.row;
    if (!validRow(row)) return;
    // Any open block on the current row is counted first, so the restore starts with nothing
    // pending.
    endBlockDrag(); // the row is laid down anew under the dragged blocks
    if (project_.edit_pending) {
        countPending(currentRow_);
        project_.edit_pending = false;
    }
    int box = 0, port = 0;
    const bool colours = colourHome(row, &box, &port);
    const int leds = ledCount(row) > 0 ? std::min(ledCount(row), SNAPSHOT_LEDS) : SNAPSHOT_LEDS;
    const int zoom = project_.zoom.load();
    const int from = std::max(1, s.zoom);
    int lastEnd = TIMELINE_ORIGIN_X;
    std::vector<size_t> kept; // the snapshot's blocks that are laid down again, in order
    kept.reserve(s.blocks.size());
    {
        LightProject::RowWrite w = project_.writeRow(row);
        const int n = w->block_id;
        const int top = w->b_x1[n] != 0 ? n : n - 1;
        for (int j = 1; j <= top; ++j) {
            w->b_x1[j] = w->b_x2[j] = 0;
            w->block_motion[j] = 0;
        }
        const int end = stripEnd(zoom);
        // Blocks are laid down again in order while block_id stays within MAX_BLOCK_ID.
        for (size_t i = 0; i < s.blocks.size() && int(kept.size()) + 1 < MAX_BLOCK_ID; ++i) {
            const SnapshotBlock& b = s.blocks[i];
            int start = b.start, stop = b.end;
            if (from != zoom) {
                // Taken at another zoom: positions and width in frames, shown at this zoom.
                start = (b.start - TIMELINE_ORIGIN_X) / from * zoom + TIMELINE_ORIGIN_X;
                stop = start + b.width * zoom;
            }
            // Blocks that are empty, run past the strip or overlap the previous kept block are
            // dropped.
            if (stop <= start || stop > end || start < lastEnd) continue;
            kept.push_back(i);
            const int id = int(kept.size());
            w->b_x1[id] = start;
            w->b_x2[id] = stop;
            w->block_motion[id] = b.motion ? 1 : 0;
            lastEnd = stop;
        }
        // Every kept block counts as committed, and no block is left open.
        w->block_id = int(kept.size()) + 1;
        if (colours) {
            LightProject::BoxWrite bw = project_.writeBox(box);
            // Slots from both the old and the new layout are cleared, so no stale colour stays
            // beyond the last kept block.
            for (int j = 1; j <= std::max(top, int(kept.size())); ++j)
                bw.clearBlock(port, j);
            for (size_t id = 1; id <= kept.size(); ++id) {
                const SnapshotBlock& b = s.blocks[kept[id - 1]];
                for (int k = 0; k < leds; ++k) {
                    const uint32_t c = b.rgb[size_t(k)];
                    if (c != 0) bw.setLed(port, int(id), k, rgbRed(c), rgbGreen(c), rgbBlue(c));
                }
            }
        }
    }
    const int count = int(kept.size());
    clearMarks(row);
    currentRow_ = row;
    // currentId_ points at the empty pending slot; the line moves to the end of the last restored
    // block, or to the origin when none was kept.
    currentId_ = count + 1;
    set_line_pos(lastEnd);
    emit send_fannum(row);
    emit chnage_bar(row);
    // The device on the canvas shows the last restored block, or black.
    for (int k = 0; k < leds; ++k) {
        const uint32_t c = count > 0 ? s.blocks[kept.back()].rgb[size_t(k)] : 0;
        emit send_rgb(rgbRed(c), rgbGreen(c), rgbBlue(c), k, row);
    }
    emit rowChanged(row);
}

bool TimelineEditor::undo() {
    RowSnapshot s;
    // Returns false when the undo store is empty.
    if (!project_.undo.takeLatest(&s)) return false;
    restoreSnapshot(s);
    return true;
}

void TimelineEditor::copyMarked(int row, uint8_t which, std::vector<ClipEntry>* out, int capacity) const {
    // out is always emptied first, so copying with nothing marked leaves it empty.
    out->clear();
    int box = 0, port = 0;
    const bool colours = colourHome(row, &box, &port);
    const int zoom = project_.zoom.load();
    const LightProject::RowRead r = project_.readRow(row);
    const int n = r->block_id;
    const int top = r->b_x1[n] != 0 ? n : n - 1;
    int ids[MAX_BLOCK_IDS];
    int marked = 0;
    // Marked ids are gathered in row order, the open block included.
    for (int j = 1; j <= top; ++j)
        if (mark(row, j) & which) ids[marked++] = j;
    if (marked > capacity) {
        qWarning() << "copy: only the first" << capacity << "of" << marked << "blocks are kept";
        marked = capacity;
    }
    for (int i = 0; i < marked; ++i) {
        const int j = ids[i];
        ClipEntry e;
        e.start = r->b_x1[j];
        e.end = r->b_x2[j];
        e.motion = r->block_motion[j];
        // Widths and gaps are stored in frames, so a paste at another zoom keeps their length in
        // time. At zoom 2, a block at O+10..O+30 followed by one at O+40 gives 10 frames and a gap
        // of 5.
        e.widthFrames = (e.end - e.start) / zoom;
        // The last entry measures its gap to the block that follows it, even an unmarked one.
        const int next = i + 1 < marked ? r->b_x1[ids[i + 1]] : (j + 1 < MAX_BLOCK_IDS ? r->b_x1[j + 1] : 0);
        e.gapFrames = next > e.end ? (next - e.end) / zoom : 0;
        if (colours) project_.readBox(box).copyBlock(port, j, e.rgb.data(), LED_SLOTS);
        out->push_back(e);
    }
}

bool TimelineEditor::pasteEntries(const std::vector<ClipEntry>& entries) {
    const int row = currentRow_;
    int box = 0, port = 0;
    const bool colours = colourHome(row, &box, &port);
    const int leds = ledCount(row) > 0 ? std::min(ledCount(row), LED_SLOTS) : LED_SLOTS;
    const int zoom = project_.zoom.load();
    bool ok = true;
    // Each entry is created at the red line and then committed right away, with no undo step per
    // block.
    quiet_ = true; // one repaint of the row at the end
    for (const ClipEntry& e : entries) {
        // The first block that does not fit stops the paste; the blocks laid down before it stay.
        const int id = createBlock(row, e.widthFrames * zoom, e.motion != 0, false);
        if (id == 0) {
            ok = false;
            break;
        }
        if (colours) {
            LightProject::BoxWrite bw = project_.writeBox(box);
            for (int k = 0; k < leds; ++k) {
                const uint32_t c = e.rgb[size_t(k)];
                if (c != 0) bw.setLed(port, id, k, rgbRed(c), rgbGreen(c), rgbBlue(c));
            }
        }
        // Each pasted block is committed and unmarked, so the next createBlock does not treat it
        // as open.
        countPending(row);
        markRef(row, id) = 0;
        int end = 0;
        {
            const LightProject::RowRead r = project_.readRow(row);
            end = r->b_x2[id];
        }
        // The line moves past the block and its stored gap, which keeps the original spacing
        // between blocks.
        set_line_pos(end + e.gapFrames * zoom);
    }
    quiet_ = false;
    currentId_ = project_.blockCount(row);
    emit rowChanged(row);
    return ok;
}

void TimelineEditor::copycolor_fun() {
    std::vector<ClipEntry> copied;
    // The copy goes into a local vector, so an empty selection leaves the clipboard as it was.
    copied.reserve(CLIPBOARD_CAPACITY);
    copyMarked(currentRow_, COPY, &copied, CLIPBOARD_CAPACITY);
    if (copied.empty()) return;
    clipboard_.swap(copied);
    copyRow_ = currentRow_;
    project_.edit_pending = true;
}

void TimelineEditor::recovery_fun() {
    // The recovery store is filled directly, and is emptied when nothing is marked COPY.
    copyMarked(currentRow_, COPY, &recovery_, RECOVERY_CAPACITY);
}

void TimelineEditor::paste_function() {
    setCtrlMode(false);
    // The clipboard wins unless undoHeld_ is set or the clipboard is empty; then the recovery
    // store is pasted.
    const bool fromClipboard = !clipboard_.empty() && !undoHeld_;
    const std::vector<ClipEntry>& source = fromClipboard ? clipboard_ : recovery_;
    if (source.empty()) return;
    // The undo step is taken before the commit and the paste, so one Ctrl+Z removes the whole
    // paste.
    set_undo_list(); // whichever store is pasted, Ctrl+Z takes it back
    commit(currentRow_);
    if (!pasteEntries(source)) qDebug() << "paste: the strip ends before every block is laid down";
}

void TimelineEditor::select_all_block() {
    const int row = currentRow_;
    const int n = project_.blockCount(row);
    // Ctrl mode is entered before the marks change, because setCtrlMode checks the open block
    // through its SELECTED mark.
    setCtrlMode(true); // first: it remembers the block open for painting, if any
    for (int j = 1; j < n; ++j)
        markRef(row, j) = SELECTED | COPY;
    ctrlRow_ = row;
    project_.edit_pending = true;
    emit marksChanged(row);
}

bool TimelineEditor::moveSelected(int x) {
    const int row = currentRow_;
    // moving_ keeps a move from starting while another is still running.
    if (moving_) return false;
    if (project_.edit_pending) {
        countPending(row); // keep the open block; its selection mark stays
        project_.edit_pending = false;
    }
    int first = 0, lastEnd = 0, target = x;
    {
        const LightProject::RowRead r = project_.readRow(row);
        for (int j = 1; j < r->block_id; ++j) {
            if (!(mark(row, j) & SELECTED)) {
                // A drop inside an unselected block lands at that block's end.
                if (r->b_x1[j] <= x && x < r->b_x2[j]) target = r->b_x2[j];
                continue;
            }
            if (first == 0) first = r->b_x1[j];
            lastEnd = r->b_x2[j];
        }
    }
    const int zoom = project_.zoom.load();
    // The check uses the span from the first selected start to the last selected end, gaps
    // included, laid from x.
    if (first == 0 || x < TIMELINE_ORIGIN_X || x + (lastEnd - first) > stripEnd(zoom)) return false;
    moving_ = true;
    const int savedLine = lineX_;
    // The moved blocks go through recovery_, which replaces its previous contents.
    RowSnapshot before = takeSnapshot(row);
    copyMarked(row, SELECTED, &recovery_, RECOVERY_CAPACITY);
    deleteSelected(row);
    set_line_pos(target);
    const bool ok = pasteEntries(recovery_);
    // On success the snapshot taken before the move becomes one undo step.
    if (!ok)
        restoreSnapshot(before); // nothing is lost when the blocks do not fit
    else
        project_.undo.push(std::move(before));
    setCtrlMode(false);
    // The red line goes back to where it stood before the move.
    set_line_pos(savedLine);
    moving_ = false;
    return ok;
}

// ---- playback --------------------------------------------------------------------------------------

void TimelineEditor::pushstart() {
    stopped_ = false;
    pushsave();
    qDebug() << "pushstart()" << hasContent_ << lineX_;
    bool anyBlock = false;
    for (int r = 0; r < MAX_ROWS && !anyBlock; ++r)
        anyBlock = project_.blockCount(r) > 1;
    // Play needs content, no play already running, and at least one row with a committed block.
    if (!hasContent_ || playing_ || !anyBlock) return;
    playing_ = true;
    // Without a playback object, playing_ is set but no clock or line timer runs.
    if (playback_) {
        playback_->startPlay(lineX_, project_.zoom.load());
        lineTimer_.start();
    }
}

void TimelineEditor::pushstop() {
    int at = lineX_;
    // stopped_ makes repeated stops harmless; each stop still snaps the line to the grid.
    if (!stopped_) {
        lineTimer_.stop();
        if (playback_ && playing_) at = playback_->stopPlay(); // where the clock stopped
        playing_ = false;
        stopped_ = true;
    }
    set_line_pos(snapToGrid(at, project_.zoom.load()));
}

// Runs on lineTimer_ and moves the line only when the clock's position has changed.
void TimelineEditor::followClock() {
    if (!playing_ || !playback_) return;
    const int x = playback_->playPosition();
    if (x != lineX_) set_line_pos(x);
}

void TimelineEditor::framemove(int x) {
    set_line_pos(x);
    emit send_frame(x);
}

void TimelineEditor::frame_timer() {
    // Advances by one grid step, 2*zoom pixels, which durationText reads as 0.04 s.
    const int x = lineX_ + 2 * project_.zoom.load();
    framemove(x);
    qDebug() << "timee" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

// ---- the effect templates' path -------------------------------------------------------------------

int TimelineEditor::templateBlock(int widthPx) {
    // A template block is made without a repaint or an undo step; templateShown repaints once the
    // template is done.
    quiet_ = true;
    const int id = createBlock(currentRow_, widthPx, false, false);
    quiet_ = false;
    return id;
}

void TimelineEditor::templateCommit(int id) {
    const int row = currentRow_;
    if (!validRow(row) || id < 1 || id >= MAX_BLOCK_IDS) return;
    countPending(row);
    // The block is committed and marked COPY only, not selected, so openBlock no longer reports it
    // as open.
    markRef(row, id) = COPY;
    project_.edit_pending = false;
    int end = 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        end = r->b_x2[id];
    }
    // The line moves to the block's end, so the next template block follows it.
    set_line_pos(end);
}

void TimelineEditor::templateShown(int row) {
    if (!validRow(row)) return;
    emit rowChanged(row);
    emit marksChanged(row);
}

} // namespace lw
