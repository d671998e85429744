// The performance counter: CLOCK_MONOTONIC in nanoseconds.
//
// The monotonic clock never steps backwards (unlike the wall clock, which
// NTP and the user may set), so readings only grow, and a frequency of one
// per nanosecond needs no conversion.
#include <ctime>

#include "platform/win32.h"

namespace {

constexpr LONGLONG nanosecondsPerSecond = 1'000'000'000;

}  // namespace

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) {
    return FALSE;
  }
  frequency->QuadPart = nanosecondsPerSecond;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  timespec now{};
  if (count == nullptr || clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
    return FALSE;
  }
  count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
  return TRUE;
}
