// The game's sounds as both backends keep them, so that the window and the
// simulator agree on every answer: the handles, the copies of a sound and
// which one the next play takes, restarting, when a sound counts as playing,
// and the sounds played before their decoding was done. A backend adds only
// its own way of making sound (a SoundOutput), or none (the simulator).
//
// The clock is the presentations, 60 a second, as the game's ticks run on
// them: a sound played at one presentation is over that many presentations
// of its length later, whatever the sound card did meanwhile.
#pragma once

#include "platform/api/platform.h"
#include "platform/shared/audio_device.h"
#include "platform/shared/sound_file.h"
#include "platform/shared/worker.h"

#include <array>
#include <memory>
#include <vector>

namespace platform::detail {

// How a backend makes the sound the rules ask for. Every copy of every sound
// is one voice, numbered from 0 in the order the sounds loaded.
class SoundOutput {
public:
  SoundOutput() = default;
  SoundOutput(const SoundOutput &) = delete;
  SoundOutput &operator=(const SoundOutput &) = delete;
  virtual ~SoundOutput() = default;

  // Room for `count` voices in all, the new ones silent; false when refused.
  virtual bool addVoices(int count) = 0;
  // Cuts off what `voice` plays and plays `sound` on it from byte `from` (a
  // whole sample frame), once or over and over; a loop goes round the whole
  // sound, so after its end it goes on from the sound's start.
  virtual void startVoice(int voice, Mix_Chunk &sound, long long from,
                          bool loop) = 0;
  // Cuts off what `voice` plays.
  virtual void stopVoice(int voice) = 0;
};

class Sounds {
public:
  // Without an output the sounds are only kept count of (the simulator).
  // The output, when given, outlives the sounds and silences every voice
  // before they go.
  explicit Sounds(SoundOutput *output);
  Sounds(const Sounds &) = delete;
  Sounds &operator=(const Sounds &) = delete;

  // The platform calls of the same names (platform.h). With a worker only
  // the file is read and its headers checked here, and the decoding is
  // handed to the worker, ahead of its other jobs; without one it decodes
  // here, and a file that does not decode is refused.
  Handle load(const char *path, int copies, Worker *worker);
  int play(Handle sound, PlayMode mode, int fromStart);
  int isPlaying(Handle sound);
  int stop(Handle sound);
  bool isLoaded(Handle sound) const;

  // A picture is out: the clock moves on by one presentation. A sound played
  // before its decoding was done counts as playing and never holds a
  // picture back; it starts at the first presentation that finds it (and,
  // where a worker decodes, every sound) decoded, at the place where it
  // would be by then, so that it stays in time with the ticks. One that would
  // be over by then never starts. With `decodeWaiting` (where nothing decodes
  // beside the game: the page) the waiting ones decode here, after the picture.
  void presented(bool decodeWaiting);

private:
  struct Copy {
    bool on = false;
    bool looping = false;
    // Played before its sound was decoded, not started yet.
    bool waiting = false;
    long long startedAt = 0; // the clock at its play call
  };
  struct Sound {
    // The decoding on the worker until it is taken, then empty.
    std::shared_ptr<Later<ChunkPtr>> decoding;
    // Null once taken means it did not decode, and the sound stays silent.
    ChunkPtr chunk;
    long long length = 0; // in presentations, once decoded
    int firstVoice = 0;
    int copies = 1;
    int next = 0; // the copy the next play call takes
    std::array<Copy, kMostCopies> copy{};
  };

  // The sound of a valid handle, or null.
  Sound *find(Handle sound);
  const Sound *find(Handle sound) const;
  // Takes the decoding's result once it is done (`wait`: waits for it, or
  // does it here).
  static void takeDecoded(Sound &s, bool wait);
  bool copyPlaying(const Sound &s, const Copy &c) const;
  // Starts copies of a decoded sound that were waiting for it.
  void startWaiting(Sound &s);

  SoundOutput *output_;
  std::vector<Sound> sounds_;
  int voices_ = 0;
  long long clock_ = 0;
  // How many copies wait for their decoding, so that most pictures skip
  // looking.
  int waiting_ = 0;
};

} // namespace platform::detail
