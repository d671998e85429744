// Child processes of the end-to-end harness: started with a chosen
// environment and descriptors, their stderr and stdout read as they come,
// waited for against a deadline, and stopped and reaped when their owner goes
// away, so that a failing test leaves no server or program behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/poll.h"

namespace e2e {

// How a child process ended.
struct ExitStatus {
  bool signalled;  // killed by a signal rather than exiting
  int value;       // the exit status (0-255), or the number of the signal
  bool operator==(const ExitStatus& other) const {
    return signalled == other.signalled && value == other.value;
  }
  bool operator!=(const ExitStatus& other) const { return !(*this == other); }
};
// An end by exit(status), and an end by the signal `number`.
inline constexpr ExitStatus exitedWith(int status) {
  return {false, status};
}
inline constexpr ExitStatus killedBy(int number) {
  return {true, number};
}
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

struct Launch {
  std::vector<std::string> argv;                            // argv[0] is the program's path
  std::vector<std::pair<std::string, std::string>> setEnv;  // on top of this process's environment
  std::vector<std::string> unsetEnv;
  int inheritedFd = -1;        // one descriptor left open in the child (Xvfb's -displayfd)
  bool captureStderr = false;  // otherwise the child's stderr is /dev/null
  bool captureStdout = false;  // otherwise the child's stdout is this process's
  bool pipeStdin = false;      // otherwise the child's stdin is this process's
  std::vector<int> closedFds;  // standard descriptors (0, 1, 2) the child starts with closed
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Empty on success, otherwise what went wrong.
  std::string start(const Launch& launch);
  pid_t pid() const { return pid_; }

  // The status once the child has ended by itself, waiting at most `timeout`;
  // nothing while it is still running.
  std::optional<ExitStatus> waitForExit(Milliseconds timeout);

  // The child's peak resident memory in kB, known once it has been reaped;
  // 0 before.
  long peakMemoryKb() const { return peakMemoryKb_; }

  // What the child has written on stderr (stdout) so far; once it has
  // exited, all of it.
  const std::string& stderrText();
  const std::string& stdoutText();
  // Whether stderr comes to contain `text` within `timeout`.
  bool waitForStderr(const std::string& text, Milliseconds timeout);

  // Writes `text` on the child's stdin (Launch::pipeStdin); false when the
  // child no longer reads it.
  bool writeStdin(const std::string& text);

  // Sends `signal` to the child, if it is still running; reaps nothing.
  void sendSignal(int signal);

  // Ends it, if it is still running, and reaps it: SIGTERM, so that a server
  // removes its socket and lock file, then SIGKILL after a grace period.
  void stop();

 private:
  void drain();

  pid_t pid_ = -1;
  int stderrFd_ = -1;
  int stdoutFd_ = -1;
  int stdinFd_ = -1;
  std::optional<ExitStatus> exitStatus_;
  long peakMemoryKb_ = 0;
  std::string stderr_;
  std::string stdout_;
};

}  // namespace e2e
