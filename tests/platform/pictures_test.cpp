// Loading and drawing pictures on the headless backend, checked pixel by
// pixel on the canvas that the window backend shows as well.
#include "platform/api/platform.h"
#include "platform/headless/headless.h"
#include "support/scratch_folder.h"
#include "test_files.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace headless = platform::headless;
using platform::Handle;
using platform::kNoHandle;
using platform_test::Screen;

// The colour of a cleared canvas, and so of every pixel that nothing was drawn on.
constexpr std::uint32_t kBlack = 0x000000;

// Runs each test with the library started and rendering on. Without rendering, draws would succeed
// but leave the canvas black.
class platformPictures : public ::testing::Test {
protected:
  support::ScratchFolder folder_;

  void SetUp() override {
    headless::resetForTest();
    ASSERT_EQ(platform::startLibrary(), 0);
    headless::setRendering(true);
  }
  void TearDown() override { headless::resetForTest(); }

  // Copies the whole back buffer and checks that all of it arrived. The returned reference is to
  // one shared buffer that the next call overwrites.
  const Screen &grab() {
    EXPECT_EQ(headless::copyBackBuffer(screen_->pixels,
                                       Screen::kWidth * Screen::kHeight),
              Screen::kWidth * Screen::kHeight);
    return *screen_;
  }

private:
  std::unique_ptr<Screen> screen_ = std::make_unique<Screen>();
};

// A failed load must neither use up the caller's array with stale values nor disturb the loads
// that come after it.
TEST_F(platformPictures, FailedLoadsGiveInvalidHandlesAndLaterFilesStillLoad) {
  platform_test::writeSolidPng("good.png", 4, 4, 0xFF00FF00);
  // The PNG signature and header chunk take 8 + 25 = 33 bytes, so a cut at 40 leaves a readable
  // size but no pixel data. The failure comes only when the pixels are needed.
  platform_test::writeBytes("corrupt.png",
                            platform_test::readBytes("good.png").substr(0, 40));
  platform_test::writeBytes("text.png", "not a picture at all");

  EXPECT_EQ(platform::loadPicture("missing.png"), kNoHandle);
  EXPECT_EQ(platform::loadPicture("corrupt.png"), kNoHandle);
  EXPECT_EQ(platform::loadPicture("text.png"), kNoHandle);
  // 77 marks entries that were not written; after the failed load each one must hold kNoHandle.
  std::array<Handle, 4> tiles{77, 77, 77, 77};
  EXPECT_EQ(
      platform::loadPictureTiles("corrupt.png", 4, 4, 1, 1, 1, tiles.data()),
      -1);
  for (Handle h : tiles)
    EXPECT_EQ(h, kNoHandle);

  const Handle good = platform::loadPicture("good.png");
  EXPECT_GT(good, 0);
  EXPECT_TRUE(headless::isLoadedPicture(good));
  // The 4 x 4 picture gives exactly four 2 x 2 tiles, two across and two down.
  ASSERT_EQ(platform::loadPictureTiles("good.png", 4, 2, 2, 2, 2, tiles.data()),
            0);
  // Starts with the handle of the whole picture, so a tile sharing its number with that or with
  // another tile fails the insert.
  std::set<Handle> distinct{good};
  for (Handle h : tiles) {
    EXPECT_TRUE(headless::isLoadedPicture(h));
    EXPECT_TRUE(distinct.insert(h).second) << h;
  }

  // 0 and -1 are never valid, and good + 100 lies beyond the few handles given out so far.
  for (Handle h : {0, -1, good + 100}) {
    EXPECT_FALSE(headless::isLoadedPicture(h)) << h;
    EXPECT_EQ(platform::drawPicture(0, 0, h, 1), -1) << h;
    EXPECT_EQ(platform::drawPictureCentred(10, 10, 1.0, 0.0, h, 1, 1), -1) << h;
  }
  // The failed draw at 0, 0 must not have touched the canvas.
  EXPECT_EQ(grab().at(0, 0), kBlack);
}

