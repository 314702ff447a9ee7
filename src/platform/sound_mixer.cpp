#include "platform/sound_mixer.h"

#include "platform/muted_stderr.h"

#include <SDL.h>

#include <algorithm>

namespace platform::detail {

std::unique_ptr<MixerSound> MixerSound::open() {
  // With no sound card, the ALSA library prints a screenful of its own
  // complaints while SDL probes it; the game reports the failure itself.
  const MutedStderr quiet;
  std::unique_ptr<MixerSound> mixer(new MixerSound);
  mixer->device_ = AudioDevice::open();
  if (!mixer->device_)
    return nullptr;
  // Channels are handed out as sounds load; none are shared.
  Mix_AllocateChannels(0);
  mixer->sounds_.reserve(64);
  return mixer;
}

MixerSound::~MixerSound() {
  if (device_)
    Mix_HaltChannel(-1);
  sounds_.clear();
  device_.reset();
}

Handle MixerSound::load(const char *path, int copies) {
  Sound sound;
  sound.chunk = loadChunk(path);
  if (!sound.chunk)
    return kNoHandle;
  sound.copies = std::clamp(copies, 1, kMostCopies);
  sound.firstChannel = channelsInUse_;
  if (Mix_AllocateChannels(channelsInUse_ + sound.copies) !=
      channelsInUse_ + sound.copies)
    return kNoHandle;
  channelsInUse_ += sound.copies;
  sounds_.push_back(std::move(sound));
  return static_cast<Handle>(sounds_.size());
}

int MixerSound::indexOf(Handle sound) const {
  if (sound < 1 || static_cast<std::size_t>(sound) > sounds_.size())
    return -1;
  return sound - 1;
}

int MixerSound::play(Handle sound, int mode, int fromStart) {
  const int index = indexOf(sound);
  if (index < 0)
    return -1;
  Sound &s = sounds_[static_cast<std::size_t>(index)];
  // Without the from-the-start flag a sound that still plays is left alone.
  if (fromStart != 1 && isPlaying(sound) == 1)
    return 0;
  const int channel = s.firstChannel + s.next;
  s.next = (s.next + 1) % s.copies;
  Mix_HaltChannel(channel);
  const int loops = mode == PlayLoop ? -1 : 0;
  return Mix_PlayChannel(channel, s.chunk.get(), loops) == channel ? 0 : -1;
}

int MixerSound::isPlaying(Handle sound) const {
  const int index = indexOf(sound);
  if (index < 0)
    return -1;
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
  const Sound &s = sounds_[static_cast<std::size_t>(index)];
  for (int i = 0; i < s.copies; ++i)
    Mix_HaltChannel(s.firstChannel + i);
  return 0;
}

} // namespace platform::detail
