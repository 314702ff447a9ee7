#include "fisher/net.h"

#include "core/arena.h"
#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/reach.h"
#include "platform/api/platform.h"

#include <cstdint>

void resetNet() {
  game.net.state = NetIdle;
  game.net.x = 0;
  game.net.y = 0;
  game.net.speed = 10;
  game.net.reach = 70;
  game.net.sprite = assets.netTiles[0];
  game.net.haul = 0;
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
  const std::int64_t room = std::int64_t{INT32_MAX} - game.score;
  game.score = points > room ? INT32_MAX
                             : static_cast<std::int32_t>(game.score + points);
}

void throwNet() {
  // Q is read directly, so holding it throws again right after each haul.
  if (isKeyDown(KeyQ) && game.net.state == NetIdle) {
    game.net.state = NetSinking;
    game.net.x = game.player.x;
    game.net.y = kWaterLineY;
    platform::playSound(assets.throwSound, platform::PlayMode::Background, 1);
  }
}

void catchFish() {
  if (game.net.state != NetSinking)
    return;
  for (Fish &f : game.fishPool) {
    if (f.alive != 1)
      continue;
    if (withinDistance(game.net.x, game.net.y, f.x, f.y,
                       f.radius + game.net.reach)) {
      f.alive = 0;
      game.net.haul += 1;
    }
  }
}

void moveNet() {
  if (game.net.y >= kNetTurnsAtY) {
    game.net.state = NetRising;
    game.net.sprite = assets.netTiles[1];
    game.net.y -= game.net.speed;
  } else if (game.net.state == NetSinking) {
    game.net.y += game.net.speed;
  } else if (game.net.state == NetRising) {
    game.net.y -= game.net.speed;
  }
  if (game.net.y == kWaterLineY)
    platform::playSound(assets.haulSound, platform::PlayMode::Background, 1);
  if (game.net.y <= kNetHauledAtY) {
    addToScore(haulPoints(game.net.haul));
    game.net.state = NetIdle;
    game.net.haul = 0;
    game.net.sprite = assets.netTiles[0];
  }
}

void drawNet() {
  if (game.net.state != NetIdle)
    platform::drawPictureCentred(game.net.x, game.net.y, 1.0, 0.0,
                                 game.net.sprite, 1, 0);
}
