// The window backend on a real (virtual) display: what the window shows, the
// keyboard latch, closing, focus, the single-instance lock and sound.
#include "core/arena.h"
#include "platform/api/key_codes.h"
#include "platform/api/platform.h"
#include "platform/os/instance_lock.h"
#include "platform/window/gamepads.h"
#include "platform/window/touch_controls.h"
#include "platform/window/window_config.h"
#include "platform/window/window_display.h"
#include "platform/window/window_probe.h"
#include "sounds_started.h"
#include "support/scratch_folder.h"
#include "take_turns.h"
#include "test_files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Mesa's software GL driver, which SDL loads to put the window on screen,
// leaves two small blocks behind and is unloaded before the leak check can
// name it. The drawing code this program runs is leak-checked by the
// headless tests.
extern "C" const char *__lsan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

using platform::Handle;
using platform::kNoHandle;

constexpr int kKeyG = 34;
constexpr int kPixels = 800 * 600;

// The title's menu as the program's start hands it down from the game's
// places.
constexpr platform::window::TitleMenu kGameMenu{
    kMenuButtonX,     kMenuCursorX,      kMenuTopY, kMenuSpacing,
    kMenuButtonWidth, kMenuButtonHeight, kMenuItems};
// Four items higher up, a menu of no game's.
constexpr platform::window::TitleMenu kOtherMenu{300, 260, 150, 60, 200, 40, 4};

using platform_test::TakeTurns;

class platformWindow : public ::testing::Test {
protected:
  TakeTurns turn_;
  support::ScratchFolder folder_;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "needs a display (run under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { platform::endLibrary(); }

  static void push(Uint32 type, Uint8 windowEvent = 0,
                   SDL_Scancode key = SDL_SCANCODE_UNKNOWN, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_WINDOWEVENT)
      event.window.event = windowEvent;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
      event.key.keysym.scancode = key;
      event.key.repeat = repeat;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
};

// Another process's hold on the lock file, as a second copy of the game
// would see it.
class ForeignLock {
public:
  ForeignLock() : fd_(::open(".seahaul.lock", O_RDWR | O_CREAT, 0644)) {}
  ForeignLock(const ForeignLock &) = delete;
  ForeignLock &operator=(const ForeignLock &) = delete;
  ~ForeignLock() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  bool take() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

private:
  int fd_;
};

TEST_F(platformWindow, ShowsTheBackBufferPixelForPixel) {
  platform_test::writePng("sprite.png", 9, 7, true, [](int x, int y) {
    return x == y ? 0x00000000u : 0xFF000000u | 0x1C2A38u * std::uint32_t(x);
  });
  ASSERT_EQ(platform::startLibrary(), 0);
  const Handle sprite = platform::loadPicture("sprite.png");
  ASSERT_GT(sprite, 0);
  ASSERT_EQ(platform::clearBackBuffer(), 0);
  platform::drawPicture(10, 20, sprite, 1);
  platform::drawPictureCentred(400, 300, 1.0, 0.0, sprite, 1, 1);
  platform::drawFormattedText(100, 100, 0xFFFFFF, "ハイスコア　%d", 42);
  ASSERT_EQ(platform::present(), 0);

  std::vector<std::uint32_t> window(kPixels);
  std::vector<std::uint32_t> backBuffer(kPixels);
  ASSERT_EQ(platform::detail::readWindowPixels(window.data(), kPixels),
            kPixels);
  ASSERT_EQ(platform::detail::readBackBuffer(backBuffer.data(), kPixels),
            kPixels);
  EXPECT_EQ(backBuffer[20 * 800 + 11], 0x1C2A38u);
  EXPECT_EQ(backBuffer[20 * 800 + 10], 0u); // the see-through diagonal
  const auto differing =
      std::mismatch(window.begin(), window.end(), backBuffer.begin());
  EXPECT_TRUE(differing.first == window.end())
      << "first difference at pixel " << (differing.first - window.begin());
}

TEST_F(platformWindow, ATapBetweenTwoReadsCountsForOneTick) {
  ASSERT_EQ(platform::startLibrary(), 0);
  push(SDL_KEYDOWN, 0, SDL_SCANCODE_G);
  push(SDL_KEYUP, 0, SDL_SCANCODE_G);
  std::uint8_t keys[platform::kKeyCount];
  ASSERT_EQ(platform::present(), 0);
  ASSERT_EQ(platform::processMessages(), 0);
  platform::readKeyboard(keys);
  EXPECT_EQ(keys[kKeyG], 1);
  EXPECT_EQ(platform::isKeyDown(kKeyG), 1) << "the query agrees with the read";
  EXPECT_EQ(std::count(keys, keys + platform::kKeyCount, 1), 1);

  ASSERT_EQ(platform::present(), 0);
  ASSERT_EQ(platform::processMessages(), 0);
  platform::readKeyboard(keys);
  EXPECT_EQ(keys[kKeyG], 0);
  EXPECT_EQ(platform::isKeyDown(kKeyG), 0);

  platform::endLibrary();
  EXPECT_EQ(platform::isKeyDown(kKeyG), 0);
}

// The key state learns of a key from its events, down and up, as they
// arrive; the tick reads what they left.
TEST_F(platformWindow, AKeyHeldIsDownOnEveryTickUntilLetGo) {
  ASSERT_EQ(platform::startLibrary(), 0);
  push(SDL_KEYDOWN, 0, SDL_SCANCODE_RIGHT);
  std::uint8_t keys[platform::kKeyCount];
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_EQ(platform::processMessages(), 0);
    platform::readKeyboard(keys);
    EXPECT_EQ(std::count(keys, keys + platform::kKeyCount, 1), 1);
    EXPECT_EQ(platform::isKeyDown(205), 1) << "tick " << tick;
  }
  push(SDL_KEYUP, 0, SDL_SCANCODE_RIGHT);
  ASSERT_EQ(platform::processMessages(), 0);
  platform::readKeyboard(keys);
  EXPECT_EQ(std::count(keys, keys + platform::kKeyCount, 1), 0);
}

