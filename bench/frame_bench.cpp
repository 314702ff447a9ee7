// The game's own frame loop in a real window, watched from inside: every
// presentation the game makes is timestamped on its way out (the link wraps
// platform::present, see CMakeLists.txt), so nothing in the game changes.
//
//   seahaul-frame-bench pacing SECONDS   the play scene for SECONDS: ticks per
//                                        second and the longest gaps
//   seahaul-frame-bench startup LAUNCHED  time from LAUNCHED (steady clock,
//                                        ns, taken by the caller just before
//                                        it started this program) to the
//                                        first picture on screen and to the
//                                        finished title, with the steps of
//                                        the start between
//
// The start-up is seen as a player sees it: the link also wraps SDL's present,
// and each picture the window presents is read back and hashed just before it
// goes out. The title is the first of them that equals the still title the
// window shows a second later; every picture before it was black or partial.
//
// Run it where Image/ and Music/ are, on a display.
#include "core/game_state.h"
#include "platform/api/platform.h"
#include "shell/frame_loop.h"
#include "shell/start_up.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

std::vector<Clock::time_point> presents;
bool recording = false;
Clock::time_point firstPresent{};
Clock::time_point lastPresent{};
// The steps of the start: the library's is stamped on its way out (the link
// wraps it).
Clock::time_point libraryStarted{};
Clock::time_point filesLoaded{};
double libraryCpu = 0;
double filesCpu = 0;
double firstPresentCpu = 0;

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The CPU time the game's thread has used, in ms: under a busy machine's
// load the wall clock stretches, this much less.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 +
         static_cast<double>(now.tv_nsec) / 1e6;
}

// A picture the window put on the screen: when, the game's thread's CPU time
// then, and a hash of its pixels.
struct Shown {
  Clock::time_point at;
  double cpu;
  std::uint64_t hash;
};
std::vector<Shown> shown;

// FNV-1a over the pixels: equal pictures, equal hashes.
std::uint64_t hashOf(const std::vector<Uint32> &pixels) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const Uint32 pixel : pixels) {
    hash ^= pixel & 0x00FFFFFFu;
    hash *= 1099511628211ull;
  }
  return hash;
}

} // namespace

extern "C" void __real_SDL_RenderPresent(SDL_Renderer *renderer);

extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer *renderer) {
  int width = 0;
  int height = 0;
  std::uint64_t hash = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) == 0 && width > 0 &&
      height > 0) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(width) *
                               static_cast<std::size_t>(height));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888,
                             pixels.data(), width * 4) == 0)
      hash = hashOf(pixels);
  }
  if (shown.size() < shown.capacity())
    shown.push_back(Shown{Clock::now(), threadCpuMs(), hash});
  __real_SDL_RenderPresent(renderer);
}

extern "C" int __real__ZN8platform12startLibraryEv();

extern "C" int __wrap__ZN8platform12startLibraryEv() {
  const int result = __real__ZN8platform12startLibraryEv();
  libraryStarted = Clock::now();
  libraryCpu = threadCpuMs();
  return result;
}

extern "C" int __real__ZN8platform7presentEv();

extern "C" int __wrap__ZN8platform7presentEv() {
  const int result = __real__ZN8platform7presentEv();
  const auto now = Clock::now();
  if (firstPresent == Clock::time_point{}) {
    firstPresent = now;
    firstPresentCpu = threadCpuMs();
  }
  lastPresent = now;
  if (recording && presents.size() < presents.capacity())
    presents.push_back(now);
  return result;
}

namespace {

int pacing(double seconds) {
  startGame();
  // Into a round the way Start goes: the round start, then the READY wave's
  // one long tick, which is meant to hold the picture and is not measured.
  game.scene = SceneRoundStart;
  if (!runTick() || !runTick())
    return 1;
  presents.reserve(static_cast<std::size_t>(seconds * 60 * 2 + 100));
  std::vector<Clock::time_point> tickEnds;
  tickEnds.reserve(presents.capacity());
  recording = true;
  const auto start = Clock::now();
  tickEnds.push_back(start);
  const auto until = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(seconds));
  while (Clock::now() < until) {
    if (!runTick())
      return 1;
    tickEnds.push_back(Clock::now());
  }
  recording = false;
  endGame();

  const double elapsed = ms(tickEnds.back() - tickEnds.front()) / 1000.0;
  const auto longest = [](const std::vector<Clock::time_point> &at) {
    Clock::duration worst{};
    for (std::size_t i = 1; i < at.size(); ++i)
      worst = std::max(worst, at[i] - at[i - 1]);
    return worst;
  };
  int lateTicks = 0;
  for (std::size_t i = 1; i < tickEnds.size(); ++i)
    lateTicks += ms(tickEnds[i] - tickEnds[i - 1]) > 40.0 ? 1 : 0;
  std::printf("ticks %zu in %.3f s: %.2f ticks/s; presents %.2f/s\n",
              tickEnds.size() - 1, elapsed, (tickEnds.size() - 1) / elapsed,
              (presents.size() - 1) / ms(presents.back() - presents.front()) *
                  1000.0);
  std::printf("longest gap between presents %.2f ms; longest tick %.2f ms; "
              "ticks over 40 ms: %d\n",
              ms(longest(presents)), ms(longest(tickEnds)), lateTicks);
  return 0;
}

int startup(long long launchedNs) {
  const Clock::time_point launched{std::chrono::nanoseconds(launchedNs)};
  const auto inMain = Clock::now();
  shown.reserve(1000);
  startGame();
  filesLoaded = Clock::now();
  filesCpu = threadCpuMs();
  // A second and a half of the title, still after its first picture.
  for (int tick = 0; tick < 45; ++tick)
    if (!runTick())
      return 1;
  if (shown.empty())
    return 1;
  const std::uint64_t still = shown.back().hash;
  std::size_t title = 0;
  while (shown[title].hash != still)
    ++title;
  std::printf("first present %.1f ms after launch; the title %.1f ms; "
              "pictures before the title: %zu\n",
              ms(shown.front().at - launched), ms(shown[title].at - launched),
              title);
  std::printf("steps: main %.1f ms, library %.1f ms, files %.1f ms, "
              "title tick begun %.1f ms\n",
              ms(inMain - launched), ms(libraryStarted - launched),
              ms(filesLoaded - launched), ms(firstPresent - launched));
  std::printf("CPU of the game's thread: library %.1f ms, files %.1f ms, "
              "title tick begun %.1f ms, title %.1f ms\n",
              libraryCpu, filesCpu, firstPresentCpu, shown[title].cpu);
  endGame();
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "pacing") == 0)
    return pacing(std::atof(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "startup") == 0)
    return startup(std::atoll(argv[2]));
  std::fprintf(stderr, "usage: %s pacing SECONDS | startup LAUNCHED_NS\n",
               argv[0]);
  return 2;
}
