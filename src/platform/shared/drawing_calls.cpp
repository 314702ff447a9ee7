/*
 * Answers the game's picture and text calls by passing them to the stage's canvas and fonts.
 * Loading calls hand the slow work to the worker when there is one. Drawing calls first report
 * themselves through noteDrawn, then check the stage and any handle they take, and only then ask
 * where to draw, so a bad call is refused even when nothing is being drawn.
 */
#include "platform/shared/drawing_calls.h"

#include "platform/shared/canvas.h"
#include "platform/shared/fonts.h"
#include "platform/shared/pictures.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

using detail::Drawn;
using detail::noteDrawn;
using detail::Stage;
using detail::stageForDrawing;
using detail::stageForLoading;

// Changes nothing: it only confirms that the stage is up and the size is the canvas's fixed one.
int setScreenMode(int width, int height) {
  return stageForLoading() != nullptr && width == detail::kScreenWidth &&
                 height == detail::kScreenHeight
             ? 0
             : -1;
}

int clearBackBuffer() {
  if (stageForLoading() == nullptr)
    return -1;
  if (Stage *stage = stageForDrawing())
    stage->canvas().clear();
  return 0;
}

Handle loadPicture(const char *path) {
  Stage *stage = stageForLoading();
  detail::Worker *worker = detail::decodingWorker();
  if (stage != nullptr && worker != nullptr)
    return stage->canvas().loadPictureLater(path, *worker);
  // Without a stage a null canvas is passed on, which leaves the answer to loadPictureOn.
  return detail::loadPictureOn(stage ? &stage->canvas() : nullptr, path);
}

int loadPictureTiles(const char *path, int count, int across, int rows,
                     int tileWidth, int tileHeight, Handle *out) {
  Stage *stage = stageForLoading();
  detail::Worker *worker = detail::decodingWorker();
  if (stage != nullptr && worker != nullptr)
    return stage->canvas().loadPictureTilesLater(
        path, count, across, rows, tileWidth, tileHeight, out, *worker);
  return detail::loadPictureTilesOn(stage ? &stage->canvas() : nullptr, path,
                                    count, across, rows, tileWidth, tileHeight,
                                    out);
}

int drawPicture(int x, int y, Handle picture, int transparent) {
  noteDrawn(Drawn::At, picture, x, y, 0, 0, nullptr);
  Stage *loaded = stageForLoading();
  if (loaded == nullptr || !loaded->canvas().isPicture(picture))
    return -1;
  Stage *stage = stageForDrawing();
  // With drawing off, a known handle still answers 0.
  return stage ? stage->canvas().drawPicture(x, y, picture, transparent) : 0;
}

int drawPictureCentred(int x, int y, double scale, double angle, Handle picture,
                       int transparent, int mirrored) {
  noteDrawn(Drawn::Centred, picture, x, y, mirrored, 0, nullptr);
  Stage *loaded = stageForLoading();
  if (loaded == nullptr || !loaded->canvas().isPicture(picture))
    return -1;
  Stage *stage = stageForDrawing();
  return stage ? stage->canvas().drawPictureCentred(x, y, scale, angle, picture,
                                                    transparent, mirrored)
               : 0;
}

Handle createFont(const char *face, int size, int type, int italic) {
  Stage *stage = stageForLoading();
  if (stage == nullptr)
    return kNoHandle;
  // This way the handle comes back before any font file is looked for, so a face without a usable
  // font is refused only when drawn; create() refuses it at once.
  if (detail::Worker *worker = detail::decodingWorker())
    return stage->fonts().createLater(face, size, type, italic, *worker);
  return stage->fonts().create(face, size, type, italic);
}

int drawTextInFont(int x, int y, const char *text, Colour colour, Handle font) {
  noteDrawn(Drawn::FontText, font, x, y, 0, colour, text);
  Stage *loaded = stageForLoading();
  if (loaded == nullptr || !loaded->fonts().isFont(font))
    return -1;
  Stage *stage = stageForDrawing();
  return stage ? stage->fonts().draw(x, y, text, colour, font) : 0;
}

int drawFormattedText(int x, int y, Colour colour, const char *format, ...) {
  // Longer text is cut to 511 bytes and the terminator. Starting empty gives noteDrawn a valid
  // string when `format` is null.
  char text[512] = "";
  if (format != nullptr) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
  }
  noteDrawn(Drawn::Text, kNoHandle, x, y, 0, colour, text);
  if (stageForLoading() == nullptr || format == nullptr)
    return -1;
  Stage *stage = stageForDrawing();
  // drawDefault answers 0 when no default font opens, so unlike in drawTextInFont a missing font
  // is no error here.
  return stage ? stage->fonts().drawDefault(x, y, text, colour) : 0;
}

} // namespace platform
