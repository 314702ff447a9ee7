#include "platform/os/safe_save.h"

#include "platform/os/data_file.h"
#include "platform/os/descriptor.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <share.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

using detail::closeFile;
using detail::cutTo;
using detail::readAll;
using detail::writeAll;

// A fresh file is named after the file it replaces, this, and six
// characters. Fixed buffers: a save may come while the game runs, where
// nothing allocates.
constexpr char kFreshInfix[] = ".new-";
// Long enough for a file in the player's own folders.
constexpr std::size_t kMostPathLength = 1023;
constexpr std::size_t kRandomLength = 6;
constexpr char kNameCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

using FreshName = char[kMostPathLength + sizeof kFreshInfix + kRandomLength];

// --- the file operations, one set per system ---------------------------------

#if defined(_WIN32)

using Stat = struct _stat64;

bool isRegular(const Stat &about) {
  return (about.st_mode & _S_IFMT) == _S_IFREG;
}

// -1 with errno set when there is nothing to open or it may not be written.
int openExistingToWrite(const char *path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    errno = why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND ? ENOENT
                                                                       : EACCES;
    return -1;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                     FILE_ATTRIBUTE_DEVICE)) != 0) {
    errno = EACCES;
    return -1;
  }
  int file = -1;
  if (_sopen_s(&file, path, _O_WRONLY | _O_BINARY, _SH_DENYNO, 0) != 0)
    return -1;
  Stat about{};
  if (_fstat64(file, &about) != 0 || !isRegular(about)) {
    _close(file);
    errno = EACCES;
    return -1;
  }
  return file;
}

int createNew(const char *path) {
  int file = -1;
  return _sopen_s(&file, path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                  _SH_DENYNO, _S_IREAD | _S_IWRITE) == 0
             ? file
             : -1;
}

bool toStart(int file) { return _lseeki64(file, 0, SEEK_SET) == 0; }
bool syncToDisk(int file) { return _commit(file) == 0; }
void keepPermissions(int, int) {}
bool replaceFile(const char *from, const char *to) {
  return MoveFileExA(from, to,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void removeFile(const char *path) { _unlink(path); }
unsigned long long processNumber() { return _getpid(); }

#else

using Stat = struct stat;

bool isRegular(const Stat &about) { return S_ISREG(about.st_mode); }

// -1 with errno set when there is nothing to open or it may not be written.
// Opening without truncating changes nothing in the file.
int openExistingToWrite(const char *path) {
  Stat about{};
  if (::lstat(path, &about) != 0)
    return -1;
  if (!isRegular(about)) {
    errno = EACCES;
    return -1;
  }
  const int file = ::open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (file < 0)
    return -1;
  if (::fstat(file, &about) != 0 || !isRegular(about)) {
    ::close(file);
    errno = EACCES;
    return -1;
  }
  return file;
}

int createNew(const char *path) {
  // O_EXCL fails on any name already there, a link included.
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0666);
}

bool toStart(int file) { return ::lseek(file, 0, SEEK_SET) == 0; }
bool syncToDisk(int file) { return ::fsync(file) == 0; }
// The new file takes the old one's permissions: a best shared by a group
// stays shared, a private one private.
void keepPermissions(int from, int to) {
  Stat about{};
  if (::fstat(from, &about) == 0)
    (void)::fchmod(to, about.st_mode & 0777);
}
bool replaceFile(const char *from, const char *to) {
  return ::rename(from, to) == 0;
}
void removeFile(const char *path) { ::unlink(path); }
unsigned long long processNumber() {
  return static_cast<unsigned long long>(::getpid());
}

#endif

// --- built on them ----------------------------------------------------------

// Names for fresh files. Not the game's random generator: a save must not
// change what the game draws next.
std::uint64_t nextNameNumber() {
  static std::uint64_t state =
      static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count()) ^
      processNumber() << 32;
  // splitmix64
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A new file under a fresh name beside `path`, made only if nothing of that
// name exists, so it can never be a link to somewhere else. -1 with errno set
// when none can be made.
int createFresh(const char *path, FreshName &name) {
  constexpr std::size_t kChoices = sizeof kNameCharacters - 1;
  const int prefix =
      std::snprintf(name, sizeof name, "%s%s", path, kFreshInfix);
  if (prefix < 0 ||
      static_cast<std::size_t>(prefix) + kRandomLength >= sizeof name) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const auto start = static_cast<std::size_t>(prefix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t number = nextNameNumber();
    for (std::size_t i = 0; i < kRandomLength; ++i) {
      name[start + i] = kNameCharacters[number % kChoices];
      number /= kChoices;
    }
    name[start + kRandomLength] = '\0';
    const int file = createNew(name);
    if (file >= 0 || errno != EEXIST)
      return file;
  }
  errno = EEXIST;
  return -1;
}

bool isFreshName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kRandomLength ||
      name.substr(0, prefix.size()) != prefix)
    return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

} // namespace

