/*
 * Builds test inputs in code: pictures are filled pixel by pixel and encoded by SDL_image, while a
 * WAV is put together as a header plus silence and handed to the raw byte writer. A failed write
 * is a fatal test failure, but it returns only from the helper, so the calling test runs on.
 */
#include "test_files.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace platform_test {

void writePng(const std::string &path, int width, int height, bool withAlpha,
              const PixelAt &pixel) {
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface *)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, withAlpha ? 32 : 24,
                                     withAlpha ? SDL_PIXELFORMAT_ARGB8888
                                               : SDL_PIXELFORMAT_RGB24),
      SDL_FreeSurface);
  ASSERT_TRUE(surface) << SDL_GetError();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixel(x, y);
      // Rows are stepped by pitch because SDL may pad them: 9 RGB24 pixels take 27 bytes in a
      // 28-byte row.
      auto *p = static_cast<Uint8 *>(surface->pixels) + y * surface->pitch +
                x * surface->format->BytesPerPixel;
      if (withAlpha) {
        *reinterpret_cast<Uint32 *>(p) = c; // ARGB8888 is 0xAARRGGBB
      } else {
        p[0] = static_cast<Uint8>(c >> 16); // RGB24 is R, G, B in memory
        p[1] = static_cast<Uint8>(c >> 8);
        p[2] = static_cast<Uint8>(c);
      }
    }
  ASSERT_EQ(IMG_SavePNG(surface.get(), path.c_str()), 0) << SDL_GetError();
}

void writeSolidPng(const std::string &path, int width, int height,
                   std::uint32_t argb) {
  writePng(path, width, height, true, [argb](int, int) { return argb; });
}

void writeWav(const std::string &path, int frames) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 4;
  std::string header;
  // Low byte first, as RIFF requires, whatever the host's byte order.
  const auto put32 = [&header](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      header += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto put16 = [&header](std::uint16_t v) {
    header += static_cast<char>(v & 0xFF);
    header += static_cast<char>(v >> 8);
  };
  header += "RIFF";
  // The size counts what follows this field: 36 more header bytes plus the samples, so 735 frames
  // give 36 + 2940 = 2976.
  put32(36 + dataBytes);
  header += "WAVEfmt ";
  put32(16);
  put16(1); // PCM
  put16(2);
  put32(44100);
  put32(44100 * 4);
  put16(4);
  put16(16);
  header += "data";
  put32(dataBytes);
  writeBytes(path, header + std::string(dataBytes, '\0'));
}

void writeBytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string readBytes(const std::string &path) {
  // A file that can't be opened reads as an empty string, with no test failure.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace platform_test
