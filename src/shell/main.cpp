// The game in a window.
#include "core/game_state.h"
#include "platform/key_recording.h"
#include "platform/platform.h"
#include "platform/window_options.h"
#include "replay/script.h"
#include "shell/command_line.h"
#include "shell/frame_loop.h"
#include "shell/hiscore_file.h"
#include "shell/start_up.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>
#endif

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

// The game as runGame plays it, with the recording's header written once
// start-up has read the best score.
int playGame(platform::KeyRecorder *recorder, std::uint32_t seed) {
  startGame();
  if (recorder != nullptr)
    recorder->header(seed, hiScore);
  while (runTick()) {
  }
  endGame();
  return 0;
}

bool readRecording(const char *path, std::vector<platform::KeyEvent> &played,
                   replay::ScriptHeader &header) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in)
    text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "seahaul: cannot read the recording %s: %s\n",
                 replay::quoteField(path, 200).c_str(), std::strerror(errno));
    return false;
  }
  std::string error;
  std::vector<replay::Event> events;
  if (!replay::parseScript(text.str(), events, header, error)) {
    std::fprintf(stderr, "seahaul: %s\n", error.c_str());
    return false;
  }
  for (const replay::Event &e : events)
    played.push_back(
        {e.tick,
         e.action == replay::Action::Down ? platform::KeyEvent::Down
         : e.action == replay::Action::Up ? platform::KeyEvent::Up
                                          : platform::KeyEvent::Close,
         e.scanCode});
  return true;
}

int run(int argc, const char *const *argv) {
  const CommandLine line = readCommandLine(argc, argv);
  switch (line.outcome) {
  case CommandLine::Refused:
    std::fprintf(stderr, "%s\n", line.complaint);
    return 2;
  case CommandLine::Help:
    printUsage(stdout);
    return 0;
  case CommandLine::Play:
    break;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  auto seed = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  // Both files are dealt with before any window opens.
  std::unique_ptr<std::FILE, FileCloser> recordFile;
  std::optional<platform::KeyRecorder> recorder;
  if (line.record != nullptr) {
    std::string why;
    recordFile.reset(platform::openRecordingFile(line.record, line.force, why));
    if (!recordFile) {
      std::fprintf(stderr, "seahaul: cannot record to %s: %s\n",
                   replay::quoteField(line.record, 200).c_str(), why.c_str());
      return 2;
    }
    recorder.emplace(recordFile.get());
  }
  std::optional<platform::KeyPlayer> player;
  if (line.replay != nullptr) {
    std::vector<platform::KeyEvent> events;
    replay::ScriptHeader header;
    if (!readRecording(line.replay, events, header))
      return 2;
    player.emplace(std::move(events));
    // As the simulator replays it; the player's own best score is neither
    // read nor written while watching.
    seed = header.seed.value_or(1);
    setHiScoreSource(HiScoreSource{header.best.value_or(0), false});
  }
  platform::window::setOptions({line.fullscreen, line.scale,
                                recorder ? &*recorder : nullptr,
                                player ? &*player : nullptr});
  platform::seedRandom(seed);
  try {
    return playGame(recorder ? &*recorder : nullptr, seed);
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "seahaul: out of memory\n");
    return 2;
  } catch (const std::exception &e) {
    // Nothing the game does throws on purpose; running out of memory while
    // loading is the likely one.
    std::fprintf(stderr, "seahaul: %s\n", e.what());
    return 2;
  }
}

} // namespace

#if defined(_WIN32)
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A windowed program has no console of its own; what it prints about its
  // options goes to the console it was started from, if any.
  if (AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  return run(__argc, __argv);
}
#else
int main(int argc, char **argv) { return run(argc, argv); }
#endif
