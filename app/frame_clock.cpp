#include "app/frame_clock.h"

LONGLONG FrameClock::readCounter() {
  QueryPerformanceCounter(&currentReading);
  lastReading = currentReading;
  return currentReading.QuadPart;
}

bool FrameClock::start() {
  frameCount = 0;
  if (!QueryPerformanceFrequency(&frequency)) {
    // Without a counter the clock still has to tick sanely: with both
    // readings at 0 every tick simply opens a new period.
    currentReading.QuadPart = 0;
    lastReading.QuadPart = 0;
    periodStart.QuadPart = 0;
    return false;
  }
  QueryPerformanceCounter(&currentReading);
  periodStart = currentReading;
  return true;
}

void FrameClock::tick() {
  readCounter();
  const LONGLONG elapsed = lastReading.QuadPart - periodStart.QuadPart;
  if (elapsed <= frequency.QuadPart) {
    ++frameCount;
    return;
  }
  // The tick that closes a period is counted in neither period.
  frameCount = 0;
  QueryPerformanceCounter(&currentReading);
  periodStart = currentReading;
}
