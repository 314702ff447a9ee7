// The game in a window.
#include "platform/platform.h"
#include "platform/window_options.h"
#include "shell/command_line.h"
#include "shell/frame_loop.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>

#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>
#endif

namespace {

int run(int argc, const char *const *argv) {
  const CommandLine line = readCommandLine(argc, argv);
  switch (line.outcome) {
  case CommandLine::Refused:
    std::fprintf(stderr, "%s\n", line.complaint);
    return 2;
  case CommandLine::Help:
    printUsage(stdout);
    return 0;
  case CommandLine::Play:
    break;
  }
  platform::window::setOptions({line.fullscreen, line.scale});
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  platform::seedRandom(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  try {
    return runGame();
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "seahaul: out of memory\n");
    return 2;
  } catch (const std::exception &e) {
    // Nothing the game does throws on purpose; running out of memory while
    // loading is the likely one.
    std::fprintf(stderr, "seahaul: %s\n", e.what());
    return 2;
  }
}

} // namespace

#if defined(_WIN32)
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A windowed program has no console of its own; what it prints about its
  // options goes to the console it was started from, if any.
  if (AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  return run(__argc, __argv);
}
#else
int main(int argc, char **argv) { return run(argc, argv); }
#endif
