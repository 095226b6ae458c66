#pragma once
// The live preview between the senders and the canvas: after each frame a sender publishes
// the newest colours of the port's row here, and the GUI takes the rows that changed when
// it next draws. However many LEDs and frames come, the GUI is notified at most once until
// it has drained the buffer, and each row it takes holds only the newest colours.
//
// Threads: publish() from any sender thread; take(), drained() and setNotify() on the GUI
// thread. Each row's colours are guarded by the row's own mutex, held only to copy them in
// or out; the notification runs on the publishing thread and must only post (for example a
// queued call). setNotify() is called before any frame is sent. The GUI drains after a
// notification, paced by previewDrainDelayMs().
#include "core/lightproject.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace lw {

// How long the GUI waits, after a notification, before it drains the buffer: drains come
// at most once per refresh of the display (refreshHz; 60 when the screen does not say) and
// at most once per frame of the show, since nothing new to show comes faster; each counted
// from the last drain (sinceLastDrainMs, negative before the first, which comes at once).
int previewDrainDelayMs(qint64 sinceLastDrainMs, double refreshHz);

// Takes the packed colours of LEDs 0..n-1 into `shown` (one struct of int r, g, b per LED),
// calling changed(i) for each LED whose colour changed; returns whether one did.
template <class Rgb, class Changed>
bool takePreviewColours(Rgb* shown, const uint32_t* rgb, int n, Changed changed) {
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const int r = rgbRed(rgb[i]), g = rgbGreen(rgb[i]), b = rgbBlue(rgb[i]);
        Rgb& s = shown[i];
        if (s.r == r && s.g == g && s.b == b) continue;
        s.r = r;
        s.g = g;
        s.b = b;
        changed(i);
        any = true;
    }
    return any;
}

class PreviewBuffer {
public:
    // The newest colours of LEDs 0..count-1 of a row (packed; bits above the colour are
    // ignored). Notifies when no notification is waiting.
    void publish(int row, const uint32_t* rgb, int count);
    // Copies out a row published since it was last taken; false when it was not.
    bool take(int row, uint32_t* out, int* count);
    // The GUI is about to take the rows: later publishes notify again.
    void drained() { pending_.store(false, std::memory_order_release); }
    void setNotify(std::function<void()> notify) { notify_ = std::move(notify); }
    long notifications() const { return notifications_.load(std::memory_order_relaxed); }
    long publishes() const { return publishes_.load(std::memory_order_relaxed); }

private:
    struct Row {
        std::mutex mutex;
        uint32_t rgb[MAX_LEDS] = {};
        int count = 0;
        bool dirty = false;
    };
    Row rows_[MAX_ROWS];
    std::atomic<bool> pending_{false};
    std::atomic<long> notifications_{0};
    std::atomic<long> publishes_{0};
    std::function<void()> notify_;
};

} // namespace lw
