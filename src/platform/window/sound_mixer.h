// Sound through SDL_mixer for the window backend. Every sound owns a few
// mixer channels of its own ("copies"), so a sound started again while it
// still plays overlaps itself instead of cutting every earlier start off.
#pragma once

#include "platform/api/platform.h"
#include "platform/shared/audio_device.h"
#include "platform/shared/sound_file.h"
#include "platform/shared/worker.h"

#include <SDL_mixer.h>

#include <memory>
#include <vector>

namespace platform::detail {

class MixerSound {
public:
  // nullptr when no audio device opens; SDL_GetError() says why. Sounds
  // decode on `worker`, which must outlive the mixer (the mixer stops it
  // before it closes the device). With `startAfterPicture`, a sound whose
  // decoding is not done when it is played starts at startWaiting, decoded
  // there: where nothing decodes beside the game (the page), the picture of
  // the tick that asks for a long tune goes out first.
  static std::unique_ptr<MixerSound> open(Worker &worker,
                                          bool startAfterPicture = false);

  MixerSound(const MixerSound &) = delete;
  MixerSound &operator=(const MixerSound &) = delete;
  // Stops everything and closes the device.
  ~MixerSound();

  Handle load(const char *path, int copies);
  int play(Handle sound, PlayMode mode, int fromStart);
  int isPlaying(Handle sound) const;
  int stop(Handle sound);
  // The player's volumes, 0..100: music for the sounds that loop, effects
  // for the rest; muted, none sounds. Playing sounds change at once.
  void setVolumes(int music, int effects, bool muted);
  // Starts the sounds played since the last call whose decoding was not
  // done, in the order they were played, once the tick's picture is out.
  // Until then they count as playing, and a stop takes them back. The tick
  // that played them is still the one that follows the picture: no tick
  // runs between the play and the start.
  void startWaiting();

private:
  struct Sound {
    ChunkPtr chunk;
    // Decoding on the worker until the first call that needs the sound,
    // which waits for it (or decodes it itself), so that it sounds exactly
    // when it would have.
    std::shared_ptr<Later<ChunkPtr>> decoding;
    int firstChannel = 0;
    int copies = 1;
    int next = 0;       // the copy the next play call takes
    bool music = false; // last played looping
  };

  // A play call kept for startWaiting.
  struct Waiting {
    int index;
    PlayMode mode;
  };

  MixerSound(Worker &worker, bool startAfterPicture)
      : worker_(worker), startAfterPicture_(startAfterPicture) {}
  // The table index of a loaded sound, or -1.
  int indexOf(Handle sound) const;
  // The sound of a valid index, decoded.
  Sound &decoded(int index);
  // SDL_mixer's volume (0..128) for a sound of this kind.
  int volumeFor(bool music) const;
  // Starts a decoded sound on its next copy.
  int start(Sound &s, PlayMode mode);

  std::unique_ptr<AudioDevice> device_;
  int channelsInUse_ = 0;
  std::vector<Sound> sounds_;
  std::vector<Waiting> waiting_;
  Worker &worker_;
  int music_ = 100;
  int effects_ = 100;
  bool muted_ = false;
  bool startAfterPicture_;
};

} // namespace platform::detail
