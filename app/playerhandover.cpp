#include "app/playerhandover.h"

#include "devices/deviceregistry.h"
#include "platform/playerbus.h"

namespace lw {

void takeBoxesFromPlayer() {
    // The name comes first: a player that starts after this sees it and keeps off the boxes;
    // one that started before answers the Release.
    claimEditorName();
    releasePlayer();
}

void handBoxesToPlayer() {
    // The player opens the boxes anew: ours are closed first (a claimed USB interface can
    // have one owner only).
    DeviceRegistry::instance().closeAll();
    dropEditorName();
    resumePlayer();
}

} // namespace lw
