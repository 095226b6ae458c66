#include "core/previewbuffer.h"

#include <algorithm>

namespace lw {

void PreviewBuffer::publish(int row, const uint32_t* rgb, int count) {
    if (row < 0 || row >= MAX_ROWS || count <= 0) return;
    count = std::min(count, MAX_LEDS);
    {
        Row& r = rows_[row];
        std::lock_guard<std::mutex> lock(r.mutex);
        for (int i = 0; i < count; ++i)
            r.rgb[i] = rgb[i] & 0xFFFFFFu;
        r.count = std::max(r.count, count);
        r.dirty = true;
    }
    if (!pending_.exchange(true, std::memory_order_acq_rel) && notify_) {
        notifications_.fetch_add(1, std::memory_order_relaxed);
        notify_();
    }
}

bool PreviewBuffer::take(int row, uint32_t* out, int* count) {
    if (row < 0 || row >= MAX_ROWS) return false;
    Row& r = rows_[row];
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.dirty) return false;
    std::copy(r.rgb, r.rgb + r.count, out);
    *count = r.count;
    r.dirty = false;
    return true;
}

} // namespace lw
