// The window's own way of making sound: each voice of the shared rules
// (sounds_test.cpp) is one SDL_mixer channel, and a sound started late plays
// from where it would be by then. SDL's dummy audio device; no display.
#include "platform/shared/worker.h"
#include "platform/window/sound_mixer.h"
#include "support/scratch_folder.h"
#include "test_files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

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
using platform::detail::ChunkPtr;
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
  void open(bool decodeAfterPicture) {
    mixer_ = MixerSound::open(worker_, decodeAfterPicture);
    ASSERT_NE(mixer_, nullptr) << SDL_GetError();
  }
  // Whether channel plays, and the length of what it plays.
  static int playing(int channel) { return Mix_Playing(channel); }
  static Uint32 length(int channel) {
    const Mix_Chunk *chunk = Mix_GetChunk(channel);
    return chunk != nullptr ? chunk->alen : 0;
  }
};

TEST_F(platformMixer, APlayBeforeDecodingStartsAfterThePictureInTime) {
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
  mixer_->presented();
  // The loop starts a picture in, still as long as the tune; the blip
  // lasted one picture and is over.
  EXPECT_EQ(playing(0), 1);
  EXPECT_EQ(length(0), 44100u * 3 * 4);
  EXPECT_EQ(playing(1), 0);
  EXPECT_EQ(playing(2), 0);
  EXPECT_EQ(mixer_->isPlaying(blip), 0);
  // Decoded now: the next play starts at once, on the next copy.
  EXPECT_EQ(mixer_->play(tune, PlayMode::Loop, 1), 0);
  EXPECT_EQ(playing(1), 1);
  EXPECT_EQ(mixer_->play(blip, PlayMode::Background, 1), 0);
  EXPECT_EQ(playing(2), 1);
  EXPECT_EQ(length(2), 735u * 4);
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
    mixer_->presented();
    EXPECT_EQ(playing(0) + playing(1) + playing(2), c.copiesPlaying);
    EXPECT_EQ(mixer_->isPlaying(tune), c.copiesPlaying > 0 ? 1 : 0);
    // Nothing is kept for the next picture.
    mixer_->stop(tune);
    mixer_->presented();
    EXPECT_EQ(mixer_->isPlaying(tune), 0);
  }
}

// Where a worker decodes beside the game, a play never waits for it: the
// sound counts as playing and starts at a later picture.
TEST_F(platformMixer, WithAWorkerAPlayNeverWaitsForItsDecoding) {
  open(false);
  const Handle tune = mixer_->load("tune.wav", 1);
  ASSERT_GT(tune, 0);
  EXPECT_EQ(mixer_->play(tune, PlayMode::Loop, 1), 0);
  EXPECT_EQ(playing(0), 0);
  EXPECT_EQ(mixer_->isPlaying(tune), 1);
  mixer_->presented();
  EXPECT_EQ(playing(0), 0) << "the worker has not begun";
  worker_.begin();
  for (int i = 0; i < 60000 && playing(0) == 0; ++i) {
    SDL_Delay(1);
    mixer_->presented();
  }
  EXPECT_EQ(playing(0), 1);
  EXPECT_EQ(length(0), 44100u * 3 * 4);
}

// A voice started late plays the sound's rest; a loop plays a copy turned
// round to begin there, so that every round after it is the whole sound.
TEST_F(platformMixer, AVoiceStartedLatePlaysOnFromThere) {
  open(false);
  ASSERT_TRUE(mixer_->addVoices(1));
  std::vector<Uint8> samples(4000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<Uint8>(i * 7);
  const ChunkPtr sound(
      Mix_QuickLoad_RAW(samples.data(), static_cast<Uint32>(samples.size())));
  ASSERT_NE(sound, nullptr);
  const struct {
    const char *what;
    bool loop;
    long long from;
  } cases[] = {{"from its start", false, 0},
               {"once", false, 1000},
               {"a loop", true, 1000}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    mixer_->startVoice(0, *sound, c.from, c.loop);
    ASSERT_EQ(playing(0), 1);
    const Mix_Chunk *chunk = Mix_GetChunk(0);
    ASSERT_NE(chunk, nullptr);
    std::vector<Uint8> expected(samples.begin() + c.from, samples.end());
    if (c.loop)
      expected.insert(expected.end(), samples.begin(),
                      samples.begin() + c.from);
    EXPECT_EQ(std::vector<Uint8>(chunk->abuf, chunk->abuf + chunk->alen),
              expected);
  }
  mixer_->stopVoice(0);
  EXPECT_EQ(playing(0), 0);
}

} // namespace
