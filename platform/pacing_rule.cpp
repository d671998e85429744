// The deadline rule of SwapBuffers' pacing.
#include "platform/pacing_rule.h"

namespace framepacing {

namespace {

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
  // A swap that the display paced returns within a few hundred microseconds
  // of the deadline; one that did not wait returns a whole frame's drawing
  // time early.
  const std::int64_t displayPacedMargin = period / 32;
  const bool pacedByDisplay = now < due && due - now <= displayPacedMargin;
  // Up to one period late, the cadence is kept and the next frames catch up;
  // later than that, the cadence restarts from now.
  const bool fellBehind = now - due > period;
  return pacedByDisplay || fellBehind ? now : due;
}

}  // namespace framepacing
