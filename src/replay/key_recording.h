// Recording the keys a game in the window saw, and playing such a recording
// back in the window. A recording is a replay script (script.h), so the
// simulator replays it as the same game: its lines follow the reads of the
// keyboard, one read per tick of the frame loop.
#pragma once

#include "platform/api/key_codes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace replay {

using KeyArray = std::array<std::uint8_t, platform::kKeyCount>;

// Writes a recording to a file it does not own, a line at a time straight to
// the file, so the file of a game killed half way replays up to where it
// stopped. A write that fails ends the recording there: the file is cut back
// to its last whole line and nothing more is written, so that it never holds
// later lines without the earlier ones.
class KeyRecorder {
public:
  explicit KeyRecorder(std::FILE *out) : out_(out) {}
  void header(std::uint32_t seed, std::int32_t best);
  // After each reading of the keyboard: the keys that changed since the last.
  void read(const std::uint8_t keys[platform::kKeyCount]);
  // The window closed: it closes at the tick after the last read (the
  // closing tick ends at its message processing, before its read). Once.
  void closed();
  // Empties the file and starts it again at tick 1 with a new header: the
  // next read is the first tick of a recording of its own.
  void startAfresh(std::uint32_t seed, std::int32_t best);
  // The reads so far: the tick of the last.
  std::uint32_t reads() const { return reads_; }

  // After a failed write: the first tick the file misses (0: the header),
  // and the system's reason.
  bool failed() const { return failed_; }
  std::uint32_t failedAtTick() const { return failedAtTick_; }
  const std::string &failure() const { return failure_; }

private:
  void write(const std::string &line, std::uint32_t tick);

  std::FILE *out_;
  KeyArray previous_{};
  std::uint32_t reads_ = 0;
  bool closeWritten_ = false;
  long long written_ = 0; // bytes of whole lines in the file
  bool failed_ = false;
  std::uint32_t failedAtTick_ = 0;
  std::string failure_;
};

// One line's effect on one key, or the close, as the script reader gives it
// (the program start converts them: the platform knows no scripts).
struct KeyEvent {
  enum Kind : std::uint8_t { Down, Up, Close };
  std::uint32_t tick;
  Kind kind;
  std::uint8_t key; // 0 for Close
};

// Plays a parsed recording: the keys of each tick, and the tick it ends at.
class KeyPlayer {
public:
  // A recording with no close line ends this many ticks (5 s) after its last
  // event, so the end of the game can be seen.
  static constexpr std::uint32_t kTicksAfterLast = 150;

  explicit KeyPlayer(std::vector<KeyEvent> events);
  // The keys of tick `tick` (1, 2, ... in order): the events up to it applied.
  void read(std::uint32_t tick, std::uint8_t keys[platform::kKeyCount]);
  // The tick whose message processing closes the window.
  std::uint32_t endTick() const { return end_; }

private:
  std::vector<KeyEvent> events_;
  std::size_t next_ = 0;
  KeyArray held_{};
  std::uint32_t end_ = kTicksAfterLast;
};

} // namespace replay
