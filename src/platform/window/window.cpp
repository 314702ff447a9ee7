// The window backend: an SDL window that shows the shared canvas, the real
// keyboard and gamepads and SDL_mixer sound, paced by the presentation clock.
#include "platform/api/platform.h"
#include "platform/os/muted_stderr.h"
#include "platform/os/settings_file.h"
#include "platform/shared/canvas.h"
#include "platform/shared/drawing_calls.h"
#include "platform/shared/fonts.h"
#include "platform/shared/messages.h"
#include "platform/shared/pictures.h"
#include "platform/shared/worker.h"
#include "platform/window/frame_clock.h"
#include "platform/window/gamepads.h"
#include "platform/window/key_bindings.h"
#include "platform/window/key_state.h"
#include "platform/window/keys.h"
#include "platform/window/lost_display.h"
#include "platform/window/options_request.h"
#include "platform/window/options_screen.h"
#include "platform/window/player_settings.h"
#include "platform/window/sound_mixer.h"
#include "platform/window/touch_controls.h"
#include "platform/window/window_display.h"
#include "platform/window/window_options.h"
#include "platform/window/window_probe.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#if defined(__EMSCRIPTEN__)
#include "platform/web/web_page.h"
#endif

namespace platform {

namespace {

using detail::complain;
using detail::kScreenHeight;
using detail::kScreenWidth;
using detail::SdlPtr;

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

// Everything a running library holds. Members go down in reverse order:
// sound, then drawing, the window, and SDL itself last; the worker stops
// before any of them.
struct Session {
  Session() = default;
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
  ~Session() { worker.stop(); }

  SdlRuntime sdl;
  // Decodes the sounds and pictures and looks for the fonts while the first
  // picture goes out and the title shows; whatever the game uses first it
  // waits for, or does at once.
  detail::Worker worker;
  SdlPtr<SDL_Window> window;
  SdlPtr<SDL_Renderer> renderer;
  SdlPtr<SDL_Texture> screen;
  std::unique_ptr<detail::Stage> stage;
  std::unique_ptr<detail::MixerSound> sound;
  // Empty when the game-controller subsystem would not start.
  std::optional<detail::Gamepads> pads;
  bool padsTried = false;
  // Pictures whose textures are still to be made once decoded.
  bool settling = true;

  detail::FrameClock clock;
  bool closed = false;
  bool minimised = false;
  bool focusLost = false;
  // The player's pause: no tick runs, as while the focus is away.
  bool paused = false;
  // Each tick's picture is presented twice with nothing drawn in between;
  // the second upload would only spend a software renderer's time again.
  bool pictureChanged = true;
  // Nothing is presented before the game's first picture: the first tick's
  // opening present would show black just before the title.
  bool drawnYet = false;
  // And a still screen (the title between cursor moves) is drawn anew each
  // tick into the same picture.
  detail::ShownPicture shown;
  // The window's own line over the picture (a recording that stopped);
  // null when there is none.
  SdlPtr<SDL_Texture> notice;
  bool recordingFailureShown = false;
  // The program's caption (window_options.h) as last drawn.
  SdlPtr<SDL_Texture> caption;
  const char *captionLine = nullptr;
  // A short line over the picture after a player's key (the volume, the
  // pause), until the tick given; null when none.
  SdlPtr<SDL_Texture> flash;
  Uint64 flashUntil = 0;
  // The player's settings as they are now, and whether the window's size
  // changed since they were last kept.
  window::PlayerSettings player;
  bool windowResized = false;
  bool settingsFailureSaid = false;
  // The options screen, its panel as last drawn and where it went in the
  // window's output. The key that closed it holds the game until released,
  // so that it never reaches a tick.
  detail::OptionsScreen options;
  SdlPtr<SDL_Texture> optionsPanel;
  SDL_Rect optionsPlace{};
  SDL_Scancode closingKey = SDL_SCANCODE_UNKNOWN;
  detail::KeyState keys;
  detail::TouchControls touch;
  // Their pictures, loaded when they first show; null without them.
  SdlPtr<SDL_Texture> touchArt;
  bool touchArtTried = false;
  // The tick's reading: the direct key query answers from it too, so that
  // within a tick the game sees one state of the keys, the one a recording
  // holds.
  detail::KeyArray snapshot{};
  std::uint32_t reads = 0;

