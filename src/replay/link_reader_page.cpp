// The page inflates a share link with the browser's DecompressionStream and
// hands the game a recording file; a link on the game's own command line
// there is refused rather than read half way.
#include "replay/link_reader.h"

namespace replay {

bool readShareLink(std::string_view, ScriptHeader &, std::vector<Event> &,
                   std::string &error) {
  error = "the page reads share links itself";
  return false;
}

} // namespace replay
