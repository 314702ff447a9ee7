/*
 * Turns keyboard readings into script lines and plays parsed events back as key states. The
 * recorder compares each reading with the previous one and writes only the changes, numbered by
 * its count of reads. The player walks its events once, forwards, so they must be sorted by tick.
 */
#include "replay/key_recording.h"

#include "platform/api/key_codes.h"
#include "platform/os/written_file.h"

#include <string_view>

namespace replay {

namespace {

std::string keyName(int code) {
  for (const platform::KeyName &name : platform::kKeyNames)
    if (name.key == code)
      return std::string(name.name);
  return std::to_string(code);
}

} // namespace

void KeyRecorder::write(const std::string &line, std::uint32_t tick) {
  if (failed_)
    return;
  if (!platform::writeUnbuffered(out_, line, failure_)) {
    failed_ = true;
    failedAtTick_ = tick;
    // A partial line would not parse; the lines before it still replay.
    (void)platform::cutFileTo(out_, written_);
    return;
  }
  // Advances only after a whole write, so it marks where a failed one is cut off.
  written_ += static_cast<long long>(line.size());
}

void KeyRecorder::header(std::uint32_t seed, std::int32_t best) {
  write("seed " + std::to_string(seed) + "\nbest " + std::to_string(best) +
            "\n",
        0);
}

void KeyRecorder::read(const std::uint8_t keys[platform::kKeyCount]) {
  ++reads_;
  std::string down;
  std::string up;
  for (int k = 0; k < platform::kKeyCount; ++k) {
    const auto index = static_cast<std::size_t>(k);
    const bool now = keys[k] != 0;
    if (now == (previous_[index] != 0))
      continue;
    (now ? down : up) += ' ' + keyName(k);
    previous_[index] = now ? 1 : 0;
  }
  const std::string tick = std::to_string(reads_);
  std::string lines;
  if (!down.empty())
    lines += tick + " down" + down + '\n';
  if (!up.empty())
    lines += tick + " up" + up + '\n';
  // Both lines go out in one write, so a failure drops the whole tick.
  if (!lines.empty())
    write(lines, reads_);
}

void KeyRecorder::closed() {
  if (closeWritten_)
    return;
  closeWritten_ = true;
  // After 90 reads this writes "91 close".
  write(std::to_string(reads_ + 1) + " close\n", reads_ + 1);
}

void KeyRecorder::startAfresh(std::uint32_t seed, std::int32_t best) {
  if (failed_)
    return;
  if (!platform::emptyFile(out_, failure_)) {
    failed_ = true;
    failedAtTick_ = 0;
    return;
  }
  // Keys still held count as newly pressed at tick 1.
  previous_ = {};
  reads_ = 0;
  closeWritten_ = false;
  written_ = 0;
  header(seed, best);
}

KeyPlayer::KeyPlayer(std::vector<KeyEvent> events)
    : events_(std::move(events)) {
  // The first close sets the end; otherwise a last event at tick 200 gives 350, and no events
  // leave the default 150.
  for (const KeyEvent &e : events_) {
    if (e.kind == KeyEvent::Close) {
      end_ = e.tick;
      return;
    }
    end_ = e.tick + kTicksAfterLast;
  }
}

void KeyPlayer::read(std::uint32_t tick,
                     std::uint8_t keys[platform::kKeyCount]) {
  // Events at or before this tick are applied, and held_ carries keys over ticks without events.
  for (; next_ < events_.size() && events_[next_].tick <= tick; ++next_) {
    const KeyEvent &e = events_[next_];
    if (e.kind != KeyEvent::Close)
      held_[e.key] = e.kind == KeyEvent::Down ? 1 : 0;
  }
  for (std::size_t k = 0; k < held_.size(); ++k)
    keys[k] = held_[k];
}

} // namespace replay
