// The sound rules both backends share (shared/sounds.h), seen from the side
// the window hears: which voice each play starts or cuts off, and where a
// sound played before its decoding was done starts. The simulator's side of
// the same rules, whether a sound counts as playing on the clock of
// presentations, is sound_test.cpp. SDL's dummy audio device; no display.
#include "platform/shared/audio_device.h"
#include "platform/shared/sounds.h"
#include "platform/shared/worker.h"
#include "support/scratch_folder.h"
#include "test_files.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// SDL's start-up asks D-Bus about the session where there is one (under
// xvfb-run, say) and leaves that library's buffer behind, as in
// sound_mixer_test.cpp.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

namespace {

using platform::Handle;
using platform::PlayMode;
using platform::detail::AudioDevice;
using platform::detail::SoundOutput;
using platform::detail::Sounds;
using platform::detail::Worker;

// The dummy device's format: 16-bit stereo, 735 sample frames of 4 bytes a
// presentation.
constexpr long long kPresentationBytes = 735 * 4;

// What the rules asked of the output, in order.
struct Heard {
  enum Kind { Start, Stop } kind;
  int voice;
  long long from = 0;
  bool loop = false;
  bool operator==(const Heard &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Heard &h) {
  return out << (h.kind == Heard::Start ? "start " : "stop ") << h.voice
             << " from " << h.from << (h.loop ? " looping" : "");
}

class Recording final : public SoundOutput {
public:
  int voices = 0;
  std::vector<Heard> heard;

  bool addVoices(int count) override {
    voices = count;
    return true;
  }
  void startVoice(int voice, Mix_Chunk &, long long from, bool loop) override {
    heard.push_back({Heard::Start, voice, from, loop});
  }
  void stopVoice(int voice) override { heard.push_back({Heard::Stop, voice}); }
  // What was heard since the last call.
  std::vector<Heard> take() { return std::exchange(heard, {}); }
};

class platformSounds : public ::testing::Test {
protected:
  support::ScratchFolder folder_;
  std::unique_ptr<AudioDevice> device_;
  Recording output_;

  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(0), 0);
    device_ = AudioDevice::open();
    ASSERT_NE(device_, nullptr) << SDL_GetError();
    platform_test::writeWav("tune.wav", 44100 * 3); // 180 presentations
    platform_test::writeWav("blip.wav", 735 * 30);  // 30 presentations
  }
  void TearDown() override {
    device_.reset();
    SDL_Quit();
  }
};

TEST_F(platformSounds, PlaysTakeTheCopiesOfTheirSoundInTurn) {
  Sounds sounds(&output_);
  const Handle a = sounds.load("blip.wav", 2, nullptr); // voices 0, 1
  const Handle b = sounds.load("tune.wav", 3, nullptr); // voices 2, 3, 4
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(output_.voices, 5);
  using H = Heard;
  struct Step {
    const char *what;
    Handle sound;
    int fromStart; // -1: a stop
    PlayMode mode;
    std::vector<Heard> heard;
  };
  const Step steps[] = {
      {"a loop on the first copy",
       b,
       1,
       PlayMode::Loop,
       {{H::Start, 2, 0, true}}},
      {"the next copy", b, 1, PlayMode::Background, {{H::Start, 3}}},
      {"the last copy", b, 1, PlayMode::Background, {{H::Start, 4}}},
      {"round again: the loop is cut off",
       b,
       1,
       PlayMode::Background,
       {{H::Start, 2}}},
      {"another sound, its own copies",
       a,
       1,
       PlayMode::Background,
       {{H::Start, 0}}},
      {"not from the start while it plays: nothing",
       b,
       0,
       PlayMode::Background,
       {}},
      {"a stop silences every copy",
       b,
       -1,
       PlayMode::Background,
       {{H::Stop, 2}, {H::Stop, 3}, {H::Stop, 4}}},
      {"stopped, so it starts; the turn goes on",
       b,
       0,
       PlayMode::Background,
       {{H::Start, 3}}},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    if (step.fromStart < 0)
      EXPECT_EQ(sounds.stop(step.sound), 0);
    else
      EXPECT_EQ(sounds.play(step.sound, step.mode, step.fromStart), 0);
    EXPECT_EQ(output_.take(), step.heard);
  }
}

// A sound played before its decoding is done: it counts as playing, nothing
// sounds, and it starts once decoded where it would be by then. Here nothing
// decodes beside the test, so the sounds decode at the last picture, as in
// the page.
TEST_F(platformSounds, APlayBeforeDecodingStartsWhereItWouldBe) {
  struct Case {
    const char *what;
    const char *file;
    PlayMode mode;
    int presents; // the one that decodes it last
    bool stopped;
    long long from; // -1: never starts
    int playingAfter;
  };
  const Case cases[] = {
      {"the picture of its tick", "tune.wav", PlayMode::Loop, 1, false,
       kPresentationBytes, 1},
      {"a loop goes round", "tune.wav", PlayMode::Loop, 200, false,
       20 * kPresentationBytes, 1},
      {"a sound played once, late", "blip.wav", PlayMode::Background, 10, false,
       10 * kPresentationBytes, 1},
      {"over by then: never starts", "blip.wav", PlayMode::Background, 30,
       false, -1, 0},
      {"stopped while it waits", "tune.wav", PlayMode::Loop, 1, true, -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Worker worker; // never begun
    Sounds sounds(&output_);
    const Handle sound = sounds.load(c.file, 2, &worker);
    ASSERT_GT(sound, 0);
    ASSERT_EQ(sounds.play(sound, c.mode, 1), 0);
    // The copy's earlier start is cut off at once; the new one waits.
    EXPECT_EQ(output_.take(), (std::vector<Heard>{{Heard::Stop, 0}}));
    if (c.stopped)
      sounds.stop(sound);
    output_.take();
    for (int i = 1; i < c.presents; ++i)
      sounds.presented(false);
    EXPECT_EQ(sounds.isPlaying(sound), c.stopped ? 0 : 1);
    EXPECT_TRUE(output_.take().empty());
    sounds.presented(true);
    const std::vector<Heard> heard = output_.take();
    if (c.from < 0) {
      EXPECT_TRUE(heard.empty());
    } else {
      EXPECT_EQ(heard, (std::vector<Heard>{{Heard::Start, 0, c.from,
                                            c.mode == PlayMode::Loop}}));
    }
    EXPECT_EQ(sounds.isPlaying(sound), c.playingAfter);
    if (c.stopped)
      continue; // nothing waited for the decoding
    // Decoded now: the next play starts at once, on the next copy.
    sounds.play(sound, c.mode, 1);
    EXPECT_EQ(output_.take(), (std::vector<Heard>{{Heard::Start, 1, 0,
                                                   c.mode == PlayMode::Loop}}));
  }
}

// Where a worker decodes beside the game, no picture waits for a sound: the
// pictures go on, and the sound starts at the first one that finds it
// decoded, as far in as the pictures went.
TEST_F(platformSounds, AWorkerDecodesWhileThePicturesGoOn) {
  Worker worker;
  Sounds sounds(&output_);
  const Handle tune = sounds.load("tune.wav", 1, &worker);
  ASSERT_GT(tune, 0);
  ASSERT_EQ(sounds.play(tune, PlayMode::Loop, 1), 0);
  output_.take();
  worker.begin();
  int presents = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (output_.heard.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sounds.presented(false);
    ++presents;
  }
  EXPECT_EQ(output_.take(),
            (std::vector<Heard>{
                {Heard::Start, 0, presents % 180 * kPresentationBytes, true}}));
}

} // namespace
