// Start, end, the window's close, keys, presentation counting and the call
// record of the headless backend.
#include "platform/api/platform.h"
#include "platform/headless/headless.h"
#include "support/scratch_folder.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

namespace headless = platform::headless;
using headless::CallKind;
using platform::Handle;
using platform::kNoHandle;

// The game key numbers of Q and G, the same ones the key table test expects.
constexpr int kKeyQ = 16;
constexpr int kKeyG = 34;

// Unlike the other fixtures this one does not start the library: several tests are about what
// happens before the start or after the end. The reset on both sides keeps the global backend
// state from leaking between tests.
class platformLifecycle : public ::testing::Test {
protected:
  support::ScratchFolder folder_;

  void SetUp() override { headless::resetForTest(); }
  void TearDown() override { headless::resetForTest(); }
};

// Every operation fails harmlessly when the library is not running.
void expectEverythingFails(Handle picture, Handle sound) {
  // present and processMessages report failure with some value other than 0, so that is all that
  // is asked of them; most of the others return exactly -1 or no handle.
  EXPECT_NE(platform::present(), 0);
  EXPECT_NE(platform::processMessages(), 0);
  EXPECT_EQ(platform::clearBackBuffer(), -1);
  EXPECT_EQ(platform::setScreenMode(800, 600), -1);
  std::array<std::uint8_t, platform::kKeyCount> keys;
  // Filled with a value other than 0 first, so the zeros below must have been written by
  // readKeyboard. A caller that ignores the failure then sees no key down.
  keys.fill(7);
  platform::readKeyboard(keys.data());
  for (std::uint8_t k : keys)
    EXPECT_EQ(k, 0);
  EXPECT_EQ(platform::isKeyDown(kKeyQ), 0);
  EXPECT_EQ(platform::loadPicture("picture.png"), kNoHandle);
  // The same idea: both entries must be overwritten with kNoHandle even though the load fails, so
  // that no stale handle is left in the caller's array.
  Handle tiles[2] = {5, 5};
  EXPECT_EQ(platform::loadPictureTiles("picture.png", 2, 2, 1, 1, 1, tiles),
            -1);
  EXPECT_EQ(tiles[0], kNoHandle);
  EXPECT_EQ(tiles[1], kNoHandle);
  EXPECT_EQ(platform::drawPicture(0, 0, picture, 1), -1);
  EXPECT_EQ(platform::drawPictureCentred(0, 0, 1.0, 0.0, picture, 1, 0), -1);
  EXPECT_EQ(platform::createFont("sans-serif", 16, 2, 0), kNoHandle);
  EXPECT_EQ(platform::drawFormattedText(0, 0, 0xFFFFFF, "%d", 1), -1);
  EXPECT_EQ(platform::loadSound("sound.wav", 3), kNoHandle);
  EXPECT_EQ(platform::playSound(sound, platform::PlayMode::Loop, 1), -1);
  EXPECT_EQ(platform::isSoundPlaying(sound), -1);
  EXPECT_EQ(platform::stopSound(sound), -1);
  EXPECT_FALSE(headless::isLoadedPicture(picture));
  EXPECT_FALSE(headless::isLoadedSound(sound));
}

TEST_F(platformLifecycle, CallsBeforeTheStartFail) {
  // Even a key that is held must read as up while the library is not running.
  headless::setKey(kKeyQ, true);
  expectEverythingFails(1, 1);
}

// The handles passed on at the end were valid while the library ran, and a loop was playing, so
// this also shows that the end releases pictures and sounds.
TEST_F(platformLifecycle, CallsAfterTheEndFailAndASecondEndIsHarmless) {
  platform_test::writeSolidPng("picture.png", 2, 1, 0xFFFFFFFF);
  platform_test::writeWav("sound.wav", 735);
  ASSERT_EQ(platform::startLibrary(), 0);
  headless::setKey(kKeyQ, true);
  const Handle picture = platform::loadPicture("picture.png");
  const Handle sound = platform::loadSound("sound.wav", 3);
  ASSERT_GT(picture, 0);
  ASSERT_GT(sound, 0);
  platform::playSound(sound, platform::PlayMode::Loop, 1);
  // Proves the key did answer before the end; otherwise its reading 0 afterwards would say
  // nothing.
  EXPECT_EQ(platform::isKeyDown(kKeyQ), 1);

  EXPECT_EQ(platform::endLibrary(), 0);
  EXPECT_EQ(platform::endLibrary(), 0);
  expectEverythingFails(picture, sound);
}

// The first picture of a new start gets the same number as the first one before it. A handle kept
// across the end may therefore name a different picture later.
TEST_F(platformLifecycle, StartingAgainNumbersHandlesAfresh) {
  platform_test::writeSolidPng("picture.png", 2, 1, 0xFFFFFFFF);
  ASSERT_EQ(platform::startLibrary(), 0);
  const Handle first = platform::loadPicture("picture.png");
  platform::endLibrary();
  ASSERT_EQ(platform::startLibrary(), 0);
  EXPECT_EQ(platform::loadPicture("picture.png"), first);
}

