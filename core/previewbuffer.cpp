/*
 * Paces the GUI's drains and holds the newest colours of each row between sender threads and the
 * GUI. publish copies under the row's own mutex, then sets pending_. Only the caller that turns
 * pending_ from false to true calls notify_, until drained() clears it.
 */
#include "core/previewbuffer.h"

#include <algorithm>
#include <cmath>

namespace lw {

int previewDrainDelayMs(qint64 sinceLastDrainMs, double refreshHz) {
    if (sinceLastDrainMs < 0) return 0;
    // A rate below 1 Hz or above 1000 Hz is not a display's: taken as the usual 60 Hz.
    const double hz = refreshHz >= 1.0 && refreshHz <= 1000.0 ? refreshHz : 60.0;
    // At 60 Hz this is ceil(16.67) = 17 ms, under FRAME_MS (20), so the interval is 20; a drain 8
    // ms ago waits 12 ms.
    const qint64 refreshMs = qint64(std::ceil(1000.0 / hz));
    const qint64 interval = std::max<qint64>(refreshMs, FRAME_MS);
    return int(std::max<qint64>(0, interval - sinceLastDrainMs));
}

void PreviewBuffer::publish(int row, const uint32_t* rgb, int count) {
    if (row < 0 || row >= MAX_ROWS || count <= 0) return;
    count = std::min(count, MAX_LEDS);
    {
        Row& r = rows_[row];
        std::lock_guard<std::mutex> lock(r.mutex);
        for (int i = 0; i < count; ++i)
            r.rgb[i] = rgb[i] & 0xFFFFFFu;
        // The largest count seen is kept, so after a shorter publish the older LEDs past it are
        // still copied out.
        r.count = std::max(r.count, count);
        r.dirty = true;
    }
    publishes_.fetch_add(1, std::memory_order_relaxed);
    if (!pending_.exchange(true, std::memory_order_acq_rel) && notify_) {
        notifications_.fetch_add(1, std::memory_order_relaxed);
        notify_();
    }
}

bool PreviewBuffer::take(int row, uint32_t* out, int* count) {
    if (row < 0 || row >= MAX_ROWS) return false;
    Row& r = rows_[row];
    std::lock_guard<std::mutex> lock(r.mutex);
    // Nothing new: out and count are left untouched.
    if (!r.dirty) return false;
    std::copy(r.rgb, r.rgb + r.count, out);
    *count = r.count;
    r.dirty = false;
    return true;
}

} // namespace lw
