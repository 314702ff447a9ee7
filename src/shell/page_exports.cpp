// What the page around the browser build asks of the game (web/*.js calls
// these as Module._seahaul_*; cmake/web.cmake lists them), so that the page
// holds no copy of what the game owns: the round for its share bar, its
// links read and made (base64url, deflate and every refusal), the sea of a
// seed, the cap on a recording file it reads, the language the settings
// file names, and the gear. Built only for the browser.
//
// The page calls them between the game's frames, while its loop waits: they
// only read, apart from the gear, which the window takes with its next
// events; none changes a tick.
#include "core/game_state.h"
#include "platform/os/data_file.h"
#include "platform/os/settings_file.h"
#include "platform/window/options_request.h"
#include "replay/link_reader.h"
#include "replay/script.h"
#include "replay/share_link.h"
#include "shell/daily_sea.h"
#include "shell/round_watch.h"
#include "shell/texts.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

// The last answer of text, kept for the page to read, and the last refusal.
struct PageAnswer {
  std::string text;
  std::string error;
} answer;

// The recording so far, closed where it stands, or false.
bool recordingSoFar(replay::ScriptHeader &header,
                    std::vector<replay::Event> &events) {
  if (roundWatch.recordPath == nullptr || roundWatch.recorder == nullptr)
    return false;
  std::string why;
  const std::unique_ptr<std::FILE, FileCloser> in(
      platform::openRegularFile(roundWatch.recordPath, why));
  if (!in)
    return false;
  if (!replay::readScript(
          in.get(), "the recording", header, answer.error,
          [&events](const replay::Event &e) { events.push_back(e); }))
    return false;
  events.push_back(
      {roundWatch.recorder->reads() + 1, replay::Action::Close, 0});
  return true;
}

} // namespace

extern "C" {

int seahaul_score() { return game.score; }

int seahaul_on_result_screen() { return game.scene == SceneResult ? 1 : 0; }

int seahaul_biggest_haul() { return roundWatch.biggestHaul; }

std::uint32_t seahaul_seed() { return roundWatch.seed; }

// 0 while watching a recording that names no seed: there is no sea to play.
int seahaul_seed_named() { return roundWatch.seedNamed ? 1 : 0; }

// "YYYY-MM-DD" when this run plays a sea of the day, else null.
const char *seahaul_sea_date() {
  const std::optional<std::string> date = dateOfSeed(roundWatch.seed);
  if (!date)
    return nullptr;
  answer.text = *date;
  return answer.text.c_str();
}

// A seed written as --seed takes it (0 to 4294967295): 1 and the seed in
// `seed`, or 0.
int seahaul_read_seed(const char *text, std::uint32_t *seed) {
  std::uint64_t value = 0;
  if (!replay::parseDecimal(text, UINT32_MAX, value))
    return 0;
  *seed = static_cast<std::uint32_t>(value);
  return 1;
}

// What the page refuses before it reads any further: a recording file
// larger than the game reads.
double seahaul_most_recording_bytes() {
  return static_cast<double>(replay::kMostScriptBytes);
}

// The language the player's settings file names, read as the game reads
// it, or "" where it names none the game knows: then the page gives the
// browser's (--lang would win over the file).
const char *seahaul_settings_language() {
  platform::SettingsFile file;
  std::string why;
  answer.text.clear();
  if (file.load(platform::settingsFilePath(), why) !=
      platform::SettingsFile::Found::Read)
    return answer.text.c_str();
  const std::optional<std::string> language = file.value("game", "language");
  if (language && isLanguage(*language))
    answer.text = *language;
  return answer.text.c_str();
}

// The page's gear: what the window's own gear does.
void seahaul_press_gear() { platform::window::pressGear(); }

// The recording so far as a link's text after "#watch=", or null when there
// is none.
const char *seahaul_share_fragment() {
  replay::ScriptHeader header;
  std::vector<replay::Event> events;
  if (!recordingSoFar(header, events))
    return nullptr;
  answer.text = replay::linkFragment(header, events);
  return answer.text.c_str();
}

// The recording so far as a .replay file's text.
const char *seahaul_share_text() {
  replay::ScriptHeader header;
  std::vector<replay::Event> events;
  if (!recordingSoFar(header, events))
    return nullptr;
  answer.text = replay::scriptText(header, events);
  return answer.text.c_str();
}

// A link's text after "#watch=" read as the desktop game reads a link, to a
// .replay file's text, or null with the reason in seahaul_link_refusal.
const char *seahaul_read_link(const char *fragment) {
  replay::ScriptHeader header;
  std::vector<replay::Event> events;
  if (!replay::readLinkFragment(fragment, header, events, answer.error))
    return nullptr;
  answer.text = replay::scriptText(header, events);
  return answer.text.c_str();
}

const char *seahaul_link_refusal() { return answer.error.c_str(); }

} // extern "C"
