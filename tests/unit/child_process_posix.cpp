// runInChild on POSIX systems: a forked child that sends its call log up a
// pipe from its exit-time handlers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/unit/child_process.h"

namespace {

int childPipe = -1;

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

// Runs among the exit-time handlers of the child: sends the call log up.
void sendLogToParent() {
  writeAll(childPipe, childCallLog());
  close(childPipe);
}

}  // namespace

ChildOutcome runInChild(void (*body)()) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    childPipe = fds[1];
    std::atexit(sendLogToParent);
    body();
    std::exit(0);
  }
  close(fds[1]);
  std::string received;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);

  ChildOutcome outcome{};
  outcome.exited = WIFEXITED(status);
  outcome.exitStatus = outcome.exited ? WEXITSTATUS(status) : -1;
  readChildCallLog(received, outcome);
  return outcome;
}
