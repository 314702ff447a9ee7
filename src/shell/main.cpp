// The game in a window.
#include "core/arena.h"
#include "core/game_state.h"
#include "entry/debug_keys.h"
#include "platform/api/platform.h"
#include "platform/os/data_file.h"
#include "platform/os/instance_lock.h"
#include "platform/os/settings_file.h"
#include "platform/os/standard_streams.h"
#include "platform/os/written_file.h"
#include "platform/window/window_config.h"
#include "replay/key_recording.h"
#include "replay/link_reader.h"
#include "replay/script.h"
#include "replay/share_link.h"
#include "shell/board_line.h"
#include "shell/command_line.h"
#include "shell/daily_sea.h"
#include "shell/frame_loop.h"
#include "shell/hiscore_file.h"
#include "shell/own_files.h"
#include "shell/round_watch.h"
#include "shell/start_up.h"
#include "shell/texts.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

// A recording being made, as the window sees it. A recording of the sea of
// the day holds one round alone, which the board can check and anyone can
// watch by itself: every round of that sea starts from its seed, so the
// recording starts afresh at each return to the title, at its first tick
// with no key held. A fresh game starts there with no key held, so the
// round replays the same from a fresh start (the cursor may stand lower
// there, but the Z that starts the round is on Start either way).
class RecordingWatcher final : public platform::window::KeyWatcher {
public:
  explicit RecordingWatcher(replay::KeyRecorder &recorder)
      : recorder_(recorder) {}
  void read(const std::uint8_t keys[platform::kKeyCount]) override {
    if (game.seaOfTheDay != 0 && game.scene == SceneTitle &&
        game.previousScene != SceneTitle && game.previousScene != -1)
      afreshPending_ = true;
    if (game.scene != SceneTitle)
      afreshPending_ = false;
    if (afreshPending_ && noKeyHeld(keys)) {
      afreshPending_ = false;
      recorder_.startAfresh(game.seaOfTheDay, game.hiScore);
    }
    recorder_.read(keys);
  }
  void closed() override { recorder_.closed(); }
  std::string notice() const override {
    if (!recorder_.failed())
      return {};
    return "Recording stopped at tick " +
           std::to_string(recorder_.failedAtTick()) + ": " +
           recorder_.failure();
  }

private:
  static bool noKeyHeld(const std::uint8_t keys[platform::kKeyCount]) {
    for (int k = 0; k < platform::kKeyCount; ++k)
      if (keys[k] != 0)
        return false;
    return true;
  }

  replay::KeyRecorder &recorder_;
  bool afreshPending_ = false;
};

// A recording played, as the window sees it.
class RecordingSource final : public platform::window::KeySource {
public:
  explicit RecordingSource(replay::KeyPlayer &player) : player_(player) {}
  void read(std::uint32_t tick,
            std::uint8_t keys[platform::kKeyCount]) override {
    player_.read(tick, keys);
  }
  std::uint32_t endTick() const override { return player_.endTick(); }

private:
  replay::KeyPlayer &player_;
};

// The sea of the day's name, over the result screen's picture.
class SeaCaption final : public platform::window::Caption {
public:
  explicit SeaCaption(std::string line) : line_(std::move(line)) {}
  const char *line() const override {
    return game.scene == SceneResult ? line_.c_str() : nullptr;
  }

private:
  std::string line_;
};

replay::KeyEvent keyEventOf(const replay::Event &e) {
  return {e.tick,
          e.action == replay::Action::Down ? replay::KeyEvent::Down
          : e.action == replay::Action::Up ? replay::KeyEvent::Up
                                           : replay::KeyEvent::Close,
          e.scanCode};
}

// A share link is decoded here and never fetched: nothing but its fragment
// is read.
bool readLink(const char *link, std::vector<replay::KeyEvent> &played,
              replay::ScriptHeader &header) {
  std::vector<replay::Event> events;
  std::string error;
  if (!replay::readShareLink(link, header, events, error)) {
    std::fprintf(stderr, "seahaul: %s\n", error.c_str());
    return false;
  }
  for (const replay::Event &e : events)
    played.push_back(keyEventOf(e));
  return true;
}

bool readRecording(const char *path, std::vector<replay::KeyEvent> &played,
                   replay::ScriptHeader &header) {
  if (replay::looksLikeLink(path))
    return readLink(path, played, header);
  const std::string name = replay::quoteField(path, 200);
  std::string why;
  const std::unique_ptr<std::FILE, FileCloser> in(
      platform::openRegularFile(path, why));
  if (!in) {
    std::fprintf(stderr, "seahaul: cannot read the recording %s: %s\n",
                 name.c_str(), why.c_str());
    return false;
  }
  std::string error;
  const bool read = replay::readScript(
      in.get(), name, header, error,
      [&played](const replay::Event &e) { played.push_back(keyEventOf(e)); });
  if (!read)
    std::fprintf(stderr, "seahaul: %s\n", error.c_str());
  return read;
}

