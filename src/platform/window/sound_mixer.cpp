#include "platform/window/sound_mixer.h"

#include "platform/os/muted_stderr.h"
#include "platform/window/player_settings.h"

#include <SDL.h>

#include <algorithm>

namespace platform::detail {

std::unique_ptr<MixerSound> MixerSound::open(Worker &worker,
                                             bool decodeAfterPicture) {
  // With no sound card, the ALSA library prints a screenful of its own
  // complaints while SDL probes it; the game reports the failure itself.
  const MutedStderr quiet;
  std::unique_ptr<MixerSound> mixer(new MixerSound(worker, decodeAfterPicture));
  mixer->device_ = AudioDevice::open();
  if (!mixer->device_)
    return nullptr;
  // Channels are handed out as sounds load; none are shared.
  Mix_AllocateChannels(0);
  mixer->voices_.reserve(64);
  return mixer;
}

MixerSound::~MixerSound() {
  // No decoding may run while the mixer shuts down.
  worker_.stop();
  if (device_)
    Mix_HaltChannel(-1);
}

bool MixerSound::addVoices(int count) {
  if (Mix_AllocateChannels(count) != count)
    return false;
  for (int channel = static_cast<int>(voices_.size()); channel < count;
       ++channel)
    Mix_Volume(channel, volumeFor(false));
  voices_.resize(static_cast<std::size_t>(count));
  return true;
}

void MixerSound::forgetLate(Voice &v) {
  v.late.reset();
  std::vector<Uint8>().swap(v.turned);
}

void MixerSound::startVoice(int voice, Mix_Chunk &sound, long long from,
                            bool loop) {
  Voice &v = voices_[static_cast<std::size_t>(voice)];
  Mix_HaltChannel(voice);
  forgetLate(v);
  v.started = true;
  v.music = loop;
  Mix_Volume(voice, volumeFor(loop));
  Mix_Chunk *chunk = &sound;
  if (from > 0) {
    const auto at = static_cast<std::size_t>(from);
    if (loop) {
      v.turned.reserve(sound.alen);
      v.turned.assign(sound.abuf + at, sound.abuf + sound.alen);
      v.turned.insert(v.turned.end(), sound.abuf, sound.abuf + at);
      v.late.reset(Mix_QuickLoad_RAW(v.turned.data(), sound.alen));
    } else {
      v.late.reset(Mix_QuickLoad_RAW(sound.abuf + at,
                                     sound.alen - static_cast<Uint32>(at)));
    }
    if (!v.late)
      return;
    chunk = v.late.get();
  }
  Mix_PlayChannel(voice, chunk, loop ? -1 : 0);
}

void MixerSound::stopVoice(int voice) {
  Voice &v = voices_[static_cast<std::size_t>(voice)];
  if (!v.started)
    return;
  Mix_HaltChannel(voice);
  forgetLate(v);
  v.started = false;
}

int MixerSound::volumeFor(bool music) const {
  if (muted_)
    return 0;
  return music ? music_ : effects_;
}

namespace {

// A volume of the player's, within its row of the settings' table, as
// SDL_mixer's 0..MIX_MAX_VOLUME: the row's least silent, its most full.
int mixerVolume(int window::PlayerSettings::*volume, int value) {
  const window::SettingRow &row = window::settingRowOf(volume);
  if (row.most <= row.least)
    return MIX_MAX_VOLUME;
  return (std::clamp(value, row.least, row.most) - row.least) * MIX_MAX_VOLUME /
         (row.most - row.least);
}

} // namespace

void MixerSound::setVolumes(int music, int effects, bool muted) {
  music_ = mixerVolume(&window::PlayerSettings::musicVolume, music);
  effects_ = mixerVolume(&window::PlayerSettings::effectsVolume, effects);
  muted_ = muted;
  for (std::size_t i = 0; i < voices_.size(); ++i)
    Mix_Volume(static_cast<int>(i), volumeFor(voices_[i].music));
}

} // namespace platform::detail
