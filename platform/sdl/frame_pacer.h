// The clock and the sleep of SwapBuffers' pacing, around the pure deadline
// rule of pacing_rule.h: a frame that the swap did not hold to the display's
// period waits out the rest of it on CLOCK_MONOTONIC.
//
// Shared with the bare window of bench/window_figures, so that the baseline
// is paced exactly as the program is.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdlbackend {

// Called right after a buffer swap. `periodNs` is the window's frame period,
// 0 until it is first asked of the display (and again when the window may
// have changed display); `deadline` the last frame's deadline, noDeadline
// before the first frame. Both are the caller's and are updated here.
void paceFrame(SDL_Window* window, std::int64_t& periodNs, std::int64_t& deadline);

}  // namespace sdlbackend
