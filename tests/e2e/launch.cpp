#include "tests/e2e/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

extern char** environ;

namespace e2e {
namespace {

ExitStatus decodeWaitStatus(int status) {
  if (WIFSIGNALED(status)) {
    return {true, WTERMSIG(status)};
  }
  return {false, WEXITSTATUS(status)};
}

// The environment of this process with `launch`'s changes applied, as
// "NAME=value" strings.
std::vector<std::string> childEnvironment(const Launch& launch) {
  std::vector<std::string> result;
  // Names in setEnv count as changed too: the inherited entry is dropped, so the child never sees
  // both the old and the new value.
  const auto changed = [&launch](const std::string& name) {
    const bool unset =
        std::find(launch.unsetEnv.begin(), launch.unsetEnv.end(), name) != launch.unsetEnv.end();
    const bool set = std::any_of(launch.setEnv.begin(), launch.setEnv.end(),
                                 [&name](const auto& entry) { return entry.first == name; });
    return unset || set;
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Only the first '=' ends the name: "A=b=c" is compared as "A".
    if (!changed(text.substr(0, text.find('=')))) {
      result.push_back(text);
    }
  }
  for (const auto& [name, value] : launch.setEnv) {
    result.push_back(name + "=" + value);
  }
  return result;
}

// The pointers borrow from `strings`, which must stay alive and unmodified until exec. The closing
// null is the end marker exec requires.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& text : strings) {
    result.push_back(text.data());
  }
  result.push_back(nullptr);
  return result;
}

// The two ends of a pipe or of a socket pair (or one descriptor, in the
// first), each closed when this goes unless it is kept.
struct Ends {
  int fds[2] = {-1, -1};

  Ends() = default;
  Ends(const Ends&) = delete;
  Ends& operator=(const Ends&) = delete;
  ~Ends() {
    for (const int fd : fds) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }
  // Hands the end `which` over to the caller, who closes it.
  int keep(int which) { return std::exchange(fds[which], -1); }
};

// Appends what `fd` (non-blocking) holds now to `text`; nothing without a
// descriptor.
void readAvailable(int fd, std::string& text) {
  if (fd < 0) {
    return;
  }
  char buffer[4096];
  ssize_t got = 0;
  // Both end of file (0) and an empty pipe (-1) end the loop. A backlog of 5000 bytes takes at
  // least two reads.
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.signalled) {
    return out << "killed by signal " << status.value;
  }
  return out << "exited with status " << status.value;
}

