/*
 * Runs the options screen as a small state machine and draws it as a panel. Keys and clicks move
 * the chosen row or change the caller's settings, and the returned Change tells the caller what to
 * apply and keep. Choosing an action's row only sets binding_; the next key is then taken as that
 * action's new key, and a click cancels. Drawing and hit testing share the same line arithmetic,
 * so a point on the panel leads back to the row shown there.
 */
#include "platform/window/options_screen.h"

#include "platform/shared/fonts.h"

#include <SDL.h>

#include <cctype>
#include <cstddef>

namespace platform::detail {

namespace {

// The rows, top to bottom: the settings shown (those of the table with a
// label, in its order), then one per action.
int settingsShown() {
  int shown = 0;
  for (const window::SettingRow &row : window::settingRows())
    shown += row.label != nullptr ? 1 : 0;
  return shown;
}

// The setting on row `row`, or null for an action's row.
const window::SettingRow *settingOfRow(int row) {
  // The row is counted down only on settings with a label, as the && stops before the decrement
  // for others. With a labelled, a hidden and a labelled setting, row 1 passes the first, skips
  // the second and finds the third.
  for (const window::SettingRow &setting : window::settingRows())
    if (setting.label != nullptr && row-- == 0)
      return &setting;
  return nullptr;
}

// Expects a row below the settings: a smaller one would wrap round in the unsigned cast.
Action actionOfRow(int row) {
  return static_cast<Action>(static_cast<std::size_t>(row - settingsShown()));
}

// The panel, in the picture's pixels: a title line, the rows, and a line
// for what a key did. For a finger the rows are further apart, so that a
// tap on a phone's small screen finds the row it meant.
int lines() { return OptionsScreen::rows() + 3; }
constexpr int kPitch = 28;
constexpr int kTouchPitch = 40;
constexpr int kPanelWidth = 560;
constexpr int kMargin = 16;

int pitch(bool byTouch) { return byTouch ? kTouchPitch : kPitch; }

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

std::string OptionsScreen::languageName(const std::string &code) const {
  for (const window::LanguageName &language : languages_)
    if (language.code == code)
      return std::string(language.name);
  return code;
}

void OptionsScreen::open(std::span<const window::LanguageName> languages) {
  // Only the span is kept, so the caller's list must outlive its use here.
  languages_ = languages;
  open_ = true;
  row_ = 0;
  binding_ = false;
  message_.clear();
}

OptionsScreen::Change OptionsScreen::key(SDL_Scancode key,
                                         window::PlayerSettings &settings) {
  if (binding_) {
    // The wait ends whatever the key does, so after a refusal the player must choose the row
    // again. Escape and the arrows are offered to bind() like other keys; only F1 cancels.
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
    message_ =
        std::string(actionRow(action).label) + " is now " + keyLayoutName(key);
    changed_ = action;
    return Change::Binding;
  }
  const int count = rows();
  switch (key) {
  case SDL_SCANCODE_ESCAPE:
  case SDL_SCANCODE_F1:
    open_ = false;
    return Change::Closed;
  case SDL_SCANCODE_UP:
    // Adding count keeps the remainder from going negative: from row 0 of 10, (0 + 10 - 1) % 10 is
    // 9.
    row_ = (row_ + count - 1) % count;
    message_.clear();
    return Change::None;
  case SDL_SCANCODE_DOWN:
    row_ = (row_ + 1) % count;
    message_.clear();
    return Change::None;
  case SDL_SCANCODE_LEFT:
  case SDL_SCANCODE_RIGHT: {
    // A number steps either way; any other setting changes as Z changes it.
    const window::SettingRow *setting = settingOfRow(row_);
    if (setting == nullptr)
      return Change::None;
    // For a language, Left therefore goes forward just as Right does.
    if (setting->number == nullptr)
      return choose(settings);
    int &value = settings.*setting->number;
    value = window::stepped(*setting, value, key == SDL_SCANCODE_LEFT ? -1 : 1);
    setting_ = setting;
    return Change::Setting;
  }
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
  // Comes before the row is checked, so a click cancels the wait without choosing the row it hit.
  if (binding_) {
    binding_ = false;
    message_ = "Key left as it was";
    return Change::None;
  }
  if (row < 0 || row >= rows())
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
  const window::SettingRow *setting = settingOfRow(row_);
  if (setting == nullptr) {
    binding_ = true;
    message_ = "Press the new key for " +
               std::string(actionRow(actionOfRow(row_)).label) +
               " (F1: keep the old one)";
    return Change::None;
  }
  if (setting->number != nullptr) {
    // Z alone goes round: up a step, and from the top back to the bottom.
    int &value = settings.*setting->number;
    // The top is tested before stepping: with a range of 0 to 10, a value of 10 goes to 0.
    value = value >= setting->most ? setting->least
                                   : window::stepped(*setting, value, 1);
  } else if (setting->yesNo != nullptr) {
    settings.*setting->yesNo = !(settings.*setting->yesNo);
  } else {
    // The next of the languages, round to the first.
    std::string &code = settings.*setting->language;
    for (std::size_t i = 0; i < languages_.size(); ++i)
      if (languages_[i].code == code) {
        code = languages_[(i + 1) % languages_.size()].code;
        // Without this the next pass would match the code just stored and move on again, ending at
        // the first language each time. A code not in the list never gets here and stays
        // unchanged.
        break;
      }
  }
  if (setting->fromNextStart) {
    std::string what = setting->label;
    what[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
    message_ = "The new " + what + " shows from the next start";
  }
  setting_ = setting;
  return Change::Setting;
}

std::string OptionsScreen::line(int row,
                                const window::PlayerSettings &settings) const {
  std::string text = row == row_ ? "> " : "   ";
  const window::SettingRow *setting = settingOfRow(row);
  if (setting == nullptr) {
    const SDL_Scancode bound = settings.keys.boundTo(actionOfRow(row));
    return text + actionRow(actionOfRow(row)).label + "   " +
           (binding_ && row == row_         ? "press a key..."
            : bound == SDL_SCANCODE_UNKNOWN ? "(none)"
                                            : keyLayoutName(bound));
  }
  text += std::string(setting->label) + "   ";
  if (setting->number != nullptr)
    text += std::to_string(settings.*setting->number);
  else if (setting->yesNo != nullptr)
    text += settings.*setting->yesNo ? "on" : "off";
  else
    text += languageName(settings.*setting->language);
  if (setting->fromNextStart)
    text += "   (from the next start)";
  return text;
}

SdlPtr<SDL_Surface> OptionsScreen::draw(const window::PlayerSettings &settings,
                                        bool byTouch, Fonts &fonts) const {
  SdlPtr<SDL_Surface> panel(SDL_CreateRGBSurfaceWithFormat(
      0, kPanelWidth, lines() * pitch(byTouch), 32, SDL_PIXELFORMAT_RGB888));
  if (!panel)
    return nullptr;
  SDL_FillRect(panel.get(), nullptr, SDL_MapRGB(panel->format, 0, 0, 0));
  bool anyLine = false;
  const auto put = [&](int at, const std::string &text) {
    const SdlPtr<SDL_Surface> shown = fonts.renderLine(text.c_str());
    if (!shown)
      return;
    anyLine = true;
    const int step = pitch(byTouch);
    SDL_Rect place{kMargin, at * step + (step - shown->h) / 2, shown->w,
                   shown->h};
    SDL_BlitSurface(shown.get(), nullptr, panel.get(), &place);
  };
  put(0, byTouch ? "Options   Tap a row to change it   Gear: close"
                 : "Options   Arrows, Z: choose   Esc, F1: close");
  for (int row = 0; row < rows(); ++row)
    put(row + 1, line(row, settings));
  // Line rows() + 1 stays blank, between the last row and the message.
  if (!message_.empty())
    put(rows() + 2, message_);
  return anyLine ? std::move(panel) : nullptr;
}

int OptionsScreen::rowAt(int y, int panelHeight) {
  if (y < 0 || panelHeight <= 0)
    return -1;
  const int row = y * lines() / panelHeight - 1;
  return row >= 0 && row < rows() ? row : -1;
}

SDL_Point OptionsScreen::size(bool byTouch) {
  return {kPanelWidth, lines() * pitch(byTouch)};
}

int OptionsScreen::rowMiddle(int row, bool byTouch) {
  // The 1 skips the title line: row 0 by touch is 40 + 20 = 60.
  return (row + 1) * pitch(byTouch) + pitch(byTouch) / 2;
}

int OptionsScreen::rows() {
  return settingsShown() + static_cast<int>(kActions);
}

int OptionsScreen::rowOf(Action action) {
  // The reverse of actionOfRow(), so the rows must follow the order of Action.
  return settingsShown() + static_cast<int>(action);
}

} // namespace platform::detail
