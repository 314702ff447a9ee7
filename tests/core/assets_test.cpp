#include "shell/shell_fixture.h"

#include <cstring>
#include <fstream>

namespace {

// A picture that cannot be read leaves its entry invalid and the loading
// goes on with the next file.
TEST_F(ShellTest, MissingAndBrokenFilesLeaveOnlyTheirEntriesInvalid) {
  std::filesystem::create_directory("Image");
  std::filesystem::create_directory("Music");
  std::ofstream("Image/egg2.png") << "not a picture";
  std::ofstream("Music/title.ogg") << "not a sound";
  startGame();
  for (Handle h : assets.eggTiles)
    EXPECT_FALSE(platform::headless::isLoadedPicture(h));
  EXPECT_FALSE(platform::headless::isLoadedSound(assets.titleMusic));
  char name[32];
  EXPECT_FALSE(pictureEntryName(assets.backImage, name, sizeof name));
  EXPECT_FALSE(pictureEntryName(0, name, sizeof name));
}

TEST_F(ShellTest, EntryNamesFollowTheCatalogue) {
  assets.playerTiles[5] = 77;
  assets.backImage = 78;
  assets.foodSound = 79;
  char name[32];
  ASSERT_TRUE(pictureEntryName(77, name, sizeof name));
  EXPECT_STREQ(name, "playerTiles:5");
  ASSERT_TRUE(pictureEntryName(78, name, sizeof name));
  EXPECT_STREQ(name, "backImage");
  ASSERT_TRUE(soundEntryName(79, name, sizeof name));
  EXPECT_STREQ(name, "foodSound");
  EXPECT_FALSE(soundEntryName(-1, name, sizeof name));
}

// With the real data folders every entry loads.
TEST_F(ShellTest, RealDataLoadsCompletely) {
  const std::filesystem::path src = SEAHAUL_SOURCE_DIR;
  if (!std::filesystem::exists(src / "Image" / "back.png"))
    GTEST_SKIP() << "no Image/ folder yet";
  std::filesystem::create_directory_symlink(src / "Image", "Image");
  std::filesystem::create_directory_symlink(src / "Music", "Music");
  startGame();
  for (Handle h : assets.playerTiles)
    EXPECT_TRUE(platform::headless::isLoadedPicture(h));
  for (Handle h : {assets.backImage, assets.foodImage, assets.titleImage,
                   assets.startImage, assets.highscoreImage, assets.exitImage,
                   assets.cursorImage, assets.gameoverImage})
    EXPECT_TRUE(platform::headless::isLoadedPicture(h));
  for (Handle h :
       {assets.titleMusic, assets.playMusic, assets.whistleSound,
        assets.foodSound, assets.throwSound, assets.haulSound,
        assets.sharkSound, assets.applauseSound, assets.confirmSound})
    EXPECT_TRUE(platform::headless::isLoadedSound(h));
  EXPECT_NE(assets.readyFont, platform::kNoHandle);
}

} // namespace
