/*
 * Reads pixels back from the running session, either through the renderer or straight from the
 * canvas; both give 0 without a session.
 */
#include "platform/window/window_probe.h"

#include "platform/window/session.h"

namespace platform::detail {

int readWindowPixels(std::uint32_t *out, int capacity) {
  Session *s = runningSession();
  if (s == nullptr || out == nullptr || capacity < kScreenWidth * kScreenHeight)
    return 0;
  // Drawn afresh because a back buffer's content is undefined after a present.
  s->output.drawPicture(s->stage->canvas(), s->touch,
                        s->optionsScreen.isOpen());
  if (SDL_RenderReadPixels(s->output.renderer(), nullptr,
                           SDL_PIXELFORMAT_RGB888, out, kScreenWidth * 4) != 0)
    return 0;
  const int count = kScreenWidth * kScreenHeight;
  // The format's top byte carries no colour, so 0xFF102030 becomes 0x00102030.
  for (int i = 0; i < count; ++i)
    out[i] &= 0x00FFFFFFu;
  return count;
}

int readBackBuffer(std::uint32_t *out, int capacity) {
  Session *s = runningSession();
  return s != nullptr
             ? copyPixels(*s->stage->canvas().finishedSurface(), out, capacity)
             : 0;
}

} // namespace platform::detail
