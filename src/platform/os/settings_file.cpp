#include "platform/os/settings_file.h"

#include "platform/os/instance_lock.h"
#include "platform/os/safe_save.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

// A save waits this long for another copy of the game to finish its own.
constexpr int kLockWaitMilliseconds = 1000;

bool isText(const unsigned char *bytes, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
        return false;
      ++i;
      continue;
    }
    std::size_t more = 0;
    if ((c & 0xE0) == 0xC0 && c >= 0xC2)
      more = 1;
    else if ((c & 0xF0) == 0xE0)
      more = 2;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
      more = 3;
    else
      return false;
    if (i + more >= count)
      return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80)
        return false;
    i += more + 1;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// Sections and keys match in any case.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

// One line of the file as the game reads it: "[section]", "key = value" (the
// value up to a ';' or '#' that follows a blank, which starts a comment), or
// anything else, which the game keeps and never reads.
struct Line {
  enum class Kind { Other, Section, Entry };
  Kind kind = Kind::Other;
  std::string_view name; // the section's, or the key's
  std::size_t valueStart = 0, valueEnd = 0;
};

Line parse(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  const std::string_view body = trimmed(line);
  if (body.empty() || body.front() == ';' || body.front() == '#')
    return {};
  if (body.front() == '[') {
    const std::size_t close = body.find(']');
    if (close == std::string_view::npos)
      return {};
    return {Line::Kind::Section, trimmed(body.substr(1, close - 1))};
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos)
    return {};
  const std::string_view key = trimmed(line.substr(0, equals));
  if (key.empty())
    return {};
  std::size_t start = equals + 1;
  while (start < line.size() && isBlank(line[start]))
    ++start;
  std::size_t end = start;
  while (end < line.size() &&
         !(end > start && (line[end] == ';' || line[end] == '#') &&
           isBlank(line[end - 1])))
    ++end;
  while (end > start && isBlank(line[end - 1]))
    --end;
  return {Line::Kind::Entry, key, start, end};
}

using Lines = std::vector<std::string>;

Lines splitLines(std::string_view text) {
  Lines lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length =
        end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

// The line that gives `key` of `section` its value: the last one, as a key
// given twice counts once, the later.
std::optional<std::size_t>
entryLine(const Lines &lines, std::string_view section, std::string_view key) {
  std::optional<std::size_t> found;
  bool inSection = section.empty();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line line = parse(lines[i]);
    if (line.kind == Line::Kind::Section)
      inSection = sameName(line.name, section);
    else if (line.kind == Line::Kind::Entry && inSection &&
             sameName(line.name, key))
      found = i;
  }
  return found;
}

// Sets a value in the lines: over the old value where there is one (its
// key, blanks and comment kept), else as a new line at the end of its
// section, else in a new section at the end of the file.
void setIn(Lines &lines, const std::string &section, const std::string &key,
           const std::string &value) {
  if (const auto at = entryLine(lines, section, key)) {
    const Line line = parse(lines[*at]);
    lines[*at].replace(line.valueStart, line.valueEnd - line.valueStart, value);
    return;
  }
  const bool crlf =
      std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.size() >= 2 &&
               line.compare(line.size() - 2, 2, "\r\n") == 0;
      });
  const std::string end = crlf ? "\r\n" : "\n";
  std::optional<std::size_t> last; // of the section's last block
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line line = parse(lines[i]);
    if (line.kind == Line::Kind::Section) {
      inSection = sameName(line.name, section);
      if (inSection)
        last = i;
    } else if (line.kind == Line::Kind::Entry && inSection) {
      last = i;
    }
  }
  std::vector<std::string> added;
  std::size_t at = lines.size();
  if (last)
    at = *last + 1;
  else
    added.push_back("[" + section + "]" + end);
  added.push_back(key + " = " + value + end);
  if (at > 0 && lines[at - 1].back() != '\n')
    lines[at - 1] += end;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(),
               added.end());
}

std::optional<std::string> valueIn(const Lines &lines, const char *section,
                                   const char *key) {
  const auto at = entryLine(lines, section, key);
  if (!at)
    return std::nullopt;
  const Line line = parse(lines[*at]);
  return lines[*at].substr(line.valueStart, line.valueEnd - line.valueStart);
}

