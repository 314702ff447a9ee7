#include "platform/key_recording.h"

#include "platform/key_codes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

std::string keyName(int code) {
  for (const KeyName &name : kKeyNames)
    if (name.key == code)
      return std::string(name.name);
  return std::to_string(code);
}

} // namespace

std::FILE *openRecordingFile(const char *path, bool force, std::string &why) {
  // Exclusive create: a typo must not wipe out an earlier recording.
#if defined(_WIN32)
  const int fd = _open(
      path, _O_WRONLY | _O_CREAT | _O_BINARY | (force ? _O_TRUNC : _O_EXCL),
      _S_IREAD | _S_IWRITE);
#else
  const int fd = open(
      path, O_WRONLY | O_CREAT | O_CLOEXEC | (force ? O_TRUNC : O_EXCL), 0666);
#endif
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
#if defined(_WIN32)
  std::FILE *file = _fdopen(fd, "wb");
#else
  std::FILE *file = fdopen(fd, "wb");
#endif
  if (file == nullptr) {
    why = std::strerror(errno);
#if defined(_WIN32)
    _close(fd);
#else
    close(fd);
#endif
  }
  return file;
}

void KeyRecorder::write(const std::string &line) {
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
}

void KeyRecorder::header(std::uint32_t seed, std::int32_t best) {
  write("seed " + std::to_string(seed) + "\nbest " + std::to_string(best) +
        "\n");
}

void KeyRecorder::read(const std::uint8_t keys[256]) {
  ++reads_;
  std::string down;
  std::string up;
  for (int k = 0; k < 256; ++k) {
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
  if (!lines.empty())
    write(lines);
}

void KeyRecorder::closed() {
  if (closeWritten_)
    return;
  closeWritten_ = true;
  write(std::to_string(reads_ + 1) + " close\n");
}

KeyPlayer::KeyPlayer(std::vector<KeyEvent> events)
    : events_(std::move(events)) {
  for (const KeyEvent &e : events_) {
    if (e.kind == KeyEvent::Close) {
      end_ = e.tick;
      return;
    }
    end_ = e.tick + kTicksAfterLast;
  }
}

void KeyPlayer::read(std::uint32_t tick, std::uint8_t keys[256]) {
  for (; next_ < events_.size() && events_[next_].tick <= tick; ++next_) {
    const KeyEvent &e = events_[next_];
    if (e.kind != KeyEvent::Close)
      held_[e.key] = e.kind == KeyEvent::Down ? 1 : 0;
  }
  for (std::size_t k = 0; k < held_.size(); ++k)
    keys[k] = held_[k];
}

} // namespace platform
