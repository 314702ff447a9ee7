#include "platform/window/player_settings.h"

#include "platform/os/settings_file.h"

#include <charconv>
#include <optional>

namespace platform::window {

namespace {

void complain(std::FILE *to, const char *section, const char *key,
              const std::string &value, const char *wanted) {
  if (to == nullptr)
    return;
  // Quoted and cut: the value is the player's, and may hold anything.
  std::string shown;
  for (const char c : value.substr(0, 40))
    shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  std::fprintf(to, "seahaul: settings: ignoring [%s] %s = \"%s\" (wanted %s)\n",
               section, key, shown.c_str(), wanted);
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
  for (std::size_t a = 0; a < detail::kActions; ++a) {
    const auto action = static_cast<detail::Action>(a);
    if (keys.boundTo(action) == SDL_SCANCODE_UNKNOWN)
      (void)keys.bind(action, detail::actionRow(action).usual);
  }
}

} // namespace

bool isLanguage(const std::string &name) {
  return name == "ja" || name == "en";
}

PlayerSettings readPlayerSettings(const SettingsFile &file,
                                  std::FILE *complaints) {
  PlayerSettings s;
  readWhole(file, complaints, "sound", "music", 0, 100, s.musicVolume);
  readWhole(file, complaints, "sound", "effects", 0, 100, s.effectsVolume);
  readYesNo(file, complaints, "sound", "mute", s.muted);
  if (const auto language = file.value("game", "language")) {
    if (isLanguage(*language))
      s.language = *language;
    else
      complain(complaints, "game", "language", *language, "ja or en");
  }
  readYesNo(file, complaints, "window", "fullscreen", s.fullscreen);
  readWhole(file, complaints, "window", "width", 200, 16384, s.windowWidth);
  readWhole(file, complaints, "window", "height", 150, 16384, s.windowHeight);
  if (s.windowWidth == 0 || s.windowHeight == 0)
    s.windowWidth = s.windowHeight = 0;
  readWhole(file, complaints, "window", "display", 0, 63, s.display);
  // The file's keys are weighed against each other, not against the usual
  // keys they replace, so two actions may trade keys; an action whose
  // binding is refused keeps its usual key where that is still free.
  readKeys(file, complaints, s.keys);
  return s;
}

void storeVolumes(const PlayerSettings &settings, SettingsFile &file) {
  file.set("sound", "music", std::to_string(settings.musicVolume));
  file.set("sound", "effects", std::to_string(settings.effectsVolume));
  file.set("sound", "mute", settings.muted ? "true" : "false");
}

void storeBinding(const PlayerSettings &settings, detail::Action action,
                  SettingsFile &file) {
  file.set("keys", detail::actionRow(action).name,
           detail::keyFileName(settings.keys.boundTo(action)));
}

void storeLanguage(const PlayerSettings &settings, SettingsFile &file) {
  file.set("game", "language", settings.language);
}

void storeWindow(const PlayerSettings &settings, SettingsFile &file) {
  file.set("window", "fullscreen", settings.fullscreen ? "true" : "false");
  if (settings.windowWidth > 0 && settings.windowHeight > 0) {
    file.set("window", "width", std::to_string(settings.windowWidth));
    file.set("window", "height", std::to_string(settings.windowHeight));
  }
  file.set("window", "display", std::to_string(settings.display));
}

} // namespace platform::window
