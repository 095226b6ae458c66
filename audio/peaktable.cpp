/*
 * Builds the waveform peak levels. The finest level comes from the interleaved samples, in blocks
 * of FINEST_SAMPLES frames. Each coarser level takes the pairwise maximum of the level just finer,
 * and levelIndex maps a zoom to its level.
 */
#include "audio/peaktable.h"

#include <algorithm>
#include <cstdlib>

namespace lw {

int PeakTable::levelIndex(int zoom) {
    if (zoom >= 8) return 3;
    if (zoom >= 4) return 2;
    if (zoom >= 2) return 1;
    return 0;
}

PeakTable::PeakTable(const Song& song) {
    const qint64 frames = song.frames();
    const int16_t* pcm = song.pcm.data();
    std::vector<uint8_t>& finest = levels_[LEVELS - 1];
    // Rounds up so that a last, partial column is kept: 250 frames give 3 columns.
    finest.resize(size_t((frames + FINEST_SAMPLES - 1) / FINEST_SAMPLES));
    for (size_t c = 0; c < finest.size(); ++c) {
        const qint64 begin = qint64(c) * FINEST_SAMPLES * SONG_CHANNELS;
        const qint64 end = std::min<qint64>(begin + FINEST_SAMPLES * SONG_CHANNELS, frames * SONG_CHANNELS);
        int loudest = 0;
        for (qint64 i = begin; i < end; ++i)
            loudest = std::max(loudest, std::abs(int(pcm[i])));
        // Scales an absolute value of 0..32768 to 0..255 with rounding. For example, 32767 gives
        // 255 and 64 gives 0.
        finest[c] = uint8_t(std::min(255, (loudest * 255 + 16383) / 32768));
    }
    for (int l = LEVELS - 2; l >= 0; --l) {
        const std::vector<uint8_t>& finer = levels_[size_t(l + 1)];
        std::vector<uint8_t>& coarse = levels_[size_t(l)];
        coarse.resize((finer.size() + 1) / 2);
        for (size_t c = 0; c < coarse.size(); ++c)
            coarse[c] = std::max(finer[2 * c], 2 * c + 1 < finer.size() ? finer[2 * c + 1] : uint8_t(0));
    }
}

} // namespace lw
