// For the window's tests that play sounds: the worker decodes them once the
// first picture is out, and a sound played before its decoding is done
// starts at a later picture, so a test that listens presents until it does.
#pragma once

#include "platform/api/platform.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <initializer_list>

namespace platform_test {

// Presents until every one of `channels` plays, for a minute at most; false
// when one never does.
inline bool presentUntilPlaying(std::initializer_list<int> channels) {
  const auto allPlay = [&channels] {
    for (const int channel : channels)
      if (Mix_Playing(channel) == 0)
        return false;
    return true;
  };
  for (int i = 0; i < 60000 && !allPlay(); ++i) {
    SDL_Delay(1);
    // A picture, as the game draws one each tick: the worker waits for the
    // first to go out.
    if (platform::clearBackBuffer() != 0 || platform::present() != 0)
      return false;
  }
  return allPlay();
}

} // namespace platform_test
