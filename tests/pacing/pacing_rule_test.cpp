// The pacing rule of SwapBuffers: frames one refresh period apart, and no
// burst of catch-up frames after a stall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/pacing_rule.h"

namespace {

using framepacing::frameDeadline;
using framepacing::noDeadline;
using framepacing::refreshPeriodNs;

constexpr std::int64_t millisecond = 1'000'000;
constexpr std::int64_t period = 16'666'666;  // 60 Hz
constexpr std::int64_t start = 5'000 * millisecond;

TEST(FramePacing, PeriodIsOneRefreshAndSixtyHertzWhenUnknown) {
  struct Case {
    int refreshRateHz;
    std::int64_t periodNs;
  };
  const Case cases[] = {
      {60, period}, {144, 6'944'444}, {30, 33'333'333}, {0, period}, {-1, period}};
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
      {"a frame 1/30 period early still waits", start, due - period / 30, due},
      {"a frame 1/40 period early was paced by the display", start, due - period / 40,
       due - period / 40},
      {"a frame on time", start, due, due},
      {"half a period late: the cadence holds", start, due + period / 2, due},
      {"exactly one period late: the cadence holds", start, due + period, due},
      {"more than a period late: the cadence restarts", start, due + period + 1, due + period + 1},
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

// With vsync, a swap returns at the first refresh after the frame is ready.
// The true rate of a display is seldom the whole number of hertz SDL reports
// (60 here): the pacing must still never hold a frame past the refresh it
// was ready for, whichever side of 60 Hz the display is.
TEST(FramePacing, NeverCostsARefreshWhenTheSwapWaitsForTheDisplay) {
  const std::int64_t trueRefreshes[] = {16'652'789, 16'683'350, period};  // 60.05, 59.94, 60 Hz
  for (const std::int64_t refresh : trueRefreshes) {
    std::int64_t now = start;
    std::int64_t deadline = noDeadline;
    std::int64_t lastSwap = start;
    int missedRefreshes = 0;
    for (int frame = 0; frame < 20'000; ++frame) {
      const std::int64_t ready = now + 2 * millisecond;
      const std::int64_t swap = start + (ready - start + refresh - 1) / refresh * refresh;
      if (frame > 0 && swap - lastSwap > refresh) {
        ++missedRefreshes;
      }
      lastSwap = swap;
      deadline = frameDeadline(swap, deadline, period);
      now = std::max(swap, deadline);
    }
    EXPECT_EQ(missedRefreshes, 0) << "true refresh period " << refresh << " ns";
  }
}

}  // namespace
