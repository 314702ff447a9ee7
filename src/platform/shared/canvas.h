// The back buffer both backends draw into: an off-screen surface with SDL's
// software renderer. Rasterising with the same code everywhere is what makes a
// headless frame pixel-identical to the window's.
#pragma once

#include "platform/api/platform.h"
#include "platform/shared/sdl_ptr.h"
#include "platform/shared/worker.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::detail {

using platform::kScreenHeight;
using platform::kScreenWidth;

class Fonts;

// A PNG file read and decoded as the game's pictures are (its size checked
// first), into ARGB; null when it cannot be.
SdlPtr<SDL_Surface> loadArgb(const char *path);

class Canvas {
public:
  // nullptr when SDL refuses; SDL_GetError() says why.
  static std::unique_ptr<Canvas> create();

  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;
  ~Canvas();

  void clear();

  Handle loadPicture(const char *path);
  int loadPictureTiles(const char *path, int count, int across, int rows,
                       int tileWidth, int tileHeight, Handle *out);
  // The same, with the same handles and the same refusals, except that only
  // the file is read and its size checked here: the decoding goes to
  // `worker`, and the first draw of the picture waits for it if need be. A
  // picture whose data then does not decode draws nothing.
  Handle loadPictureLater(const char *path, Worker &worker);
  int loadPictureTilesLater(const char *path, int count, int across, int rows,
                            int tileWidth, int tileHeight, Handle *out,
                            Worker &worker);
  // Makes the texture of one picture whose decoding is done, if there is
  // one, so that few are left for their first draw; never waits. False when
  // none is left to make.
  bool settleOne();
  bool isPicture(Handle picture) const;

  int drawPicture(int x, int y, Handle picture, int transparent);
  int drawPictureCentred(int x, int y, double scale, double angle,
                         Handle picture, int transparent, int mirrored);
  // Blends a whole texture made on this canvas with its top-left at (x, y).
  void drawTexture(SDL_Texture *texture, int x, int y, int width, int height);

  SDL_Renderer *renderer() const { return renderer_.get(); }
  // The finished picture; every queued draw has landed when this returns.
  SDL_Surface *finishedSurface();
  // A copy of the finished picture that outlives the canvas.
  SdlPtr<SDL_Surface> snapshot();

private:
  // A picture is a rectangle of one loaded file (a whole file, or one tile).
  struct Picture {
    int texture;
    SDL_Rect source;
  };
  using Decoding = std::shared_ptr<Later<SdlPtr<SDL_Surface>>>;

  Canvas() = default;
  const Picture *find(Handle picture) const;
  // The index of a new texture.
  int addTexture(SDL_Surface *argb);
  int addLater(std::vector<unsigned char> png, Worker &worker);
  void addTiles(int texture, int count, int across, int tileWidth,
                int tileHeight, Handle *out);
  // The texture of a picture, made first if its decoding was handed over;
  // null when that decoding failed.
  SDL_Texture *texture(const Picture &picture);
  void makeTexture(std::size_t index);

  // Declared in the order they are made: destroyed in reverse, the textures
  // before their renderer and the renderer before its surface.
  SdlPtr<SDL_Surface> surface_;
  SdlPtr<SDL_Renderer> renderer_;
  std::vector<SdlPtr<SDL_Texture>> textures_;
  // Beside each texture: its decoding while it is handed over, else empty.
  std::vector<Decoding> decoding_;
  std::size_t unsettled_ = 0;
  std::vector<Picture> pictures_;
};

// A picture's pixels as 0x00RRGGBB, row-major; returns how many were copied.
int copyPixels(SDL_Surface &picture, std::uint32_t *out, int capacity);
bool savePng(SDL_Surface &picture, const char *path);

// What both backends set up for drawing: the image and font libraries, the
// canvas and the fonts, torn down in the right order (fonts hold textures of
// the canvas; TrueType must outlive every font).
class Stage {
public:
  // nullptr when something refuses; SDL_GetError() says why.
  static std::unique_ptr<Stage> open();

  Stage(const Stage &) = delete;
  Stage &operator=(const Stage &) = delete;
  ~Stage();

  Canvas &canvas() { return *canvas_; }
  Fonts &fonts() { return *fonts_; }

private:
  Stage() = default;

  bool trueTypeUp_ = false;
  bool imagesUp_ = false;
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<Fonts> fonts_;
};

} // namespace platform::detail
