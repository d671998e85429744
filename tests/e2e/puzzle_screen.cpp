/*
 * Captures the puzzle's square of the window again and again through pollUntil and decides from
 * the pixels when a wait is over. The simpler waits compare whole pictures or ask a caller's
 * predicate. The wait for a predicted state compares sample points with the model's colours, and
 * uses the at-rest check to tell a wrong final state from a turn still under way. Functions that
 * press a key hold it for the whole wait, so the key is down while the pictures are read.
 */
#include "tests/e2e/puzzle_screen.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <sstream>
#include <utility>
#include <vector>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> mismatched(const Picture& picture,
                                    const std::vector<StickerSample>& samples) {
  std::vector<std::string> lines;
  for (const StickerSample& sample : samples) {
    // A sticker whose colour the model does not know predicts nothing, so its points cannot
    // differ.
    if (sample.sticker.colour == kUnknown) {
      continue;
    }
    const Rgb found = picture.at(sample.pixel);
    if (!near(found, sample.sticker.colour, kChannelTolerance)) {
      std::ostringstream line;
      line << describeSticker(sample.sticker) << ", point " << sample.world << ", " << sample.pixel
           << ": found " << describeColour(found) << ", expected "
           << describeColour(sample.sticker.colour);
      lines.push_back(line.str());
    }
  }
  return lines;
}

// Empty while the program runs: the zero timeout asks for the exit status without waiting for it.
// waitForExpected relies on this, taking any text as a reason to give up.
std::string ending(ChildProcess& program) {
  std::ostringstream text;
  if (const std::optional<ExitStatus> ended = program.waitForExit(Milliseconds(0))) {
    text << "the program " << *ended << ", stderr: \"" << program.stderrText() << '"';
  }
  return text.str();
}

}  // namespace

Picture capturePuzzle(Screen& x) {
  return x.capture(kPuzzleLeft, kPuzzleTop, kPuzzleSize, kPuzzleSize);
}

bool samePicture(const Picture& a, const Picture& b) {
  // The sizes are compared too, because the pixels are one flat list: a 2 by 3 and a 3 by 2
  // picture of one colour have equal lists.
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

std::size_t colourCount(const Picture& picture) {
  std::vector<Rgb> colours;
  for (const Rgb& pixel : picture.pixels) {
    if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) {
      colours.push_back(pixel);
    }
  }
  return colours.size();
}

std::string waitForDrawnAndStill(const std::function<Picture()>& look, Milliseconds timeout,
                                 Picture& still) {
  constexpr Milliseconds kStillFor{100};
  Clock::time_point changed = Clock::now();
  // Starting from an empty picture makes the first real capture count as a change, so the 100 ms
  // run from there.
  still = Picture{};
  return pollUntil(timeout, "a picture drawn and still for 100 ms", [&] {
    Picture now = look();
    if (!samePicture(now, still)) {
      still = std::move(now);
      changed = Clock::now();
    }
    // Stillness alone is not enough: a blank background is still as well, but has too few colours.
    // Any change replaces `still` and restarts the time, so on success it holds the picture that
    // lasted.
    return colourCount(still) > 2 && Clock::now() - changed >= kStillFor;
  });
}

std::optional<Picture> waitUntil(Screen& x, const std::function<bool(const Picture&)>& done,
                                 Milliseconds timeout) {
  Picture now;
  // The capture is stored before `done` sees it, so the picture returned is the very one that
  // satisfied it, not a later one.
  if (!pollUntil(timeout, "the picture", [&] { return done(now = capturePuzzle(x)); }).empty()) {
    return std::nullopt;
  }
  return now;
}

std::optional<Picture> waitForChange(Screen& x, const Picture& before, Milliseconds timeout) {
  return waitUntil(
      x, [&before](const Picture& now) { return !samePicture(now, before); }, timeout);
}

std::optional<Picture> pressUntil(Screen& x, KeySym keysym,
                                  const std::function<bool(const Picture&)>& done,
                                  Milliseconds timeout) {
  x.pressKey(keysym);
  std::optional<Picture> result = waitUntil(x, done, timeout);
  // Reached after a timeout too, so a failed wait does not leave the key down for what follows.
  x.releaseKey(keysym);
  return result;
}

