// What the page's board (web/page/board.js) asks of the game: the name the
// player goes by on the board, kept in the settings file beside the
// window's own settings, whether the board would take it, and whether the
// round on the result screen can go on a board at all. Built only for the
// browser; nothing here changes a tick.
#include "entry/board_name.h"
#include "entry/debug_keys.h"
#include "platform/api/platform.h"
#include "platform/os/data_file.h"
#include "platform/os/settings_file.h"
#include "replay/script.h"
#include "shell/board_line.h"
#include "shell/round_watch.h"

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

// The last answer, kept for the page to read.
std::string boardAnswer;

} // namespace

extern "C" {

// The name kept for the board, or "" before the first.
const char *seahaul_board_name() {
  boardAnswer.clear();
  if (roundWatch.settings != nullptr)
    boardAnswer =
        roundWatch.settings->value("board", "name").value_or(std::string());
  return boardAnswer.c_str();
}

// Keeps the name for the next round: 1 once saved, else 0 (it holds for
// this page, as any setting that could not be saved does).
int seahaul_keep_board_name(const char *name) {
  if (roundWatch.settings == nullptr)
    return 0;
  roundWatch.settings->set("board", "name", name);
  std::string why;
  // Kept in the browser's storage as the window's own settings are.
  if (roundWatch.settings->save(why)) {
    platform::fileSaved(roundWatch.settings->path().c_str());
    return 1;
  }
  platform::fileNotSaved(roundWatch.settings->path().c_str(), why.c_str());
  return 0;
}

// Why the board would refuse the name the page's field holds (`count`
// UTF-16 units, as the page holds text), in the board's words, or null when
// it would take it: the page asks before it sends, so that a round kept to
// send later never waits on a name the board refuses.
const char *seahaul_name_refusal(const char16_t *units, int count) {
  boardAnswer = entry::nameRefusal(std::u16string_view(
      units, count > 0 ? static_cast<std::size_t>(count) : 0));
  return boardAnswer.empty() ? nullptr : boardAnswer.c_str();
}

// 1 when the result screen shows ends a round played since the title.
int seahaul_board_round() { return roundWatch.roundPlayed ? 1 : 0; }

// Why the round recorded so far can go on no board, or "": the page says
// so before it offers the board. The board checks everything else itself.
const char *seahaul_board_refusal() {
  boardAnswer.clear();
  if (roundWatch.recordPath == nullptr)
    return boardAnswer.c_str();
  std::string why;
  const std::unique_ptr<std::FILE, FileCloser> in(
      platform::openRegularFile(roundWatch.recordPath, why));
  replay::ScriptHeader header;
  std::vector<replay::Event> events;
  if (in && replay::readScript(
                in.get(), "the recording", header, why,
                [&events](const replay::Event &e) { events.push_back(e); }))
    boardAnswer = entry::debugKeyRefusal(events);
  return boardAnswer.c_str();
}

} // extern "C"
