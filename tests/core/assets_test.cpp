#include "core/assets.h"
#include "platform/api/platform.h"
#include "platform/headless/headless.h"
#include "support/headless_game.h"
#include "support/scratch_folder.h"

#include <filesystem>
#include <fstream>

namespace {

// The catalogue loaded in a scratch folder, where the test arranges the data
// folders.
class CatalogueTest : public support::HeadlessGameTest {
protected:
  support::ScratchFolder folder_;
};

// A picture that cannot be read leaves its entry invalid and the loading
// goes on with the next file.
TEST_F(CatalogueTest, MissingAndBrokenFilesLeaveOnlyTheirEntriesInvalid) {
  std::filesystem::create_directory("Image");
  std::filesystem::create_directory("Music");
  std::ofstream("Image/egg2.png") << "not a picture";
  std::ofstream("Music/title.ogg") << "not a sound";
  platform::startLibrary();
  loadImages();
  loadSounds();
  for (Handle h : assets.eggTiles)
    EXPECT_FALSE(platform::headless::isLoadedPicture(h));
  EXPECT_FALSE(platform::headless::isLoadedSound(assets.titleMusic));
  char name[32];
  EXPECT_FALSE(pictureEntryName(assets.backImage, name, sizeof name));
  EXPECT_FALSE(pictureEntryName(0, name, sizeof name));
}

TEST_F(CatalogueTest, EntryNamesFollowTheCatalogue) {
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

} // namespace
