// How much of the 33.3 ms tick the game itself uses, in the heaviest sea the
// pool allows: 300 fish (100 of them sharks), 50 pellets falling and the net
// sinking through the crowd.
#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/food.h"
#include "fisher/net.h"
#include "fisher/player.h"
#include "platform/headless/headless.h"
#include "sea/fish.h"
#include "sea/play_tick.h"
#include "shell/frame_loop.h"
#include "shell/round.h"
#include "shell/start_up.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

namespace {

struct Sea {
  Fish fish[kFishSlots];
  FoodPellet food[kFoodSlots];
  Net net;
  Player player;
};

Sea crowded;

// False when Image/ did not load: a sea of missing pictures draws nothing
// and would time an empty frame.
bool startHeadless(bool render) {
  platform::headless::resetForTest();
  resetGameState();
  std::filesystem::current_path(SEAHAUL_SOURCE_DIR); // Image/ and Music/
  platform::headless::setRendering(render);
  startGame();
  startRound();
  game.readyPending = 0;
  game.roundClock = 600;
  for (int i = 0; i < kFishSlots; ++i) {
    spawnEgg(60 + (i * 37) % 680, 190 + (i * 53) % 370);
    Fish &f = game.fishPool[i];
    f.kind = i % 3 == 0 ? Shark : (i % 3 == 1 ? Tuna : YoungFish);
    f.fed = 1;
    f.age = 37 + i;
  }
  growFish(); // give every fish the form of its kind
  for (int i = 0; i < kFoodSlots; ++i)
    game.foodRing[i] = FoodPellet{1, 40 + i * 15, 160 + i * 8, 7, 10};
  game.net.state = NetSinking;
  game.net.x = 400;
  game.net.y = 300;
  std::memcpy(crowded.fish, game.fishPool, sizeof game.fishPool);
  std::memcpy(crowded.food, game.foodRing, sizeof game.foodRing);
  crowded.net = game.net;
  crowded.player = game.player;
  return platform::headless::isLoadedPicture(assets.backImage) &&
         platform::headless::isLoadedPicture(assets.sharkTiles[0]);
}

// Each iteration starts from the same crowd: the net and the sharks would
// otherwise empty the sea within a few ticks.
void restoreCrowd() {
  std::memcpy(game.fishPool, crowded.fish, sizeof game.fishPool);
  std::memcpy(game.foodRing, crowded.food, sizeof game.foodRing);
  game.net = crowded.net;
  game.player = crowded.player;
  game.scene = ScenePlay;
}

void BM_PlayTickLogic(benchmark::State &state) {
  if (!startHeadless(false)) {
    state.SkipWithError("Image/ did not load from " SEAHAUL_SOURCE_DIR);
    return;
  }
  for (auto _ : state) {
    restoreCrowd();
    playTick();
    benchmark::DoNotOptimize(game.fishPool);
  }
  state.counters["budget_ratio"] = benchmark::Counter(
      double(state.iterations()) / 30.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  platform::headless::resetForTest();
}
BENCHMARK(BM_PlayTickLogic)->Unit(benchmark::kMicrosecond);

void BM_PlayTickRendered(benchmark::State &state) {
  if (!startHeadless(true)) {
    state.SkipWithError("Image/ did not load from " SEAHAUL_SOURCE_DIR);
    return;
  }
  for (auto _ : state) {
    restoreCrowd();
    platform::clearBackBuffer();
    playTick();
    platform::present();
  }
  state.counters["budget_ratio"] = benchmark::Counter(
      double(state.iterations()) / 60.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  platform::headless::resetForTest();
}
BENCHMARK(BM_PlayTickRendered)->Unit(benchmark::kMillisecond);

} // namespace
