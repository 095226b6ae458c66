#pragma once
// A real sound server for the tests and benchmarks that listen to the song: a private
// PulseAudio with a null sink (nothing reaches a loudspeaker), started here and stopped by
// its own pid; and a recorder of the sink's monitor that says, for every recorded frame,
// when the server played it (its heard time, CLOCK_MONOTONIC).
//
// The heard time of the monitor's frames: the server reports a monitor's latency as the
// negative of its sink's (what the monitor records now is heard that much later), so the
// frame at the recorder's read index is heard at now - latency. Each read gives one such
// reading; the recording runs on the sink's steady clock, so heardNs(i) is their median
// offset plus i frames.
//
// Threads: SoundServer lives on the test's thread. MonitorRecorder's reads come on
// libpulse's own thread and write the recording under its lock; the test reads it after
// stop().
#include <pulse/pulseaudio.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <time.h>
#include <vector>

namespace lwtest {

inline qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class SoundServer {
public:
    static constexpr const char* SINK = "lwnull";
    ~SoundServer() { stop(); }

    // Starts the server and points this process at it (PULSE_SERVER). An empty string, or
    // what went wrong.
    QString start() {
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (exe.isEmpty()) return QStringLiteral("pulseaudio is not installed (scripts/packages.txt)");
        const QString run = dir_.filePath(QStringLiteral("run"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = run + QStringLiteral("/native");
        QFile script(dir_.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the server's script");
        script.write(QStringLiteral("load-module module-null-sink sink_name=%1 rate=48000\n"
                                    "load-module module-native-protocol-unix auth-anonymous=1 socket=%2\n"
                                    "set-default-sink %1\n")
                         .arg(QLatin1String(SINK), socket_)
                         .toUtf8());
        script.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        p.setProcessEnvironment(env);
        p.setProgram(exe);
        p.setArguments({QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                        QStringLiteral("--disable-shm=no"), QStringLiteral("-n"), QStringLiteral("-F"),
                        script.fileName(), QStringLiteral("--log-target=file:") + dir_.filePath("server.log")});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!p.startDetached(&pid)) return QStringLiteral("pulseaudio did not start");
        pid_ = pid_t(pid);
        qputenv("PULSE_SERVER", ("unix:" + socket_).toUtf8());
        for (int i = 0; i < 200; ++i) { // up to 10 s on a busy machine
            if (QFile::exists(socket_) && connects()) return {};
            QThread::msleep(50);
        }
        return QStringLiteral("pulseaudio gave no socket within 10 s: %1").arg(log());
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::kill(pid_, 0) != 0) break;
            QThread::msleep(20);
        }
        if (::kill(pid_, 0) == 0) ::kill(pid_, SIGKILL);
        pid_ = 0;
        qunsetenv("PULSE_SERVER");
    }

    qint64 pid() const { return pid_; }

    QString log() const {
        QFile f(dir_.filePath("server.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
    }

private:
    bool connects() const {
        pa_mainloop* loop = pa_mainloop_new();
        pa_context* c = pa_context_new(pa_mainloop_get_api(loop), "probe");
        bool ok = pa_context_connect(c, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        while (ok) {
            const pa_context_state_t s = pa_context_get_state(c);
            if (s == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(s)) ok = false;
            else pa_mainloop_iterate(loop, 1, nullptr);
        }
        pa_context_disconnect(c);
        pa_context_unref(c);
        pa_mainloop_free(loop);
        return ok;
    }

    QTemporaryDir dir_;
    QString socket_;
    pid_t pid_ = 0;
};

// Records the null sink's monitor, one channel (the left), 48 kHz.
class MonitorRecorder {
public:
    static constexpr int RATE = 48000;
    explicit MonitorRecorder(int maxSeconds) { samples_.reserve(size_t(maxSeconds) * RATE); }
    ~MonitorRecorder() { stop(); }

    bool start() {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop_);
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "monitor recorder");
        pa_context_set_state_callback(context_, [](pa_context*, void* l) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0);
        }, loop_);
        bool ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        while (ok && pa_context_get_state(context_) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) ok = false;
            else pa_threaded_mainloop_wait(loop_);
        }
        if (ok) {
            const pa_sample_spec spec{PA_SAMPLE_S16LE, RATE, 1};
            pa_channel_map map;
            pa_channel_map_init_mono(&map);
            stream_ = pa_stream_new(context_, "monitor", &spec, &map);
            pa_stream_set_read_callback(stream_, &MonitorRecorder::onRead, this);
            pa_stream_set_state_callback(stream_, [](pa_stream*, void* l) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0);
            }, loop_);
            pa_buffer_attr attr;
            std::memset(&attr, 0xff, sizeof attr);
            attr.fragsize = uint32_t(pa_usec_to_bytes(10000, &spec));
            const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                 PA_STREAM_INTERPOLATE_TIMING);
            const QByteArray source = QByteArray(SoundServer::SINK) + ".monitor";
            ok = pa_stream_connect_record(stream_, source.constData(), &attr, flags) >= 0;
            while (ok && pa_stream_get_state(stream_) != PA_STREAM_READY) {
                if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) ok = false;
                else pa_threaded_mainloop_wait(loop_);
            }
        }
        pa_threaded_mainloop_unlock(loop_);
        return ok;
    }

    void stop() {
        if (!loop_) return;
        pa_threaded_mainloop_lock(loop_);
        if (stream_) {
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }

    const std::vector<int16_t>& samples() const { return samples_; }

    // When the server played recorded frame i (CLOCK_MONOTONIC ns).
    qint64 heardNs(qint64 i) const {
        std::vector<qint64> base;
        for (const auto& r : readings_) base.push_back(r.second - r.first * 1000000000 / RATE);
        if (base.empty()) return 0;
        std::nth_element(base.begin(), base.begin() + long(base.size() / 2), base.end());
        return base[base.size() / 2] + i * 1000000000 / RATE;
    }

    // The same from the readings within half a second either side of frame i alone: a
    // recording that skipped or repeated a stretch (the sink rewinding what it had already
    // rendered, as it does when a stream starts) is placed right on either side of the skip.
    qint64 heardNsNear(qint64 i) const {
        std::vector<qint64> base;
        for (const auto& r : readings_)
            if (std::abs(r.first - i) <= RATE / 2) base.push_back(r.second - r.first * 1000000000 / RATE);
        if (base.empty()) return heardNs(i);
        std::nth_element(base.begin(), base.begin() + long(base.size() / 2), base.end());
        return base[base.size() / 2] + i * 1000000000 / RATE;
    }

    // The frames where a click begins: the first frame above threshold after at least
    // quietMs below it.
    std::vector<qint64> clicks(int threshold, int quietMs = 100) const {
        std::vector<qint64> at;
        qint64 lastLoud = -qint64(RATE);
        for (qint64 i = 0; i < qint64(samples_.size()); ++i) {
            if (std::abs(int(samples_[size_t(i)])) < threshold) continue;
            if (i - lastLoud > qint64(quietMs) * RATE / 1000) at.push_back(i);
            lastLoud = i;
        }
        return at;
    }

private:
    static void onRead(pa_stream* s, size_t, void* self) {
        auto* me = static_cast<MonitorRecorder*>(self);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) >= 0 && bytes > 0) {
            pa_usec_t lat = 0;
            int negative = 0;
            if (pa_stream_get_latency(s, &lat, &negative) >= 0) {
                const qint64 heard = monotonicNs() - (negative ? -qint64(lat) : qint64(lat));
                me->readings_.emplace_back(qint64(me->samples_.size()), heard);
            }
            const size_t n = bytes / 2;
            if (data) {
                const auto* v = static_cast<const int16_t*>(data);
                for (size_t k = 0; k < n && me->samples_.size() < me->samples_.capacity(); ++k)
                    me->samples_.push_back(v[k]);
            } else { // a hole: silence
                for (size_t k = 0; k < n && me->samples_.size() < me->samples_.capacity(); ++k)
                    me->samples_.push_back(0);
            }
            pa_stream_drop(s);
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::vector<int16_t> samples_;
    std::vector<std::pair<qint64, qint64>> readings_; // (frame at the read index, its heard time)
};

} // namespace lwtest
