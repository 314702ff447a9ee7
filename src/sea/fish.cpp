#include "sea/fish.h"

#include "core/assets.h"

namespace {

// The sheet of a kind, or nullptr for a kind that is no fish kind.
const Handle *sheetOf(std::int32_t kind) {
  return isFishKind(kind) ? kFishForms[kind].sheet : nullptr;
}

void takeForm(Fish &f, const FishForm &form) {
  f.sprite = form.sheet[0];
  f.vx = form.vx;
  f.vy = form.vy;
  f.radius = form.radius;
  if (form.facesLeft)
    f.mirrored = 0;
}

} // namespace

void clearFishPool() {
  // sprite, age, frame and fed are left as the last round had them.
  const FishForm &free = kFishForms[0];
  for (Fish &f : game.fishPool) {
    f.x = 0;
    f.y = 0;
    f.radius = free.radius;
    f.kind = Egg;
    f.vx = free.vx;
    f.vy = free.vy;
    f.alive = 0;
    f.mirrored = 0;
  }
}

void spawnEgg(std::int32_t x, std::int32_t y) {
  for (Fish &f : game.fishPool) {
    if (f.alive == 1)
      continue;
    f.x = x;
    f.y = y;
    f.kind = Egg;
    takeForm(f, kFishForms[Egg]);
    f.frame = 0;
    f.age = 0;
    f.alive = 1;
    return; // fed keeps whatever it held
  }
}

void growFish() {
  for (Fish &f : game.fishPool) {
    // Kinds past the last (the O key) neither age nor take a form.
    if (f.alive != 1 || !isFishKind(f.kind))
      continue;
    f.age += 1;
    // An egg took its form when it was laid, and leaves fed alone.
    if (f.kind == Egg)
      continue;
    if (f.fed == 1)
      takeForm(f, kFishForms[f.kind]);
    f.fed = 0;
    // Every live shark hums every tick.
    if (f.kind == Shark)
      platform::playSound(assets.sharkSound, platform::PlayMode::Background, 1);
  }
}

void layEggs() {
  // An egg laid into a higher slot is visited later in this same pass; being
  // an egg, it lays nothing.
  for (int i = 0; i < kFishSlots; ++i) {
    const Fish &f = game.fishPool[i];
    if (f.alive == 1 && f.age % 350 == 0 && f.kind == Tuna)
      spawnEgg(f.x, f.y);
  }
}

void animateFish(std::int32_t period) {
  for (Fish &f : game.fishPool) {
    if (f.alive != 1 || f.age % period != 0)
      continue;
    f.frame = f.frame == 3 ? 0 : f.frame + 1;
    if (const Handle *sheet = sheetOf(f.kind); sheet != nullptr)
      f.sprite = sheet[f.frame];
  }
}

void sharksEat() {
  for (const Fish &shark : game.fishPool) {
    if (shark.kind != Shark || shark.alive != 1)
      continue;
    for (Fish &prey : game.fishPool) {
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
  for (const Fish &f : game.fishPool)
    if (f.alive == 1)
      platform::drawPictureCentred(f.x, f.y, 1.0, 0.0, f.sprite, 1, f.mirrored);
}
