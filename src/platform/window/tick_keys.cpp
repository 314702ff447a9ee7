#include "platform/window/tick_keys.h"

#include <algorithm>

namespace platform::detail {

namespace {

// What the gamepads and the fingers hold; the fingers' menu choice moves
// on by one key, so once a reading.
KeyArray heldKeys(Session &s) {
  KeyArray keys = s.pads ? s.pads->held() : KeyArray{};
  const KeyArray touched = s.touch.readTick();
  for (std::size_t k = 0; k < keys.size(); ++k)
    keys[k] = keys[k] != 0 || touched[k] != 0 ? 1 : 0;
  return keys;
}

// A recording that can no longer be written says so on the window, once;
// the game goes on.
void showWatcherNotice(Session &s) {
  if (s.recordingFailureShown)
    return;
  const std::string line = s.config.watcher->notice();
  if (line.empty())
    return;
  s.recordingFailureShown = true;
  s.output.showNotice(line);
}

} // namespace

void readTickKeys(Session &s, std::uint8_t keys[]) {
  ++s.reads;
  // Read even while playing a recording, so that no press latched now
  // comes through after it.
  s.keys.read(heldKeys(s), s.snapshot.data());
  if (s.config.source != nullptr)
    s.config.source->read(s.reads, s.snapshot.data());
  if (s.config.watcher != nullptr) {
    s.config.watcher->read(s.snapshot.data());
    showWatcherNotice(s);
  }
  std::copy(s.snapshot.begin(), s.snapshot.end(), keys);
}

} // namespace platform::detail
