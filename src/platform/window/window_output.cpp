/*
 * Composes what the window puts out: the game's canvas is uploaded into one streaming texture,
 * drawn at its fitted place, and the touch controls and text textures are copied over it. Every
 * texture here belongs to the renderer that open makes, so open has to succeed before the other
 * calls. Changing a line only swaps its texture and calls redrawLater; the drawing itself waits
 * for present, which does nothing while the output would stay the same. One OutputLayout, taken
 * from the renderer's current size, places everything within a present.
 */
#include "platform/window/window_output.h"

#include "platform/shared/fonts.h"
#include "platform/shared/pictures.h"
#include "platform/web/window_host.h"

namespace platform::detail {

namespace {

// How long a player's key's line stays, in milliseconds.
constexpr Uint64 kFlashMilliseconds = 1500;

// The options panel lets a little of the picture through.
constexpr Uint8 kPanelAlpha = 240;

} // namespace

bool WindowOutput::open(SDL_Window *window) {
  window_ = window;
  // No vsync: the frame clock paces the game, so a 144 Hz display or an
  // X server without vertical blank runs it at the same speed.
  renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED));
  // In the page, without WebGL, this one draws into a plain 2D canvas.
  if (!renderer_)
    renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_)
    return false;
  screen_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                  SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                  kScreenHeight));
  if (!screen_)
    return false;
  // The canvas is opaque, so the copy replaces what lies under it and skips blending.
  SDL_SetTextureBlendMode(screen_.get(), SDL_BLENDMODE_NONE);
  return true;
}

OutputLayout WindowOutput::layOut(const TouchControls &touch) const {
  OutputLayout out;
  SDL_GetRendererOutputSize(renderer_.get(), &out.width, &out.height);
  const double points = host::pointsAcross(window_);
  // The last argument is output pixels per page point: 1600 pixels across 800 points give 2.0.
  // Without a usable point width it falls back to 1.0.
  out.touch =
      layOutTouch(out.width, out.height, points > 0 ? out.width / points : 1.0);
  // Without the buttons the picture gets the whole output: 1920 x 1080 gives a 1440 x 1080 picture
  // at x = 240.
  if (!touch.shown())
    out.touch.picture = fitPicture(out.width, out.height);
  return out;
}

// Forgetting the shown picture makes the next comparison count as a change, and the count forces
// one more present after it. That second one still waits for pictureDrawn, because present clears
// pictureChanged_ each time.
void WindowOutput::redrawLater() {
  pictureChanged_ = true;
  shown_.forget();
  wholePresents_ = 2;
}

SdlPtr<SDL_Texture> WindowOutput::textureOf(SDL_Surface *surface) {
  return SdlPtr<SDL_Texture>(surface != nullptr ? SDL_CreateTextureFromSurface(
                                                      renderer_.get(), surface)
                                                : nullptr);
}

SdlPtr<SDL_Texture> WindowOutput::lineTexture(const char *line) {
  if (fonts_ == nullptr)
    return nullptr;
  // SDL copies the pixels into the texture, so the surface need not outlive this statement.
  return textureOf(fonts_->renderLine(line).get());
}

void WindowOutput::showNotice(const std::string &line) {
  SdlPtr<SDL_Texture> notice = lineTexture(line.c_str());
  // A line that could not be made leaves the earlier notice standing.
  if (notice)
    notice_ = std::move(notice);
  redrawLater();
}

void WindowOutput::showCaption(const char *line) {
  // Compares the pointer, not the text, which keeps this cheap enough to ask at every present; a
  // new caption has to come at a new address to be noticed.
  if (line == captionLine_)
    return;
  captionLine_ = line;
  caption_.reset();
  if (line != nullptr)
    caption_ = lineTexture(line);
  redrawLater();
}

void WindowOutput::flash(const std::string &line, bool forGood) {
  flash_ = lineTexture(line.c_str());
  // The largest Uint64 is a time the clock never reaches, so only endFlash or another flash ends
  // such a line. Otherwise a line shown at 10000 ms is due at 11500.
  flashUntil_ = forGood ? ~Uint64{0} : SDL_GetTicks64() + kFlashMilliseconds;
  redrawLater();
}

void WindowOutput::endFlash() {
  flash_.reset();
  redrawLater();
}

void WindowOutput::endFlashIfDue() {
  // Testing flash_ first matters: without it, every call after the due time would ask for a full
  // redraw.
  if (flash_ && SDL_GetTicks64() >= flashUntil_)
    endFlash();
}

// A null panel surface leaves no panel. Unlike the lines, this and dropPanel do not call
// redrawLater, so the caller has to arrange for the redraw.
void WindowOutput::showPanel(const SdlPtr<SDL_Surface> &panel) {
  panel_ = textureOf(panel.get());
  if (panel_) {
    SDL_SetTextureAlphaMod(panel_.get(), kPanelAlpha);
    SDL_SetTextureBlendMode(panel_.get(), SDL_BLENDMODE_BLEND);
  }
}

void WindowOutput::dropPanel() { panel_.reset(); }

const SDL_Rect *WindowOutput::panelPlace() const {
  // The place is the one drawLines last stored, so it is stale or empty between showPanel and the
  // next draw. The pointer refers to a member and follows later draws.
  return panel_ ? &panelPlace_ : nullptr;
}