// A close request waits until processMessages takes it. From then on it sticks: both present and
// processMessages keep failing, so a loop that tests either one ends.
TEST_F(platformLifecycle, CloseShowsFromTheNextMessagesOn) {
  ASSERT_EQ(platform::startLibrary(), 0);
  EXPECT_EQ(platform::present(), 0);
  EXPECT_EQ(platform::processMessages(), 0);
  headless::closeWindowAtNextMessages();
  EXPECT_EQ(platform::present(), 0) << "not closed before the messages";
  EXPECT_NE(platform::processMessages(), 0);
  EXPECT_NE(platform::present(), 0);
  EXPECT_NE(platform::processMessages(), 0);
}

// The snapshot and the single query must give the same answer for every key. Q is pressed and let
// go before any reading, so in the headless backend it leaves no trace.
TEST_F(platformLifecycle, KeySnapshotAndDirectQueriesAgree) {
  ASSERT_EQ(platform::startLibrary(), 0);
  headless::setKey(kKeyG, true);
  headless::setKey(kKeyQ, true);
  headless::setKey(kKeyQ, false);
  headless::setKey(300, true); // out of range: ignored
  std::array<std::uint8_t, platform::kKeyCount> keys{};
  EXPECT_EQ(platform::readKeyboard(keys.data()), 0);
  for (int k = 0; k < platform::kKeyCount; ++k) {
    // Key 300 was ignored, so G is the one key down in the whole array.
    EXPECT_EQ(keys[std::size_t(k)], k == kKeyG ? 1 : 0) << k;
    EXPECT_EQ(platform::isKeyDown(k), keys[std::size_t(k)]) << k;
  }
  // Both ends just outside the range answer "up" instead of reading beyond the key array.
  EXPECT_EQ(platform::isKeyDown(-1), 0);
  EXPECT_EQ(platform::isKeyDown(platform::kKeyCount), 0);
}

// In headless runs sound time passes by presents, not by real time. The sound is 3 x 735 long and
// has to end on the third present, so one present moves the clock on by 735.
TEST_F(platformLifecycle, PresentCountCountsEveryCallAndTheClockKeepsGoing) {
  platform_test::writeWav("sound.wav", 735 * 3);
  ASSERT_EQ(platform::startLibrary(), 0);
  const Handle sound = platform::loadSound("sound.wav", 3);
  platform::playSound(sound, platform::PlayMode::Background, 1);
  platform::present();
  platform::present();
  EXPECT_EQ(headless::presentCount(), 2);
  // Sets back the count alone. If the sound clock went back too, the sound would still be playing
  // after the third present below.
  headless::resetPresentCount();
  EXPECT_EQ(headless::presentCount(), 0);
  // The per-tick count restarts; the sound clock does not.
  EXPECT_EQ(platform::isSoundPlaying(sound), 1);
  platform::present();
  EXPECT_EQ(platform::isSoundPlaying(sound), 0);
  platform::endLibrary();
  // The two presents counted are the one before the end and this failing one.
  platform::present(); // fails, and still counts
  EXPECT_EQ(headless::presentCount(), 2);
}

// The calls are recorded in the order they are made, with their arguments, whether or not the
// drawing or playing succeeds: 99, 42 and -1 were never loaded here and still appear.
TEST_F(platformLifecycle, RecordsEveryCallTheGameMakes) {
  platform_test::writeSolidPng("picture.png", 2, 1, 0xFFFFFFFF);
  ASSERT_EQ(platform::startLibrary(), 0);
  const Handle picture = platform::loadPicture("picture.png");
  const Handle font = platform::createFont("sans-serif", 20, 2, 0);
  platform::drawPicture(1, 2, picture, 1); // before recording: not kept
  headless::setRecording(true);

  platform::drawPicture(3, 4, picture, 1);
  platform::drawPictureCentred(5, 6, 1.0, 0.0, 99, 1, 1);
  platform::drawFormattedText(7, 8, 0x9B9B9B, "TIME: %d / 90", 12);
  platform::drawTextInFont(9, 10, "R E A D Y", 0xFFFFFF, font);
  platform::playSound(42, platform::PlayMode::Loop, 1);
  platform::stopSound(-1);

  ASSERT_EQ(headless::callCount(), 6);
  const auto &at = headless::call(0);
  EXPECT_EQ(at.kind, CallKind::At);
  EXPECT_EQ(at.handle, picture);
  EXPECT_EQ(at.x, 3);
  EXPECT_EQ(at.y, 4);
  const auto &centred = headless::call(1);
  EXPECT_EQ(centred.kind, CallKind::Centred);
  EXPECT_EQ(centred.handle, 99);
  EXPECT_EQ(centred.mirrored, 1);
  const auto &text = headless::call(2);
  EXPECT_EQ(text.kind, CallKind::Text);
  EXPECT_EQ(text.colour, 0x9B9B9Bu);
  // The record holds the finished text, with 12 put in for the first %d, not the format string.
  EXPECT_STREQ(text.text, "TIME: 12 / 90");
  const auto &fontText = headless::call(3);
  EXPECT_EQ(fontText.kind, CallKind::FontText);
  EXPECT_EQ(fontText.handle, font);
  EXPECT_STREQ(fontText.text, "R E A D Y");
  EXPECT_EQ(headless::call(4).kind, CallKind::Play);
  EXPECT_EQ(headless::call(4).handle, 42);
  EXPECT_EQ(headless::call(5).kind, CallKind::Stop);
  EXPECT_EQ(headless::call(5).handle, -1);
  // An index past the end gives an empty record, and its kind is also At. Check callCount first;
  // the kind alone cannot tell a missing call from a real one.
  EXPECT_EQ(headless::call(6).kind, CallKind::At) << "out of range: empty";

  headless::clearCalls();
  EXPECT_EQ(headless::callCount(), 0);
  // Calls made after recording is switched off are not kept.
  headless::setRecording(false);
  platform::drawPicture(3, 4, picture, 1);
  EXPECT_EQ(headless::callCount(), 0);
}

