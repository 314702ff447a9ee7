/*
 * Turns PNG files into textures of a software renderer and draws them into an off-screen surface,
 * which can be copied, read out or saved. A file is read and its header checked first; decoding
 * then runs at once or on a worker, while textures are made on the thread that calls the canvas.
 * textures_ and decoding_ grow in step, one entry for each loaded file, and pictures_ maps a
 * handle to a texture index and a rectangle. A draw settles a pending decoding before it uses the
 * texture. The stage starts the libraries before the canvas and stops them after it.
 */
#include "platform/shared/canvas.h"

#include "platform/os/data_file.h"
#include "platform/shared/fonts.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace platform::detail {

namespace {

// Handles are index + 1, so that 0 and -1 never name anything.
constexpr std::size_t kReservedPictures = 1024;

bool paletteHasAlpha(const SDL_Palette *palette) {
  if (palette == nullptr)
    return false;
  // Each palette colour has its own alpha, so one entry short of opaque is enough.
  for (int i = 0; i < palette->ncolors; ++i)
    if (palette->colors[i].a != SDL_ALPHA_OPAQUE)
      return true;
  return false;
}

// A picture that says nothing about transparency (no alpha channel, no
// transparent colour) is drawn with its pure black left out, so sprites made
// on a black background need no mask.
void keyOutBlack(SDL_Surface &argb) {
  for (int y = 0; y < argb.h; ++y) {
    // pitch counts bytes and may be more than w * 4, so the row is found in bytes before it is
    // read as pixels.
    auto *row = reinterpret_cast<std::uint32_t *>(
        static_cast<std::uint8_t *>(argb.pixels) + y * argb.pitch);
    // The mask leaves alpha out of the test: 0xFF000000 becomes 0, fully transparent, while
    // 0xFF000001 stays as it is.
    for (int x = 0; x < argb.w; ++x)
      if ((row[x] & 0x00FFFFFFu) == 0)
        row[x] = 0;
  }
}

// A PNG's size, read from its header without decoding anything: 24 bytes
// claiming 50,000 x 50,000 pixels would otherwise ask for 10 GB.
bool pngSideWithinLimit(const std::vector<unsigned char> &png, int &width,
                        int &height) {
  static constexpr unsigned char kStart[16] = {0x89, 'P',  'N', 'G', '\r', '\n',
                                               0x1a, '\n', 0,   0,   0,    13,
                                               'I',  'H',  'D', 'R'};
  // 24 bytes reach the end of the second side, so the reads at 16 and 20 below stay inside the
  // vector.
  if (png.size() < 24 || std::memcmp(png.data(), kStart, sizeof kStart) != 0)
    return false;
  // The first byte weighs most: 0, 0, 2, 128 gives 2 * 256 + 128 = 640. Each byte is widened
  // before its shift, as a plain int could overflow at << 24.
  const auto bigEndian = [&png](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
           std::uint32_t{png[at + 2]} << 8 | std::uint32_t{png[at + 3]};
  };
  const std::uint32_t side[2] = {bigEndian(16), bigEndian(20)};
  // Checked while still unsigned, ahead of the casts to int; a side of zero is refused too.
  for (const std::uint32_t s : side)
    if (s < 1 || s > kMostPictureSide)
      return false;
  width = static_cast<int>(side[0]);
  height = static_cast<int>(side[1]);
  return true;
}

// Pictures are PNG files, whatever else the image library could decode:
// only a PNG's size is checked before decoding.
bool readPng(const char *path, std::vector<unsigned char> &png, int &width,
             int &height) {
  // The header is looked at only if the file was read, and width and height are set only when this
  // is true.
  return readDataFile(path, kMostDataFileBytes, png) &&
         pngSideWithinLimit(png, width, height);
}

// Needs nothing of the canvas: the worker runs it too.
SdlPtr<SDL_Surface> decodeArgb(const std::vector<unsigned char> &png) {
  // The stream reads png in place, without a copy, so the bytes must stay put until the decoding
  // below is over; the surface has pixels of its own.
  SDL_RWops *memory =
      SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  if (memory == nullptr)
    return nullptr;
  SdlPtr<SDL_Surface> raw(IMG_LoadPNG_RW(memory));
  // IMG_LoadPNG_RW leaves the stream open, so it is closed here, ahead of the null check, whether
  // or not the decoding worked.
  SDL_RWclose(memory);
  if (!raw)
    return nullptr;
  // Asked of the raw surface: after the conversion every surface has an alpha channel and the
  // difference is gone.
  const bool ownTransparency = SDL_ISPIXELFORMAT_ALPHA(raw->format->format) ||
                               SDL_HasColorKey(raw.get()) == SDL_TRUE ||
                               paletteHasAlpha(raw->format->palette);
  SdlPtr<SDL_Surface> argb(
      SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb)
    return nullptr;
  if (!ownTransparency)
    keyOutBlack(*argb);
  return argb;
}

// Every handle of `out` invalid to begin with; false when the grid asked for
// cannot be cut from any picture.
bool tileGridAsked(int count, int across, int rows, int tileWidth,
                   int tileHeight, Handle *out) {
  if (out == nullptr || count <= 0)
    return false;
  for (int i = 0; i < count; ++i)
    out[i] = kNoHandle;
  // Fewer tiles than the grid holds are fine: of a 4 x 3 grid, 10 pass and 13 do not.
  return across > 0 && rows > 0 && tileWidth > 0 && tileHeight > 0 &&
         count <= across * rows;
}

// Only the exact value 1 blends. Any other copies pixels whatever their alpha, so a keyed-out
// pixel, stored as 0, lands as black.
SDL_BlendMode blendFor(int transparent) {
  return transparent == 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
}

} // namespace

