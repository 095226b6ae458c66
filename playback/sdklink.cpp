#include "playback/sdklink.h"

#include "playback/cmd_compute.h"

namespace lw {

sdk::SdkServer::Sink serverSink(cmd_compute& playback) {
    cmd_compute* p = &playback;
    return [p](int row, const sdk::Colour* rgb, int n) {
        if (p->playing()) return sdk::SdkServer::Shown::ShowPlays;
        return p->showDirect(row, rgb, n) ? sdk::SdkServer::Shown::Yes : sdk::SdkServer::Shown::NotHere;
    };
}

} // namespace lw
