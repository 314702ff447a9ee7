// Sound through SDL_mixer for the window backend. Every sound owns a few
// mixer channels of its own ("copies"), so a sound started again while it
// still plays overlaps itself instead of cutting every earlier start off.
#pragma once

#include "platform/audio_device.h"
#include "platform/platform.h"
#include "platform/sound_file.h"

#include <SDL_mixer.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::detail {

// One worker that decodes the long tunes in the order they are handed over,
// while the game's own thread loads the rest and opens the window.
class TuneDecoder {
public:
  TuneDecoder() = default;
  TuneDecoder(const TuneDecoder &) = delete;
  TuneDecoder &operator=(const TuneDecoder &) = delete;
  ~TuneDecoder() { stop(); }
  std::future<ChunkPtr> decode(std::vector<unsigned char> bytes);
  // Drops what waits, lets the tune in hand finish, and ends the worker.
  void stop();

private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::vector<unsigned char>, std::promise<ChunkPtr>>>
      queue_;
  bool stopping_ = false;
  std::thread worker_;
};

class MixerSound {
public:
  // nullptr when no audio device opens; SDL_GetError() says why.
  static std::unique_ptr<MixerSound> open();

  MixerSound(const MixerSound &) = delete;
  MixerSound &operator=(const MixerSound &) = delete;
  // Stops everything and closes the device.
  ~MixerSound();

  Handle load(const char *path, int copies);
  int play(Handle sound, int mode, int fromStart);
  int isPlaying(Handle sound) const;
  int stop(Handle sound);

private:
  struct Sound {
    ChunkPtr chunk;
    // A long tune still decoding on a worker: the first call that needs the
    // sound waits for it, so it sounds exactly when it would have.
    std::future<ChunkPtr> decoding;
    int firstChannel = 0;
    int copies = 1;
    int next = 0; // the copy the next play call takes
  };

  MixerSound() = default;
  // The table index of a loaded sound, or -1.
  int indexOf(Handle sound) const;
  // The sound of a valid index, decoded.
  Sound &decoded(int index);

  std::unique_ptr<AudioDevice> device_;
  int channelsInUse_ = 0;
  std::vector<Sound> sounds_;
  TuneDecoder decoder_;
};

} // namespace platform::detail
