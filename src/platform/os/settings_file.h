// The player's settings file (settings.ini): read once at start, and changed
// whenever a setting changes. The file is kept as the lines the player wrote:
// a change rewrites only the value it changes, so lines the game does not
// know, comments (a whole line, or after a value: " ; 0 to 100") and blank
// lines stay as they were. Written as the best score is, a fresh file renamed
// over the old one, never through a link and never in place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where this system keeps it: $XDG_CONFIG_HOME/seahaul (else ~/.config) on
// Linux; the game's own folder in the portable Windows zip and on the web
// page, whose working folder the page keeps in the browser's storage.
std::string settingsFilePath();
// The lock a save of the file at `path` holds, beside it.
std::string settingsLockPath(const std::string &path);

class SettingsFile {
public:
  // Larger than this is no settings file of ours, and the game never makes
  // one larger.
  static constexpr std::size_t kMostBytes = 64 * 1024;

  enum class Found {
    Missing, // no file yet: the defaults, and a new file at the first change
    Read,
    Refused, // not a small text file: the defaults, and the file left alone
  };

  // Reads the file at `path`, and removes what saves killed half way left
  // beside it. For Refused, `why` says why in a few words.
  Found load(const std::string &path, std::string &why);

  std::optional<std::string> value(const char *section, const char *key) const;
  // A value to be written at the next save. One that is already the file's
  // is not: a save writes only what this copy of the game changed.
  void set(const char *section, const char *key, const std::string &value);

  // Writes what was set since the last save into the file as it is on disk
  // now, under the settings' lock, so that two copies of the game keep each
  // other's changes. False with `why` when it could not be saved (the file
  // is then as it was, and the changes are kept for the next save); a
  // refused file, or one that is a link, is never written, and says so.
  bool save(std::string &why);
  const std::string &path() const { return path_; }

  // Whether `value`, written as a value, reads back as itself.
  static bool readsBack(const std::string &value);

private:
  struct Change {
    std::string section, key, value;
  };

  std::vector<std::string> lines_; // each with its line end, if it had one
  std::vector<Change> changes_;
  std::string path_;
  bool refused_ = false;
  bool link_ = false;
};

} // namespace platform
