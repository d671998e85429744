// The rule of frame pacing for SwapBuffers, shared by the SDL backend and the
// Windows build, for a buffer swap that does not wait for the display (no
// vsync: a virtual X server, some VMs, some compositors, remote desktops).
//
// Provides: the refresh period of a display, and the deadline rule: frames
// are presented one period apart, on a deadline that advances by one period
// per frame, re-based when the program has fallen more than a period behind
// (so a stall is not followed by a burst of catch-up frames), and re-based
// when a swap returns just short of its deadline: that swap was paced by the
// display itself, whose true rate may be a little above the whole number of
// hertz the system reports, and holding it to the deadline would, as the difference
// adds up, make a frame miss its refresh.
// Leaves out: the clock and the sleep themselves (platform/sdl/frame_pacer.cpp,
// platform/windows/paced_swap.cpp), so the rule is a pure function of the
// times it is given.
#pragma once

#include <cstdint>
#include <limits>

namespace framepacing {

// The rule's times are nanoseconds of one monotonic clock.
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// The deadline before the first presented frame: there is none.
constexpr std::int64_t noDeadline = std::numeric_limits<std::int64_t>::min();

// Nanoseconds between two refreshes of a display of `refreshRateHz`; 60 Hz
// when the rate is unknown (SDL reports 0).
std::int64_t refreshPeriodNs(int refreshRateHz);

// The deadline of the frame whose swap returned at `now`, given the previous
// frame's deadline and the period (all in nanoseconds of one monotonic clock).
// When the result is later than `now` the caller waits until it.
std::int64_t frameDeadline(std::int64_t now, std::int64_t previousDeadline, std::int64_t period);

}  // namespace framepacing
