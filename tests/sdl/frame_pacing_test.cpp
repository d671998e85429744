// The pacing rule of SwapBuffers: frames one refresh period apart, and no
// burst of catch-up frames after a stall.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl/frame_pacing.h"

namespace {

using sdlbackend::frameDeadline;
using sdlbackend::noDeadline;
using sdlbackend::refreshPeriodNs;

constexpr std::int64_t millisecond = 1'000'000;
constexpr std::int64_t period = 16'666'666;  // 60 Hz
constexpr std::int64_t start = 5'000 * millisecond;

TEST(FramePacing, PeriodIsOneRefreshAndSixtyHertzWhenUnknown) {
  struct Case {
    int refreshRateHz;
    std::int64_t periodNs;
  };
  const Case cases[] = {{60, period}, {144, 6'944'444}, {30, 33'333'333}, {0, period}, {-1, period}};
  for (const Case& c : cases) {
    EXPECT_EQ(refreshPeriodNs(c.refreshRateHz), c.periodNs) << c.refreshRateHz;
  }
}

TEST(FramePacing, DeadlineOfOneFrame) {
  const std::int64_t due = start + period;
  struct Case {
    const char* what;
    std::int64_t previousDeadline;
    std::int64_t now;
    std::int64_t deadline;
  };
  const Case cases[] = {
      {"the first frame is not held back", noDeadline, start, start},
      {"a fast frame waits for the next period", start, start + millisecond, due},
      {"a frame on time", start, due, due},
      {"half a period late: the cadence holds", start, due + period / 2, due},
      {"exactly one period late: the cadence holds", start, due + period, due},
      {"more than a period late: the cadence restarts", start, due + period + 1,
       due + period + 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameDeadline(c.now, c.previousDeadline, period), c.deadline) << c.what;
  }
}

// Runs frames that take `work` each, sleeping until every deadline later than
// the swap, as SwapBuffers does. Returns the time after the last frame.
std::int64_t runFrames(int frames, std::int64_t work, std::int64_t& now, std::int64_t& deadline) {
  for (int i = 0; i < frames; ++i) {
    now += work;
    deadline = frameDeadline(now, deadline, period);
    now = std::max(now, deadline);
  }
  return now;
}

TEST(FramePacing, FastFramesComeOnePeriodApartAndAStallCausesNoBurst) {
  std::int64_t now = start;
  std::int64_t deadline = noDeadline;
  // 61 frames of 1 ms of work: the first at once, then sixty periods.
  runFrames(61, millisecond, now, deadline);
  EXPECT_EQ(deadline, start + millisecond + 60 * period);
  EXPECT_EQ(now, deadline);

  // A stall of ten periods: the frame after it is presented at once, and the
  // next one a whole period later, not immediately.
  now += 10 * period;
  const std::int64_t afterStall = runFrames(1, millisecond, now, deadline);
  EXPECT_EQ(deadline, afterStall);
  runFrames(1, millisecond, now, deadline);
  EXPECT_EQ(deadline, afterStall + period);
}

}  // namespace
