/*
 * Gives the system's read, write, truncate and close calls one set of names, then builds two loops
 * on them that carry on after short transfers. Neither loop seeks, so each starts wherever the
 * descriptor stands and leaves it after the last byte moved.
 */
#include "platform/os/descriptor.h"

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform::detail {

#if defined(_WIN32)
long long readSome(int file, unsigned char *into, std::size_t most) {
  return _read(file, into, static_cast<unsigned>(most));
}
long long writeSome(int file, const unsigned char *from, std::size_t most) {
  return _write(file, from, static_cast<unsigned>(most));
}
bool cutTo(int file, long long size) { return _chsize_s(file, size) == 0; }
bool closeFile(int file) { return _close(file) == 0; }
#else
long long readSome(int file, unsigned char *into, std::size_t most) {
  return ::read(file, into, most);
}
long long writeSome(int file, const unsigned char *from, std::size_t most) {
  return ::write(file, from, most);
}
bool cutTo(int file, long long size) { return ::ftruncate(file, size) == 0; }
bool closeFile(int file) { return ::close(file) == 0; }
#endif

std::size_t readAll(int file, unsigned char *into, std::size_t most,
                    bool &failed) {
  failed = false;
  std::size_t got = 0;
  while (got < most) {
    const long long n = readSome(file, into + got, most - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      failed = true;
    // The end of the file stops the loop with failed still false. After an error, the bytes
    // already read stay counted.
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool writeAll(int file, const unsigned char *from, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const long long n = writeSome(file, from + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A write that returns zero sets no errno, so a stale value is cleared lest the caller
      // report an unrelated error.
      if (n == 0)
        errno = 0;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace platform::detail
