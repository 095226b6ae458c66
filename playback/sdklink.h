#pragma once
// Where the network lighting protocol meets playback: the server's sink that shows a client's
// colours on a row's device through the playback driver (unless the show plays), and the
// client's feed that plays the rows of network controllers on their servers.
//
// Threads: the sink runs on the server's thread and only queues to a sender
// (cmd_compute::showDirect). The feed's targets are set by the GUI thread (match) and read
// by the playback thread (rowColours), one atomic per row.
#include "playback/cmd_compute.h"
#include "sdk/sdkclient.h"
#include "sdk/sdkserver.h"

#include <atomic>

namespace lw {

sdk::SdkServer::Sink serverSink(cmd_compute& playback);

class ClientFeed : public NetworkOutput {
public:
    explicit ClientFeed(sdk::SdkClient& client) : client_(client) {
        for (std::atomic<uint32_t>& t : targets_) t.store(NONE, std::memory_order_relaxed);
    }

    // Finds each network row's controller (FAMILY_NETWORK rows of the project) among the
    // servers' controllers by name and location, the first not taken by an earlier row.
    // Returns the number of rows found; the others play nowhere until a list has them.
    int match(const LightProject& project, const QVector<sdk::SdkClient::Remote>& remotes);
    // The controller a row plays on: (server, index), or (-1, -1) for none.
    QPair<int, int> target(int row) const;

    void rowColours(int row, const uint32_t* rgb, int n) override;
    void frameDone() override { client_.wake(); }

private:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    sdk::SdkClient& client_;
    std::atomic<uint32_t> targets_[MAX_ROWS]; // server << 16 | index, NONE for none
};

} // namespace lw
