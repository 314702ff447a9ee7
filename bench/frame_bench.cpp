// The game's own frame loop in a real window, watched from inside: every
// presentation the game makes is timestamped on its way out (the link wraps
// platform::present, see CMakeLists.txt), so nothing in the game changes.
//
//   seahaul-frame-bench pacing SECONDS   the play scene for SECONDS: ticks per
//                                        second and the longest gaps
//   seahaul-frame-bench startup LAUNCHED  time from LAUNCHED (steady clock,
//                                        ns, taken by the caller just before
//                                        it started this program) to the
//                                        first picture on screen
//
// Run it where Image/ and Music/ are, on a display.
#include "core/game_state.h"
#include "platform/api/platform.h"
#include "shell/frame_loop.h"
#include "shell/start_up.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

std::vector<Clock::time_point> presents;
bool recording = false;
Clock::time_point firstPresent{};
Clock::time_point lastPresent{};

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

extern "C" int __real__ZN8platform7presentEv();

extern "C" int __wrap__ZN8platform7presentEv() {
  const int result = __real__ZN8platform7presentEv();
  const auto now = Clock::now();
  if (firstPresent == Clock::time_point{})
    firstPresent = now;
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
  startGame();
  runTick();
  // The first tick ends with the title drawn.
  std::printf("first present %.1f ms after launch; the title %.1f ms\n",
              ms(firstPresent - launched), ms(lastPresent - launched));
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
