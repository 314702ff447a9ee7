// The headless backend: no window and no sound card. The simulator and the
// tests set the keys and close the "window"; presentations never wait;
// sounds are kept by the shared rules, which only keep track of whether they
// would still be playing, on the clock of presentations; drawing goes to the
// same canvas as the window's, or is only recorded when rendering is off.
#include "platform/headless/headless.h"

#include "platform/api/platform.h"
#include "platform/shared/audio_device.h"
#include "platform/shared/canvas.h"
#include "platform/shared/drawing_calls.h"
#include "platform/shared/messages.h"
#include "platform/shared/pictures.h"
#include "platform/shared/sounds.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

using detail::complain;
using headless::Call;
using headless::CallKind;

// Enough for the busiest tick the game can draw, so recording never grows
// the table while the game runs.
constexpr std::size_t kReservedCalls = 8192;

// Sounds are decoded, exactly as the window backend decodes them, only to
// learn their length. SDL_mixer decodes into the format of an open device;
// the "dummy" driver gives it one without touching any sound hardware.
// Built for WebAssembly, SDL has no threads to run that driver, and its Web
// Audio one (given stand-ins for the browser under node) plays nothing
// either until a page pulls the mix.
#if defined(__EMSCRIPTEN__)
constexpr const char *kSilentAudioDriver = "emscripten";
#else
constexpr const char *kSilentAudioDriver = "dummy";
#endif

std::unique_ptr<detail::AudioDevice> openSilentDevice() {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, kSilentAudioDriver,
                          SDL_HINT_OVERRIDE);
  return detail::AudioDevice::open();
}

// What a running library holds; gone at its end.
struct Session {
  std::unique_ptr<detail::Stage> stage;
  std::unique_ptr<detail::AudioDevice> audio;
  // Kept by the shared rules with no output: they only keep count, on the
  // clock of presentations. Null when no device opened.
  std::unique_ptr<detail::Sounds> sounds;
  bool closed = false;
  // Ended by the game while its loads are kept (keepLoadsAtEnd): no tick
  // runs until the library is started again.
  bool ended = false;
};

// What the simulator sets from outside; it outlives the library so that a
// script can, say, close the window of a game that has not started yet.
struct Controls {
  bool rendering = false;
  bool recording = false;
  bool closeAsked = false;
  bool keepLoads = false;
  std::array<std::uint8_t, kKeyCount> keys{};
  int presentsThisTick = 0;
  std::vector<Call> calls;
  // The last picture of an ended library: the game's Exit ends it in the
  // middle of a tick, and that tick's frame can still be saved.
  detail::SdlPtr<SDL_Surface> lastFrame;
};

std::unique_ptr<Session> session;
Controls controls;

bool running() { return session != nullptr; }

detail::Canvas &canvas() { return session->stage->canvas(); }

// Cuts at a character boundary so a trace never holds half a kana.
void copyText(char (&out)[sizeof(Call::text)], const char *text) {
  std::size_t length = text == nullptr ? 0 : std::strlen(text);
  if (length >= sizeof out) {
    length = sizeof out - 1;
    while (length > 0 &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      --length;
  }
  if (length > 0)
    std::memcpy(out, text, length);
  out[length] = '\0';
}

void record(CallKind kind, Handle handle, int x, int y, int mirrored,
            Colour colour, const char *text) {
  if (!controls.recording)
    return;
  Call &call = controls.calls.emplace_back();
  call.kind = kind;
  call.handle = handle;
  call.x = x;
  call.y = y;
  call.mirrored = mirrored;
  call.colour = colour;
  copyText(call.text, text);
}

detail::Sounds *sounds() { return running() ? session->sounds.get() : nullptr; }

} // namespace

namespace detail {

Stage *stageForLoading() { return running() ? session->stage.get() : nullptr; }

Stage *stageForDrawing() {
  return controls.rendering ? session->stage.get() : nullptr;
}

// The simulator's frames must show every picture from the first tick on.
Worker *decodingWorker() { return nullptr; }

void noteDrawn(Drawn kind, Handle handle, int x, int y, int mirrored,
               Colour colour, const char *text) {
  static_assert(int(Drawn::At) == int(CallKind::At) &&
                int(Drawn::Centred) == int(CallKind::Centred) &&
                int(Drawn::Text) == int(CallKind::Text) &&
                int(Drawn::FontText) == int(CallKind::FontText));
  record(static_cast<CallKind>(kind), handle, x, y, mirrored, colour, text);
}

} // namespace detail

