// Reading and making a share link (share_link.h) with zlib: the desktop game
// takes a whole link on its command line, and the page asks the game for
// the same reading of its address and for the link of its round.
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

// The same for the text after "#watch=", with `why` the reason alone, to
// follow a sentence of the reader's own (the page's "This link does not hold
// a round that can be watched: ").
bool readLinkFragment(std::string_view fragment, ScriptHeader &header,
                      std::vector<Event> &events, std::string &why);

// The text after "#watch=" of the link that holds the recording.
std::string linkFragment(const ScriptHeader &header,
                         const std::vector<Event> &events);

// Deflates (raw, RFC 1951, zlib's windowBits -15) as links hold their
// recordings; for the tests and the measurements of link lengths.
std::string deflateForLink(std::string_view bytes);

} // namespace replay
