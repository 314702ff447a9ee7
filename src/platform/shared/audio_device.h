// The audio device as both backends open it. SDL_mixer decodes every sound
// into the format of the open device, so the window's mixer and the headless
// backend (which only measures how long each sound lasts) must open the same
// one; they agree by both opening it here.
#pragma once

#include <memory>

namespace platform::detail {

// Each sound owns this many copies at most, so a sound started again while it
// still plays overlaps itself; more would only eat channels nobody hears
// apart.
inline constexpr int kMostCopies = 16;

class AudioDevice {
public:
  // Starts SDL's audio and the Ogg decoder and opens the device in the
  // game's format: 44.1 kHz, 16-bit, stereo. nullptr when something refuses;
  // SDL_GetError() says why. A missing Ogg decoder shows as failed loads.
  static std::unique_ptr<AudioDevice> open();

  AudioDevice(const AudioDevice &) = delete;
  AudioDevice &operator=(const AudioDevice &) = delete;
  ~AudioDevice();

private:
  AudioDevice() = default;
  bool subsystemUp_ = false;
  bool decodersUp_ = false;
  bool deviceOpen_ = false;
};

} // namespace platform::detail
