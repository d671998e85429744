/*
 * Prints and compares colours, and reads single ones out of a captured picture or, through the
 * window system's own capture, off the live screen.
 */
#include "tests/e2e/screen.h"

#include <cstddef>
#include <cstdlib>

namespace e2e {

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
  return out << '(' << colour.red << ", " << colour.green << ", " << colour.blue << ')';
}

bool near(const Rgb& found, const Rgb& wanted, int tolerance) {
  return std::abs(found.red - wanted.red) <= tolerance &&
         std::abs(found.green - wanted.green) <= tolerance &&
         std::abs(found.blue - wanted.blue) <= tolerance;
}

Rgb Picture::at(const Pixel& pixel) const {
  // With left 10, top 20 and width 5, pixel (12, 21) is column 2 of row 1, so index 1 * 5 + 2 = 7.
  const int column = pixel.x - left;
  const int row = pixel.y - top;
  return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(column)];
}

Rgb Screen::pixel(const Pixel& where) {
  const Picture picture = capture(where.x, where.y, 1, 1);
  // No 8-bit channel is negative, so a failed read cannot pass for black.
  return picture.pixels.empty() ? Rgb{-1, -1, -1} : picture.pixels.front();
}

Rgb Screen::waitForPixelOtherThan(const Pixel& where, const Rgb& colour, Milliseconds timeout) {
  Rgb now = colour;
  // Each reading is kept in `now`, so a timeout still returns the latest one; a failed read
  // differs from any real colour and ends the wait too.
  pollUntil(timeout, "another colour", [&] { return (now = pixel(where)) != colour; });
  return now;
}

}  // namespace e2e
