// The player's own keys in a real (virtual) window: mute, the volume, the
// pause and the keys they chose for the game's actions, and that the window
// keeps them in the settings file for the next start. None of them is a
// game key: what the game reads stays the game's keys.
#include "platform/api/key_codes.h"
#include "platform/api/platform.h"
#include "platform/os/settings_file.h"
#include "platform/window/options_screen.h"
#include "platform/window/player_settings.h"
#include "platform/window/touch_controls.h"
#include "platform/window/window_config.h"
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
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// As the program start hands them down.
constexpr platform::window::LanguageName kLanguages[] = {{"ja", "Japanese"},
                                                         {"en", "English"}};

using platform::detail::Action;

using platform_test::TakeTurns;

class platformPlayerKeys : public ::testing::Test {
protected:
  TakeTurns turn_;
  support::ScratchFolder folder_;
  platform::SettingsFile file_;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "needs a display (run under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_test::writeWav("tune.wav", 44100);
  }
  void TearDown() override {
    platform::endLibrary();
    platform::window::configure({});
  }

  // Starts the window as the program does: the file read, its settings
  // handed over. Channel 0 loops as music, channel 1 plays an effect.
  void start() {
    std::string why;
    file_.load("settings.ini", why);
    platform::window::Config config;
    config.player =
        platform::window::readPlayerSettings(file_, stderr, kLanguages);
    config.languages = kLanguages;
    config.settingsFile = &file_;
    platform::window::configure(config);
    ASSERT_EQ(platform::startLibrary(), 0);
    const platform::Handle music = platform::loadSound("tune.wav", 1);
    const platform::Handle effect = platform::loadSound("tune.wav", 1);
    ASSERT_GT(music, 0);
    ASSERT_GT(effect, 0);
    platform::playSound(music, platform::PlayMode::Loop, 1);
    platform::playSound(effect, platform::PlayMode::Background, 1);
    ASSERT_TRUE(platform_test::presentUntilPlaying({0, 1}));
  }

  static void press(SDL_Scancode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
      push(type, key);
  }
  static void push(Uint32 type, SDL_Scancode key) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  // One tick's reading of the keys.
  static std::array<std::uint8_t, platform::kKeyCount> tick() {
    std::array<std::uint8_t, platform::kKeyCount> keys{};
    EXPECT_EQ(platform::processMessages(), 0);
    platform::readKeyboard(keys.data());
    return keys;
  }

  static int
  keysDown(const std::array<std::uint8_t, platform::kKeyCount> &keys) {
    return static_cast<int>(std::count(keys.begin(), keys.end(), 1));
  }

  // The mixer's own volume, 0..128, of the music's and the effect's channel.
  static std::pair<int, int> volumes() {
    return {Mix_Volume(0, -1), Mix_Volume(1, -1)};
  }
};

