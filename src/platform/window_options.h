// Choices for the window made at program start (the command line). Only
// code linked against the window backend may include this.
#pragma once

namespace platform {
class KeyRecorder;
class KeyPlayer;
} // namespace platform

namespace platform::window {

struct Options {
  bool fullscreen = false; // desktop fullscreen from the start
  int scale = 1;           // a window of scale x 800 by scale x 600
  // Not owned; they outlive the library. Recording writes every key change
  // the game sees; playing takes the game's keys from a recording instead of
  // the keyboard and gamepads, and closes the window at its end.
  KeyRecorder *recorder = nullptr;
  KeyPlayer *player = nullptr;
};

// Takes effect at the next startLibrary.
void setOptions(const Options &options);

} // namespace platform::window
