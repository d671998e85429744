// CLOCK_MONOTONIC in nanoseconds: the one clock of the backend, behind the
// performance counter and the frame pacing. It never steps backwards
// (unlike the wall clock, which NTP and the user may set).
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/pacing_rule.h"

namespace sdlbackend {

// Nanoseconds since an unspecified start; false when the clock cannot be read.
inline bool readMonotonicNs(std::int64_t& now) {
  timespec reading{};
  if (clock_gettime(CLOCK_MONOTONIC, &reading) != 0) {
    return false;
  }
  now = static_cast<std::int64_t>(reading.tv_sec) * framepacing::nanosecondsPerSecond +
        reading.tv_nsec;
  return true;
}

}  // namespace sdlbackend
