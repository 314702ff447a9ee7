/*
 * Pairs SDL scancodes with DirectInput codes in one table and turns it, at compile time, into two
 * arrays, one for each direction. The two translating functions check the range of their argument
 * and then read a single element, so neither searches the table. A key without a row comes out as
 * 0 one way and as SDL_SCANCODE_UNKNOWN the other. keyTable() gives the rows themselves to code
 * that has to walk them.
 */
#include "platform/window/keys.h"

#include "platform/api/key_codes.h"

#include <array>

namespace platform::detail {

namespace {

// Scan code set 1, as DirectInput numbers it; the keys the game reads by
// their names in platform/api/key_codes.h. Where SDL has two names for one
// physical key (MUTE and AUDIOMUTE, PRINTSCREEN and SYSREQ) only the one the
// X11 and Windows drivers actually report is listed, so that each game key
// has one scancode to go back to (scancodeFromGameKey).
constexpr KeyRow kRows[] = {
    {SDL_SCANCODE_ESCAPE, KeyEscape},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, KeyQ},
    {SDL_SCANCODE_W, KeyW},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, KeyO},
    {SDL_SCANCODE_P, KeyP},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, KeyG},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, KeyZ},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, // the extra key left of Z on ISO boards
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112}, // kana
    {SDL_SCANCODE_INTERNATIONAL1, 115}, // ro / ABNT C1
    {SDL_SCANCODE_INTERNATIONAL4, 121}, // convert
    {SDL_SCANCODE_INTERNATIONAL5, 123}, // no convert
    {SDL_SCANCODE_INTERNATIONAL3, 125}, // yen
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_MUTE, 160},
    {SDL_SCANCODE_CALCULATOR, 161},
    {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_KP_COMMA, 179},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, KeyUp},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, KeyLeft},
    {SDL_SCANCODE_RIGHT, KeyRight},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, KeyDown},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222},
    {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229},
    {SDL_SCANCODE_AC_BOOKMARKS, 230},
    {SDL_SCANCODE_AC_REFRESH, 231},
    {SDL_SCANCODE_AC_STOP, 232},
    {SDL_SCANCODE_AC_FORWARD, 233},
    {SDL_SCANCODE_AC_BACK, 234},
    {SDL_SCANCODE_COMPUTER, 235},
    {SDL_SCANCODE_MAIL, 236},
    {SDL_SCANCODE_MEDIASELECT, 237},
};

// Both directions are kept together because they are filled from the same rows, so a row added to
// the table reaches both at once. The arrays start as zeros, which is what makes a scancode
// without a row translate to 0.
struct Lookup {
  std::array<std::uint8_t, SDL_NUM_SCANCODES> gameKeyOfScancode{};
  std::array<SDL_Scancode, kKeyCount> scancodeOf{};
};

// Built at compile time: a key's translation, as its event arrives, is one
// look-up.
constexpr Lookup buildLookup() {
  Lookup lookup;
  // SDL_SCANCODE_UNKNOWN is 0 in SDL, so this changes no value; it spells out what a game key
  // without a row gives.
  for (SDL_Scancode &s : lookup.scancodeOf)
    s = SDL_SCANCODE_UNKNOWN;
  // Two rows with the same game key would both translate forwards, but the later one would win the
  // way back. Return and keypad Enter show why the codes must differ: 28 and 156 each lead back to
  // their own key.
  for (const KeyRow &row : kRows) {
    lookup.gameKeyOfScancode[row.sdl] = row.gameKey;
    lookup.scancodeOf[row.gameKey] = row.sdl;
  }
  return lookup;
}

// Being constexpr, the tables are ready before any code runs, whatever the order of static
// initialisation. An index outside either array would also stop the build, since it cannot be
// evaluated as a constant.
constexpr Lookup kLookup = buildLookup();

} // namespace

// The span refers to the static table and copies nothing, so it stays valid for the whole run.
std::span<const KeyRow> keyTable() { return kRows; }

int gameKeyFromScancode(SDL_Scancode scancode) {
  // SDL_NUM_SCANCODES is the array's size, not a key, so it is refused as well. The caller gets
  // the same 0 for a scancode out of range and for one without a row.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
    return 0;
  return kLookup.gameKeyOfScancode[scancode];
}

SDL_Scancode scancodeFromGameKey(int gameKey) {
  // The code indexes the array directly, so a bad one must stop here. Within the range, 57 gives
  // the space bar, and a code in a gap of the table gives SDL_SCANCODE_UNKNOWN.
  if (gameKey < 0 || gameKey >= kKeyCount)
    return SDL_SCANCODE_UNKNOWN;
  return kLookup.scancodeOf[static_cast<std::size_t>(gameKey)];
}

} // namespace platform::detail
