// Running a start-up that ends the process (exit(), as the program does after
// its error box) in a child process, and reading back how the child ended and
// every platform call it made.
//
// The child is made by fork() on POSIX systems (child_process_posix.cpp) and,
// on Windows, by starting this test program again on the current test alone
// (child_process_windows.cpp): there the test runs up to runInChild again,
// so the fake state is the same when the body starts. Call runInChild at most
// once in a test. This header stays free of the platform's declarations, so
// that the Windows part can include the system's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A call as a child process recorded it, for paths that end in exit().
struct ChildCall {
  std::string fn;
  std::int64_t i0;
  std::int64_t i1;
  std::string text0;
  std::string text1;
};

struct ChildOutcome {
  bool exited;           // ended through exit() or a return, not a signal or a crash
  int exitStatus;        // the status a POSIX parent sees (0-255): exit(-1) gives 255
  bool exitHandlersRan;  // the runtime's exit-time handlers ran
  std::vector<ChildCall> calls;
};

// Runs `body` in a child process on the current fake state and reports how
// the child ended and every call it made.
ChildOutcome runInChild(void (*body)());

// The child's report, made by its exit-time handlers from the fake's calls,
// and read back into an outcome by the parent (test_support.cpp).
std::string childCallLog();
void readChildCallLog(const std::string& received, ChildOutcome& outcome);
