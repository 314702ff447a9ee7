// Writing a file the player named (a recording): never over something that
// is not a plain file, never over the game's own files, a line at a time.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Opens `path` for writing from its start: never over an existing file unless
// `force`, and only ever a regular file (a FIFO would hold the game up, a
// device would swallow what is written), never one of `ownFiles` (null-ended
// names of the game's own files, which would be destroyed). Null on failure,
// with `why` set to the reason.
std::FILE *openFileToWrite(const char *path, bool force,
                           const char *const *ownFiles, std::string &why);

// Writes all of `bytes` straight to the file, past the stream's buffer, so
// that nothing comes out later behind a cut. False with `why` set when the
// file took less than all of it.
bool writeUnbuffered(std::FILE *file, std::string_view bytes, std::string &why);

// Cuts the file back to its first `size` bytes.
bool cutFileTo(std::FILE *file, long long size);

// Cuts the file to nothing and writes from its start again; false with `why`
// set when it cannot.
bool emptyFile(std::FILE *file, std::string &why);

} // namespace platform
