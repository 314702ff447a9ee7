#include "shell/hiscore_file.h"

#include "core/game_state.h"
#include "platform/api/platform.h"
#include "platform/os/safe_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

HiScoreSource source;

constexpr const char *kHiScoreFile = kHiScoreFileName;
// The one name earlier versions wrote a save to before its rename; a crash
// may have left it behind.
constexpr const char *kEarlierTemporary = "HiScore.dat.new";

// What "HiScore.dat" holds; none when it is not a regular file that can be
// read. A short file gives the bytes it has as the low-order ones.
std::optional<std::int32_t> readStoredBest() {
  unsigned char bytes[4] = {0, 0, 0, 0};
  if (!platform::readSmallFile(kHiScoreFile, bytes, sizeof bytes))
    return std::nullopt;
  const std::uint32_t value =
      std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
      std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
  return static_cast<std::int32_t>(value);
}

// The write itself; false with errno set when the file is as it was.
bool writeBest(std::int32_t best) {
  const std::uint32_t value = static_cast<std::uint32_t>(best);
  const unsigned char bytes[4] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};
  return platform::saveFileSafely(kHiScoreFile, bytes, sizeof bytes);
}

} // namespace

void setHiScoreSource(const HiScoreSource &from) { source = from; }

void loadHiScore() {
  game.hiScore = 0;
  // Whatever the best comes from, a save that died half way is cleaned up.
  platform::removeStraySaves(kHiScoreFile, kEarlierTemporary);
  if (source.given) {
    game.hiScore = *source.given;
    return;
  }
  if (const std::optional<std::int32_t> stored = readStoredBest())
    game.hiScore = *stored;
}

bool saveHiScore(std::int32_t best) {
  if (!source.saves)
    return false;
  // Two copies in a folder where no lock file can be made both save: the
  // higher best stays, whichever round ends last.
  if (const std::optional<std::int32_t> stored = readStoredBest();
      stored && *stored >= best)
    return true;
  if (!writeBest(best)) {
    const int why = errno;
    std::fprintf(stderr,
                 "%s: the new best %d could not be saved in %s, which keeps "
                 "the one it had: %s\n",
                 source.program, static_cast<int>(best), kHiScoreFile,
                 std::strerror(why));
    return false;
  }
  platform::fileSaved(kHiScoreFile);
  return true;
}
