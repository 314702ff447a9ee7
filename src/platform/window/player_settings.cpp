#include "platform/window/player_settings.h"

#include "platform/os/settings_file.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace platform::window {

namespace {

// Quoted and cut: the value is the player's, and may hold anything.
std::string shown(const std::string &value) {
  std::string text;
  for (const char c : value.substr(0, 40))
    text += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return text;
}

void complain(std::FILE *to, const char *section, const char *key,
              const std::string &value, const char *wanted) {
  if (to == nullptr)
    return;
  std::fprintf(to, "seahaul: settings: ignoring [%s] %s = \"%s\" (wanted %s)\n",
               section, key, shown(value).c_str(), wanted);
}

std::optional<int> whole(const std::string &text, int least, int most) {
  int value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || value < least ||
      value > most)
    return std::nullopt;
  return value;
}

std::optional<bool> yesNo(const std::string &text) {
  if (text == "true" || text == "yes" || text == "on" || text == "1")
    return true;
  if (text == "false" || text == "no" || text == "off" || text == "0")
    return false;
  return std::nullopt;
}

void readWhole(const SettingsFile &file, std::FILE *complaints,
               const char *section, const char *key, int least, int most,
               int &into) {
  const std::optional<std::string> text = file.value(section, key);
  if (!text)
    return;
  if (const auto value = whole(*text, least, most))
    into = *value;
  else
    complain(complaints, section, key, *text,
             (std::to_string(least) + " to " + std::to_string(most)).c_str());
}

void readYesNo(const SettingsFile &file, std::FILE *complaints,
               const char *section, const char *key, bool &into) {
  const std::optional<std::string> text = file.value(section, key);
  if (!text)
    return;
  if (const auto value = yesNo(*text))
    into = *value;
  else
    complain(complaints, section, key, *text, "true or false");
}

const char *const kBindingFaults[] = {"", "the name of a key",
                                      "a key that is not reserved",
                                      "a key no other action has"};

void readKeys(const SettingsFile &file, std::FILE *complaints,
              detail::KeyBindings &keys) {
  using Refusal = detail::KeyBindings::Refusal;
  std::optional<std::string> texts[detail::kActions];
  SDL_Scancode wanted[detail::kActions] = {};
  for (std::size_t a = 0; a < detail::kActions; ++a) {
    const auto action = static_cast<detail::Action>(a);
    const char *name = detail::actionRow(action).name;
    texts[a] = file.value("keys", name);
    if (!texts[a])
      continue;
    wanted[a] = detail::keyFromFileName(*texts[a]);
    const Refusal refusal = detail::KeyBindings::refusalOf(action, wanted[a]);
    if (refusal == Refusal::None) {
      keys.unbind(action);
      continue;
    }
    complain(complaints, "keys", name, *texts[a],
             kBindingFaults[static_cast<int>(refusal)]);
    texts[a].reset();
  }
  for (std::size_t a = 0; a < detail::kActions; ++a) {
    if (!texts[a])
      continue;
    const auto action = static_cast<detail::Action>(a);
    const Refusal refusal = keys.bind(action, wanted[a]);
    if (refusal != Refusal::None)
      complain(complaints, "keys", detail::actionRow(action).name, *texts[a],
               kBindingFaults[static_cast<int>(refusal)]);
  }
  // Every action ends with a key. One the file left without any takes back
  // its usual key, and a binding of the file that holds that key gives way
  // (its action then does the same), so that at worst the usual keys hold.
  for (bool moved = true; moved;) {
    moved = false;
    for (std::size_t a = 0; a < detail::kActions; ++a) {
      const auto action = static_cast<detail::Action>(a);
      if (keys.boundTo(action) != SDL_SCANCODE_UNKNOWN)
        continue;
      const SDL_Scancode usual = detail::actionRow(action).usual;
      for (std::size_t b = 0; b < detail::kActions; ++b) {
        const auto holder = static_cast<detail::Action>(b);
        if (b == a || keys.boundTo(holder) != usual)
          continue;
        if (complaints != nullptr)
          std::fprintf(complaints,
                       "seahaul: settings: ignoring [keys] %s = \"%s\" (%s "
                       "has no other key), so %s keeps its usual key\n",
                       detail::actionRow(holder).name,
                       shown(texts[b].value_or("")).c_str(),
                       detail::actionRow(action).name,
                       detail::actionRow(holder).name);
        keys.unbind(holder);
      }
      (void)keys.bind(action, usual);
      moved = true;
    }
  }
}

// A volume goes from silent to full in tens.
constexpr int kVolumeStep = 10;
constexpr int kVolumeFull = 100;

