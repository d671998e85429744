#include "tests/e2e/puzzle_screen.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Short beside a frame (about 16.7 ms), long enough not to busy the machine.
constexpr Milliseconds kPollInterval{4};
// Three frames: a picture that has not changed over this long is not moving.
constexpr Milliseconds kStillInterval{50};

}  // namespace

Picture capturePuzzle(XConnection& x) {
  return x.capture(kPuzzleLeft, kPuzzleTop, kPuzzleSize, kPuzzleSize);
}

bool samePicture(const Picture& a, const Picture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

std::optional<Picture> waitForChange(XConnection& x, const Picture& before, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    Picture now = capturePuzzle(x);
    if (!samePicture(now, before)) {
      return now;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::nullopt;
}

std::optional<Picture> waitForSettled(XConnection& x, const Picture* before, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  Picture last = capturePuzzle(x);
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(kStillInterval);
    Picture now = capturePuzzle(x);
    if (samePicture(now, last) && (before == nullptr || !samePicture(now, *before))) {
      return now;
    }
    last = std::move(now);
  }
  return std::nullopt;
}

bool pressUntilChange(XConnection& x, KeySym keysym, const Picture& before, Milliseconds timeout) {
  x.pressKey(keysym);
  const bool changed = waitForChange(x, before, timeout).has_value();
  x.releaseKey(keysym);
  return changed;
}

int pressForChanges(XConnection& x, KeySym keysym, int changes, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  Picture last = capturePuzzle(x);
  int seen = 0;
  x.pressKey(keysym);
  while (seen < changes && Clock::now() < deadline) {
    Picture now = capturePuzzle(x);
    if (!samePicture(now, last)) {
      ++seen;
      last = std::move(now);
    } else {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  x.releaseKey(keysym);
  return seen;
}

std::vector<std::string> mismatchedSamples(const Picture& picture, const CubeModel& model,
                                           const Camera& camera) {
  std::vector<std::string> lines;
  for (const StickerSample& sample : model.samples(camera)) {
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

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace e2e
