#include "shell/hiscore_file.h"

#include "core/game_state.h"
#include "platform/platform.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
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

namespace {

HiScoreSource source;

constexpr const char *kHiScoreFile = "HiScore.dat";
// A save writes a fresh file named this and six characters, then renames it
// over "HiScore.dat".
constexpr char kTemporaryPrefix[] = "HiScore.dat.new-";
constexpr std::size_t kTemporaryPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr std::size_t kTemporaryRandomLength = 6;
constexpr char kNameCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The one name earlier versions wrote to; a crash may have left it behind.
constexpr const char *kEarlierTemporary = "HiScore.dat.new";

using TemporaryName = char[kTemporaryPrefixLength + kTemporaryRandomLength + 1];

// --- the file operations, one set per system ---------------------------------

#if defined(_WIN32)

using Stat = struct _stat64;

bool isRegular(const Stat &about) {
  return (about.st_mode & _S_IFMT) == _S_IFREG;
}

int openToRead(const char *path) {
  Stat about{};
  if (_stat64(path, &about) != 0 || !isRegular(about))
    return -1;
  int file = -1;
  if (_sopen_s(&file, path, _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0)
    return -1;
  if (_fstat64(file, &about) != 0 || !isRegular(about)) {
    _close(file);
    return -1;
  }
  return file;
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

long long readSome(int file, unsigned char *into, std::size_t most) {
  return _read(file, into, static_cast<unsigned>(most));
}

long long writeSome(int file, const unsigned char *from, std::size_t most) {
  return _write(file, from, static_cast<unsigned>(most));
}

bool toStart(int file) { return _lseeki64(file, 0, SEEK_SET) == 0; }
bool cutTo(int file, long long size) { return _chsize_s(file, size) == 0; }
bool syncToDisk(int file) { return _commit(file) == 0; }
bool closeFile(int file) { return _close(file) == 0; }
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

int openToRead(const char *path) {
  // Looked at before it is opened, and opened so that a FIFO cannot hold the
  // open up; looked at again once open, in case it was swapped in between.
  Stat about{};
  if (::stat(path, &about) != 0 || !isRegular(about))
    return -1;
  const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0)
    return -1;
  if (::fstat(file, &about) != 0 || !isRegular(about)) {
    ::close(file);
    return -1;
  }
  return file;
}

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

long long readSome(int file, unsigned char *into, std::size_t most) {
  return ::read(file, into, most);
}

long long writeSome(int file, const unsigned char *from, std::size_t most) {
  return ::write(file, from, most);
}

bool toStart(int file) { return ::lseek(file, 0, SEEK_SET) == 0; }
bool cutTo(int file, long long size) { return ::ftruncate(file, size) == 0; }
bool syncToDisk(int file) { return ::fsync(file) == 0; }
bool closeFile(int file) { return ::close(file) == 0; }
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

// --- built on them
// -------------------------------------------------------------

bool writeWhole(int file, const unsigned char *bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const long long n = writeSome(file, bytes + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Names for temporary files. Not the game's random generator: a save must
// not change what the game draws next.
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

// A new file under a fresh name beside "HiScore.dat", made only if nothing
// of that name exists, so it can never be a link to somewhere else. -1 with
// errno set when none can be made.
int createTemporary(TemporaryName &name) {
  constexpr std::size_t kChoices = sizeof kNameCharacters - 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = 0; i < kTemporaryPrefixLength; ++i)
      name[i] = kTemporaryPrefix[i];
    std::uint64_t number = nextNameNumber();
    for (std::size_t i = 0; i < kTemporaryRandomLength; ++i) {
      name[kTemporaryPrefixLength + i] = kNameCharacters[number % kChoices];
      number /= kChoices;
    }
    name[kTemporaryPrefixLength + kTemporaryRandomLength] = '\0';
    const int file = createNew(name);
    if (file >= 0 || errno != EEXIST)
      return file;
  }
  errno = EEXIST;
  return -1;
}

bool isOurTemporary(const std::string &name) {
  if (name == kEarlierTemporary)
    return true;
  if (name.size() != kTemporaryPrefixLength + kTemporaryRandomLength ||
      name.compare(0, kTemporaryPrefixLength, kTemporaryPrefix) != 0)
    return false;
  for (std::size_t i = kTemporaryPrefixLength; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

// The temporary files of saves that were killed before their rename. Only
// regular files: a folder or a link of such a name is somebody else's.
void removeStrayTemporaries() {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator entry(".", error), end; !error && entry != end;
       entry.increment(error)) {
    if (!isOurTemporary(entry->path().filename().string()))
      continue;
    std::error_code ignored;
    if (entry->symlink_status(ignored).type() == fs::file_type::regular)
      fs::remove(entry->path(), ignored);
  }
}

// What "HiScore.dat" holds; none when it is not a regular file that can be
// read. A short file gives the bytes it has as the low-order ones.
std::optional<std::int32_t> readStoredBest() {
  const int file = openToRead(kHiScoreFile);
  if (file < 0)
    return std::nullopt;
  unsigned char bytes[4] = {0, 0, 0, 0};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const long long n = readSome(file, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  closeFile(file);
  const std::uint32_t value =
      std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
      std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
  return static_cast<std::int32_t>(value);
}

// The write itself; false with errno set when the file is as it was.
bool writeBest(std::int32_t best) {
  const std::uint32_t value = static_cast<std::uint32_t>(best);
  const unsigned char bytes[4] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};

  // "HiScore.dat" is replaced only where opening it for writing would have
  // been allowed: where it is absent, or a regular file this user may write.
  // A file the game could not even read must not lose the best it holds.
  const int existing = openExistingToWrite(kHiScoreFile);
  if (existing < 0 && errno != ENOENT)
    return false;

  // Opening "HiScore.dat" for writing would empty it first, and a crash
  // before the write would lose the best score. Write a fresh file, flush it
  // to disk and rename it over the old one instead.
  TemporaryName temporary;
  const int fresh = createTemporary(temporary);
  if (fresh < 0) {
    // A folder that takes no new files may still hold a file this user may
    // write: that one is written in place, four bytes over four bytes.
    const int why = errno;
    if (existing < 0) {
      errno = why;
      return false;
    }
    const bool folderRefuses = why == EACCES || why == EPERM || why == EROFS;
    bool saved = folderRefuses && toStart(existing) &&
                 writeWhole(existing, bytes, sizeof bytes) &&
                 cutTo(existing, sizeof bytes) && syncToDisk(existing);
    const int writeWhy = folderRefuses ? errno : why;
    saved = closeFile(existing) && saved;
    errno = writeWhy;
    return saved;
  }
  if (existing >= 0) {
    keepPermissions(existing, fresh);
    // Windows renames nothing over a file that is still open.
    closeFile(existing);
  }
  bool saved = writeWhole(fresh, bytes, sizeof bytes) && syncToDisk(fresh);
  int why = errno;
  if (!closeFile(fresh) && saved) {
    saved = false;
    why = errno;
  }
  if (saved && !replaceFile(temporary, kHiScoreFile)) {
    saved = false;
    why = errno;
  }
  if (!saved) {
    removeFile(temporary);
    errno = why;
  }
  return saved;
}

} // namespace

void setHiScoreSource(const HiScoreSource &from) { source = from; }

void loadHiScore() {
  hiScore = 0;
  // Whatever the best comes from, a save that died half way is cleaned up.
  removeStrayTemporaries();
  if (source.given) {
    hiScore = *source.given;
    return;
  }
  if (const std::optional<std::int32_t> stored = readStoredBest())
    hiScore = *stored;
}

bool saveHiScore(std::int32_t best) {
  if (!source.saves)
    return false;
  // Two copies in a folder where no lock file can be made both save: the
  // higher best stays, whichever round ends last.
  if (const std::optional<std::int32_t> stored = readStoredBest();
      stored && *stored >= best)
    return true;
  if (!writeBest(best)) {
    const int why = errno;
    std::fprintf(stderr,
                 "%s: the new best %d could not be saved in %s, which keeps "
                 "the one it had: %s\n",
                 source.program, static_cast<int>(best), kHiScoreFile,
                 std::strerror(why));
    return false;
  }
  platform::fileSaved(kHiScoreFile);
  return true;
}