std::optional<std::size_t> readSmallFile(const char *path, unsigned char *into,
                                         std::size_t most) {
  int file = -1;
  unsigned long long size = 0;
  if (detail::openRegularToRead(path, ~0ull, file, size) !=
      detail::OpenFault::None)
    return std::nullopt;
  bool failed = false;
  const std::size_t got = readAll(file, into, most, failed);
  closeFile(file);
  return got;
}

bool saveFileSafely(const char *path, const unsigned char *bytes,
                    std::size_t count, InPlace inPlace) {
  // Replaced only where opening it for writing would have been allowed. A
  // file the game could not even read must not lose what it holds.
  const int existing = openExistingToWrite(path);
  if (existing < 0 && errno != ENOENT)
    return false;

  // Opening the file for writing would empty it first, and a crash before
  // the write would lose what it held. Write a fresh file, flush it to disk
  // and rename it over the old one instead.
  FreshName fresh;
  const int file = createFresh(path, fresh);
  if (file < 0) {
    // A folder that takes no new files may still hold a file this user may
    // write: that one is written in place, its bytes over its bytes.
    const int why = errno;
    if (existing < 0) {
      errno = why;
      return false;
    }
    const bool folderRefuses = inPlace == InPlace::WhereFolderRefuses &&
                               (why == EACCES || why == EPERM || why == EROFS);
    bool saved = folderRefuses && toStart(existing) &&
                 writeAll(existing, bytes, count) &&
                 cutTo(existing, static_cast<long long>(count)) &&
                 syncToDisk(existing);
    const int writeWhy = folderRefuses ? errno : why;
    saved = closeFile(existing) && saved;
    errno = writeWhy;
    return saved;
  }
  if (existing >= 0) {
    keepPermissions(existing, file);
    // Windows renames nothing over a file that is still open.
    closeFile(existing);
  }
  bool saved = writeAll(file, bytes, count) && syncToDisk(file);
  int why = errno;
  if (!closeFile(file) && saved) {
    saved = false;
    why = errno;
  }
  if (saved && !replaceFile(fresh, path)) {
    saved = false;
    why = errno;
  }
  if (!saved) {
    removeFile(fresh);
    errno = why;
  }
  return saved;
}

bool isSaveTemporaryName(std::string_view name, std::string_view file) {
  if (name.substr(0, file.size()) != file)
    return false;
  const std::string_view rest = name.substr(file.size());
  const std::string_view infix = kFreshInfix;
  return rest == infix.substr(0, infix.size() - 1) ||
         (rest.substr(0, infix.size()) == infix &&
          isFreshName(rest.substr(infix.size()), ""));
}

namespace {

// Calls `found` with each regular file beside `path` that a killed save of
// it left, or `earlier` names; a folder or a link of such a name is
// somebody else's.
template <typename Found>
void forEachStraySave(const char *path, const char *earlier, Found found) {
  namespace fs = std::filesystem;
  const fs::path whole(path);
  const fs::path folder =
      whole.has_parent_path() ? whole.parent_path() : fs::path(".");
  const std::string prefix = whole.filename().string() + kFreshInfix;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!isFreshName(name, prefix) && (earlier == nullptr || name != earlier))
      continue;
    std::error_code ignored;
    if (entry->symlink_status(ignored).type() == fs::file_type::regular)
      found(entry->path());
  }
}

} // namespace

bool hasStraySaves(const char *path) {
  bool any = false;
  forEachStraySave(path, nullptr,
                   [&any](const std::filesystem::path &) { any = true; });
  return any;
}

void removeStraySaves(const char *path, const char *earlier) {
  forEachStraySave(path, earlier, [](const std::filesystem::path &stray) {
    std::error_code ignored;
    std::filesystem::remove(stray, ignored);
  });
}

} // namespace platform
