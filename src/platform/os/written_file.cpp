#include "platform/os/written_file.h"

#include "platform/os/data_file.h"
#include "platform/os/descriptor.h"
#include "platform/os/safe_save.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(_WIN32)
int openToWrite(const char *path, bool exclusive) {
  return _open(path,
               _O_WRONLY | _O_CREAT | _O_BINARY | (exclusive ? _O_EXCL : 0),
               _S_IREAD | _S_IWRITE);
}
std::FILE *streamOf(int file) { return _fdopen(file, "wb"); }
int numberOf(std::FILE *file) { return _fileno(file); }
// Windows drops the dots and blanks at the end of a name.
std::string plainName(std::string name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' '))
    name.pop_back();
  return name;
}
#else
int openToWrite(const char *path, bool exclusive) {
  // O_NONBLOCK: a FIFO swapped in after the look must not hold the open up.
  const int file = ::open(path,
                          O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK |
                              (exclusive ? O_EXCL : 0),
                          0666);
  if (file >= 0)
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
  return file;
}
std::FILE *streamOf(int file) { return ::fdopen(file, "wb"); }
int numberOf(std::FILE *file) { return ::fileno(file); }
std::string plainName(std::string name) { return name; }
#endif

// Some file systems (Windows', and others a Linux may mount) match names in
// any case.
std::string lowered(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The folder (made canonical) and the name that `path` leads to once the
// links on its way, its own last name's included, are followed; false where
// its folder does not exist, so that nothing can be made there.
bool whereItLeads(const std::filesystem::path &path,
                  std::filesystem::path &folder, std::string &name) {
  namespace fs = std::filesystem;
  fs::path at = path;
  std::error_code error;
  // As many links as the system itself would follow.
  for (int hops = 0; hops < 40 && fs::is_symlink(at, error); ++hops) {
    const fs::path target = fs::read_symlink(at, error);
    if (error)
      return false;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  folder = fs::canonical(at.has_parent_path() ? at.parent_path() : ".", error);
  name = plainName(lowered(at.filename().string()));
  return !error;
}

} // namespace

bool isOwnFile(const char *path, const std::vector<std::string> &ownFiles,
               std::string &which) {
  namespace fs = std::filesystem;
  fs::path folder;
  std::string name;
  const bool placed = whereItLeads(path, folder, name);
  for (const std::string &own : ownFiles) {
    std::error_code error;
    // The same file under another name (a hard link) too.
    bool same = fs::equivalent(path, own, error) && !error;
    fs::path ownFolder;
    std::string ownName;
    if (!same && placed && whereItLeads(own, ownFolder, ownName))
      same = folder == ownFolder &&
             (name == ownName || isSaveTemporaryName(name, ownName));
    if (same) {
      which = own;
      return true;
    }
  }
  return false;
}

std::FILE *openFileToWrite(const char *path, bool force,
                           const std::vector<std::string> &ownFiles,
                           std::string &why, bool *created) {
  if (std::string own; isOwnFile(path, ownFiles, own)) {
    why = "it is the game's own file " + own;
    return nullptr;
  }
  // Looked at before it is opened: opening a device can do things.
  if (detail::nonRegularAt(path)) {
    why = "not a regular file";
    return nullptr;
  }
  // Exclusive create: a typo must not wipe out an earlier recording.
  int fd = openToWrite(path, true);
  if (created != nullptr)
    *created = fd >= 0;
  if (fd < 0 && errno == EEXIST && force)
    fd = openToWrite(path, false);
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

void removeIfStill(const char *path, std::FILE *file) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (file == nullptr || !fs::exists(path, error))
    return;
    // Compared by what the open file is, not by its name: another program may
    // have put a file of its own there since.
#if defined(_WIN32)
  // Windows lets no other program replace a file that is open here.
  const bool same = true;
#else
  struct stat open {
  }, named{};
  const bool same = ::fstat(numberOf(file), &open) == 0 &&
                    ::lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
                    open.st_ino == named.st_ino;
#endif
  if (same)
    fs::remove(path, error);
}

} // namespace platform
