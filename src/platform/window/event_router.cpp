#include "platform/window/event_router.h"

#include "platform/web/window_host.h"
#include "platform/window/carry_out.h"
#include "platform/window/pause_and_options.h"
#include "platform/window/player_commands.h"

namespace platform::detail {

namespace {

// A press of a gamepad's button, or its stick pushed past half way.
bool gamepadUsed(const SDL_Event &event) {
  return event.type == SDL_CONTROLLERBUTTONDOWN ||
         (event.type == SDL_CONTROLLERAXISMOTION &&
          (event.caxis.value >= kStickPressed ||
           event.caxis.value <= -kStickPressed));
}

// A key is translated here, once, as it goes down: the player's command it
// gives, or the game key it holds until it goes up. A key that gives a
// command is the player's, even where the options screen takes it, and
// never holds a game key.
void keyDown(Session &s, const SDL_KeyboardEvent &key) {
  // The keyboard's auto-repeat is no press: latched, a repeat arriving just
  // before the release would hold the key one tick too long.
  if (key.repeat != 0)
    return;
  s.touch.hide();
  const SDL_Scancode code = key.keysym.scancode;
  const auto command = playerCommandOfKey(code, key.keysym.mod);
  if (s.optionsScreen.isOpen()) {
    optionsKey(s, code);
    // A key the screen took that is still down once it has closed holds
    // its game key then; the key that closed it holds none, but the game,
    // until it is let go (Hold::closingKey).
    if (!command && s.optionsScreen.isOpen())
      s.keys.keyHeld(code);
    return;
  }
  if (command) {
    carryOut(s, *command);
    return;
  }
  s.keys.keyPressed(code);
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
    carryOut(s, *command);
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
  case SDL_KEYUP:
    s.keys.keyReleased(event.key.keysym.scancode);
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

} // namespace platform::detail
