// seahaul-sim: the game without a window, driven by a key script, writing a
// trace of every tick. See --help.
#include "platform/os/standard_streams.h"
#include "sim/run.h"

#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char **argv) {
  platform::holdClosedStandardStreams();
  platform::letWritesFail();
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
