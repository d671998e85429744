// What the program does when the world under it fails: its X connection lost,
// an OpenGL driver that refuses it a context, its window destroyed or hidden
// by another client, a signal while it runs or while its error box is up, and
// a second copy of it on the same display.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kErrorCaption = "Erreur.";

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The processes that `pid` has started and not yet reaped, from every one of
// its threads.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream list(task.path() / "children");
    for (pid_t child = 0; list >> child;) {
      children.push_back(child);
    }
  }
  return children;
}

// Whether `pid` has stopped running: gone, or a zombie that nobody reaped.
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return true;
  }
  // The state follows the command name, which is in parentheses.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
         line[close + 2] == 'X';
}

bool waitForEnd(pid_t pid, Milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!hasEnded(pid)) {
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(Milliseconds(10));
  }
  return true;
}

// The program's window found and showing its first frame.
std::optional<Window> waitForFirstFrame(XConnection& x, ChildProcess& program) {
  const std::optional<Window> window = x.waitForWindow(kMainWindowTitle, true, kStartTimeout);
  if (!window) {
    ADD_FAILURE() << "no window was shown; the program " << describe(program);
    return std::nullopt;
  }
  const Pixel frontCentre = pixelContaining(projectStartView({0.0, 0.0, 3.1}));
  if (x.waitForPixelOtherThan(frontCentre, kBlack, kStartTimeout) == kBlack) {
    ADD_FAILURE() << "nothing was drawn; the program " << describe(program);
    return std::nullopt;
  }
  return window;
}

// A private Xvfb, a connection to it, and the program on it, started by
// each test with the server and the environment that it needs. Destroyed
// program first, server last.
class OwnServer {
 protected:
  void startProgram(bool glx, const Launch& changes = {}) {
    ASSERT_EQ(server.start(glx), "");
    ASSERT_EQ(x.open(server.displayName()), "");
    Launch launch = programOn(server.displayName());
    launch.setEnv.insert(launch.setEnv.end(), changes.setEnv.begin(), changes.setEnv.end());
    ASSERT_EQ(program.start(launch), "");
  }

  XServer server;
  XConnection x;
  ChildProcess program;
};

// The system call that the program's main thread is blocked in, or -1 while
// it runs (or is gone).
long currentSystemCall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(file >> number)) {
    return -1;
  }
  return number;
}

bool isWaitForInput(long systemCall) {
  return systemCall == SYS_poll || systemCall == SYS_ppoll || systemCall == SYS_select ||
         systemCall == SYS_pselect6;
}

// Whether the main thread comes to be seen waiting for input 20 looks in a
// row, 10 ms apart, before `timeout`: a program that draws sleeps in the
// frame pacer or runs between two looks. Until it has read the event that
// hid its window, the program still draws; that only delays the run of
// looks.
bool settlesIntoWaitingForInput(pid_t pid, Milliseconds timeout, long& lastSeen) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (int inARow = 0; inARow < 20; std::this_thread::sleep_for(Milliseconds(10))) {
    lastSeen = currentSystemCall(pid);
    inARow = isWaitForInput(lastSeen) ? inARow + 1 : 0;
    if (Clock::now() >= deadline) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The X connection lost

struct LostConnection {
  const char* name;
  bool killServer;  // otherwise the server ends the program's connection (XKillClient)
  bool hidden;      // the window is unmapped first, so the program waits for events
};

class ConnectionLost : public ::testing::TestWithParam<LostConnection> {};

TEST_P(ConnectionLost, ProgramEndsAtOnceWithStatusOneAndOneLineAndNothingLeftRunning) {
  XServer server;
  ASSERT_EQ(server.start(true), "");
  ChildProcess program;
  ASSERT_EQ(program.start(programOn(server.displayName())), "");
  {
    // Closed before the server goes: this connection would be lost too.
    XConnection x;
    ASSERT_EQ(x.open(server.displayName()), "");
    const std::optional<Window> window = waitForFirstFrame(x, program);
    ASSERT_TRUE(window);
    long lastSeen = -1;
    if (GetParam().hidden) {
      x.unmap(*window);
      ASSERT_TRUE(settlesIntoWaitingForInput(program.pid(), kStartTimeout, lastSeen))
          << "last seen in system call " << lastSeen;
    }
    if (!GetParam().killServer) {
      x.killClient(*window);
    }
  }
  const std::vector<pid_t> helpers = childrenOf(program.pid());
  if (GetParam().killServer) {
    server.kill();
  }

  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  ASSERT_TRUE(ended) << "the program " << describe(program) << " " << kExitTimeout.count()
                     << " ms after losing its display";
  EXPECT_FALSE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, 1) << *ended;
  const std::string& text = program.stderrText();
  EXPECT_EQ(lineCount(text), 1U) << "stderr: \"" << text << '"';
  EXPECT_EQ(text.rfind("veltrix: ", 0), 0U) << "stderr: \"" << text << '"';
  EXPECT_NE(text.find("X server"), std::string::npos) << "stderr: \"" << text << '"';
  for (const pid_t helper : helpers) {
    EXPECT_TRUE(hasEnded(helper)) << "process " << helper << " of the program still runs";
  }
}

