#pragma once
// The editor's keyboard commands on the timeline: the red line, the current row, copy,
// paste, undo, delete, select all and play. The main window forwards its key events here
// and carries out the two outcomes that need it (closing, playing). GUI thread only.
#include <Qt>

namespace lw {

class LightProject;
class TimelineEditor;

class EditorKeys {
public:
    enum class Outcome { None, RequestClose, TogglePlay };

    EditorKeys(TimelineEditor& editor, LightProject& project);

    // playing: the show is running (then only Space acts).
    Outcome keyPress(int key, Qt::KeyboardModifiers modifiers, bool playing);
    void keyRelease(int key, Qt::KeyboardModifiers modifiers);
    // The window lost the keyboard: a key let go elsewhere never reaches keyRelease, so
    // every held key counts as released.
    void focusLost();

    // 0: previous block edge, 1: next block edge, 2: two frames left, 3: two frames right.
    void move_line(int direction);
    // 1: previous row, 0: next row.
    void move_mark(int direction);
    void delete_function();

    bool undoInProgress() const { return undoInProgress_; }
    bool ctrlHeld() const { return ctrlHeld_; }

private:
    bool anyRowHasBlock() const;
    TimelineEditor& editor_;
    LightProject& project_;
    bool undoInProgress_ = false;
    bool ctrlHeld_ = false;
};

} // namespace lw