TEST_F(platformWindow, TheKeyboardsAutoRepeatIsNoPress) {
  ASSERT_EQ(platform::startLibrary(), 0);
  // A repeat that arrives just before the release must not hold the key
  // into the next tick.
  push(SDL_KEYDOWN, 0, SDL_SCANCODE_RIGHT, 1);
  push(SDL_KEYUP, 0, SDL_SCANCODE_RIGHT);
  std::uint8_t keys[platform::kKeyCount];
  ASSERT_EQ(platform::processMessages(), 0);
  platform::readKeyboard(keys);
  EXPECT_EQ(std::count(keys, keys + platform::kKeyCount, 1), 0);
  EXPECT_EQ(platform::isKeyDown(205), 0);
}

TEST_F(platformWindow, ClosingIsSeenByMessagesThenByEveryPresent) {
  for (const bool asWindowEvent : {false, true}) {
    SCOPED_TRACE(asWindowEvent ? "window close" : "quit");
    ASSERT_EQ(platform::startLibrary(), 0);
    if (asWindowEvent)
      push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
    else
      push(SDL_QUIT);
    EXPECT_EQ(platform::present(), 0) << "not closed before the messages";
    EXPECT_NE(platform::processMessages(), 0);
    EXPECT_NE(platform::present(), 0);
    platform::endLibrary();
  }
}

TEST_F(platformWindow, LostFocusHoldsTheGameUntilFocusReturns) {
  ASSERT_EQ(platform::startLibrary(), 0);
  ASSERT_EQ(platform::processMessages(), 0) << "a never-focused window runs";
  std::atomic<bool> regained{false};
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  std::thread desktop([&regained] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    regained = true;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
  });
  EXPECT_EQ(platform::processMessages(), 0);
  EXPECT_TRUE(regained) << "returned while the window had no focus";
  desktop.join();

  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
  push(SDL_QUIT);
  EXPECT_NE(platform::processMessages(), 0) << "closing ends the wait";
}

TEST_F(platformWindow, ASecondCopyInTheSameFolderIsRefused) {
  {
    ForeignLock other;
    ASSERT_TRUE(other.take());
    platform::InstanceLock lock;
    const auto result = lock.acquire();
    EXPECT_EQ(result, platform::InstanceLock::Result::TakenByAnother);
    EXPECT_EQ(lock.refusal(result).find('\n'), std::string::npos);
  }
  {
    platform::InstanceLock lock;
    ASSERT_EQ(lock.acquire(), platform::InstanceLock::Result::Held);
    EXPECT_FALSE(ForeignLock().take()) << "the running game holds the lock";
  }
  EXPECT_TRUE(ForeignLock().take());
}

TEST_F(platformWindow, SoundsOwnTheirCopiesAndTakeThemInTurn) {
  platform_test::writeWav("long.wav", 44100);
  ASSERT_EQ(platform::startLibrary(), 0);
  const Handle first = platform::loadSound("long.wav", 3);
  const Handle second = platform::loadSound("long.wav", 2);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(platform::isSoundPlaying(first), 0);
  // Loops, so that nothing ends while the test looks.
  platform::playSound(first, platform::PlayMode::Loop, 1);
  platform::playSound(first, platform::PlayMode::Loop, 1);
  platform::playSound(second, platform::PlayMode::Loop, 1);
  ASSERT_TRUE(platform_test::presentUntilPlaying({0, 1, 3}));
  const int expected[] = {1, 1, 0, 1, 0}; // channels 0-2 first, 3-4 second
  for (int channel = 0; channel < 5; ++channel)
    EXPECT_EQ(Mix_Playing(channel), expected[channel]) << channel;
  EXPECT_EQ(platform::isSoundPlaying(first), 1);
  EXPECT_EQ(platform::stopSound(first), 0);
  EXPECT_EQ(platform::isSoundPlaying(first), 0);
  EXPECT_EQ(platform::isSoundPlaying(second), 1);
  EXPECT_EQ(platform::isSoundPlaying(second + 1), -1);
}

// Sounds decode on the worker once the first picture is out. The game sees
// them loaded at once, and a damaged one fails at its load; asked for on the
// tick after that picture, while the worker may still be decoding them, each
// counts as playing at once, holds no picture back, and starts whole (a
// loop, turned to where it would be by then) at a picture after that.
TEST_F(platformWindow, SoundsLoadAtOnceAndStartWhenFirstAskedFor) {
  const struct {
    const char *file;
    int frames;
  } sounds[] = {{"tune.wav", 44100 * 3}, {"short.wav", 735}, {"blip.wav", 1}};
  for (const auto &s : sounds)
    platform_test::writeWav(s.file, s.frames);
  platform_test::writeBytes("damaged.wav", std::string(400 * 1024, 'x'));
  platform_test::writeBytes("damaged-short.wav", std::string(2000, 'x'));
  ASSERT_EQ(platform::startLibrary(), 0);
  EXPECT_EQ(platform::loadSound("damaged.wav", 1), kNoHandle);
  std::vector<Handle> loaded;
  for (const auto &s : sounds) {
    loaded.push_back(platform::loadSound(s.file, 1));
    ASSERT_GT(loaded.back(), 0) << s.file;
  }
  EXPECT_EQ(platform::loadSound("damaged-short.wav", 1), kNoHandle);
  ASSERT_EQ(platform::present(), 0);
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    SCOPED_TRACE(sounds[i].file);
    EXPECT_EQ(platform::isSoundPlaying(loaded[i]), 0);
    EXPECT_EQ(platform::playSound(loaded[i], platform::PlayMode::Loop, 1), 0);
    EXPECT_EQ(platform::isSoundPlaying(loaded[i]), 1);
  }
  ASSERT_TRUE(platform_test::presentUntilPlaying({0, 1, 2}));
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    SCOPED_TRACE(sounds[i].file);
    EXPECT_EQ(platform::isSoundPlaying(loaded[i]), 1);
    // One copy each, in load order: sound i owns channel i.
    EXPECT_EQ(Mix_GetChunk(static_cast<int>(i))->alen,
              static_cast<Uint32>(sounds[i].frames) * 4);
  }
}

