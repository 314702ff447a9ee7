// The player's settings file: what the game takes from each kind of file it
// may find, and what the file holds after the player changes a setting. And
// the key bindings those settings make.
#include "platform/api/key_codes.h"
#include "platform/os/settings_file.h"
#include "platform/os/standard_streams.h"
#include "platform/window/key_bindings.h"
#include "platform/window/options_screen.h"
#include "platform/window/pause_and_options.h"
#include "platform/window/player_settings.h"
#include "support/scratch_folder.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <csignal>
#include <random>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::SettingsFile;
using platform::detail::Action;
using platform::detail::KeyBindings;
using Found = SettingsFile::Found;

const std::string kPath = "config/seahaul/settings.ini";

void write(const std::string &path, const std::string &text) {
  if (fs::path(path).has_parent_path())
    fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// What readPlayerSettings says on its stream.
struct Read {
  platform::window::PlayerSettings settings;
  std::string complaints;
};

// As the program start hands them down.
constexpr platform::window::LanguageName kLanguages[] = {{"ja", "Japanese"},
                                                         {"en", "English"}};

Read readSettings(const SettingsFile &file) {
  std::FILE *to = std::tmpfile();
  Read read{platform::window::readPlayerSettings(file, to, kLanguages), ""};
  std::rewind(to);
  char line[512];
  while (std::fgets(line, sizeof line, to) != nullptr)
    read.complaints += line;
  std::fclose(to);
  return read;
}

int lines(const std::string &text) {
  int count = 0;
  for (const char c : text)
    count += c == '\n' ? 1 : 0;
  return count;
}

struct Case {
  const char *name;
  std::function<void()> lay; // puts down what the game finds at kPath
  Found found;
  int complaints; // lines on stderr
  // What the game then plays with.
  int music, effects;
  bool muted;
  const char *language;
  SDL_Scancode net;
  bool saves; // after the player sets the music to 50
  // What the file holds after that: these lines, or exactly what it held.
  std::vector<std::string> holds;
  bool untouched;
  bool asRootToo = true; // root reads and writes past any permission
  // When set, all the file holds after the change.
  const char *after = nullptr;
  SDL_Scancode confirm = SDL_SCANCODE_Z;
};

// The example of the README, as a player would copy it.
std::string readmeExample() {
  const std::string readme =
      contents(std::string(SEAHAUL_SOURCE_DIR) + "/README.md");
  const std::size_t start = readme.find("```ini\n");
  const std::size_t end = readme.find("```\n", start + 7);
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  return readme.substr(start + 7, end - start - 7);
}

// At the reader's limit: a change of the music from 5 to 50 would take it
// over.
std::string nearlyFull() {
  std::string text = "[sound]\nmusic = 5\n";
  while (text.size() < SettingsFile::kMostBytes)
    text += "; " + std::string(70, 'x') + "\n";
  return text.substr(0, SettingsFile::kMostBytes - 1) + "\n";
}

const std::string kEveryKey = "[sound]\n"
                              "music = 30\n"
                              "effects = 40\n"
                              "mute = true\n"
                              "[game]\n"
                              "language = en\n"
                              "[window]\n"
                              "fullscreen = true\n"
                              "width = 1024\n"
                              "height = 768\n"
                              "display = 1\n"
                              "[keys]\n"
                              "left = A\n"
                              "right = D\n"
                              "food = S\n"
                              "net = Space\n"
                              "confirm = Return\n"
                              "back = Backspace\n";

const Case kCases[] = {
    {"missing",
     [] {},
     Found::Missing,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     true,
     {"[sound]", "music = 50"},
     false},
    {"empty",
     [] { write(kPath, ""); },
     Found::Read,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     true,
     {"music = 50"},
     false},
    {"every key",
     [] { write(kPath, kEveryKey); },
     Found::Read,
     0,
     30,
     40,
     true,
     "en",
     SDL_SCANCODE_SPACE,
     true,
     {"music = 50", "effects = 40", "language = en", "display = 1",
      "net = Space", "back = Backspace"},
     false,
     true,
     nullptr,
     SDL_SCANCODE_RETURN},
    {"unknown lines kept as they were",
     [] {
       write(kPath, "; the player's own note\n[sound]\nmusic = 20\n\n"
                    "loudness = 11\n[elsewhere]\nx = y\nx = z\n"
                    "a line without an equals sign\n; the last word");
     },
     Found::Read,
     0,
     20,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     true,
     {},
     false,
     true,
     "; the player's own note\n[sound]\nmusic = 50\n\n"
     "loudness = 11\n[elsewhere]\nx = y\nx = z\n"
     "a line without an equals sign\n; the last word"},
    {"the README's example, its comments kept",
     [] { write(kPath, readmeExample()); },
     Found::Read,
     0,
     70,
     100,
     false,
     "en",
     SDL_SCANCODE_Q,
     true,
     {"music = 50          ; 0 to 100", "effects = 100       ; 0 to 100",
      "language = en       ; ja (the default) or en: the result screen's "
      "lines"},
     false},
    {"an action left without a key takes back its usual one",
     [] { write(kPath, "[keys]\nconfirm = Q\nback = Z\n"); },
     Found::Read,
     2,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     true,
     {"confirm = Q", "back = Z"},
     false,
     true,
     nullptr,
     SDL_SCANCODE_Z},
    {"keys SDL leaves unnamed, by their number",
     [] { write(kPath, "[keys]\nnet = Scancode 100\nconfirm = Scancode 0\n"); },
     Found::Read,
     1,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_NONUSBACKSLASH,
     true,
     {"net = Scancode 100"},
     false},
    {"a change that would take it past 64 KiB",
     [] { write(kPath, nearlyFull()); },
     Found::Read,
     0,
     5,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true},
    {"bad values",
     [] {
       write(kPath, "[sound]\nmusic = loud\neffects = 101\nmute = maybe\n"
                    "[game]\nlanguage = fr\n[window]\nwidth = -3\n"
                    "[keys]\nnet = NoSuchKey\nfood = M\nconfirm = Q\n"
                    "back = Nowhere Key\n");
     },
     Found::Read,
     9,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     true,
     // The sound's values are written as the game uses them; the rest stay.
     {"music = 50", "effects = 100", "language = fr", "net = NoSuchKey"},
     false},
    {"a key given twice: the later",
     [] { write(kPath, "[sound]\nmusic = 10\nmusic = 20\n"); },
     Found::Read,
     0,
     20,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     true,
     {"music = 50"},
     false},
    {"a link: read, never written through",
     [] {
       write("elsewhere.ini", "[sound]\nmusic = 20\n");
       fs::create_directories(fs::path(kPath).parent_path());
       fs::create_symlink(fs::absolute("elsewhere.ini"), kPath);
     },
     Found::Read,
     0,
     20,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true},
    {"a folder in its place",
     [] { fs::create_directories(kPath); },
     Found::Refused,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true},
    {"unreadable",
     [] {
       write(kPath, "[sound]\nmusic = 20\n");
       fs::permissions(kPath, fs::perms::none);
     },
     Found::Refused,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true,
     /*asRootToo=*/false},
    // Written in place, a full disk could cut it.
    {"a read-only folder: never written in place",
     [] {
       write(kPath, "[sound]\nmusic = 20\n");
       fs::permissions(fs::path(kPath).parent_path(),
                       fs::perms::owner_read | fs::perms::owner_exec);
     },
     Found::Read,
     0,
     20,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true,
     /*asRootToo=*/false},
    {"no folder can be made",
     [] { write("config/seahaul", "a file where the folder goes"); },
     Found::Missing,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     false},
    {"1 GB, sparse",
     [] {
       write(kPath, "[sound]\nmusic = 20\n");
       fs::resize_file(kPath, std::uintmax_t{1} << 30);
     },
     Found::Refused,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true},
    {"binary junk",
     [] {
       write(kPath, std::string("\x7f"
                                "ELF\x02\x01\x01\0\0\0[sound]\n",
                                18));
     },
     Found::Refused,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true},
    {"not UTF-8",
     [] { write(kPath, "[sound]\nmusic = \xff\xfe 20\n"); },
     Found::Refused,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true},
    {"a FIFO",
     [] {
       fs::create_directories(fs::path(kPath).parent_path());
       ASSERT_EQ(::mkfifo(kPath.c_str(), 0644), 0);
     },
     Found::Refused,
     0,
     100,
     100,
     false,
     "ja",
     SDL_SCANCODE_Q,
     false,
     {},
     true},
};

TEST(platformSettings, WhatEachFileGivesAndHoldsAfterAChange) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const support::ScratchFolder folder;
    if (!c.asRootToo && ::geteuid() == 0)
      continue; // permissions do not hold root back
    c.lay();
    const auto before = fs::symlink_status(kPath);
    // The 1 GB file is compared by its size.
    const bool small =
        fs::is_regular_file(kPath) && fs::file_size(kPath) < (1 << 20);
    const std::string held = small ? contents(kPath) : std::string();
    const auto size = fs::is_regular_file(kPath) ? fs::file_size(kPath) : 0;

    SettingsFile file;
    std::string why;
    EXPECT_EQ(file.load(kPath, why), c.found);
    EXPECT_EQ(why.empty(), c.found != Found::Refused) << why;
    const Read read = readSettings(file);
    EXPECT_EQ(lines(read.complaints), c.complaints) << read.complaints;
    const auto &s = read.settings;
    EXPECT_EQ(s.musicVolume, c.music);
    EXPECT_EQ(s.effectsVolume, c.effects);
    EXPECT_EQ(s.muted, c.muted);
    EXPECT_EQ(s.language, c.language);
    EXPECT_EQ(s.keys.boundTo(Action::Net), c.net);
    EXPECT_EQ(s.keys.boundTo(Action::Confirm), c.confirm);
    // Every action ends with a key of its own.
    for (std::size_t a = 0; a < platform::detail::kActions; ++a) {
      const SDL_Scancode key = s.keys.boundTo(static_cast<Action>(a));
      EXPECT_NE(key, SDL_SCANCODE_UNKNOWN) << a;
      for (std::size_t b = 0; b < a; ++b)
        EXPECT_NE(s.keys.boundTo(static_cast<Action>(b)), key) << a;
    }

    auto changed = s;
    changed.musicVolume = 50;
    platform::window::storeVolumes(changed, file);
    why.clear();
    EXPECT_EQ(file.save(why), c.saves) << why;
    EXPECT_EQ(why.empty(), c.saves) << why;
    if (fs::exists(before)) {
      EXPECT_EQ(fs::symlink_status(kPath).type(), before.type());
    }
    if (c.untouched && fs::is_regular_file(kPath)) {
      EXPECT_EQ(fs::file_size(kPath), size);
      if (small) {
        EXPECT_EQ(contents(kPath), held);
      }
    }
    if (fs::is_symlink(before)) {
      EXPECT_EQ(contents("elsewhere.ini"), "[sound]\nmusic = 20\n");
    }
    // Never a FIFO: reading it would wait for a writer.
    const std::string after =
        small || c.saves ? contents(kPath) : std::string();
    for (const std::string &line : c.holds)
      EXPECT_NE(after.find(line + "\n"), std::string::npos) << line << " in:\n"
                                                            << after;
    if (c.after != nullptr) {
      EXPECT_EQ(after, c.after);
    }
    if (c.saves) {
      // The file read again gives what was set.
      SettingsFile again;
      EXPECT_EQ(again.load(kPath, why), Found::Read);
      EXPECT_EQ(readSettings(again).settings.musicVolume, 50);
    }
    if (fs::exists(fs::path(kPath).parent_path()) &&
        fs::is_directory(fs::path(kPath).parent_path()))
      fs::permissions(fs::path(kPath).parent_path(), fs::perms::owner_all);
  }
}

