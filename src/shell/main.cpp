// The game in a window.
#include "platform/platform.h"
#include "shell/frame_loop.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>

#if defined(_WIN32)
#include <windows.h>
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
#else
int main() {
#endif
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
