// Decoding a whole sound file, shared by both backends so that they agree on
// which files load.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>

namespace platform::detail {

struct ChunkFree {
  void operator()(Mix_Chunk *chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// nullptr when the file is missing or does not decode. SDL_mixer 2.6 leaves
// the file open when a file is too short to hold any header, so the file is
// opened and closed here rather than by SDL_mixer.
inline ChunkPtr loadChunk(const char *path) {
  if (path == nullptr)
    return nullptr;
  SDL_RWops *file = SDL_RWFromFile(path, "rb");
  if (file == nullptr)
    return nullptr;
  ChunkPtr chunk(Mix_LoadWAV_RW(file, 0));
  SDL_RWclose(file);
  return chunk;
}

} // namespace platform::detail
