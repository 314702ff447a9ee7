// The window's key state: a key of the keyboard becomes a game key as its
// event arrives, and the tick reads game keys. Neither a tap between two
// readings nor a change of the player's keys while one is held may lose a
// key or leave one down.
#include "platform/api/key_codes.h"
#include "platform/window/key_bindings.h"
#include "platform/window/key_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::detail::Action;
using platform::detail::KeyArray;
using platform::detail::KeyBindings;
using platform::detail::KeyState;

// The game keys down in one reading, with `held` by a gamepad or finger.
std::vector<int> reading(KeyState &keys, const KeyArray &held = {}) {
  KeyArray read{};
  keys.read(held, read.data());
  std::vector<int> down;
  for (int k = 0; k < platform::kKeyCount; ++k)
    if (read[static_cast<std::size_t>(k)] != 0)
      down.push_back(k);
  return down;
}

using Keys = std::vector<int>;

TEST(platformKeyState, AKeyHoldsItsGameKeyUntilLetGoAndATapCountsOnce) {
  KeyState keys;
  keys.keyPressed(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(reading(keys), Keys{platform::KeyRight});
  EXPECT_EQ(reading(keys), Keys{platform::KeyRight}) << "held, not pressed";
  keys.keyReleased(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(reading(keys), Keys{});

  // Down and up between two readings: one reading's worth.
  keys.keyPressed(SDL_SCANCODE_G);
  keys.keyReleased(SDL_SCANCODE_G);
  EXPECT_EQ(reading(keys), Keys{platform::KeyG});
  EXPECT_EQ(reading(keys), Keys{});

  // A key of no game key, a key let go that never went down, and codes of
  // no key change nothing.
  keys.keyPressed(SDL_SCANCODE_KP_MEMSTORE);
  keys.keyReleased(SDL_SCANCODE_Z);
  keys.keyPressed(SDL_SCANCODE_UNKNOWN);
  keys.keyPressed(SDL_NUM_SCANCODES);
  EXPECT_EQ(reading(keys), Keys{});

  // A press with the key still down is no second holder: one release lets
  // it go.
  keys.keyPressed(SDL_SCANCODE_W);
  keys.keyPressed(SDL_SCANCODE_W);
  keys.keyReleased(SDL_SCANCODE_W);
  reading(keys);
  EXPECT_EQ(reading(keys), Keys{});

  // What a gamepad or a finger holds joins the keyboard's.
  KeyArray held{};
  held[platform::KeyQ] = 1;
  keys.keyPressed(SDL_SCANCODE_LEFT);
  EXPECT_EQ(reading(keys, held), (Keys{platform::KeyQ, platform::KeyLeft}));
}

TEST(platformKeyState, AKeyHeldAcrossAChangeOfKeysStandsForItsNewOne) {
  KeyBindings bindings;
  ASSERT_EQ(bindings.bind(Action::Net, SDL_SCANCODE_A),
            KeyBindings::Refusal::None);
  KeyState keys;
  keys.useBindings(&bindings);
  keys.keyPressed(SDL_SCANCODE_A);
  keys.keyPressed(SDL_SCANCODE_Q); // the net's old key: none
  EXPECT_EQ(reading(keys), Keys{platform::KeyQ});

  // The net back on Q while both are held: Q throws it, A is a plain key.
  ASSERT_EQ(bindings.bind(Action::Net, SDL_SCANCODE_Q),
            KeyBindings::Refusal::None);
  keys.useBindings(&bindings);
  EXPECT_EQ(reading(keys), (Keys{platform::KeyQ, 30}));
  keys.keyReleased(SDL_SCANCODE_Q);
  EXPECT_EQ(reading(keys), Keys{30});
  keys.keyReleased(SDL_SCANCODE_A);
  EXPECT_EQ(reading(keys), Keys{}) << "a key left down";
}

TEST(platformKeyState, TheOptionsScreensKeysAreHeldButNeverPressed) {
  KeyState keys;
  // A tap the screen took is no press of the game's.
  keys.keyHeld(SDL_SCANCODE_Z);
  keys.keyReleased(SDL_SCANCODE_Z);
  EXPECT_EQ(reading(keys), Keys{});
  // A key still down once it closed holds its game key.
  keys.keyHeld(SDL_SCANCODE_LEFT);
  EXPECT_EQ(reading(keys), Keys{platform::KeyLeft});

  // Clearing forgets the presses, not the keys held.
  keys.keyPressed(SDL_SCANCODE_W);
  keys.keyReleased(SDL_SCANCODE_W);
  keys.clear();
  EXPECT_EQ(reading(keys), Keys{platform::KeyLeft});
}

} // namespace
