// Steady play must not touch the heap: an allocation can stall a tick for
// as long as the allocator likes, and one per tick adds up to a leak or a
// fragmented heap over a long session. Every malloc family call of the
// process is counted (glibc lets a program define them and forward to its
// own), over 10,000 ticks of headless play with the calls recorded, as the
// simulator runs the game.
#include "core/game_state.h"
#include "platform/api/platform.h"
#include "platform/headless/headless.h"
#include "sea/fish.h"
#include "sea/play_tick.h"
#include "shell/frame_loop.h"
#include "shell/start_up.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};

void *counted(void *block) {
  if (counting.load(std::memory_order_relaxed))
    allocations.fetch_add(1, std::memory_order_relaxed);
  return block;
}

} // namespace

extern "C" {

void *malloc(std::size_t size) noexcept { return counted(__libc_malloc(size)); }

void *calloc(std::size_t count, std::size_t size) noexcept {
  return counted(__libc_calloc(count, size));
}

void *realloc(void *block, std::size_t size) noexcept {
  return counted(__libc_realloc(block, size));
}

void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  return counted(__libc_memalign(alignment, size));
}

void *memalign(std::size_t alignment, std::size_t size) noexcept {
  return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void **out, std::size_t alignment,
                   std::size_t size) noexcept {
  void *block = counted(__libc_memalign(alignment, size));
  if (block == nullptr)
    return ENOMEM;
  *out = block;
  return 0;
}

void free(void *block) noexcept { __libc_free(block); }

} // extern "C"

namespace {

namespace headless = platform::headless;

// The keys of tick t: a round started with Z and held in play with G (past
// the time limit it never ends), the fisher walking to and fro, food, the
// net, eggs dropped until the pool is full and fish grown into sharks.
void setKeysFor(int t) {
  const auto tap = [t](int key, int every, int phase) {
    headless::setKey(key, t % every == phase);
  };
  tap(KeyZ, 100000, 1);
  headless::setKey(KeyG, t >= 5);
  headless::setKey(KeyLeft, t % 80 >= 10 && t % 80 < 30);
  headless::setKey(KeyRight, t % 80 >= 50 && t % 80 < 70);
  tap(KeyW, 40, 7);
  tap(KeyQ, 150, 20);
  tap(KeyP, 10, 3);
  tap(KeyO, 5000, 2500);
}

TEST(SteadyPlay, TenThousandTicksAllocateNothing) {
  const support::ScratchFolder folder;
  folder.linkAssets();

  // The counter has to see what it is meant to see, or a zero means nothing.
  {
    void *(*volatile allocate)(std::size_t) = &std::malloc;
    counting = true;
    std::free(allocate(16));
    counting = false;
    ASSERT_EQ(allocations.exchange(0), 1) << "malloc is not counted";
  }

  headless::resetForTest();
  resetGameState();
  platform::seedRandom(game.random, 1);
  headless::setRecording(true);
  headless::setRendering(false);
  startGame();

  constexpr int kWarmUp = 1000;
  constexpr int kMeasured = 10000;
  int t = 1;
  const auto tick = [&t] {
    setKeysFor(t++);
    headless::resetPresentCount();
    headless::clearCalls();
    return runTick();
  };
  for (int i = 0; i < kWarmUp; ++i)
    ASSERT_TRUE(tick()) << "tick " << t;

  const auto alive = [] {
    int n = 0;
    for (const Fish &f : game.fishPool)
      n += f.alive == 1 ? 1 : 0;
    return n;
  };
  int crowd = 0;
  counting = true;
  bool running = true;
  for (int i = 0; i < kMeasured && running; ++i) {
    running = tick();
    crowd = std::max(crowd, alive());
  }
  counting = false;
  const long long counted = allocations.load();

  ASSERT_TRUE(running) << "the game ended at tick " << t;
  std::printf("heap allocations in %d ticks of play: %lld (%.4f per tick); "
              "up to %d fish\n",
              kMeasured, counted, double(counted) / kMeasured, crowd);
  EXPECT_EQ(counted, 0);

  // The ticks were real play: in a round, a crowded sea, calls recorded.
  EXPECT_EQ(game.scene, ScenePlay);
  EXPECT_GT(game.roundClock, kMeasured);
  EXPECT_GT(crowd, 100);
  EXPECT_GT(headless::callCount(), alive());

  headless::resetForTest();
}

} // namespace
