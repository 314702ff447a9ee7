// JSON text appended to a buffer the caller reuses, so a long trace is written
// without allocating once the buffer has grown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

void appendInteger(std::string &out, std::int64_t value);
// The float's exact value: the shortest decimal that reads back as the same
// double, hence as the same float. -0 keeps its sign as "-0.0" (a bare "-0"
// reads back as the integer 0 in many readers); a value JSON cannot hold
// (never seen in play) is null.
void appendFloat(std::string &out, float value);
// A JSON string. Valid UTF-8 passes through; quotes, backslashes and control
// characters are escaped; bytes that are not valid UTF-8 become U+FFFD, so the
// line stays valid JSON even for a text cut off inside a character.
void appendString(std::string &out, std::string_view text);

// What std::to_chars(first, last, double) writes, for a standard library
// that lacks it (Emscripten's libc++): the shortest digits that read back as
// the same double, in fixed or scientific notation, whichever is shorter
// (fixed on a tie). `out` has room for 32 characters; returns the end.
char *shortestDecimal(char *out, double value);

} // namespace sim