// Pictures decode on the worker once the first picture is out, and fonts
// are looked for there. Drawn on the tick after that picture, whether the
// worker or the drawing itself decoded them, they show whole; a picture
// whose data turns out damaged draws nothing.
TEST_F(platformWindow, WhatTheFirstTickDrawsShowsWhole) {
  constexpr int kSingles = 12;
  const auto colour = [](int i) { return 0x102030u * std::uint32_t(i + 1); };
  for (int i = 0; i < kSingles; ++i)
    platform_test::writeSolidPng("p" + std::to_string(i) + ".png", 40, 30,
                                 0xFF000000u | colour(i));
  const auto tile = [](int i) {
    return 0x203040u + 0x300000u * std::uint32_t(i);
  };
  platform_test::writePng("sheet.png", 64, 16, false,
                          [&tile](int x, int) { return tile(x / 16); });
  // A whole PNG header over cut-off data: refused only once decoded.
  std::string png = platform_test::readBytes("p0.png");
  png.resize(40);
  platform_test::writeBytes("damaged.png", png);

  ASSERT_EQ(platform::startLibrary(), 0);
  std::vector<Handle> singles;
  for (int i = 0; i < kSingles; ++i)
    singles.push_back(
        platform::loadPicture(("p" + std::to_string(i) + ".png").c_str()));
  Handle tiles[4];
  ASSERT_EQ(platform::loadPictureTiles("sheet.png", 4, 4, 1, 16, 16, tiles), 0);
  Handle tooMany[8];
  EXPECT_EQ(platform::loadPictureTiles("sheet.png", 8, 8, 1, 16, 16, tooMany),
            -1)
      << "tiles reaching outside the picture";
  const Handle damaged = platform::loadPicture("damaged.png");
  ASSERT_GT(damaged, 0);
  const Handle font = platform::createFont("メイリオ", 30, 2, 0);
  ASSERT_GT(font, 0);

  ASSERT_EQ(platform::present(), 0);
  ASSERT_EQ(platform::clearBackBuffer(), 0);
  for (int i = 0; i < kSingles; ++i)
    EXPECT_EQ(platform::drawPicture(50 * i, 0, singles[i], 0), 0) << i;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(platform::drawPicture(20 * i, 100, tiles[i], 0), 0) << i;
  EXPECT_EQ(platform::drawPicture(0, 200, damaged, 0), -1);
  EXPECT_EQ(platform::drawTextInFont(300, 300, "R E A D Y", 0xFFFFFF, font), 0);
  ASSERT_EQ(platform::present(), 0);

  std::vector<std::uint32_t> screen(kPixels);
  ASSERT_EQ(platform::detail::readBackBuffer(screen.data(), kPixels), kPixels);
  const auto at = [&screen](int x, int y) { return screen[y * 800 + x]; };
  for (int i = 0; i < kSingles; ++i)
    EXPECT_EQ(at(50 * i + 39, 29), colour(i)) << "picture " << i;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(at(20 * i + 15, 115), tile(i)) << "tile " << i;
  EXPECT_EQ(at(0, 200), 0u);
  bool ink = false;
  for (int y = 300; y < 340; ++y)
    for (int x = 300; x < 500; ++x)
      ink = ink || at(x, y) != 0;
  EXPECT_TRUE(ink) << "READY drawn";
}

TEST_F(platformWindow, WithoutAnAudioDeviceTheGameRunsSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform_test::writeWav("short.wav", 735);
  testing::internal::CaptureStderr();
  ASSERT_EQ(platform::startLibrary(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(platform::loadSound("short.wav", 3), kNoHandle);
  EXPECT_EQ(platform::playSound(1, platform::PlayMode::Background, 1), -1);
  EXPECT_EQ(platform::clearBackBuffer(), 0);
  EXPECT_EQ(platform::present(), 0);
}

// The picture in a window of any shape: as large as fits, centred, bars on
// the sides that are left over.
TEST(platformWindowDisplay, ThePictureKeepsItsShape) {
  struct Case {
    int width, height;
    SDL_Rect place;
  } const cases[] = {
      {800, 600, {0, 0, 800, 600}},
      {1600, 1200, {0, 0, 1600, 1200}},
      {1024, 600, {112, 0, 800, 600}},
      {800, 1000, {0, 200, 800, 600}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {3840, 2160, {480, 0, 2880, 2160}},
      {801, 601, {0, 0, 801, 600}},
      {400, 301, {0, 0, 400, 300}},
      {1, 1, {0, 0, 1, 0}},
  };
  for (const Case &c : cases) {
    const SDL_Rect got = platform::detail::fitPicture(c.width, c.height);
    EXPECT_TRUE(got.x == c.place.x && got.y == c.place.y &&
                got.w == c.place.w && got.h == c.place.h)
        << c.width << "x" << c.height << " gave " << got.x << "," << got.y
        << " " << got.w << "x" << got.h;
  }
}

TEST(platformWindowDisplay, AScaleTooLargeForTheDesktopShrinksToFit) {
  struct Case {
    int wanted, usableWidth, usableHeight, scale;
  } const cases[] = {
      {1, 3840, 2160, 1},           {2, 3840, 2160, 2}, {3, 3840, 2160, 3},
      {4, 3840, 2160, 3},           {2, 1600, 1200, 2}, {2, 1600, 1199, 1},
      {2, 1599, 1200, 1},           {3, 1024, 768, 1},  {2, 640, 480, 1},
      {2147483647, 8000, 6000, 10},
  };
  for (const Case &c : cases)
    EXPECT_EQ(
        platform::detail::fittingScale(c.wanted, c.usableWidth, c.usableHeight),
        c.scale)
        << c.wanted << " on " << c.usableWidth << "x" << c.usableHeight;
}

// A virtual controller, as SDL's game-controller layer sees a real one.
class VirtualPad {
public:
  VirtualPad()
      : index_(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                         SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0)),
        joystick_(index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr) {}
  VirtualPad(const VirtualPad &) = delete;
  VirtualPad &operator=(const VirtualPad &) = delete;
  ~VirtualPad() { unplug(); }
  bool plugged() const { return joystick_ != nullptr; }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
  }
  void axis(SDL_GameControllerAxis a, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, a, value);
  }
  void unplug() {
    if (joystick_ != nullptr)
      SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    if (index_ >= 0)
      SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }

private:
  int index_;
  SDL_Joystick *joystick_;
};

