// The scan code table: it must match the fixed outside numbering exactly,
// or key handling and recordings drift.
#include "platform/api/key_codes.h"
#include "platform/window/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::detail::gameKeyFromScancode;
using platform::detail::keyTable;
using platform::detail::scancodeFromGameKey;

// One expected pair: a scan code of SDL and the number the game knows that key by.
struct KeyCase {
  SDL_Scancode sdl;
  int gameKey;
};

class platformKeyTable : public ::testing::TestWithParam<KeyCase> {};

// Checking both directions catches a row that works one way only, for instance when an earlier row
// with the same number hides it in the reverse lookup.
TEST_P(platformKeyTable, MapsBothWays) {
  const KeyCase c = GetParam();
  EXPECT_EQ(gameKeyFromScancode(c.sdl), c.gameKey);
  EXPECT_EQ(scancodeFromGameKey(c.gameKey), c.sdl);
}

// The numbers are written out here rather than taken from the table, so a changed row fails
// instead of changing the expectation with it.
INSTANTIATE_TEST_SUITE_P(
    Rows, platformKeyTable,
    ::testing::Values(
        // every key the game reads
        KeyCase{SDL_SCANCODE_ESCAPE, 1}, KeyCase{SDL_SCANCODE_Q, 16},
        KeyCase{SDL_SCANCODE_W, 17}, KeyCase{SDL_SCANCODE_O, 24},
        KeyCase{SDL_SCANCODE_P, 25}, KeyCase{SDL_SCANCODE_G, 34},
        KeyCase{SDL_SCANCODE_Z, 44}, KeyCase{SDL_SCANCODE_UP, 200},
        KeyCase{SDL_SCANCODE_LEFT, 203}, KeyCase{SDL_SCANCODE_RIGHT, 205},
        KeyCase{SDL_SCANCODE_DOWN, 208},
        // the edges of each block of the numbering
        KeyCase{SDL_SCANCODE_1, 2}, KeyCase{SDL_SCANCODE_0, 11},
        KeyCase{SDL_SCANCODE_BACKSPACE, 14}, KeyCase{SDL_SCANCODE_RETURN, 28},
        KeyCase{SDL_SCANCODE_LCTRL, 29}, KeyCase{SDL_SCANCODE_A, 30},
        KeyCase{SDL_SCANCODE_GRAVE, 41}, KeyCase{SDL_SCANCODE_BACKSLASH, 43},
        KeyCase{SDL_SCANCODE_M, 50}, KeyCase{SDL_SCANCODE_RSHIFT, 54},
        KeyCase{SDL_SCANCODE_KP_MULTIPLY, 55}, KeyCase{SDL_SCANCODE_SPACE, 57},
        KeyCase{SDL_SCANCODE_F1, 59}, KeyCase{SDL_SCANCODE_F10, 68},
        KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, 69}, KeyCase{SDL_SCANCODE_KP_7, 71},
        KeyCase{SDL_SCANCODE_KP_PERIOD, 83}, KeyCase{SDL_SCANCODE_F11, 87},
        KeyCase{SDL_SCANCODE_F12, 88}, KeyCase{SDL_SCANCODE_KP_ENTER, 156},
        KeyCase{SDL_SCANCODE_RCTRL, 157}, KeyCase{SDL_SCANCODE_KP_DIVIDE, 181},
        KeyCase{SDL_SCANCODE_PRINTSCREEN, 183}, KeyCase{SDL_SCANCODE_RALT, 184},
        KeyCase{SDL_SCANCODE_PAUSE, 197}, KeyCase{SDL_SCANCODE_HOME, 199},
        KeyCase{SDL_SCANCODE_PAGEUP, 201}, KeyCase{SDL_SCANCODE_END, 207},
        KeyCase{SDL_SCANCODE_PAGEDOWN, 209}, KeyCase{SDL_SCANCODE_INSERT, 210},
        KeyCase{SDL_SCANCODE_DELETE, 211}, KeyCase{SDL_SCANCODE_LGUI, 219},
        KeyCase{SDL_SCANCODE_RGUI, 220},
        KeyCase{SDL_SCANCODE_APPLICATION, 221}),
    [](const ::testing::TestParamInfo<KeyCase> &info) {
      // GoogleTest wants test names that are unique and made of letters, digits and underscores.
      // The game key number gives both, as long as no number is listed twice above.
      return "GameKey" + std::to_string(info.param.gameKey);
    });

// Covers the whole table, including rows not listed above. A repeated code would make one of the
// two lookups ambiguous.
TEST(platformKeys, NoTwoKeysShareACode) {
  std::set<int> sdl;
  std::set<int> gameKey;
  for (const auto &row : keyTable()) {
    // insert reports false in second when the value was already in the set.
    EXPECT_TRUE(sdl.insert(row.sdl).second) << "scancode " << row.sdl;
    EXPECT_TRUE(gameKey.insert(row.gameKey).second)
        << "game key " << int(row.gameKey);
    // 0 and SDL_SCANCODE_UNKNOWN are the answers for "no such key", so a row using either could
    // not be told from a failed lookup.
    EXPECT_NE(row.gameKey, 0);
    EXPECT_NE(row.sdl, SDL_SCANCODE_UNKNOWN);
  }
}

TEST(platformKeys, UnknownKeysMapToNothing) {
  EXPECT_EQ(gameKeyFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(gameKeyFromScancode(SDL_SCANCODE_KP_MEMSTORE), 0);
  // 84 is a gap just after the keypad's 83. The values -1 and kKeyCount lie just outside the range
  // and must be answered without reading past the table.
  for (int gameKey : {0, 84, platform::kKeyCount - 1, -1, platform::kKeyCount})
    EXPECT_EQ(scancodeFromGameKey(gameKey), SDL_SCANCODE_UNKNOWN) << gameKey;
}

} // namespace
