// The player's settings file (settings.ini): read once at start, rewritten
// whenever a setting changes. Lines the game does not know, and comments,
// stay as the player wrote them. Written as the best score is: a fresh file
// renamed over the old one, never through a link.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Where this system keeps it: $XDG_CONFIG_HOME/seahaul (else ~/.config) on
// Linux; the game's own folder in the portable Windows zip and on the web
// page, whose working folder the page keeps in the browser's storage.
std::string settingsFilePath();

class SettingsFile {
public:
  // Larger than this is no settings file of ours.
  static constexpr std::size_t kMostBytes = 64 * 1024;

  enum class Found {
    Missing, // no file yet: the defaults, and a new file at the first change
    Read,
    Refused, // not a small text file: the defaults, and the file left alone
  };

  SettingsFile();
  ~SettingsFile();
  SettingsFile(const SettingsFile &) = delete;
  SettingsFile &operator=(const SettingsFile &) = delete;

  // Reads the file at `path`. For Refused, `why` says why in a few words.
  Found load(const std::string &path, std::string &why);

  std::optional<std::string> value(const char *section, const char *key) const;
  void set(const char *section, const char *key, const std::string &value);

  // Writes the file with what it held and what was set since. False with
  // `why` when it could not be saved (the file is then as it was); a
  // refused file is never written, and says so.
  bool save(std::string &why);
  const std::string &path() const { return path_; }

private:
  struct Ini;
  std::unique_ptr<Ini> ini_;
  std::string path_;
  bool refused_ = false;
};

} // namespace platform
