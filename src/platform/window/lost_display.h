// A desktop session that ends under a running game takes its X server with
// it. Xlib's own answer to the lost connection is exit(): the static
// destructors then tear SDL down on the dead connection, which can spin for
// ever with the folder's lock still held.
#pragma once

namespace platform::detail {

// From now on a lost display ends the game at once with exit status 1 and
// one line on stderr. Nothing is left to save: "HiScore.dat" is written
// whole or not at all, and a recording a line at a time. Does nothing
// unless SDL is drawing through X11.
void endGameOnLostDisplay();

} // namespace platform::detail
