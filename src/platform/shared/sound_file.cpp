/*
 * Decodes a sound file's bytes into the open device's format and converts between a chunk's byte
 * length and presentations. Checking and decoding each wrap the same bytes in their own memory
 * stream. The conversions ask the device for its format at each call and give 0 when none is open.
 */
#include "platform/shared/sound_file.h"

#include "platform/api/platform.h"
#include "platform/os/data_file.h"

namespace platform::detail {

namespace {

// A file's bytes where SDL_mixer can read them.
struct InMemory {
  // SDL does not copy the bytes, so they must outlive this object; empty bytes leave rw null.
  explicit InMemory(const std::vector<unsigned char> &bytes)
      : rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()))) {}
  InMemory(const InMemory &) = delete;
  InMemory &operator=(const InMemory &) = delete;
  ~InMemory() {
    if (rw != nullptr)
      SDL_RWclose(rw);
  }
  SDL_RWops *rw;
};

// The open device's sample rate and the bytes of one sample frame (every
// channel's sample); zeros when no device is open.
struct Format {
  long long frequency = 0;
  long long frameBytes = 0;
};

Format deviceFormat() {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0)
    return {};
  return {frequency,
          static_cast<long long>(channels) * (SDL_AUDIO_BITSIZE(format) / 8)};
}

} // namespace

bool readSoundFile(const char *path, std::vector<unsigned char> &bytes) {
  return path != nullptr && readDataFile(path, kMostDataFileBytes, bytes);
}

bool opensAsSound(const std::vector<unsigned char> &bytes) {
  const InMemory file(bytes);
  Mix_Music *music = file.rw != nullptr ? Mix_LoadMUS_RW(file.rw, 0) : nullptr;
  if (music == nullptr)
    return false;
  // The music reads from the stream, so it is freed before file closes it.
  Mix_FreeMusic(music);
  return true;
}

ChunkPtr decodeSound(const std::vector<unsigned char> &bytes) {
  const InMemory file(bytes);
  return ChunkPtr(file.rw != nullptr ? Mix_LoadWAV_RW(file.rw, 0) : nullptr);
}

long long presentationsOf(const Mix_Chunk &sound) {
  const Format f = deviceFormat();
  if (f.frameBytes <= 0)
    return 0;
  const long long frames = sound.alen / f.frameBytes;
  // Adding frequency - 1 rounds up: at 44100 Hz, 44101 frames last 61 presentations, not 60.
  return (frames * kPresentsPerSecond + f.frequency - 1) / f.frequency;
}

long long placeAfter(const Mix_Chunk &sound, long long presentations,
                     bool loop) {
  const Format f = deviceFormat();
  if (f.frameBytes <= 0)
    return 0;
  long long frames = presentations * f.frequency / kPresentsPerSecond;
  const long long length = sound.alen / f.frameBytes;
  // At 44100 Hz, 3 presentations are 2205 frames, which is frame 205 of a 1000-frame loop; an
  // empty sound must not reach the modulo.
  if (loop)
    frames = length > 0 ? frames % length : 0;
  return frames * f.frameBytes;
}

} // namespace platform::detail