constexpr SettingRow kSettingRows[] = {
    {.section = "sound",
     .key = "music",
     .label = "Music volume",
     .number = &PlayerSettings::musicVolume,
     .least = 0,
     .most = kVolumeFull,
     .step = kVolumeStep},
    {.section = "sound",
     .key = "effects",
     .label = "Effects volume",
     .number = &PlayerSettings::effectsVolume,
     .least = 0,
     .most = kVolumeFull,
     .step = kVolumeStep},
    {.section = "sound",
     .key = "mute",
     .label = "Mute",
     .yesNo = &PlayerSettings::muted},
    {.section = "window",
     .key = "fullscreen",
     .yesNo = &PlayerSettings::fullscreen},
    // 0 for either, or none given: as the scale makes it.
    {.section = "window",
     .key = "width",
     .number = &PlayerSettings::windowWidth,
     .least = 200,
     .most = 16384},
    {.section = "window",
     .key = "height",
     .number = &PlayerSettings::windowHeight,
     .least = 150,
     .most = 16384},
    {.section = "window",
     .key = "display",
     .number = &PlayerSettings::display,
     .least = 0,
     .most = 63},
    // The game's texts are chosen once, at the start.
    {.section = "game",
     .key = "language",
     .label = "Language",
     .language = &PlayerSettings::language,
     .fromNextStart = true},
};

// The file's language, where it is one of `languages`.
void readLanguage(const SettingsFile &file, std::FILE *complaints,
                  const SettingRow &row,
                  std::span<const LanguageName> languages, std::string &into) {
  const std::optional<std::string> text = file.value(row.section, row.key);
  if (!text)
    return;
  std::string wanted;
  bool known = false;
  for (const LanguageName &language : languages) {
    known = known || language.code == *text;
    wanted += (wanted.empty() ? "" : " or ") + std::string(language.code);
  }
  if (known)
    into = *text;
  else
    complain(complaints, row.section, row.key, *text, wanted.c_str());
}

} // namespace

std::span<const SettingRow> settingRows() { return kSettingRows; }

const SettingRow &settingRowOf(int PlayerSettings::*number) {
  for (const SettingRow &row : kSettingRows)
    if (row.number == number)
      return row;
  return kSettingRows[0];
}

int stepped(const SettingRow &row, int value, int steps) {
  return std::clamp(value + steps * row.step, row.least, row.most);
}

PlayerSettings readPlayerSettings(const SettingsFile &file,
                                  std::FILE *complaints,
                                  std::span<const LanguageName> languages) {
  PlayerSettings s;
  for (const SettingRow &row : kSettingRows) {
    if (row.number != nullptr)
      readWhole(file, complaints, row.section, row.key, row.least, row.most,
                s.*row.number);
    else if (row.yesNo != nullptr)
      readYesNo(file, complaints, row.section, row.key, s.*row.yesNo);
    else
      readLanguage(file, complaints, row, languages, s.*row.language);
  }
  if (s.windowWidth == 0 || s.windowHeight == 0)
    s.windowWidth = s.windowHeight = 0;
  // The file's keys are weighed against each other, not against the usual
  // keys they replace, so two actions may trade keys; an action whose
  // binding is refused keeps its usual key where that is still free.
  readKeys(file, complaints, s.keys);
  return s;
}

namespace {

// A value goes into the file where it differs from what the file gives the
// game, a missing line giving the default: another copy of the game may
// have changed the others, and they stay as it left them.
void keep(SettingsFile &file, const char *section, const char *key,
          const std::string &value, const std::string &usual) {
  if (file.value(section, key) || value != usual)
    file.set(section, key, value);
}

const char *yesNoText(bool value) { return value ? "true" : "false"; }

} // namespace

// The rows of one section; a number outside its range (a size of 0) is
// none given, and not written.
void storeSection(const PlayerSettings &settings, std::string_view section,
                  SettingsFile &file) {
  const PlayerSettings usual;
  for (const SettingRow &row : kSettingRows) {
    if (row.section != section)
      continue;
    if (row.yesNo != nullptr) {
      keep(file, row.section, row.key, yesNoText(settings.*row.yesNo),
           yesNoText(usual.*row.yesNo));
    } else if (row.language != nullptr) {
      keep(file, row.section, row.key, settings.*row.language,
           usual.*row.language);
    } else {
      const int value = settings.*row.number;
      if (value >= row.least && value <= row.most)
        keep(file, row.section, row.key, std::to_string(value),
             std::to_string(usual.*row.number));
    }
  }
}

void storeVolumes(const PlayerSettings &settings, SettingsFile &file) {
  storeSection(settings, "sound", file);
}

void storeWindow(const PlayerSettings &settings, SettingsFile &file) {
  storeSection(settings, "window", file);
}

void storeBinding(const PlayerSettings &settings, detail::Action action,
                  SettingsFile &file) {
  keep(file, "keys", detail::actionRow(action).name,
       detail::keyFileName(settings.keys.boundTo(action)),
       detail::keyFileName(detail::actionRow(action).usual));
}

} // namespace platform::window
