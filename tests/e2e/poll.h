// The one way the end-to-end harness and its tests wait for something
// outside them (a process, a window, a picture on the screen): look, and look
// again after a short rest, until it is there or the deadline passes. Nothing
// sleeps to let the program catch up, and nothing counts looks or frames: a
// loaded machine only makes a wait longer.
#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace e2e {

using Milliseconds = std::chrono::milliseconds;

// The rest between two looks: short beside a frame (about 16.7 ms at 60 Hz),
// long enough not to busy a loaded machine.
inline constexpr Milliseconds kPollInterval{5};

// Calls `check` until it returns true, for at most `timeout` (at least once).
// Empty once it held; otherwise that the wait for `what` failed.
template <typename Check>
std::string pollUntil(Milliseconds timeout, const std::string& what, Check&& check) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!check()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return "waited " + std::to_string(timeout.count()) + " ms for " + what;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return {};
}

}  // namespace e2e
