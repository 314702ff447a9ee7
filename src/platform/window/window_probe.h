// A look at what the window backend really shows, for its own tests only.
#pragma once

#include <cstdint>

namespace platform::detail {

// The picture the window shows, read back from its renderer, as 0x00RRGGBB,
// 800 x 600, row-major. Returns the number of pixels read (0 when there is no
// window).
int readWindowPixels(std::uint32_t *out, int capacity);
// The back buffer the window shows it from, in the same layout.
int readBackBuffer(std::uint32_t *out, int capacity);

} // namespace platform::detail
