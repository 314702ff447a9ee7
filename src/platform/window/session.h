// Everything a running window backend holds, made of its parts: the window
// and its output, the stage the game draws on, sound, the devices and the
// key state, the player's settings, and what holds the game still. Only the
// window backend's own files include this.
#pragma once

#include "platform/shared/canvas.h"
#include "platform/shared/sdl_ptr.h"
#include "platform/shared/worker.h"
#include "platform/window/frame_clock.h"
#include "platform/window/gamepads.h"
#include "platform/window/key_state.h"
#include "platform/window/options_screen.h"
#include "platform/window/settings_keeper.h"
#include "platform/window/sound_mixer.h"
#include "platform/window/touch_controls.h"
#include "platform/window/window_config.h"
#include "platform/window/window_output.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::detail {

struct SdlRuntime {
  SdlRuntime() = default;
  SdlRuntime(const SdlRuntime &) = delete;
  SdlRuntime &operator=(const SdlRuntime &) = delete;
  ~SdlRuntime() {
    if (up)
      SDL_Quit();
  }
  bool up = false;
};

// What holds the game still: while any holds, no tick runs.
struct Hold {
  bool minimised = false;
  bool focusLost = false;
  // The player's pause.
  bool paused = false;
  // The key that closed the options screen, until it is let go, so that it
  // never reaches a tick.
  SDL_Scancode closingKey = SDL_SCANCODE_UNKNOWN;
};

// Members go down in reverse order: the keys and sound, then drawing, the
// output, the window, and SDL itself last; the worker stops before any of
// them.
struct Session {
  Session() = default;
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
  ~Session() { worker.stop(); }

  // The program's choices for this run, as they were at the start.
  window::Config config;
  SdlRuntime sdl;
  // Decodes the sounds and pictures and looks for the fonts while the first
  // picture goes out and the title shows; whatever the game uses first it
  // waits for, or does at once.
  Worker worker;
  SdlPtr<SDL_Window> window;
  WindowOutput output;
  std::unique_ptr<Stage> stage;
  std::unique_ptr<MixerSound> sound;
  // Empty when the game-controller subsystem would not start.
  std::optional<Gamepads> pads;
  bool padsTried = false;
  // Pictures whose textures are still to be made once decoded.
  bool settling = true;

  FrameClock clock;
  bool closed = false;
  Hold hold;
  SettingsKeeper settings;
  OptionsScreen optionsScreen;
  KeyState keys;
  TouchControls touch;
  // The tick's reading: the direct key query answers from it too, so that
  // within a tick the game sees one state of the keys, the one a recording
  // holds.
  KeyArray snapshot{};
  std::uint32_t reads = 0;
  bool recordingFailureShown = false;
};

// The session of the running library, or null (window.cpp's).
Session *runningSession();

// The player holds the game with something over the picture.
inline bool heldByPlayer(const Session &s) {
  return s.hold.paused || s.optionsScreen.isOpen();
}

inline OutputLayout layOut(const Session &s) {
  return s.output.layOut(s.touch);
}

// The picture and the window's lines at once, as they are now.
inline void showNow(Session &s) {
  s.output.showNow(s.stage->canvas(), s.touch, s.optionsScreen.isOpen());
}

// A player's key's line over the picture, shown at once while the game is
// held, for a while or for good.
inline void flashLine(Session &s, const std::string &line, bool forGood) {
  s.output.flash(line, forGood);
  if (heldByPlayer(s))
    showNow(s);
}

} // namespace platform::detail
