// Font resolution and text drawing: the result screen's Japanese lines must
// show, in the plain 16-pixel default face, and READY antialiased.
#include "platform/api/platform.h"
#include "platform/headless/headless.h"
#include "platform/shared/fonts.h"
#include "support/scratch_folder.h"
#include "test_files.h"

#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace {

namespace headless = platform::headless;
using platform::Handle;
using platform_test::Screen;

// Starts the library with rendering on for each test, so that text leaves pixels which can be read
// back from the back buffer.
class platformFonts : public ::testing::Test {
protected:
  support::ScratchFolder folder_;

  void SetUp() override {
    headless::resetForTest();
    ASSERT_EQ(platform::startLibrary(), 0);
    headless::setRendering(true);
  }
  void TearDown() override { headless::resetForTest(); }

  // Each call overwrites the same buffer, so a reference from an earlier call shows the newer
  // frame. Copy the pixels to compare two frames.
  const Screen &grab() {
    headless::copyBackBuffer(screen_->pixels, Screen::kWidth * Screen::kHeight);
    return *screen_;
  }

  // Colours drawn inside the box, and whether anything lies outside it.
  struct Ink {
    std::set<std::uint32_t> colours;
    bool outside = false;
  };
  // Black is the empty background here, so text drawn in black would go unseen. With a box of no
  // size every drawn pixel counts as outside.
  Ink inkAround(int left, int top, int width, int height) {
    const Screen &screen = grab();
    Ink ink;
    for (int y = 0; y < Screen::kHeight; ++y)
      for (int x = 0; x < Screen::kWidth; ++x) {
        const std::uint32_t c = screen.at(x, y);
        if (c == 0)
          continue;
        if (x >= left && x < left + width && y >= top && y < top + height)
          ink.colours.insert(c);
        else
          ink.outside = true;
      }
    return ink;
  }

private:
  std::unique_ptr<Screen> screen_ = std::make_unique<Screen>();
};

// A font is accepted by its glyphs, not by its name: whatever face is asked for, the file found
// must hold Japanese.
TEST_F(platformFonts, FaceWithoutJapaneseIsPassedOverForOneWithIt) {
  // The face the game asks for is not installed here; a plain match would
  // give a Latin-only face.
  for (const char *face : {"メイリオ", "sans-serif", "No Such Face"}) {
    SCOPED_TRACE(face);
    const auto file = platform::detail::findJapaneseFont(face);
    ASSERT_TRUE(file.has_value());
    // One font file can hold several faces, so the index found with the path has to be passed on;
    // face 0 might be another one.
    const std::unique_ptr<TTF_Font, void (*)(TTF_Font *)> font(
        TTF_OpenFontIndex(file->path.c_str(), 16, file->index), TTF_CloseFont);
    ASSERT_TRUE(font) << file->path;
    // U+30CF is ハ, the first letter of the high score line drawn in the next test.
    EXPECT_NE(TTF_GlyphIsProvided32(font.get(), 0x30CF), 0) << file->path;
  }
}

TEST_F(platformFonts, DefaultTextShowsJapaneseInOneColourWithoutSmoothing) {
  platform::drawFormattedText(200, 250, platform::colourFromRgb(255, 255, 255),
                              "ハイスコア　%d", 1234);
  const Ink ink = inkAround(200, 250, 400, 24);
  EXPECT_FALSE(ink.outside);
  // Smoothed edges would add shades between white and black, so a set of one colour proves there
  // are none.
  EXPECT_EQ(ink.colours, std::set<std::uint32_t>{0xFFFFFF});
}

TEST_F(platformFonts, CreatedFontIsAntialiasedAtItsSize) {
  const Handle ready = platform::createFont("メイリオ", 30, 2, 0);
  ASSERT_GT(ready, 0);
  ASSERT_EQ(platform::drawTextInFont(300, 300, "R E A D Y", 0xFFFFFF, ready),
            0);
  const Ink ink = inkAround(300, 300, 300, 45);
  EXPECT_FALSE(ink.outside);
  // Full white must appear inside the strokes as well as the greys at their edges.
  EXPECT_TRUE(ink.colours.count(0xFFFFFF));
  EXPECT_GT(ink.colours.size(), 3u) << "edges are smoothed";
}

TEST_F(platformFonts, InvalidFontDrawsNothing) {
  for (Handle font : {0, -1, 5}) {
    EXPECT_EQ(platform::drawTextInFont(10, 10, "A", 0xFFFFFF, font), -1);
  }
  // The box is empty, so the check for ink outside it covers the whole screen.
  EXPECT_TRUE(inkAround(0, 0, 0, 0).colours.empty());
  EXPECT_FALSE(inkAround(0, 0, 0, 0).outside);
}

// Lines come from a cache after their first drawing: a line drawn again
// must look exactly as it did, and never like another line.
TEST_F(platformFonts, RepeatedLinesLookAsTheyDidTheFirstTime) {
  const Handle big = platform::createFont("sans-serif", 40, 0, 0);
  struct Line {
    const char *text;
    platform::Colour colour;
    Handle font; // 0: the default face
  };
  // Neighbours differ in one thing: the first two in colour, the next two in text, the first and
  // last in font. A cache that left one of these out of its key would return the wrong picture.
  const Line lines[] = {{"SCORE = 10", 0xFF0000, 0},
                        {"SCORE = 10", 0x00FF00, 0},
                        {"SCORE = 11", 0x00FF00, 0},
                        {"SCORE = 10", 0xFF0000, big}};
  std::vector<std::vector<std::uint32_t>> first;
  // Round 0 draws each line for the first time and keeps its picture; round 1 draws the same lines
  // again and compares.
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < std::size(lines); ++i) {
      const Line &line = lines[i];
      SCOPED_TRACE(testing::Message() << "round " << round << " line " << i);
      // Without this the previous line would still be on the screen and spoil both the colours and
      // the picture.
      platform::clearBackBuffer();
      if (line.font == 0)
        platform::drawFormattedText(0, 0, line.colour, "%s", line.text);
      else
        platform::drawTextInFont(0, 0, line.text, line.colour, line.font);
      EXPECT_EQ(inkAround(0, 0, 400, 60).colours,
                std::set<std::uint32_t>{line.colour});
      const Screen &screen = grab();
      // A copy of the top 60 rows, taken because the next grab reuses the screen buffer.
      std::vector<std::uint32_t> picture(screen.pixels,
                                         screen.pixels + 60 * Screen::kWidth);
      if (round == 0) {
        // Each new picture is compared with all earlier ones, so any two lines that look alike are
        // found.
        for (const auto &other : first)
          EXPECT_NE(picture, other);
        first.push_back(std::move(picture));
      } else {
        EXPECT_EQ(picture, first[i]);
      }
    }
}

} // namespace