// The help, or exit 2 and a line on stderr when it could not be written
// (a closed or full standard output).
int printHelp() {
  printUsage(stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
    return 0;
  std::fprintf(stderr, "seahaul: cannot write the help: %s\n",
               std::strerror(errno));
  return 2;
}

#ifndef __EMSCRIPTEN__
// On leaving a recorded round of the sea of the day: the command that puts
// it on a board, for the player to run (the game never opens the network
// itself), or why the recording holds no board round. The page offers its
// own board (web/page/board.js).
void tellBoardLine(const char *path, const std::string &name,
                   const platform::SettingsFile &settings) {
  if (game.scene != SceneResult || !roundWatch.roundPlayed) {
    std::printf("seahaul: %s holds no finished round for the board of the "
                "day's sea: the recording keeps the round whose result "
                "screen the game was left on.\n",
                name.c_str());
    return;
  }
  std::string why;
  const std::unique_ptr<std::FILE, FileCloser> in(
      platform::openRegularFile(path, why));
  replay::ScriptHeader header;
  std::vector<replay::Event> events;
  if (!in || !replay::readScript(
                 in.get(), name, header, why,
                 [&events](const replay::Event &e) { events.push_back(e); }))
    return;
  if (const std::string refusal = entry::debugKeyRefusal(events);
      !refusal.empty()) {
    std::printf("seahaul: %s is no board round: %s.\n", name.c_str(),
                refusal.c_str());
    return;
  }
  const std::string link = replay::linkFragment(header, events);
  const std::string address =
      settings.value("board", "address").value_or(kLocalBoard);
  const std::optional<std::string> kept = settings.value("board", "name");
  const std::unique_ptr<std::FILE, FileCloser> file(
      platform::openRegularFile(settings.path().c_str(), why));
  BoardRound round;
  round.link = link;
  round.score = game.score;
  round.address = address;
  if (kept)
    round.name = *kept;
  round.settingsPath = settings.path();
  round.settingsFileExists = file != nullptr;
  std::fputs(boardLineText(round).c_str(), stdout);
}
#endif

// Exit 0 when the game ran and ended as the player asked (Exit, or the
// window closed); 1 when it could not start, lost its display or could not
// keep its recording; 2 for what the player gave it (options, files).
int run(int argc, const char *const *argv) {
  const CommandLine line = readCommandLine(argc, argv);
  switch (line.outcome) {
  case CommandLine::Refused:
    std::fprintf(stderr, "%s\n", line.complaint);
    return 2;
  case CommandLine::Help:
    return printHelp();
  case CommandLine::Play:
    break;
  }
  // A test's stand-in for today is checked before anything is touched.
  std::optional<std::uint32_t> daily;
  if (line.daily) {
    std::string date;
    std::string error;
    if (!today(date, error)) {
      std::fprintf(stderr, "seahaul: %s\n", error.c_str());
      return 2;
    }
    daily = seedOfDate(date);
  }
  // The folder's lock comes first: a copy that may not run must not touch a
  // file. Watching a recording writes nothing and needs none.
  platform::InstanceLock lock;
  if (line.replay == nullptr) {
    const platform::InstanceLock::Result locked = lock.acquire();
    if (locked == platform::InstanceLock::Result::TakenByAnother ||
        locked == platform::InstanceLock::Result::Unusable) {
      std::fprintf(stderr, "seahaul: %s\n", lock.refusal(locked).c_str());
      return 1;
    }
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  auto seed = clockSeed(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  if (daily)
    seed = *daily;
  else if (line.seed)
    seed = *line.seed;
  // Both files are dealt with before any window opens.
  std::unique_ptr<std::FILE, FileCloser> recordFile;
  bool recordCreated = false;
  std::optional<replay::KeyRecorder> recorder;
  const std::string recordName =
      line.record != nullptr ? replay::quoteField(line.record, 200) : "";
  if (line.record != nullptr) {
    std::string why;
    recordFile.reset(platform::openFileToWrite(
        line.record, line.force, gameOwnFiles(), why, &recordCreated));
    if (!recordFile) {
      std::fprintf(stderr, "seahaul: cannot record to %s: %s\n",
                   recordName.c_str(), why.c_str());
      return 2;
    }
    recorder.emplace(recordFile.get());
  }
  std::optional<replay::KeyPlayer> player;
  if (line.replay != nullptr) {
    std::vector<replay::KeyEvent> events;
    replay::ScriptHeader header;
    if (!readRecording(line.replay, events, header))
      return 2;
    player.emplace(std::move(events));
    // As the simulator replays it; the player's own best score is neither
    // read nor written while watching.
    seed = header.seed.value_or(1);
    roundWatch.seedNamed = header.seed.has_value();
    setHiScoreSource(HiScoreSource{header.best.value_or(0), false});
  }
  std::optional<RecordingWatcher> watcher;
  if (recorder)
    watcher.emplace(*recorder);
  std::optional<RecordingSource> source;
  if (player)
    source.emplace(*player);
  // A round of the sea of the day, played or watched, says whose day it is.
  std::optional<SeaCaption> caption;
  if (const std::optional<std::string> date = dateOfSeed(seed))
    caption.emplace("Sea of " + *date);
  // The player's settings, then this run's options over them. A file that
  // cannot be used leaves the defaults and is never written.
  platform::SettingsFile settingsFile;
  std::string why;
  if (settingsFile.load(platform::settingsFilePath(), why) ==
      platform::SettingsFile::Found::Refused)
    std::fprintf(stderr,
                 "seahaul: not using the settings in %s (%s); the defaults "
                 "hold\n",
                 replay::quoteField(settingsFile.path().c_str(), 200).c_str(),
                 why.c_str());
  // The languages, handed down to the window.
  std::vector<platform::window::LanguageName> languageNames;
  for (const Language &language : languages())
    languageNames.push_back({language.code, language.name});
  // The board's name for the player, kept at once: this run's round, if it
  // is one for the board, is sent under it.
  if (line.boardName) {
    settingsFile.set("board", "name", *line.boardName);
    if (!settingsFile.save(why))
      std::fprintf(stderr,
                   "seahaul: cannot keep the board name in %s (%s); it holds "
                   "for this run\n",
                   replay::quoteField(settingsFile.path().c_str(), 200).c_str(),
                   why.c_str());
  }
  platform::window::PlayerSettings settings =
      platform::window::readPlayerSettings(settingsFile, stderr, languageNames);
  if (line.language != nullptr)
    settings.language = line.language;
  if (line.scaleGiven)
    settings.windowWidth = settings.windowHeight = 0;
  chooseLanguage(settings.language);
  // The title's menu, for the touch controls to choose from.
  const platform::window::TitleMenu titleMenu{
      kMenuButtonX,     kMenuCursorX,      kMenuTopY, kMenuSpacing,
      kMenuButtonWidth, kMenuButtonHeight, kMenuItems};
  platform::window::configure({line.fullscreen || settings.fullscreen,
                               line.scale, watcher ? &*watcher : nullptr,
                               source ? &*source : nullptr,
                               caption ? &*caption : nullptr, settings,
                               &settingsFile, languageNames, titleMenu});
  platform::seedRandom(game.random, seed);
  if (dateOfSeed(seed))
    game.seaOfTheDay = seed;

  // The game: start-up, the loop until it ends, the end; the recording's
  // header is written once start-up has read the best score.
  const bool started = startGame();
  if (started && recorder)
    recorder->header(seed, game.hiScore);
  roundWatch.recordPath = line.record;
  roundWatch.settings = &settingsFile;
  roundWatch.recorder = recorder ? &*recorder : nullptr;
  roundWatch.seed = seed;
  while (runTick())
    watchTick();
  endGame();

  int status = started ? 0 : 1;
  // A recording of a game that never started holds nothing; one the game
  // made goes again.
  if (recorder && !started && recordCreated)
    platform::removeIfStill(line.record, recordFile.get());
  if (recorder) {
    const bool closed = std::fclose(recordFile.release()) == 0;
    if (recorder->failed() || !closed) {
      const std::string from =
          recorder->failed()
              ? "tick " + std::to_string(recorder->failedAtTick())
              : "its end";
      std::fprintf(stderr,
                   "seahaul: the recording %s is incomplete from %s: %s\n",
                   recordName.c_str(), from.c_str(),
                   recorder->failed() ? recorder->failure().c_str()
                                      : std::strerror(errno));
      status = 1;
    }
#ifndef __EMSCRIPTEN__
    else if (daily) {
      tellBoardLine(line.record, recordName, settingsFile);
    }
#endif
  }
  return status;
}

} // namespace

// Nothing the game does throws on purpose; running out of memory while
// reading a recording or loading is the likely one.
static int guarded(int argc, const char *const *argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "seahaul: out of memory\n");
  } catch (const std::exception &e) {
    std::fprintf(stderr, "seahaul: %s\n", e.what());
  }
  return 1;
}

int main(int argc, char **argv) {
  platform::holdClosedStandardStreams();
  platform::letWritesFail();
  return guarded(argc, argv);
}
