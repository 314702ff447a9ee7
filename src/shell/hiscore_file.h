// The best score's file "HiScore.dat", four bytes, little-endian, in
// the working folder.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr const char *kHiScoreFileName = "HiScore.dat";

// Where the best score comes from at start and where saves go: normally
// "HiScore.dat". A replay of a recording starts from the best its game read
// instead, and watching one must leave the player's own file alone.
struct HiScoreSource {
  std::optional<std::int32_t> given; // read no file, start from this
  bool saves = true;                 // false: saves go nowhere
  const char *program = "seahaul";   // names the one-line messages
};
// Holds until set again; the program start sets it before start-up.
void setHiScoreSource(const HiScoreSource &source);

// Reads "HiScore.dat" once at start-up. Anything but a regular file reads
// as 0. Also removes the temporary files of saves that died half way.
void loadHiScore();

// Writes the best score so that the file always holds either the old or the
// new value, even if the process dies half way. A file that holds a higher
// best by then (another copy of the game that could take no lock saved it)
// keeps it. False when it could not save; the file is then as it was, and
// one line on standard error tells the player.
bool saveHiScore(std::int32_t best);
