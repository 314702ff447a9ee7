// The game in a window.
#include "platform/platform.h"
#include "shell/frame_loop.h"

#include <chrono>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
#else
int main() {
#endif
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  platform::seedRandom(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  return runGame();
}