SdlPtr<SDL_Surface> loadArgb(const char *path) {
  std::vector<unsigned char> png;
  int width = 0;
  int height = 0;
  return readPng(path, png, width, height) ? decodeArgb(png) : nullptr;
}

std::unique_ptr<Canvas> Canvas::create() {
  std::unique_ptr<Canvas> canvas(new Canvas);
  // No alpha in the back buffer: an opaque copy of a see-through pixel must
  // not make the saved frame see-through.
  canvas->surface_.reset(SDL_CreateRGBSurfaceWithFormat(
      0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888));
  if (!canvas->surface_)
    return nullptr;
  canvas->renderer_.reset(SDL_CreateSoftwareRenderer(canvas->surface_.get()));
  if (!canvas->renderer_)
    return nullptr;
  // Reserving sets no limit. Past it the vectors move their contents, which handles and indices
  // survive but a pointer from find() does not.
  canvas->textures_.reserve(kReservedPictures);
  canvas->decoding_.reserve(kReservedPictures);
  canvas->pictures_.reserve(kReservedPictures);
  canvas->clear();
  return canvas;
}

Canvas::~Canvas() = default;

void Canvas::clear() {
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_.get());
}

namespace {

// Null when SDL refuses. Nearest scaling takes one source pixel for each drawn one, so a resized
// sprite is not blurred with its neighbours.
SdlPtr<SDL_Texture> textureOf(SDL_Renderer *renderer, SDL_Surface *argb) {
  SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer, argb));
  if (texture)
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  return texture;
}

} // namespace

int Canvas::addTexture(SDL_Surface *argb) {
  SdlPtr<SDL_Texture> texture = textureOf(renderer_.get(), argb);
  if (!texture)
    return -1;
  textures_.push_back(std::move(texture));
  // The empty entry keeps decoding_ as long as textures_, since one index serves both, and marks
  // this texture as having nothing to wait for.
  decoding_.emplace_back();
  return static_cast<int>(textures_.size()) - 1;
}

