#pragma once
// The editor and the player never drive the boxes at once: once the editor holds its
// single-instance lock, and before it opens any box, it takes its bus name (a player that
// starts later waits for the editor) and a running player lets go of the boxes
// (takeBoxesFromPlayer); when the editor ends it closes its own handles and the player
// carries on (handBoxesToPlayer). An editor that dies without the second call leaves the
// session bus, and the player carries on by itself. GUI thread; each call bounded in time.

namespace lw {

void takeBoxesFromPlayer();
void handBoxesToPlayer();

} // namespace lw
