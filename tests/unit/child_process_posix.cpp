// Child processes on POSIX systems: fork(), and the report sent up a pipe
// from the child's exit-time handlers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/unit/child_process.h"

namespace {

int childPipe = -1;
std::string (*childReport)() = nullptr;

// A single write() may take only part of a long report, so the loop goes on from `done`. An error
// ends it quietly, leaving the parent a shorter report.
void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

// Runs among the exit-time handlers of the child.
void sendReportToParent() {
  writeAll(childPipe, childReport());
  close(childPipe);
}

}  // namespace

ChildProcessResult runChildProcess(void (*body)(), std::string (*report)()) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  // The child copies the stdio buffers, so text left in them would be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    childPipe = fds[1];
    childReport = report;
    // Handlers run in reverse order, so this one follows any that the body registers.
    std::atexit(sendReportToParent);
    body();
    std::exit(0);
  }
  // While the parent held this end, read() would never return 0.
  close(fds[1]);
  ChildProcessResult result{};
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    result.report.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // Waiting before the reading could hang on a child blocked by a full pipe.
  waitpid(child, &status, 0);
  result.exited = WIFEXITED(status);
  result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}