int Canvas::addLater(std::vector<unsigned char> png, Worker &worker) {
  // An empty texture holds the place, so the index is final before anything is decoded.
  textures_.emplace_back();
  // The task owns the bytes it decodes, so it depends on neither the caller's vector nor the
  // canvas.
  decoding_.push_back(handOver<SdlPtr<SDL_Surface>>(
      worker, [png = std::move(png)] { return decodeArgb(png); }));
  ++unsettled_;
  return static_cast<int>(textures_.size()) - 1;
}

// Needs a decoding at `index`, which both callers check; a second run for the same one would also
// take unsettled_ down twice.
void Canvas::makeTexture(std::size_t index) {
  const SdlPtr<SDL_Surface> argb = std::move(decoding_[index]->get());
  // Cleared even when the decoding failed, so a broken picture is settled once: its texture stays
  // null and its draws return -1.
  decoding_[index].reset();
  --unsettled_;
  if (argb)
    textures_[index] = textureOf(renderer_.get(), argb.get());
}

SDL_Texture *Canvas::texture(const Picture &picture) {
  const auto index = static_cast<std::size_t>(picture.texture);
  if (decoding_[index])
    makeTexture(index);
  return textures_[index].get();
}

bool Canvas::settleOne() {
  if (unsettled_ == 0)
    return false;
  // Takes the first finished decoding and passes over those still running. Making one texture at
  // most keeps the cost of a call small.
  for (std::size_t i = 0; i < decoding_.size(); ++i)
    if (decoding_[i] && decoding_[i]->done()) {
      makeTexture(i);
      break;
    }
  // Also true when nothing was ready yet: with two pending and one done, the count falls to 1 and
  // the answer is true; once that one is made it is false.
  return unsettled_ > 0;
}

Handle Canvas::loadPicture(const char *path) {
  SdlPtr<SDL_Surface> argb = loadArgb(path);
  if (!argb)
    return kNoHandle;
  const int texture = addTexture(argb.get());
  if (texture < 0)
    return kNoHandle;
  // Added only once the texture exists, so a failed load uses up no handle. The size after the
  // push is the handle: the first picture gets 1.
  pictures_.push_back({texture, {0, 0, argb->w, argb->h}});
  return static_cast<Handle>(pictures_.size());
}

int Canvas::loadPictureTiles(const char *path, int count, int across, int rows,
                             int tileWidth, int tileHeight, Handle *out) {
  if (!tileGridAsked(count, across, rows, tileWidth, tileHeight, out))
    return -1;
  SdlPtr<SDL_Surface> argb = loadArgb(path);
  // A picture smaller than its grid would give tiles that reach outside it.
  if (!argb || argb->w < across * tileWidth || argb->h < rows * tileHeight)
    return -1;
  const int texture = addTexture(argb.get());
  if (texture < 0)
    return -1;
  // `out` is filled only here, so a failure after the grid check leaves every entry at kNoHandle.
  addTiles(texture, count, across, tileWidth, tileHeight, out);
  return 0;
}

void Canvas::addTiles(int texture, int count, int across, int tileWidth,
                      int tileHeight, Handle *out) {
  for (int i = 0; i < count; ++i) {
    // Tiles run left to right, then down: with 4 across and 32 x 32 tiles, i = 6 is column 2 of
    // row 1, its corner at (64, 32).
    const SDL_Rect tile{(i % across) * tileWidth, (i / across) * tileHeight,
                        tileWidth, tileHeight};
    pictures_.push_back({texture, tile});
    out[i] = static_cast<Handle>(pictures_.size());
  }
}

Handle Canvas::loadPictureLater(const char *path, Worker &worker) {
  std::vector<unsigned char> png;
  int width = 0;
  int height = 0;
  if (!readPng(path, png, width, height))
    return kNoHandle;
  const int texture = addLater(std::move(png), worker);
  pictures_.push_back({texture, {0, 0, width, height}});
  return static_cast<Handle>(pictures_.size());
}

