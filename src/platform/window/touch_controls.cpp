#include "platform/window/touch_controls.h"

#include "platform/api/key_codes.h"
#include "platform/shared/canvas.h"
#include "platform/window/key_bindings.h"
#include "platform/window/window_display.h"

#include <algorithm>
#include <cmath>

namespace platform::detail {

namespace {

// The game key of the action whose touch button it is (the table of
// actions); 0 for the gear, which is no game key.
std::uint8_t buttonKey(int button) {
  for (std::size_t a = 0; a < kActions; ++a)
    if (actionRow(static_cast<Action>(a)).touchButton == button)
      return static_cast<std::uint8_t>(
          actionRow(static_cast<Action>(a)).gameKey);
  return 0;
}

bool holdsAKey(int button) { return button >= 0 && buttonKey(button) != 0; }

// Sizes in the window's points. A walking or throwing button is a thumb's
// width, never less than kLeast; its reach is taller than wide beside and
// below the picture, where thumbs wander up and down. The back button and
// the gear are smaller and out of the thumbs' way, in the top corners:
// back on the right, the gear on the left.
constexpr double kCell = 84.0;
constexpr double kLeast = 52.0;
constexpr double kBack = 56.0;
constexpr double kDrawnShare = 0.78;
constexpr double kBackDrawnShare = 0.72;
constexpr double kTallReach = 1.5;

int at(double v) { return static_cast<int>(std::lround(v)); }

SDL_Rect box(double cx, double cy, double width, double height) {
  return {at(cx - width / 2), at(cy - height / 2), at(width), at(height)};
}

SDL_Rect square(double cx, double cy, double side) {
  return box(cx, cy, side, side);
}

void place(TouchLayout &layout, TouchButton button, double cx, double cy,
           double cell, double reachHeight) {
  const auto i = static_cast<std::size_t>(button);
  const bool corner = inCorner(static_cast<int>(button));
  layout.drawn[i] =
      square(cx, cy, cell * (corner ? kBackDrawnShare : kDrawnShare));
  layout.reach[i] = box(cx, cy, cell, reachHeight);
}

// Two buttons side by side, their cells starting at x.
void pair(TouchLayout &layout, TouchButton first, TouchButton second, double x,
          double cy, double cell, double reachHeight) {
  place(layout, first, x + cell / 2, cy, cell, reachHeight);
  place(layout, second, x + cell * 1.5, cy, cell, reachHeight);
}

// A tap counts for the nearest item a little beyond what is drawn: round
// the cursor and the items, and further past their right ends.
constexpr int kMenuBeyond = 10;
constexpr int kMenuBeyondRight = 20;

} // namespace

TouchLayout layOutTouch(int outputWidth, int outputHeight,
                        double pixelsPerPoint) {
  const double ppp = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0;
  const double width = outputWidth;
  const double height = outputHeight;
  TouchLayout layout;
  layout.picture = fitPicture(outputWidth, outputHeight);
  const SDL_Rect &picture = layout.picture;

  // The bars left and right; the right one may be a pixel wider.
  const double bar = picture.x;
  if (bar >= 2 * kLeast * ppp && height >= 2 * kLeast * ppp) {
    layout.room = TouchLayout::Room::Beside;
    const double cell = std::min(kCell * ppp, bar / 2);
    const double back = std::min(kBack * ppp, bar);
    const double reach = std::min(cell * kTallReach, height - back);
    // A little below the middle, where thumbs rest on a phone held sideways.
    const double cy =
        std::clamp(height * 0.62, back + reach / 2, height - reach / 2);
    pair(layout, TouchButton::Left, TouchButton::Right, (bar - 2 * cell) / 2,
         cy, cell, reach);
    const double right = picture.x + picture.w;
    pair(layout, TouchButton::Food, TouchButton::Net,
         right + (width - right - 2 * cell) / 2, cy, cell, reach);
    place(layout, TouchButton::Back, width - back / 2, back / 2, back, back);
    place(layout, TouchButton::Options, back / 2, back / 2, back, back);
    return layout;
  }

  // The strip under the picture of an upright screen.
  const double strip = height - picture.h;
  const double cell = std::min(kCell * ppp, width * 2 / 9);
  const double back = std::min(kBack * ppp, cell);
  if (picture.h > 0 && cell >= kLeast * ppp && strip >= back + cell) {
    layout.room = TouchLayout::Room::Below;
    layout.picture.y = 0;
    const double top = picture.h;
    const double reach = std::min(cell * kTallReach, strip - back);
    const double cy =
        top + std::clamp(strip * 0.55, back + reach / 2, strip - reach / 2);
    const double margin = std::min(cell / 2, (width - 4 * cell) / 4);
    pair(layout, TouchButton::Left, TouchButton::Right, margin, cy, cell,
         reach);
    pair(layout, TouchButton::Food, TouchButton::Net, width - margin - 2 * cell,
         cy, cell, reach);
    place(layout, TouchButton::Back, width - back / 2, top + back / 2, back,
          back);
    place(layout, TouchButton::Options, back / 2, top + back / 2, back, back);
    return layout;
  }

  // No room: over the picture's lower corners, clear of the title's menu.
  layout.room = TouchLayout::Room::Over;
  const double over = std::min(kCell * ppp, picture.w / 8.0);
  const double overBack = std::min(kBack * ppp, picture.w / 12.0);
  const double margin = over / 4;
  const double cy = picture.y + picture.h - margin - over / 2;
  pair(layout, TouchButton::Left, TouchButton::Right, picture.x + margin, cy,
       over, over);
  pair(layout, TouchButton::Food, TouchButton::Net,
       picture.x + picture.w - margin - 2 * over, cy, over, over);
  place(layout, TouchButton::Back, picture.x + picture.w - overBack / 2,
        picture.y + overBack / 2, overBack, overBack);
  place(layout, TouchButton::Options, picture.x + overBack / 2,
        picture.y + overBack / 2, overBack, overBack);
  return layout;
}

SDL_Rect placePanel(const TouchLayout &layout, SDL_Point panel, int outputWidth,
                    int outputHeight) {
  const SDL_Rect &picture = layout.picture;
  if (panel.x <= 0 || panel.y <= 0)
    return {picture.x, picture.y, 0, 0};
  const double atPicture = static_cast<double>(picture.w) / kScreenWidth;
  if (layout.room == TouchLayout::Room::Below) {
    const SDL_Rect &gear =
        layout.reach[static_cast<std::size_t>(TouchButton::Options)];
    const double top = gear.y + gear.h;
    const double room = outputHeight - top;
    const double scale =
        std::min(outputWidth * 0.96 / panel.x, room * 0.96 / panel.y);
    if (scale > atPicture) {
      const double width = panel.x * scale;
      return {at((outputWidth - width) / 2), at(top + room * 0.02), at(width),
              at(panel.y * scale)};
    }
  }
  const double width = panel.x * atPicture;
  const double height =
      panel.y * static_cast<double>(picture.h) / kScreenHeight;
  return {at(picture.x + (picture.w - width) / 2),
          at(picture.y + (picture.h - height) / 2), at(width), at(height)};
}

int menuItemAt(const window::TitleMenu &menu, int x, int y) {
  if (menu.items <= 0)
    return 0;
  const int left = std::min(menu.cursorX, menu.itemX) - kMenuBeyond;
  const int right = menu.itemX + menu.itemWidth + kMenuBeyondRight;
  const int top = menu.topY - kMenuBeyond;
  const int bottom = menu.topY + (menu.items - 1) * menu.spacing +
                     menu.itemHeight + kMenuBeyond;
  if (x < left || x >= right || y < top || y >= bottom)
    return 0;
  // Each item's row reaches half way to the next one.
  const int rowsFrom = menu.topY - (menu.spacing - menu.itemHeight) / 2;
  return std::clamp((y - rowsFrom) / std::max(menu.spacing, 1), 0,
                    menu.items - 1);
}

void TouchControls::show() {
  if (!shown_)
    changed_ = true;
  shown_ = true;
}

void TouchControls::hide() {
  if (shown_)
    changed_ = true;
  shown_ = false;
  letGo();
  // The keyboard or the gamepad has the menu now.
  stepCount_ = nextStep_ = 0;
}

void TouchControls::letGo() {
  for (Finger &f : fingers_) {
    if (f.down && f.on >= 0)
      changed_ = true;
    f = Finger{};
  }
}

TouchControls::Finger *TouchControls::find(SDL_TouchID device,
                                           SDL_FingerID id) {
  for (Finger &f : fingers_)
    if (f.down && f.device == device && f.id == id)
      return &f;
  return nullptr;
}

TouchControls::Finger *TouchControls::track(SDL_TouchID device,
                                            SDL_FingerID id) {
  for (Finger &f : fingers_)
    if (!f.down) {
      f = Finger{true, device, id, kNothing};
      return &f;
    }
  return nullptr;
}

void TouchControls::choose(int item) {
  ups_ = static_cast<std::size_t>(std::max(menu_.items - 1, 0));
  downs_ = static_cast<std::size_t>(item);
  stepCount_ = 2 * (ups_ + downs_) + 1;
  nextStep_ = 0;
}

SDL_Point fingerPoint(const SDL_TouchFingerEvent &event, int outputWidth,
                      int outputHeight) {
  // 0 to 1 across the window; a little beyond it for a finger that slid
  // off, and anything at all from a driver gone wrong.
  const auto pixel = [](float share, int size) {
    return std::isfinite(share)
               ? static_cast<int>(std::clamp(share, -1.0f, 2.0f) *
                                  static_cast<float>(size))
               : -1;
  };
  return {pixel(event.x, outputWidth), pixel(event.y, outputHeight)};
}

int touchButtonAt(const TouchLayout &layout, SDL_Point point) {
  int button = -1;
  for (int b = 0; b < kTouchButtons; ++b)
    if (SDL_PointInRect(&point, &layout.reach[static_cast<std::size_t>(b)]))
      button = b;
  return button;
}

bool TouchControls::finger(const SDL_TouchFingerEvent &event,
                           const TouchLayout &layout, int outputWidth,
                           int outputHeight, KeyState &keys) {
  // SDL may report the mouse as a finger too; it is no finger here.
  if (event.touchId == SDL_MOUSE_TOUCHID)
    return false;
  const SDL_Point point = fingerPoint(event, outputWidth, outputHeight);
  const int at = touchButtonAt(layout, point);
  // A finger on the gear holds nothing, as one on no button.
  const int button = holdsAKey(at) ? at : kNothing;
  Finger *f = find(event.touchId, event.fingerId);

  switch (event.type) {
  case SDL_FINGERUP:
    if (f != nullptr) {
      if (f->on >= 0)
        changed_ = true;
      *f = Finger{};
    }
    return false;
  case SDL_FINGERDOWN:
    // Down again without having lifted: its lift was lost on the way.
    if (f != nullptr && f->on >= 0)
      changed_ = true;
    if (f != nullptr)
      *f = Finger{};
    f = track(event.touchId, event.fingerId);
    // The first touch only brings the buttons; the player sees them before
    // using them.
    if (!shown_) {
      show();
      return false;
    }
    if (at == static_cast<int>(TouchButton::Options)) {
      if (f != nullptr)
        f->on = kNothing;
      return true;
    }
    if (f == nullptr)
      return false;
    if (button >= 0) {
      f->on = button;
      keys.pressed(buttonKey(button));
      changed_ = true;
    } else if (SDL_PointInRect(&point, &layout.picture)) {
      f->on = kTapped;
      choose(menuItemAt(
          menu_, (point.x - layout.picture.x) * kScreenWidth / layout.picture.w,
          (point.y - layout.picture.y) * kScreenHeight / layout.picture.h));
    }
    return false;
  case SDL_FINGERMOTION:
    if (!shown_)
      return false;
    // A finger let go of while down takes hold again where it is now.
    if (f == nullptr)
      f = track(event.touchId, event.fingerId);
    // A tap on the picture stays a tap, wherever the finger slides.
    if (f == nullptr || f->on == kTapped || f->on == button)
      return false;
    f->on = button;
    if (button >= 0)
      keys.pressed(buttonKey(button));
    changed_ = true;
    return false;
  default:
    return false;
  }
}

KeyArray TouchControls::readTick() {
  KeyArray held{};
  for (const Finger &f : fingers_)
    if (f.down && f.on >= 0)
      held[buttonKey(f.on)] = 1;
  if (nextStep_ < stepCount_) {
    const std::size_t step = nextStep_++;
    if (step + 1 == stepCount_)
      held[KeyZ] = 1;
    else if (step % 2 == 0)
      held[step < 2 * ups_ ? KeyUp : KeyDown] = 1;
  }
  return held;
}

bool TouchControls::holds(TouchButton button) const {
  const int b = static_cast<int>(button);
  return std::any_of(fingers_.begin(), fingers_.end(),
                     [b](const Finger &f) { return f.down && f.on == b; });
}

bool TouchControls::takeChanged() {
  const bool was = changed_;
  changed_ = false;
  return was;
}

void drawTouchControls(SDL_Renderer *renderer, SDL_Texture *sheet,
                       const TouchLayout &layout, const TouchControls &touch,
                       bool cornersOnly) {
  int tile = 0;
  if (sheet != nullptr) {
    int width = 0;
    int height = 0;
    SDL_QueryTexture(sheet, nullptr, nullptr, &width, &height);
    if (width >= kTouchButtons * height)
      tile = height;
  }
  const bool faint = layout.room == TouchLayout::Room::Over;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  for (int b = 0; b < kTouchButtons; ++b) {
    if (cornersOnly && !inCorner(b))
      continue;
    const bool held = touch.holds(static_cast<TouchButton>(b));
    SDL_Rect place = layout.drawn[static_cast<std::size_t>(b)];
    // Pressed in, a little smaller and darker.
    if (held) {
      const int in = place.w / 16;
      place = {place.x + in, place.y + in, place.w - 2 * in, place.h - 2 * in};
    }
    const Uint8 alpha = faint ? (held ? 170 : 96) : 255;
    const Uint8 light = held ? 185 : 255;
    if (tile > 0) {
      const SDL_Rect from{b * tile, 0, tile, tile};
      SDL_SetTextureAlphaMod(sheet, alpha);
      SDL_SetTextureColorMod(sheet, light, light, light);
      SDL_RenderCopy(renderer, sheet, &from, &place);
    } else {
      SDL_SetRenderDrawColor(renderer, 31 * light / 255, 148 * light / 255,
                             184 * light / 255, alpha);
      SDL_RenderFillRect(renderer, &place);
    }
  }
}

} // namespace platform::detail
