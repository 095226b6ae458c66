#pragma once
// How far behind what we hand to the sound output the heard sound is, as the sound server
// itself counts it. Qt's audio output only says how much it wrote; what the server still
// queues for our stream and the latency of the sink it plays on are the server's to know.
// This asks the server (PulseAudio, or PipeWire's PulseAudio service) for the playback
// streams of this process and takes the newest one's queued time plus its sink's latency.
//
// Threads: used by one thread at a time (the song player's audio thread). The
// server connection runs its own small event thread inside libpulse; query() waits for its
// answer under libpulse's own lock, at most timeoutMs.
#include <QtGlobal>

struct pa_threaded_mainloop;
struct pa_context;

namespace lw {

class ServerLatency {
public:
    ServerLatency();
    ~ServerLatency();
    ServerLatency(const ServerLatency&) = delete;
    ServerLatency& operator=(const ServerLatency&) = delete;

    // Connects when not connected. False when there is no PulseAudio-speaking server.
    bool connect(int timeoutMs);
    bool connected() const { return context_ != nullptr; }

    struct Reading {
        bool ok = false;
        qint64 latencyUs = 0; // queued for the stream plus the sink's latency
        qint64 askedNs = 0;   // CLOCK_MONOTONIC when asked
        qint64 answeredNs = 0; // and when the answer came
    };
    // Asks for the newest playback stream of this process. Not ok when there is none, the
    // server does not answer within timeoutMs or the connection is gone.
    Reading query(int timeoutMs);

    void disconnect();

private:
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

} // namespace lw
