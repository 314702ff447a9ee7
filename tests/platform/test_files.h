// Small pictures and sounds made on the spot, so the platform tests depend on
// no data folder. Files land in the working directory: the test's scratch
// folder (support/scratch_folder.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform_test {

// Pixels as 0xAARRGGBB. Without alpha the PNG is plain RGB and the alpha
// byte is ignored.
using PixelAt = std::function<std::uint32_t(int x, int y)>;
void writePng(const std::string &path, int width, int height, bool withAlpha,
              const PixelAt &pixel);
void writeSolidPng(const std::string &path, int width, int height,
                   std::uint32_t argb);

// A 16-bit stereo 44.1 kHz WAV of the given number of sample frames.
void writeWav(const std::string &path, int frames);

void writeBytes(const std::string &path, const std::string &bytes);
std::string readBytes(const std::string &path);

// The canvas as 0x00RRGGBB, read through the headless backend.
struct Screen {
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  std::uint32_t pixels[kWidth * kHeight];
  std::uint32_t at(int x, int y) const { return pixels[y * kWidth + x]; }
};

} // namespace platform_test
