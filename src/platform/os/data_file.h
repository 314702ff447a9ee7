// Reading the game's data files whole. Only a regular file of bounded size is
// read: a FIFO would block the game forever, and a device or a huge file
// would eat memory without end.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Opens `path` for reading only if it is a regular file (a FIFO would hold the
// reader up, a device or a folder has no end); null with `why` set when not.
std::FILE *openRegularFile(const char *path, std::string &why);

} // namespace platform

namespace platform::detail {

// Pictures larger than this on either side are refused before they decode.
inline constexpr int kMostPictureSide = 8192;
// No data file of the game comes near this.
inline constexpr std::size_t kMostDataFileBytes = std::size_t{64} << 20;

// True when something other than a regular file (a FIFO, a device, a
// folder) is at `path`, links followed; false for a regular file or nothing.
bool nonRegularAt(const char *path);
// Whether an open descriptor is a regular file.
bool isRegularDescriptor(int file);

// Why openRegularToRead refused: errno says it for System.
enum class OpenFault { None, System, NotRegular, TooLarge };
// Opens `path` for reading only if it is a regular file of at most `limit`
// bytes: looked at before it is opened (opening some devices does things),
// and again once open, in case it was swapped in between. The descriptor
// (-1 unless None) and, in `size`, its length. Nothing allocates: the best
// score is read with it while the game runs.
OpenFault openRegularToRead(const char *path, unsigned long long limit,
                            int &file, unsigned long long &size);
void closeDescriptor(int file);

// The whole file at `path` into `bytes`; false when it is missing, not a
// regular file, longer than `limit` bytes, or cannot be read.
bool readDataFile(const char *path, std::size_t limit,
                  std::vector<unsigned char> &bytes);

} // namespace platform::detail
