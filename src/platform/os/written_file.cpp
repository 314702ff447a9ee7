#include "platform/os/written_file.h"

#include "platform/os/data_file.h"
#include "platform/os/descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(_WIN32)
int openToWrite(const char *path, bool force) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_BINARY | (force ? 0 : _O_EXCL),
               _S_IREAD | _S_IWRITE);
}
std::FILE *streamOf(int file) { return _fdopen(file, "wb"); }
int numberOf(std::FILE *file) { return _fileno(file); }
#else
int openToWrite(const char *path, bool force) {
  // O_NONBLOCK: a FIFO swapped in after the look must not hold the open up.
  const int file = ::open(
      path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (force ? 0 : O_EXCL),
      0666);
  if (file >= 0)
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
  return file;
}
std::FILE *streamOf(int file) { return ::fdopen(file, "wb"); }
int numberOf(std::FILE *file) { return ::fileno(file); }
#endif

// The same file, or the same name once links in its folders are followed
// (for a file that does not exist yet).
bool isSameFile(const char *a, const char *b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec)
    return true;
  const fs::path left = fs::weakly_canonical(a, ec);
  if (ec)
    return false;
  const fs::path right = fs::weakly_canonical(b, ec);
  return !ec && left == right;
}

} // namespace

std::FILE *openFileToWrite(const char *path, bool force,
                           const char *const *ownFiles, std::string &why) {
  for (const char *const *own = ownFiles; own != nullptr && *own != nullptr;
       ++own) {
    if (isSameFile(path, *own)) {
      why = std::string("it is the game's own file ") + *own;
      return nullptr;
    }
  }
  // Looked at before it is opened: opening a device can do things.
  if (detail::nonRegularAt(path)) {
    why = "not a regular file";
    return nullptr;
  }
  // Exclusive create: a typo must not wipe out an earlier recording.
  const int fd = openToWrite(path, force);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  // And looked at again once open, in case it was swapped in between; only
  // then is an old recording emptied.
  if (!detail::isRegularDescriptor(fd)) {
    why = "not a regular file";
    detail::closeDescriptor(fd);
    return nullptr;
  }
  if (!detail::cutTo(fd, 0)) {
    why = std::strerror(errno);
    detail::closeDescriptor(fd);
    return nullptr;
  }
  std::FILE *file = streamOf(fd);
  if (file == nullptr) {
    why = std::strerror(errno);
    detail::closeDescriptor(fd);
  }
  return file;
}

bool writeUnbuffered(std::FILE *file, std::string_view bytes,
                     std::string &why) {
  if (detail::writeAll(numberOf(file),
                       reinterpret_cast<const unsigned char *>(bytes.data()),
                       bytes.size()))
    return true;
  why = errno != 0 ? std::strerror(errno) : "nothing was written";
  return false;
}

bool cutFileTo(std::FILE *file, long long size) {
  return detail::cutTo(numberOf(file), size);
}

bool emptyFile(std::FILE *file, std::string &why) {
  if (detail::cutTo(numberOf(file), 0) && std::fseek(file, 0, SEEK_SET) == 0)
    return true;
  why = std::strerror(errno);
  return false;
}

} // namespace platform
