#pragma once
// Where the network lighting protocol meets playback: the server's sink that shows a client's
// colours on a row's device through the playback driver (unless the show plays).
//
// Threads: the sink runs on the server's thread and only queues to a sender
// (cmd_compute::showDirect).
#include "sdk/sdkserver.h"

class cmd_compute;

namespace lw {

sdk::SdkServer::Sink serverSink(cmd_compute& playback);

} // namespace lw
