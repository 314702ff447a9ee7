// What the window backend tells the web page around it (browser build only).
#pragma once

namespace platform::detail {

// The game has ended: after Exit in the menu (`played`), or because it could
// not start. The page says which.
void tellPageGameEnded(bool played);

// The player started the game with a finger (not a key or the mouse): the
// touch controls show from the first picture on.
bool pageStartedByTouch();

} // namespace platform::detail
