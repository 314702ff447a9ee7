// A gamepad and a touch screen for the end-to-end tests, put into the real
// program with LD_PRELOAD: SDL's virtual joystick and SDL's finger events,
// driven by lines the test writes to the named pipe in SEAHAUL_TEST_PAD.
// The game polls SDL's events every tick; this library sees each poll first
// and carries out what the test wrote:
//
//   plug                 a new controller is plugged in
//   unplug               the last one plugged in is pulled out
//   button B 0|1         SDL_GameControllerButton B let go / pressed
//   axis A VALUE         SDL_GameControllerAxis A to VALUE (-32768..32767)
//
// and a touch screen, as SDL reports one (X and Y from 0 to 1 across the
// window):
//
//   finger down|move|up ID X Y
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Pad {
  int index;
  SDL_Joystick *joystick;
};

std::vector<Pad> pads;
std::string pending;
int pipe = -1;

void carryOut(const std::string &line) {
  int a = 0, b = 0;
  if (line == "plug") {
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
        SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index >= 0)
      pads.push_back({index, SDL_JoystickOpen(index)});
  } else if (line == "unplug" && !pads.empty()) {
    SDL_JoystickClose(pads.back().joystick);
    SDL_JoystickDetachVirtual(pads.back().index);
    pads.pop_back();
  } else if (std::sscanf(line.c_str(), "button %d %d", &a, &b) == 2 &&
             !pads.empty()) {
    SDL_JoystickSetVirtualButton(pads.back().joystick, a,
                                 static_cast<Uint8>(b));
  } else if (std::sscanf(line.c_str(), "axis %d %d", &a, &b) == 2 &&
             !pads.empty()) {
    SDL_JoystickSetVirtualAxis(pads.back().joystick, a, static_cast<Sint16>(b));
  } else if (line.rfind("finger ", 0) == 0) {
    char what[8] = {};
    long long id = 0;
    float x = 0, y = 0;
    if (std::sscanf(line.c_str(), "finger %7s %lld %f %f", what, &id, &x, &y) !=
        4)
      return;
    const std::string kind = what;
    SDL_Event event{};
    event.type = kind == "down"   ? SDL_FINGERDOWN
                 : kind == "move" ? SDL_FINGERMOTION
                                  : SDL_FINGERUP;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.pressure = 1;
    SDL_PushEvent(&event);
  }
}

void readCommands() {
  // Nothing before the game has the joysticks up.
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
    return;
  if (pipe < 0) {
    const char *path = std::getenv("SEAHAUL_TEST_PAD");
    if (path == nullptr)
      return;
    pipe = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0)
      return;
  }
  char buffer[256];
  ssize_t got;
  while ((got = ::read(pipe, buffer, sizeof buffer)) > 0)
    pending.append(buffer, static_cast<std::size_t>(got));
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
    carryOut(pending.substr(0, end));
    pending.erase(0, end + 1);
  }
}

} // namespace

extern "C" int SDL_PollEvent(SDL_Event *event) {
  using Poll = int (*)(SDL_Event *);
  static const auto real =
      reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
  readCommands();
  return real(event);
}
