// seahaul-sim: the game without a window, driven by a key script, writing a
// trace of every tick. See --help.
#include "sim/run.h"

#include <cstdio>

int main(int argc, char **argv) {
  // Traces run to tens of thousands of long lines; write them in big blocks.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  return sim::runSimulator(argc, argv, sim::Streams{stdout, stderr, stdin});
}
