// Choices for the window made at program start (the command line). Only
// code linked against the window backend may include this.
#pragma once

namespace platform::window {

struct Options {
  bool fullscreen = false; // desktop fullscreen from the start
  int scale = 1;           // a window of scale x 800 by scale x 600
};

// Takes effect at the next startLibrary.
void setOptions(const Options &options);

} // namespace platform::window
