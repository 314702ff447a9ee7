// Two copies of the game in one folder would fight over "HiScore.dat": the
// second one's round end would overwrite the first one's best. The game and
// the simulator both take this lock on the working folder before they may
// write the file, and keep it for as long as they run. The settings file,
// which copies in any folder share, is saved under a lock of its own, held
// only while it is saved.
#pragma once

#include <string>
#include <utility>

namespace platform {

// In the working folder, beside "HiScore.dat".
inline constexpr const char *kLockFileName = ".seahaul.lock";

class InstanceLock {
public:
  enum class Result {
    Held,           // this process holds the lock
    Unlocked,       // no lock can exist here; runs without one
    TakenByAnother, // another copy holds it: keep out
    Unusable,       // a lock file is there but cannot be opened at all
  };

  // The lock file at `path`, by default the working folder's.
  explicit InstanceLock(std::string path = kLockFileName)
      : path_(std::move(path)) {}
  InstanceLock(const InstanceLock &) = delete;
  InstanceLock &operator=(const InstanceLock &) = delete;
  // The file stays: deleting it would let a third copy lock a new file while
  // the second still waits on the old one.
  ~InstanceLock();

  // Another holder is waited for up to `waitMilliseconds`.
  Result acquire(int waitMilliseconds = 0);
  // One line, no newline, for a result that keeps the program out.
  std::string refusal(Result result) const;

private:
  std::string path_;
  int error_ = 0; // why the lock file could not be opened
#if defined(_WIN32)
  void *file_ = nullptr;
#else
  int descriptor_ = -1;
#endif
};

} // namespace platform
