// The puzzle on the screen while keys are pressed: reading the part of the
// window that holds it, pressing a key until the picture shows the program
// has taken it, and waiting until the picture shows what a model predicts.
//
// Nothing here decides that the program has finished something because the
// picture held still or because some number of pictures went by: on a busy
// machine a frame may stay on the screen for a long time, and many frames may
// pass between two reads. A wait ends when the picture is the predicted one;
// it gives up early only on a picture that is plainly final and wrong.
#pragma once

#include <X11/X.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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

// How long the screen may take to show a key's effect or to come to a
// predicted picture. A turn takes eleven frames, about 200 ms at 60 frames per
// second; this leaves room for a sanitized program on a loaded machine, and a
// passing test waits only as long as the program needs.
inline constexpr Milliseconds kTurnTimeout{15000};

// A picture of the puzzle at rest in another state than predicted (neither
// the one before the key nor the one expected after it) that stays on the
// screen this long is taken as the end of a turn gone wrong. Pictures part-way
// through a turn never count, however long they stay.
inline constexpr Milliseconds kWrongRestTime{1500};

Picture capturePuzzle(Screen& x);
bool samePicture(const Picture& a, const Picture& b);
// The number of distinct colours in `picture`: more than two once a box's
// text is drawn on its background.
std::size_t colourCount(const Picture& picture);

// Polls `look` until the picture it reads is drawn (more than two colours:
// a box's text and button on its background) and has stayed the same for
// 100 ms, several of a box's redraws; then empty, with that picture in
// `still`. Otherwise the wait's failure.
std::string waitForDrawnAndStill(const std::function<Picture()>& look, Milliseconds timeout,
                                 Picture& still);

// Polls until `done` holds for the picture; that picture, or nothing at
// `timeout`.
std::optional<Picture> waitUntil(Screen& x, const std::function<bool(const Picture&)>& done,
                                 Milliseconds timeout);
// Polls until the picture differs from `before`; the first differing one.
std::optional<Picture> waitForChange(Screen& x, const Picture& before, Milliseconds timeout);

// Presses `keysym`, keeps it down until `done` holds for the picture, then
// releases it; the picture for which it held, or nothing at `timeout`.
std::optional<Picture> pressUntil(Screen& x, KeySym keysym,
                                  const std::function<bool(const Picture&)>& done,
                                  Milliseconds timeout);

// Presses `keysym` until the picture differs from `before`. From a picture at
// rest, a turn key pressed so starts exactly one turn however slow the
// machine is: the turn locks the keyboard for ten more frames after its first
// moved frame. The first differing picture, or nothing at `timeout`.
std::optional<Picture> pressUntilChange(Screen& x, KeySym keysym, const Picture& before,
                                        Milliseconds timeout);

// The colour that each sticker facing `camera` shows at all its sample points,
// or nothing for one whose points disagree or show no sticker colour.
std::vector<std::pair<Sticker, std::optional<Rgb>>> stickersShown(const Picture& picture,
                                                                  const Camera& camera);

// Whether `picture`, seen from `camera`, shows the puzzle at rest: every
// sticker facing the camera one sticker colour all over. A layer part-way
// round puts gaps, inner faces or other stickers under some sample points.
bool atRest(const Picture& picture, const Camera& camera);

// The points of `model.samples(camera)` whose pixel in `picture` shows
// another colour than their sticker's, one line each; empty when all match.
std::vector<std::string> mismatchedSamples(const Picture& picture, const CubeModel& model,
                                           const Camera& camera);

// What a test waits for the screen to show.
struct Expectation {
  // How `picture` differs from it, one line each; empty when it shows it.
  std::function<std::vector<std::string>(const Picture&)> differences;
  // Whether `picture` shows the puzzle at rest (see atRest).
  std::function<bool(const Picture&)> atRest;
};

// The puzzle in the state `model`, seen from `camera`.
Expectation viewOf(const CubeModel& model, const Camera& camera);

struct Outcome {
  std::optional<Picture> picture;  // the picture that showed what was expected
  std::string failure;             // otherwise what went wrong, with the differences
};

// Polls until the picture shows `expected`. Gives up when `program` ends,
// when `timeout` passes, or when the picture rests in a wrong state for
// kWrongRestTime (a picture identical to `before`, when given, is not wrong:
// the program has not begun yet).
Outcome waitForExpected(Screen& x, ChildProcess& program, const Expectation& expected,
                        const Picture* before, Milliseconds timeout);

// The lines, one per line, for a failure message.
std::string joined(const std::vector<std::string>& lines);

}  // namespace e2e