std::optional<Picture> pressUntilChange(Screen& x, KeySym keysym, const Picture& before,
                                        Milliseconds timeout) {
  return pressUntil(
      x, keysym, [&before](const Picture& now) { return !samePicture(now, before); }, timeout);
}

std::vector<std::pair<Sticker, std::optional<Rgb>>> stickersShown(const Picture& picture,
                                                                  const Camera& camera) {
  std::vector<std::pair<Sticker, std::optional<Rgb>>> shown;
  // Only the cells, normals and pixels of this default model are used; its colours are not read,
  // so the result does not depend on the puzzle's state.
  const std::vector<StickerSample> samples = CubeModel().samples(camera);
  for (std::size_t i = 0; i < samples.size();) {
    const Sticker& sticker = samples[i].sticker;
    std::optional<Rgb> colour = stickerColourOf(picture.at(samples[i].pixel));
    std::size_t next = i + 1;
    // Groups the samples of one sticker by cell and normal, which needs them to be consecutive in
    // the list. `next` ends on the first sample of the following sticker.
    for (; next < samples.size() && samples[next].sticker.cell == sticker.cell &&
           samples[next].sticker.normal == sticker.normal;
         ++next) {
      // A point with no sticker colour differs from one that has a colour, so red followed by
      // nothing resets the result. Once empty it stays empty, whatever the later points show.
      if (colour != stickerColourOf(picture.at(samples[next].pixel))) {
        colour.reset();
      }
    }
    shown.emplace_back(sticker, colour);
    i = next;
  }
  return shown;
}

bool atRest(const Picture& picture, const Camera& camera) {
  for (const auto& [sticker, colour] : stickersShown(picture, camera)) {
    if (!colour) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> mismatchedSamples(const Picture& picture, const CubeModel& model,
                                           const Camera& camera) {
  return mismatched(picture, model.samples(camera));
}

Expectation viewOf(const CubeModel& model, const Camera& camera) {
  // The samples are computed once and held by the function, so later changes to `model` do not
  // alter what is expected.
  return {[samples = model.samples(camera)](const Picture& picture) {
            return mismatched(picture, samples);
          },
          [camera](const Picture& picture) { return atRest(picture, camera); }};
}

Outcome waitForExpected(Screen& x, ChildProcess& program, const Expectation& expected,
                        const Picture* before, Milliseconds timeout) {
  Picture now;
  std::vector<std::string> differences;
  std::optional<Picture> last;
  Clock::time_point lastChange = Clock::now();
  std::string gaveUp;
  const std::string timedOut = pollUntil(timeout, "the predicted picture", [&] {
    now = capturePuzzle(x);
    differences = expected.differences(now);
    // A match is looked for first, so the right picture counts even if the program has ended by
    // then.
    if (differences.empty()) {
      return true;
    }
    if (!last || !samePicture(now, *last)) {
      lastChange = Clock::now();
    }
    // The time is tested first, so the sampling in atRest runs only for a picture that has lasted.
    // One that last changed at 400 ms can be given up at 1900 ms at the earliest. A picture equal
    // to `before` is waited on until the timeout, unless the program ends.
    const bool restsWrong = Clock::now() - lastChange >= kWrongRestTime &&
                            (before == nullptr || !samePicture(now, *before)) &&
                            expected.atRest(now);
    gaveUp = restsWrong ? "the puzzle came to rest in another state" : ending(program);
    last = now;
    return !gaveUp.empty();
  });
  // The poll stops both on a match and on giving up, so its result cannot tell them apart; the
  // differences of the last look can.
  if (differences.empty()) {
    return {std::move(now), {}};
  }
  std::ostringstream why;
  why << (gaveUp.empty() ? timedOut : gaveUp) << "; in the last picture " << differences.size()
      << " points differ:\n"
      << joined(differences);
  return {std::nullopt, why.str()};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace e2e
