// seahaul-sim: the game without a window, driven by a key script, writing a
// trace of every tick. See --help.
#include "sim/run.h"

#include <cstdio>
#include <exception>
#include <new>

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// A standard stream started closed leaves its number free, and the next
// file opened (the lock file, a temporary "HiScore.dat") would take it:
// the trace or a message would land in that file. /dev/null holds the number
// instead, opened the other way round so that using the stream still fails
// as a closed one does.
void holdClosedStandardStreams() {
#if !defined(_WIN32)
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
      continue;
    const int opposite = stream == STDIN_FILENO ? O_WRONLY : O_RDONLY;
    const int sink = ::open("/dev/null", opposite);
    if (sink >= 0 && sink != stream) {
      ::dup2(sink, stream);
      ::close(sink);
    }
  }
#endif
}

} // namespace

int main(int argc, char **argv) {
  holdClosedStandardStreams();
  // Traces run to tens of thousands of long lines; write them in big blocks.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  try {
    return sim::runSimulator(argc, argv, sim::Streams{stdout, stderr, stdin});
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "seahaul-sim: out of memory\n");
    return 2;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "seahaul-sim: %s\n", e.what());
    return 2;
  }
}
