// Where the system keeps what the game may look for.
#pragma once

#include <string>
#include <vector>

namespace platform {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The folders of the system's own fonts, each ending in kPathSeparator, for
// a system without fontconfig; none where fontconfig finds them.
std::vector<std::string> systemFontFolders();

} // namespace platform
