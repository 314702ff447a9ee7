// Picture loading as both backends answer the game's calls, so that the
// simulator's frames and the window's come from pictures loaded alike. Each
// backend passes the canvas of its running library, or nullptr before the
// start and after the end.
#pragma once

#include "platform/api/platform.h"
#include "platform/shared/canvas.h"

namespace platform::detail {

Handle loadPictureOn(Canvas *canvas, const char *path);
int loadPictureTilesOn(Canvas *canvas, const char *path, int count, int across,
                       int rows, int tileWidth, int tileHeight, Handle *out);

} // namespace platform::detail