// The files beside the settings but its lock: a save's fresh file left.
std::vector<std::string> besideTheFile() {
  std::vector<std::string> names;
  for (const auto &entry :
       fs::directory_iterator(fs::path(kPath).parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name != "settings.ini" && name != "settings.ini.lock")
      names.push_back(name);
  }
  return names;
}

// Every later save keeps what earlier ones set, a second copy of the game
// (a watcher, or a game in another folder) with what it read at its start
// keeps the first one's changes, and no fresh file is left.
TEST(platformSettings, SavesInTurnKeepEachOther) {
  const support::ScratchFolder folder;
  SettingsFile first;
  SettingsFile second;
  std::string why;
  ASSERT_EQ(first.load(kPath, why), Found::Missing);
  ASSERT_EQ(second.load(kPath, why), Found::Missing);
  first.set("sound", "music", "10");
  ASSERT_TRUE(first.save(why)) << why;
  first.set("keys", "food", "E");
  ASSERT_TRUE(first.save(why)) << why;
  platform::window::PlayerSettings louder;
  louder.effectsVolume = 90;
  platform::window::storeVolumes(louder, second);
  ASSERT_TRUE(second.save(why)) << why;
  SettingsFile again;
  ASSERT_EQ(again.load(kPath, why), Found::Read);
  EXPECT_EQ(again.value("sound", "music"), "10");
  EXPECT_EQ(again.value("sound", "effects"), "90");
  EXPECT_EQ(again.value("keys", "food"), "E");
  EXPECT_EQ(second.value("keys", "food"), "E") << "what a save found stays";
  EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
}

