// What the window backend tells the web page around it (browser build only).
#pragma once

namespace platform::detail {

// The game has ended: after Exit in the menu (`played`), or because it could
// not start. The page says which.
void tellPageGameEnded(bool played);

// The player started the game with a finger (not a key or the mouse): the
// touch controls show from the first picture on.
bool pageStartedByTouch();
// The size the page shows the canvas at, in the page's points (the canvas
// has its own pixels); false while it is not laid out.
bool canvasSizeOnPage(double &width, double &height);
// Hands the page back to the browser for about `milliseconds`: its events
// come in only then. SDL's own waits for events would hold the page.
void waitInPage(int milliseconds);

} // namespace platform::detail
