// The player's settings while the game runs. What the player changes (the
// volumes, mute, the window, a row of the options screen) takes effect at
// once and is kept in the settings file at once; a file that cannot be
// written is said once, and the change holds for this run.
//
// (Which settings there are, and how each is read and stored, is
// player_settings.h's.)
#pragma once

#include "platform/window/player_settings.h"

#include <SDL.h>

#include <string>

namespace platform {
class SettingsFile;
}

namespace platform::detail {

class MixerSound;

class SettingsKeeper {
public:
  // The settings the run starts from, and where changes are kept (not
  // owned; null when nothing is, as in tests).
  void start(const window::PlayerSettings &player, SettingsFile *file);
  window::PlayerSettings &player() { return player_; }
  const window::PlayerSettings &player() const { return player_; }

  // The volumes and mute into the mixer; nothing without one.
  void applyVolumes(MixerSound *sound) const;
  // Both volumes moved `steps` of their step (their row of the settings
  // table), within their range, and mute off.
  void changeVolumes(int steps);
  void toggleMute();
  // The volumes as the player's line says them: "Muted", or both numbers.
  std::string volumeLine() const;

  void keepVolumes();
  // A row of the settings' table changed (on the options screen): its
  // section is kept as storeSection keeps it.
  void keepSetting(const window::SettingRow &row);
  void keepBinding(Action action);
  // The window went in or out of fullscreen.
  void keepFullscreen(SDL_Window *window);
  // The player resized the window: its new size is kept at the end, not
  // at every step of a drag.
  void noteResized(SDL_Window *window);
  void keepSizeIfResized(SDL_Window *window);

private:
  void keepWindow(SDL_Window *window);
  void keep();

  window::PlayerSettings player_;
  SettingsFile *file_ = nullptr;
  bool resized_ = false;
  bool failureSaid_ = false;
};

} // namespace platform::detail
