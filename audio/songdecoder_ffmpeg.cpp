// The song decoder proper, on FFmpeg's libraries: built as a module of its own
// (SONG_DECODER_FILE), which the program loads on its first decode.
#include "audio/songdecoder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace lw {

namespace {

// The demuxers that may read a song: those of the kinds the dialog offers. Anything else
// that probing finds (playlists, images, subtitles, raw streams ...) is refused.
const char* const SONG_DEMUXERS = "mp3,ogg,flac,wav,mov,mp4,m4a";
// Bounds for a usable source, checked against the stream's parameters and again against every
// decoded frame; anything outside them counts as damage.
constexpr int MAX_SOURCE_RATE = 768000;
constexpr int MAX_SOURCE_CHANNELS = 32;
// Packets read without a decoded sample before the file counts as undecodable.
constexpr int MAX_FRUITLESS_PACKETS = 20000;

// Translations are looked up under the "SongDecoder" context, since this function belongs to no
// QObject.
QString tr(const char* text) {
    return QCoreApplication::translate("SongDecoder", text);
}

// Turns an FFmpeg error code into text for the messages; the zeroed buffer is sized to FFmpeg's
// own maximum error string.
QString averror(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// State shared by the decode and FFmpeg's interrupt callback; timedOut lets stopped() tell a
// timeout apart from a cancel once FFmpeg has given up.
struct Interrupt {
    const std::atomic<bool>* cancel = nullptr;
    QElapsedTimer timer;
    int limitMs = 0;
    bool timedOut = false;
};

// FFmpeg polls this during blocking reads and aborts the operation when it returns 1. A cancel is
// checked first, so it wins over the time limit; with limitMs 30000, a call at 30001 ms sets
// timedOut and aborts.
int interruptCallback(void* opaque) {
    auto* i = static_cast<Interrupt*>(opaque);
    if (i->cancel && i->cancel->load(std::memory_order_relaxed)) return 1;
    if (i->timer.elapsed() > i->limitMs) {
        i->timedOut = true;
        return 1;
    }
    return 0;
}

// Frees what the decode made, whatever way it ends.
struct Resources {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVDictionary* options = nullptr;
    // Each free function takes the member's address, accepts a null member and nulls it, so a
    // decode that fails partway frees exactly what it made.
    ~Resources() {
        av_dict_free(&options);
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Opens the file with FFmpeg restricted to local files and the song demuxers, refuses videos,
// decodes the best audio stream and resamples it to interleaved stereo 16-bit at SONG_RATE,
// keeping at most SONG_MAX_SAMPLES frames. Returns null with *error set on failure.
SongPtr decodeWithFfmpeg(const QString& path, const SongDecodeControl& control, QString* error) {
    // Every failure path is "return fail(...)": the message goes to *error when asked for and to
    // the log, and a null song is returned.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        qWarning().noquote() << "decodeSong:" << path << "-" << why;
        return SongPtr();
    };
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (path.isEmpty() || !info.exists()) return fail(tr("The song %1 does not exist.").arg(path));
    if (!info.isFile()) return fail(tr("%1 is not a file.").arg(path));
    if (info.size() == 0) return fail(tr("%1 is empty.").arg(name));

    // The timer starts before the open so the time limit covers opening and probing as well as
    // decoding.
    Interrupt interrupt;
    interrupt.cancel = control.cancel;
    interrupt.limitMs = control.timeLimitMs;
    interrupt.timer.start();
    // After an FFmpeg error this tells whether it came from a cancel or the time limit rather than
    // from the file; empty means neither.
    auto stopped = [&]() -> QString {
        if (control.cancel && control.cancel->load()) return tr("Loading %1 was cancelled.").arg(name);
        if (interrupt.timedOut) return tr("%1 took too long to decode; it is not loaded.").arg(name);
        return QString();
    };

    Resources r;
    r.format = avformat_alloc_context();
    if (!r.format) return fail(tr("Out of memory while opening %1.").arg(name));
    // Set before avformat_open_input so that the open itself can be interrupted.
    r.format->interrupt_callback.callback = interruptCallback;
    r.format->interrupt_callback.opaque = &interrupt;
    // The whitelists live in the options passed to the open; entries the open does not use stay in
    // r.options and are freed by Resources.
    av_dict_set(&r.options, "protocol_whitelist", "file", 0);
    av_dict_set(&r.options, "format_whitelist", SONG_DEMUXERS, 0);
    // An explicit "file:" URL: a name with a colon in it is never taken for another protocol.
    const QByteArray url = "file:" + QFile::encodeName(info.absoluteFilePath());
    int rc = avformat_open_input(&r.format, url.constData(), nullptr, &r.options);
    if (rc < 0) {
        r.format = nullptr; // freed by the failed open
        // A cancel or timeout during the open is reported as such, not as an unreadable file.
        const QString why = stopped();
        if (!why.isEmpty()) return fail(why);
        return fail(tr("%1 is not an audio file that can be read (mp3, ogg, flac, wav or m4a), or it is "
                       "damaged.")
                        .arg(name));
    }
    // Reads ahead to fill in stream parameters; a failure here is also checked for a cancel or
    // timeout first.
    rc = avformat_find_stream_info(r.format, nullptr);
    if (rc < 0) {
        const QString why = stopped();
        return fail(!why.isEmpty() ? why : tr("%1 is damaged: %2").arg(name, averror(rc)));
    }
    // Cover art in mp3 or m4a files is a video stream marked as an attached picture and passes;
    // any other video stream refuses the file.
    for (unsigned i = 0; i < r.format->nb_streams; ++i) {
        const AVStream* s = r.format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return fail(tr("%1 is a video, not a song.").arg(name));
    }
    const AVCodec* decoder = nullptr;
    // Also fills in the decoder for the chosen stream; a stream without a decoder is treated as
    // having no sound.
    const int stream = av_find_best_stream(r.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return fail(tr("%1 holds no sound that can be decoded.").arg(name));
    const AVCodecParameters* par = r.format->streams[stream]->codecpar;
    // A header claiming 0 Hz or 64 channels fails here, before any decoder is made.
    if (par->sample_rate < 1 || par->sample_rate > MAX_SOURCE_RATE || par->ch_layout.nb_channels < 1 ||
        par->ch_layout.nb_channels > MAX_SOURCE_CHANNELS)
        return fail(tr("%1 is damaged: its sound has %2 channels at %3 Hz.")
                        .arg(name)
                        .arg(par->ch_layout.nb_channels)
                        .arg(par->sample_rate));

    r.codec = avcodec_alloc_context3(decoder);
    if (!r.codec || avcodec_parameters_to_context(r.codec, par) < 0)
        return fail(tr("Out of memory while opening %1.").arg(name));
    // A decoder that will not open is reported with FFmpeg's own text.
    if ((rc = avcodec_open2(r.codec, decoder, nullptr)) < 0)
        return fail(tr("%1 is damaged: %2").arg(name, averror(rc)));

    // The length the file gives, for the progress and for telling a cut song.
    qint64 sourceMs = -1;
    // duration is in AV_TIME_BASE units (microseconds), so 183500000 gives 183500 ms; an unknown
    // duration (AV_NOPTS_VALUE, negative) leaves sourceMs at -1.
    if (r.format->duration > 0 && r.format->duration < INT64_MAX / 2) sourceMs = r.format->duration / 1000;
    // At least 1, so the byte-based progress never divides by zero.
    const qint64 fileSize = std::max<qint64>(1, info.size());

    auto song = std::make_shared<Song>();
    song->path = info.absoluteFilePath();
    // Reserves the file's length plus one second (or ten seconds when the length is unknown),
    // capped at SONG_MAX_SAMPLES and multiplied by the channel count because pcm is interleaved; a
    // 60000 ms file reserves 61 s.
    song->pcm.reserve(size_t(std::min<qint64>(SONG_MAX_SAMPLES, sourceMs > 0 ? sourceMs * SONG_RATE / 1000 + SONG_RATE : SONG_RATE * 10)) *
                      SONG_CHANNELS);

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    r.packet = av_packet_alloc();
    r.frame = av_frame_alloc();
    if (!r.packet || !r.frame) return fail(tr("Out of memory while opening %1.").arg(name));

    // Scratch buffer for one frame's conversion, reused across frames.
    std::vector<int16_t> converted;
    int lastPercent = -1;
    // fruitless counts packets since the last decoded frame; badPackets counts decoder errors,
    // which are skipped and only logged.
    int fruitless = 0, badPackets = 0;
    // full: the song reached SONG_MAX_SAMPLES; moreAfterFull: converted frames had to be dropped
    // to stay within it.
    bool full = false, moreAfterFull = false;
    // Progress compares decoded time with the file's length, capped at SONG_MAX_MS (30000 ms
    // decoded of 120000 gives 25), or else the read position in the file; progress is only called
    // when the percentage changes.
    auto report = [&] {
        if (!control.progress) return;
        int percent = 0;
        const qint64 done = song->frames();
        if (sourceMs > 0)
            percent = int(std::min<qint64>(100, done * 1000 / SONG_RATE * 100 / std::max<qint64>(1, std::min<qint64>(sourceMs, SONG_MAX_MS))));
        else if (r.format->pb)
            percent = int(std::clamp<qint64>(avio_tell(r.format->pb) * 100 / fileSize, 0, 100));
        if (percent != lastPercent) {
            lastPercent = percent;
            control.progress(percent);
        }
    };
    // Converts one decoded frame into the song's format and appends it.
    auto take = [&](const AVFrame* f) -> QString {
        // Checked per frame because a stream's parameters may change partway.
        if (f->sample_rate < 1 || f->sample_rate > MAX_SOURCE_RATE || f->ch_layout.nb_channels < 1 ||
            f->ch_layout.nb_channels > MAX_SOURCE_CHANNELS || f->nb_samples < 0)
            return tr("%1 is damaged: a part of it has %2 channels at %3 Hz.")
                .arg(name)
                .arg(f->ch_layout.nb_channels)
                .arg(f->sample_rate);
        // The resampler is built from the first frame alone; later frames are converted with its
        // input format, layout and rate.
        if (!r.swr) {
            // The source's format and layout as the first frame has them; a layout the file
            // leaves unspecified gets the default one for its channel count.
            AVChannelLayout in{};
            if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&in, f->ch_layout.nb_channels);
            else if (av_channel_layout_copy(&in, &f->ch_layout) < 0)
                return tr("Out of memory while decoding %1.").arg(name);
            rc = swr_alloc_set_opts2(&r.swr, &stereo, AV_SAMPLE_FMT_S16, SONG_RATE, &in,
                                     AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
            // Read before the layout is released on the next line.
            const bool mono = in.nb_channels == 1;
            av_channel_layout_uninit(&in);
            // A mono song sounds at its own level in both channels, not 3 dB down.
            const double both[2] = {1.0, 1.0};
            // With a one-column matrix both output channels take the single input at gain 1.0.
            if (rc >= 0 && mono) rc = swr_set_matrix(r.swr, both, 1);
            if (rc < 0 || swr_init(r.swr) < 0) return tr("%1 is damaged: its sound cannot be converted.").arg(name);
        }
        // An upper bound on the output frames for this input plus whatever the resampler still
        // holds.
        const int room = swr_get_out_samples(r.swr, f->nb_samples);
        if (room < 0) return tr("%1 is damaged: its sound cannot be converted.").arg(name);
        converted.resize(size_t(room) * SONG_CHANNELS);
        uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
        const int got = swr_convert(r.swr, &out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (got < 0) return tr("%1 is damaged: its sound cannot be converted.").arg(name);
        // A song at SONG_MAX_SAMPLES - 100 frames given 1024 keeps 100 and marks moreAfterFull.
        const qint64 keep = std::min<qint64>(got, SONG_MAX_SAMPLES - song->frames());
        song->pcm.insert(song->pcm.end(), converted.begin(), converted.begin() + keep * SONG_CHANNELS);
        if (keep < got) moreAfterFull = true;
        if (song->frames() >= SONG_MAX_SAMPLES) full = true;
        return QString();
    };
    // Takes every frame the decoder can give now: EAGAIN means it wants another packet and EOF
    // means it is flushed. Any other error counts one bad packet and ends this drain; each frame
    // taken resets fruitless.
    auto drainDecoder = [&]() -> QString {
        while (!full) {
            rc = avcodec_receive_frame(r.codec, r.frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return QString();
            if (rc < 0) {
                ++badPackets; // a damaged stretch: skipped, the rest still plays
                return QString();
            }
            const QString why = take(r.frame);
            av_frame_unref(r.frame);
            if (!why.isEmpty()) return why;
            fruitless = 0;
        }
        return QString();
    };

    while (!full) {
        rc = av_read_frame(r.format, r.packet);
        // The end of the file ends the loop; the decoder and resampler are flushed below.
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            const QString why = stopped();
            if (!why.isEmpty()) return fail(why);
            // Checked after stopped(), so a cancel or timeout still ends a loop of EAGAIN reads.
            if (rc == AVERROR(EAGAIN)) continue;
            qWarning().noquote() << "decodeSong:" << name << "reading stopped:" << averror(rc);
            break; // damaged past here: what was decoded is kept
        }
        // Packets of other streams are dropped but still count toward fruitless.
        if (r.packet->stream_index == stream) {
            // A refused packet is counted, and the drain still runs so frames the decoder already
            // holds come out.
            if (avcodec_send_packet(r.codec, r.packet) < 0) ++badPackets;
            const QString why = drainDecoder();
            if (!why.isEmpty()) return fail(why);
        }
        av_packet_unref(r.packet);
        // MAX_FRUITLESS_PACKETS packets with no sound stop the reading; if nothing was decoded at
        // all, the decode then fails with "decodes to no sound".
        if (++fruitless > MAX_FRUITLESS_PACKETS) break;
        report();
        const QString why = stopped();
        if (!why.isEmpty()) return fail(why);
    }
    if (full) {
        // Anything past the show's end means the song was cut.
        moreAfterFull = moreAfterFull || av_read_frame(r.format, r.packet) >= 0;
        av_packet_unref(r.packet);
    } else {
        // A null packet puts the decoder into draining mode.
        avcodec_send_packet(r.codec, nullptr); // the decoder's last frames
        const QString why = drainDecoder();
        if (!why.isEmpty()) return fail(why);
        // Converting with no input flushes the samples the resampler still holds, within the same
        // cap.
        if (r.swr && !full) { // the resampler's tail
            const int room = swr_get_out_samples(r.swr, 0);
            if (room > 0) {
                converted.resize(size_t(room) * SONG_CHANNELS);
                uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
                const int got = swr_convert(r.swr, &out, room, nullptr, 0);
                // An error from this last conversion keeps nothing rather than failing the song.
                const qint64 keep = std::min<qint64>(std::max(got, 0), SONG_MAX_SAMPLES - song->frames());
                song->pcm.insert(song->pcm.end(), converted.begin(), converted.begin() + keep * SONG_CHANNELS);
            }
        }
    }
    if (badPackets > 0) qWarning().noquote() << "decodeSong:" << name << badPackets << "damaged packets skipped";
    if (song->frames() == 0) return fail(tr("%1 decodes to no sound.").arg(name));

    // Cut when frames were dropped, or when the song filled up and the file claims to last more
    // than 50 ms beyond SONG_MAX_MS.
    song->cut = moreAfterFull || (sourceMs > SONG_MAX_MS + 50 && full);
    // Without a length from the file, the decoded length stands in.
    song->sourceMs = sourceMs > 0 ? sourceMs : song->lengthMs();
    // A file that says it lasts longer than what could be read is damaged at its end.
    song->endsEarly = !full && sourceMs > 0 && song->lengthMs() + 500 < std::min<qint64>(sourceMs, SONG_MAX_MS);
    // Releases the capacity reserved beyond what was decoded.
    song->pcm.shrink_to_fit();
    // Progress always finishes at 100, even when the last report was lower.
    if (control.progress && lastPercent != 100) control.progress(100);
    qDebug().noquote() << "decodeSong:" << name << song->lengthMs() << "ms of" << song->sourceMs << "ms"
                       << (song->cut ? "(cut at the show's end)" : "") << (song->endsEarly ? "(ends early)" : "");
    return song;
}

} // namespace

} // namespace lw

// The module's exported C entry point: hands back the decode function for the program to call.
extern "C" __attribute__((visibility("default"))) lw::SongDecodeFn lw_song_decoder() {
    return &lw::decodeWithFfmpeg;
}

