#include "app/playerhandover.h"

#include "devices/deviceregistry.h"
#include "platform/playerbus.h"

namespace lw {

void takeBoxesFromPlayer() {
    releasePlayer();
}

void handBoxesToPlayer() {
    // The player opens the boxes anew: ours are closed first (a claimed USB interface can
    // have one owner only).
    DeviceRegistry::instance().closeAll();
    resumePlayer();
}

} // namespace lw