// A file that is no regular file, or a picture larger than 8192 pixels on a
// side, fails like a damaged one: at once, without blocking on a FIFO or
// decoding gigabytes first.
TEST_F(platformPictures, SpecialFilesAndHugePicturesAreRefused) {
  // If no alarm(0) follows within 60 seconds, SIGALRM ends the process, so a hang shows up as a
  // failure.
  alarm(60); // a blocked open would otherwise hang the whole run
  // PNG stores its numbers with the highest byte first, BMP with the lowest first, hence the two
  // helpers. Each char keeps the low 8 bits of the shifted value.
  const auto bigEndian = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  const auto littleEndian = [](std::uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  // Headers only: 50,000 x 50,000 claimed in a few dozen bytes.
  const std::string pngClaim =
      std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + "IHDR" +
      bigEndian(50000) + bigEndian(50000) + std::string("\x08\x06\0\0\0", 5) +
      std::string(20, '\0');
  // 14 bytes of file header, 40 of picture header and 16 of pixels, 70 in all. At 24 bits a pixel
  // the claimed size would need about 7.5 GB, so it must be refused from the header, before any
  // memory is reserved for it.
  const std::string bmpClaim =
      "BM" + littleEndian(70) + littleEndian(0) + littleEndian(54) +
      littleEndian(40) + littleEndian(50000) + littleEndian(50000) +
      std::string("\x01\0\x18\0", 4) + std::string(40, '\0');
  ASSERT_EQ(bmpClaim.size(), 70u);
  platform_test::writeBytes("png-claim.png", pngClaim);
  platform_test::writeBytes("bmp-claim.png", bmpClaim);
  // One pixel over the limit in each direction; the 8192 wide picture below sits exactly on it and
  // must load.
  platform_test::writeSolidPng("wide.png", 8193, 1, 0xFF00FF00);
  platform_test::writeSolidPng("tall.png", 1, 8193, 0xFF00FF00);
  platform_test::writeSolidPng("widest.png", 8192, 1, 0xFF00FF00);
  platform_test::writeSolidPng("small.png", 4, 4, 0xFF00FF00);
  // Opening a FIFO for reading normally blocks until something opens it for writing, which nothing
  // here does.
  ASSERT_EQ(mkfifo("fifo.png", 0644), 0);
  // Reading this one never reaches an end, so a loader that first reads the whole file would not
  // come back.
  std::filesystem::create_symlink("/dev/zero", "zero.png");
  std::filesystem::create_directory("folder.png");
  // Links are followed, so what counts is the kind of file at the far end: this one loads, the
  // link to /dev/zero does not.
  std::filesystem::create_symlink("small.png", "link.png");

  const struct {
    const char *file;
    bool loads;
  } cases[] = {
      {"png-claim.png", false}, {"bmp-claim.png", false},
      {"wide.png", false},      {"tall.png", false},
      {"fifo.png", false},      {"zero.png", false},
      {"folder.png", false},    {"widest.png", true},
      {"link.png", true}, // a link to a picture is that picture
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(platform::loadPicture(c.file) > 0, c.loads);
    // Starts above 0, so a refused file passes the check below only if the entry was overwritten.
    Handle tile = 77;
    // One tile of 1 x 1 fits into any picture, so a failure comes from the file and not from the
    // grid.
    EXPECT_EQ(platform::loadPictureTiles(c.file, 1, 1, 1, 1, 1, &tile),
              c.loads ? 0 : -1);
    EXPECT_EQ(tile > 0, c.loads);
  }
  // Cancels the alarm; left running, it would end the process during a later test.
  alarm(0);
}

// The sheet is 8 x 4. Three pixels times 4 across is 12, too wide; 3 times 2 rows is 6, too high;
// and a 4 x 1 grid has no fifth tile.
TEST_F(platformPictures, SheetSmallerThanItsGridFailsWhole) {
  platform_test::writeSolidPng("sheet.png", 8, 4, 0xFFFFFFFF);
  struct Grid {
    int count, across, rows, width, height;
    bool loads;
  };
  const Grid grids[] = {
      {4, 4, 1, 2, 4, true},  // exactly the picture
      {3, 4, 1, 2, 4, true},  // fewer tiles than the grid holds
      {4, 4, 1, 3, 4, false}, // too wide
      {2, 1, 2, 8, 3, false}, // too high
      {5, 4, 1, 2, 4, false}, // more tiles than the grid holds
      {1, 1, 1, 0, 4, false}, // empty tiles
  };
  for (const Grid &g : grids) {
    SCOPED_TRACE(testing::Message()
                 << g.count << " tiles, " << g.across << "x" << g.rows << " of "
                 << g.width << "x" << g.height);
    // Sized to the number of tiles asked for, as loadPictureTiles fills one entry for each.
    std::vector<Handle> out(static_cast<std::size_t>(g.count), 77);
    EXPECT_EQ(platform::loadPictureTiles("sheet.png", g.count, g.across, g.rows,
                                         g.width, g.height, out.data()),
              g.loads ? 0 : -1);
    // All or nothing: when the grid does not fit, not even the tiles that lie inside the sheet
    // stay loaded.
    for (Handle h : out)
      EXPECT_EQ(headless::isLoadedPicture(h), g.loads) << h;
  }
}

TEST_F(platformPictures, TilesAreCutRowByRow) {
  // Tile i of a 3 x 2 grid of 2 x 2 tiles is filled with colour i.
  const auto colour = [](int i) { return 0x102030u * std::uint32_t(i + 1); };
  // x / 2 and y / 2 give the tile's column and row, so pixel 5, 3 belongs to tile 1 x 3 + 2 = 5.
  // Tiles numbered column by column would come out in other colours.
  platform_test::writePng("grid.png", 6, 4, true, [&](int x, int y) {
    return 0xFF000000u | colour((y / 2) * 3 + x / 2);
  });
  std::array<Handle, 6> tiles{};
  ASSERT_EQ(platform::loadPictureTiles("grid.png", 6, 3, 2, 2, 2, tiles.data()),
            0);
  // Placed 10 apart, so each 2 x 2 tile has black around it and its size can be checked.
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(platform::drawPicture(10 * i, 20, tiles[std::size_t(i)], 1), 0);
  const Screen &screen = grab();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(screen.at(10 * i, 20), colour(i));
    EXPECT_EQ(screen.at(10 * i + 1, 21), colour(i));
    EXPECT_EQ(screen.at(10 * i + 2, 20), kBlack); // drawn at its own size
  }
}

