// The window's mixer where decoding waits until a sound is needed (the page,
// which has no threads): a sound played before its decoding is done starts
// once the tick's picture is out, and until then it counts as playing.
// SDL's dummy audio device; no display.
#include "platform/shared/worker.h"
#include "platform/window/sound_mixer.h"
#include "support/scratch_folder.h"
#include "test_files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// SDL's start-up asks D-Bus about the session where there is one (under
// xvfb-run, say) and leaves that library's buffer behind: its own, once a
// process. The game's programs say the same in their fonts' code, which
// this test does not link.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

namespace {

using platform::Handle;
using platform::PlayMode;
using platform::detail::MixerSound;
using platform::detail::Worker;

class platformMixer : public ::testing::Test {
protected:
  support::ScratchFolder folder_;
  // Never begun: nothing decodes until the mixer needs it, as in the page.
  Worker worker_;
  std::unique_ptr<MixerSound> mixer_;

  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(0), 0);
    platform_test::writeWav("tune.wav", 44100 * 3);
    platform_test::writeWav("blip.wav", 735);
  }
  void TearDown() override {
    mixer_.reset();
    SDL_Quit();
  }
  void open(bool startAfterPicture) {
    mixer_ = MixerSound::open(worker_, startAfterPicture);
    ASSERT_NE(mixer_, nullptr) << SDL_GetError();
  }
  // Whether channel plays, and the length of what it plays.
  static int playing(int channel) { return Mix_Playing(channel); }
  static Uint32 length(int channel) {
    const Mix_Chunk *chunk = Mix_GetChunk(channel);
    return chunk != nullptr ? chunk->alen : 0;
  }
};

TEST_F(platformMixer, APlayBeforeDecodingStartsAfterThePictureWhole) {
  open(true);
  const Handle tune = mixer_->load("tune.wav", 2); // channels 0, 1
  const Handle blip = mixer_->load("blip.wav", 1); // channel 2
  ASSERT_GT(tune, 0);
  ASSERT_GT(blip, 0);
  EXPECT_EQ(mixer_->play(tune, PlayMode::Loop, 1), 0);
  EXPECT_EQ(mixer_->play(blip, PlayMode::Background, 1), 0);
  // The rest of the tick sees them playing; nothing sounds yet.
  EXPECT_EQ(mixer_->isPlaying(tune), 1);
  EXPECT_EQ(mixer_->isPlaying(blip), 1);
  for (int channel = 0; channel < 3; ++channel)
    EXPECT_EQ(playing(channel), 0) << channel;
  mixer_->startWaiting();
  EXPECT_EQ(playing(0), 1);
  EXPECT_EQ(length(0), 44100u * 3 * 4);
  EXPECT_EQ(playing(1), 0);
  EXPECT_EQ(playing(2), 1);
  EXPECT_EQ(length(2), 735u * 4);
  // Decoded now: the next play starts at once, on the next copy.
  EXPECT_EQ(mixer_->play(tune, PlayMode::Loop, 1), 0);
  EXPECT_EQ(playing(1), 1);
}

TEST_F(platformMixer, WaitingStartsFollowThePlaysOfTheirTick) {
  struct Case {
    const char *what;
    int secondFromStart; // -1: no second play
    bool stopped;
    int copiesPlaying;
  };
  const Case cases[] = {
      {"one play", -1, false, 1},
      {"played again from the start: two copies", 1, false, 2},
      {"played again while it waits, not from the start", 0, false, 1},
      {"stopped in the same tick", -1, true, 0},
      {"stopped after two plays", 1, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    mixer_.reset();
    open(true);
    const Handle tune = mixer_->load("tune.wav", 3);
    ASSERT_GT(tune, 0);
    EXPECT_EQ(mixer_->play(tune, PlayMode::Loop, 1), 0);
    if (c.secondFromStart >= 0) {
      EXPECT_EQ(mixer_->play(tune, PlayMode::Loop, c.secondFromStart), 0);
    }
    if (c.stopped) {
      EXPECT_EQ(mixer_->stop(tune), 0);
      EXPECT_EQ(mixer_->isPlaying(tune), 0);
    }
    mixer_->startWaiting();
    EXPECT_EQ(playing(0) + playing(1) + playing(2), c.copiesPlaying);
    EXPECT_EQ(mixer_->isPlaying(tune), c.copiesPlaying > 0 ? 1 : 0);
    // Nothing is kept for the next picture.
    mixer_->stop(tune);
    mixer_->startWaiting();
    EXPECT_EQ(mixer_->isPlaying(tune), 0);
  }
}

TEST_F(platformMixer, WithoutWaitingAPlayDecodesAndStartsAtOnce) {
  open(false);
  const Handle tune = mixer_->load("tune.wav", 1);
  ASSERT_GT(tune, 0);
  EXPECT_EQ(mixer_->play(tune, PlayMode::Loop, 1), 0);
  EXPECT_EQ(playing(0), 1);
  EXPECT_EQ(length(0), 44100u * 3 * 4);
}

} // namespace
