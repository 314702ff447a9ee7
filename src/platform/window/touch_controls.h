// Buttons for a player on a touch screen, drawn by the window beside the
// picture. Each holds the key the keyboard player would press, through the
// same key state as the keyboard and the gamepads:
//
//   walk left, walk right   Left, Right
//   food, net               W, Q
//   back to the title       Escape
//
// and one more that holds no key: the gear, which opens the options screen
// for a player with no keyboard. It is the window's, like F1.
//
// They show once a finger lands and go when a key or a gamepad is used.
//
// A finger on the picture itself chooses from the title's menu: the item
// under it, or Start anywhere else. It does so with the keys a player would
// press, one a tick: Up to the top (the cursor stops there), Down to the
// item, then Z. So the window needs to know nothing of which screen shows:
// on the result screen the Z leaves it, and in a round none of these keys
// does anything. Where the items are, the program's start hands down from
// the game's own places (window::Config's titleMenu).
#pragma once

#include "platform/window/key_state.h"
#include "platform/window/touch_buttons.h"
#include "platform/window/window_config.h"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::detail {

// Where the picture and the buttons go in the window's output, in pixels.
struct TouchLayout {
  // Beside: in the bars left and right of the picture (a wide screen).
  // Below: under the picture, which moves to the top (an upright phone).
  // Over: no room is left, so faint, over the picture's lower corners.
  enum class Room { Beside, Below, Over } room = Room::Over;
  SDL_Rect picture{};
  // What is drawn, and the larger area a finger may land on.
  std::array<SDL_Rect, kTouchButtons> drawn{};
  std::array<SDL_Rect, kTouchButtons> reach{};
};

// pixelsPerPoint: output pixels to one of the window's points (2 on a
// display that scales by 2), so that a button is a thumb's size anywhere.
TouchLayout layOutTouch(int outputWidth, int outputHeight,
                        double pixelsPerPoint);

// Where a panel `panel` pixels large goes over the window's output (the
// options screen's): over the picture, at its scale; but with the buttons
// under an upright picture, in the strip below the gear and back, as wide
// as the screen allows, so that its rows are larger for a finger.
SDL_Rect placePanel(const TouchLayout &layout, SDL_Point panel, int outputWidth,
                    int outputHeight);

// The item of the title's menu (0 is Start) that a tap at (x, y) of the
// 800 x 600 picture chooses: the one drawn there, or Start.
int menuItemAt(const window::TitleMenu &menu, int x, int y);

class TouchControls {
public:
  // Where the title's menu is, as the program's start hands it down.
  void setTitleMenu(const window::TitleMenu &menu) { menu_ = menu; }
  void show();
  // A key or a gamepad was used: the buttons go, and nothing stays held.
  void hide();
  bool shown() const { return shown_; }

  // A finger landing, moving or lifting, with the buttons laid out as they
  // are now in an output of the given size. A press latches into keys, so a
  // tap between two ticks counts for one. True when a finger landed on the
  // gear: the window opens its options.
  bool finger(const SDL_TouchFingerEvent &event, const TouchLayout &layout,
              int outputWidth, int outputHeight, KeyState &keys);
  // Every finger is forgotten and holds nothing more (the window turned,
  // lost its focus, or hid); one still down takes hold again as it moves.
  void letGo();

  // Once a tick's reading: the keys the fingers hold, with the next key of
  // a menu choice being tapped.
  KeyArray readTick();
  bool holds(TouchButton button) const;
  // True once after anything that changes how the buttons look.
  bool takeChanged();

private:
  // A finger's `on`: a button's index, nothing, or the picture it tapped.
  static constexpr int kNothing = -1;
  static constexpr int kTapped = -2;
  struct Finger {
    bool down = false;
    SDL_TouchID device = 0;
    SDL_FingerID id = 0;
    int on = kNothing;
  };
  // More fingers than a hand has are ignored.
  static constexpr std::size_t kMostFingers = 10;

  Finger *find(SDL_TouchID device, SDL_FingerID id);
  Finger *track(SDL_TouchID device, SDL_FingerID id);
  void choose(int item);

  window::TitleMenu menu_;
  std::array<Finger, kMostFingers> fingers_{};
  // A choice from the menu, one key a tick with none between: Up as often
  // as there are items below the first, Down as far as the item, then Z.
  std::size_t ups_ = 0;
  std::size_t downs_ = 0;
  std::size_t stepCount_ = 0;
  std::size_t nextStep_ = 0;
  bool shown_ = false;
  bool changed_ = false;
};

// Where a finger is in an output of the given size, in its pixels; far
// outside it for a place no window has.
SDL_Point fingerPoint(const SDL_TouchFingerEvent &event, int outputWidth,
                      int outputHeight);

// The button whose reach holds `point`, or -1.
int touchButtonAt(const TouchLayout &layout, SDL_Point point);

// The buttons from their picture sheet (Image/touch.png, a square tile
// each), or plain squares without one. `cornersOnly`: only the gear and
// back, the two that work while the options screen shows.
void drawTouchControls(SDL_Renderer *renderer, SDL_Texture *sheet,
                       const TouchLayout &layout, const TouchControls &touch,
                       bool cornersOnly);

} // namespace platform::detail