bool WindowOutput::fitCanvasToPage(bool touchShown) {
  double width = 0;
  double height = 0;
  if (!host::canvasShownAt(width, height))
    return false;
  const SDL_Point wanted = canvasForPage(width, height, touchShown);
  int now = 0;
  int nowHeight = 0;
  SDL_GetWindowSize(window_, &now, &nowHeight);
  // Resizing only on a real difference keeps repeated calls from forcing whole presents each time.
  // For a page area of 400 x 800 with the buttons shown, the wanted canvas is 800 x 1600.
  if (wanted.x == now && wanted.y == nowHeight)
    return false;
  SDL_SetWindowSize(window_, wanted.x, wanted.y);
  redrawLater();
  return true;
}

void WindowOutput::drawPicture(Canvas &canvas, const OutputLayout &layout,
                               const TouchControls &touch, bool panelShown) {
  SDL_Surface *picture = canvas.finishedSurface();
  SDL_UpdateTexture(screen_.get(), nullptr, picture->pixels, picture->pitch);
  // Qualified because the member functions of the same name hide the free one.
  detail::drawPicture(renderer_.get(), screen_.get(), layout.touch.picture);
  if (!touch.shown())
    return;
  if (!touchArtTried_) {
    // Set before loading, so a picture that fails to load is tried once and not again at every
    // frame; the controls are then drawn with a null texture.
    touchArtTried_ = true;
    const SdlPtr<SDL_Surface> art = loadArgb("Image/touch.png");
    touchArt_ = textureOf(art.get());
    if (touchArt_) {
      SDL_SetTextureBlendMode(touchArt_.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(touchArt_.get(), SDL_ScaleModeLinear);
    }
  }
  drawTouchControls(renderer_.get(), touchArt_.get(), layout.touch, touch,
                    panelShown);
}

void WindowOutput::drawPicture(Canvas &canvas, const TouchControls &touch,
                               bool panelShown) {
  drawPicture(canvas, layOut(touch), touch, panelShown);
}

void WindowOutput::drawCaption(const OutputLayout &layout) {
  if (!caption_)
    return;
  int width = 0;
  int height = 0;
  SDL_QueryTexture(caption_.get(), nullptr, nullptr, &width, &height);
  // Where the picture is now: at the top of an upright screen while the
  // touch controls show.
  const SDL_Rect picture = layout.touch.picture;
  // Centred at the picture's head, in the scale of the picture.
  const int w = width * picture.w / kScreenWidth;
  const int h = height * picture.h / kScreenHeight;
  // In a 1600 x 1200 picture a caption texture of 300 x 24 becomes 600 x 48, placed 500 from the
  // picture's left and 24 from its top.
  const SDL_Rect place{picture.x + (picture.w - w) / 2,
                       picture.y + picture.h / 50, w, h};
  SDL_RenderCopy(renderer_.get(), caption_.get(), nullptr, &place);
}

// A recording's notice at the picture's foot, the player's key at its top,
// centred, and the options panel where placePanel puts it.
void WindowOutput::drawLines(const OutputLayout &layout, bool panelShown) {
  const SDL_Rect picture = layout.touch.picture;
  const auto scaled = [&picture](SDL_Texture *texture) {
    int width = 0;
    int height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    return SDL_Point{width * picture.w / kScreenWidth,
                     height * picture.h / kScreenHeight};
  };
  if (notice_) {
    const SDL_Point size = scaled(notice_.get());
    const SDL_Rect place{picture.x + picture.w / 100,
                         picture.y + picture.h - size.y - picture.h / 100,
                         size.x, size.y};
    SDL_RenderCopy(renderer_.get(), notice_.get(), nullptr, &place);
  }
  if (flash_) {
    const SDL_Point size = scaled(flash_.get());
    // Starts lower than the caption: 30 against 12 in a picture 600 high.
    const SDL_Rect place{picture.x + (picture.w - size.x) / 2,
                         picture.y + picture.h / 20, size.x, size.y};
    SDL_RenderCopy(renderer_.get(), flash_.get(), nullptr, &place);
  }
  if (panelShown && panel_) {
    SDL_Point panel{};
    SDL_QueryTexture(panel_.get(), nullptr, nullptr, &panel.x, &panel.y);
    // The panel's own size goes in without the picture's scale; placePanel decides the size and
    // place, kept for panelPlace.
    panelPlace_ = placePanel(layout.touch, panel, layout.width, layout.height);
    SDL_RenderCopy(renderer_.get(), panel_.get(), nullptr, &panelPlace_);
  }
}

void WindowOutput::present(Canvas &canvas, const TouchControls &touch,
                           bool panelShown) {
  // changesTo must stay left of the count: it also remembers the picture, and a forced present
  // that skipped it would leave shown_ out of date and cause a needless present afterwards.
  if (pictureChanged_ && drawnYet_ &&
      (shown_.changesTo(*canvas.finishedSurface()) || wholePresents_ > 0)) {
    const OutputLayout layout = layOut(touch);
    drawPicture(canvas, layout, touch, panelShown);
    drawCaption(layout);
    drawLines(layout, panelShown);
    SDL_RenderPresent(renderer_.get());
    presentedYet_ = true;
    if (wholePresents_ > 0)
      --wholePresents_;
  }
  // Cleared even when nothing went out, so the pixels are not compared again until pictureDrawn or
  // redrawLater.
  pictureChanged_ = false;
}

// Bypasses the change test and leaves shown_, pictureChanged_ and wholePresents_ as they are, so
// the next present decides as if this had not happened.
void WindowOutput::showNow(Canvas &canvas, const TouchControls &touch,
                           bool panelShown) {
  const OutputLayout layout = layOut(touch);
  drawPicture(canvas, layout, touch, panelShown);
  drawLines(layout, panelShown);
  SDL_RenderPresent(renderer_.get());
  presentedYet_ = true;
}

} // namespace platform::detail