// A save killed at any point leaves the old file or the new one, whole, and
// the next start removes what the killed save left beside it.
TEST(platformSettings, AKilledSaveLeavesTheOldFileOrTheNew) {
  const support::ScratchFolder folder;
  // Longer than a block of the disk, so that a save cut short would show.
  const std::string note = "; " + std::string(6000, 'n') + "\n";
  const auto text = [&note](int music) {
    return note + "[sound]\nmusic = " + std::to_string(music) + "\n";
  };
  write(kPath, text(10));
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the two values in turn, as fast as it can, until killed.
      SettingsFile file;
      std::string why;
      (void)file.load(kPath, why);
      for (int i = 0;; ++i) {
        file.set("sound", "music", i % 2 == 0 ? "20" : "10");
        (void)file.save(why);
      }
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(200 + random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string held = contents(kPath);
    ASSERT_TRUE(held == text(10) || held == text(20)) << "round " << round;
  }
  SettingsFile file;
  std::string why;
  ASSERT_EQ(file.load(kPath, why), Found::Read);
  EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
}

// Past the file size the system allows, a save fails and says so, where the
// signal the system sends would end the game.
TEST(platformSettings, AFileSizeLimitFailsTheSave) {
  const support::ScratchFolder folder;
  write(kPath, "[sound]\nmusic = 10\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::letWritesFail();
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    SettingsFile file;
    std::string why;
    (void)file.load(kPath, why);
    file.set("sound", "note", std::string(200, 'x'));
    const bool saved = file.save(why);
    std::_Exit(!saved && why == "File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contents(kPath), "[sound]\nmusic = 10\n");
  EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
}

TEST(platformSettings, TheFileLivesInTheSystemsPlaceForIt) {
  const struct {
    const char *config; // XDG_CONFIG_HOME, null for unset
    const char *home;
    const char *path;
  } cases[] = {
      {"/x/config", "/home/p", "/x/config/seahaul/settings.ini"},
      {nullptr, "/home/p", "/home/p/.config/seahaul/settings.ini"},
      {"relative", "/home/p", "/home/p/.config/seahaul/settings.ini"},
      {nullptr, nullptr, "settings.ini"},
  };
  const std::string config =
      std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    c.config ? setenv("XDG_CONFIG_HOME", c.config, 1)
             : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(platform::settingsFilePath(), c.path);
  }
  config.empty() ? unsetenv("XDG_CONFIG_HOME")
                 : setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  home.empty() ? unsetenv("HOME") : setenv("HOME", home.c_str(), 1);
}

// The table of actions carries the rules every new row must keep.
TEST(platformSettings, EveryActionHasItsOwnKeyLabelAndName) {
  using platform::detail::actionRow;
  const KeyBindings usual;
  for (std::size_t a = 0; a < platform::detail::kActions; ++a) {
    const auto action = static_cast<Action>(a);
    const platform::detail::ActionRow &row = actionRow(action);
    SCOPED_TRACE(row.name);
    EXPECT_STRNE(row.name, "");
    EXPECT_STRNE(row.label, "");
    EXPECT_NE(row.gameKey, 0);
    EXPECT_GE(row.padButtons[0], 0) << "a gamepad plays it too";
    EXPECT_EQ(KeyBindings::refusalOf(action, row.usual),
              KeyBindings::Refusal::None);
    EXPECT_EQ(usual.boundTo(action), row.usual);
    for (std::size_t b = 0; b < a; ++b) {
      const platform::detail::ActionRow &other =
          actionRow(static_cast<Action>(b));
      EXPECT_NE(other.usual, row.usual) << other.name;
      EXPECT_NE(other.gameKey, row.gameKey) << other.name;
      EXPECT_STRNE(other.name, row.name);
      EXPECT_STRNE(other.label, row.label);
      if (row.touchButton >= 0) {
        EXPECT_NE(other.touchButton, row.touchButton) << other.name;
      }
    }
  }
}

// The table of settings: one place in the file each, one member, and a
// number's usual value in its range (a window size's 0 stands for none
// given).
TEST(platformSettings, EverySettingHasItsOwnPlaceAndRange) {
  const platform::window::PlayerSettings usual;
  const auto rows = platform::window::settingRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto &row = rows[i];
    SCOPED_TRACE(row.key);
    EXPECT_EQ((row.number != nullptr) + (row.yesNo != nullptr) +
                  (row.language != nullptr),
              1)
        << "one member";
    if (row.number != nullptr) {
      const int value = usual.*row.number;
      EXPECT_LE(row.least, row.most);
      EXPECT_TRUE((value >= row.least && value <= row.most) || value == 0);
      // A row the keys step through has a label to show it by.
      if (row.step > 0) {
        EXPECT_NE(row.label, nullptr);
      }
    }
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(std::string(rows[j].section) == row.section &&
                   std::string(rows[j].key) == row.key);
  }
}

