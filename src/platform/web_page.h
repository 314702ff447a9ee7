// What the window backend tells the web page around it (browser build only).
#pragma once

namespace platform::detail {

// The game has ended (Exit in the menu): the page shows that it has.
void tellPageGameEnded();

} // namespace platform::detail