// With transparency on, a picture with an alpha channel is blended by it, while in one without
// alpha pure black alone is left out; 0x010101 is still drawn. With transparency off, each pixel
// replaces what was there, whatever its alpha.
TEST_F(platformPictures, TransparencyComesFromAlphaOrFromPureBlack) {
  constexpr std::uint32_t kBack = 0x2040C0;
  platform_test::writeSolidPng("backdrop.png", 4, 1, 0xFF000000 | kBack);
  // Alpha 0, 255, 128 and 0 again, all red but the last.
  const std::uint32_t withAlpha[] = {0x00FF0000, 0xFFFF0000, 0x80FF0000,
                                     0x00000000};
  platform_test::writePng("alpha.png", 4, 1, true,
                          [&](int x, int) { return withAlpha[x]; });
  const std::uint32_t noAlpha[] = {0x000000, 0x00FF00, 0x010101, 0x000000};
  platform_test::writePng("plain.png", 4, 1, false,
                          [&](int x, int) { return noAlpha[x]; });
  {
    // Makes sure the file really has no alpha channel; with one, the plain cases would test the
    // alpha rule a second time.
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface *)> raw(
        IMG_Load("plain.png"), SDL_FreeSurface);
    ASSERT_TRUE(raw);
    ASSERT_FALSE(SDL_ISPIXELFORMAT_ALPHA(raw->format->format))
        << "the test picture must have no alpha channel";
  }
  const Handle backdrop = platform::loadPicture("backdrop.png");
  const Handle alpha = platform::loadPicture("alpha.png");
  const Handle plain = platform::loadPicture("plain.png");

  // A marker, not a colour: the expected colours have 24 bits, so it cannot be mistaken for one of
  // them.
  constexpr std::uint32_t kBlend = 0xFFFFFFFF; // between backdrop and red
  struct Case {
    Handle picture;
    int transparent;
    std::array<std::uint32_t, 4> expected;
  };
  const Case cases[] = {
      {alpha, 1, {kBack, 0xFF0000, kBlend, kBack}},
      {alpha, 0, {0xFF0000, 0xFF0000, 0xFF0000, kBlack}},
      {plain, 1, {kBack, 0x00FF00, 0x010101, kBack}},
      {plain, 0, {kBlack, 0x00FF00, 0x010101, kBlack}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.picture == alpha ? "alpha" : "plain")
                                    << " transparent=" << c.transparent);
    platform::clearBackBuffer();
    // Drawn opaque below the picture, so a transparent pixel shows the backdrop and a black one
    // drawn on top can be told from it.
    ASSERT_EQ(platform::drawPicture(0, 0, backdrop, 0), 0);
    ASSERT_EQ(platform::drawPicture(0, 0, c.picture, c.transparent), 0);
    const Screen &screen = grab();
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t got = screen.at(x, 0);
      if (c.expected[std::size_t(x)] != kBlend) {
        EXPECT_EQ(got, c.expected[std::size_t(x)]) << "x=" << x;
        continue;
      }
      const int red = int(got >> 16 & 0xFF);
      const int blue = int(got & 0xFF);
      // Alpha 128 is about one half: red comes near (32 + 255) / 2 = 143 and blue near 192 / 2 =
      // 96. The margin of 3 allows for different rounding in the blend.
      EXPECT_NEAR(red, (0x20 + 0xFF) / 2, 3) << std::hex << got;
      EXPECT_NEAR(blue, 0xC0 / 2, 3) << std::hex << got;
    }
  }
}

