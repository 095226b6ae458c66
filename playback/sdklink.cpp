/*
 * Connects the network protocol to playback: serverSink wraps a cmd_compute pointer in a callback
 * that reports whether a client's colours reached a row, and ClientFeed maps network rows to
 * remote controllers. match packs each found controller's server and index into one 32-bit atomic
 * per row; target and rowColours unpack it on each read.
 */
#include "playback/sdklink.h"

#include <QDebug>

namespace lw {

// The lambda keeps only a pointer, so the cmd_compute must outlive the returned sink.
sdk::SdkServer::Sink serverSink(cmd_compute& playback) {
    cmd_compute* p = &playback;
    return [p](int row, const sdk::Colour* rgb, int n) {
        if (p->playing()) return sdk::SdkServer::Shown::ShowPlays;
        return p->showDirect(row, rgb, n) ? sdk::SdkServer::Shown::Yes : sdk::SdkServer::Shown::NotHere;
    };
}

int ClientFeed::match(const LightProject& project, const QVector<sdk::SdkClient::Remote>& remotes) {
    QVector<bool> taken(remotes.size(), false);
    const int rows = std::clamp(project.deviceCount.load(std::memory_order_acquire), 0, MAX_ROWS);
    int found = 0;
    LightProject::DevicesRead d = project.readDevices();
    // The loop covers every row up to MAX_ROWS, so rows past the device count, or of another
    // family, get NONE and lose any earlier target.
    for (int row = 0; row < MAX_ROWS; ++row) {
        uint32_t target = NONE;
        if (row < rows && d[row].Product == FAMILY_NETWORK) {
            for (int i = 0; i < remotes.size(); ++i) {
                const sdk::SdkClient::Remote& r = remotes[i];
                if (taken[i] || r.controller.name != d[row].remoteName ||
                    r.controller.location != d[row].remoteLocation || r.server < 0 || r.server > 0xFFFF ||
                    r.index < 0 || r.index > 0xFFFF)
                    continue;
                taken[i] = true;
                // Both halves were checked to fit 16 bits; server 2, index 5 packs to 0x00020005.
                target = uint32_t(r.server) << 16 | uint32_t(r.index);
                ++found;
                break;
            }
            if (target == NONE)
                qDebug().noquote() << "sdk client: no server offers" << d[row].remoteName << "at"
                                   << d[row].remoteLocation << "now; its row plays nowhere";
        }
        targets_[row].store(target, std::memory_order_relaxed);
    }
    return found;
}

QPair<int, int> ClientFeed::target(int row) const {
    if (row < 0 || row >= MAX_ROWS) return {-1, -1};
    const uint32_t t = targets_[row].load(std::memory_order_relaxed);
    if (t == NONE) return {-1, -1};
    return {int(t >> 16), int(t & 0xFFFF)};
}

void ClientFeed::rowColours(int row, const uint32_t* rgb, int n) {
    if (row < 0 || row >= MAX_ROWS) return;
    const uint32_t t = targets_[row].load(std::memory_order_relaxed);
    if (t == NONE) return;
    client_.setColours(int(t >> 16), int(t & 0xFFFF), rgb, n, false); // woken once in frameDone
}

} // namespace lw
