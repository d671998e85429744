// What the end-to-end tests need of a window system, whichever runs the
// program: the screen read back in 8-bit channels, and a keyboard whose keys
// are pressed and released as a user's would be. X (x_session.h) and Wayland
// (wayland_session.h) each provide one, so that the checks of the pictures and
// the waits on them are the same code for both.
#pragma once

#include <X11/X.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/poll.h"
#include "tests/e2e/start_view.h"

namespace e2e {

struct Rgb {
  int red;
  int green;
  int blue;
  bool operator==(const Rgb& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
  bool operator!=(const Rgb& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// Whether every channel of `found` is within `tolerance` of `wanted`.
bool near(const Rgb& found, const Rgb& wanted, int tolerance);

// A rectangle of the screen as read back, in 8-bit channels.
struct Picture {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row from the top-left corner

  // `pixel` is in picture coordinates and must lie inside the rectangle.
  Rgb at(const Pixel& pixel) const;
};

class Screen {
 public:
  virtual ~Screen() = default;

  // The screen's contents in a rectangle of picture coordinates (those of
  // the model, start_view.h, whose origin is the top-left corner of the
  // program's picture), less what lies outside the window's client area:
  // the picture's rectangle says what was read. Empty when it cannot be read.
  virtual Picture capture(int left, int top, int width, int height) = 0;
  // The colour at `where`; (-1, -1, -1) when the screen cannot be read there.
  Rgb pixel(const Pixel& where);
  // Polls `pixel` until it differs from `colour`; the last colour read.
  Rgb waitForPixelOtherThan(const Pixel& where, const Rgb& colour, Milliseconds timeout);

  // Keys by the keysym that the keyboard's layout puts on them (XK_h is the
  // H key on a US layout), pressed and released as a user's keyboard does:
  // the window system sends the events to the window with the keyboard
  // focus, and has taken each when the call returns. A keysym that no key
  // carries presses nothing.
  virtual void pressKey(KeySym keysym) = 0;
  virtual void releaseKey(KeySym keysym) = 0;
  virtual void releaseAllKeys() = 0;
  // The name of the key position ("AD01", the first letter of the upper
  // row; "AC01", of the middle row) whose key carries `keysym` without a
  // modifier, in the layout's keymap; nothing when no key carries it.
  virtual std::optional<std::string> keyPositionOf(KeySym keysym) = 0;
};

}  // namespace e2e
