// The puzzle as the tests model it, independently of the program: 54
// stickers, each the coloured outer face of a cubie, and the quarter turns as
// rotations of the stickers of one slab about a world axis. From it the tests
// predict what the screen shows once the puzzle has settled after turns.
//
// A sticker sits on the cubie in grid cell (X, Y, Z), each −1, 0 or 1 (x to
// the right, y up, z toward the start camera), on the side given by its
// outward normal; its centre is 2.1 · cell + normal in world units, since the
// cubies are 2.0 wide with 0.1 gaps and the puzzle spans −3.1 … 3.1.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/start_view.h"
#include "tests/e2e/x_session.h"

namespace e2e {

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kOrange{255, 128, 0};  // 0.5 green, which rounds to 127 or 128
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kYellow{255, 255, 0};

// A sticker whose colour a test does not know; never compared.
inline constexpr Rgb kUnknown{-1, -1, -1};

// Room for rounding in the colour channels; a sticker is one flat colour.
inline constexpr int kChannelTolerance = 2;

// Which of the six sticker colours `found` shows, if any.
std::optional<Rgb> stickerColourOf(const Rgb& found);

// The colour's name where it is one of the six sticker colours or black, for
// failure messages; the channels always.
std::string describeColour(const Rgb& colour);

// The ten quarter turns, in the program's order of precedence.
enum class Turn {
  Top,
  Bottom,
  Right,
  Left,
  Front,
  Back,
  MiddleX,
  MiddleXInverse,
  MiddleZ,
  MiddleZInverse,
};
std::ostream& operator<<(std::ostream& out, Turn turn);

struct GridVec {
  int x;
  int y;
  int z;
  bool operator==(const GridVec& other) const {
    return x == other.x && y == other.y && z == other.z;
  }
};

struct Sticker {
  GridVec cell;
  GridVec normal;
  Rgb colour;
};

// The world point `across` and `along` (in world units, 0 at the centre, ±1
// at its edges) on the sticker, along its side's two other axes in x, y, z
// order.
Vec3 pointOn(const Sticker& sticker, double across, double along);
// "front sticker at (0, 2.1, 3.1)".
std::string describeSticker(const Sticker& sticker);

// A point of the window at which the settled puzzle shows one sticker's
// colour, well inside that sticker on the screen.
struct StickerSample {
  Sticker sticker;
  Vec3 world;
  Pixel pixel;
};

class CubeModel {
 public:
  CubeModel();  // solved: white top, red front, green right, orange back, blue left, yellow bottom

  void turn(Turn turn);
  // Gives the sticker at `where`'s cell and side the colour `colour`.
  void paint(const Sticker& where, const Rgb& colour);
  const std::vector<Sticker>& stickers() const { return stickers_; }

  // For every sticker on a side that faces `camera`'s eye: its centre and four
  // points near its corners, each kept only where its pixel lies at least two
  // pixels inside the sticker's outline on the screen, so that rounding of
  // the rasteriser cannot put it on a neighbour.
  std::vector<StickerSample> samples(const Camera& camera) const;

  // What the pixel whose centre is `point` shows: the colour of the sticker
  // that the ray through it meets first, or black for a gap between cubies or
  // for the background.
  Rgb colourSeen(const Camera& camera, const WindowPoint& point) const;

 private:
  std::vector<Sticker> stickers_;
};

}  // namespace e2e
