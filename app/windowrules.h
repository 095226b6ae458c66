#pragma once
// The main window's decisions that need no widget: edge-drag sizes, the block-length
// selector, and the quit / return flow around the save question. GUI thread only.

namespace lw {

constexpr int WINDOW_START_WIDTH = 1200;
constexpr int WINDOW_START_HEIGHT = 800;
constexpr int WINDOW_MIN_WIDTH = 1000;
constexpr int WINDOW_MIN_HEIGHT = 700;

// A right-edge drag to x is accepted when it grows the window or shrinks it to at least
// 1001; otherwise the last accepted width stays. Likewise the bottom edge with 701.
int acceptWidth(int requested, int lastWidth);
int acceptHeight(int requested, int lastHeight);

// The block-length selector: entries 0..5 give block_unit 1, 5, 10, 15, 20, 25; anything
// else 0.
int blockUnitForIndex(int index);
constexpr int BLOCK_TIME_START_INDEX = 5;

// Quitting and returning to the configuration page.
class QuitFlow {
public:
    enum class Action { None, ShowQuestion, Close, Save, ReturnToSetup, HideQuestion };

    // Close button, Esc, Alt+F4, the system's close message.
    Action requestClose(bool savedOnce);
    // The "Return" button.
    Action requestReturn();
    // The save question's (or the lost-controller notice's) answer: 1 save, 2 don't, 3 cancel.
    Action answer(int code);
    // A save finished: ok = it was written. A failed save closes nothing and returns nowhere.
    Action saveEnded(bool ok);
    // The file dialog of a save was cancelled: nothing closes later by surprise.
    void saveCancelled();

    bool exitRequested() const { return exitRequested_; }
    bool returnPending() const { return returnPending_; }
    bool returnUsed() const { return returnUsed_; }
    void clearReturnUsed() { returnUsed_ = false; }

private:
    bool exitRequested_ = false;
    bool returnPending_ = false;
    bool returnUsed_ = false;
    bool saveRunning_ = false;
};

} // namespace lw
