#include "sea/fish.h"

#include "core/assets.h"

namespace {

// The sheet of a kind, or nullptr for kinds outside 1 to 4.
const Handle *sheetOf(std::int32_t kind) {
  switch (kind) {
  case Egg:
    return assets.eggTiles;
  case YoungFish:
    return assets.youngFishTiles;
  case Tuna:
    return assets.tunaTiles;
  case Shark:
    return assets.sharkTiles;
  default:
    return nullptr;
  }
}

} // namespace

void clearFishPool() {
  // sprite, age, frame and fed are left as the last round had them.
  for (Fish &f : FishPool) {
    f.x = 0;
    f.y = 0;
    f.radius = 5;
    f.kind = Egg;
    f.vx = 0.0f;
    f.vy = 0.0f;
    f.alive = 0;
    f.mirrored = 0;
  }
}

void spawnEgg(std::int32_t x, std::int32_t y) {
  for (Fish &f : FishPool) {
    if (f.alive == 1)
      continue;
    f.x = x;
    f.y = y;
    f.radius = 5;
    f.kind = Egg;
    f.vx = 0.0f;
    f.vy = 2.0f;
    f.frame = 0;
    f.sprite = assets.eggTiles[0];
    f.age = 0;
    f.alive = 1;
    f.mirrored = 0;
    return; // fed keeps whatever it held
  }
}

void growFish() {
  for (Fish &f : FishPool) {
    if (f.alive != 1)
      continue;
    switch (f.kind) {
    case Egg:
      f.age += 1;
      break;
    case YoungFish:
      if (f.fed == 1) {
        f.sprite = assets.youngFishTiles[0];
        f.vx = -3.0f;
        f.vy = 3.0f;
        f.radius = 8;
      }
      f.age += 1;
      f.fed = 0;
      break;
    case Tuna:
      if (f.fed == 1) {
        f.sprite = assets.tunaTiles[0];
        f.vx = -6.0f;
        f.vy = 6.0f;
        f.radius = 11;
        f.mirrored = 0;
      }
      f.age += 1;
      f.fed = 0;
      break;
    case Shark:
      if (f.fed == 1) {
        f.sprite = assets.sharkTiles[0];
        f.vx = -6.0f;
        f.vy = 6.0f;
        f.radius = 15;
        f.mirrored = 0;
      }
      f.age += 1;
      // Every live shark hums every tick.
      platform::playSound(assets.sharkSound, platform::PlayBackground, 1);
      f.fed = 0;
      break;
    default:
      // Kinds above 4 (the O key) neither age nor take a form.
      break;
    }
  }
}

void layEggs() {
  // An egg laid into a higher slot is visited later in this same pass; being
  // an egg, it lays nothing.
  for (int i = 0; i < kFishSlots; ++i) {
    const Fish &f = FishPool[i];
    if (f.alive == 1 && f.age % 350 == 0 && f.kind == Tuna)
      spawnEgg(f.x, f.y);
  }
}

void animateFish(std::int32_t period) {
  for (Fish &f : FishPool) {
    if (f.alive != 1 || f.age % period != 0)
      continue;
    f.frame = f.frame == 3 ? 0 : f.frame + 1;
    if (const Handle *sheet = sheetOf(f.kind); sheet != nullptr)
      f.sprite = sheet[f.frame];
  }
}

void sharksEat() {
  for (const Fish &shark : FishPool) {
    if (shark.kind != Shark || shark.alive != 1)
      continue;
    for (Fish &prey : FishPool) {
      if (prey.alive != 1 || prey.kind == Shark)
        continue;
      const std::int32_t dx = shark.x - prey.x;
      const std::int32_t dy = shark.y - prey.y;
      const std::int32_t r = shark.radius + prey.radius;
      if (dx * dx + dy * dy <= r * r)
        prey.alive = 0;
    }
  }
}

void drawFish() {
  for (const Fish &f : FishPool)
    if (f.alive == 1)
      platform::drawPictureCentred(f.x, f.y, 1.0, 0.0, f.sprite, 1, f.mirrored);
}