ChildProcess::~ChildProcess() {
  // The child sees its input end before stop() signals it. The output pipes stay open until
  // afterwards because stop() still drains them.
  if (stdinFd_ >= 0) {
    close(stdinFd_);
  }
  stop();
  for (const int fd : {stderrFd_, stdoutFd_}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

std::string ChildProcess::start(const Launch& launch) {
  // Everything the child needs is built before fork, so the child only
  // rearranges descriptors and calls exec.
  std::vector<std::string> argvStrings = launch.argv;
  std::vector<std::string> envStrings = childEnvironment(launch);
  const std::vector<char*> argv = pointersTo(argvStrings);
  const std::vector<char*> envp = pointersTo(envStrings);

  // Each end closes itself when this returns, unless it is kept below: a
  // start that fails half-way leaves nothing open.
  Ends errorPipe;
  if (launch.captureStderr && pipe2(errorPipe.fds, O_CLOEXEC) != 0) {
    return std::string("pipe: ") + std::strerror(errno);
  }
  Ends outputPipe;
  if (launch.captureStdout && pipe2(outputPipe.fds, O_CLOEXEC) != 0) {
    return std::string("pipe: ") + std::strerror(errno);
  }
  // A socket rather than a pipe, so that a write to a child that has ended
  // fails instead of raising SIGPIPE in the tests.
  Ends inputPipe;
  if (launch.pipeStdin && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPipe.fds) != 0) {
    return std::string("socketpair: ") + std::strerror(errno);
  }
  Ends devNull;
  if (!launch.captureStderr) {
    devNull.fds[0] = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull.fds[0] < 0) {
      return std::string("/dev/null: ") + std::strerror(errno);
    }
  }

  pid_ = fork();
  if (pid_ < 0) {
    return std::string("fork: ") + std::strerror(errno);
  }
  if (pid_ == 0) {
    // The signals the tests send keep their default actions, even where the
    // tests were started with them ignored (a shell's background job).
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
      signal(number, SIG_DFL);
    }
    dup2(launch.captureStderr ? errorPipe.fds[1] : devNull.fds[0], STDERR_FILENO);
    if (launch.captureStdout) {
      dup2(outputPipe.fds[1], STDOUT_FILENO);
    }
    if (launch.pipeStdin) {
      dup2(inputPipe.fds[0], STDIN_FILENO);
    }
    if (launch.inheritedFd >= 0) {
      fcntl(launch.inheritedFd, F_SETFD, 0);
    }
    for (const int fd : launch.closedFds) {
      close(fd);
    }
    execvpe(argv[0], argv.data(), envp.data());
    static const char message[] = "exec failed\n";
    const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    static_cast<void>(ignored);
    _exit(127);
  }
  if (launch.pipeStdin) {
    stdinFd_ = inputPipe.keep(1);
  }
  if (launch.captureStderr) {
    stderrFd_ = errorPipe.keep(0);
    fcntl(stderrFd_, F_SETFL, O_NONBLOCK);
  }
  if (launch.captureStdout) {
    stdoutFd_ = outputPipe.keep(0);
    fcntl(stdoutFd_, F_SETFL, O_NONBLOCK);
  }
  return {};
}

void ChildProcess::drain() {
  readAvailable(stderrFd_, stderr_);
  readAvailable(stdoutFd_, stdout_);
}

std::optional<ExitStatus> ChildProcess::waitForExit(Milliseconds timeout) {
  pollUntil(timeout, "the child's end", [this] {
    // Draining on each poll keeps a child from hanging on a full pipe and so never ending.
    drain();
    int status = 0;
    rusage usage{};
    if (!exitStatus_ && pid_ > 0 && wait4(pid_, &status, WNOHANG, &usage) == pid_) {
      exitStatus_ = decodeWaitStatus(status);
      peakMemoryKb_ = usage.ru_maxrss;
    }
    return exitStatus_ || pid_ <= 0;
  });
  // Picks up what the child wrote between the last drain and its end.
  drain();
  return exitStatus_;
}

const std::string& ChildProcess::stderrText() {
  drain();
  return stderr_;
}

const std::string& ChildProcess::stdoutText() {
  drain();
  return stdout_;
}

bool ChildProcess::waitForStderr(const std::string& text, Milliseconds timeout) {
  // Searches everything captured since the start, so text that arrived before the call counts.
  return pollUntil(timeout, "\"" + text + "\" on stderr",
                   [&] { return stderrText().find(text) != std::string::npos; })
      .empty();
}

bool ChildProcess::writeStdin(const std::string& text) {
  std::size_t written = 0;
  // send may take only part of the text, so the loop resumes at the first unsent byte.
  while (stdinFd_ >= 0 && written < text.size()) {
    const ssize_t got = send(stdinFd_, text.data() + written, text.size() - written, MSG_NOSIGNAL);
    if (got <= 0) {
      return false;
    }
    written += static_cast<std::size_t>(got);
  }
  return stdinFd_ >= 0;
}

void ChildProcess::sendSignal(int number) {
  // A reaped pid can be reused by an unrelated process.
  if (pid_ > 0 && !exitStatus_) {
    ::kill(pid_, number);
  }
}

void ChildProcess::stop() {
  if (pid_ <= 0 || exitStatus_) {
    return;
  }
  ::kill(pid_, SIGTERM);
  // A child that outlasts SIGTERM by two seconds gets SIGKILL, which it cannot catch, so the wait
  // below may block.
  if (!waitForExit(Milliseconds(2000))) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) {
      exitStatus_ = decodeWaitStatus(status);
    }
  }
}

}  // namespace e2e
