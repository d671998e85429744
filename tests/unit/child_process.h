// Running code that ends the process (exit(), as the program does after its
// error box) in a child process, and getting back how the child ended and a
// report that the child makes among its exit-time handlers.
//
// The child is made by fork() on POSIX systems (child_process_posix.cpp) and,
// on Windows, by starting this test program again on the current test alone
// (child_process_windows.cpp): there the test runs up to this call again, so
// the state is the same when the body starts. Call it at most once in a
// test. This header stays free of the platform's declarations, so that the
// Windows part can include the system's.
#pragma once

#include <string>

struct ChildProcessResult {
  bool exited;         // ended through exit() or a return, not a signal or a crash
  int exitStatus;      // the status a POSIX parent sees (0-255): exit(-1) gives 255
  std::string report;  // what `report` returned in the child; empty if it never ran
};

// Runs `body` in a child process that ends with exit(0) after it, unless it
// ends the process itself; `report` runs among the child's exit-time handlers.
ChildProcessResult runChildProcess(void (*body)(), std::string (*report)());
