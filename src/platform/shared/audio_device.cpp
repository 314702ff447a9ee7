/*
 * Brings SDL audio up in three steps, raising a flag after each; the destructor undoes only the
 * flagged steps, in reverse, so a device dropped on an early return takes down just what had
 * started.
 */
#include "platform/shared/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform::detail {

std::unique_ptr<AudioDevice> AudioDevice::open() {
  std::unique_ptr<AudioDevice> device(new AudioDevice);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return nullptr;
  device->subsystemUp_ = true;
  Mix_Init(MIX_INIT_OGG);
  device->decodersUp_ = true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
    return nullptr;
  device->deviceOpen_ = true;
  return device;
}

AudioDevice::~AudioDevice() {
  if (deviceOpen_)
    Mix_CloseAudio();
  if (decodersUp_)
    Mix_Quit();
  if (subsystemUp_)
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform::detail
