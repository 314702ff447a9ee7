// The real start-up, in a scratch folder: the catalogue and the font.
#include "shell_fixture.h"

#include <filesystem>

namespace {

// With the real data folders every entry loads.
TEST_F(ShellTest, RealDataLoadsCompletely) {
  const std::filesystem::path src = SEAHAUL_SOURCE_DIR;
  // A source tree without the picture folder skips the test instead of failing it.
  if (!std::filesystem::exists(src / "Image" / "back.png"))
    GTEST_SKIP() << "no Image/ folder yet";
  // The working directory is the scratch folder, so both links must stand before startGame() loads
  // from there.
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
  // The font is only checked for having a handle at all, while the pictures and sounds above are
  // looked up in the headless platform as loaded.
  EXPECT_NE(assets.readyFont, platform::kNoHandle);
}

} // namespace
