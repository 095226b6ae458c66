/*
 * Holds the main window's widget-free rules: whether an edge drag is accepted, the block-length
 * lookup, and QuitFlow. QuitFlow turns close and return requests, the save question's answer and a
 * save's outcome into an Action for the window to carry out. Its flags keep a pending close or
 * return alive across a save, and saveEnded or saveCancelled clears them afterwards.
 */
#include "app/windowrules.h"

namespace lw {

int acceptWidth(int requested, int lastWidth) {
    // For example, with a last width of 1100, a drag to 1050 is accepted because it is at least
    // 1001, a drag to 1000 is refused so 1100 stays, and 1200 grows the window and is accepted.
    return (requested > lastWidth || requested >= WINDOW_MIN_WIDTH + 1) ? requested : lastWidth;
}

int acceptHeight(int requested, int lastHeight) {
    return (requested > lastHeight || requested >= WINDOW_MIN_HEIGHT + 1) ? requested : lastHeight;
}

int blockUnitForIndex(int index) {
    static const int units[] = {1, 5, 10, 15, 20, 25};
    return index >= 0 && index < 6 ? units[index] : 0;
}

QuitFlow::Action QuitFlow::requestClose(bool savedOnce) {
    exitRequested_ = true;
    // A window saved once closes at once. Otherwise exitRequested_ stays set, so saveEnded closes
    // the window after a save.
    return savedOnce ? Action::Close : Action::ShowQuestion;
}

QuitFlow::Action QuitFlow::requestReturn() {
    returnPending_ = true;
    returnUsed_ = true;
    return Action::ShowQuestion;
}

QuitFlow::Action QuitFlow::answer(int code) {
    switch (code) {
    case 1:
        saveRunning_ = true;
        return Action::Save;
    case 2:
        // A pending return, set only by requestReturn, takes precedence over closing.
        if (returnPending_) {
            returnPending_ = false;
            return Action::ReturnToSetup;
        }
        return Action::Close;
    case 3:
        // Cancel drops both the pending close and the pending return.
        returnPending_ = false;
        exitRequested_ = false;
        return Action::HideQuestion;
    default:
        return Action::None;
    }
}

QuitFlow::Action QuitFlow::saveEnded(bool ok) {
    saveRunning_ = false;
    if (!ok) {
        // The user was told why; the window and the show stay as they are.
        exitRequested_ = false;
        returnPending_ = false;
        return Action::None;
    }
    // When both a close and a return are pending, the close wins.
    if (exitRequested_) {
        exitRequested_ = false;
        return Action::Close;
    }
    if (returnPending_) {
        returnPending_ = false;
        return Action::ReturnToSetup;
    }
    return Action::None;
}

void QuitFlow::saveCancelled() {
    saveRunning_ = false;
    exitRequested_ = false;
    returnPending_ = false;
}

} // namespace lw
