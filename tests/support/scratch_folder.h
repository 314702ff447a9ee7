// A folder of the running test's own, so that tests CTest runs side by side
// never share a file, "HiScore.dat" or the game's lock.
#pragma once

#include <filesystem>

namespace support {

// Moves the running test into a fresh folder named after it, under the folder
// CTest starts the program in, for the helper's lifetime. A passing test's
// folder goes with it; a failing one's stays behind for a look, until the
// next run of that test starts it afresh.
class ScratchFolder {
public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;
  ~ScratchFolder();

  const std::filesystem::path &path() const { return path_; }

  // Image/ and Music/ of the source tree, for runs that want the real
  // pictures and sounds.
  void linkAssets() const;

private:
  std::filesystem::path home_;
  std::filesystem::path path_;
};

} // namespace support
