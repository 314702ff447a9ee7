#include "platform/window/sound_mixer.h"

#include "platform/os/muted_stderr.h"

#include <SDL.h>

#include <algorithm>

namespace platform::detail {

namespace {

// A file's bytes as loadChunk decodes them, read where SDL_mixer can.
struct InMemory {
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

ChunkPtr decodeWhole(const std::vector<unsigned char> &bytes) {
  const InMemory file(bytes);
  return ChunkPtr(file.rw != nullptr ? Mix_LoadWAV_RW(file.rw, 0) : nullptr);
}

// Whether the bytes open as music: their headers read, nothing decoded. A
// file that fails here fails to load at once, as it would decoded whole.
bool opensAsMusic(const std::vector<unsigned char> &bytes) {
  const InMemory file(bytes);
  Mix_Music *music = file.rw != nullptr ? Mix_LoadMUS_RW(file.rw, 0) : nullptr;
  if (music == nullptr)
    return false;
  Mix_FreeMusic(music);
  return true;
}

} // namespace

std::unique_ptr<MixerSound> MixerSound::open(Worker &worker,
                                             bool startAfterPicture) {
  // With no sound card, the ALSA library prints a screenful of its own
  // complaints while SDL probes it; the game reports the failure itself.
  const MutedStderr quiet;
  std::unique_ptr<MixerSound> mixer(new MixerSound(worker, startAfterPicture));
  mixer->device_ = AudioDevice::open();
  if (!mixer->device_)
    return nullptr;
  // Channels are handed out as sounds load; none are shared.
  Mix_AllocateChannels(0);
  mixer->sounds_.reserve(64);
  mixer->waiting_.reserve(64);
  return mixer;
}

MixerSound::~MixerSound() {
  // No decoding may run while the mixer shuts down.
  worker_.stop();
  if (device_)
    Mix_HaltChannel(-1);
  sounds_.clear();
  device_.reset();
}

Handle MixerSound::load(const char *path, int copies) {
  // Read here, as loadChunk reads it (a FIFO or a huge file is refused),
  // and its headers checked; only the decoding, most of the time a sound
  // takes to load, waits until after the first picture or its first play.
  std::vector<unsigned char> bytes;
  if (path == nullptr || !readDataFile(path, kMostDataFileBytes, bytes) ||
      !opensAsMusic(bytes))
    return kNoHandle;
  Sound sound;
  sound.decoding = handOver<ChunkPtr>(
      worker_, [bytes = std::move(bytes)] { return decodeWhole(bytes); },
      Worker::Turn::First);
  sound.copies = std::clamp(copies, 1, kMostCopies);
  sound.firstChannel = channelsInUse_;
  if (Mix_AllocateChannels(channelsInUse_ + sound.copies) !=
      channelsInUse_ + sound.copies)
    return kNoHandle;
  for (int i = 0; i < sound.copies; ++i)
    Mix_Volume(channelsInUse_ + i, volumeFor(false));
  channelsInUse_ += sound.copies;
  sounds_.push_back(std::move(sound));
  return static_cast<Handle>(sounds_.size());
}

int MixerSound::indexOf(Handle sound) const {
  if (sound < 1 || static_cast<std::size_t>(sound) > sounds_.size())
    return -1;
  return sound - 1;
}

MixerSound::Sound &MixerSound::decoded(int index) {
  Sound &s = sounds_[static_cast<std::size_t>(index)];
  if (s.decoding) {
    s.chunk = std::move(s.decoding->get());
    s.decoding.reset();
  }
  return s;
}

int MixerSound::play(Handle sound, PlayMode mode, int fromStart) {
  const int index = indexOf(sound);
  if (index < 0)
    return -1;
  const Sound &undecoded = sounds_[static_cast<std::size_t>(index)];
  if (startAfterPicture_ && undecoded.decoding && !undecoded.decoding->done()) {
    if (fromStart != 1 && isPlaying(sound) == 1)
      return 0;
    waiting_.push_back(Waiting{index, mode});
    return 0;
  }
  Sound &s = decoded(index);
  // A sound that turned out not to decode stays silent.
  if (!s.chunk)
    return -1;
  // Without the from-the-start flag a sound that still plays is left alone.
  if (fromStart != 1 && isPlaying(sound) == 1)
    return 0;
  return start(s, mode);
}

int MixerSound::start(Sound &s, PlayMode mode) {
  const int channel = s.firstChannel + s.next;
  s.next = (s.next + 1) % s.copies;
  Mix_HaltChannel(channel);
  const int loops = mode == PlayMode::Loop ? -1 : 0;
  s.music = mode == PlayMode::Loop;
  Mix_Volume(channel, volumeFor(s.music));
  return Mix_PlayChannel(channel, s.chunk.get(), loops) == channel ? 0 : -1;
}

void MixerSound::startWaiting() {
  for (const Waiting &w : waiting_) {
    Sound &s = decoded(w.index);
    if (s.chunk)
      start(s, w.mode);
  }
  waiting_.clear();
}

int MixerSound::isPlaying(Handle sound) const {
  const int index = indexOf(sound);
  if (index < 0)
    return -1;
  for (const Waiting &w : waiting_)
    if (w.index == index)
      return 1;
  const Sound &s = sounds_[static_cast<std::size_t>(index)];
  for (int i = 0; i < s.copies; ++i)
    if (Mix_Playing(s.firstChannel + i) != 0)
      return 1;
  return 0;
}

int MixerSound::stop(Handle sound) {
  const int index = indexOf(sound);
  if (index < 0)
    return -1;
  std::erase_if(waiting_,
                [index](const Waiting &w) { return w.index == index; });
  const Sound &s = sounds_[static_cast<std::size_t>(index)];
  for (int i = 0; i < s.copies; ++i)
    Mix_HaltChannel(s.firstChannel + i);
  return 0;
}

int MixerSound::volumeFor(bool music) const {
  if (muted_)
    return 0;
  return (music ? music_ : effects_) * MIX_MAX_VOLUME / 100;
}

void MixerSound::setVolumes(int music, int effects, bool muted) {
  music_ = std::clamp(music, 0, 100);
  effects_ = std::clamp(effects, 0, 100);
  muted_ = muted;
  for (const Sound &s : sounds_)
    for (int i = 0; i < s.copies; ++i)
      Mix_Volume(s.firstChannel + i, volumeFor(s.music));
}

} // namespace platform::detail
