// Silences standard error for a scope. Some system libraries that SDL probes
// (ALSA without a sound card, Wayland without a session) print their own
// complaints straight to stderr; the game reports a failure itself, in one
// line, from SDL's error message.
#pragma once

#include <cstdio>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform::detail {

class MutedStderr {
public:
  MutedStderr() {
#if !defined(_WIN32)
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && sink >= 0)
      ::dup2(sink, STDERR_FILENO);
    if (sink >= 0)
      ::close(sink);
#endif
  }
  MutedStderr(const MutedStderr &) = delete;
  MutedStderr &operator=(const MutedStderr &) = delete;
  ~MutedStderr() {
#if !defined(_WIN32)
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
#endif
  }

private:
  [[maybe_unused]] int saved_ = -1;
};

} // namespace platform::detail
