// The floor the game's window figures are measured against: the least an SDL2
// program does to show a new 800 x 600 picture 30 times a second (the game's
// tick rate), the way the window backend shows one (a streaming texture
// filled and copied, no vsync, an absolute clock). Not game code.
//
//   minimal_sdl run SECONDS        present for SECONDS, or until closed
//   minimal_sdl startup LAUNCHED   time from LAUNCHED (steady clock, ns) to
//                                  the first present, then quit; the
//                                  picture is read back before it goes out,
//                                  as seahaul-frame-bench reads the game's
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

int main(int argc, char **argv) {
  if (argc != 3 || (std::strcmp(argv[1], "run") != 0 &&
                    std::strcmp(argv[1], "startup") != 0)) {
    std::fprintf(stderr, "usage: %s run SECONDS | startup LAUNCHED_NS\n",
                 argv[0]);
    return 2;
  }
  const bool startup = std::strcmp(argv[1], "startup") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return 1;
  SDL_Window *window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED,
                       SDL_WINDOWPOS_CENTERED, 800, 600, SDL_WINDOW_SHOWN);
  SDL_Renderer *renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)
             : nullptr;
  if (window && !renderer)
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture *screen =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, 800, 600)
               : nullptr;
  if (!screen)
    return 1;
  std::vector<Uint32> pixels(800 * 600, 0x204060);
  std::vector<Uint32> readBack(startup ? pixels.size() : 0);

  const auto origin = Clock::now();
  const auto until =
      origin + std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(std::atof(argv[2])));
  bool open = true;
  for (long long frame = 0; open; ++frame) {
    std::this_thread::sleep_until(
        origin + std::chrono::nanoseconds(frame * 1'000'000'000LL / 30));
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
      open = open && event.type != SDL_QUIT;
    // A new picture each time, as the game's ticks draw one.
    pixels[static_cast<std::size_t>(frame % (800 * 600))] ^= 0xFFFFFF;
    SDL_UpdateTexture(screen, nullptr, pixels.data(), 800 * 4);
    SDL_RenderCopy(renderer, screen, nullptr, nullptr);
    if (startup)
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888,
                           readBack.data(), 800 * 4);
    SDL_RenderPresent(renderer);
    if (startup) {
      const Clock::time_point launched{
          std::chrono::nanoseconds(std::atoll(argv[2]))};
      std::printf(
          "first present %.1f ms after launch\n",
          std::chrono::duration<double, std::milli>(Clock::now() - launched)
              .count());
      break;
    }
    open = open && Clock::now() < until;
  }
  SDL_DestroyTexture(screen);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