// The keys a tick reads, after SDL has taken in the controller's state.
std::vector<int> keysReadNow() {
  SDL_JoystickUpdate();
  EXPECT_EQ(platform::processMessages(), 0);
  std::uint8_t keys[platform::kKeyCount];
  platform::readKeyboard(keys);
  std::vector<int> down;
  for (int k = 0; k < platform::kKeyCount; ++k)
    if (keys[k] != 0)
      down.push_back(k);
  return down;
}

TEST_F(platformWindow, GamepadControlsHoldTheirKeys) {
  ASSERT_EQ(platform::startLibrary(), 0);
  VirtualPad pad;
  ASSERT_TRUE(pad.plugged()) << SDL_GetError();
  EXPECT_EQ(keysReadNow(), std::vector<int>{}) << "plugged in, nothing held";

  using B = SDL_GameControllerButton;
  struct Case {
    B button;
    std::vector<int> keys;
  } const buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {200}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {208}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {203}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {205}},
      {SDL_CONTROLLER_BUTTON_A, {17, 44}}, // W and Z
      {SDL_CONTROLLER_BUTTON_B, {16}},     // Q
      {SDL_CONTROLLER_BUTTON_START, {44}},
      {SDL_CONTROLLER_BUTTON_BACK, {1}},
      {SDL_CONTROLLER_BUTTON_X, {}},
      {SDL_CONTROLLER_BUTTON_Y, {}},
      // Guide is the player's pause, no game key: platformPlayerKeys.
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
  };
  for (const Case &c : buttons) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    pad.button(c.button, true);
    EXPECT_EQ(keysReadNow(), c.keys);
    for (const int key : c.keys)
      EXPECT_EQ(platform::isKeyDown(key), 1);
    EXPECT_EQ(keysReadNow(), c.keys) << "held, not only pressed";
    pad.button(c.button, false);
    EXPECT_EQ(keysReadNow(), std::vector<int>{});
  }

  using A = SDL_GameControllerAxis;
  struct Stick {
    A axis;
    Sint16 value;
    std::vector<int> keys;
  } const sticks[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, {205}},
      {SDL_CONTROLLER_AXIS_LEFTX, 16384, {205}},
      {SDL_CONTROLLER_AXIS_LEFTX, 16000, {}}, // not yet half way
      {SDL_CONTROLLER_AXIS_LEFTX, -16384, {203}},
      {SDL_CONTROLLER_AXIS_LEFTX, -16000, {}},
      {SDL_CONTROLLER_AXIS_LEFTY, -32768, {200}},
      {SDL_CONTROLLER_AXIS_LEFTY, 20000, {208}},
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
  };
  for (const Stick &c : sticks) {
    SCOPED_TRACE(std::string(SDL_GameControllerGetStringForAxis(c.axis)) +
                 " at " + std::to_string(c.value));
    pad.axis(c.axis, c.value);
    EXPECT_EQ(keysReadNow(), c.keys);
    pad.axis(c.axis, 0);
    EXPECT_EQ(keysReadNow(), std::vector<int>{});
  }
}

