// The window backend's life and the game's calls into it: an SDL window
// that shows the shared canvas, the real keyboard, gamepads and touch, and
// SDL_mixer sound, paced by the presentation clock. The work is the parts':
// the output (window_output.h), the events (event_router.h) and the hold
// (hold_loop.h), the tick's reading of the keys (tick_keys.h), the player's
// settings (settings_keeper.h), the pause and the options screen
// (pause_and_options.h); what differs in a web page is
// platform/web/window_host.h's.
#include "platform/api/platform.h"
#include "platform/os/muted_stderr.h"
#include "platform/shared/drawing_calls.h"
#include "platform/shared/fonts.h"
#include "platform/shared/messages.h"
#include "platform/web/window_host.h"
#include "platform/window/hold_loop.h"
#include "platform/window/lost_display.h"
#include "platform/window/session.h"
#include "platform/window/tick_keys.h"
#include "platform/window/window_display.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace platform {

namespace {

using detail::Session;

std::unique_ptr<Session> session;
window::Config chosenConfig;

bool running() { return session != nullptr; }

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
  s.window = detail::openWindow(s.config);
  if (!s.window)
    return false;
  // An input method would take letter keys for text before the game saw
  // them; the game never reads text.
  SDL_StopTextInput();
  return s.output.open(s.window.get());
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

} // namespace

namespace detail {

Stage *stageForLoading() { return running() ? session->stage.get() : nullptr; }

// For calls that change the back buffer: the next present must show it.
Stage *stageForDrawing() {
  session->output.pictureDrawn();
  return session->stage.get();
}

// Only the files are read before the first picture; the worker decodes them.
Worker *decodingWorker() { return running() ? &session->worker : nullptr; }

void noteDrawn(Drawn, Handle, int, int, int, Colour, const char *) {}

} // namespace detail

void window::configure(const Config &config) { chosenConfig = config; }

int startLibrary() {
  if (running())
    return 0;
  auto s = std::make_unique<Session>();
  s->config = chosenConfig;
  if (!createWindow(*s)) {
    detail::complain("cannot open the window", SDL_GetError());
    return -1;
  }
  s->stage = detail::Stage::open();
  if (!s->stage) {
    detail::complain("cannot set up drawing", SDL_GetError());
    return -1;
  }
  s->stage->fonts().findDefaultLater(s->worker);
  s->output.useFonts(s->stage->fonts());
  s->sound =
      detail::MixerSound::open(s->worker, detail::host::decodesWhereItPlays());
  if (!s->sound)
    detail::complain("no sound, playing silently", SDL_GetError());
  s->settings.start(s->config.player, s->config.settingsFile);
  s->keys.useBindings(&s->settings.player().keys);
  s->settings.applyVolumes(s->sound.get());
  s->touch.setTitleMenu(s->config.titleMenu);
  if (detail::host::startedByTouch())
    s->touch.show();
  session = std::move(s);
  return 0;
}

int endLibrary() {
  if (running())
    session->settings.keepSizeIfResized(session->window.get());
  const bool played = running();
  session.reset();
  detail::host::libraryEnded(played);
  return 0;
}

int present() {
  if (!running() || session->closed)
    return -1;
  Session &s = *session;
  s.clock.waitForNextFrame();
  // Keeps the window answering the desktop while the game presents without
  // processing messages (the READY wave); the events wait in the queue.
  SDL_PumpEvents();
  s.output.showCaption(s.config.caption != nullptr ? s.config.caption->line()
                                                   : nullptr);
  s.output.endFlashIfDue();
  if (s.touch.takeChanged())
    s.output.redrawLater();
  s.output.fitCanvasToPage(s.touch.shown());
  s.output.present(s.stage->canvas(), s.touch, s.optionsScreen.isOpen());
  if (s.sound)
    s.sound->presented();
  // The worker's decoding waits for the first picture, whose own decoding
  // it would slow on a busy machine.
  if (s.output.presentedYet())
    s.worker.begin();
  // One decoded picture a presentation into a texture, in the time the
  // frame clock would wait anyway, rather than all at their first draw.
  if (s.settling)
    s.settling = s.stage->canvas().settleOne();
  return 0;
}

int processMessages() {
  if (!running())
    return -1;
  openGamepads(*session);
  return detail::takeEvents(*session) ? 1 : 0;
}

int readKeyboard(std::uint8_t keys[kKeyCount]) {
  if (!running()) {
    for (int k = 0; k < kKeyCount; ++k)
      keys[k] = 0;
    return -1;
  }
  detail::readTickKeys(*session, keys);
  return 0;
}

int isKeyDown(int scanCode) {
  return running() && scanCode >= 0 && scanCode < kKeyCount &&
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

// For window_probe.cpp: the running session, or null.
Session *runningSession() { return session.get(); }

} // namespace detail

} // namespace platform
