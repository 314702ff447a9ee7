// The keys the game reads, by the numbers the platform's keyboard calls use
// (DirectInput scan codes), and the names replay scripts give them. The
// window backend's key table and the simulator's script reader both take the
// keys from here.
#pragma once

#include <string_view>

namespace platform {

// How many keys a reading of the keyboard holds: every scan code, 0 to 255.
inline constexpr int kKeyCount = 256;

enum Key : int {
  KeyEscape = 1,
  KeyQ = 16,
  KeyW = 17,
  KeyO = 24,
  KeyP = 25,
  KeyG = 34,
  KeyZ = 44,
  KeyUp = 200,
  KeyLeft = 203,
  KeyRight = 205,
  KeyDown = 208,
};

struct KeyName {
  std::string_view name;
  Key key;
};

inline constexpr KeyName kKeyNames[] = {
    {"Escape", KeyEscape}, {"Q", KeyQ},       {"W", KeyW},
    {"O", KeyO},           {"P", KeyP},       {"G", KeyG},
    {"Z", KeyZ},           {"Up", KeyUp},     {"Left", KeyLeft},
    {"Right", KeyRight},   {"Down", KeyDown},
};

} // namespace platform
