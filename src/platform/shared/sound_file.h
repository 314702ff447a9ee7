// The game's one way to read and decode a sound file, for both backends, so
// that they agree on which files load and how long each sound lasts.
// Everything here but reading needs the audio device open (audio_device.h):
// SDL_mixer decodes into the device's format.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <vector>

namespace platform::detail {

struct ChunkFree {
  void operator()(Mix_Chunk *chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// The file's bytes, read by the game and handed to SDL_mixer in memory: a
// missing file, one that is not a regular file or one longer than
// kMostDataFileBytes is refused (SDL_mixer 2.6 would also leave a file open
// when it is too short to hold any header). False when refused.
bool readSoundFile(const char *path, std::vector<unsigned char> &bytes);
// Whether the bytes open as a sound: their headers read, nothing decoded. A
// file that fails here would not decode either.
bool opensAsSound(const std::vector<unsigned char> &bytes);
// The whole sound, decoded; null when it does not decode.
ChunkPtr decodeSound(const std::vector<unsigned char> &bytes);

// How long a decoded sound lasts in presentations (1/60 s each), rounded up.
long long presentationsOf(const Mix_Chunk &sound);
// Where a sound is `presentations` after its start, in its bytes (whole
// sample frames): round again for a loop; for a sound played once, its
// length or more when it is over by then.
long long placeAfter(const Mix_Chunk &sound, long long presentations,
                     bool loop);

} // namespace platform::detail