int Canvas::loadPictureTilesLater(const char *path, int count, int across,
                                  int rows, int tileWidth, int tileHeight,
                                  Handle *out, Worker &worker) {
  if (!tileGridAsked(count, across, rows, tileWidth, tileHeight, out))
    return -1;
  std::vector<unsigned char> png;
  int width = 0;
  int height = 0;
  // The header's size is the decoded picture's.
  if (!readPng(path, png, width, height) || width < across * tileWidth ||
      height < rows * tileHeight)
    return -1;
  const int texture = addLater(std::move(png), worker);
  addTiles(texture, count, across, tileWidth, tileHeight, out);
  return 0;
}

const Canvas::Picture *Canvas::find(Handle picture) const {
  if (picture < 1 || static_cast<std::size_t>(picture) > pictures_.size())
    return nullptr;
  // Valid only until the next load, which may move the vector.
  return &pictures_[static_cast<std::size_t>(picture) - 1];
}

bool Canvas::isPicture(Handle picture) const {
  return find(picture) != nullptr;
}

int Canvas::drawPicture(int x, int y, Handle picture, int transparent) {
  const Picture *p = find(picture);
  SDL_Texture *texture = p != nullptr ? this->texture(*p) : nullptr;
  if (texture == nullptr)
    return -1;
  // The mode stays with the texture, and tiles of one file share it, so it is set again for each
  // draw.
  SDL_SetTextureBlendMode(texture, blendFor(transparent));
  const SDL_Rect target{x, y, p->source.w, p->source.h};
  return SDL_RenderCopy(renderer_.get(), texture, &p->source, &target) == 0
             ? 0
             : -1;
}

int Canvas::drawPictureCentred(int x, int y, double scale, double angle,
                               Handle picture, int transparent, int mirrored) {
  const Picture *p = find(picture);
  SDL_Texture *texture = p != nullptr ? this->texture(*p) : nullptr;
  if (texture == nullptr)
    return -1;
  SDL_SetTextureBlendMode(texture, blendFor(transparent));
  // Size rounded once, then halved by integer division: an odd width puts
  // the extra pixel right of the centre, the same for every picture.
  const int width = static_cast<int>(std::lround(p->source.w * scale));
  const int height = static_cast<int>(std::lround(p->source.h * scale));
  // An 11 pixel side at scale 1.5 is 16.5, rounded to 17; 17 / 2 is 8, so it covers x - 8 to x +
  // 8.
  const SDL_Rect target{x - width / 2, y - height / 2, width, height};
  if (angle == 0.0 && mirrored != 1)
    return SDL_RenderCopy(renderer_.get(), texture, &p->source, &target) == 0
               ? 0
               : -1;
  // `angle` is in radians and SDL turns clockwise by degrees: pi / 2 becomes 90.
  const double degrees = angle * 180.0 / std::numbers::pi;
  const SDL_RendererFlip flip =
      mirrored == 1 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
  // A null centre turns the picture about the middle of `target`, so (x, y) stays its centre.
  return SDL_RenderCopyEx(renderer_.get(), texture, &p->source, &target,
                          degrees, nullptr, flip) == 0
             ? 0
             : -1;
}

void Canvas::drawTexture(SDL_Texture *texture, int x, int y, int width,
                         int height) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  const SDL_Rect target{x, y, width, height};
  SDL_RenderCopy(renderer_.get(), texture, nullptr, &target);
}

SDL_Surface *Canvas::finishedSurface() {
  // SDL may hold draws back in a batch, so the pixels are current only after the flush. The
  // surface remains the canvas's own.
  SDL_RenderFlush(renderer_.get());
  return surface_.get();
}

SdlPtr<SDL_Surface> Canvas::snapshot() {
  return SdlPtr<SDL_Surface>(SDL_DuplicateSurface(finishedSurface()));
}

