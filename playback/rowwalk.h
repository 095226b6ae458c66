#pragma once
// The per-row decision of the playback engine: for a play-line position x, walk the row's
// block ids 1..n (n = block_id, so a pending block plays too) and say, through out(id, on,
// motion), which on- and off-signals the row gets, updating the row's send state.
//
// walkRowReference is the walk as stated, one step per id. walkRow gives the same signals
// in the same order and leaves the same state, without visiting every id when it need not:
// between the ids where something can happen only the keep-alive count moves, and that is
// counted in one go. It relies on the row's blocks being in order and not overlapping (the
// editor keeps them so); rows it cannot reason about (a pending block, no first block, the
// line before the first block) take the reference walk.
//
// Both run on the playback thread under the row's read lock and allocate nothing.
#include "core/lightproject.h"

#include <algorithm>

namespace lw {

struct RowSendState {
    bool sent = true;     // the last signal was an on-signal, or an off-signal is due again
    bool inBlock = false; // the row has been inside a block at least once
    int idle = 0;         // steps counted while sent is false
};

constexpr int KEEP_ALIVE_STEPS = 50; // steps between repeated off-signals

// ownId: the row's family names the current id in its off-signals (memory modules and the
// keyboard) where the others name the last block.
template <typename Emit>
void walkRowReference(const RowBlocks& row, int x, bool ownId, RowSendState& st, Emit&& out) {
    const int n = std::min(row.block_id, MAX_BLOCK_ID);
    if (n < 1) return;
    const int32_t* x1 = row.b_x1;
    const int32_t* x2 = row.b_x2;
    const int last = n - 1;
    const int firstStart = x1[1];
    const int lastEnd = x2[last];
    for (int j = 1; j <= n; ++j) {
        // 1. keep-alive: an off-signal is due again after KEEP_ALIVE_STEPS steps
        if (!st.sent && ++st.idle >= KEEP_ALIVE_STEPS) {
            st.sent = true;
            st.idle = 0;
        }
        const int nextStart = j < MAX_BLOCK_ID ? x1[j + 1] : 0;
        if (x < firstStart && st.sent) { // 2. before the first block
            out(j, 0, 0);
            st.sent = false;
        } else if (x1[j] <= x && x < x2[j]) { // 3. inside block j
            st.inBlock = true;
            st.sent = true;
            out(j, 1, int(row.block_motion[j]));
        } else if (x >= x2[j] && x < nextStart && st.sent) { // 4. in the gap after block j
            out(j, 0, 0);
            st.sent = false;
        } else if (x > lastEnd && st.inBlock && st.sent) { // 5. past the last block
            out(ownId ? j : last, 0, 0);
            st.sent = false;
        }
        // 6. a row without a first block
        if (firstStart == 0) out(ownId ? j : n - 1, 0, 0);
    }
}

namespace detail {
// `steps` steps in which nothing but the keep-alive count can change.
inline void keepAlive(RowSendState& st, int steps) {
    if (st.sent || steps <= 0) return;
    if (st.idle + steps >= KEEP_ALIVE_STEPS) {
        st.sent = true;
        st.idle = 0;
    } else {
        st.idle += steps;
    }
}
} // namespace detail

template <typename Emit>
void walkRow(const RowBlocks& row, int x, bool ownId, RowSendState& st, Emit&& out) {
    const int n = std::min(row.block_id, MAX_BLOCK_ID);
    if (n < 1) return;
    const int32_t* x1 = row.b_x1;
    const int32_t* x2 = row.b_x2;
    const int last = n - 1;
    const int firstStart = x1[1];
    const int lastEnd = x2[last];
    if (n < 2 || firstStart == 0 || x < firstStart || x1[n] != 0 || x2[n] != 0 || n >= MAX_BLOCK_ID) {
        walkRowReference(row, x, ownId, st, out);
        return;
    }
    if (x <= lastEnd) {
        // Only the block holding x, or the block whose gap holds it, can signal: the
        // last id j with x1[j] <= x.
        const int j = int(std::upper_bound(x1 + 1, x1 + last + 1, x) - x1) - 1;
        detail::keepAlive(st, j - 1);
        if (!st.sent && ++st.idle >= KEEP_ALIVE_STEPS) {
            st.sent = true;
            st.idle = 0;
        }
        if (x < x2[j]) {
            st.inBlock = true;
            st.sent = true;
            out(j, 1, int(row.block_motion[j]));
        } else if (x < x1[j + 1] && st.sent) {
            out(j, 0, 0);
            st.sent = false;
        }
        detail::keepAlive(st, n - j);
        return;
    }
    // Past the last block: an off-signal at every step where one is due.
    if (!st.inBlock) {
        detail::keepAlive(st, n);
        return;
    }
    for (int j = 1; j <= n; ++j) {
        if (!st.sent) {
            const int flipAt = j + (KEEP_ALIVE_STEPS - st.idle) - 1; // the step whose count reaches the limit
            if (flipAt > n) {
                st.idle += n - j + 1;
                return;
            }
            j = flipAt;
            st.sent = true;
            st.idle = 0;
        }
        out(ownId ? j : last, 0, 0);
        st.sent = false;
    }
}

} // namespace lw
