// A recording in a link: the page shares a round as its own address with
// the recording in the fragment, "#watch=" and then the packed recording,
// deflated (raw, RFC 1951) and written in base64url without padding.
// HACKING.md, "Share links", lays the bytes out.
#pragma once

#include "replay/script.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

// What comes before the recording in a link's fragment.
inline constexpr std::string_view kWatchMark = "#watch=";

// A link's recording is refused unread beyond this many base64url
// characters (48 KiB packed, deflated): a busy round takes under 2,000.
inline constexpr std::size_t kMostLinkChars = 65536;
// And inflated, beyond this many bytes: room for far more key changes than
// a day of play can hold, and little enough memory to stop a deflate bomb.
inline constexpr std::size_t kMostPackedBytes = std::size_t{1} << 20;

// The packed form of a recording: its header and its key changes, a key
// that is already down going down again (or up, up) left out, since it
// changes nothing the game sees; nor does a key that changes and changes
// back within one tick, so a key changes at most once a tick.
std::string packRecording(const ScriptHeader &header,
                          const std::vector<Event> &events);

// Unpacks what packRecording made: false with `error` set to one line for
// anything else (cut short, trailing bytes, ticks out of order or past
// kMostTick, a key changed twice in one tick, an unknown version).
bool unpackRecording(std::string_view packed, ScriptHeader &header,
                     std::vector<Event> &events, std::string &error);

// The recording as script text, in the lines `seahaul --record` writes.
std::string scriptText(const ScriptHeader &header,
                       const std::vector<Event> &events);

std::string toBase64Url(std::string_view bytes);
// Strict: only the base64url alphabet, no padding, no stray bits.
bool fromBase64Url(std::string_view text, std::string &bytes);

// The base64url text after "#watch=" in a link or a bare fragment; false
// when there is no such fragment.
bool watchFragment(std::string_view link, std::string_view &fragment);

// Whether a command-line word names a link rather than a file.
bool looksLikeLink(std::string_view word);

} // namespace replay
