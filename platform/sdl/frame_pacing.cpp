// The deadline rule of SwapBuffers' pacing.
#include "platform/sdl/frame_pacing.h"

namespace sdlbackend {

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
constexpr int fallbackRefreshRateHz = 60;

}  // namespace

std::int64_t refreshPeriodNs(int refreshRateHz) {
  const int rate = refreshRateHz > 0 ? refreshRateHz : fallbackRefreshRateHz;
  return nanosecondsPerSecond / rate;
}

std::int64_t frameDeadline(std::int64_t now, std::int64_t previousDeadline, std::int64_t period) {
  if (previousDeadline == noDeadline) {
    return now;
  }
  const std::int64_t due = previousDeadline + period;
  // Up to one period late, the cadence is kept and the next frames catch up;
  // later than that, the cadence restarts from now.
  if (now - due > period) {
    return now;
  }
  return due;
}

}  // namespace sdlbackend
