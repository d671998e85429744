// The backend's lines on stderr, and its ends of the process (ending.h).
#include "platform/sdl/ending.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/sdl/window_system.h"

namespace sdlbackend {

namespace {

// Set by whoever ends the process with a line: the main thread, a watcher
// thread or a crash guard. The others leave the writer to end the process.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");

// The armed guard's test and line, and the action a crash had before it:
// set before the handler is, and read by it alone.
CrashGuard::LossTest armedTest = nullptr;
const Line* armedLine = nullptr;
struct sigaction previousCrashAction {};

// Safe in a signal handler: the test is async-signal-safe, and so are
// write, pause, _exit and sigaction.
void crashed(int) {
  if (armedTest != nullptr && armedTest()) {
    endWithLine(*armedLine);
  }
  sigaction(SIGSEGV, &previousCrashAction, nullptr);
}

}  // namespace

void Line::format(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  formatList(format, arguments);
  va_end(arguments);
}

void Line::formatList(const char* format, std::va_list arguments) {
  constexpr std::size_t prefixLength = sizeof linePrefix - 1;
  std::memcpy(text, linePrefix, prefixLength);
  // Room is kept for the newline after the longest message that fits.
  const std::size_t room = sizeof text - prefixLength - 1;
  const int message = std::vsnprintf(text + prefixLength, room, format, arguments);
  length = prefixLength + (message < 0 ? 0 : std::min(static_cast<std::size_t>(message), room - 1));
  text[length] = '\n';
  ++length;
  text[length] = '\0';
}

void Line::write() const {
  const ssize_t written = ::write(STDERR_FILENO, text, length);
  static_cast<void>(written);
}

void endWithLine(const Line& line) {
  endWithLine(line.data(), line.size());
}

void endWithLine(const char* text, std::size_t length) {
  if (ending.exchange(true)) {
    for (;;) {
      pause();
    }
  }
  const ssize_t written = write(STDERR_FILENO, text, length);
  static_cast<void>(written);
  _exit(failureStatus);
}

void endQuietly() {
  _exit(failureStatus);
}

void reportFailureOrEnd(const char* format, ...) {
  // A call that fails once the display has closed the connection fails
  // because of that: the loss is what the line says, and the process ends.
  endIfConnectionLost();
  Line line;
  std::va_list arguments;
  va_start(arguments, format);
  line.formatList(format, arguments);
  va_end(arguments);
  line.write();
}

void endWithFailure(const char* format, ...) {
  endIfConnectionLost();
  Line line;
  std::va_list arguments;
  va_start(arguments, format);
  line.formatList(format, arguments);
  va_end(arguments);
  endWithLine(line);
}

bool CrashGuard::arm(LossTest lost, const Line& line) {
  if (isArmed || armedTest != nullptr) {
    return false;
  }
  armedTest = lost;
  armedLine = &line;
  struct sigaction crash {};
  crash.sa_handler = crashed;
  sigemptyset(&crash.sa_mask);
  isArmed = sigaction(SIGSEGV, &crash, &previousCrashAction) == 0;
  if (!isArmed) {
    armedTest = nullptr;
    armedLine = nullptr;
  }
  return isArmed;
}

void CrashGuard::disarm() {
  if (!isArmed) {
    return;
  }
  sigaction(SIGSEGV, &previousCrashAction, nullptr);
  armedTest = nullptr;
  armedLine = nullptr;
  isArmed = false;
}

}  // namespace sdlbackend
