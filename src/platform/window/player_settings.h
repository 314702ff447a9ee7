// The player's choices for their machine, as kept in the settings file:
// the sound, the keys, the language of the game's text, and the window.
// None of them reaches a tick: the keys enter as the game's keys.
#pragma once

#include "platform/window/key_bindings.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class SettingsFile;
}

namespace platform::window {

struct PlayerSettings {
  int musicVolume = 100;   // 0..100
  int effectsVolume = 100; // 0..100
  bool muted = false;
  std::string language = "ja"; // "ja" or "en"
  bool fullscreen = false;
  int windowWidth = 0; // 0: as the scale makes it
  int windowHeight = 0;
  int display = 0;
  detail::KeyBindings keys;
};

// The one table of the settings kept in the file as numbers or yes/no, a
// row each: where the file keeps it, its label on the options screen (none
// for those without a row there), its member, and for a number its range and
// the step of the keys that change it. A new one is a row here. (The
// language and the keys are kept by their own rules below.)
struct SettingRow {
  const char *section;
  const char *key;
  const char *label;
  int PlayerSettings::*number; // or
  bool PlayerSettings::*yesNo;
  int least = 0, most = 0, step = 0;
};
std::span<const SettingRow> settingRows();
const SettingRow &settingRowOf(int PlayerSettings::*number);
// `value` moved by `steps` of the row's step, within its range.
int stepped(const SettingRow &row, int value, int steps);

// A language the game speaks, as the program start hands it down: its code
// in the settings file and its name on the options screen.
struct LanguageName {
  std::string_view code;
  std::string_view name;
};

// What the file holds, value by value; a value that is not one the game
// takes is left at its default, with one line naming it on `complaints`.
PlayerSettings readPlayerSettings(const SettingsFile &file,
                                  std::FILE *complaints,
                                  std::span<const LanguageName> languages);

// Into the file, each a line of its own.
void storeVolumes(const PlayerSettings &settings, SettingsFile &file);
void storeBinding(const PlayerSettings &settings, detail::Action action,
                  SettingsFile &file);
void storeLanguage(const PlayerSettings &settings, SettingsFile &file);
void storeWindow(const PlayerSettings &settings, SettingsFile &file);

} // namespace platform::window
