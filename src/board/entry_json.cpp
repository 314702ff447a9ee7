/*
 * Builds the JSON object for one stored entry, taking its rank and the board's count from the
 * caller.
 */
#include "board/entry_json.h"

#include "replay/share_link.h"

namespace board {

std::string watchFragmentOf(const Entry &entry) {
  return std::string(replay::kWatchMark) + replay::toBase64Url(entry.recording);
}

nlohmann::json entryJson(const Entry &entry, std::int64_t rank, std::int64_t of,
                         bool withRecording) {
  nlohmann::json j = {
      {"id", entry.id},
      {"day", entry.day},
      {"rank", rank},
      {"of", of},
      {"name", entry.name},
      {"score", entry.score},
      {"biggestHaul", entry.biggestHaul},
      {"received", entry.receivedMs},
      {"watch", "/" + watchFragmentOf(entry)},
  };
  // The bare base64url text, without the slash and the mark that stand before it in watch.
  if (withRecording)
    j["link"] = replay::toBase64Url(entry.recording);
  return j;
}

} // namespace board