TEST_F(platformPictures, CentredDrawLandsOnItsCentreAndMirrors) {
  // 5 x 3, odd both ways, every pixel its own colour.
  const auto colour = [](int x, int y) {
    // The largest values are 5 x 40 = 200 and 3 x 60 = 180, so neither runs over into the next
    // byte, and the 0x11 keeps each pixel apart from black.
    return std::uint32_t((x + 1) * 40) << 16 |
           std::uint32_t((y + 1) * 60) << 8 | 0x11;
  };
  platform_test::writePng("arrow.png", 5, 3, true, [&](int x, int y) {
    return 0xFF000000 | colour(x, y);
  });
  const Handle arrow = platform::loadPicture("arrow.png");
  ASSERT_GT(arrow, 0);

  // The last five numbers are the box the picture must fill. Around centre 100 a width of 5 covers
  // 98 to 102; at scale 2 the width of 10 covers 95 to 104.
  struct Case {
    double scale;
    int mirrored;
    int left, top, width, height;
  };
  const Case cases[] = {
      {1.0, 0, 98, 99, 5, 3},
      {1.0, 1, 98, 99, 5, 3},
      {2.0, 0, 95, 97, 10, 6},
      {2.0, 1, 95, 97, 10, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "scale " << c.scale << " mirrored " << c.mirrored);
    platform::clearBackBuffer();
    ASSERT_EQ(platform::drawPictureCentred(100, 100, c.scale, 0.0, arrow, 1,
                                           c.mirrored),
              0);
    const Screen &screen = grab();
    // The scales used are whole numbers, so each source pixel becomes a block of factor x factor
    // pixels and the source can be found by integer division.
    const int factor = static_cast<int>(c.scale);
    // Looks one pixel beyond the box on each side, so a picture drawn too large or shifted is
    // noticed.
    for (int y = c.top - 1; y <= c.top + c.height; ++y)
      for (int x = c.left - 1; x <= c.left + c.width; ++x) {
        const bool inside = x >= c.left && x < c.left + c.width && y >= c.top &&
                            y < c.top + c.height;
        int sourceX = (x - c.left) / factor;
        // Mirroring swaps columns 0 and 4 inside the same box. At scale 2, x = 97 reads source
        // column (97 - 95) / 2 = 1, or 3 when mirrored.
        if (c.mirrored == 1)
          sourceX = 4 - sourceX;
        const std::uint32_t expected =
            inside ? colour(sourceX, (y - c.top) / factor) : kBlack;
        EXPECT_EQ(screen.at(x, y), expected) << "at " << x << "," << y;
      }
  }
}