// The file at `path` as lines: Missing, Read, or Refused with `why`.
SettingsFile::Found readLines(const std::string &path, Lines &lines,
                              std::string &why) {
  lines.clear();
  std::error_code error;
  const auto about = std::filesystem::symlink_status(path, error);
  if (about.type() == std::filesystem::file_type::not_found)
    return SettingsFile::Found::Missing;
  // One byte more than allowed tells a file that is too large, however
  // large: nothing past it is read.
  std::string bytes(SettingsFile::kMostBytes + 1, '\0');
  const std::optional<std::size_t> got = readSmallFile(
      path.c_str(), reinterpret_cast<unsigned char *>(bytes.data()),
      bytes.size());
  if (!got)
    why = "not a regular file that can be read";
  else if (*got > SettingsFile::kMostBytes)
    why = "larger than 64 KiB";
  else if (!isText(reinterpret_cast<const unsigned char *>(bytes.data()), *got))
    why = "not a text file";
  else {
    bytes.resize(*got);
    lines = splitLines(bytes);
    return SettingsFile::Found::Read;
  }
  return SettingsFile::Found::Refused;
}

} // namespace

std::string settingsFilePath() {
  constexpr const char *kName = "settings.ini";
#if defined(_WIN32) || defined(SEAHAUL_SETTINGS_BESIDE_GAME)
  return kName;
#else
  // Relative folders are ignored, as the XDG rules ask.
  const char *config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/')
    return std::string(config) + "/seahaul/" + kName;
  const char *home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::string(home) + "/.config/seahaul/" + kName;
  return kName;
#endif
}

std::string settingsLockPath(const std::string &path) { return path + ".lock"; }

SettingsFile::Found SettingsFile::load(const std::string &path,
                                       std::string &why) {
  path_ = path;
  changes_.clear();
  std::error_code error;
  link_ = std::filesystem::is_symlink(path, error);
  const Found found = readLines(path, lines_, why);
  refused_ = found == Found::Refused;
  // A save killed before its rename left its fresh file. Not while another
  // copy saves: the fresh file may be that save's own. (The lock file is
  // made only then: a copy that saves nothing leaves no file behind.)
  if (!hasStraySaves(path.c_str()))
    return found;
  InstanceLock lock(settingsLockPath(path));
  const InstanceLock::Result locked = lock.acquire();
  if (locked == InstanceLock::Result::Held ||
      locked == InstanceLock::Result::Unlocked)
    removeStraySaves(path.c_str(), nullptr);
  return found;
}

std::optional<std::string> SettingsFile::value(const char *section,
                                               const char *key) const {
  return valueIn(lines_, section, key);
}

void SettingsFile::set(const char *section, const char *key,
                       const std::string &value) {
  if (valueIn(lines_, section, key) == value)
    return;
  setIn(lines_, section, key, value);
  for (Change &change : changes_)
    if (sameName(change.section, section) && sameName(change.key, key)) {
      change.value = value;
      return;
    }
  changes_.push_back({section, key, value});
}

bool SettingsFile::readsBack(const std::string &value) {
  const std::string line = "k = " + value;
  const Line read = parse(line);
  return value.find_first_of("\r\n") == std::string::npos &&
         read.kind == Line::Kind::Entry &&
         line.compare(read.valueStart, read.valueEnd - read.valueStart,
                      value) == 0;
}

bool SettingsFile::save(std::string &why) {
  if (refused_) {
    why = "the file there is not one the game wrote, and is left alone";
    return false;
  }
  if (link_) {
    why = "it is a link, which the game reads but never writes through";
    return false;
  }
  if (path_.empty()) {
    why = "no place for it";
    return false;
  }
  if (changes_.empty())
    return true;
  const std::filesystem::path folder =
      std::filesystem::path(path_).parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      why = error.message();
      return false;
    }
  }
  // Another copy of the game may have changed the file since it was read:
  // its changes stay, and this copy's go over them, on the file as it is
  // now, with no save of another copy in between.
  InstanceLock lock(settingsLockPath(path_));
  const InstanceLock::Result locked = lock.acquire(kLockWaitMilliseconds);
  if (locked == InstanceLock::Result::TakenByAnother ||
      locked == InstanceLock::Result::Unusable) {
    why = locked == InstanceLock::Result::TakenByAnother
              ? "another copy of the game is saving it"
              : lock.refusal(locked);
    return false;
  }
  Lines lines;
  std::string refusal;
  if (readLines(path_, lines, refusal) == Found::Refused) {
    why = "the file there is now " + refusal + ", and is left alone";
    return false;
  }
  for (const Change &change : changes_)
    setIn(lines, change.section, change.key, change.value);
  std::string text;
  for (const std::string &line : lines)
    text += line;
  // What the game would refuse to read is never written.
  if (text.size() > kMostBytes) {
    why = "it would grow past 64 KiB";
    return false;
  }
  if (!saveFileSafely(path_.c_str(),
                      reinterpret_cast<const unsigned char *>(text.data()),
                      text.size(), InPlace::Never)) {
    why = std::strerror(errno);
    return false;
  }
  lines_ = std::move(lines);
  changes_.clear();
  return true;
}

} // namespace platform
