// Small files the game keeps (the best score) read and replaced with care:
// only ever a regular file, never through a link, and a save that dies half
// way leaves the old content whole.
#pragma once

#include <cstddef>
#include <optional>

namespace platform {

// Up to `most` bytes from the start of the file at `path` into `into`: how
// many there were, or nothing when it is not a regular file that can be read.
std::optional<std::size_t> readSmallFile(const char *path, unsigned char *into,
                                         std::size_t most);

// Replaces the file at `path` (shorter than 1024 characters) with `count`
// bytes, so that it holds either the old or the new content even if the process
// dies half way: a fresh file beside it, named `path`, ".new-" and six
// characters, written, flushed and renamed over it. Only where opening `path`
// for writing would be allowed: where it is absent or a regular file this user
// may write. A folder that takes no new files gets an existing file written in
// place. False with errno set when the file is as it was.
bool saveFileSafely(const char *path, const unsigned char *bytes,
                    std::size_t count);

// Removes the fresh files of saves of `path` that were killed before their
// rename, and `earlier` (a name older versions wrote to) if not null. Only
// regular files: a folder or a link of such a name is somebody else's.
void removeStraySaves(const char *path, const char *earlier);

} // namespace platform
