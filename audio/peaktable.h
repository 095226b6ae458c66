#pragma once
// The song's peaks, made once per song, so that the waveform strip paints a pixel column
// from one byte. A pixel of the timeline at zoom z (1, 2, 4 or 8) covers 20/z ms of the song:
// level(z) holds one peak per such column, the loudest sample of either channel in it,
// scaled to 0..255. The finest level (zoom 8, 2.5 ms) is made from the samples; each
// coarser one from the level below it. Never changed once made; any thread may read it.
#include "audio/songdecoder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lw {

class PeakTable {
public:
    static constexpr int LEVELS = 4; // zoom 1, 2, 4, 8
    static constexpr int FINEST_ZOOM = 8;
    static constexpr int FINEST_SAMPLES = SONG_RATE * FRAME_MS / 1000 / FINEST_ZOOM; // 120 per column

    explicit PeakTable(const Song& song);

    // The peaks at a zoom (1, 2, 4 or 8; others take the nearest level below, at least 1).
    const std::vector<uint8_t>& level(int zoom) const { return levels_[size_t(levelIndex(zoom))]; }
    // The peak under timeline x at a zoom; 0 outside the song.
    uint8_t at(int x, int zoom) const {
        const std::vector<uint8_t>& l = level(zoom);
        const int i = x - TIMELINE_ORIGIN_X;
        return i >= 0 && i < int(l.size()) ? l[size_t(i)] : 0;
    }

    static int levelIndex(int zoom);

private:
    std::array<std::vector<uint8_t>, LEVELS> levels_; // [0] zoom 1 ... [3] zoom 8
};
using PeakTablePtr = std::shared_ptr<const PeakTable>;

} // namespace lw
