// Reading and writing an open file by its number, the same on every system,
// retrying what a signal cut short. Shared by the files of this room.
#pragma once

#include <cstddef>

namespace platform::detail {

// Up to `most` bytes; the count (0 at the end), or -1 with errno set.
long long readSome(int file, unsigned char *into, std::size_t most);
long long writeSome(int file, const unsigned char *from, std::size_t most);

// Reads until `most` bytes, the end, or an error (then `failed` is set):
// the count read.
std::size_t readAll(int file, unsigned char *into, std::size_t most,
                    bool &failed);
// Writes all `count` bytes; false when the file took less, with errno set
// (0 when the file took nothing and said nothing).
bool writeAll(int file, const unsigned char *from, std::size_t count);

// Cuts the file to its first `size` bytes.
bool cutTo(int file, long long size);
bool closeFile(int file);

} // namespace platform::detail
