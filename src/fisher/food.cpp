#include "fisher/food.h"

#include "core/arena.h"
#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/reach.h"
#include "platform/api/platform.h"

#include <cstdint>

void resetFood() {
  for (FoodPellet &p : game.foodRing)
    p = FoodPellet{0, 0, 0, 7, 10};
  game.nextFood = 0;
}

void dropFood() {
  if (!pressedThisTick(KeyW))
    return;
  // The slot is taken even if its pellet is still falling.
  FoodPellet &p = game.foodRing[game.nextFood];
  p.active = 1;
  p.x = game.player.x;
  p.y = kWaterLineY;
  platform::playSound(assets.foodSound, platform::PlayMode::Background, 1);
  game.nextFood = game.nextFood + 1 == kFoodSlots ? 0 : game.nextFood + 1;
}

void feedFish() {
  // The fish that can eat, in slot order, gathered once: eating changes a
  // fish's form, never whether it lives or where it is, so each pellet
  // meets the same fish in the same order as a scan of every slot would.
  // A sea of pellets over an empty school costs a pass, not a pass a pellet.
  std::int16_t living[kFishSlots];
  int count = 0;
  for (int i = 0; i < kFishSlots; ++i)
    if (game.fishPool[i].alive == 1)
      living[count++] = static_cast<std::int16_t>(i);
  for (FoodPellet &p : game.foodRing) {
    for (int k = 0; k < count && p.active == 1; ++k) {
      Fish &f = game.fishPool[living[k]];
      if (withinDistance(p.x, p.y, f.x, f.y, p.radius + f.radius)) {
        p.active = 0;
        if (f.kind < kLastKind) {
          f.kind += 1;
          f.fed = 1;
        }
      }
    }
  }
}

void movePellets() {
  for (FoodPellet &p : game.foodRing) {
    if (p.active == 1)
      p.y += p.vy;
    if (p.y >= kScreenHeight)
      p.active = 0;
  }
}

void drawPellets() {
  for (const FoodPellet &p : game.foodRing)
    if (p.active == 1)
      platform::drawPictureCentred(p.x, p.y, 1.0, 0.0, assets.foodImage, 1, 0);
}
