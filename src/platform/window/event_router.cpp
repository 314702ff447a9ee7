#include "platform/window/event_router.h"

#include "platform/web/window_host.h"
#include "platform/window/pause_and_options.h"
#include "platform/window/player_commands.h"

#include <algorithm>

namespace platform::detail {

namespace {

// The volume keys move both volumes by this much.
constexpr int kVolumeKeyStep = 10;

void act(Session &s, PlayerCommand command) {
  switch (command) {
  case PlayerCommand::Fullscreen:
    toggleFullscreen(s.window.get());
    s.settings.keepFullscreen(s.window.get());
    return;
  case PlayerCommand::Mute:
  case PlayerCommand::VolumeDown:
  case PlayerCommand::VolumeUp:
    if (command == PlayerCommand::Mute)
      s.settings.toggleMute();
    else
      s.settings.changeVolumes(command == PlayerCommand::VolumeUp
                                   ? kVolumeKeyStep
                                   : -kVolumeKeyStep);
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

// A press of a gamepad's button, or its stick pushed past half way.
bool gamepadUsed(const SDL_Event &event) {
  return event.type == SDL_CONTROLLERBUTTONDOWN ||
         (event.type == SDL_CONTROLLERAXISMOTION &&
          (event.caxis.value >= kStickPressed ||
           event.caxis.value <= -kStickPressed));
}

void keyDown(Session &s, const SDL_KeyboardEvent &key) {
  // The keyboard's auto-repeat is no press: latched, a repeat arriving just
  // before the release would hold the key one tick too long.
  if (key.repeat != 0)
    return;
  s.touch.hide();
  if (s.optionsScreen.isOpen()) {
    optionsKey(s, key.keysym.scancode);
    return;
  }
  if (const auto command =
          playerCommandOfKey(key.keysym.scancode, key.keysym.mod)) {
    act(s, *command);
    return;
  }
  s.keys.pressed(s.settings.player().keys.gameKeyOf(key.keysym.scancode));
}

void finger(Session &s, const SDL_TouchFingerEvent &event) {
  if (s.optionsScreen.isOpen()) {
    optionsFinger(s, event);
    return;
  }
  const OutputLayout out = layOut(s);
  if (s.touch.finger(event, out.touch, out.width, out.height, s.keys))
    openOptions(s);
}

void buttonDown(Session &s, const SDL_Event &event) {
  if (s.optionsScreen.isOpen()) {
    optionsButton(s, event.cbutton.button);
    return;
  }
  if (const auto command = playerCommandOfButton(
          static_cast<SDL_GameControllerButton>(event.cbutton.button))) {
    act(s, *command);
    return;
  }
  if (s.pads)
    s.pads->handle(event, s.keys);
}

void windowEvent(Session &s, const SDL_WindowEvent &event) {
  switch (event.event) {
  case SDL_WINDOWEVENT_CLOSE:
    s.closed = true;
    break;
  case SDL_WINDOWEVENT_MINIMIZED:
    s.hold.minimised = true;
    s.touch.letGo();
    break;
  case SDL_WINDOWEVENT_RESTORED:
  case SDL_WINDOWEVENT_MAXIMIZED:
    s.hold.minimised = false;
    break;
  case SDL_WINDOWEVENT_FOCUS_LOST:
    // A finger's lift may never reach a window that is not looked at.
    s.hold.focusLost = true;
    s.touch.letGo();
    break;
  case SDL_WINDOWEVENT_FOCUS_GAINED:
    s.hold.focusLost = false;
    s.hold.minimised = false;
    break;
  case SDL_WINDOWEVENT_EXPOSED:
    s.output.redrawLater();
    if (heldByPlayer(s))
      showNow(s);
    break;
  case SDL_WINDOWEVENT_SIZE_CHANGED:
    // Bars and scale change with the size: draw again.
    s.output.redrawLater();
    matchPointerToWindow(s.window.get());
    // Turned or resized under a finger: the buttons moved away from it.
    s.touch.letGo();
    s.settings.noteResized(s.window.get());
    if (heldByPlayer(s))
      showNow(s);
    break;
  case SDL_WINDOWEVENT_HIDDEN:
    if (host::holdsWhileHidden()) {
      s.hold.minimised = true;
      s.touch.letGo();
    }
    break;
  case SDL_WINDOWEVENT_SHOWN:
    if (host::holdsWhileHidden())
      s.hold.minimised = false;
    break;
  default:
    break;
  }
}

bool closingKeyHeld(Session &s) {
  if (s.hold.closingKey == SDL_SCANCODE_UNKNOWN)
    return false;
  if (SDL_GetKeyboardState(nullptr)[s.hold.closingKey] != 0)
    return true;
  s.hold.closingKey = SDL_SCANCODE_UNKNOWN;
  return false;
}

// Only an explicit loss of focus stops the game: with no window manager (a
// bare X server) focus is never announced at all.
bool held(Session &s) {
  return s.hold.minimised || s.hold.focusLost || heldByPlayer(s) ||
         closingKeyHeld(s);
}

// What the gamepads and the fingers hold; the fingers' menu choice moves
// on by one key, so once a reading.
KeyArray heldKeys(Session &s) {
  KeyArray keys = s.pads ? s.pads->held() : KeyArray{};
  const KeyArray touched = s.touch.readTick();
  for (std::size_t k = 0; k < keys.size(); ++k)
    keys[k] = keys[k] != 0 || touched[k] != 0 ? 1 : 0;
  return keys;
}

// A recording that can no longer be written says so on the window, once;
// the game goes on.
void showWatcherNotice(Session &s) {
  if (s.recordingFailureShown)
    return;
  const std::string line = s.config.watcher->notice();
  if (line.empty())
    return;
  s.recordingFailureShown = true;
  s.output.showNotice(line);
}

} // namespace

void handleEvent(Session &s, const SDL_Event &event) {
  switch (event.type) {
  case SDL_QUIT:
    s.closed = true;
    break;
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP:
    finger(s, event.tfinger);
    break;
  case SDL_KEYDOWN:
    keyDown(s, event.key);
    break;
  case SDL_WINDOWEVENT:
    windowEvent(s, event.window);
    break;
  case SDL_MOUSEBUTTONDOWN:
    if (s.optionsScreen.isOpen())
      optionsClick(s, event.button);
    break;
  case SDL_CONTROLLERBUTTONDOWN:
    buttonDown(s, event);
    break;
  default:
    if (gamepadUsed(event))
      s.touch.hide();
    if (s.pads)
      s.pads->handle(event, s.keys);
    break;
  }
}

bool takeEvents(Session &s) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0)
    handleEvent(s, event);
  takePageGear(s);
  if (s.config.source != nullptr && s.reads + 1 >= s.config.source->endTick())
    s.closed = true;
  while (!s.closed && held(s)) {
    if (host::waitForEvent(event, 100)) {
      handleEvent(s, event);
      while (SDL_PollEvent(&event) != 0)
        handleEvent(s, event);
    }
    takePageGear(s);
    // A phone turned while the game is held gets the new shape at once,
    // with the options or the pause's line over it.
    if (!s.hold.minimised && s.output.fitCanvasToPage(s.touch.shown()))
      showNow(s);
  }
  if (s.closed && s.config.watcher != nullptr)
    s.config.watcher->closed();
  return s.closed;
}

void readTickKeys(Session &s, std::uint8_t keys[]) {
  ++s.reads;
  // Read even while playing a recording, so that no press latched now
  // comes through after it.
  s.keys.read(heldKeys(s), s.snapshot.data());
  if (s.config.source != nullptr)
    s.config.source->read(s.reads, s.snapshot.data());
  if (s.config.watcher != nullptr) {
    s.config.watcher->read(s.snapshot.data());
    showWatcherNotice(s);
  }
  std::copy(s.snapshot.begin(), s.snapshot.end(), keys);
}

} // namespace platform::detail
