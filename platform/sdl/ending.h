// Internal to the SDL backend: its lines on stderr, and the ways it ends the
// process itself. Only the files of platform/sdl include it.
//
// Every line of the program's own is "veltrix: <message>\n", written whole
// in one write. The calls that may end the process say so in their names,
// and are these:
//   endWithLine, endQuietly   end at once with failureStatus, from anywhere,
//                             signal handlers included
//   endWithFailure            writes a failure's line, then ends so
//   reportFailureOrEnd        writes a failure's line, or where the display
//                             connection is lost, the loss's line, and ends
//                             so (window_system.h's endIfConnectionLost)
//   endAfterOutsideDestroy    the window destroyed by another client before
//                             it could be shown or given its context:
//                             WM_DESTROY, then the ordinary exit with
//                             closedStatus (backend.h)
// and outside the backend's library: main.cpp's guard of the standard
// descriptors, and the error box's own process (message_box.cpp).
//
// An end at once is _exit: a normal exit would run the exit-time teardown,
// which talks to the display connection that may be dead. The program keeps
// nothing that needs saving (stderr is unbuffered; the puzzle keeps no state
// between runs), and the system takes back everything it held.
#pragma once

#include <csignal>
#include <cstdarg>
#include <cstddef>

namespace sdlbackend {

// The status of every end the backend makes at once: a lost display
// connection (Xlib's own exit status for it), a start-up that cannot go on.
constexpr int failureStatus = 1;
// The status of the end after another client destroyed the window: that of
// a program whose window was closed.
constexpr int closedStatus = 0;

// The beginning of every line of the program's own.
constexpr char linePrefix[] = "veltrix: ";

// A line made whole before it is written, so that one write puts it out, and
// a signal handler can write one made beforehand (it cannot format one).
class Line {
 public:
  // Makes the line of the message that `format` gives; a message too long
  // for the line is cut, and the line still ends with its newline.
  void format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void formatList(const char* format, std::va_list arguments) __attribute__((format(printf, 2, 0)));
  // Whether no line has been made yet.
  bool empty() const { return length == 0; }
  const char* data() const { return text; }
  std::size_t size() const { return length; }
  // Writes it on stderr. Async-signal-safe.
  void write() const;

 private:
  char text[512]{};
  std::size_t length = 0;
};

// A line fixed at compile time, for a place where even formatting cannot run
// (main.cpp's guard, before the C library's users have started).
template <std::size_t messageSize>
struct FixedLine {
  static constexpr std::size_t prefixLength = sizeof linePrefix - 1;
  // The prefix, the message and its newline; no terminating zero.
  char text[prefixLength + messageSize]{};

  constexpr explicit FixedLine(const char (&message)[messageSize]) {
    for (std::size_t i = 0; i < prefixLength; ++i) {
      text[i] = linePrefix[i];
    }
    for (std::size_t i = 0; i + 1 < messageSize; ++i) {
      text[prefixLength + i] = message[i];
    }
    text[prefixLength + messageSize - 1] = '\n';
  }
};

// Writes `line` on stderr and ends the process with failureStatus, at once.
// Where another thread, or a signal handler, is already ending the process
// so, this one waits for the end instead: one line only. Async-signal-safe.
[[noreturn]] void endWithLine(const Line& line);
[[noreturn]] void endWithLine(const char* text, std::size_t length);
// Ends the process with failureStatus at once, writing nothing: in a process
// forked from the program, whose line the program writes. Async-signal-safe.
[[noreturn]] void endQuietly();

// Writes "veltrix: <message>\n" on stderr in one write: the one line by which
// the backend says why a call failed. Where the display connection is lost
// (the X server or the compositor closed it), the failure is that loss: the
// line says so instead, and the process ends with failureStatus.
void reportFailureOrEnd(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the failure's line as reportFailureOrEnd does, and ends the process
// with failureStatus at once whatever the connection: for a failure that
// nothing can go on from.
[[noreturn]] void endWithFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// For as long as it is armed, a crash of the process (SIGSEGV) is first shown
// to the window system's test of its connection: where the connection is
// lost, the crash is a library reading what the dead connection never sent,
// and the process ends with the line given. Any other crash gets the action
// it had before, and happens again. One guard may be armed at a time: the
// signal's action is the process's.
class CrashGuard {
 public:
  // Whether the display connection is lost. Async-signal-safe.
  using LossTest = bool (*)();

  CrashGuard() = default;
  ~CrashGuard() { disarm(); }
  CrashGuard(const CrashGuard&) = delete;
  CrashGuard& operator=(const CrashGuard&) = delete;

  // Arms the guard, with `lost` and `line`, which must outlive it. False,
  // arming nothing, where a guard is armed already.
  bool arm(LossTest lost, const Line& line);
  // Puts back the action the crash had. Nothing where the guard is not armed.
  void disarm();
  bool armed() const { return isArmed; }

 private:
  bool isArmed = false;
};

}  // namespace sdlbackend
