#include "platform/key_recording.h"

#include "platform/data_file.h"
#include "platform/key_codes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <system_error>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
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

#if defined(_WIN32)
int openToWrite(const char *path, bool force) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_BINARY | (force ? 0 : _O_EXCL),
               _S_IREAD | _S_IWRITE);
}
bool cutTo(int file, long long size) { return _chsize_s(file, size) == 0; }
long long writeSome(int file, const char *from, std::size_t most) {
  return _write(file, from, static_cast<unsigned>(most));
}
std::FILE *streamOf(int file) { return _fdopen(file, "wb"); }
int numberOf(std::FILE *file) { return _fileno(file); }
#else
int openToWrite(const char *path, bool force) {
  // O_NONBLOCK: a FIFO swapped in after the look must not hold the open up.
  const int file = ::open(
      path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (force ? 0 : O_EXCL),
      0666);
  if (file >= 0)
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
  return file;
}
bool cutTo(int file, long long size) { return ::ftruncate(file, size) == 0; }
long long writeSome(int file, const char *from, std::size_t most) {
  return ::write(file, from, most);
}
std::FILE *streamOf(int file) { return ::fdopen(file, "wb"); }
int numberOf(std::FILE *file) { return ::fileno(file); }
#endif

// The same file, or the same name once links in its folders are followed
// (for a file that does not exist yet).
bool isSameFile(const char *a, const char *b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec)
    return true;
  const fs::path left = fs::weakly_canonical(a, ec);
  if (ec)
    return false;
  const fs::path right = fs::weakly_canonical(b, ec);
  return !ec && left == right;
}

} // namespace

std::FILE *openRecordingFile(const char *path, bool force,
                             const char *const *ownFiles, std::string &why) {
  for (const char *const *own = ownFiles; own != nullptr && *own != nullptr;
       ++own) {
    if (isSameFile(path, *own)) {
      why = std::string("it is the game's own file ") + *own;
      return nullptr;
    }
  }
  // Looked at before it is opened: opening a device can do things.
  if (detail::nonRegularAt(path)) {
    why = "not a regular file";
    return nullptr;
  }
  // Exclusive create: a typo must not wipe out an earlier recording.
  const int fd = openToWrite(path, force);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  // And looked at again once open, in case it was swapped in between; only
  // then is an old recording emptied.
  if (!detail::isRegularDescriptor(fd)) {
    why = "not a regular file";
    detail::closeDescriptor(fd);
    return nullptr;
  }
  if (!cutTo(fd, 0)) {
    why = std::strerror(errno);
    detail::closeDescriptor(fd);
    return nullptr;
  }
  std::FILE *file = streamOf(fd);
  if (file == nullptr) {
    why = std::strerror(errno);
    detail::closeDescriptor(fd);
  }
  return file;
}

void KeyRecorder::write(const std::string &line, std::uint32_t tick) {
  if (failed_)
    return;
  // Straight to the file, not through the stream's buffer: a line that did
  // not fit must not come out later behind the cut.
  const int file = numberOf(out_);
  std::size_t done = 0;
  while (done < line.size()) {
    const long long n = writeSome(file, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      failure_ = n < 0 ? std::strerror(errno) : "nothing was written";
      failed_ = true;
      failedAtTick_ = tick;
      // A partial line would not parse; the lines before it still replay.
      (void)cutTo(file, written_);
      return;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += static_cast<long long>(line.size());
}

void KeyRecorder::header(std::uint32_t seed, std::int32_t best) {
  write("seed " + std::to_string(seed) + "\nbest " + std::to_string(best) +
            "\n",
        0);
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
    write(lines, reads_);
}

void KeyRecorder::closed() {
  if (closeWritten_)
    return;
  closeWritten_ = true;
  write(std::to_string(reads_ + 1) + " close\n", reads_ + 1);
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