TEST_F(platformWindow, GamepadTapsLatchAndUnpluggingLetsGo) {
  ASSERT_EQ(platform::startLibrary(), 0);
  // Plugged in while the game runs, pressed and let go between two ticks.
  keysReadNow();
  VirtualPad pad;
  ASSERT_TRUE(pad.plugged()) << SDL_GetError();
  keysReadNow();
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  SDL_JoystickUpdate();
  pad.button(SDL_CONTROLLER_BUTTON_B, false);
  EXPECT_EQ(keysReadNow(), std::vector<int>{16}) << "a tap counts for a tick";
  EXPECT_EQ(keysReadNow(), std::vector<int>{});

  // Unplugged while it holds Right and A: all of it is let go.
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_EQ(keysReadNow(), (std::vector<int>{17, 44, 205}));
  pad.unplug();
  EXPECT_EQ(keysReadNow(), std::vector<int>{});
  EXPECT_EQ(platform::isKeyDown(205), 0);

  // A second one plugged in plays as the first did.
  VirtualPad again;
  ASSERT_TRUE(again.plugged()) << SDL_GetError();
  keysReadNow();
  again.button(SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_EQ(keysReadNow(), std::vector<int>{1});
  again.button(SDL_CONTROLLER_BUTTON_BACK, false);
  EXPECT_EQ(keysReadNow(), std::vector<int>{});

  // A press after the tick's read waits for the next read: within a tick the
  // query answers as the read did, as a recording of the reads replays it.
  again.button(SDL_CONTROLLER_BUTTON_B, true);
  SDL_JoystickUpdate();
  ASSERT_EQ(platform::processMessages(), 0);
  EXPECT_EQ(platform::isKeyDown(16), 0);
  EXPECT_EQ(keysReadNow(), std::vector<int>{16});
  EXPECT_EQ(platform::isKeyDown(16), 1);
}

// --- touch controls ---------------------------------------------------------

using platform::detail::kTouchButtons;
using platform::detail::layOutTouch;
using platform::detail::TouchButton;
using platform::detail::TouchLayout;
using Room = TouchLayout::Room;

bool overlaps(const SDL_Rect &a, const SDL_Rect &b) {
  return SDL_HasIntersection(&a, &b) == SDL_TRUE;
}

bool inside(const SDL_Rect &inner, const SDL_Rect &outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Beside the picture where the screen's shape leaves room (bars of a wide
// screen, the strip under an upright one), thumb-sized, reach larger than
// what is drawn; over the picture's corners, clear of the menu, only where
// no room is left.
TEST(platformTouchLayout, ButtonsGoBesideThePictureWhereThereIsRoom) {
  struct Case {
    int width, height;
    double ppp;
    Room room;
    SDL_Rect picture;
  } const cases[] = {
      {1688, 780, 2.0, Room::Beside, {324, 0, 1040, 780}}, // phone sideways
      {780, 1688, 2.0, Room::Below, {0, 0, 780, 585}},     // phone upright
      {2532, 1170, 3.0, Room::Beside, {486, 0, 1560, 1170}},
      {1170, 2532, 3.0, Room::Below, {0, 0, 1170, 877}},
      {1200, 600, 1.0, Room::Beside, {200, 0, 800, 600}},
      {1024, 600, 1.0, Room::Beside, {112, 0, 800, 600}},
      {1920, 1080, 1.0, Room::Beside, {240, 0, 1440, 1080}},
      {600, 800, 1.0, Room::Below, {0, 0, 600, 450}},
      {800, 600, 1.0, Room::Over, {0, 0, 800, 600}},     // no room
      {1600, 1200, 2.0, Room::Over, {0, 0, 1600, 1200}}, // a 4:3 tablet
      {900, 600, 1.0, Room::Over, {50, 0, 800, 600}},    // bars too narrow
      {800, 700, 1.0, Room::Over, {0, 50, 800, 600}},    // strip too low
      {40, 30, 1.0, Room::Over, {0, 0, 40, 30}},
      {1, 1, 1.0, Room::Over, {0, 0, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 " at " + std::to_string(c.ppp));
    const TouchLayout l = layOutTouch(c.width, c.height, c.ppp);
    EXPECT_EQ(l.room, c.room);
    EXPECT_TRUE(l.picture.x == c.picture.x && l.picture.y == c.picture.y &&
                l.picture.w == c.picture.w && l.picture.h == c.picture.h)
        << l.picture.x << "," << l.picture.y << " " << l.picture.w << "x"
        << l.picture.h;
    if (c.width < 100)
      continue; // too small for anything but not failing
    const SDL_Rect screen{0, 0, c.width, c.height};
    for (int b = 0; b < kTouchButtons; ++b) {
      SCOPED_TRACE("button " + std::to_string(b));
      const SDL_Rect &drawn = l.drawn[static_cast<std::size_t>(b)];
      const SDL_Rect &reach = l.reach[static_cast<std::size_t>(b)];
      EXPECT_TRUE(inside(drawn, reach));
      EXPECT_GT(reach.w, drawn.w);
      EXPECT_TRUE(inside(reach, screen));
      if (c.room == Room::Over) {
        EXPECT_TRUE(inside(reach, l.picture));
        // The title's menu, from its cursor to its items' ends, stays free.
        const SDL_Rect menu{l.picture.x + 230 * l.picture.w / 800,
                            l.picture.y + 370 * l.picture.h / 600,
                            290 * l.picture.w / 800, 140 * l.picture.h / 600};
        EXPECT_FALSE(overlaps(reach, menu));
      } else {
        EXPECT_FALSE(overlaps(reach, l.picture));
        if (b != static_cast<int>(TouchButton::Back) &&
            b != static_cast<int>(TouchButton::Options)) {
          EXPECT_GE(drawn.w, 52 * c.ppp * 0.78 - 1) << "thumb-sized";
        }
      }
      for (int other = b + 1; other < kTouchButtons; ++other)
        EXPECT_FALSE(overlaps(reach, l.reach[static_cast<std::size_t>(other)]))
            << "and " << other;
    }
    // The walking pair on the left, food and net on the right.
    const auto x = [&l](TouchButton b) {
      return l.drawn[static_cast<std::size_t>(b)].x;
    };
    EXPECT_LT(x(TouchButton::Left), x(TouchButton::Right));
    EXPECT_LT(x(TouchButton::Right), x(TouchButton::Food));
    EXPECT_LT(x(TouchButton::Food), x(TouchButton::Net));
    // The gear and back in the top corners, above the thumbs' buttons.
    const SDL_Rect &gear =
        l.drawn[static_cast<std::size_t>(TouchButton::Options)];
    const SDL_Rect &back = l.drawn[static_cast<std::size_t>(TouchButton::Back)];
    EXPECT_LT(gear.x + gear.w, c.width / 2);
    EXPECT_GT(back.x, c.width / 2);
    EXPECT_EQ(gear.y, back.y);
    EXPECT_LE(gear.y + gear.h,
              l.drawn[static_cast<std::size_t>(TouchButton::Left)].y);
  }
}

// In the page the canvas has the shape the page shows it in only while the
// buttons need the bars, and never many more pixels than the picture's: the
// page scales it, so the buttons still land where the layout puts them.
TEST(platformTouchLayout, ThePagesCanvasLeavesTheButtonsTheirRoom) {
  struct Case {
    double width, height;
    bool touch;
    SDL_Point canvas;
    Room room;
  } const cases[] = {
      {844, 390, true, {1298, 600}, Room::Beside}, // phone sideways
      {390, 844, true, {800, 1731}, Room::Below},  // phone upright
      {1280, 720, true, {1067, 600}, Room::Beside},
      {1024, 768, true, {800, 600}, Room::Over}, // a 4:3 tablet
      {844, 390, false, {800, 600}, Room::Over},
      {0, 0, true, {800, 600}, Room::Over},        // not laid out yet
      {2000, 10, true, {3200, 600}, Room::Beside}, // a sliver: capped
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.touch ? " touch" : ""));
    const SDL_Point got =
        platform::detail::canvasForPage(c.width, c.height, c.touch);
    EXPECT_TRUE(got.x == c.canvas.x && got.y == c.canvas.y)
        << got.x << "x" << got.y;
    if (!c.touch || c.width < 1)
      continue;
    const TouchLayout l = layOutTouch(got.x, got.y, got.x / c.width);
    EXPECT_EQ(l.room, c.room);
  }
}

// The options screen's panel over the picture at its scale; under an
// upright picture, in the strip below the gear and back, larger, where it
// has the room.
TEST(platformTouchLayout, ThePanelGoesWhereItIsLargestAndClearOfTheCorners) {
  const SDL_Point panel{560, 520};
  struct Case {
    int width, height;
    double ppp;
    bool inStrip;
  } const cases[] = {
      {800, 1731, 2.05, true},  // a phone upright, in the page
      {780, 1688, 2.0, true},   // the same on a desktop touch screen
      {1298, 600, 1.54, false}, // sideways: the bars are too narrow
      {1200, 600, 1.0, false},  {800, 600, 1.0, false},
      {600, 800, 1.0, false}, // upright, but the strip is too low
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const TouchLayout l = layOutTouch(c.width, c.height, c.ppp);
    const SDL_Rect got =
        platform::detail::placePanel(l, panel, c.width, c.height);
    EXPECT_TRUE(inside(got, SDL_Rect{0, 0, c.width, c.height}));
    const double atPicture = l.picture.w / 800.0;
    if (c.inStrip) {
      EXPECT_FALSE(overlaps(got, l.picture));
      for (const TouchButton corner : {TouchButton::Options, TouchButton::Back})
        EXPECT_FALSE(overlaps(got, l.reach[static_cast<std::size_t>(corner)]));
      EXPECT_GT(got.w, panel.x * atPicture * 1.2) << "no larger";
    } else {
      EXPECT_NEAR(got.w, panel.x * atPicture, 1);
      EXPECT_NEAR(got.x + got.w / 2, l.picture.x + l.picture.w / 2, 1);
      EXPECT_NEAR(got.y + got.h / 2, l.picture.y + l.picture.h / 2, 1);
    }
  }
}

TEST(platformTouchLayout, ATapOnThePictureChoosesTheMenuItemUnderIt) {
  struct Case {
    platform::window::TitleMenu menu;
    int x, y, item;
  } const cases[] = {
      // On the game's items, by the cursor, at the ends, just beyond them.
      {kGameMenu, 400, 390, 0},
      {kGameMenu, 400, 440, 1},
      {kGameMenu, 400, 490, 2},
      {kGameMenu, 240, 390, 0},
      {kGameMenu, 530, 505, 2},
      {kGameMenu, 400, 362, 0},
      {kGameMenu, 400, 517, 2},
      // Elsewhere: Start.
      {kGameMenu, 400, 300, 0},
      {kGameMenu, 100, 440, 0},
      {kGameMenu, 700, 490, 0},
      {kGameMenu, 0, 0, 0},
      {kGameMenu, 799, 599, 0},
      // Another menu: its items, by its cursor, beyond its last, beside it.
      {kOtherMenu, 350, 160, 0},
      {kOtherMenu, 350, 350, 3},
      {kOtherMenu, 270, 295, 2},
      {kOtherMenu, 350, 375, 3},
      {kOtherMenu, 600, 330, 0},
      // Handed no menu, a tap anywhere is Start.
      {{}, 400, 490, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(platform::detail::menuItemAt(c.menu, c.x, c.y), c.item)
        << c.menu.items << " items: " << c.x << "," << c.y;
}

// The keys of a tap go up to the top of the menu handed down, however many
// items it has, and down to the item tapped.
TEST(platformTouchControls, ATapWalksTheMenuItWasHandedDown) {
  using platform::KeyDown;
  using platform::KeyUp;
  using platform::KeyZ;
  const TouchLayout layout = layOutTouch(800, 600, 1.0);
  struct Case {
    platform::window::TitleMenu menu;
    SDL_Point at;
    std::vector<int> keys; // one a tick, 0 for none
  } const cases[] = {
      // The game's Exit; the other menu's fourth item; no menu at all.
      {kGameMenu,
       {400, 490},
       {KeyUp, 0, KeyUp, 0, KeyDown, 0, KeyDown, 0, KeyZ}},
      {kOtherMenu,
       {350, 350},
       {KeyUp, 0, KeyUp, 0, KeyUp, 0, KeyDown, 0, KeyDown, 0, KeyDown, 0,
        KeyZ}},
      {{}, {400, 490}, {KeyZ}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.menu.items);
    platform::detail::TouchControls touch;
    platform::detail::KeyState keys;
    touch.setTitleMenu(c.menu);
    touch.show();
    SDL_TouchFingerEvent event{};
    event.type = SDL_FINGERDOWN;
    event.touchId = 3;
    event.fingerId = 1;
    event.x = (static_cast<float>(c.at.x) + 0.5f) / 800.0f;
    event.y = (static_cast<float>(c.at.y) + 0.5f) / 600.0f;
    touch.finger(event, layout, 800, 600, keys);
    for (const int key : c.keys) {
      platform::detail::KeyArray expected{};
      if (key != 0)
        expected[static_cast<std::size_t>(key)] = 1;
      EXPECT_EQ(touch.readTick(), expected) << key;
    }
    EXPECT_EQ(touch.readTick(), platform::detail::KeyArray{}) << "then none";
  }
}

// Fingers at places no window has, from a driver gone wrong, press nothing
// and tap nothing.
TEST(platformTouchControls, FingersOutsideTheWindowDoNothing) {
  platform::detail::TouchControls touch;
  platform::detail::KeyState keys;
  touch.show();
  const TouchLayout layout = layOutTouch(800, 600, 1.0);
  const float places[][2] = {{-1e30f, 0.9f},   {1e30f, 0.9f}, {NAN, 0.9f},
                             {INFINITY, 0.5f}, {0.5f, NAN},   {0.5f, -0.5f},
                             {1.5f, 0.5f},     {-0.01f, 0.9f}};
  for (const auto &place : places) {
    SCOPED_TRACE(std::to_string(place[0]) + "," + std::to_string(place[1]));
    SDL_TouchFingerEvent event{};
    event.touchId = 3;
    event.fingerId = 1;
    event.x = place[0];
    event.y = place[1];
    for (const Uint32 type : {SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP}) {
      event.type = type;
      touch.finger(event, layout, 800, 600, keys);
      EXPECT_EQ(touch.readTick(), platform::detail::KeyArray{});
    }
  }
  std::uint8_t read[platform::kKeyCount];
  keys.read(platform::detail::KeyArray{}, read);
  EXPECT_EQ(std::count(read, read + platform::kKeyCount, 1), 0)
      << "nothing latched";
}

// The gear asks for the options when a finger lands on it, and holds no
// key: not landing, not slid onto, not lifted.
TEST(platformTouchControls, TheGearAsksForTheOptionsAndHoldsNoKey) {
  platform::detail::TouchControls touch;
  platform::detail::KeyState keys;
  const TouchLayout layout = layOutTouch(1200, 600, 1.0);
  const auto at = [&layout](TouchButton b) {
    const SDL_Rect &r = layout.reach[static_cast<std::size_t>(b)];
    return SDL_FPoint{(static_cast<float>(r.x) + r.w / 2.0f) / 1200.0f,
                      (static_cast<float>(r.y) + r.h / 2.0f) / 600.0f};
  };
  const auto finger = [&](Uint32 type, SDL_FPoint where) {
    SDL_TouchFingerEvent event{};
    event.type = type;
    event.touchId = 3;
    event.fingerId = 1;
    event.x = where.x;
    event.y = where.y;
    return touch.finger(event, layout, 1200, 600, keys);
  };
  const SDL_FPoint gear = at(TouchButton::Options);
  EXPECT_FALSE(finger(SDL_FINGERDOWN, gear)) << "the first touch only shows";
  finger(SDL_FINGERUP, gear);
  EXPECT_TRUE(finger(SDL_FINGERDOWN, gear));
  EXPECT_EQ(touch.readTick(), platform::detail::KeyArray{});
  EXPECT_FALSE(finger(SDL_FINGERUP, gear));
  // Slid from the net onto the gear: the net let go of, nothing asked.
  EXPECT_FALSE(finger(SDL_FINGERDOWN, at(TouchButton::Net)));
  EXPECT_FALSE(finger(SDL_FINGERMOTION, gear));
  EXPECT_FALSE(touch.holds(TouchButton::Net));
  EXPECT_EQ(touch.readTick(), platform::detail::KeyArray{});
  std::uint8_t read[platform::kKeyCount];
  keys.read(platform::detail::KeyArray{}, read);
  EXPECT_EQ(std::count(read, read + platform::kKeyCount, 1), 1)
      << "the net's tap alone";
  EXPECT_EQ(read[platform::KeyQ], 1);
}

// The buttons in the test's 800 x 600 window, and fingers put there.
class platformWindowTouch : public platformWindow {
protected:
  const TouchLayout layout_ = layOutTouch(800, 600, 1.0);

  // The game's menu handed down, as the program's start does.
  void SetUp() override {
    platformWindow::SetUp();
    platform::window::Config config;
    config.titleMenu = kGameMenu;
    platform::window::configure(config);
  }
  void TearDown() override {
    platformWindow::TearDown();
    platform::window::configure({});
  }

  SDL_Point on(TouchButton b) const {
    const SDL_Rect &r = layout_.reach[static_cast<std::size_t>(b)];
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  static void finger(Uint32 type, SDL_FingerID id, SDL_Point at,
                     SDL_TouchID device = 3) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = id;
    event.tfinger.x = (static_cast<float>(at.x) + 0.5f) / 800.0f;
    event.tfinger.y = (static_cast<float>(at.y) + 0.5f) / 600.0f;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void down(SDL_FingerID id, SDL_Point at) { finger(SDL_FINGERDOWN, id, at); }
  void move(SDL_FingerID id, SDL_Point at) { finger(SDL_FINGERMOTION, id, at); }
  void up(SDL_FingerID id, SDL_Point at = {0, 0}) {
    finger(SDL_FINGERUP, id, at);
  }
  // The first touch only brings the buttons.
  void reveal() {
    down(99, {400, 300});
    up(99);
    EXPECT_EQ(keysReadNow(), std::vector<int>{}) << "the revealing touch";
  }
};

TEST_F(platformWindowTouch, FingersHoldTheKeysTheirButtonsStandFor) {
  ASSERT_EQ(platform::startLibrary(), 0);
  reveal();
  struct Case {
    TouchButton button;
    std::vector<int> keys;
  } const buttons[] = {
      {TouchButton::Left, {203}}, {TouchButton::Right, {205}},
      {TouchButton::Food, {17}},  {TouchButton::Net, {16}},
      {TouchButton::Back, {1}},
  };
  for (const Case &c : buttons) {
    SCOPED_TRACE(static_cast<int>(c.button));
    // The edge of the reach counts as well as the middle.
    const SDL_Rect &r = layout_.reach[static_cast<std::size_t>(c.button)];
    down(1, {r.x + 1, r.y + 1});
    EXPECT_EQ(keysReadNow(), c.keys);
    for (const int key : c.keys)
      EXPECT_EQ(platform::isKeyDown(key), 1);
    EXPECT_EQ(keysReadNow(), c.keys) << "held, not only pressed";
    up(1);
    EXPECT_EQ(keysReadNow(), std::vector<int>{});
    // A tap between two reads counts for one tick.
    down(2, on(c.button));
    up(2);
    EXPECT_EQ(keysReadNow(), c.keys);
    EXPECT_EQ(keysReadNow(), std::vector<int>{});
  }
  // The same keys as the keyboard's, in the one snapshot the game reads.
  push(SDL_KEYDOWN, 0, SDL_SCANCODE_W);
  EXPECT_EQ(keysReadNow(), std::vector<int>{17});
  push(SDL_KEYUP, 0, SDL_SCANCODE_W);
  EXPECT_EQ(keysReadNow(), std::vector<int>{});
}

TEST_F(platformWindowTouch, SeveralFingersAtOnceAndSliding) {
  ASSERT_EQ(platform::startLibrary(), 0);
  reveal();
  // Walking while food drops; the walk goes on when the food finger lifts.
  down(1, on(TouchButton::Right));
  EXPECT_EQ(keysReadNow(), std::vector<int>{205});
  down(2, on(TouchButton::Food));
  EXPECT_EQ(keysReadNow(), (std::vector<int>{17, 205}));
  up(2);
  EXPECT_EQ(keysReadNow(), std::vector<int>{205});
  // Sliding from one button to the next presses it and lets the first go;
  // sliding off onto the picture lets go and chooses nothing.
  move(1, on(TouchButton::Left));
  EXPECT_EQ(keysReadNow(), std::vector<int>{203});
  move(1, {400, 440});
  EXPECT_EQ(keysReadNow(), std::vector<int>{});
  EXPECT_EQ(keysReadNow(), std::vector<int>{});
  move(1, on(TouchButton::Right));
  EXPECT_EQ(keysReadNow(), std::vector<int>{205});
  up(1);
  EXPECT_EQ(keysReadNow(), std::vector<int>{});
  // The mouse, were SDL to report it as a finger, presses nothing.
  finger(SDL_FINGERDOWN, 5, on(TouchButton::Net), SDL_MOUSE_TOUCHID);
  EXPECT_EQ(keysReadNow(), std::vector<int>{});
}

TEST_F(platformWindowTouch, ATapOnThePictureIsTheMenusKeysOneATick) {
  ASSERT_EQ(platform::startLibrary(), 0);
  reveal();
  using V = std::vector<int>;
  struct Case {
    SDL_Point at;
    std::vector<V> ticks;
  } const cases[] = {
      {{400, 390}, {{200}, {}, {200}, {}, {44}, {}}}, // Start
      {{400, 490}, {{200}, {}, {200}, {}, {208}, {}, {208}, {}, {44}, {}}},
      {{400, 100}, {{200}, {}, {200}, {}, {44}, {}}}, // elsewhere: Start
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    down(1, c.at);
    for (std::size_t tick = 0; tick < c.ticks.size(); ++tick) {
      EXPECT_EQ(keysReadNow(), c.ticks[tick]) << "tick " << tick;
      // Lifting, or sliding onto a button, on the way changes nothing.
      if (tick == 1)
        move(1, on(TouchButton::Food));
      if (tick == 2)
        up(1);
    }
  }
  // A key takes the menu back at once.
  down(1, {400, 440});
  EXPECT_EQ(keysReadNow(), V{200});
  push(SDL_KEYDOWN, 0, SDL_SCANCODE_DOWN);
  EXPECT_EQ(keysReadNow(), V{208});
  push(SDL_KEYUP, 0, SDL_SCANCODE_DOWN);
  EXPECT_EQ(keysReadNow(), V{});
  EXPECT_EQ(keysReadNow(), V{});
}

// Many fingers, a lift that never comes, a turn or a loss of focus in the
// middle of a press, a key pressed while fingers are down: nothing stays
// held, and a finger still on the glass takes hold again as it moves.
TEST_F(platformWindowTouch, NoKeyStaysHeld) {
  ASSERT_EQ(platform::startLibrary(), 0);
  reveal();
  using V = std::vector<int>;
  // More fingers than are kept, everywhere at once, then all lifted.
  for (SDL_FingerID id = 0; id < 16; ++id)
    down(id, id % 2 == 0 ? on(static_cast<TouchButton>(id / 2 % 4))
                         : SDL_Point{static_cast<int>(id) * 50, 300});
  EXPECT_EQ(keysReadNow(), (V{16, 17, 200, 203, 205}));
  for (SDL_FingerID id = 0; id < 16; ++id)
    up(id);
  const V none{};
  for (int tick = 0; tick < 12; ++tick)
    keysReadNow();
  EXPECT_EQ(keysReadNow(), none);

  // Down twice without a lift between: the first was a tap, the second
  // stands.
  down(1, on(TouchButton::Left));
  down(1, on(TouchButton::Right));
  EXPECT_EQ(keysReadNow(), (V{203, 205}));
  EXPECT_EQ(keysReadNow(), V{205});
  up(1);
  EXPECT_EQ(keysReadNow(), none);

  struct Case {
    const char *what;
    Uint8 windowEvent;
  } const interruptions[] = {
      {"resized or turned", SDL_WINDOWEVENT_SIZE_CHANGED},
      {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED},
  };
  for (const Case &c : interruptions) {
    SCOPED_TRACE(c.what);
    down(1, on(TouchButton::Right));
    EXPECT_EQ(keysReadNow(), V{205});
    push(SDL_WINDOWEVENT, c.windowEvent);
    if (c.windowEvent == SDL_WINDOWEVENT_FOCUS_LOST)
      push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    if (c.windowEvent == SDL_WINDOWEVENT_MINIMIZED)
      push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(keysReadNow(), none);
    move(1, on(TouchButton::Food));
    EXPECT_EQ(keysReadNow(), V{17}) << "the finger takes hold again";
    up(1);
    EXPECT_EQ(keysReadNow(), none);
  }

  // A key hides the buttons and lets go of them; the next touch brings
  // them back and does nothing else.
  down(1, on(TouchButton::Left));
  EXPECT_EQ(keysReadNow(), V{203});
  push(SDL_KEYDOWN, 0, SDL_SCANCODE_X);
  push(SDL_KEYUP, 0, SDL_SCANCODE_X);
  EXPECT_EQ(keysReadNow(), V{45}) << "X, and no finger's key";
  move(1, on(TouchButton::Right));
  up(1);
  down(2, on(TouchButton::Net));
  EXPECT_EQ(keysReadNow(), none) << "the touch that brings them back";
  up(2);
  down(2, on(TouchButton::Net));
  EXPECT_EQ(keysReadNow(), V{16});
  up(2);
  EXPECT_EQ(keysReadNow(), none);
}

// Where no room is left the buttons show over the picture, faint: the
// picture still shows through them. Before the first touch there are none.
TEST_F(platformWindowTouch, ShowOverThePictureOnlyOnceTouched) {
  platform_test::writeSolidPng("white.png", 800, 600, 0xFFFFFFFFu);
  ASSERT_EQ(platform::startLibrary(), 0);
  const Handle white = platform::loadPicture("white.png");
  ASSERT_GT(white, 0);
  std::vector<std::uint32_t> window(kPixels);
  const auto draw = [&](SDL_Point at) {
    EXPECT_EQ(platform::processMessages(), 0);
    EXPECT_EQ(platform::clearBackBuffer(), 0);
    EXPECT_EQ(platform::drawPicture(0, 0, white, 0), 0);
    EXPECT_EQ(platform::present(), 0);
    EXPECT_EQ(platform::detail::readWindowPixels(window.data(), kPixels),
              kPixels);
    return window[static_cast<std::size_t>(at.y * 800 + at.x)];
  };
  const SDL_Point middle = on(TouchButton::Food);
  EXPECT_EQ(draw(middle), 0xFFFFFFu) << "no buttons before a touch";
  down(1, {400, 300});
  up(1);
  const std::uint32_t over = draw(middle);
  EXPECT_NE(over, 0xFFFFFFu) << "the food button over the picture";
  const auto channel = [over](int shift) { return (over >> shift) & 0xFF; };
  EXPECT_GT(channel(16) + channel(8) + channel(0), 3u * 110)
      << "faint: the white picture shows through";
}

} // namespace
