// Headless sound: decoded only for its length, then played on a clock of
// presentations (one presentation is 1/60 s).
#include "platform/api/platform.h"
#include "platform/headless/headless.h"
#include "support/scratch_folder.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace headless = platform::headless;
using platform::Handle;
using platform::kNoHandle;

class platformSound : public ::testing::Test {
protected:
  support::ScratchFolder folder_;

  void SetUp() override {
    headless::resetForTest();
    ASSERT_EQ(platform::startLibrary(), 0);
  }
  void TearDown() override { headless::resetForTest(); }

  static void presents(int n) {
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(platform::present(), 0);
  }
  // A sound lasting `presentations` sixtieths of a second exactly.
  static Handle soundOf(int presentations, int copies = 3) {
    const std::string name = "sound" + std::to_string(presentations) + ".wav";
    platform_test::writeWav(name, presentations * 735);
    return platform::loadSound(name.c_str(), copies);
  }
};

TEST_F(platformSound, PlaysForItsLengthRoundedUpToWholePresentations) {
  struct Case {
    int frames;
    int presentations;
  };
  const Case cases[] = {{735, 1}, {736, 2}, {44100, 60}, {1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames");
    platform_test::writeWav("length.wav", c.frames);
    const Handle sound = platform::loadSound("length.wav", 3);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(platform::isSoundPlaying(sound), 0);
    ASSERT_EQ(platform::playSound(sound, platform::PlayMode::Background, 1), 0);
    for (int i = 0; i < c.presentations; ++i) {
      EXPECT_EQ(platform::isSoundPlaying(sound), 1) << "after " << i;
      presents(1);
    }
    EXPECT_EQ(platform::isSoundPlaying(sound), 0);
  }
}

TEST_F(platformSound, OggVorbisDecodesToItsLength) {
  const Handle tone = platform::loadSound(
      SEAHAUL_SOURCE_DIR "/tests/platform/data/tone-quarter-second.ogg", 3);
  ASSERT_GT(tone, 0);
  platform::playSound(tone, platform::PlayMode::Background, 1);
  presents(14);
  EXPECT_EQ(platform::isSoundPlaying(tone), 1);
  presents(1);
  EXPECT_EQ(platform::isSoundPlaying(tone), 0);
}

// A loop started on the first copy survives as many further plays as there
// are other copies; the next play takes the first copy again and cuts the
// loop off.
class platformSoundCopies : public platformSound,
                            public ::testing::WithParamInterface<int> {};

TEST_P(platformSoundCopies, PlaysTakeTheCopiesInTurn) {
  const int copies = GetParam();
  const Handle sound = soundOf(10, copies);
  ASSERT_GT(sound, 0);
  platform::playSound(sound, platform::PlayMode::Loop, 1);
  for (int i = 1; i < copies; ++i)
    platform::playSound(sound, platform::PlayMode::Background, 1);
  presents(20);
  EXPECT_EQ(platform::isSoundPlaying(sound), 1) << "the loop plays on";
  platform::playSound(sound, platform::PlayMode::Background, 1);
  presents(9);
  EXPECT_EQ(platform::isSoundPlaying(sound), 1);
  presents(1);
  EXPECT_EQ(platform::isSoundPlaying(sound), 0) << "the loop was cut off";
}

INSTANTIATE_TEST_SUITE_P(Copies, platformSoundCopies,
                         ::testing::Values(1, 2, 3));

TEST_F(platformSound, ReplayingACopyRestartsItFromTheBeginning) {
  const Handle sound = soundOf(10, 1);
  platform::playSound(sound, platform::PlayMode::Background, 1);
  presents(6);
  platform::playSound(sound, platform::PlayMode::Background, 1);
  presents(9);
  EXPECT_EQ(platform::isSoundPlaying(sound), 1);
  presents(1);
  EXPECT_EQ(platform::isSoundPlaying(sound), 0);
}

TEST_F(platformSound, StopSilencesEveryCopy) {
  const Handle sound = soundOf(10);
  platform::playSound(sound, platform::PlayMode::Loop, 1);
  platform::playSound(sound, platform::PlayMode::Background, 1);
  ASSERT_EQ(platform::stopSound(sound), 0);
  EXPECT_EQ(platform::isSoundPlaying(sound), 0);
  presents(30);
  EXPECT_EQ(platform::isSoundPlaying(sound), 0);
}

// A sound file that is no regular file, or longer than 64 MiB, fails like a
// damaged one: at once, without blocking on a FIFO or reading without end.
TEST_F(platformSound, SpecialFilesAndHugeFilesAreRefused) {
  alarm(60); // a blocked open would otherwise hang the whole run
  constexpr std::uint32_t kLimit = 64u << 20;
  // WAV files of exactly the limit and one byte over it, silence made by
  // growing the file, so the disk holds almost nothing.
  for (const auto &[name, bytes] :
       {std::pair{"limit.wav", kLimit}, std::pair{"over.wav", kLimit + 1}}) {
    platform_test::writeWav(name, 0);
    std::string header = platform_test::readBytes(name);
    const std::uint32_t data = bytes - 44;
    for (int i = 0; i < 4; ++i) {
      header[4 + i] = char((data + 36) >> (8 * i));
      header[40 + i] = char(data >> (8 * i));
    }
    platform_test::writeBytes(name, header);
    std::filesystem::resize_file(name, bytes);
  }
  soundOf(2);
  ASSERT_EQ(mkfifo("fifo.wav", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "zero.wav");
  std::filesystem::create_directory("folder.wav");
  std::filesystem::create_symlink("sound2.wav", "link.wav");

  const struct {
    const char *file;
    bool loads;
  } cases[] = {
      {"over.wav", false},   {"fifo.wav", false}, {"zero.wav", false},
      {"folder.wav", false}, {"limit.wav", true}, {"link.wav", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(platform::loadSound(c.file, 1) > 0, c.loads);
  }
  alarm(0);
}

TEST_F(platformSound, BadFilesAndHandlesAreRefusedAndLaterFilesLoad) {
  platform_test::writeBytes("corrupt.ogg", "OggS but not really a stream");
  platform_test::writeBytes("short.ogg", "junk"); // shorter than any header
  EXPECT_EQ(platform::loadSound("missing.ogg", 3), kNoHandle);
  EXPECT_EQ(platform::loadSound("corrupt.ogg", 3), kNoHandle);
  EXPECT_EQ(platform::loadSound("short.ogg", 3), kNoHandle);
  const Handle good = soundOf(5);
  EXPECT_GT(good, 0);
  EXPECT_TRUE(headless::isLoadedSound(good));

  headless::setRecording(true);
  for (Handle h : {0, -1, good + 1}) {
    SCOPED_TRACE(h);
    EXPECT_FALSE(headless::isLoadedSound(h));
    EXPECT_EQ(platform::playSound(h, platform::PlayMode::Background, 1), -1);
    EXPECT_EQ(platform::isSoundPlaying(h), -1);
    EXPECT_EQ(platform::stopSound(h), -1);
  }
  // Every play and stop the game asks for is recorded, valid or not.
  ASSERT_EQ(headless::callCount(), 6);
  EXPECT_EQ(headless::call(0).kind, headless::CallKind::Play);
  EXPECT_EQ(headless::call(0).handle, 0);
  EXPECT_EQ(headless::call(5).kind, headless::CallKind::Stop);
  EXPECT_EQ(headless::call(5).handle, good + 1);
}

} // namespace