// The options screen's rows are the table's: every setting with a label, in
// the table's order, then the actions' keys. Left and right move a number by
// its step within its range, Z goes round; they flip a yes/no and go round
// the languages; and each change names its row.
TEST(platformSettings, EveryShownSettingIsAnOptionsRowThatChangesIt) {
  using platform::detail::OptionsScreen;
  using platform::window::SettingRow;
  const platform::window::LanguageName languages[] = {{"ja", "Japanese"},
                                                      {"en", "English"}};
  int row = 0;
  for (const SettingRow &setting : platform::window::settingRows()) {
    if (setting.label == nullptr)
      continue;
    SCOPED_TRACE(setting.label);
    const auto change = [&](SDL_Scancode key,
                            platform::window::PlayerSettings &settings) {
      OptionsScreen screen;
      screen.open(languages);
      for (int down = 0; down < row; ++down)
        screen.key(SDL_SCANCODE_DOWN, settings);
      EXPECT_EQ(screen.line(row, settings)
                    .find(std::string("> ") + setting.label + "   "),
                0u)
          << screen.line(row, settings);
      EXPECT_EQ(screen.key(key, settings), OptionsScreen::Change::Setting);
      EXPECT_EQ(&screen.changedSetting(), &setting);
    };
    platform::window::PlayerSettings settings;
    if (setting.number != nullptr) {
      int &value = settings.*setting.number;
      EXPECT_GT(setting.step, 0) << "the keys move it";
      const struct {
        int from;
        SDL_Scancode key;
        int to;
      } steps[] = {
          {setting.least, SDL_SCANCODE_RIGHT, setting.least + setting.step},
          {setting.least + setting.step, SDL_SCANCODE_LEFT, setting.least},
          {setting.least, SDL_SCANCODE_LEFT, setting.least},
          {setting.most, SDL_SCANCODE_RIGHT, setting.most},
          {setting.most - 1, SDL_SCANCODE_RIGHT, setting.most},
          {setting.least, SDL_SCANCODE_Z, setting.least + setting.step},
          {setting.most, SDL_SCANCODE_Z, setting.least},
      };
      for (const auto &step : steps) {
        value = step.from;
        change(step.key, settings);
        EXPECT_EQ(value, step.to) << step.from << " " << step.key;
      }
    } else if (setting.yesNo != nullptr) {
      for (const SDL_Scancode key : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_Z}) {
        const bool was = settings.*setting.yesNo;
        change(key, settings);
        EXPECT_NE(settings.*setting.yesNo, was);
      }
    } else {
      std::string &code = settings.*setting.language;
      code = "ja";
      change(SDL_SCANCODE_RIGHT, settings);
      EXPECT_EQ(code, "en");
      change(SDL_SCANCODE_Z, settings);
      EXPECT_EQ(code, "ja") << "round to the first";
    }
    ++row;
  }
  EXPECT_EQ(OptionsScreen::rows(),
            row + static_cast<int>(platform::detail::kActions));
  EXPECT_EQ(OptionsScreen::rowOf(Action::Left), row) << "the keys follow";
}