  // What the gamepads and the fingers hold; the fingers' menu choice moves
  // on by one key, so once a reading.
  detail::KeyArray heldKeys() {
    detail::KeyArray held = pads ? pads->held() : detail::KeyArray{};
    const detail::KeyArray touched = touch.readTick();
    for (std::size_t k = 0; k < held.size(); ++k)
      held[k] = held[k] != 0 || touched[k] != 0 ? 1 : 0;
    return held;
  }
};

std::unique_ptr<Session> session;
window::Options chosenOptions;

bool running() { return session != nullptr; }

detail::Canvas &canvas() { return session->stage->canvas(); }

// For calls that change the back buffer: the next present must show it.
detail::Stage &stageToDrawOn() {
  session->pictureChanged = true;
  session->drawnYet = true;
  return *session->stage;
}

bool createWindow(Session &s) {
  detail::prepareDisplay();
  {
    const detail::MutedStderr quiet;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
      return false;
  }
  s.sdl.up = true;
  detail::endGameOnLostDisplay();
  // Without a display SDL falls back to drawing nowhere; a game nobody can
  // see must not keep running. Asked for by name, those drivers are fine.
  const char *driver = SDL_GetCurrentVideoDriver();
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 ||
       std::strcmp(driver, "dummy") == 0)) {
    SDL_SetError("no display to open a window on");
    return false;
  }
  s.window = detail::openWindow(chosenOptions);
  if (!s.window)
    return false;
  // An input method would take letter keys for text before the game saw
  // them; the game never reads text.
  SDL_StopTextInput();
  // No vsync: the frame clock paces the game, so a 144 Hz display or an
  // X server without vertical blank runs it at the same speed.
  s.renderer.reset(
      SDL_CreateRenderer(s.window.get(), -1, SDL_RENDERER_ACCELERATED));
  // In the page, without WebGL, this one draws into a plain 2D canvas.
  if (!s.renderer)
    s.renderer.reset(
        SDL_CreateRenderer(s.window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!s.renderer)
    return false;
  s.screen.reset(SDL_CreateTexture(s.renderer.get(), SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                   kScreenHeight));
  if (!s.screen)
    return false;
  SDL_SetTextureBlendMode(s.screen.get(), SDL_BLENDMODE_NONE);
  return true;
}

// Looking for controllers takes a while; it waits until the first picture is
// out. Without the subsystem the game plays on, with the keyboard alone.
void openGamepads(Session &s) {
  if (s.padsTried)
    return;
  s.padsTried = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    s.pads.emplace();
}

struct Output {
  int width = kScreenWidth;
  int height = kScreenHeight;
  detail::TouchLayout touch;
};

// The window's output in pixels, and where the picture and the touch
// controls go in it.
Output output(const Session &s) {
  Output out;
  SDL_GetRendererOutputSize(s.renderer.get(), &out.width, &out.height);
  double points = 0;
#if defined(__EMSCRIPTEN__)
  // The page scales the canvas: a point is what the page shows it in.
  double shownHeight = 0;
  if (!detail::canvasSizeOnPage(points, shownHeight))
    points = 0;
#else
  int windowPoints = 0;
  int unused = 0;
  SDL_GetWindowSize(s.window.get(), &windowPoints, &unused);
  points = windowPoints;
#endif
  out.touch = detail::layOutTouch(out.width, out.height,
                                  points > 0 ? out.width / points : 1.0);
  if (!s.touch.shown())
    out.touch.picture = detail::fitPicture(out.width, out.height);
  return out;
}

#if defined(__EMSCRIPTEN__)
// The page gives the canvas the screen's shape with the touch controls and
// the picture's own shape without them; a phone turned, or the controls
// come or go, and the canvas follows before the next picture. True when it
// took a new size.
bool fitCanvasToPage(Session &s) {
  double width = 0;
  double height = 0;
  if (!detail::canvasSizeOnPage(width, height))
    return false;
  const SDL_Point wanted =
      detail::canvasForPage(width, height, s.touch.shown());
  int now = 0;
  int nowHeight = 0;
  SDL_GetWindowSize(s.window.get(), &now, &nowHeight);
  if (wanted.x == now && wanted.y == nowHeight)
    return false;
  SDL_SetWindowSize(s.window.get(), wanted.x, wanted.y);
  s.pictureChanged = true;
  s.shown.forget();
  return true;
}
#endif

void drawTouchControls(Session &s, const Output &out) {
  if (!s.touch.shown())
    return;
  if (!s.touchArtTried) {
    s.touchArtTried = true;
    const SdlPtr<SDL_Surface> art = detail::loadArgb("Image/touch.png");
    if (art) {
      s.touchArt.reset(
          SDL_CreateTextureFromSurface(s.renderer.get(), art.get()));
      if (s.touchArt) {
        SDL_SetTextureBlendMode(s.touchArt.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(s.touchArt.get(), SDL_ScaleModeLinear);
      }
    }
  }
  detail::drawTouchControls(s.renderer.get(), s.touchArt.get(), out.touch,
                            s.touch, s.options.isOpen());
}

// Puts the canvas into the window's back buffer (not yet on screen), with
// the touch controls when they show.
void copyCanvasToWindow(Session &s) {
  SDL_Surface *picture = s.stage->canvas().finishedSurface();
  SDL_UpdateTexture(s.screen.get(), nullptr, picture->pixels, picture->pitch);
  const Output out = output(s);
  detail::drawPicture(s.renderer.get(), s.screen.get(), out.touch.picture);
  drawTouchControls(s, out);
}

// The window's own lines, over the picture and never in it: a recording's
// notice at the picture's foot, the player's key at its top, centred.
void drawNotice(Session &s) {
  const Output out = output(s);
  const SDL_Rect picture = out.touch.picture;
  const auto scaled = [&picture](SDL_Texture *texture) {
    int width = 0;
    int height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    return SDL_Point{width * picture.w / kScreenWidth,
                     height * picture.h / kScreenHeight};
  };
  if (s.notice) {
    const SDL_Point size = scaled(s.notice.get());
    const SDL_Rect place{picture.x + picture.w / 100,
                         picture.y + picture.h - size.y - picture.h / 100,
                         size.x, size.y};
    SDL_RenderCopy(s.renderer.get(), s.notice.get(), nullptr, &place);
  }
  if (s.flash) {
    const SDL_Point size = scaled(s.flash.get());
    const SDL_Rect place{picture.x + (picture.w - size.x) / 2,
                         picture.y + picture.h / 20, size.x, size.y};
    SDL_RenderCopy(s.renderer.get(), s.flash.get(), nullptr, &place);
  }
  if (s.options.isOpen() && s.optionsPanel) {
    SDL_Point panel{};
    SDL_QueryTexture(s.optionsPanel.get(), nullptr, nullptr, &panel.x,
                     &panel.y);
    s.optionsPlace =
        detail::placePanel(out.touch, panel, out.width, out.height);
    SDL_RenderCopy(s.renderer.get(), s.optionsPanel.get(), nullptr,
                   &s.optionsPlace);
  }
}

// The picture again, with the window's lines, at once: the frame loop
// presents nothing while the game is held.
void showNow(Session &s) {
  copyCanvasToWindow(s);
  drawNotice(s);
  SDL_RenderPresent(s.renderer.get());
}

// For a line that appears or goes: the next present draws the picture anew.
void redrawLater(Session &s) {
  s.pictureChanged = true;
  s.shown.forget();
}

// How long a player's key's line stays, in milliseconds.
constexpr Uint64 kFlashMilliseconds = 1500;

void flashLine(Session &s, const std::string &line, bool forGood) {
  const SdlPtr<SDL_Surface> text = detail::renderNotice(line.c_str());
  s.flash.reset(text
                    ? SDL_CreateTextureFromSurface(s.renderer.get(), text.get())
                    : nullptr);
  s.flashUntil = forGood ? ~Uint64{0} : SDL_GetTicks64() + kFlashMilliseconds;
  redrawLater(s);
  if (s.paused || s.options.isOpen())
    showNow(s);
}

// Keeps what the player changed; a file that cannot be written is said
// once, and the change holds for this run.
void keepSettings(Session &s) {
  SettingsFile *file = chosenOptions.settingsFile;
  if (file == nullptr)
    return;
  std::string why;
  if (file->save(why)) {
    fileSaved(file->path().c_str());
    return;
  }
  if (s.settingsFailureSaid)
    return;
  s.settingsFailureSaid = true;
  std::fprintf(stderr, "seahaul: cannot save the settings to %s: %s\n",
               file->path().c_str(), why.c_str());
  fileNotSaved(file->path().c_str(), why.c_str());
}

void applyVolumes(Session &s) {
  if (s.sound)
    s.sound->setVolumes(s.player.musicVolume, s.player.effectsVolume,
                        s.player.muted);
}

void changeVolumes(Session &s, int by) {
  window::PlayerSettings &p = s.player;
  p.musicVolume = std::clamp(p.musicVolume + by, 0, 100);
  p.effectsVolume = std::clamp(p.effectsVolume + by, 0, 100);
  p.muted = false;
  applyVolumes(s);
  flashLine(s,
            "Music " + std::to_string(p.musicVolume) + "  Effects " +
                std::to_string(p.effectsVolume),
            false);
  if (chosenOptions.settingsFile != nullptr) {
    window::storeVolumes(p, *chosenOptions.settingsFile);
    keepSettings(s);
  }
}

void toggleMute(Session &s) {
  s.player.muted = !s.player.muted;
  applyVolumes(s);
  flashLine(s,
            s.player.muted
                ? "Muted"
                : "Music " + std::to_string(s.player.musicVolume) +
                      "  Effects " + std::to_string(s.player.effectsVolume),
            false);
  if (chosenOptions.settingsFile != nullptr) {
    window::storeVolumes(s.player, *chosenOptions.settingsFile);
    keepSettings(s);
  }
}

void togglePause(Session &s) {
  s.paused = !s.paused;
  if (s.paused) {
    flashLine(s, "Paused: press Pause to play on", true);
    showNow(s);
  } else {
    s.flash.reset();
    redrawLater(s);
    // Keys pressed while held are not the game's.
    s.keys.clear();
  }
}

void showOptions(Session &s) {
  const SdlPtr<SDL_Surface> panel = s.options.draw(s.player, s.touch.shown());
  s.optionsPanel.reset(
      panel ? SDL_CreateTextureFromSurface(s.renderer.get(), panel.get())
            : nullptr);
  if (s.optionsPanel)
    SDL_SetTextureAlphaMod(s.optionsPanel.get(), 240);
  if (s.optionsPanel)
    SDL_SetTextureBlendMode(s.optionsPanel.get(), SDL_BLENDMODE_BLEND);
  showNow(s);
}

// Applies and keeps what the options screen changed.
void optionsChanged(Session &s, detail::OptionsScreen::Change change,
                    SDL_Scancode key) {
  SettingsFile *file = chosenOptions.settingsFile;
  switch (change) {
  case detail::OptionsScreen::Change::Volumes:
    applyVolumes(s);
    if (file != nullptr)
      window::storeVolumes(s.player, *file);
    break;
  case detail::OptionsScreen::Change::Language:
    if (file != nullptr)
      window::storeLanguage(s.player, *file);
    break;
  case detail::OptionsScreen::Change::Binding:
    if (file != nullptr)
      window::storeBinding(s.player, s.options.changedAction(), *file);
    break;
  case detail::OptionsScreen::Change::Closed:
    s.optionsPanel.reset();
    s.closingKey = key;
    s.keys.clear();
    redrawLater(s);
    return;
  case detail::OptionsScreen::Change::None:
    break;
  }
  if (change != detail::OptionsScreen::Change::None && file != nullptr)
    keepSettings(s);
  showOptions(s);
}

void optionsKey(Session &s, SDL_Scancode key) {
  optionsChanged(s, s.options.key(key, s.player), key);
}

// The gamepad on the options screen: the d-pad as the arrows, A as Z and B
// as Escape.
SDL_Scancode optionsKeyOfButton(Uint8 button) {
  switch (button) {
  case SDL_CONTROLLER_BUTTON_DPAD_UP:
    return SDL_SCANCODE_UP;
  case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    return SDL_SCANCODE_DOWN;
  case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    return SDL_SCANCODE_LEFT;
  case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    return SDL_SCANCODE_RIGHT;
  case SDL_CONTROLLER_BUTTON_A:
    return SDL_SCANCODE_Z;
  case SDL_CONTROLLER_BUTTON_B:
  case SDL_CONTROLLER_BUTTON_BACK:
    return SDL_SCANCODE_ESCAPE;
  default:
    return SDL_SCANCODE_UNKNOWN;
  }
}

void openOptions(Session &s) {
  s.options.open();
  s.keys.clear();
  // Fingers on the buttons hold nothing while it shows.
  s.touch.letGo();
  showOptions(s);
}

// The options screen's row at a point of the window's output, or -1.
int optionsRowAt(const Session &s, SDL_Point at) {
  if (!s.optionsPanel || !SDL_PointInRect(&at, &s.optionsPlace))
    return -1;
  return detail::OptionsScreen::rowAt(at.y - s.optionsPlace.y,
                                      s.optionsPlace.h);
}

// A finger on the options screen: a tap on a row chooses it, and the gear
// or the back button closes the screen, holding no key.
void optionsFinger(Session &s, const SDL_TouchFingerEvent &event) {
  if (event.type != SDL_FINGERDOWN || event.touchId == SDL_MOUSE_TOUCHID)
    return;
  const Output out = output(s);
  const SDL_Point at = detail::fingerPoint(event, out.width, out.height);
  // Opened by F1, the buttons may not show: then there is none to tap.
  const int button =
      s.touch.shown() ? detail::touchButtonAt(out.touch, at) : -1;
  if (detail::inCorner(button)) {
    optionsChanged(s, s.options.close(), SDL_SCANCODE_UNKNOWN);
    return;
  }
  const int row = optionsRowAt(s, at);
  if (row >= 0)
    optionsChanged(s, s.options.click(row, s.player), SDL_SCANCODE_UNKNOWN);
}

// The page's gear, pressed between frames: what the window's own gear does.
void takePageGear(Session &s) {
  if (!window::takeGearPress())
    return;
  if (s.options.isOpen())
    optionsChanged(s, s.options.close(), SDL_SCANCODE_UNKNOWN);
  else
    openOptions(s);
}

// The player's own keys; true when the key was one (it goes no further).
bool playerKey(Session &s, SDL_Scancode key) {
  switch (key) {
  case SDL_SCANCODE_F1:
    openOptions(s);
    return true;
  case SDL_SCANCODE_M:
    toggleMute(s);
    return true;
  case SDL_SCANCODE_MINUS:
  case SDL_SCANCODE_KP_MINUS:
    changeVolumes(s, -10);
    return true;
  case SDL_SCANCODE_EQUALS:
  case SDL_SCANCODE_KP_PLUS:
    changeVolumes(s, +10);
    return true;
  case SDL_SCANCODE_PAUSE:
    togglePause(s);
    return true;
  default:
    return false;
  }
}

void keepWindow(Session &s) {
  if (chosenOptions.settingsFile == nullptr)
    return;
  const int display = SDL_GetWindowDisplayIndex(s.window.get());
  if (display >= 0)
    s.player.display = display;
  window::storeWindow(s.player, *chosenOptions.settingsFile);
  keepSettings(s);
}

// The program's caption, made again only when its line changes.
void updateCaption(Session &s) {
  const char *line = chosenOptions.caption != nullptr
                         ? chosenOptions.caption->line()
                         : nullptr;
  if (line == s.captionLine)
    return;
  s.captionLine = line;
  s.caption.reset();
  if (line != nullptr) {
    const SdlPtr<SDL_Surface> text = detail::renderNotice(line);
    if (text)
      s.caption.reset(
          SDL_CreateTextureFromSurface(s.renderer.get(), text.get()));
  }
  s.pictureChanged = true;
  s.shown.forget();
}

void drawCaption(Session &s) {
  if (!s.caption)
    return;
  int width = 0;
  int height = 0;
  SDL_QueryTexture(s.caption.get(), nullptr, nullptr, &width, &height);
  // Where the picture is now: at the top of an upright screen while the
  // touch controls show.
  const SDL_Rect picture = output(s).touch.picture;
  // Centred at the picture's head, in the scale of the picture.
  const int w = width * picture.w / kScreenWidth;
  const int h = height * picture.h / kScreenHeight;
  const SDL_Rect place{picture.x + (picture.w - w) / 2,
                       picture.y + picture.h / 50, w, h};
  SDL_RenderCopy(s.renderer.get(), s.caption.get(), nullptr, &place);
}

// A recording that can no longer be written says so on the window, once;
// the game goes on.
void showWatcherNotice(Session &s) {
  if (s.recordingFailureShown)
    return;
  const std::string line = chosenOptions.watcher->notice();
  if (line.empty())
    return;
  s.recordingFailureShown = true;
  const SdlPtr<SDL_Surface> text = detail::renderNotice(line.c_str());
  if (text)
    s.notice.reset(SDL_CreateTextureFromSurface(s.renderer.get(), text.get()));
  s.pictureChanged = true;
  s.shown.forget();
}

// A press of a gamepad's button, or its stick pushed past half way.
bool gamepadUsed(const SDL_Event &event) {
  return event.type == SDL_CONTROLLERBUTTONDOWN ||
         (event.type == SDL_CONTROLLERAXISMOTION &&
          (event.caxis.value >= detail::kStickPressed ||
           event.caxis.value <= -detail::kStickPressed));
}

void handleEvent(Session &s, const SDL_Event &event) {
  switch (event.type) {
  case SDL_QUIT:
    s.closed = true;
    break;
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP: {
    if (s.options.isOpen()) {
      optionsFinger(s, event.tfinger);
      break;
    }
    const Output out = output(s);
    if (s.touch.finger(event.tfinger, out.touch, out.width, out.height, s.keys))
      openOptions(s);
    break;
  }
  case SDL_KEYDOWN:
    // The keyboard's auto-repeat is no press: latched, a repeat arriving
    // just before the release would hold the key one tick too long.
    if (event.key.repeat != 0)
      break;
    s.touch.hide();
    if (s.options.isOpen()) {
      optionsKey(s, event.key.keysym.scancode);
      break;
    }
    if (detail::togglesFullscreen(event.key)) {
      detail::toggleFullscreen(s.window.get());
      s.player.fullscreen =
          (SDL_GetWindowFlags(s.window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
      keepWindow(s);
      break;
    }
    if (playerKey(s, event.key.keysym.scancode))
      break;
    s.keys.pressed(s.player.keys.gameKeyOf(event.key.keysym.scancode));
    break;
  case SDL_WINDOWEVENT:
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      s.closed = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      s.minimised = true;
      s.touch.letGo();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      s.minimised = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A finger's lift may never reach a window that is not looked at.
      s.focusLost = true;
      s.touch.letGo();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      s.focusLost = false;
      s.minimised = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      s.pictureChanged = true;
      s.shown.forget();
      if (s.paused || s.options.isOpen())
        showNow(s);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Bars and scale change with the size: draw again.
      s.pictureChanged = true;
      s.shown.forget();
      detail::matchPointerToWindow(s.window.get());
      // Turned or resized under a finger: the buttons moved away from it.
      s.touch.letGo();
      if ((SDL_GetWindowFlags(s.window.get()) &
           (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0) {
        SDL_GetWindowSize(s.window.get(), &s.player.windowWidth,
                          &s.player.windowHeight);
        s.windowResized = true;
      }
      if (s.paused || s.options.isOpen())
        showNow(s);
      break;
#if defined(__EMSCRIPTEN__)
    // A page in a hidden tab holds still, as a minimised window does.
    case SDL_WINDOWEVENT_HIDDEN:
      s.minimised = true;
      s.touch.letGo();
      break;
    case SDL_WINDOWEVENT_SHOWN:
      s.minimised = false;
      break;
#endif
    default:
      break;
    }
    break;
  case SDL_MOUSEBUTTONDOWN:
    // A touch SDL also reports as the mouse was taken as a finger.
    if (s.options.isOpen() && event.button.button == SDL_BUTTON_LEFT &&
        event.button.which != SDL_TOUCH_MOUSEID) {
      // The click in the window's pixels, where the panel was drawn.
      int outputWidth = 0;
      int outputHeight = 0;
      int windowWidth = 0;
      int windowHeight = 0;
      SDL_GetRendererOutputSize(s.renderer.get(), &outputWidth, &outputHeight);
      SDL_GetWindowSize(s.window.get(), &windowWidth, &windowHeight);
      const SDL_Point at{
          windowWidth > 0 ? event.button.x * outputWidth / windowWidth
                          : event.button.x,
          windowHeight > 0 ? event.button.y * outputHeight / windowHeight
                           : event.button.y};
      const int row = optionsRowAt(s, at);
      if (row >= 0)
        optionsChanged(s, s.options.click(row, s.player), SDL_SCANCODE_UNKNOWN);
    }
    break;
  case SDL_CONTROLLERBUTTONDOWN:
    if (s.options.isOpen()) {
      const SDL_Scancode key = optionsKeyOfButton(event.cbutton.button);
      if (key != SDL_SCANCODE_UNKNOWN)
        optionsKey(s, key);
      break;
    }
    if (event.cbutton.button == SDL_CONTROLLER_BUTTON_GUIDE) {
      togglePause(s);
      break;
    }
    if (s.pads)
      s.pads->handle(event, s.keys);
    break;
  default:
    if (gamepadUsed(event))
      s.touch.hide();
    if (s.pads)
      s.pads->handle(event, s.keys);
    break;
  }
}

} // namespace

namespace detail {

Stage *stageForLoading() { return running() ? session->stage.get() : nullptr; }

Stage *stageForDrawing() { return &stageToDrawOn(); }

// Only the files are read before the first picture; the worker decodes them.
Worker *decodingWorker() { return running() ? &session->worker : nullptr; }

void noteDrawn(Drawn, Handle, int, int, int, Colour, const char *) {}

} // namespace detail

void window::setOptions(const Options &options) { chosenOptions = options; }

int startLibrary() {
  if (running())
    return 0;
  auto s = std::make_unique<Session>();
  if (!createWindow(*s)) {
    complain("cannot open the window", SDL_GetError());
    return -1;
  }
  s->stage = detail::Stage::open();
  if (!s->stage) {
    complain("cannot set up drawing", SDL_GetError());
    return -1;
  }
  s->stage->fonts().findDefaultLater(s->worker);
#if defined(__EMSCRIPTEN__)
  // The page decodes where it plays: a long tune's first start waits until
  // the picture of its tick is out.
  s->sound = detail::MixerSound::open(s->worker, true);
#else
  s->sound = detail::MixerSound::open(s->worker);
#endif
  if (!s->sound)
    complain("no sound, playing silently", SDL_GetError());
  s->player = chosenOptions.player;
  s->keys.useBindings(&s->player.keys);
  applyVolumes(*s);
#if defined(__EMSCRIPTEN__)
  if (detail::pageStartedByTouch())
    s->touch.show();
#endif
  session = std::move(s);
  return 0;
}

int endLibrary() {
  if (running() && session->windowResized)
    keepWindow(*session);
#if defined(__EMSCRIPTEN__)
  // The page hears of the first end only: Exit in the menu ends the library
  // and the frame loop ends it again; a game that could not start ends it
  // once, with no session.
  static bool pageTold = false;
  const bool played = running();
  session.reset();
  if (!pageTold) {
    pageTold = true;
    detail::tellPageGameEnded(played);
  }
#else
  session.reset();
#endif
  return 0;
}

int present() {
  if (!running() || session->closed)
    return -1;
  session->clock.waitForNextFrame();
  // Keeps the window answering the desktop while the game presents without
  // processing messages (the READY wave); the events wait in the queue.
  SDL_PumpEvents();
  Session &s = *session;
  updateCaption(s);
  if (s.flash && SDL_GetTicks64() >= s.flashUntil) {
    s.flash.reset();
    redrawLater(s);
  }
  if (s.touch.takeChanged()) {
    s.pictureChanged = true;
    s.shown.forget();
  }
#if defined(__EMSCRIPTEN__)
  fitCanvasToPage(s);
#endif
  if (s.pictureChanged && s.drawnYet &&
      s.shown.changesTo(*s.stage->canvas().finishedSurface())) {
    copyCanvasToWindow(s);
    drawCaption(s);
    drawNotice(s);
    SDL_RenderPresent(s.renderer.get());
  }
  s.pictureChanged = false;
  if (s.sound)
    s.sound->presented();
  s.worker.begin();
  // One decoded picture a presentation into a texture, in the time the
  // frame clock would wait anyway, rather than all at their first draw.
  if (s.settling)
    s.settling = s.stage->canvas().settleOne();
  return 0;
}

bool closingKeyHeld(Session &s) {
  if (s.closingKey == SDL_SCANCODE_UNKNOWN)
    return false;
  if (SDL_GetKeyboardState(nullptr)[s.closingKey] != 0)
    return true;
  s.closingKey = SDL_SCANCODE_UNKNOWN;
  return false;
}

int processMessages() {
  if (!running())
    return -1;
  Session &s = *session;
  openGamepads(s);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0)
    handleEvent(s, event);
  takePageGear(s);
  if (chosenOptions.source != nullptr &&
      s.reads + 1 >= chosenOptions.source->endTick())
    s.closed = true;
  // Only an explicit loss of focus stops the game: with no window manager
  // (a bare X server) focus is never announced at all.
  while (!s.closed && (s.minimised || s.focusLost || s.paused ||
                       s.options.isOpen() || closingKeyHeld(s))) {
#if defined(__EMSCRIPTEN__)
    detail::waitInPage(100);
    while (SDL_PollEvent(&event) != 0)
      handleEvent(s, event);
    takePageGear(s);
    // A phone turned while the game is held gets the new shape at once,
    // with the options or the pause's line over it.
    if (!s.minimised && fitCanvasToPage(s))
      showNow(s);
#else
    if (SDL_WaitEventTimeout(&event, 100) != 0) {
      handleEvent(s, event);
      while (SDL_PollEvent(&event) != 0)
        handleEvent(s, event);
    }
#endif
  }
  if (s.closed && chosenOptions.watcher != nullptr)
    chosenOptions.watcher->closed();
  return s.closed ? 1 : 0;
}

int readKeyboard(std::uint8_t keys[256]) {
  if (!running()) {
    for (int k = 0; k < 256; ++k)
      keys[k] = 0;
    return -1;
  }
  Session &s = *session;
  ++s.reads;
  // Read even while playing a recording, so that no press latched now
  // comes through after it.
  s.keys.read(s.heldKeys(), s.snapshot.data());
  if (chosenOptions.source != nullptr)
    chosenOptions.source->read(s.reads, s.snapshot.data());
  if (chosenOptions.watcher != nullptr) {
    chosenOptions.watcher->read(s.snapshot.data());
    showWatcherNotice(s);
  }
  std::copy(s.snapshot.begin(), s.snapshot.end(), keys);
  return 0;
}

int isKeyDown(int scanCode) {
  return running() && scanCode >= 0 && scanCode < 256 &&
                 session->snapshot[static_cast<std::size_t>(scanCode)] != 0
             ? 1
             : 0;
}

Handle loadSound(const char *path, int copies) {
  return running() && session->sound ? session->sound->load(path, copies)
                                     : kNoHandle;
}

int playSound(Handle sound, PlayMode mode, int fromStart) {
  return running() && session->sound
             ? session->sound->play(sound, mode, fromStart)
             : -1;
}

int isSoundPlaying(Handle sound) {
  return running() && session->sound ? session->sound->isPlaying(sound) : -1;
}

int stopSound(Handle sound) {
  return running() && session->sound ? session->sound->stop(sound) : -1;
}

namespace detail {

int readWindowPixels(std::uint32_t *out, int capacity) {
  if (!running() || out == nullptr || capacity < kScreenWidth * kScreenHeight)
    return 0;
  copyCanvasToWindow(*session);
  if (SDL_RenderReadPixels(session->renderer.get(), nullptr,
                           SDL_PIXELFORMAT_RGB888, out, kScreenWidth * 4) != 0)
    return 0;
  const int count = kScreenWidth * kScreenHeight;
  for (int i = 0; i < count; ++i)
    out[i] &= 0x00FFFFFFu;
  return count;
}

int readBackBuffer(std::uint32_t *out, int capacity) {
  return running()
             ? detail::copyPixels(*canvas().finishedSurface(), out, capacity)
             : 0;
}

} // namespace detail

} // namespace platform
