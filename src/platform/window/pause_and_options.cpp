#include "platform/window/pause_and_options.h"
#include "platform/window/keys.h"
#include "platform/window/options_request.h"

#include <algorithm>
#include <iterator>

namespace platform::detail {

namespace {

void showOptions(Session &s) {
  s.output.showPanel(s.optionsScreen.draw(s.settings.player(), s.touch.shown(),
                                          s.stage->fonts()));
  showNow(s);
}

// Applies and keeps what the options screen changed.
void optionsChanged(Session &s, OptionsScreen::Change change,
                    SDL_Scancode key) {
  switch (change) {
  case OptionsScreen::Change::Setting:
    // The sound takes a change at once; the rest of what the screen shows
    // is read at the start.
    s.settings.applyVolumes(s.sound.get());
    s.settings.keepSetting(s.optionsScreen.changedSetting());
    break;
  case OptionsScreen::Change::Binding:
    s.settings.keepBinding(s.optionsScreen.changedAction());
    // A key held now stands for what it stands for from now on.
    s.keys.useBindings(&s.settings.player().keys);
    break;
  case OptionsScreen::Change::Closed:
    s.output.dropPanel();
    s.hold.closingKey = key;
    s.keys.clear();
    s.output.redrawLater();
    return;
  case OptionsScreen::Change::None:
    break;
  }
  showOptions(s);
}

// The options screen's row at a point of the window's output, or -1.
int optionsRowAt(const Session &s, SDL_Point at) {
  const SDL_Rect *place = s.output.panelPlace();
  if (place == nullptr || !SDL_PointInRect(&at, place))
    return -1;
  return OptionsScreen::rowAt(at.y - place->y, place->h);
}

} // namespace

// A gamepad's button on the options screen: what the action it presses
// does there, as its row in the table of actions says; for the d-pad's Up
// and Down, which press no action, the menu's keys they press in play.
SDL_Scancode optionsKeyOfButton(Uint8 button) {
  for (std::size_t a = 0; a < kActions; ++a) {
    const ActionRow &row = actionRow(static_cast<Action>(a));
    if (row.onOptions != SDL_SCANCODE_UNKNOWN &&
        std::find(std::begin(row.padButtons), std::end(row.padButtons),
                  button) != std::end(row.padButtons))
      return row.onOptions;
  }
  for (const std::uint8_t key : ownKeysOfButton(button))
    if (key != 0)
      return scancodeFromGameKey(key);
  return SDL_SCANCODE_UNKNOWN;
}

void togglePause(Session &s) {
  s.hold.paused = !s.hold.paused;
  if (s.hold.paused) {
    flashLine(s, "Paused: press Pause to play on", true);
    showNow(s);
  } else {
    s.output.endFlash();
    // Keys pressed while held are not the game's.
    s.keys.clear();
  }
}

void openOptions(Session &s) {
  s.optionsScreen.open(s.config.languages);
  s.keys.clear();
  // Fingers on the buttons hold nothing while it shows.
  s.touch.letGo();
  showOptions(s);
}

void optionsKey(Session &s, SDL_Scancode key) {
  optionsChanged(s, s.optionsScreen.key(key, s.settings.player()), key);
}

void optionsButton(Session &s, Uint8 button) {
  const SDL_Scancode key = optionsKeyOfButton(button);
  if (key != SDL_SCANCODE_UNKNOWN)
    optionsKey(s, key);
}

void optionsClick(Session &s, const SDL_MouseButtonEvent &event) {
  // A touch SDL also reports as the mouse was taken as a finger.
  if (event.button != SDL_BUTTON_LEFT || event.which == SDL_TOUCH_MOUSEID)
    return;
  // The click in the window's pixels, where the panel was drawn.
  int outputWidth = 0;
  int outputHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetRendererOutputSize(s.output.renderer(), &outputWidth, &outputHeight);
  SDL_GetWindowSize(s.window.get(), &windowWidth, &windowHeight);
  const SDL_Point at{
      windowWidth > 0 ? event.x * outputWidth / windowWidth : event.x,
      windowHeight > 0 ? event.y * outputHeight / windowHeight : event.y};
  const int row = optionsRowAt(s, at);
  if (row >= 0)
    optionsChanged(s, s.optionsScreen.click(row, s.settings.player()),
                   SDL_SCANCODE_UNKNOWN);
}

// A tap on a row chooses it, and the gear or the back button closes the
// screen, holding no key.
void optionsFinger(Session &s, const SDL_TouchFingerEvent &event) {
  if (event.type != SDL_FINGERDOWN || event.touchId == SDL_MOUSE_TOUCHID)
    return;
  const OutputLayout out = layOut(s);
  const SDL_Point at = fingerPoint(event, out.width, out.height);
  // Opened by F1, the buttons may not show: then there is none to tap.
  const int button = s.touch.shown() ? touchButtonAt(out.touch, at) : -1;
  if (inCorner(button)) {
    optionsChanged(s, s.optionsScreen.close(), SDL_SCANCODE_UNKNOWN);
    return;
  }
  const int row = optionsRowAt(s, at);
  if (row >= 0)
    optionsChanged(s, s.optionsScreen.click(row, s.settings.player()),
                   SDL_SCANCODE_UNKNOWN);
}

// The page's gear, pressed between frames: what the window's own gear does.
void takePageGear(Session &s) {
  if (!window::takeGearPress())
    return;
  if (s.optionsScreen.isOpen())
    optionsChanged(s, s.optionsScreen.close(), SDL_SCANCODE_UNKNOWN);
  else
    openOptions(s);
}

} // namespace platform::detail
