// The window's output: the game's picture laid out once a present, the
// touch controls beside it, and the window's own lines over it (a
// recording's notice, the caption, a player's key's line, the options
// panel), each turned from text into a texture in one place, in the
// window's one face. None of them is ever drawn into the game's picture.
#pragma once

#include "platform/shared/canvas.h"
#include "platform/shared/sdl_ptr.h"
#include "platform/window/touch_controls.h"
#include "platform/window/window_display.h"

#include <SDL.h>

#include <string>

namespace platform::detail {

class Fonts;

// Where everything goes in the window's output, in its pixels.
struct OutputLayout {
  int width = kScreenWidth;
  int height = kScreenHeight;
  TouchLayout touch;
};

class WindowOutput {
public:
  // The renderer and the picture's texture for `window`; false when one
  // refuses (SDL_GetError() says why).
  bool open(SDL_Window *window);
  // The face the lines are written in, from the stage's fonts.
  void useFonts(Fonts &fonts) { fonts_ = &fonts; }
  SDL_Renderer *renderer() const { return renderer_.get(); }

  OutputLayout layOut(const TouchControls &touch) const;

  // The game drew into the back buffer: the next present shows it, if it
  // differs from the one shown.
  void pictureDrawn() {
    pictureChanged_ = true;
    drawnYet_ = true;
  }
  // Something beside the game's picture changed (a line, the size, the
  // buttons): the next presents draw everything anew.
  void redrawLater();
  // Whether any picture went out yet: the first is the game's own.
  bool presentedYet() const { return presentedYet_; }

  // A recording's notice at the picture's foot, for good.
  void showNotice(const std::string &line);
  // The program's caption (window_config.h) at the picture's head, or none;
  // made again only when its line changes.
  void showCaption(const char *line);
  // A player's key's line at the picture's top, for a while or for good.
  void flash(const std::string &line, bool forGood);
  void endFlash();
  // Ends a flash whose while is over.
  void endFlashIfDue();
  // The options panel over the picture, or none.
  void showPanel(const SdlPtr<SDL_Surface> &panel);
  void dropPanel();
  // Where the panel was last drawn in the output; null when it shows not.
  const SDL_Rect *panelPlace() const;

  // The page's canvas takes the shape the page shows it in (a phone
  // turned, the buttons came or went). True when it took a new size.
  bool fitCanvasToPage(bool touchShown);

  // The frame's present: the picture with the caption and the lines, when
  // anything changed since the last.
  void present(Canvas &canvas, const TouchControls &touch, bool panelShown);
  // The picture again with the lines, at once: the frame loop presents
  // nothing while the game is held.
  void showNow(Canvas &canvas, const TouchControls &touch, bool panelShown);
  // The picture and the touch controls in the back buffer, not yet on
  // screen.
  void drawPicture(Canvas &canvas, const TouchControls &touch, bool panelShown);

private:
  void drawPicture(Canvas &canvas, const OutputLayout &layout,
                   const TouchControls &touch, bool panelShown);
  void drawCaption(const OutputLayout &layout);
  void drawLines(const OutputLayout &layout, bool panelShown);
  // Text to a texture, the one way every line is made.
  SdlPtr<SDL_Texture> lineTexture(const char *line);
  SdlPtr<SDL_Texture> textureOf(SDL_Surface *surface);

  SDL_Window *window_ = nullptr;
  Fonts *fonts_ = nullptr;
  SdlPtr<SDL_Renderer> renderer_;
  SdlPtr<SDL_Texture> screen_;
  // Each tick's picture is presented twice with nothing drawn in between;
  // the second upload would only spend a software renderer's time again.
  bool pictureChanged_ = true;
  // Nothing goes out before the game's first picture: a present at the
  // first tick would show black just before the title.
  bool drawnYet_ = false;
  bool presentedYet_ = false;
  // The picture is drawn anew for this many presents after redrawLater (a
  // change of size among its callers), however still it is, and at the
  // start: an OpenGL drawable resized before a swap
  // (a window resized as it opens, before its first picture) takes its new
  // size only at that swap, so the first picture after it may come out cut
  // at the old size; the next one mends it.
  int wholePresents_ = 2;
  // And a still screen (the title between cursor moves) is drawn anew each
  // tick into the same picture.
  ShownPicture shown_;
  // Null when there is none.
  SdlPtr<SDL_Texture> notice_;
  SdlPtr<SDL_Texture> caption_;
  const char *captionLine_ = nullptr;
  SdlPtr<SDL_Texture> flash_;
  Uint64 flashUntil_ = 0;
  SdlPtr<SDL_Texture> panel_;
  SDL_Rect panelPlace_{};
  // The touch controls' pictures, loaded when they first show.
  SdlPtr<SDL_Texture> touchArt_;
  bool touchArtTried_ = false;
};

} // namespace platform::detail