// On the options screen a gamepad's button does what its action's row says
// it does there; the d-pad's Up and Down, no action's, move as in the menu.
TEST(platformSettings, TheActionsButtonsWorkTheOptionsScreenAsTheirRowsSay) {
  using platform::detail::optionsKeyOfButton;
  const struct {
    SDL_GameControllerButton button;
    SDL_Scancode key;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_SCANCODE_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_SCANCODE_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_SCANCODE_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_SCANCODE_RIGHT},
      // Food's and Confirm's: Confirm's choosing.
      {SDL_CONTROLLER_BUTTON_A, SDL_SCANCODE_Z},
      {SDL_CONTROLLER_BUTTON_START, SDL_SCANCODE_Z},
      {SDL_CONTROLLER_BUTTON_B, SDL_SCANCODE_ESCAPE},
      {SDL_CONTROLLER_BUTTON_BACK, SDL_SCANCODE_ESCAPE},
      {SDL_CONTROLLER_BUTTON_GUIDE, SDL_SCANCODE_UNKNOWN},
      {SDL_CONTROLLER_BUTTON_X, SDL_SCANCODE_UNKNOWN},
  };
  for (const auto &b : buttons)
    EXPECT_EQ(optionsKeyOfButton(static_cast<Uint8>(b.button)), b.key)
        << SDL_GameControllerGetStringForButton(b.button);
}

