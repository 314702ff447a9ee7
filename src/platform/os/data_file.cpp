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

bool fits(const Stat &about, std::size_t limit) {
  return isRegular(about) && about.st_size >= 0 &&
         static_cast<unsigned long long>(about.st_size) <= limit;
}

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

bool readDataFile(const char *path, std::size_t limit,
                  std::vector<unsigned char> &bytes) {
  bytes.clear();
  Stat about{};
  // Looked at before it is opened (opening some devices does things), and
  // again once open, in case it was swapped in between.
  if (path == nullptr || statFile(path, about) != 0 || !fits(about, limit))
    return false;
  const int file = openForReading(path);
  if (file < 0)
    return false;
  bool good = statOpen(file, about) == 0 && fits(about, limit);
  if (good) {
    // One byte more than it holds tells a file that grew since.
    bytes.resize(static_cast<std::size_t>(about.st_size) + 1);
    bool failed = false;
    const std::size_t got = readAll(file, bytes.data(), bytes.size(), failed);
    good = !failed && got <= static_cast<std::size_t>(about.st_size);
    bytes.resize(good ? got : 0);
  }
  closeFile(file);
  return good;
}

} // namespace platform::detail

namespace platform {

std::FILE *openRegularFile(const char *path, std::string &why) {
  using namespace detail;
  Stat about{};
  const auto refuse = [&why](const char *reason) -> std::FILE * {
    why = reason;
    return nullptr;
  };
  // Looked at before it is opened (opening some devices does things), and
  // again once open, in case it was swapped in between.
  if (statFile(path, about) != 0)
    return refuse(std::strerror(errno));
  if (!isRegular(about))
    return refuse("not a regular file");
  const int file = openForReading(path);
  if (file < 0)
    return refuse(std::strerror(errno));
  if (statOpen(file, about) != 0 || !isRegular(about)) {
    closeFile(file);
    return refuse("not a regular file");
  }
  std::FILE *stream = streamOf(file);
  if (stream == nullptr) {
    why = std::strerror(errno);
    closeFile(file);
  }
  return stream;
}

} // namespace platform
