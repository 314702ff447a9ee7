// Decoding a whole sound file, shared by both backends so that they agree on
// which files load.
#pragma once

#include "platform/os/data_file.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <vector>

namespace platform::detail {

struct ChunkFree {
  void operator()(Mix_Chunk *chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// nullptr when the file is missing, not a regular file, longer than
// kMostDataFileBytes or does not decode. The file is read by the game and
// handed over in memory; SDL_mixer 2.6 would also leave a file open when it
// is too short to hold any header.
inline ChunkPtr loadChunk(const char *path) {
  std::vector<unsigned char> bytes;
  if (!readDataFile(path, kMostDataFileBytes, bytes))
    return nullptr;
  SDL_RWops *memory =
      SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (memory == nullptr)
    return nullptr;
  ChunkPtr chunk(Mix_LoadWAV_RW(memory, 0));
  SDL_RWclose(memory);
  return chunk;
}

} // namespace platform::detail
