/*
 * Turns timeline key presses into TimelineEditor calls, reads row data from LightProject, and
 * returns the two outcomes the caller carries out itself. Two flags persist between events:
 * undoInProgress_ stops a held Ctrl+Z from undoing again until Z is released, and ctrlHeld_
 * follows the Control key. Most commands call pushsave before moving the red line. While playing,
 * every key except Space is ignored.
 */
#include "app/editorkeys.h"

#include "core/lightproject.h"
#include "timeline/timelineeditor.h"

#include <QDebug>

#include <algorithm>
#include <climits>

namespace lw {

EditorKeys::EditorKeys(TimelineEditor& editor, LightProject& project) : editor_(editor), project_(project) {}

bool EditorKeys::anyRowHasBlock() const {
    // block_id is one past the last block index, so 1 means an empty row. The clamp keeps a bad
    // device count from reading past MAX_ROWS.
    const int rows = std::clamp(project_.deviceCount.load(), 0, MAX_ROWS);
    for (int r = 0; r < rows; ++r)
        if (project_.readRow(r)->block_id != 1) return true;
    return false;
}

EditorKeys::Outcome EditorKeys::keyPress(int key, Qt::KeyboardModifiers modifiers, bool playing) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // This check comes before Escape, so Escape does nothing while playing.
    if (playing && key != Qt::Key_Space) return Outcome::None;

    if (key == Qt::Key_Escape || (alt && key == Qt::Key_F4)) return Outcome::RequestClose;
    // The Shift branches must come before the plain arrow branches, which do not test for Shift.
    if (shift && key == Qt::Key_Right) {
        move_line(1);
    } else if (shift && key == Qt::Key_Left) {
        move_line(0);
    } else if (ctrl && key == Qt::Key_C) {
        editor_.copycolor_fun();
    } else if (ctrl && key == Qt::Key_V) {
        editor_.setCtrlMode(false);
        editor_.paste_function(); // takes the undo step and commits the row itself
    } else if (ctrl && key == Qt::Key_A) {
        editor_.select_all_block();
    } else if (ctrl && key == Qt::Key_Z) {
        // Auto-repeat sends repeated presses, but only the first one undoes; keyRelease on Z
        // clears the flag.
        if (!undoInProgress_) {
            undoInProgress_ = true;
            editor_.setUndoHeld(true); // Ctrl+V meanwhile pastes the recovery store
            editor_.undo();
        }
    } else if (key == Qt::Key_Right) {
        move_line(3);
    } else if (key == Qt::Key_Left) {
        move_line(2);
    } else if (key == Qt::Key_Up) {
        move_mark(1);
    } else if (key == Qt::Key_Down) {
        move_mark(0);
    } else if (key == Qt::Key_Control) {
        editor_.setCtrlMode(true);
        ctrlHeld_ = true;
    } else if (key == Qt::Key_Delete) {
        const int row = editor_.currentRow();
        // b_x1[1] != 0 means the row has a first block. Delete acts only when an edit is pending
        // and no block is being dragged.
        const bool hasFirst = row >= 0 && row < MAX_ROWS && project_.readRow(row)->b_x1[1] != 0;
        if (hasFirst && project_.edit_pending && !editor_.blockDrag()) delete_function();
    } else if (key == Qt::Key_Home) {
        editor_.pushsave();
        editor_.set_line_pos(TIMELINE_ORIGIN_X);
    } else if (key == Qt::Key_End) {
        const int row = editor_.currentRow();
        if (row < 0 || row >= MAX_ROWS) return Outcome::None;
        int end = 0;
        {
            const LightProject::RowRead r = project_.readRow(row);
            // With block_id 3 (blocks 1 and 2) this is b_x2[2], the right edge of the last block.
            // The read is scoped so it ends before the editor is called.
            if (r->block_id > 1) end = r->b_x2[r->block_id - 1];
        }
        if (end > 0) {
            editor_.pushsave();
            editor_.set_line_pos(end);
        }
    } else if (key == Qt::Key_Space) {
        editor_.pushsave();
        // Play toggles only if something is running or there is something to play; an empty
        // project leaves it alone.
        if (playing || anyRowHasBlock() || project_.edit_pending) return Outcome::TogglePlay;
    }
    return Outcome::None;
}

