/*
 * Reads each answer afresh from text files under /proc and keeps nothing between calls. A process
 * that is gone leaves nothing to read, so the readers fall back to an empty result, 0, false or
 * -1. The state letter is the base for the check that a process has ended and for the description
 * of its threads. The two waits repeat such a read through pollUntil and turn its empty message
 * into true.
 */
#include "tests/e2e/process_state.h"

#include <sys/syscall.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// How long the main thread must be seen waiting for input at every look to
// count as settled.
constexpr Milliseconds kSettledTime{200};

bool isWaitForInput(long systemCall) {
  return systemCall == SYS_poll || systemCall == SYS_ppoll || systemCall == SYS_select ||
         systemCall == SYS_pselect6;
}

}  // namespace

std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  // With `error` passed, a process already gone gives an empty range here, not an exception.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream list(task.path() / "children");
    for (pid_t child = 0; list >> child;) {
      children.push_back(child);
    }
  }
  return children;
}

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return 0;
  }
  // The state follows the command name, which is in parentheses.
  const std::size_t close = line.rfind(')');
  // The last parenthesis counts because the name may hold some itself: in "42 (a) b) S 1" it is at
  // index 8 and the state at 10, past a space.
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

bool hasEnded(pid_t pid) {
  const char state = processState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

bool waitForEnd(pid_t pid, Milliseconds timeout) {
  return pollUntil(timeout, "the end of process " + std::to_string(pid),
                   [pid] { return hasEnded(pid); })
      .empty();
}

bool ignoresSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigIgn:", 0) == 0) {
      // Signal n has bit n - 1 in the hexadecimal mask: for SIGINT (2), a mask ending in 2 shifted
      // right by 1 leaves the lowest bit set.
      return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U) != 0;
    }
  }
  return false;
}

std::string threadStates(pid_t pid) {
  // Counted by what they do, each under the name of the first seen.
  std::map<std::string, std::pair<std::string, int>> seen;
  std::vector<std::string> order;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::string name;
    std::string waitsIn;
    std::getline(std::ifstream(task.path() / "comm"), name);
    std::getline(std::ifstream(task.path() / "wchan"), waitsIn);
    const std::string doing =
        std::string(1, processState(std::stoi(task.path().filename().string()))) + ' ' +
        (waitsIn.empty() || waitsIn == "0" ? "running" : waitsIn);
    // Only a new key stores this name with count 0; a later thread doing the same leaves the name
    // and just adds to the count.
    auto [entry, first] = seen.try_emplace(doing, name, 0);
    if (first) {
      order.push_back(doing);
    }
    ++entry->second.second;
  }
  std::ostringstream text;
  // The map sorts by its key, so `order` is what keeps the threads as they were first seen.
  for (const std::string& doing : order) {
    const auto& [name, count] = seen[doing];
    text << (text.tellp() > 0 ? ", " : "") << (count > 1 ? std::to_string(count) + " x " : "")
         << name << ' ' << doing;
  }
  return text.str();
}

long currentSystemCall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  // A running process has a word here in place of a number. The failed read would leave 0, itself
  // a valid system call number, hence the explicit -1.
  if (!(file >> number)) {
    return -1;
  }
  return number;
}

bool settlesIntoWaitingForInput(pid_t pid, Milliseconds timeout, long& lastSeen) {
  Clock::time_point waitingSince = Clock::now();
  return pollUntil(timeout, "the program waiting for input",
                   [&] {
                     lastSeen = currentSystemCall(pid);
                     if (!isWaitForInput(lastSeen)) {
                       // One look elsewhere starts the 200 ms again: if the last such look comes
                       // at 150 ms, the wait holds at 350 ms at the earliest.
                       waitingSince = Clock::now();
                     }
                     return Clock::now() - waitingSince >= kSettledTime;
                   })
      .empty();
}

}  // namespace e2e
