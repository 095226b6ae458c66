#pragma once
// A song decoded into our own buffer: 48 kHz, two channels, signed 16 bits, interleaved.
// Only the show's 60 seconds are kept; a longer song is cut there and says so.
//
// decodeSong treats the file as hostile: it is read through the "file" protocol alone (a
// playlist or a URL inside it opens nothing), only the demuxers of the audio kinds the
// editor offers are tried (mp3, ogg, flac, wav, m4a), a file with a moving picture is
// refused, every stream value is range-checked before it is used, and the whole decode
// ends after SONG_DECODE_TIME_LIMIT_MS or when cancelled. Any thread; nothing is shared.
#include "core/lightproject.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lw {

constexpr int SONG_RATE = 48000;
constexpr int SONG_CHANNELS = 2;
constexpr int SONG_MAX_MS = MAX_FRAMES * FRAME_MS; // the show's 60 s
constexpr qint64 SONG_MAX_SAMPLES = qint64(SONG_MAX_MS) * SONG_RATE / 1000; // per channel
constexpr int SONG_DECODE_TIME_LIMIT_MS = 60000;

// The file kinds offered by the "Music" dialog, and the demuxers that may read them.
extern const char* const SONG_FILE_PATTERNS; // "*.mp3 *.ogg *.flac *.wav *.m4a"

struct Song {
    QString path;             // absolute
    std::vector<int16_t> pcm; // frames × SONG_CHANNELS
    qint64 sourceMs = 0;      // the length the file gives (or what was decoded, when it gives none)
    bool cut = false;         // longer than the show: only the first 60 s are kept
    bool endsEarly = false;   // the file says it is longer than what could be decoded
    qint64 frames() const { return qint64(pcm.size()) / SONG_CHANNELS; }
    qint64 lengthMs() const { return frames() * 1000 / SONG_RATE; }
};
using SongPtr = std::shared_ptr<const Song>;

struct SongDecodeControl {
    const std::atomic<bool>* cancel = nullptr;  // set by another thread to stop the decode
    std::function<void(int percent)> progress; // 0..100, called on the decoding thread
    int timeLimitMs = SONG_DECODE_TIME_LIMIT_MS;
};

// Decodes path. Returns the song, or nullptr with *error saying why in words for the user
// (the file is not audio, is damaged, decodes to nothing, was cancelled, the decoder is
// missing ...).
//
// The decoder itself, with the media libraries it needs, is a module of its own
// (SONG_DECODER_FILE), loaded on the first decode, so that the program starts, and stays,
// without those libraries until a song is loaded. It is looked for in the "audio" folder
// beside the executable (a build folder; the tests' and benchmarks' ../bin/audio), then in the
// program's own library folder once installed, and loaded only if nobody but its owner (the
// user or root) can change it. A module that cannot be loaded is said once in the log, and
// every decode then fails with a message saying so.
SongPtr decodeSong(const QString& path, const SongDecodeControl& control, QString* error);

// The module's entry: extern "C" SongDecodeFn lw_song_decoder(), giving its decoder.
using SongDecodeFn = SongPtr (*)(const QString& path, const SongDecodeControl& control, QString* error);
constexpr const char* SONG_DECODER_FILE = "lwsongdecoder.so";
constexpr const char* SONG_DECODER_ENTRY = "lw_song_decoder";

} // namespace lw
