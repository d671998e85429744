#include "platform/sdl/frame_pacer.h"

#include <cerrno>
#include <ctime>

#include "platform/pacing_rule.h"
#include "platform/sdl/monotonic_clock.h"

namespace sdlbackend {

namespace {

using framepacing::frameDeadline;
using framepacing::nanosecondsPerSecond;
using framepacing::refreshPeriodNs;

std::int64_t monotonicNow() {
  std::int64_t now = 0;
  readMonotonicNs(now);
  return now;
}

void sleepUntil(std::int64_t deadline) {
  timespec wake{};
  wake.tv_sec = static_cast<time_t>(deadline / nanosecondsPerSecond);
  wake.tv_nsec = static_cast<long>(deadline % nanosecondsPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

// The refresh rate of the display the window is on; 0 when SDL does not know.
int displayRefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
    return 0;
  }
  return mode.refresh_rate;
}

}  // namespace

// Turns and orbits advance by frames, so unpaced frames would play them in a
// few milliseconds.
void paceFrame(SDL_Window* window, std::int64_t& periodNs, std::int64_t& deadline) {
  if (periodNs == 0) {
    periodNs = refreshPeriodNs(displayRefreshRate(window));
  }
  const std::int64_t now = monotonicNow();
  deadline = frameDeadline(now, deadline, periodNs);
  if (deadline > now) {
    sleepUntil(deadline);
  }
}

}  // namespace sdlbackend
