// Fonts that can show Japanese, and text drawn onto the canvas with a small
// cache of rendered lines, so an unchanged score line is not rasterised again
// every tick.
#pragma once

#include "platform/api/platform.h"
#include "platform/shared/canvas.h"
#include "platform/shared/sdl_ptr.h"
#include "platform/shared/worker.h"

#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::detail {

struct FontFile {
  std::string path;
  int index = 0; // face inside a collection (.ttc)
};

struct TtfCloser {
  void operator()(TTF_Font *font) const { TTF_CloseFont(font); }
};
using TtfPtr = std::unique_ptr<TTF_Font, TtfCloser>;

// The installed font closest to `face` that can show Japanese; none when no
// installed font can. Opens fonts to check them, so TrueType must be up
// (the library running).
std::optional<FontFile> findJapaneseFont(const char *face);

class Fonts {
public:
  explicit Fonts(Canvas &canvas);
  Fonts(const Fonts &) = delete;
  Fonts &operator=(const Fonts &) = delete;
  ~Fonts();

  // type 2 antialiases; size is the pixel height of the em.
  Handle create(const char *face, int size, int type, int italic);
  // The same with a handle at once: the search for the face (fontconfig's
  // set-up is most of it) goes to `worker`, and the font opens at its first
  // draw, which waits for the search if need be. A face that cannot be had
  // then draws nothing.
  Handle createLater(const char *face, int size, int type, int italic,
                     Worker &worker);
  // Hands the search for the default face to `worker` ahead of its first
  // use.
  void findDefaultLater(Worker &worker);
  bool isFont(Handle font) const;

  // 0, or -1 when the font is not a loaded one.
  int draw(int x, int y, const char *text, Colour colour, Handle font);
  // In the 16-pixel default face, opened on first use; draws nothing when
  // there is no face to be had.
  int drawDefault(int x, int y, const char *text, Colour colour);
  // One line in the same face, light on a dark band, for the window's own
  // lines, which are drawn over the game's picture and never into it. Null
  // when no face can be had.
  SdlPtr<SDL_Surface> renderLine(const char *text);

private:
  using Search = std::shared_ptr<Later<std::vector<FontFile>>>;
  struct Font {
    TtfPtr ttf;
    bool antialiased = false;
    // While the search for a font created later is not yet taken up.
    Search search;
    int size = 0;
    bool italic = false;
  };
  static constexpr std::size_t kCachedTexts = 64;
  static constexpr std::size_t kCachedTextBytes = 256;
  struct CachedText {
    bool used = false;
    Handle font = 0;
    Colour colour = 0;
    std::uint64_t lastUse = 0;
    int width = 0;
    int height = 0;
    SdlPtr<SDL_Texture> texture;
    char text[kCachedTextBytes] = {};
  };

  // The font table key of the default face; created fonts start at 1.
  static constexpr Handle kDefaultKey = 0;

  const Font *find(Handle key) const;
  // A created font, opened first if it was created later; null when there
  // is none to draw with.
  const Font *opened(Handle key);
  static void open(Font &font);
  // The default face, opened at its first use; null without one.
  const Font *openedDefault();
  int drawWith(const Font &font, Handle key, int x, int y, const char *text,
               Colour colour);

  Canvas &canvas_;
  std::vector<Font> fonts_;
  Font default_;
  bool defaultTried_ = false;
  std::uint64_t clock_ = 0;
  std::array<CachedText, kCachedTexts> cache_;
};

} // namespace platform::detail
