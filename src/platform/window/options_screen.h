// The options screen (F1), over the picture: a row for each setting of the
// settings' table that has a label (the volumes, mute, the language), in
// the table's order, then one for the key of each of the game's actions. While
// it is open the game is held, as when paused; its keys are the screen's and
// never reach the game.
#pragma once

#include "platform/shared/sdl_ptr.h"
#include "platform/window/player_settings.h"

#include <SDL_rect.h>
#include <SDL_scancode.h>

#include <span>
#include <string>

namespace platform::detail {

class Fonts;

class OptionsScreen {
public:
  // What a key did to the player's settings, for the window to apply and
  // keep.
  enum class Change { None, Setting, Binding, Closed };

  bool isOpen() const { return open_; }
  // Opened on its first row; the language row goes round `languages`.
  void open(std::span<const window::LanguageName> languages);
  // A key (a gamepad's buttons come as the arrows, Z and Escape).
  Change key(SDL_Scancode key, window::PlayerSettings &settings);
  // A click or a tap on row `row` (as rowAt gives it) chooses it, as Z
  // would. While a new key is awaited it keeps the old one instead: a
  // player on a touch screen has no key to press.
  Change click(int row, window::PlayerSettings &settings);
  // Closed at once, a key awaited or not (the touch controls' gear).
  Change close();
  // The row of the settings' table that changed last (never null).
  const window::SettingRow &changedSetting() const { return *setting_; }
  // The action whose key changed last.
  Action changedAction() const { return changed_; }
  // The line saying what the last key did (or refused), empty for none.
  const std::string &message() const { return message_; }

  // The panel as it shows now, in the picture's pixels, its lines in the
  // window's own face; null without a font. `byTouch`: its heading tells
  // how to work it by touch.
  SdlPtr<SDL_Surface> draw(const window::PlayerSettings &settings, bool byTouch,
                           Fonts &fonts) const;
  // The row at `y` pixels down a panel draw() made `panelHeight` pixels
  // high (or one scaled to that height); -1 for none.
  static int rowAt(int y, int panelHeight);
  // The panel's size as draw() makes it, and the middle of row `row` in
  // pixels down it.
  static SDL_Point size(bool byTouch);
  static int rowMiddle(int row, bool byTouch);

  // How many rows it has, and the row of an action's key.
  static int rows();
  static int rowOf(Action action);
  // Row `row`'s line as draw() shows it.
  std::string line(int row, const window::PlayerSettings &settings) const;

private:
  Change choose(window::PlayerSettings &settings);
  std::string languageName(const std::string &code) const;

  bool open_ = false;
  std::span<const window::LanguageName> languages_;
  int row_ = 0;
  // Waiting for the new key of the chosen action.
  bool binding_ = false;
  Action changed_ = Action::Left;
  const window::SettingRow *setting_ = &window::settingRows()[0];
  std::string message_;
};

} // namespace platform::detail
