#include "fisher/net.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/reach.h"
#include "platform/api/platform.h"

#include <cstdint>

void resetNet() {
  net.state = NetIdle;
  net.x = 0;
  net.y = 0;
  net.speed = 10;
  net.reach = 70;
  net.sprite = assets.netTiles[0];
  net.haul = 0;
}

std::int64_t haulPoints(std::int32_t haul) {
  const std::int64_t h = haul;
  // A haul above ~2,600 would pass 64 bits; no sea holds that many fish.
  if (h > 2000)
    return INT64_MAX;
  return h * h * h * h * 100;
}

void addToScore(std::int64_t points) {
  // 69 fish in one haul already pass the 32-bit range; the score line and the
  // hi-score file keep 32 bits, so the score stops at the top instead of
  // wrapping round to a negative number. The points are compared with the room
  // left rather than summed first: a haul too big for 64 bits arrives as
  // INT64_MAX, and adding to that would overflow.
  const std::int64_t room = std::int64_t{INT32_MAX} - score;
  score = points > room ? INT32_MAX : static_cast<std::int32_t>(score + points);
}

void throwNet() {
  // Q is read directly, so holding it throws again right after each haul.
  if (isKeyDownNow(KeyQ) && net.state == NetIdle) {
    net.state = NetSinking;
    net.x = player.x;
    net.y = 150;
    platform::playSound(assets.throwSound, platform::PlayMode::Background, 1);
  }
}

void catchFish() {
  if (net.state != NetSinking)
    return;
  for (Fish &f : FishPool) {
    if (f.alive != 1)
      continue;
    if (withinDistance(net.x, net.y, f.x, f.y, f.radius + net.reach)) {
      f.alive = 0;
      net.haul += 1;
    }
  }
}

void moveNet() {
  if (net.y >= 500) {
    net.state = NetRising;
    net.sprite = assets.netTiles[1];
    net.y -= net.speed;
  } else if (net.state == NetSinking) {
    net.y += net.speed;
  } else if (net.state == NetRising) {
    net.y -= net.speed;
  }
  if (net.y == 150)
    platform::playSound(assets.haulSound, platform::PlayMode::Background, 1);
  if (net.y <= 100) {
    addToScore(haulPoints(net.haul));
    net.state = NetIdle;
    net.haul = 0;
    net.sprite = assets.netTiles[0];
  }
}

void drawNet() {
  if (net.state != NetIdle)
    platform::drawPictureCentred(net.x, net.y, 1.0, 0.0, net.sprite, 1, 0);
}
