// Sound through SDL_mixer for the window backend: the game's sounds are kept
// by the shared rules (shared/sounds.h), and every voice there is one mixer
// channel here, so a sound started again while it still plays overlaps
// itself instead of cutting every earlier start off.
#pragma once

#include "platform/api/platform.h"
#include "platform/shared/audio_device.h"
#include "platform/shared/sound_file.h"
#include "platform/shared/sounds.h"
#include "platform/shared/worker.h"

#include <SDL_mixer.h>

#include <memory>
#include <vector>

namespace platform::detail {

class MixerSound final : public SoundOutput {
public:
  // nullptr when no audio device opens; SDL_GetError() says why. Sounds
  // decode on `worker`, which must outlive the mixer (the mixer stops it
  // before it closes the device). With `decodeAfterPicture`, where nothing
  // decodes beside the game (the page), a sound played before its decoding
  // is done decodes once its tick's picture is out, in presented().
  static std::unique_ptr<MixerSound> open(Worker &worker,
                                          bool decodeAfterPicture = false);

  // Stops everything and closes the device.
  ~MixerSound() override;

  // The platform calls of the same names.
  Handle load(const char *path, int copies) {
    return sounds_.load(path, copies, &worker_);
  }
  int play(Handle sound, PlayMode mode, int fromStart) {
    return sounds_.play(sound, mode, fromStart);
  }
  int isPlaying(Handle sound) { return sounds_.isPlaying(sound); }
  int stop(Handle sound) { return sounds_.stop(sound); }
  // The player's volumes, within their rows of the settings' table
  // (player_settings.h): music for the sounds that loop, effects for the
  // rest; muted, none sounds. Playing sounds change at once.
  void setVolumes(int music, int effects, bool muted);
  // A picture is out: the sounds' clock moves on, and sounds played before
  // their decoding was done start if it is done now (Sounds::presented).
  void presented() { sounds_.presented(decodeAfterPicture_); }

  bool addVoices(int count) override;
  void startVoice(int voice, Mix_Chunk &sound, long long from,
                  bool loop) override;
  void stopVoice(int voice) override;

private:
  // A mixer channel.
  struct Voice {
    bool music = false; // playing a loop
    // Started since the last halt. SDL_mixer holds its lock while it
    // decodes a tune (on the worker), so the game's thread leaves a channel
    // that never sounded alone: a play before the decoding is done would
    // otherwise wait for it after all.
    bool started = false;
    // What a sound started late plays: a view of its rest, or for a loop a
    // copy turned round to begin there, so that it still loops whole.
    ChunkPtr late;
    std::vector<Uint8> turned;
  };

  MixerSound(Worker &worker, bool decodeAfterPicture)
      : worker_(worker), decodeAfterPicture_(decodeAfterPicture) {}
  // SDL_mixer's volume for a sound of this kind, muted or not.
  int volumeFor(bool music) const;
  // Lets go of what a voice played late; its channel is halted.
  static void forgetLate(Voice &v);

  // Declared in the order they are made: the sounds go before the channels
  // that played them, and those before the device.
  std::unique_ptr<AudioDevice> device_;
  std::vector<Voice> voices_;
  Sounds sounds_{this};
  Worker &worker_;
  // SDL_mixer's volumes (0..MIX_MAX_VOLUME), full until the player's are
  // set.
  int music_ = MIX_MAX_VOLUME;
  int effects_ = MIX_MAX_VOLUME;
  bool muted_ = false;
  bool decodeAfterPicture_;
};

} // namespace platform::detail
