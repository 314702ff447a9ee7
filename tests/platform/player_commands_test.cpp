// The player's own commands: one table gives the keys the window acts on
// and the keys no action of the game may take.
#include "platform/window/key_bindings.h"
#include "platform/window/player_commands.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

namespace {

using platform::detail::isPlayerKey;
using platform::detail::isReservedKey;
using platform::detail::PlayerCommand;
using platform::detail::playerCommandOfButton;
using platform::detail::playerCommandOfKey;
using platform::detail::playerCommandRows;

// Checks the player's commands from two sides: this test compares the key and button lookups with
// cases written out by hand, and the next walks the rows of the table itself for clashes and for
// agreement with the reserved keys.
TEST(platformPlayerCommands, KeysGiveTheirCommandsWithTheirModifiers) {
  const struct {
    SDL_Scancode key;
    unsigned modifiers;
    // Empty means the press gives no command. Left Alt with M still mutes, so an extra modifier
    // does no harm there, while Enter needs an Alt: Ctrl does not stand in for it.
    std::optional<PlayerCommand> command;
  } cases[] = {
      {SDL_SCANCODE_F11, KMOD_NONE, PlayerCommand::Fullscreen},
      {SDL_SCANCODE_RETURN, KMOD_LALT, PlayerCommand::Fullscreen},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT, PlayerCommand::Fullscreen},
      // Enter alone is a key like any other.
      {SDL_SCANCODE_RETURN, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_RETURN, KMOD_CTRL, std::nullopt},
      {SDL_SCANCODE_M, KMOD_NONE, PlayerCommand::Mute},
      {SDL_SCANCODE_M, KMOD_LALT, PlayerCommand::Mute},
      {SDL_SCANCODE_MINUS, KMOD_NONE, PlayerCommand::VolumeDown},
      {SDL_SCANCODE_KP_MINUS, KMOD_NONE, PlayerCommand::VolumeDown},
      {SDL_SCANCODE_EQUALS, KMOD_SHIFT, PlayerCommand::VolumeUp},
      {SDL_SCANCODE_KP_PLUS, KMOD_NONE, PlayerCommand::VolumeUp},
      {SDL_SCANCODE_PAUSE, KMOD_NONE, PlayerCommand::Pause},
      {SDL_SCANCODE_F1, KMOD_NONE, PlayerCommand::Options},
      {SDL_SCANCODE_Z, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_UNKNOWN, KMOD_NONE, std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    EXPECT_EQ(playerCommandOfKey(c.key, c.modifiers), c.command);
  }
  EXPECT_EQ(playerCommandOfButton(SDL_CONTROLLER_BUTTON_GUIDE),
            PlayerCommand::Pause);
  EXPECT_EQ(playerCommandOfButton(SDL_CONTROLLER_BUTTON_A), std::nullopt);
  // The table's rows use this value for "no button", so a lookup that merely compared values could
  // match a row that has only a key.
  EXPECT_EQ(playerCommandOfButton(SDL_CONTROLLER_BUTTON_INVALID), std::nullopt);
}

TEST(platformPlayerCommands, EachKeyGivesOneCommandAndNoActionTakesIt) {
  // The flag is part of the entry: Enter with Alt and Enter alone would count as two different
  // presses, not as a clash.
  std::set<std::pair<SDL_Scancode, bool>> keys;
  std::set<SDL_GameControllerButton> buttons;
  for (const auto &row : playerCommandRows()) {
    EXPECT_TRUE(row.key != SDL_SCANCODE_UNKNOWN ||
                row.button != SDL_CONTROLLER_BUTTON_INVALID)
        << "a row with neither key nor button";
    // Rows with only a button must stay out of the set, or two of them would clash as the same
    // unknown key.
    if (row.key != SDL_SCANCODE_UNKNOWN) {
      EXPECT_TRUE(keys.insert({row.key, row.withAlt}).second)
          << SDL_GetScancodeName(row.key) << " gives two commands";
      // A key that needs Alt stays free for actions when pressed alone, so only plain rows must be
      // reserved.
      if (!row.withAlt) {
        EXPECT_TRUE(isReservedKey(row.key)) << SDL_GetScancodeName(row.key);
      }
    }
    if (row.button != SDL_CONTROLLER_BUTTON_INVALID) {
      EXPECT_TRUE(buttons.insert(row.button).second);
    }
  }
  // Alt+Enter keeps both Alt keys from the actions, but not Enter.
  EXPECT_TRUE(isPlayerKey(SDL_SCANCODE_LALT));
  EXPECT_TRUE(isPlayerKey(SDL_SCANCODE_RALT));
  EXPECT_FALSE(isPlayerKey(SDL_SCANCODE_RETURN));
  EXPECT_FALSE(isReservedKey(SDL_SCANCODE_RETURN));
  // The placeholder of rows without a key must not itself count as a player's key.
  EXPECT_FALSE(isPlayerKey(SDL_SCANCODE_UNKNOWN));
}

} // namespace
