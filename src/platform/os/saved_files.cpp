// Saved files on a desktop: written to disk by the game itself, nothing more
// to do. (The browser page has its own version, web_page.cpp.)
#include "platform/api/platform.h"

namespace platform {

void fileSaved(const char *) {}

} // namespace platform
