/*
 * Gives the font folder under WINDIR on Windows, and otherwise an empty list.
 */
#include "platform/os/system_folders.h"

#include <cstdlib>

namespace platform {

std::vector<std::string> systemFontFolders() {
#if defined(_WIN32)
  if (const char *windows = std::getenv("WINDIR"))
    return {std::string(windows) + "\\Fonts\\"};
#endif
  return {};
}

} // namespace platform
