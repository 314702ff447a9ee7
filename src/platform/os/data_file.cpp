/*
 * Both readers go through openRegularToRead, which checks the path, opens it, checks the open
 * descriptor again and hands that over with the file's length. readDataFile copies the contents
 * into a vector and closes the descriptor itself, while openRegularFile wraps it in a stdio
 * stream. The small functions at the top hide the Windows and POSIX calls, so the logic below them
 * is written once.
 */
#include "platform/os/data_file.h"

#include "platform/os/descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

namespace platform::detail {

namespace {

#if defined(_WIN32)
using Stat = struct _stat64;
int statFile(const char *path, Stat &about) { return _stat64(path, &about); }
int statOpen(int file, Stat &about) { return _fstat64(file, &about); }
int openForReading(const char *path) {
  int file = -1;
  return _sopen_s(&file, path, _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) == 0 ? file
                                                                          : -1;
}
std::FILE *streamOf(int file) { return _fdopen(file, "rb"); }
bool isRegular(const Stat &about) {
  return (about.st_mode & _S_IFMT) == _S_IFREG;
}
#else
using Stat = struct stat;
int statFile(const char *path, Stat &about) { return ::stat(path, &about); }
int statOpen(int file, Stat &about) { return ::fstat(file, &about); }
int openForReading(const char *path) {
  // O_NONBLOCK: a FIFO put in a file's place must not hold the open up. It
  // changes nothing for a regular file, the only kind read.
  return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}
std::FILE *streamOf(int file) { return ::fdopen(file, "rb"); }
bool isRegular(const Stat &about) { return S_ISREG(about.st_mode); }
#endif

} // namespace

bool nonRegularAt(const char *path) {
  Stat about{};
  return statFile(path, about) == 0 && !isRegular(about);
}

bool isRegularDescriptor(int file) {
  Stat about{};
  return statOpen(file, about) == 0 && isRegular(about);
}

void closeDescriptor(int file) { (void)closeFile(file); }

OpenFault openRegularToRead(const char *path, unsigned long long limit,
                            int &file, unsigned long long &size) {
  file = -1;
  size = 0;
  Stat about{};
  if (statFile(path, about) != 0)
    return OpenFault::System;
  if (!isRegular(about))
    return OpenFault::NotRegular;
  const int opened = openForReading(path);
  if (opened < 0)
    return OpenFault::System;
  OpenFault fault = OpenFault::None;
  // The size comes from this second look, since it describes the file actually opened, whatever
  // the path names by now. A limit of 100 takes a file of 100 bytes and refuses one of 101.
  if (statOpen(opened, about) != 0)
    fault = OpenFault::System;
  else if (!isRegular(about) || about.st_size < 0)
    fault = OpenFault::NotRegular;
  else if (static_cast<unsigned long long>(about.st_size) > limit)
    fault = OpenFault::TooLarge;
  if (fault != OpenFault::None) {
    // Closing may overwrite errno, which callers read for System, so it is kept across the close.
    const int why = errno;
    closeFile(opened);
    errno = why;
    return fault;
  }
  file = opened;
  size = static_cast<unsigned long long>(about.st_size);
  return OpenFault::None;
}

bool readDataFile(const char *path, std::size_t limit,
                  std::vector<unsigned char> &bytes) {
  bytes.clear();
  int file = -1;
  unsigned long long size = 0;
  if (path == nullptr ||
      openRegularToRead(path, limit, file, size) != OpenFault::None)
    return false;
  // One byte more than it holds tells a file that grew since.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  bool failed = false;
  const std::size_t got = readAll(file, bytes.data(), bytes.size(), failed);
  // For a size of 10 the buffer holds 11 bytes: reading 11 means the file grew and fails, while a
  // file that shrank to 7 passes and gives 7 bytes.
  const bool good = !failed && got <= size;
  bytes.resize(good ? got : 0);
  closeFile(file);
  return good;
}

} // namespace platform::detail

namespace platform {

std::FILE *openRegularFile(const char *path, std::string &why) {
  using namespace detail;
  int file = -1;
  unsigned long long size = 0;
  // With the largest possible limit no length is refused, so only the kind of file matters here.
  switch (openRegularToRead(path, ~0ull, file, size)) {
  case OpenFault::None:
    break;
  case OpenFault::System:
    why = std::strerror(errno);
    return nullptr;
  case OpenFault::NotRegular:
  case OpenFault::TooLarge:
    why = "not a regular file";
    return nullptr;
  }
  std::FILE *stream = streamOf(file);
  // Once made, the stream owns the descriptor and fclose releases it. Without a stream the
  // descriptor must be closed here, after errno has been read.
  if (stream == nullptr) {
    why = std::strerror(errno);
    closeFile(file);
  }
  return stream;
}

} // namespace platform
