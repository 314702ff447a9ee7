// The best score and its file "HiScore.dat", four bytes, little-endian, in
// the working folder.
#pragma once

#include <cstdint>

extern std::int32_t hiScore;

// Reads "HiScore.dat" once at start-up. Anything but a regular file reads
// as 0. Also removes the temporary files of saves that died half way.
void loadHiScore();

// Writes the best score so that the file always holds either the old or the
// new value, even if the process dies half way. False when it could not; the
// file is then as it was.
bool saveHiScore(std::int32_t best);