TEST_F(platformPlayerKeys, MuteAndVolumeKeysSetTheMixerAndNoGameKey) {
  platform_test::writeBytes("settings.ini",
                            "[sound]\nmusic = 50\neffects = 100\n");
  start();
  EXPECT_EQ(volumes(), std::make_pair(64, 128));
  const struct {
    SDL_Scancode key;
    int music, effects; // 0..128 as the mixer has them
  } steps[] = {
      {SDL_SCANCODE_M, 0, 0},
      {SDL_SCANCODE_M, 64, 128},
      {SDL_SCANCODE_MINUS, 51, 115},
      {SDL_SCANCODE_KP_MINUS, 38, 102},
      {SDL_SCANCODE_M, 0, 0},
      // A volume key sounds again, at its new volume.
      {SDL_SCANCODE_EQUALS, 51, 115},
      {SDL_SCANCODE_KP_PLUS, 64, 128},
      {SDL_SCANCODE_KP_PLUS, 76, 128},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(SDL_GetScancodeName(step.key));
    press(step.key);
    EXPECT_EQ(keysDown(tick()), 0) << "the player's key reached the game";
    EXPECT_EQ(volumes(), std::make_pair(step.music, step.effects));
  }
  // Kept, and a new start takes them up.
  platform::endLibrary();
  const std::string kept = platform_test::readBytes("settings.ini");
  EXPECT_NE(kept.find("music = 60\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("effects = 100\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("mute = false\n"), std::string::npos) << kept;
  start();
  EXPECT_EQ(volumes(), std::make_pair(76, 128));
  press(SDL_SCANCODE_M);
  tick();
  platform::endLibrary();
  start();
  EXPECT_EQ(volumes(), std::make_pair(0, 0)) << "muted across a restart";
}

// Held down over several ticks, a key of the player's is still no game key.
TEST_F(platformPlayerKeys, APlayersKeyHeldDownReachesNoTick) {
  start();
  for (const SDL_Scancode key : {SDL_SCANCODE_M, SDL_SCANCODE_KP_MINUS}) {
    SCOPED_TRACE(SDL_GetScancodeName(key));
    push(SDL_KEYDOWN, key);
    for (int held = 0; held < 3; ++held)
      EXPECT_EQ(keysDown(tick()), 0) << "the player's key reached the game";
    push(SDL_KEYUP, key);
    EXPECT_EQ(keysDown(tick()), 0);
  }
}

// Pause/Break and the gamepad's Guide button hold the game as a lost focus
// does: processMessages returns only once the player resumes, and keys
// pressed meanwhile never reach the game.
TEST_F(platformPlayerKeys, PauseHoldsTheTicksUntilResumed) {
  start();
  for (const bool fromPad : {false, true}) {
    SCOPED_TRACE(fromPad ? "Guide" : "Pause");
    std::atomic<bool> resumed{false};
    const auto pause = [fromPad] {
      SDL_Event event{};
      if (fromPad) {
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;
        SDL_PushEvent(&event);
      } else {
        press(SDL_SCANCODE_PAUSE);
      }
    };
    pause();
    std::thread player([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      press(SDL_SCANCODE_G); // while paused: not the game's
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      resumed = true;
      pause();
    });
    const auto keys = tick();
    EXPECT_TRUE(resumed) << "a tick ran while paused";
    player.join();
    EXPECT_EQ(keys[platform::KeyG], 0);
    EXPECT_EQ(keysDown(tick()), 0);
  }
}

TEST_F(platformPlayerKeys, ARemappedKeyStandsForItsGameKeyAndTheOldOneForNone) {
  platform_test::writeBytes("settings.ini", "[keys]\nnet = A\nfood = Q\n");
  start();
  const struct {
    SDL_Scancode key;
    int gameKey; // 0: none
  } cases[] = {
      {SDL_SCANCODE_A, platform::KeyQ}, // the net
      {SDL_SCANCODE_Q, platform::KeyW}, // the food
      {SDL_SCANCODE_W, 0},              // the food's old key
      {SDL_SCANCODE_Z, platform::KeyZ}, // not moved
      {SDL_SCANCODE_P, platform::KeyP}, // not movable
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    press(c.key);
    const auto keys = tick();
    EXPECT_EQ(keysDown(keys), c.gameKey != 0 ? 1 : 0);
    if (c.gameKey != 0) {
      EXPECT_EQ(keys[static_cast<std::size_t>(c.gameKey)], 1);
    }
  }
}

// The options screen (F1) over the running window: it holds the game like
// the pause, and its keys are its own, never the game's.
class platformOptionsScreen : public platformPlayerKeys {
protected:
  static void pressAll(std::initializer_list<SDL_Scancode> keys) {
    for (const SDL_Scancode key : keys)
      press(key);
  }
  // Down to the row of the net's key: past the settings' rows (music,
  // effects, mute, language), then left, right and food.
  static inline const int kDownToNet =
      platform::detail::OptionsScreen::rowOf(Action::Net);
};

TEST_F(platformOptionsScreen, F1HoldsTheTicksUntilClosed) {
  start();
  for (const SDL_Scancode closer : {SDL_SCANCODE_F1, SDL_SCANCODE_ESCAPE}) {
    SCOPED_TRACE(SDL_GetScancodeName(closer));
    std::atomic<bool> closed{false};
    press(SDL_SCANCODE_F1);
    std::thread player([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      pressAll({SDL_SCANCODE_Z, SDL_SCANCODE_LEFT, SDL_SCANCODE_G});
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      closed = true;
      press(closer);
    });
    const auto keys = tick();
    EXPECT_TRUE(closed) << "a tick ran while the options showed";
    player.join();
    EXPECT_EQ(keysDown(keys), 0) << "a key of the options reached the game";
    EXPECT_EQ(keysDown(tick()), 0);
  }
}

TEST_F(platformOptionsScreen, ArrowsAndZChangeTheVolumesAndTheyAreKept) {
  platform_test::writeBytes("settings.ini",
                            "[sound]\nmusic = 50\neffects = 100\n");
  start();
  // Music up by ten; effects round from full to silent; mute on and off.
  pressAll({SDL_SCANCODE_F1, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN,
            SDL_SCANCODE_Z, SDL_SCANCODE_DOWN, SDL_SCANCODE_Z, SDL_SCANCODE_Z,
            SDL_SCANCODE_ESCAPE});
  EXPECT_EQ(keysDown(tick()), 0);
  EXPECT_EQ(volumes(), std::make_pair(76, 0));
  const std::string kept = platform_test::readBytes("settings.ini");
  EXPECT_NE(kept.find("music = 60\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("effects = 0\n"), std::string::npos) << kept;
}

// A gamepad works the screen as the arrows, Z and Escape do, and its
// buttons reach the game no more than the keys.
TEST_F(platformOptionsScreen, TheGamepadWorksItToo) {
  start();
  press(SDL_SCANCODE_F1);
  for (const Uint8 button :
       {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_B}) {
    for (const Uint32 type :
         {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.cbutton.button = button;
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
  }
  EXPECT_EQ(keysDown(tick()), 0);
  // The music was at full already; then mute on.
  EXPECT_EQ(volumes(), std::make_pair(0, 0));
  EXPECT_NE(platform_test::readBytes("settings.ini").find("mute = true\n"),
            std::string::npos);
}

TEST_F(platformOptionsScreen, ANewNetKeyThrowsTheNetAndTheOldOneNothing) {
  start();
  press(SDL_SCANCODE_F1);
  for (int i = 0; i < kDownToNet; ++i)
    press(SDL_SCANCODE_DOWN);
  pressAll({SDL_SCANCODE_Z, SDL_SCANCODE_A, SDL_SCANCODE_ESCAPE});
  EXPECT_EQ(keysDown(tick()), 0) << "the new key reached the game";
  press(SDL_SCANCODE_A);
  auto keys = tick();
  EXPECT_EQ(keysDown(keys), 1);
  EXPECT_EQ(keys[platform::KeyQ], 1);
  press(SDL_SCANCODE_Q);
  EXPECT_EQ(keysDown(tick()), 0);
  platform::endLibrary();
  const std::string kept = platform_test::readBytes("settings.ini");
  EXPECT_NE(kept.find("net = A\n"), std::string::npos) << kept;
}

// Keys held down while the screen shows stand, once it closed, for what
// they stand for then: the net's old key for nothing, a key of the game's
// pressed on the screen for its game key, the player's own key for none.
TEST_F(platformOptionsScreen, KeysHeldAcrossItStandForTheirKeysOnceClosed) {
  start();
  push(SDL_KEYDOWN, SDL_SCANCODE_Q);
  EXPECT_EQ(tick()[platform::KeyQ], 1);
  press(SDL_SCANCODE_F1);
  for (int i = 0; i < kDownToNet; ++i)
    press(SDL_SCANCODE_DOWN);
  pressAll({SDL_SCANCODE_Z, SDL_SCANCODE_A});
  push(SDL_KEYDOWN, SDL_SCANCODE_W);
  push(SDL_KEYDOWN, SDL_SCANCODE_M);
  press(SDL_SCANCODE_ESCAPE);
  auto keys = tick();
  EXPECT_EQ(keysDown(keys), 1);
  EXPECT_EQ(keys[platform::KeyW], 1);
  for (const SDL_Scancode key :
       {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_M})
    push(SDL_KEYUP, key);
  EXPECT_EQ(keysDown(tick()), 0) << "a key stayed down";
  push(SDL_KEYDOWN, SDL_SCANCODE_A);
  keys = tick();
  EXPECT_EQ(keysDown(keys), 1);
  EXPECT_EQ(keys[platform::KeyQ], 1);
  push(SDL_KEYUP, SDL_SCANCODE_A);
}

// A player with no keyboard: the gear among the touch controls opens the
// screen, a tap or a click on a row chooses it, and the gear or back closes
// it. No tap there becomes a key of the game, and a touch SDL also reports
// as the mouse counts once.
TEST_F(platformOptionsScreen, TouchAndTheMouseWorkItToo) {
  platform_test::writeBytes("settings.ini",
                            "[sound]\nmusic = 50\neffects = 70\n");
  start();
  // The test's window is 800 x 600: the buttons over the picture's corners,
  // the panel in its middle.
  const platform::detail::TouchLayout layout =
      platform::detail::layOutTouch(800, 600, 1.0);
  const auto button = [&layout](platform::detail::TouchButton b) {
    const SDL_Rect &r = layout.reach[static_cast<std::size_t>(b)];
    return SDL_Point{r.x + r.w / 2, r.y + r.h / 2};
  };
  using Screen = platform::detail::OptionsScreen;
  const auto row = [](int r) {
    return SDL_Point{400, (600 - Screen::size(true).y) / 2 +
                              Screen::rowMiddle(r, true)};
  };
  const auto tap = [](SDL_Point at) {
    for (const Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
      SDL_Event event{};
      event.type = type;
      event.tfinger.touchId = 3;
      event.tfinger.fingerId = 1;
      event.tfinger.x = (static_cast<float>(at.x) + 0.5f) / 800.0f;
      event.tfinger.y = (static_cast<float>(at.y) + 0.5f) / 600.0f;
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
  };
  const auto click = [](SDL_Point at, Uint32 mouse) {
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.which = mouse;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = at.x;
      event.button.y = at.y;
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
  };
  using platform::detail::TouchButton;
  tap({400, 300}); // brings the buttons
  tap(button(TouchButton::Options));
  tap(row(0));                      // music up by ten
  click(row(1), 0);                 // effects up by ten
  click(row(2), SDL_TOUCH_MOUSEID); // a touch as the mouse: not again
  tap(row(kDownToNet));             // the net's key awaited...
  tap(row(0));                      // ...and kept: no key to press here
  tap(button(TouchButton::Back));
  EXPECT_EQ(keysDown(tick()), 0);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(keysDown(tick()), 0) << "a tap became the menu's keys";
  EXPECT_EQ(volumes(), std::make_pair(76, 102));
  // The gear closes it as it opens it.
  tap(button(TouchButton::Options));
  tap(row(2)); // mute
  tap(button(TouchButton::Options));
  EXPECT_EQ(keysDown(tick()), 0);
  EXPECT_EQ(volumes(), std::make_pair(0, 0));
  platform::endLibrary();
  const std::string kept = platform_test::readBytes("settings.ini");
  EXPECT_NE(kept.find("music = 60\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("effects = 80\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("mute = true\n"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("net ="), std::string::npos) << kept;
}

// The screen itself: a key another action has, or one kept for the
// player, is refused in a plain line and nothing changes.
TEST_F(platformOptionsScreen, ATakenOrReservedKeyIsRefusedWithALine) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const struct {
    SDL_Scancode key;
    const char *line; // part of it
  } cases[] = {
      {SDL_SCANCODE_W, "W is already another action's key"},
      {SDL_SCANCODE_M, "M is kept for the player's own keys"},
      {SDL_SCANCODE_ESCAPE, "Escape is kept for the player's own keys"},
      {SDL_SCANCODE_P, "P is kept"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    platform::window::PlayerSettings settings;
    platform::detail::OptionsScreen screen;
    screen.open(kLanguages);
    for (int i = 0; i < kDownToNet; ++i)
      screen.key(SDL_SCANCODE_DOWN, settings);
    screen.key(SDL_SCANCODE_Z, settings);
    EXPECT_EQ(screen.key(c.key, settings),
              platform::detail::OptionsScreen::Change::None);
    EXPECT_NE(screen.message().find(c.line), std::string::npos)
        << screen.message();
    EXPECT_EQ(settings.keys.boundTo(Action::Net), SDL_SCANCODE_Q);
    EXPECT_TRUE(screen.isOpen());
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