TEST(platformSettings, BindingsRefuseWhatTheyMustAndMoveTheGameKeys) {
  const struct {
    Action action;
    SDL_Scancode key;
    KeyBindings::Refusal refusal;
  } cases[] = {
      {Action::Net, SDL_SCANCODE_A, KeyBindings::Refusal::None},
      {Action::Food, SDL_SCANCODE_M, KeyBindings::Refusal::Reserved},
      {Action::Food, SDL_SCANCODE_F11, KeyBindings::Refusal::Reserved},
      {Action::Food, SDL_SCANCODE_PAUSE, KeyBindings::Refusal::Reserved},
      {Action::Food, SDL_SCANCODE_UP, KeyBindings::Refusal::Reserved},
      {Action::Confirm, SDL_SCANCODE_ESCAPE, KeyBindings::Refusal::Reserved},
      {Action::Back, SDL_SCANCODE_ESCAPE, KeyBindings::Refusal::None},
      {Action::Left, SDL_SCANCODE_W, KeyBindings::Refusal::Taken},
      {Action::Left, SDL_SCANCODE_UNKNOWN, KeyBindings::Refusal::NoSuchKey},
      // The net's old key is free once the net moved.
      {Action::Food, SDL_SCANCODE_Q, KeyBindings::Refusal::None},
  };
  KeyBindings keys;
  for (const auto &c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    EXPECT_EQ(keys.bind(c.action, c.key), c.refusal);
  }
  EXPECT_EQ(keys.gameKeyOf(SDL_SCANCODE_A), platform::KeyQ);
  EXPECT_EQ(keys.gameKeyOf(SDL_SCANCODE_Q), platform::KeyW);
  EXPECT_EQ(keys.gameKeyOf(SDL_SCANCODE_W), 0) << "food moved away from W";
  EXPECT_EQ(keys.gameKeyOf(SDL_SCANCODE_P), platform::KeyP);
  EXPECT_EQ(keys.gameKeyOf(SDL_SCANCODE_G), platform::KeyG);
  EXPECT_EQ(platform::detail::keyFromFileName("Space"), SDL_SCANCODE_SPACE);
  // Every key an action may take reads back from the file as itself, the
  // ones SDL names not at all among them.
  SettingsFile file;
  for (int k = SDL_SCANCODE_UNKNOWN + 1; k < SDL_NUM_SCANCODES; ++k) {
    const auto key = static_cast<SDL_Scancode>(k);
    if (KeyBindings::refusalOf(Action::Food, key) != KeyBindings::Refusal::None)
      continue;
    file.set("keys", "food", platform::detail::keyFileName(key));
    EXPECT_EQ(platform::detail::keyFromFileName(
                  file.value("keys", "food").value_or("")),
              key)
        << k << " " << platform::detail::keyFileName(key);
  }
  EXPECT_EQ(platform::detail::keyFromFileName("NoSuchKey"),
            SDL_SCANCODE_UNKNOWN);
}

} // namespace
