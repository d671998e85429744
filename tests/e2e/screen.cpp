#include "tests/e2e/screen.h"

#include <algorithm>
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
  const int column = pixel.x - left;
  const int row = pixel.y - top;
  return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(column)];
}

std::vector<Rgb> Screen::pixels(const std::vector<Pixel>& where) {
  std::vector<Rgb> result;
  if (where.empty()) {
    return result;
  }
  int left = where.front().x;
  int right = left;
  int top = where.front().y;
  int bottom = top;
  for (const Pixel& p : where) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const Picture picture = capture(left, top, right - left + 1, bottom - top + 1);
  result.reserve(where.size());
  for (const Pixel& p : where) {
    const bool inside = p.x >= picture.left && p.x < picture.left + picture.width &&
                        p.y >= picture.top && p.y < picture.top + picture.height;
    result.push_back(inside ? picture.at(p) : Rgb{-1, -1, -1});
  }
  return result;
}

Rgb Screen::pixel(const Pixel& where) {
  return pixels({where}).front();
}

Rgb Screen::waitForPixelOtherThan(const Pixel& where, const Rgb& colour, Milliseconds timeout) {
  Rgb now = colour;
  pollUntil(timeout, "another colour", [&] { return (now = pixel(where)) != colour; });
  return now;
}

}  // namespace e2e
