/*
 * Passes picture loading on to the given canvas, or answers with failure itself when there is
 * none.
 */
#include "platform/shared/pictures.h"

namespace platform::detail {

Handle loadPictureOn(Canvas *canvas, const char *path) {
  return canvas != nullptr ? canvas->loadPicture(path) : kNoHandle;
}

int loadPictureTilesOn(Canvas *canvas, const char *path, int count, int across,
                       int rows, int tileWidth, int tileHeight, Handle *out) {
  if (canvas == nullptr) {
    // All count entries are overwritten, so no stale handle survives; a null out is skipped.
    for (int i = 0; out != nullptr && i < count; ++i)
      out[i] = kNoHandle;
    return -1;
  }
  return canvas->loadPictureTiles(path, count, across, rows, tileWidth,
                                  tileHeight, out);
}

} // namespace platform::detail
