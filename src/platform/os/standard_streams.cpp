/*
 * Keeps the standard streams' numbers taken at start, turns two fatal write signals into errors,
 * and ends the process with one unbuffered line.
 */
#include "platform/os/standard_streams.h"

#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>
#endif

namespace platform {

void holdClosedStandardStreams() {
#if defined(_WIN32)
  if (AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
#else
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
      continue;
    const int opposite = stream == STDIN_FILENO ? O_WRONLY : O_RDONLY;
    const int sink = ::open("/dev/null", opposite);
    // open takes the lowest free number: with only 1 closed the sink is 1 itself, and closing it
    // would free the number again.
    if (sink >= 0 && sink != stream) {
      ::dup2(sink, stream);
      ::close(sink);
    }
  }
#endif
}

void letWritesFail() {
#if !defined(_WIN32)
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void endAtOnce(const char *line, int status) {
#if defined(_WIN32)
  [[maybe_unused]] const int written =
      _write(2, line, static_cast<unsigned>(std::strlen(line)));
  std::_Exit(status);
#else
  // Goes past stdio, whose buffers and locks a signal may have interrupted; a failed write is
  // ignored, as the process ends anyway.
  [[maybe_unused]] const auto written =
      ::write(STDERR_FILENO, line, std::strlen(line));
  ::_exit(status);
#endif
}

} // namespace platform
