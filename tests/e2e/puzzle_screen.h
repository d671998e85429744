// The puzzle on the screen while keys are pressed: reading the part of the
// window that holds it, waiting for it to change and settle, pressing a key
// for exactly one turn, and comparing what shows with a model's prediction.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/start_view.h"
#include "tests/e2e/x_session.h"

namespace e2e {

// The square of the window that holds the puzzle wherever the camera orbits:
// the eye stays √600 ≈ 24.5 from the centre, so the puzzle's bounding sphere
// (radius 3.1 · √3 ≈ 5.37) always projects into a circle of radius 163 pixels
// round the middle of the window.
inline constexpr int kPuzzleLeft = 230;
inline constexpr int kPuzzleTop = 130;
inline constexpr int kPuzzleSize = 340;

// How long a turn may take to show and settle: about 200 ms at 60 frames per
// second, so this only matters on a machine that is far behind.
inline constexpr Milliseconds kTurnTimeout{3000};

Picture capturePuzzle(XConnection& x);
bool samePicture(const Picture& a, const Picture& b);

// Polls until the picture differs from `before`; the first differing one.
std::optional<Picture> waitForChange(XConnection& x, const Picture& before, Milliseconds timeout);

// Polls until the picture holds still: two reads 50 ms (three frames) apart
// are identical. With `before`, also until it differs from that. The settled
// picture, or nothing when the deadline passes first.
std::optional<Picture> waitForSettled(XConnection& x, const Picture* before, Milliseconds timeout);

// Presses `keysym` and keeps it down until the picture differs from `before`,
// then releases it. A turn keeps the keyboard locked for ten more frames
// after its first moved frame, so this starts exactly one turn however slow
// the machine is; an arrow orbits the camera by a few steps. Whether the
// picture changed before `timeout`.
bool pressUntilChange(XConnection& x, KeySym keysym, const Picture& before, Milliseconds timeout);

// Presses `keysym` and keeps it down until the picture has changed `changes`
// times (while an arrow is held, once per frame), then releases it. The
// number of changes seen, which falls short of `changes` only at `timeout`.
int pressForChanges(XConnection& x, KeySym keysym, int changes, Milliseconds timeout);

// The points of `model.samples(camera)` whose pixel in `picture` shows
// another colour than their sticker's, one line each; empty when all match.
std::vector<std::string> mismatchedSamples(const Picture& picture, const CubeModel& model,
                                           const Camera& camera);

// The lines, one per line, for a failure message.
std::string joined(const std::vector<std::string>& lines);

}  // namespace e2e
