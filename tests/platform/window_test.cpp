// The window backend on a real (virtual) display: what the window shows, the
// keyboard latch, closing, focus, the single-instance lock and sound.
#include "platform/platform.h"
#include "platform/window_probe.h"
#include "test_files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// On a bare X server (no window manager) a newly shown window takes the
// keyboard focus and nobody hands it back; the window that lost it then
// waits for its focus, as the game must. Window tests that CTest runs side
// by side therefore take turns, one window at a time.
class TakeTurns {
public:
  TakeTurns()
      : fd_(::open(SEAHAUL_BINARY_DIR "/platform-window-tests.turn",
                   O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0)
      ::flock(fd_, LOCK_EX);
  }
  TakeTurns(const TakeTurns &) = delete;
  TakeTurns &operator=(const TakeTurns &) = delete;
  ~TakeTurns() {
    if (fd_ >= 0)
      ::close(fd_);
  }

private:
  int fd_;
};

class platformWindow : public ::testing::Test {
protected:
  TakeTurns turn_;
  platform_test::OwnFolder folder_;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "needs a display (run under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { platform::endLibrary(); }

  static void push(Uint32 type, Uint8 windowEvent = 0,
                   SDL_Scancode key = SDL_SCANCODE_UNKNOWN) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_WINDOWEVENT)
      event.window.event = windowEvent;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP)
      event.key.keysym.scancode = key;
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
  std::uint8_t keys[256];
  ASSERT_EQ(platform::present(), 0);
  ASSERT_EQ(platform::processMessages(), 0);
  platform::readKeyboard(keys);
  EXPECT_EQ(keys[kKeyG], 1);
  EXPECT_EQ(platform::isKeyDown(kKeyG), 1) << "the query agrees with the read";
  EXPECT_EQ(std::count(keys, keys + 256, 1), 1);

  ASSERT_EQ(platform::present(), 0);
  ASSERT_EQ(platform::processMessages(), 0);
  platform::readKeyboard(keys);
  EXPECT_EQ(keys[kKeyG], 0);
  EXPECT_EQ(platform::isKeyDown(kKeyG), 0);

  platform::endLibrary();
  EXPECT_EQ(platform::isKeyDown(kKeyG), 0);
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
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::startLibrary(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(platform::present(), 0);
    EXPECT_NE(platform::processMessages(), 0);
    EXPECT_EQ(platform::loadPicture("sprite.png"), kNoHandle);
  }
  ASSERT_EQ(platform::startLibrary(), 0);
  EXPECT_FALSE(ForeignLock().take()) << "the running game holds the lock";
  platform::endLibrary();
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
  platform::playSound(first, platform::PlayLoop, 1);
  platform::playSound(first, platform::PlayLoop, 1);
  platform::playSound(second, platform::PlayLoop, 1);
  const int expected[] = {1, 1, 0, 1, 0}; // channels 0-2 first, 3-4 second
  for (int channel = 0; channel < 5; ++channel)
    EXPECT_EQ(Mix_Playing(channel), expected[channel]) << channel;
  EXPECT_EQ(platform::isSoundPlaying(first), 1);
  EXPECT_EQ(platform::stopSound(first), 0);
  EXPECT_EQ(platform::isSoundPlaying(first), 0);
  EXPECT_EQ(platform::isSoundPlaying(second), 1);
  EXPECT_EQ(platform::isSoundPlaying(second + 1), -1);
}

TEST_F(platformWindow, WithoutAnAudioDeviceTheGameRunsSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform_test::writeWav("short.wav", 735);
  testing::internal::CaptureStderr();
  ASSERT_EQ(platform::startLibrary(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(platform::loadSound("short.wav", 3), kNoHandle);
  EXPECT_EQ(platform::playSound(1, platform::PlayBackground, 1), -1);
  EXPECT_EQ(platform::clearBackBuffer(), 0);
  EXPECT_EQ(platform::present(), 0);
}

} // namespace
