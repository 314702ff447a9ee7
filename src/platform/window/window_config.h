// The window's configuration, chosen at program start (the command line
// and the settings file). Only code linked against the window backend may
// include this.
#pragma once

#include "platform/api/key_codes.h"
#include "platform/window/player_settings.h"

#include <cstdint>
#include <string>

namespace platform {
class SettingsFile;
}

namespace platform::window {

// Sees the keys of every reading of the keyboard (a recording being made).
class KeyWatcher {
public:
  // After each reading: the keys the game sees now.
  virtual void read(const std::uint8_t keys[kKeyCount]) = 0;
  // The window closed: it closes at the tick after the last read. Once.
  virtual void closed() = 0;
  // A line the window shows over the picture once it is not empty (the
  // recording stopped); the game goes on.
  virtual std::string notice() const = 0;

protected:
  ~KeyWatcher() = default;
};

// Gives the keys in place of the keyboard and gamepads (a recording played).
class KeySource {
public:
  // The keys of tick `tick` (1, 2, ... in order).
  virtual void read(std::uint32_t tick, std::uint8_t keys[kKeyCount]) = 0;
  // The tick whose message processing closes the window.
  virtual std::uint32_t endTick() const = 0;

protected:
  ~KeySource() = default;
};

// A line of the program's own that the window shows at the top of the
// picture, over it and never in it (the sea of the day on the result
// screen), so the game's picture and its traces stay the same.
class Caption {
public:
  // Asked at every presentation: the line to show now, or null for none.
  // The text must stay valid until the next call.
  virtual const char *line() const = 0;

protected:
  ~Caption() = default;
};

// The title's menu as the game draws it, in the picture's pixels: its items
// one under another, the cursor left of the chosen one. The touch controls
// choose from it by a tap on the picture; with no items, a tap is Start.
struct TitleMenu {
  int itemX = 0;   // the items' left edge
  int cursorX = 0; // the cursor's
  int topY = 0;    // the first item's top
  int spacing = 0; // from one item's top to the next one's
  int itemWidth = 0;
  int itemHeight = 0;
  int items = 0; // Start first
};

// The window's configuration for a run: what the program chose at its start.
struct Config {
  bool fullscreen = false; // desktop fullscreen from the start
  int scale = 1;           // a window of scale x 800 by scale x 600
  // Not owned; they outlive the library.
  KeyWatcher *watcher = nullptr;
  KeySource *source = nullptr;
  Caption *caption = nullptr;
  // The player's settings for this run, the command line's choices already
  // in them; the window, sound and keys start from these.
  PlayerSettings player;
  // Where what the player changes while playing is kept (not owned); null
  // when nothing is (tests).
  SettingsFile *settingsFile = nullptr;
  // The languages the options screen offers (not owned).
  std::span<const LanguageName> languages;
  TitleMenu titleMenu;
};

// Takes effect at the next startLibrary.
void configure(const Config &config);

} // namespace platform::window
