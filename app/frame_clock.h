// The frame clock: counts frames in one-second periods of the performance
// counter, and hands out the counter reading that the scramble draws from.
#pragma once

#include <cstdint>

#include "platform/win32.h"

class FrameClock {
 public:
  // False when the platform has no counter frequency; no reading is taken.
  bool start();
  // Counts the frame into the current period, or opens a new period once more
  // than one second has passed since the current one began.
  void tick();
  // Takes a fresh counter reading and returns it.
  LONGLONG readCounter();

  // Ticks counted in the current period; wraps at 16 bits.
  std::uint16_t frameCount;
  // The latest reading, or the fresh one taken when a period restarts.
  LARGE_INTEGER currentReading;
  // Counter ticks per second.
  LARGE_INTEGER frequency;
  // Copy of currentReading made by readCounter.
  LARGE_INTEGER lastReading;
  // The reading at which the current period began.
  LARGE_INTEGER periodStart;
};