int copyPixels(SDL_Surface &picture, std::uint32_t *out, int capacity) {
  // Rows are read below as 32-bit 0x00RRGGBB values, so a picture of another layout copies
  // nothing.
  if (out == nullptr || capacity <= 0 ||
      picture.format->format != SDL_PIXELFORMAT_RGB888)
    return 0;
  const SDL_Surface *surface = &picture;
  int copied = 0;
  // `capacity` may end the copy inside a row: a 100 x 50 picture with room for 250 gives two rows
  // and half of the third.
  for (int y = 0; y < surface->h && copied < capacity; ++y) {
    const auto *row = reinterpret_cast<const std::uint32_t *>(
        static_cast<const std::uint8_t *>(surface->pixels) +
        y * surface->pitch);
    // The top byte means nothing in this format, so it is masked to zero.
    for (int x = 0; x < surface->w && copied < capacity; ++x)
      out[copied++] = row[x] & 0x00FFFFFFu;
  }
  return copied;
}

namespace {

// Collects what the PNG encoder writes: it reports no failure of the file
// it writes to (a full disk gives a cut file and success), so the file is
// written here instead, with every step checked.
size_t appendBytes(SDL_RWops *stream, const void *from, size_t size,
                   size_t count) {
  // savePng put its own vector here, and that vector outlives the stream.
  auto *bytes =
      static_cast<std::vector<unsigned char> *>(stream->hidden.unknown.data1);
  const auto *first = static_cast<const unsigned char *>(from);
  try {
    bytes->insert(bytes->end(), first, first + size * count);
  } catch (const std::bad_alloc &) {
    return 0; // the encoder's own error path, not an exception through C
  }
  // SDL counts items, not bytes: size 4 and count 10 append 40 bytes and return 10.
  return count;
}

// The collector only takes writes; these are the failure answers SDL expects from a stream that
// cannot do the rest.
Sint64 noSize(SDL_RWops *) { return -1; }
Sint64 noSeek(SDL_RWops *, Sint64, int) { return -1; }
size_t noRead(SDL_RWops *, void *, size_t, size_t) { return 0; }
// Frees the stream alone; the vector is still to be read by savePng.
int closeCollector(SDL_RWops *stream) {
  SDL_FreeRW(stream);
  return 0;
}

} // namespace

bool savePng(SDL_Surface &picture, const char *path) {
  if (path == nullptr)
    return false;
  std::vector<unsigned char> png;
  SDL_RWops *collector = SDL_AllocRW();
  if (collector == nullptr)
    return false;
  collector->size = noSize;
  collector->seek = noSeek;
  collector->read = noRead;
  collector->write = appendBytes;
  collector->close = closeCollector;
  collector->hidden.unknown.data1 = &png;
  // The 1 makes the encoder close the stream, so it is not freed here. The file is opened only
  // afterwards, so a failed encoding leaves one already at `path` untouched.
  if (IMG_SavePNG_RW(&picture, collector, 1) != 0 || png.empty())
    return false;
  std::FILE *file = std::fopen(path, "wb");
  if (file == nullptr)
    return false;
  const bool written =
      std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose comes first so that the file is closed even after a short write. Its result counts
  // because buffered bytes may fail to reach the disk only now.
  return std::fclose(file) == 0 && written;
}

std::unique_ptr<Stage> Stage::open() {
  // Owned from the start, so each early return runs the destructor, which undoes what the flags
  // record. Only a stage with canvas and fonts gets out, which canvas() and fonts() rely on.
  std::unique_ptr<Stage> stage(new Stage);
  if (TTF_Init() != 0)
    return nullptr;
  stage->trueTypeUp_ = true;
  // PNG support is all the game needs; a missing decoder shows as failed
  // loads, not as a failed start.
  IMG_Init(IMG_INIT_PNG);
  stage->imagesUp_ = true;
  stage->canvas_ = Canvas::create();
  if (!stage->canvas_)
    return nullptr;
  stage->fonts_ = std::make_unique<Fonts>(*stage->canvas_);
  return stage;
}

Stage::~Stage() {
  // Reset by hand: left to themselves, the members would go after this body, when IMG_Quit and
  // TTF_Quit had already run.
  fonts_.reset();
  canvas_.reset();
  if (imagesUp_)
    IMG_Quit();
  if (trueTypeUp_)
    TTF_Quit();
}

} // namespace platform::detail
