// Writing a file the player named (a recording): never over something that
// is not a plain file, never over the game's own files, a line at a time.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether `path` names one of `ownFiles` (the game's own files, whose loss
// would cost the player: the best score, the lock, the settings) or a file
// that a save of one of them writes before its rename, which the start-up
// deletes. However it is spelled: a name that is no file yet is compared
// in its folder once links are followed, in any case of its letters, as
// some file systems compare them. `which` then names the own file.
bool isOwnFile(const char *path, const std::vector<std::string> &ownFiles,
               std::string &which);

// Opens `path` for writing from its start: never over an existing file unless
// `force`, and only ever a regular file (a FIFO would hold the game up, a
// device would swallow what is written), never one of `ownFiles` (see
// isOwnFile). Null on failure, with `why` set to the reason. `created`, if
// given, tells whether the file is a new one.
std::FILE *openFileToWrite(const char *path, bool force,
                           const std::vector<std::string> &ownFiles,
                           std::string &why, bool *created = nullptr);

// Removes the file at `path` if it is still the one open as `file`.
void removeIfStill(const char *path, std::FILE *file);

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
