/*
 * Probes descriptors 0, 1 and 2 in turn and fills the closed ones; does nothing on Windows.
 */
#include "platform/standard_streams.h"

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>
#endif

namespace platform {

void holdClosedStandardStreams() {
#if !defined(_WIN32)
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
      continue;
    const int opposite = stream == STDIN_FILENO ? O_WRONLY : O_RDONLY;
    const int sink = ::open("/dev/null", opposite);
    // open takes the lowest free number, normally the stream's own, and that one must stay open.
    if (sink >= 0 && sink != stream) {
      ::dup2(sink, stream);
      ::close(sink);
    }
  }
#endif
}

} // namespace platform