int startLibrary() {
  if (running()) {
    // A kept session goes on with what it loaded.
    session->ended = false;
    return 0;
  }
  auto s = std::make_unique<Session>();
  s->stage = detail::Stage::open();
  if (!s->stage) {
    complain("cannot set up drawing", SDL_GetError());
    return -1;
  }
  s->audio = openSilentDevice();
  if (s->audio)
    s->sounds = std::make_unique<detail::Sounds>(nullptr);
  else
    complain("cannot decode sound", SDL_GetError());
  if (controls.calls.capacity() < kReservedCalls)
    controls.calls.reserve(kReservedCalls);
  controls.lastFrame.reset();
  session = std::move(s);
  return 0;
}

int endLibrary() {
  if (running() && controls.keepLoads) {
    session->ended = true;
    return 0;
  }
  if (running())
    controls.lastFrame = canvas().snapshot();
  session.reset();
  return 0;
}

int present() {
  ++controls.presentsThisTick;
  if (!running() || session->closed || session->ended)
    return -1;
  if (session->sounds)
    session->sounds->presented(false);
  return 0;
}

int processMessages() {
  if (!running() || session->ended)
    return -1;
  if (controls.closeAsked)
    session->closed = true;
  return session->closed ? 1 : 0;
}

int readKeyboard(std::uint8_t keys[kKeyCount]) {
  for (int k = 0; k < kKeyCount; ++k)
    keys[k] = running() ? controls.keys[k] : 0;
  return running() ? 0 : -1;
}

int isKeyDown(int scanCode) {
  if (!running() || scanCode < 0 || scanCode >= kKeyCount)
    return 0;
  return controls.keys[static_cast<std::size_t>(scanCode)];
}

Handle loadSound(const char *path, int copies) {
  return sounds() ? sounds()->load(path, copies, detail::decodingWorker())
                  : kNoHandle;
}

int playSound(Handle sound, PlayMode mode, int fromStart) {
  record(CallKind::Play, sound, static_cast<int>(mode), fromStart, 0, 0,
         nullptr);
  return sounds() ? sounds()->play(sound, mode, fromStart) : -1;
}

int isSoundPlaying(Handle sound) {
  return sounds() ? sounds()->isPlaying(sound) : -1;
}

int stopSound(Handle sound) {
  record(CallKind::Stop, sound, 0, 0, 0, 0, nullptr);
  return sounds() ? sounds()->stop(sound) : -1;
}

namespace headless {

void setKey(int scanCode, bool down) {
  if (scanCode >= 0 && scanCode < kKeyCount)
    controls.keys[static_cast<std::size_t>(scanCode)] = down ? 1 : 0;
}

void closeWindowAtNextMessages() { controls.closeAsked = true; }

void setRendering(bool on) { controls.rendering = on; }

void keepLoadsAtEnd(bool on) { controls.keepLoads = on; }

void releaseThreadData() { SDL_TLSCleanup(); }

namespace {

// The back buffer, or after the end the last picture it held.
SDL_Surface *shownPicture() {
  return running() ? canvas().finishedSurface() : controls.lastFrame.get();
}

} // namespace

bool saveBackBuffer(const char *pngPath) {
  SDL_Surface *picture = shownPicture();
  return picture != nullptr && detail::savePng(*picture, pngPath);
}

int copyBackBuffer(std::uint32_t *out, int capacity) {
  SDL_Surface *picture = shownPicture();
  return picture != nullptr ? detail::copyPixels(*picture, out, capacity) : 0;
}

int presentCount() { return controls.presentsThisTick; }

void resetPresentCount() { controls.presentsThisTick = 0; }

void setRecording(bool on) { controls.recording = on; }

int callCount() { return static_cast<int>(controls.calls.size()); }

const Call &call(int index) {
  static const Call kNone{};
  if (index < 0 || index >= callCount())
    return kNone;
  return controls.calls[static_cast<std::size_t>(index)];
}

void clearCalls() { controls.calls.clear(); }

bool isLoadedPicture(Handle h) { return running() && canvas().isPicture(h); }

bool isLoadedSound(Handle h) { return sounds() && sounds()->isLoaded(h); }

void resetForTest() {
  session.reset();
  controls.lastFrame.reset();
  controls.rendering = false;
  controls.recording = false;
  controls.closeAsked = false;
  controls.keepLoads = false;
  controls.keys = {};
  controls.presentsThisTick = 0;
  controls.calls.clear();
}

} // namespace headless

} // namespace platform
