#include "platform/window/options_screen.h"

#include "platform/shared/fonts.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

namespace platform::detail {

namespace {

// The rows, top to bottom: four of sound and text, then one per action.
constexpr int kMusic = 0;
constexpr int kEffects = 1;
constexpr int kMute = 2;
constexpr int kLanguage = 3;
constexpr int kFirstAction = 4;
constexpr int kRows = kFirstAction + static_cast<int>(kActions);

// The panel, in the picture's pixels: a title line, the rows, and a line
// for what a key did. For a finger the rows are further apart, so that a
// tap on a phone's small screen finds the row it meant.
constexpr int kLines = kRows + 3;
constexpr int kPitch = 28;
constexpr int kTouchPitch = 40;
constexpr int kPanelWidth = 560;
constexpr int kMargin = 16;

int pitch(bool byTouch) { return byTouch ? kTouchPitch : kPitch; }

constexpr const char *kActionNames[kActions] = {"Left", "Right",   "Food",
                                                "Net",  "Confirm", "Back"};

Action actionOfRow(int row) {
  return static_cast<Action>(static_cast<std::size_t>(row - kFirstAction));
}

std::string refusalLine(KeyBindings::Refusal refusal, SDL_Scancode key) {
  const std::string name = keyLayoutName(key);
  switch (refusal) {
  case KeyBindings::Refusal::Taken:
    return name + " is already another action's key";
  case KeyBindings::Refusal::Reserved:
    return name + " is kept for the player's own keys";
  case KeyBindings::Refusal::NoSuchKey:
    return "That key cannot be used";
  case KeyBindings::Refusal::None:
    break;
  }
  return {};
}

} // namespace

void OptionsScreen::open() {
  open_ = true;
  row_ = 0;
  binding_ = false;
  message_.clear();
}

OptionsScreen::Change OptionsScreen::key(SDL_Scancode key,
                                         window::PlayerSettings &settings) {
  if (binding_) {
    binding_ = false;
    const Action action = actionOfRow(row_);
    if (key == SDL_SCANCODE_F1) {
      message_ = "Key left as it was";
      return Change::None;
    }
    const KeyBindings::Refusal refusal = settings.keys.bind(action, key);
    if (refusal != KeyBindings::Refusal::None) {
      message_ = refusalLine(refusal, key);
      return Change::None;
    }
    message_ = std::string(kActionNames[static_cast<std::size_t>(action)]) +
               " is now " + keyLayoutName(key);
    changed_ = action;
    return Change::Binding;
  }
  const auto volume = [&settings](int row) -> int & {
    return row == kMusic ? settings.musicVolume : settings.effectsVolume;
  };
  switch (key) {
  case SDL_SCANCODE_ESCAPE:
  case SDL_SCANCODE_F1:
    open_ = false;
    return Change::Closed;
  case SDL_SCANCODE_UP:
    row_ = (row_ + kRows - 1) % kRows;
    message_.clear();
    return Change::None;
  case SDL_SCANCODE_DOWN:
    row_ = (row_ + 1) % kRows;
    message_.clear();
    return Change::None;
  case SDL_SCANCODE_LEFT:
  case SDL_SCANCODE_RIGHT:
    if (row_ == kMusic || row_ == kEffects) {
      const int by = key == SDL_SCANCODE_LEFT ? -10 : 10;
      volume(row_) = std::clamp(volume(row_) + by, 0, 100);
      return Change::Volumes;
    }
    return row_ < kFirstAction ? choose(settings) : Change::None;
  case SDL_SCANCODE_Z:
  case SDL_SCANCODE_RETURN:
  case SDL_SCANCODE_SPACE:
    return choose(settings);
  default:
    return Change::None;
  }
}

OptionsScreen::Change OptionsScreen::click(int row,
                                           window::PlayerSettings &settings) {
  if (binding_) {
    binding_ = false;
    message_ = "Key left as it was";
    return Change::None;
  }
  if (row < 0 || row >= kRows)
    return Change::None;
  row_ = row;
  return choose(settings);
}

OptionsScreen::Change OptionsScreen::close() {
  open_ = false;
  binding_ = false;
  return Change::Closed;
}

OptionsScreen::Change OptionsScreen::choose(window::PlayerSettings &settings) {
  message_.clear();
  switch (row_) {
  case kMusic:
  case kEffects: {
    // Z alone goes round: up by ten, and from full back to silent.
    int &volume =
        row_ == kMusic ? settings.musicVolume : settings.effectsVolume;
    volume = volume >= 100 ? 0 : std::min(volume + 10, 100);
    return Change::Volumes;
  }
  case kMute:
    settings.muted = !settings.muted;
    return Change::Volumes;
  case kLanguage:
    settings.language = settings.language == "en" ? "ja" : "en";
    message_ = "The new language shows from the next start";
    return Change::Language;
  default:
    binding_ = true;
    message_ =
        "Press the new key for " +
        std::string(
            kActionNames[static_cast<std::size_t>(row_ - kFirstAction)]) +
        " (F1: keep the old one)";
    return Change::None;
  }
}

SdlPtr<SDL_Surface> OptionsScreen::draw(const window::PlayerSettings &settings,
                                        bool byTouch, Fonts &fonts) const {
  SdlPtr<SDL_Surface> panel(SDL_CreateRGBSurfaceWithFormat(
      0, kPanelWidth, kLines * pitch(byTouch), 32, SDL_PIXELFORMAT_RGB888));
  if (!panel)
    return nullptr;
  SDL_FillRect(panel.get(), nullptr, SDL_MapRGB(panel->format, 0, 0, 0));
  bool anyLine = false;
  const auto line = [&](int at, const std::string &text) {
    const SdlPtr<SDL_Surface> shown = fonts.renderLine(text.c_str());
    if (!shown)
      return;
    anyLine = true;
    const int step = pitch(byTouch);
    SDL_Rect place{kMargin, at * step + (step - shown->h) / 2, shown->w,
                   shown->h};
    SDL_BlitSurface(shown.get(), nullptr, panel.get(), &place);
  };
  line(0, byTouch ? "Options   Tap a row to change it   Gear: close"
                  : "Options   Arrows, Z: choose   Esc, F1: close");
  for (int row = 0; row < kRows; ++row) {
    std::string text = row == row_ ? "> " : "   ";
    switch (row) {
    case kMusic:
      text += "Music volume   " + std::to_string(settings.musicVolume);
      break;
    case kEffects:
      text += "Effects volume   " + std::to_string(settings.effectsVolume);
      break;
    case kMute:
      text += std::string("Mute   ") + (settings.muted ? "on" : "off");
      break;
    case kLanguage:
      text += std::string("Language   ") +
              (settings.language == "en" ? "English" : "Japanese") +
              "   (from the next start)";
      break;
    default: {
      const SDL_Scancode bound = settings.keys.boundTo(actionOfRow(row));
      text += std::string(
                  kActionNames[static_cast<std::size_t>(row - kFirstAction)]) +
              "   " +
              (binding_ && row == row_         ? "press a key..."
               : bound == SDL_SCANCODE_UNKNOWN ? "(none)"
                                               : keyLayoutName(bound));
      break;
    }
    }
    line(row + 1, text);
  }
  if (!message_.empty())
    line(kRows + 2, message_);
  return anyLine ? std::move(panel) : nullptr;
}

int OptionsScreen::rowAt(int y, int panelHeight) {
  if (y < 0 || panelHeight <= 0)
    return -1;
  const int row = y * kLines / panelHeight - 1;
  return row >= 0 && row < kRows ? row : -1;
}

SDL_Point OptionsScreen::size(bool byTouch) {
  return {kPanelWidth, kLines * pitch(byTouch)};
}

int OptionsScreen::rowMiddle(int row, bool byTouch) {
  return (row + 1) * pitch(byTouch) + pitch(byTouch) / 2;
}

} // namespace platform::detail
