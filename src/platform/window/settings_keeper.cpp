/*
 * Holds the run's copy of the player's settings and writes changes from it to the settings file.
 * Changing a volume or mute touches only that copy: the mixer hears of it through applyVolumes,
 * and the file through keepVolumes. The public keep methods end in keep(), which saves and reports
 * the outcome; with no file they stop short of it.
 */
#include "platform/window/settings_keeper.h"

#include "platform/api/platform.h"
#include "platform/os/settings_file.h"
#include "platform/window/sound_mixer.h"

#include <algorithm>
#include <cstdio>

namespace platform::detail {

void SettingsKeeper::start(const window::PlayerSettings &player,
                           SettingsFile *file) {
  // The settings are copied but the file is only pointed to, so it must outlive the later keep
  // calls.
  player_ = player;
  file_ = file;
}

void SettingsKeeper::applyVolumes(MixerSound *sound) const {
  if (sound != nullptr)
    sound->setVolumes(player_.musicVolume, player_.effectsVolume,
                      player_.muted);
}

// Each volume stops at its own limit, so the gap between them can shrink: 100 and 40 moved one
// step up become 100 and 50.
void SettingsKeeper::changeVolumes(int steps) {
  player_.musicVolume = window::stepped(
      window::settingRowOf(&window::PlayerSettings::musicVolume),
      player_.musicVolume, steps);
  player_.effectsVolume = window::stepped(
      window::settingRowOf(&window::PlayerSettings::effectsVolume),
      player_.effectsVolume, steps);
  player_.muted = false;
}

void SettingsKeeper::toggleMute() { player_.muted = !player_.muted; }

std::string SettingsKeeper::volumeLine() const {
  if (player_.muted)
    return "Muted";
  return "Music " + std::to_string(player_.musicVolume) + "  Effects " +
         std::to_string(player_.effectsVolume);
}

// Needs a file: its callers return early on null.
void SettingsKeeper::keep() {
  std::string why;
  if (file_->save(why)) {
    fileSaved(file_->path().c_str());
    return;
  }
  // The flag is never cleared, so later failures stay silent, though each change still tries to
  // save.
  if (failureSaid_)
    return;
  failureSaid_ = true;
  std::fprintf(stderr, "seahaul: cannot save the settings to %s: %s\n",
               file_->path().c_str(), why.c_str());
  fileNotSaved(file_->path().c_str(), why.c_str());
}

void SettingsKeeper::keepVolumes() {
  if (file_ == nullptr)
    return;
  window::storeVolumes(player_, *file_);
  keep();
}

void SettingsKeeper::keepSetting(const window::SettingRow &row) {
  if (file_ == nullptr)
    return;
  window::storeSection(player_, row.section, *file_);
  keep();
}

void SettingsKeeper::keepBinding(Action action) {
  if (file_ == nullptr)
    return;
  window::storeBinding(player_, action, *file_);
  keep();
}

void SettingsKeeper::keepWindow(SDL_Window *window) {
  if (file_ == nullptr)
    return;
  // SDL gives a negative index on failure; the display known before then stands.
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0)
    player_.display = display;
  window::storeWindow(player_, *file_);
  keep();
}

void SettingsKeeper::keepFullscreen(SDL_Window *window) {
  // Read from the window itself, so the setting follows the state it is really in.
  player_.fullscreen =
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  keepWindow(window);
}

void SettingsKeeper::noteResized(SDL_Window *window) {
  // A fullscreen or maximised size is passed over, leaving the last ordinary size to be kept.
  if ((SDL_GetWindowFlags(window) &
       (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0)
    return;
  SDL_GetWindowSize(window, &player_.windowWidth, &player_.windowHeight);
  resized_ = true;
}

void SettingsKeeper::keepSizeIfResized(SDL_Window *window) {
  if (resized_)
    keepWindow(window);
}

} // namespace platform::detail
