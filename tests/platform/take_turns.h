// On a bare X server (no window manager) a newly shown window takes the
// keyboard focus and nobody hands it back; the window that lost it then
// waits for its focus, as the game must. Window tests that CTest runs side
// by side therefore take turns, one window at a time.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform_test {

class TakeTurns {
public:
  TakeTurns()
      : fd_(::open(SEAHAUL_BINARY_DIR "/platform-window-tests.turn",
                   O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0)
      ::flock(fd_, LOCK_EX);
  }
  TakeTurns(const TakeTurns &) = delete;
  TakeTurns &operator=(const TakeTurns &) = delete;
  ~TakeTurns() {
    if (fd_ >= 0)
      ::close(fd_);
  }

private:
  int fd_;
};

} // namespace platform_test
