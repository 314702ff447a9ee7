/*
 * Carries out one player command on the session; fullscreen and volume changes are also handed to
 * the settings to keep.
 */
#include "platform/window/carry_out.h"

#include "platform/window/pause_and_options.h"

namespace platform::detail {

void carryOut(Session &s, PlayerCommand command) {
  switch (command) {
  case PlayerCommand::Fullscreen:
    toggleFullscreen(s.window.get());
    s.settings.keepFullscreen(s.window.get());
    return;
  case PlayerCommand::Mute:
  case PlayerCommand::VolumeDown:
  case PlayerCommand::VolumeUp:
    // Mute flips; the volume commands move one step, +1 or -1.
    if (command == PlayerCommand::Mute)
      s.settings.toggleMute();
    else
      s.settings.changeVolumes(command == PlayerCommand::VolumeUp ? +1 : -1);
    // Follows the change, so the mixer, the flashed line and the kept values agree.
    s.settings.applyVolumes(s.sound.get());
    flashLine(s, s.settings.volumeLine(), false);
    s.settings.keepVolumes();
    return;
  case PlayerCommand::Pause:
    togglePause(s);
    return;
  case PlayerCommand::Options:
    openOptions(s);
    return;
  }
}

} // namespace platform::detail