INSTANTIATE_TEST_SUITE_P(EachWay, ConnectionLost,
                         ::testing::Values(LostConnection{"ServerKilled", true, false},
                                           LostConnection{"ServerKilledWhileHidden", true, true},
                                           LostConnection{"ClientKilled", false, false}),
                         CaseName());

// ---------------------------------------------------------------------------
// An OpenGL driver that refuses the program

struct RefusingDriver {
  const char* name;
  const char* variable;
  const char* value;
  const char* box;  // the text of the error box that follows
};

// Each of these leaves Mesa without its direct driver, so it falls back to
// indirect GLX, and Xvfb refuses indirect contexts: a pixel format is found
// and set, and the context is what fails.
const RefusingDriver kRefusingDrivers[] = {
    {"NoDriverFolder", "LIBGL_DRIVERS_PATH", "/nonexistent",
     "Impossible de cr\u00e9er le rendering context"},
    {"IndirectOnly", "LIBGL_ALWAYS_INDIRECT", "1", "Impossible de cr\u00e9er le rendering context"},
    {"UnknownGalliumDriver", "GALLIUM_DRIVER", "nosuch",
     "Impossible de cr\u00e9er le rendering context"},
};

class DriverRefusal : public ::testing::TestWithParam<RefusingDriver>, protected OwnServer {};

TEST_P(DriverRefusal, ErrorBoxThenStatus255WithNoRawXError) {
  const RefusingDriver& driver = GetParam();
  Launch changes;
  changes.setEnv = {{driver.variable, driver.value}};
  ASSERT_NO_FATAL_FAILURE(startProgram(true, changes));

  EXPECT_TRUE(program.waitForStderr(kErrorCaption + ": " + driver.box, kStartTimeout))
      << "the program " << describe(program);
  const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, kStartTimeout);
  ASSERT_TRUE(box) << "no error box was shown; the program " << describe(program);
  x.sendDeleteWindow(*box);

  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  ASSERT_TRUE(ended) << "the program " << describe(program) << " after its box was closed";
  EXPECT_FALSE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, 255) << *ended;
  EXPECT_EQ(program.stderrText().find("X Error"), std::string::npos)
      << "stderr: \"" << program.stderrText() << '"';
}

INSTANTIATE_TEST_SUITE_P(EachVariable, DriverRefusal, ::testing::ValuesIn(kRefusingDrivers),
                         CaseName());

// ---------------------------------------------------------------------------
// Signals

struct Signal {
  const char* name;
  int number;
};
const Signal kEndingSignals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

class SignalWhileRunning : public RunningProgram, public ::testing::WithParamInterface<Signal> {};

TEST_P(SignalWhileRunning, EndsTheProgramAtOnceBySignal) {
  program.sendSignal(GetParam().number);
  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  ASSERT_TRUE(ended) << "the program " << describe(program);
  EXPECT_TRUE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, GetParam().number) << *ended;
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalWhileRunning, ::testing::ValuesIn(kEndingSignals),
                         CaseName());

class SignalWhileErrorBoxIsUp : public ::testing::TestWithParam<Signal>, protected OwnServer {};

TEST_P(SignalWhileErrorBoxIsUp, EndsTheProgramAndTakesTheBoxWithIt) {
  // No GLX: the first error box comes up and waits.
  ASSERT_NO_FATAL_FAILURE(startProgram(false));
  ASSERT_TRUE(x.waitForWindow(kErrorCaption, true, kStartTimeout))
      << "no error box was shown; the program " << describe(program);
  const std::vector<pid_t> helpers = childrenOf(program.pid());

  program.sendSignal(GetParam().number);
  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  ASSERT_TRUE(ended) << "the program " << describe(program);
  EXPECT_TRUE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, GetParam().number) << *ended;

  for (const pid_t helper : helpers) {
    EXPECT_TRUE(waitForEnd(helper, kExitTimeout))
        << "process " << helper << " of the program outlived it";
  }
  const Clock::time_point deadline = Clock::now() + kExitTimeout;
  while (x.findWindow(kErrorCaption, false) && Clock::now() < deadline) {
    std::this_thread::sleep_for(Milliseconds(10));
  }
  EXPECT_FALSE(x.findWindow(kErrorCaption, false)) << "the error box outlived the program";
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalWhileErrorBoxIsUp, ::testing::ValuesIn(kEndingSignals),
                         CaseName());

// ---------------------------------------------------------------------------
// The window destroyed or hidden by another client

struct Destruction {
  const char* name;
  bool hidden;  // the window is unmapped first, so the program waits for events
};

class WindowDestroyed : public RunningProgram, public ::testing::WithParamInterface<Destruction> {};