// The record keeps a limited number of bytes. Cutting in the middle of a kana would leave broken
// UTF-8, so the cut moves back to the end of the last whole character.
TEST_F(platformLifecycle, LongTextIsCutAtACharacterBoundary) {
  ASSERT_EQ(platform::startLibrary(), 0);
  headless::setRecording(true);
  // One ASCII byte, then three-byte kana: byte 119 falls inside a kana.
  std::string text = "x";
  for (int i = 0; i < 50; ++i)
    text += "ア";
  platform::drawFormattedText(0, 0, 0, "%s", text.c_str());
  ASSERT_EQ(headless::callCount(), 1);
  const char *kept = headless::call(0).text;
  // 1 + 3 x 39 = 118 bytes; a 40th kana would need 121.
  EXPECT_EQ(std::strlen(kept), 1u + 3 * 39);
  // What was kept must be the beginning of the text, byte for byte.
  EXPECT_EQ(text.compare(0, std::strlen(kept), kept), 0);
}

TEST_F(platformLifecycle, ResetForgetsKeysCloseAndHandles) {
  platform_test::writeSolidPng("picture.png", 2, 1, 0xFFFFFFFF);
  ASSERT_EQ(platform::startLibrary(), 0);
  const Handle picture = platform::loadPicture("picture.png");
  headless::setKey(kKeyQ, true);
  // The request is still waiting when the reset comes, as present does not take it; the reset must
  // drop it as well.
  headless::closeWindowAtNextMessages();
  headless::setRecording(true);
  platform::present();

  headless::resetForTest();
  EXPECT_EQ(headless::presentCount(), 0);
  EXPECT_EQ(headless::callCount(), 0);
  EXPECT_FALSE(headless::isLoadedPicture(picture));
  // The reset leaves the library stopped, so it has to be started before keys and messages can be
  // tested.
  ASSERT_EQ(platform::startLibrary(), 0);
  EXPECT_EQ(platform::processMessages(), 0);
  EXPECT_EQ(platform::isKeyDown(kKeyQ), 0);
  // The old handle is no longer loaded, but while recording a call with such a handle is kept too.
  // An empty record therefore does show that recording is off.
  platform::drawPicture(0, 0, picture, 1);
  EXPECT_EQ(headless::callCount(), 0) << "recording is off again";
}

TEST_F(platformLifecycle, TheLastFrameOutlivesTheEnd) {
  // The game's Exit ends the library in the middle of a tick; that tick's
  // picture can still be saved afterwards.
  platform_test::writeSolidPng("picture.png", 2, 1, 0xFF123456);
  // present is not called at all: the canvas holds the drawing at once and keeps it through the
  // end.
  ASSERT_EQ(platform::startLibrary(), 0);
  headless::setRendering(true);
  platform::drawPicture(0, 0, platform::loadPicture("picture.png"), 1);
  platform::endLibrary();
  std::uint32_t pixel = 0;
  // Asks for one pixel and gets the number copied. The value comes back without the alpha byte,
  // 0xFF123456 as 0x123456.
  ASSERT_EQ(headless::copyBackBuffer(&pixel, 1), 1);
  EXPECT_EQ(pixel, 0x123456u);
  EXPECT_TRUE(headless::saveBackBuffer("last.png"));
  headless::resetForTest();
  // Only the reset drops the canvas, after which there is nothing to copy.
  EXPECT_EQ(headless::copyBackBuffer(&pixel, 1), 0);
}

} // namespace
