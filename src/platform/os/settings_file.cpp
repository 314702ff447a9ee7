#include "platform/os/settings_file.h"

#include "platform/os/safe_save.h"

// Only UTF-8 is stored and read; the game checks the text itself.
#define SI_NO_CONVERSION
// Debian's header keeps the template bodies behind this; one file of ours
// includes it.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

struct SettingsFile::Ini {
  // Sections and keys match in any case; a key given twice counts once,
  // the later.
  CSimpleIniA ini{/*a_bIsUtf8=*/true, /*a_bMultiKey=*/false,
                  /*a_bMultiLine=*/false};
};

namespace {

// Text, as a person or a program writing settings would leave it: valid
// UTF-8 with no control characters but tabs and line ends. Anything else is
// not a settings file and is better left alone than rewritten.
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

SettingsFile::SettingsFile() : ini_(std::make_unique<Ini>()) {}
SettingsFile::~SettingsFile() = default;

SettingsFile::Found SettingsFile::load(const std::string &path,
                                       std::string &why) {
  path_ = path;
  refused_ = false;
  ini_->ini.Reset();
  std::error_code error;
  const auto about = std::filesystem::symlink_status(path, error);
  if (about.type() == std::filesystem::file_type::not_found)
    return Found::Missing;
  // One byte more than allowed tells a file that is too large, however
  // large: nothing past it is read.
  std::vector<unsigned char> bytes(kMostBytes + 1);
  const std::optional<std::size_t> got =
      readSmallFile(path.c_str(), bytes.data(), bytes.size());
  if (!got)
    why = "not a regular file that can be read";
  else if (*got > kMostBytes)
    why = "larger than 64 KiB";
  else if (!isText(bytes.data(), *got))
    why = "not a text file";
  else if (ini_->ini.LoadData(reinterpret_cast<const char *>(bytes.data()),
                              *got) < 0)
    why = "cannot be read as settings";
  else
    return Found::Read;
  ini_->ini.Reset();
  refused_ = true;
  return Found::Refused;
}

std::optional<std::string> SettingsFile::value(const char *section,
                                               const char *key) const {
  const char *text = ini_->ini.GetValue(section, key, nullptr);
  if (text == nullptr)
    return std::nullopt;
  return std::string(text);
}

void SettingsFile::set(const char *section, const char *key,
                       const std::string &value) {
  ini_->ini.SetValue(section, key, value.c_str());
}

bool SettingsFile::save(std::string &why) {
  if (refused_) {
    why = "the file there is not one the game wrote, and is left alone";
    return false;
  }
  if (path_.empty()) {
    why = "no place for it";
    return false;
  }
  std::string text;
  if (ini_->ini.Save(text) < 0) {
    why = "cannot write the settings out";
    return false;
  }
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
  if (!saveFileSafely(path_.c_str(),
                      reinterpret_cast<const unsigned char *>(text.data()),
                      text.size())) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

} // namespace platform