TEST_P(WindowDestroyed, EndsTheProgramInOrderWithStatusZeroAndNoXError) {
  if (GetParam().hidden) {
    x.unmap(window);
    long lastSeen = -1;
    ASSERT_TRUE(settlesIntoWaitingForInput(program.pid(), kStartTimeout, lastSeen))
        << "last seen in system call " << lastSeen;
  }
  x.destroyWindow(window);
  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  ASSERT_TRUE(ended) << "the program " << describe(program) << " after its window was destroyed";
  EXPECT_FALSE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, 0) << *ended;
  const std::string& text = program.stderrText();
  EXPECT_EQ(text.find("X Error"), std::string::npos) << "stderr: \"" << text << '"';
  EXPECT_EQ(text.find("veltrix: "), std::string::npos) << "stderr: \"" << text << '"';
}

INSTANTIATE_TEST_SUITE_P(EachState, WindowDestroyed,
                         ::testing::Values(Destruction{"Shown", false},
                                           Destruction{"Hidden", true}),
                         CaseName());

using WindowFromOutside = KeyboardProgram;

TEST_F(WindowFromOutside, HiddenItWaitsAndShownAgainItDrawsThePuzzleAsItWas) {
  // A turned top layer, so that a program that started afresh would show.
  const Picture start = capturePuzzle(x);
  ASSERT_TRUE(pressUntilChange(x, XK_h, start, kTurnTimeout))
      << "the program " << describe(program);
  CubeModel turned;
  turned.turn(Turn::Top);
  std::optional<Picture> before;
  const Clock::time_point deadline = Clock::now() + kTurnTimeout;
  std::vector<std::string> wrong;
  do {
    before = capturePuzzle(x);
    wrong = mismatchedSamples(*before, turned, kStartCamera);
  } while (!wrong.empty() && Clock::now() < deadline);
  ASSERT_TRUE(wrong.empty()) << "the turn did not end as modelled:\n" << joined(wrong);

  // Unmapped, as a window manager does to a window it iconifies.
  x.unmap(window);
  long lastSeen = -1;
  EXPECT_TRUE(settlesIntoWaitingForInput(program.pid(), kStartTimeout, lastSeen))
      << "while its window is hidden the program goes on running (last seen in system call "
      << lastSeen << ", -1 for none)";

  x.map(window);
  const Clock::time_point shownDeadline = Clock::now() + kStartTimeout;
  Picture after;
  do {
    after = capturePuzzle(x);
  } while (!samePicture(after, *before) && Clock::now() < shownDeadline);
  EXPECT_TRUE(samePicture(after, *before))
      << "shown again, the window does not show the puzzle as it was:\n"
      << joined(mismatchedSamples(after, turned, kStartCamera));
  EXPECT_FALSE(program.waitForExit(Milliseconds(0))) << "the program " << describe(program);
}

// ---------------------------------------------------------------------------
// Two copies on one display

class TwoInstances : public ::testing::Test, protected OwnServer {};

TEST_F(TwoInstances, RunSideBySideAndEachClosesOnItsOwn) {
  ASSERT_NO_FATAL_FAILURE(startProgram(true));
  ChildProcess& first = program;
  ASSERT_TRUE(waitForFirstFrame(x, first));
  ChildProcess second;
  ASSERT_EQ(second.start(programOn(server.displayName())), "");

  std::vector<Window> windows;
  const Clock::time_point deadline = Clock::now() + kStartTimeout;
  while ((windows = x.findWindows(kMainWindowTitle, true)).size() < 2 && Clock::now() < deadline) {
    std::this_thread::sleep_for(Milliseconds(10));
  }
  ASSERT_EQ(windows.size(), 2U) << "the second program " << describe(second);

  // Closing one window ends its program alone; the other goes on showing.
  x.sendDeleteWindow(windows[0]);
  ChildProcess* closed = nullptr;
  const Clock::time_point closeDeadline = Clock::now() + kExitTimeout;
  while (closed == nullptr && Clock::now() < closeDeadline) {
    if (first.waitForExit(Milliseconds(0))) {
      closed = &first;
    } else if (second.waitForExit(Milliseconds(0))) {
      closed = &second;
    } else {
      std::this_thread::sleep_for(Milliseconds(10));
    }
  }
  ASSERT_NE(closed, nullptr) << "neither program ended when one window was closed";
  ChildProcess& other = closed == &first ? second : first;
  EXPECT_FALSE(other.waitForExit(Milliseconds(0))) << "the other program " << describe(other);
  EXPECT_EQ(x.findWindows(kMainWindowTitle, true), std::vector<Window>{windows[1]});

  x.sendDeleteWindow(windows[1]);
  for (ChildProcess* copy : {closed, &other}) {
    const std::optional<ExitStatus> ended = copy->waitForExit(kExitTimeout);
    ASSERT_TRUE(ended) << "the program " << describe(*copy);
    EXPECT_FALSE(ended->signalled) << *ended;
    EXPECT_EQ(ended->value, 0) << *ended << "; stderr: \"" << copy->stderrText() << '"';
  }
}

}  // namespace
}  // namespace e2e
