#include "platform/os/instance_lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// How often a lock held by another is tried again while waiting for it.
constexpr int kRetryMilliseconds = 10;

void waitBeforeRetrying() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMilliseconds));
}

} // namespace

#if defined(_WIN32)

InstanceLock::Result InstanceLock::acquire(int waitMilliseconds) {
  const char *lockFile = path_.c_str();
  HANDLE file = CreateFileA(lockFile, GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A lock file this user may not write (another user's, or read-only) is
  // locked through a handle for reading: the lock is the same either way.
  if (file == INVALID_HANDLE_VALUE)
    file =
        CreateFileA(lockFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD why = GetLastError();
    if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND)
      return Result::Unlocked;
    error_ = why == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return Result::Unusable;
  }
  file_ = file;
  for (int waited = 0;; waited += kRetryMilliseconds) {
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   1, 0, &whole) != 0)
      return Result::Held;
    if (GetLastError() != ERROR_LOCK_VIOLATION)
      return Result::Unlocked;
    if (waited >= waitMilliseconds)
      return Result::TakenByAnother;
    waitBeforeRetrying();
  }
}

InstanceLock::~InstanceLock() {
  if (file_ != nullptr)
    CloseHandle(static_cast<HANDLE>(file_));
}

#else

InstanceLock::Result InstanceLock::acquire(int waitMilliseconds) {
  const char *lockFile = path_.c_str();
  // Never through a link (it could make a file anywhere), and never waiting
  // on a FIFO that nobody writes.
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  descriptor_ = ::open(lockFile, O_RDWR | O_CREAT | kFlags, 0644);
  // A lock file this user may not write (another user's, or in a read-only
  // folder) is locked through a descriptor for reading: flock does not care.
  if (descriptor_ < 0)
    descriptor_ = ::open(lockFile, O_RDONLY | kFlags);
  if (descriptor_ < 0) {
    // Only a folder where no lock file can be made, and none is there, runs
    // without one: nobody else can lock it either.
    if (errno == ENOENT)
      return Result::Unlocked;
    error_ = errno;
    return Result::Unusable;
  }
  for (int waited = 0;; waited += kRetryMilliseconds) {
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0)
      return Result::Held;
    // Only a lock held elsewhere keeps the game out; a file system without
    // locks is no reason not to play.
    if (errno != EWOULDBLOCK)
      return Result::Unlocked;
    if (waited >= waitMilliseconds)
      return Result::TakenByAnother;
    waitBeforeRetrying();
  }
}

InstanceLock::~InstanceLock() {
  if (descriptor_ >= 0)
    ::close(descriptor_);
}

#endif

std::string InstanceLock::refusal(Result result) const {
  switch (result) {
  case Result::TakenByAnother:
    return "another copy of the game is already running in this folder";
  case Result::Unusable:
    return "cannot open the lock file " + path_ + ": " + std::strerror(error_);
  case Result::Held:
  case Result::Unlocked:
    break;
  }
  return {};
}

} // namespace platform
