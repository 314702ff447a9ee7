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
  int musicVolume = 100;   // within its row's range (kSettingRows)
  int effectsVolume = 100; // within its row's range
  bool muted = false;
  std::string language = "ja"; // one of the languages handed down
  bool fullscreen = false;
  int windowWidth = 0; // 0: as the scale makes it
  int windowHeight = 0;
  int display = 0;
  detail::KeyBindings keys;
};

// The one table of the settings kept in the file by themselves, a row each:
// where the file keeps it, its label on the options screen (none for those
// without a row there), its member, and for a number its range and the step
// of the keys that change it. A new one is a row here: the file reads and
// keeps it, and with a label the options screen shows it in the table's
// order, its -/+ and Z changing it. (The keys are kept by their own rules
// below, one line per action of key_bindings.h's table.)
struct SettingRow {
  const char *section;
  const char *key;
  const char *label = nullptr;
  // One of the three is the member:
  int PlayerSettings::*number = nullptr;
  bool PlayerSettings::*yesNo = nullptr;
  // the code of one of the languages the program start hands down
  std::string PlayerSettings::*language = nullptr;
  int least = 0, most = 0, step = 0;
  // Takes effect from the next start only; the options screen says so.
  bool fromNextStart = false;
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

// Into the file, each a line of its own: the rows of one section of the
// table, the sound's, the window's, or one action's key.
void storeSection(const PlayerSettings &settings, std::string_view section,
                  SettingsFile &file);
void storeVolumes(const PlayerSettings &settings, SettingsFile &file);
void storeWindow(const PlayerSettings &settings, SettingsFile &file);
void storeBinding(const PlayerSettings &settings, detail::Action action,
                  SettingsFile &file);

} // namespace platform::window
