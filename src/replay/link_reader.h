// Reading a share link (share_link.h) on a machine with zlib: the desktop
// game takes a whole link on its command line. The page inflates with the
// browser's own DecompressionStream instead.
#pragma once

#include "replay/script.h"

#include <string>
#include <string_view>
#include <vector>

namespace replay {

// The recording in a link ("https://...#watch=..." or the bare fragment).
// False with `error` set to one line (no newline) for a link with no
// recording, one longer than kMostLinkChars (refused before any decoding),
// text that is not base64url, data that does not inflate or inflates past
// kMostPackedBytes, or a packed recording that is damaged.
bool readShareLink(std::string_view link, ScriptHeader &header,
                   std::vector<Event> &events, std::string &error);

// Deflates (raw, as the page's CompressionStream("deflate-raw") does);
// for the tests and the measurements of link lengths.
std::string deflateForLink(std::string_view bytes);

} // namespace replay
