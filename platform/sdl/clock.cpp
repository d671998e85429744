// The performance counter: CLOCK_MONOTONIC in nanoseconds, so readings only
// grow, and a frequency of one per nanosecond needs no conversion.
#include <cstdint>

#include "platform/sdl/monotonic_clock.h"
#include "platform/win32.h"

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) {
    return FALSE;
  }
  frequency->QuadPart = framepacing::nanosecondsPerSecond;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  std::int64_t now = 0;
  if (count == nullptr || !sdlbackend::readMonotonicNs(now)) {
    return FALSE;
  }
  count->QuadPart = now;
  return TRUE;
}
