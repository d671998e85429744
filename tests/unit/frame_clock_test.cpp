// The frame clock's period rule, with scripted counter readings.
#include <gtest/gtest.h>

#include "app/frame_clock.h"
#include "platform/fake/fake_platform.h"
#include "tests/unit/test_support.h"

namespace {

// Drives a FrameClock with scripted performance-counter readings and checks its fields after each
// start or tick. The script has to be set before the call that consumes it, because start() and
// tick() read the counter themselves. A tick within one second of periodStart adds to frameCount;
// a later one resets the count to 0 and opens a new period at a second, fresh reading.
class FrameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    // 1000 counts make one second, so the differences between the readings below are milliseconds.
    fake::state().frequency = 1000;
  }

  // Starts the clock at reading 5000.
  void startAt5000() {
    fake::scriptCounter({5000});
    ASSERT_TRUE(clock.start());
  }

  FrameClock clock;
};

TEST_F(FrameClockTest, StartOpensAPeriodAtItsReading) {
  startAt5000();
  EXPECT_EQ(clock.frameCount, 0);
  EXPECT_EQ(clock.frequency.QuadPart, 1000);
  EXPECT_EQ(clock.currentReading.QuadPart, 5000);
  EXPECT_EQ(clock.periodStart.QuadPart, 5000);
}

TEST_F(FrameClockTest, StartWithoutACounterTakesNoReading) {
  fake::setFailing(fake::Fn::QueryPerformanceFrequency);
  EXPECT_FALSE(clock.start());
  EXPECT_EQ(clock.frameCount, 0);
  EXPECT_EQ(fake::count(fake::Fn::QueryPerformanceCounter), 0u);
  clock.tick();  // still defined: every tick opens a new period
  EXPECT_EQ(clock.frameCount, 0);
}

// One tick after start: where it lands decides whether the period goes on.
struct TickCase {
  const char* name;
  LONGLONG tickReading;
  LONGLONG freshReading;  // taken only when the tick closes the period
  int frameCount;
  // 5000 means the period went on; OneTick takes any other value as a closed period.
  LONGLONG periodStart;
};

class FrameClockTickTest : public FrameClockTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(FrameClockTickTest, OneTick) {
  const TickCase& c = GetParam();
  startAt5000();
  fake::scriptCounter({c.tickReading, c.freshReading});
  clock.tick();
  EXPECT_EQ(clock.frameCount, c.frameCount);
  EXPECT_EQ(clock.periodStart.QuadPart, c.periodStart);
  // lastReading keeps the tick's own reading even when the period closes; the fresh one shows in
  // currentReading and periodStart instead.
  EXPECT_EQ(clock.lastReading.QuadPart, c.tickReading);
  const bool closed = c.periodStart != 5000;
  EXPECT_EQ(clock.currentReading.QuadPart, closed ? c.freshReading : c.tickReading);
  // One reading by start(), one by the tick, and a third only on closing.
  EXPECT_EQ(fake::count(fake::Fn::QueryPerformanceCounter), closed ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(PeriodRule, FrameClockTickTest,
                         ::testing::Values(TickCase{"withinTheSecond", 5400, 0, 1, 5000},
                                           TickCase{"exactlyOneSecond", 6000, 0, 1, 5000},
                                           TickCase{"oneCountPastTheSecond", 6001, 6003, 0, 6003},
                                           TickCase{"longStall", 45000, 45002, 0, 45002}),
                         CaseName());

TEST_F(FrameClockTest, AStallClosesThePeriodOnceAndTheNextStartsAtTheFreshReading) {
  startAt5000();
  fake::scriptCounter({45000, 45002, 45900, 46002, 46003});
  clock.tick();
  // 45900 - 45002 = 898, so this is the new period's first counted frame; the tick that closed the
  // old period was not counted.
  clock.tick();
  EXPECT_EQ(clock.frameCount, 1);
  EXPECT_EQ(clock.periodStart.QuadPart, 45002);
  clock.tick();  // 46002 - 45002 is exactly one second: still this period
  EXPECT_EQ(clock.frameCount, 2);
  EXPECT_EQ(clock.periodStart.QuadPart, 45002);
}

TEST_F(FrameClockTest, ReadingsBetweenTicksLeaveThePeriodAlone) {
  startAt5000();
  fake::scriptCounter({5100});
  clock.tick();
  for (LONGLONG k = 1; k <= 50; ++k) {
    // With the script used up, the fake moves on one count per reading: 5101 up to 5150.
    EXPECT_EQ(clock.readCounter(), 5100 + k);
    EXPECT_EQ(clock.lastReading.QuadPart, 5100 + k);
  }
  EXPECT_EQ(clock.frameCount, 1);
  EXPECT_EQ(clock.periodStart.QuadPart, 5000);
  fake::scriptCounter({5900});
  clock.tick();
  EXPECT_EQ(clock.frameCount, 2);
}

TEST_F(FrameClockTest, TheFrameCountWrapsAtSixteenBits) {
  startAt5000();
  clock.frameCount = 0xFFFF;
  clock.tick();
  EXPECT_EQ(clock.frameCount, 0);
  // The unchanged start tells this wrap from a closed period, which would also leave the count at
  // 0.
  EXPECT_EQ(clock.periodStart.QuadPart, 5000);
}

}  // namespace