// The draws still return success and are still recorded, so game logic can run without the cost of
// drawing. White pictures would show at once if a pixel were set.
TEST_F(platformPictures, WithRenderingOffDrawsAreOnlyRecorded) {
  platform_test::writeSolidPng("white.png", 4, 4, 0xFFFFFFFF);
  const Handle white = platform::loadPicture("white.png");
  headless::setRendering(false);
  headless::setRecording(true);
  EXPECT_EQ(platform::drawPicture(0, 0, white, 1), 0);
  EXPECT_EQ(platform::drawPictureCentred(50, 50, 1.0, 0.0, white, 1, 0), 0);
  EXPECT_EQ(headless::callCount(), 2);
  EXPECT_EQ(grab().at(0, 0), kBlack);
  EXPECT_EQ(grab().at(50, 50), kBlack);
}

// Saves one frame, loads it again through SDL_image and compares every pixel with the back buffer
// itself.
TEST_F(platformPictures, SavedFrameHoldsTheBackBufferExactly) {
  // Every third diagonal is fully transparent and the colours change from column to column, so a
  // shifted or mirrored copy would not match. The largest factor, 16, still keeps each colour part
  // within its byte.
  platform_test::writePng("stripes.png", 16, 16, true, [](int x, int y) {
    return (x + y) % 3 == 0 ? 0x00000000u : 0xFF000000u | 0x0A0B0C * (x + 1);
  });
  const Handle stripes = platform::loadPicture("stripes.png");
  platform::drawPicture(3, 4, stripes, 1);
  platform::drawPictureCentred(200, 100, 1.0, 0.0, stripes, 1, 1);
  ASSERT_TRUE(headless::saveBackBuffer("frame.png"));

  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface *)> saved(
      IMG_Load("frame.png"), SDL_FreeSurface);
  ASSERT_TRUE(saved);
  // The saved file has no alpha channel, so a viewer shows the frame opaque.
  EXPECT_FALSE(SDL_ISPIXELFORMAT_ALPHA(saved->format->format));
  // The loader may return a different pixel layout; after this conversion each pixel is one 32-bit
  // value with red, green and blue in the low 24 bits.
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface *)> rgb(
      SDL_ConvertSurfaceFormat(saved.get(), SDL_PIXELFORMAT_RGB888, 0),
      SDL_FreeSurface);
  ASSERT_TRUE(rgb);
  ASSERT_EQ(rgb->w, Screen::kWidth);
  ASSERT_EQ(rgb->h, Screen::kHeight);
  const Screen &screen = grab();
  // Differences are counted and checked once, so a bad frame gives one failure instead of one for
  // each pixel.
  int differing = 0;
  for (int y = 0; y < rgb->h; ++y)
    for (int x = 0; x < rgb->w; ++x) {
      // Rows are found by the pitch in bytes, as SDL may pad them beyond the width. The mask in
      // the comparison drops the unused top byte.
      const auto *row = reinterpret_cast<const std::uint32_t *>(
          static_cast<const std::uint8_t *>(rgb->pixels) + y * rgb->pitch);
      differing += (row[x] & 0xFFFFFF) != screen.at(x, y) ? 1 : 0;
    }
  EXPECT_EQ(differing, 0);
  // Two black frames would also be equal. The picture starts at 3, 4, so this is its pixel 1, 0,
  // which is not on a transparent diagonal.
  EXPECT_NE(screen.at(4, 4), kBlack); // something was drawn
}

} // namespace
