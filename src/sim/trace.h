// The trace of a replay: one JSON object a line, the game's state after each
// tick and the calls the tick made.
#pragma once

#include "platform/api/platform.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace sim {

// Catalogue names of handles, remembered once found: handles never change
// after start-up, and a full sea names 300 sprites a tick.
class EntryNames {
public:
  enum class Kind : std::uint8_t { Picture, Sound };
  explicit EntryNames(Kind kind) : kind_(kind) {}
  // The entry name, or nullptr when the handle names nothing loaded.
  const std::string *find(platform::Handle handle);

private:
  Kind kind_;
  std::unordered_map<platform::Handle, std::string> known_;
};

class TraceWriter {
public:
  explicit TraceWriter(bool withDraws) : withDraws_(withDraws) {}
  // Learns the name of every loaded picture and sound; call it after
  // start-up, while the library runs.
  void learnCatalogue();
  // Writes the line of the tick that just ran, from the game's state and the
  // calls the headless platform recorded. False when writing failed.
  bool writeTick(std::uint64_t tick, std::FILE *out);

private:
  void appendPicture(platform::Handle handle);
  void appendSound(platform::Handle handle);
  void appendState(std::uint64_t tick);
  void appendCalls();

  bool withDraws_;
  std::string line_;
  EntryNames pictures_{EntryNames::Kind::Picture};
  EntryNames sounds_{EntryNames::Kind::Sound};
};

} // namespace sim
