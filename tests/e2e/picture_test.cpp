// The first frames as they appear on the screen: the solved puzzle seen from
// the start camera. Every expected position is projected here from the
// camera, the projection and the cube's geometry (start_view.h); nothing is
// compared with a picture the program made. Nothing is lit or blended, so
// each side shows its colour exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

class StartPicture : public RunningProgram {
 protected:
  unsigned needs() const override { return kAnyRun; }
};

constexpr double kHalfExtent = 3.1;                     // the puzzle spans −3.1 … 3.1
constexpr double kStickerCentres[] = {-2.1, 0.0, 2.1};  // on both axes across a side

// The two 0.1-wide gaps across a side, between its three rows of stickers.
struct Interval {
  double low;
  double high;
};
constexpr Interval kGaps[] = {{-1.1, -1.0}, {1.0, 1.1}};

// Whether the side that `normal` points out of faces the start camera.
bool facesStartCamera(const GridVec& normal) {
  const Vec3& eye = kStartCamera.eye;
  return normal.x * eye.x + normal.y * eye.y + normal.z * eye.z > kHalfExtent;
}

// The solved puzzle's stickers in the middle of the sides that face the start
// camera (`facing`) or face away from it: a side's points are those of its
// middle sticker (pointOn) at up to 3.1 from its centre.
std::vector<Sticker> sideMiddles(bool facing) {
  const CubeModel solved;
  std::vector<Sticker> middles;
  for (const Sticker& sticker : solved.stickers()) {
    if (sticker.cell == sticker.normal && facesStartCamera(sticker.normal) == facing) {
      middles.push_back(sticker);
    }
  }
  return middles;
}

// The whole picture, less the rows and columns that the client area cuts off
// (under Wine, whose window frame takes its share of the outer size).
Picture captureClientArea(Screen& x) {
  return x.capture(0, 0, kClientWidth, kClientHeight);
}

TEST_F(Smoke, EachVisibleSideShowsItsColourAcrossAllNineStickers) {
  const Picture picture = captureClientArea(screen());
  ASSERT_FALSE(picture.pixels.empty()) << "the screen could not be read";
  // The model's points: each sticker's centre and four points near its
  // corners, so a sticker drawn a little off place or size shows here, while
  // rounding cannot. Three sides of nine stickers face the camera.
  ASSERT_EQ(stickersShown(picture, kStartCamera).size(), 27U);
  EXPECT_EQ(joined(mismatchedSamples(picture, CubeModel(), kStartCamera)), "");
}

TEST_F(StartPicture, GapsBetweenStickersAreBlack) {
  const Picture picture = captureClientArea(screen());
  ASSERT_FALSE(picture.pixels.empty()) << "the screen could not be read";
  // The gaps are one to three pixels wide on the screen. A pixel is tested
  // only where its centre, the point OpenGL samples, lies well inside the gap:
  // a quarter of a pixel from both edges.
  constexpr double kMargin = 0.25;
  for (const Sticker& side : sideMiddles(true)) {
    for (const bool acrossFirst : {true, false}) {
      for (const Interval& gap : kGaps) {
        for (const double along : kStickerCentres) {
          // The side's point at `across` over the gap and `along` it.
          const auto at = [&](double across, double offset) {
            return acrossFirst ? pointOn(side, across, along + offset)
                               : pointOn(side, along + offset, across);
          };
          const WindowPoint lowA = projectStartView(at(gap.low, -0.5));
          const WindowPoint lowB = projectStartView(at(gap.low, 0.5));
          const WindowPoint highA = projectStartView(at(gap.high, -0.5));
          const WindowPoint highB = projectStartView(at(gap.high, 0.5));
          const Pixel middle = pixelContaining(projectStartView(at((gap.low + gap.high) / 2, 0.0)));

          // The pixel near the gap's middle whose centre lies deepest in it.
          std::optional<Pixel> best;
          double bestDepth = kMargin;
          for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
              const Pixel candidate{middle.x + dx, middle.y + dy};
              const double low = signedDistance(pixelCentre(candidate), lowA, lowB);
              const double high = signedDistance(pixelCentre(candidate), highA, highB);
              const double depth = std::min(std::abs(low), std::abs(high));
              if (low * high < 0.0 && depth >= bestDepth) {
                best = candidate;
                bestDepth = depth;
              }
            }
          }
          const Vec3 world = at((gap.low + gap.high) / 2, 0.0);
          ASSERT_TRUE(best) << "no pixel centre inside the gap at " << world;
          EXPECT_EQ(picture.at(*best), kBlack) << describeSticker(side) << ", gap at " << world
                                               << ", " << *best << ": found " << picture.at(*best);
        }
      }
    }
  }
}

TEST_F(StartPicture, HiddenSidesColoursAppearNowhere) {
  const Picture picture = captureClientArea(screen());
  ASSERT_FALSE(picture.pixels.empty()) << "the screen could not be read";
  for (const Sticker& hidden : sideMiddles(false)) {
    int count = 0;
    std::optional<Pixel> first;
    for (int row = picture.top; row < picture.top + picture.height; ++row) {
      for (int column = picture.left; column < picture.left + picture.width; ++column) {
        if (near(picture.at({column, row}), hidden.colour, kChannelTolerance)) {
          ++count;
          first = first.value_or(Pixel{column, row});
        }
      }
    }
    EXPECT_EQ(count, 0) << count << " pixels are " << describeColour(hidden.colour)
                        << ", the first at " << *first;
  }
}

TEST_F(StartPicture, EverythingOutsideThePuzzlesOutlineIsBlack) {
  // The screen rectangle that holds the projections of the puzzle's eight
  // corners, widened by two pixels for the edges' rasterisation.
  double left = kClientWidth;
  double right = 0.0;
  double top = kClientHeight;
  double bottom = 0.0;
  for (const double x0 : {-kHalfExtent, kHalfExtent}) {
    for (const double y0 : {-kHalfExtent, kHalfExtent}) {
      for (const double z0 : {-kHalfExtent, kHalfExtent}) {
        const WindowPoint corner = projectStartView({x0, y0, z0});
        left = std::min(left, corner.x - 2.0);
        right = std::max(right, corner.x + 2.0);
        top = std::min(top, corner.y - 2.0);
        bottom = std::max(bottom, corner.y + 2.0);
      }
    }
  }
  // The puzzle must leave a margin on every side, or this test checks little.
  ASSERT_GT(left, 50.0);
  ASSERT_LT(right, kClientWidth - 50.0);
  ASSERT_GT(top, 50.0);
  ASSERT_LT(bottom, kClientHeight - 50.0);

  const Picture picture = captureClientArea(screen());
  ASSERT_FALSE(picture.pixels.empty()) << "the screen could not be read";
  int count = 0;
  std::optional<Pixel> first;
  for (int row = picture.top; row < picture.top + picture.height; ++row) {
    for (int column = picture.left; column < picture.left + picture.width; ++column) {
      const bool inside = column + 1 > left && column < right && row + 1 > top && row < bottom;
      if (!inside && picture.at({column, row}) != kBlack) {
        ++count;
        first = first.value_or(Pixel{column, row});
      }
    }
  }
  EXPECT_EQ(count, 0) << count << " pixels outside x " << left << " … " << right << ", y " << top
                      << " … " << bottom << " are not black, the first at " << *first << ": "
                      << picture.at(*first);
}

}  // namespace
}  // namespace e2e
