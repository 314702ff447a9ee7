// The trace of a replay: one JSON object a line, the game's state after each
// tick and the calls the tick made.
#pragma once

#include "platform/api/platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <unordered_map>

namespace sim {

// One member of the game state as the trace sees it: its place in its record,
// and either shown on the lines or left out for the reason given. A member
// that is itself a record (or an array of records) lists that record's
// members as its parts, each marked on its own; a part is shown only where
// the member holding it is.
struct StateMember {
  const char *name;
  std::size_t offset;
  std::size_t size;
  const char *leftOutBecause; // nullptr: the lines show it
  std::span<const StateMember> parts;
};

// Every member of GameState, in the order it declares them.
std::span<const StateMember> gameStateMembers();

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