void EditorKeys::keyRelease(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Control) ctrlHeld_ = false;
    // Releasing C with Ctrl still down turns the editor's ctrl mode back on.
    if (key == Qt::Key_C && (modifiers & Qt::ControlModifier)) editor_.setCtrlMode(true);
    if (key == Qt::Key_Z) {
        undoInProgress_ = false;
        editor_.setUndoHeld(false);
    }
}

// Clears only the held-key flags. The editor's ctrl mode is left as it is.
void EditorKeys::focusLost() {
    undoInProgress_ = false;
    editor_.setUndoHeld(false);
    ctrlHeld_ = false;
}

void EditorKeys::move_line(int direction) {
    editor_.pushsave();
    const int zoom = project_.zoom.load();
    const int x = editor_.lineX();
    switch (direction) {
    case 0:
    case 1: {
        // The nearest committed block edge strictly left (0) or right (1) of the line.
        const int row = editor_.currentRow();
        if (row < 0 || row >= MAX_ROWS) return;
        int best = direction == 1 ? INT_MAX : INT_MIN;
        {
            const LightProject::RowRead r = project_.readRow(row);
            for (int j = 1; j < r->block_id; ++j)
                for (int edge : {r->b_x1[j], r->b_x2[j]}) {
                    if (direction == 1 && edge > x) best = std::min(best, edge);
                    if (direction == 0 && edge < x) best = std::max(best, edge);
                }
        }
        if (best != INT_MAX && best != INT_MIN) editor_.set_line_pos(best);
        break;
    }
    case 2:
        // A step is 2 × zoom pixels. Left moves only while the line is past the origin; right
        // moves only while it is before MAX_FRAMES × zoom + 25.
        if (x > TIMELINE_ORIGIN_X) editor_.placeLineByKey(x - 2 * zoom);
        break;
    case 3:
        if (x < MAX_FRAMES * zoom + 25) editor_.placeLineByKey(x + 2 * zoom);
        break;
    default:
        break;
    }
}

void EditorKeys::move_mark(int direction) {
    editor_.pushsave();
    const int row = editor_.currentRow();
    const int rows = project_.deviceCount.load();
    int next = row;
    if (direction == 1 && row > 0) next = row - 1;
    // For example, with 4 rows, Down on row 3 stays put and so returns before announcing anything.
    // A currentRow of -1 moves down to row 0.
    if (direction == 0 && row < rows - 1) next = row + 1;
    if (next == row) return;
    editor_.receive_fan_Num(next); // announces chnage_bar
    emit editor_.send_fannum(next);
}

void EditorKeys::delete_function() {
    const int row = editor_.currentRow();
    if (editor_.ctrlMode()) {
        // In ctrl mode the current selection is deleted. Otherwise the block under the cursor is
        // first selected with edit_block, after an undo step, and then deleted.
        editor_.delete_block();
    } else if (editor_.currentId() >= 1) {
        editor_.pushsave();
        editor_.edit_block(editor_.currentId(), row);
        editor_.delete_block();
    }
    editor_.setCtrlMode(false);
    if (!editor_.blockDrag() && row >= 0 && row < MAX_ROWS) {
        // Afterwards the line goes to the right edge of the row's last remaining block, or to the
        // origin when the row is empty.
        int end = TIMELINE_ORIGIN_X;
        {
            const LightProject::RowRead r = project_.readRow(row);
            if (r->block_id > 1) end = r->b_x2[r->block_id - 1];
        }
        editor_.set_line_pos(end);
    }
}

} // namespace lw
