// Small files the game keeps (the best score) read and replaced with care:
// only ever a regular file, never through a link, and a save that dies half
// way leaves the old content whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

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
// may write. False with errno set when the file is as it was.
//
// A folder that takes no new files gets an existing file written in place
// only where `inPlace` allows it: a few bytes over as many cannot be cut by a
// full disk, a longer file can.
enum class InPlace { WhereFolderRefuses, Never };
bool saveFileSafely(const char *path, const unsigned char *bytes,
                    std::size_t count,
                    InPlace inPlace = InPlace::WhereFolderRefuses);

// Removes the fresh files of saves of `path` that were killed before their
// rename, and `earlier` (a name in the same folder that older versions wrote
// to) if not null. Only regular files: a folder or a link of such a name is
// somebody else's.
void removeStraySaves(const char *path, const char *earlier);
// Whether a killed save of `path` left a fresh file beside it.
bool hasStraySaves(const char *path);

// Whether `name` is one a save of the file named `file` (both names without
// their folder) writes before its rename, ".new" and the fresh ones: the
// start-up deletes such files.
bool isSaveTemporaryName(std::string_view name, std::string_view file);

} // namespace platform
