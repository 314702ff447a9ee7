// What the window backend tells the web page around it (browser build only).
#pragma once

namespace platform::detail {

// The game has ended: after Exit in the menu (`played`), or because it could
// not start. The page says which.
void tellPageGameEnded(bool played);

// Hands the page back to the browser for about `milliseconds`: its events
// come in only then. SDL's own waits for events would hold the page.
void waitInPage(int milliseconds);

} // namespace platform::detail
