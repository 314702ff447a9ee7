// Saved files on a desktop: written to disk by the game itself, nothing more
// to do. (The browser page has its own version, web_page.cpp.)
#include "platform/api/platform.h"

namespace platform {

void fileSaved(const char *) {}

// Said on stderr already, where a desktop player can read it.
void fileNotSaved(const char *, const char *) {}

} // namespace platform
