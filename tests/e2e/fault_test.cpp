// What the program does when the world under it fails: its X connection lost,
// an OpenGL driver that refuses it a context, its window destroyed or hidden
// by another client, each also at the one moment of its start-up or of a frame
// where it once failed, its error box in a locale that is not UTF-8, a signal
// while it runs or while its error box is up, and a second copy of it on the
// same display.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kErrorCaption = "Erreur.";
// Loaded into the program to do a fault at a moment that a test names
// (fault_shim.cpp).
constexpr const char* kFaultShim = VELTRIX_FAULT_SHIM;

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

// Whether `pid` ignores `signal`, from the mask of ignored signals in its
// status.
bool ignoresSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigIgn:", 0) == 0) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U) != 0;
    }
  }
  return false;
}

bool waitForEnd(pid_t pid, Milliseconds timeout) {
  return pollUntil(timeout, "the end of process " + std::to_string(pid),
                   [pid] { return hasEnded(pid); })
      .empty();
}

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

// How long the main thread must be seen waiting for input at every look to
// count as settled: a program that draws sleeps in the frame pacer or runs
// between two looks, a dozen times in this time.
constexpr Milliseconds kSettledTime{200};

// Whether the main thread comes to be seen waiting for input at every look
// for kSettledTime, before `timeout`. Until it has read the event that hid
// its window, the program still draws; that only delays the settling.
bool settlesIntoWaitingForInput(pid_t pid, Milliseconds timeout, long& lastSeen) {
  Clock::time_point waitingSince = Clock::now();
  return pollUntil(timeout, "the program waiting for input",
                   [&] {
                     lastSeen = currentSystemCall(pid);
                     if (!isWaitForInput(lastSeen)) {
                       waitingSince = Clock::now();
                     }
                     return Clock::now() - waitingSince >= kSettledTime;
                   })
      .empty();
}

// ---------------------------------------------------------------------------
// The X connection lost

struct LostConnection {
  const char* name;
  bool killServer;  // otherwise the server ends the program's connection (XKillClient)
  bool hidden;      // the window is unmapped first, so the program waits for events
};

class ConnectionLost : public ProgramOnItsOwnDisplay,
                       public ::testing::WithParamInterface<LostConnection> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(ConnectionLost, ProgramEndsAtOnceWithStatusOneAndOneLineAndNothingLeftRunning) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  ASSERT_NO_FATAL_FAILURE(waitForFirstFrame());
  // A write that meets the closed connection before a read has seen it
  // would otherwise end the program by SIGPIPE, silently and with no status
  // of its own. Here a read or a write may come first, so the ignore is
  // checked as well; WriteThatTheServerNoLongerReads
  // (lost_connection_test.cpp) makes the write come first every time.
  EXPECT_TRUE(ignoresSignal(program.pid(), SIGPIPE));
  long lastSeen = -1;
  if (GetParam().hidden) {
    x.unmap(window);
    ASSERT_TRUE(settlesIntoWaitingForInput(program.pid(), startTimeout(), lastSeen))
        << "last seen in system call " << lastSeen;
  }
  if (!GetParam().killServer) {
    x.killClient(window);
  }
  // Closed before the server goes: this connection would be lost too.
  x.close();
  const std::vector<pid_t> helpers = childrenOf(program.pid());
  if (GetParam().killServer) {
    server.kill();
  }

  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(1), "after losing its display"));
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
  // The variable only works where Mesa loads its driver from the driver
  // folder: from Mesa 24.1 on, the drivers are in libgallium, which the GL
  // library loads whatever the folder is.
  bool onlyWithADriverFolder;
};

// Each of these leaves Mesa without its direct driver, so it falls back to
// indirect GLX, and Xvfb refuses indirect contexts: a pixel format is found
// and set, and the context is what fails.
const RefusingDriver kRefusingDrivers[] = {
    {"NoDriverFolder", "LIBGL_DRIVERS_PATH", "/nonexistent",
     "Impossible de cr\u00e9er le rendering context", true},
    {"IndirectOnly", "LIBGL_ALWAYS_INDIRECT", "1", "Impossible de cr\u00e9er le rendering context",
     false},
    {"UnknownGalliumDriver", "GALLIUM_DRIVER", "nosuch",
     "Impossible de cr\u00e9er le rendering context", false},
};

// Whether this system's Mesa has its drivers in libgallium (Mesa 24.1 and
// later), in one of the library folders.
bool mesaDriversInGallium() {
  std::error_code error;
  for (const auto& folder : std::filesystem::directory_iterator("/usr/lib", error)) {
    std::error_code inner;
    for (const auto& file : std::filesystem::directory_iterator(folder.path(), inner)) {
      if (file.path().filename().string().rfind("libgallium-", 0) == 0) {
        return true;
      }
    }
  }
  return false;
}

class DriverRefusal : public ProgramOnItsOwnDisplay,
                      public ::testing::WithParamInterface<RefusingDriver> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(DriverRefusal, ErrorBoxThenStatus255WithNoRawXError) {
  const RefusingDriver& driver = GetParam();
  if (driver.onlyWithADriverFolder && mesaDriversInGallium()) {
    GTEST_SKIP() << "this Mesa loads its driver from libgallium, whatever " << driver.variable
                 << " says";
  }
  ProgramStart how;
  how.changes.setEnv = {{driver.variable, driver.value}};
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  EXPECT_TRUE(program.waitForStderr(kErrorCaption + ": " + driver.box, startTimeout()))
      << "the program " << describe(program);
  const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, startTimeout());
  ASSERT_TRUE(box) << "no error box was shown; the program " << describe(program);
  x.sendDeleteWindow(*box);

  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(255), "after its box was closed"));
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

class SignalWhileRunning : public RunningProgram, public ::testing::WithParamInterface<Signal> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(SignalWhileRunning, EndsTheProgramAtOnceBySignal) {
  program.sendSignal(GetParam().number);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, killedBy(GetParam().number), "after the signal"));
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalWhileRunning, ::testing::ValuesIn(kEndingSignals),
                         CaseName());

// The box shown by zenity, and by SDL itself where zenity is missing: SDL 2
// draws it from a fork of the program.
struct SignalAtTheBox {
  const char* name;
  int number;
  bool zenity;  // on the program's PATH
};
const SignalAtTheBox kSignalsAtTheBox[] = {
    {"SIGTERM", SIGTERM, true},
    {"SIGINT", SIGINT, true},
    {"SIGHUP", SIGHUP, true},
    {"SIGKILL", SIGKILL, true},
    {"SIGTERMWithoutZenity", SIGTERM, false},
    {"SIGKILLWithoutZenity", SIGKILL, false},
};

class SignalWhileErrorBoxIsUp : public ProgramOnItsOwnDisplay,
                                public ::testing::WithParamInterface<SignalAtTheBox> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(SignalWhileErrorBoxIsUp, EndsTheProgramAndTakesTheBoxWithIt) {
  // No GLX: the first error box comes up and waits.
  ProgramStart how;
  how.glx = false;
  if (!GetParam().zenity) {
    how.changes.setEnv = {{"PATH", "/nonexistent"}};
  }
  ASSERT_NO_FATAL_FAILURE(startProgram(how));
  ASSERT_TRUE(x.waitForWindow(kErrorCaption, true, startTimeout()))
      << "no error box was shown; the program " << describe(program);
  const std::vector<pid_t> helpers = childrenOf(program.pid());

  program.sendSignal(GetParam().number);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, killedBy(GetParam().number), "after the signal"));

  for (const pid_t helper : helpers) {
    EXPECT_TRUE(waitForEnd(helper, kExitTimeout))
        << "process " << helper << " of the program outlived it";
  }
  EXPECT_EQ(pollUntil(kExitTimeout, "the error box to go",
                      [&] { return !x.findWindow(kErrorCaption, false); }),
            "");
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalWhileErrorBoxIsUp, ::testing::ValuesIn(kSignalsAtTheBox),
                         CaseName());

// ---------------------------------------------------------------------------
// The window destroyed or hidden by another client

struct Destruction {
  const char* name;
  bool hidden;  // the window is unmapped first, so the program waits for events
};

class WindowDestroyed : public RunningProgram, public ::testing::WithParamInterface<Destruction> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(WindowDestroyed, EndsTheProgramInOrderWithStatusZeroAndNoXError) {
  if (GetParam().hidden) {
    x.unmap(window);
    long lastSeen = -1;
    ASSERT_TRUE(settlesIntoWaitingForInput(program.pid(), startTimeout(), lastSeen))
        << "last seen in system call " << lastSeen;
  }
  x.destroyWindow(window);
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(0), "after its window was destroyed"));
  const std::string& text = program.stderrText();
  EXPECT_EQ(text.find("X Error"), std::string::npos) << "stderr: \"" << text << '"';
  EXPECT_EQ(text.find("veltrix: "), std::string::npos) << "stderr: \"" << text << '"';
}

INSTANTIATE_TEST_SUITE_P(EachState, WindowDestroyed,
                         ::testing::Values(Destruction{"Shown", false},
                                           Destruction{"Hidden", true}),
                         CaseName());

class WindowFromOutside : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_F(WindowFromOutside, HiddenItWaitsAndShownAgainItDrawsThePuzzleAsItWas) {
  // A turned top layer, so that a program that started afresh would show.
  const Picture start = capturePuzzle(x);
  ASSERT_TRUE(pressUntilChange(x, XK_h, start, kTurnTimeout))
      << "the program " << describe(program);
  CubeModel turned;
  turned.turn(Turn::Top);
  const auto turnedOnce =
      waitForExpected(x, program, viewOf(turned, kStartCamera), &start, kTurnTimeout);
  ASSERT_TRUE(turnedOnce.picture) << "the top turn: " << turnedOnce.failure;
  const Picture& before = *turnedOnce.picture;

  // Unmapped, as a window manager does to a window it iconifies.
  x.unmap(window);
  long lastSeen = -1;
  EXPECT_TRUE(settlesIntoWaitingForInput(program.pid(), startTimeout(), lastSeen))
      << "while its window is hidden the program goes on running (last seen in system call "
      << lastSeen << ", -1 for none)";

  x.map(window);
  Picture after;
  EXPECT_EQ(pollUntil(startTimeout(), "the puzzle as it was",
                      [&] { return samePicture(after = capturePuzzle(x), before); }),
            "")
      << "shown again, the window does not show the puzzle as it was:\n"
      << joined(mismatchedSamples(after, turned, kStartCamera));
  EXPECT_FALSE(program.waitForExit(Milliseconds(0))) << "the program " << describe(program);
}

// ---------------------------------------------------------------------------
// A fault at the one moment where it once did harm

// What the program does after the fault.
enum class Outcome {
  EndsInOrder,     // it learns that its window is gone and ends with 0 by itself
  RunsOn,          // it shows its puzzle, and ends with 0 when its window is closed
  ConnectionLost,  // it ends with 1 and one line about the X server
};

struct FaultMoment {
  const char* name;
  const char* fault;  // what the shim does when (VELTRIX_FAULT, fault_shim.cpp)
  Outcome outcome;
  // The program's peak memory stays where it was at the fault: nothing is
  // drawn, or set up, at a size read from a failed request.
  bool memoryHolds;
};

const FaultMoment kFaultMoments[] = {
    // The driver asks the window's size before the frame, and the request
    // fails.
    {"DestroyedBeforeAFrame", "destroy XGetGeometry shown 1", Outcome::EndsInOrder, true},
    // The first, hidden window, while SDL is still making it.
    {"DestroyedWhileItIsMade", "destroy XGetWindowAttributes any 1", Outcome::RunsOn, false},
    // After SetPixelFormat made it again, before its context is made.
    {"DestroyedBeforeItsContextIsMade", "destroy XGetWindowAttributes hidden 1",
     Outcome::EndsInOrder, false},
    // One step later: while SDL reads its visual to make the context, which
    // it then looks up without a check.
    {"DestroyedWhileItsContextIsMade", "destroy XGetWindowAttributes hidden 2",
     Outcome::EndsInOrder, false},
    // After SetPixelFormat made it again, with its context, before ShowWindow.
    {"DestroyedBeforeItIsShown", "destroy XGetWindowAttributes prepared 1", Outcome::EndsInOrder,
     true},
    // The first, hidden window, just before SetPixelFormat's new one replaces it.
    {"ReplacedWindowDestroyedFirst", "destroy XDestroyWindow hidden 1", Outcome::RunsOn, false},
    // A 1 x 1 window that tries a pixel format, while SDL makes it.
    {"PixelFormatProbeDestroyedWhileItIsMade", "destroy XGetWindowAttributes probe 1",
     Outcome::RunsOn, false},
    // A 1 x 1 window that tries a pixel format, just before the backend drops it.
    {"PixelFormatProbeDestroyedFirst", "destroy XDestroyWindow probe 1", Outcome::RunsOn, false},
    // Once its context is made, before it is made current on the window,
    // which then fails.
    {"DestroyedBeforeItsContextIsCurrent", "destroy XCreateGC hidden 1", Outcome::EndsInOrder,
     false},
    // Found there by ShowWindow, just before SDL maps it and waits for the map.
    {"DestroyedAsItIsMapped", "destroy XMapRaised hidden 1", Outcome::EndsInOrder, false},
    // While Mesa starts, which talks to the server through xcb.
    {"KilledWhileOpenGlStarts", "kill xcb_query_extension(MIT-SHM) any 1", Outcome::ConnectionLost,
     false},
};

class FaultAtAMoment : public ProgramOnItsOwnDisplay,
                       public ::testing::WithParamInterface<FaultMoment> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

// The peak memory that the shim wrote on stderr when it did the fault, in kB.
std::optional<long> peakAtFault(const std::string& text) {
  const std::string mark = " at a peak of ";
  const std::size_t at = text.find(mark);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  return std::stol(text.substr(at + mark.size()));
}

TEST_P(FaultAtAMoment, EndsAsTheFaultWantsWithNoRawXError) {
  const FaultMoment& moment = GetParam();
  ProgramStart how;
  const std::string preload =
      *kProgramPreload != '\0' ? std::string(kProgramPreload) + ":" + kFaultShim : kFaultShim;
  how.changes.setEnv = {{"LD_PRELOAD", preload}, {"VELTRIX_FAULT", moment.fault}};
  ASSERT_NO_FATAL_FAILURE(startProgram(how));

  if (moment.outcome == Outcome::RunsOn) {
    ASSERT_NO_FATAL_FAILURE(waitForFirstFrame());
    closeMainWindow();
  }

  const int wanted = moment.outcome == Outcome::ConnectionLost ? 1 : 0;
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(wanted), "after the fault"));
  const std::string& text = program.stderrText();
  ASSERT_TRUE(peakAtFault(text)) << "the fault was never done; stderr: \"" << text << '"';
  EXPECT_EQ(text.find("X Error"), std::string::npos) << "stderr: \"" << text << '"';
  if (moment.outcome == Outcome::ConnectionLost) {
    EXPECT_NE(text.find("veltrix: lost the connection to the X server"), std::string::npos)
        << "stderr: \"" << text << '"';
  } else {
    // A window destroyed from outside is its user's close: no line, no box.
    EXPECT_EQ(text.find("veltrix: "), std::string::npos) << "stderr: \"" << text << '"';
    EXPECT_EQ(text.find(kErrorCaption), std::string::npos) << "stderr: \"" << text << '"';
  }
  if (moment.memoryHolds) {
    // A frame of 800 x 600 takes a few megabytes; one of a size read from
    // what a failed request left (whatever the stack held) takes hundreds.
    constexpr long kAllowedGrowthKb = 64 * 1024;
    EXPECT_LT(program.peakMemoryKb() - *peakAtFault(text), kAllowedGrowthKb)
        << "peak memory " << program.peakMemoryKb() << " kB at the end, " << *peakAtFault(text)
        << " kB at the fault";
  }
}

INSTANTIATE_TEST_SUITE_P(EachMoment, FaultAtAMoment, ::testing::ValuesIn(kFaultMoments),
                         CaseName());

// ---------------------------------------------------------------------------
// The error box in a locale that is not UTF-8

// Of the program's three boxes, the one whose text has an é: its context is
// refused, on a server without indirect GLX. The box is zenity's, or SDL's
// own where zenity is missing.
class ErrorBoxInLocale : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
  void SetUp() override {
    ProgramOnItsOwnDisplay::SetUp();
    if (!IsSkipped()) {
      startDisplay();
    }
  }

  // Starts `copy` of the program in `locale` and finds its box.
  std::optional<Window> showBox(ChildProcess& copy, const BoxLocale& locale) {
    Launch changes = inLocale(locale);
    changes.setEnv.emplace_back("LIBGL_ALWAYS_INDIRECT", "1");
    if (!zenity) {
      changes.setEnv.emplace_back("PATH", "/nonexistent");
    }
    EXPECT_EQ(copy.start(programLaunch(changes)), "");
    const std::optional<Window> box = x.waitForWindow(kErrorCaption, true, startTimeout());
    EXPECT_TRUE(box) << "no error box was shown in " << locale.name << "; the program "
                     << describe(copy);
    return box;
  }

  Picture pictureOf(Window box) {
    const std::optional<WindowGeometry> shown = x.geometry(box);
    return shown ? x.capture(shown->x, shown->y, shown->width, shown->height) : Picture{};
  }

  // Dismisses the box; the program then ends as after any refused context.
  void closeBox(ChildProcess& copy, Window box) {
    x.sendDeleteWindow(box);
    ASSERT_NO_FATAL_FAILURE(expectEnds(copy, exitedWith(255), "after its box was closed"));
  }

  void expectTheWholeTextInEveryLocale();

  bool zenity = true;  // on the program's PATH
};

void ErrorBoxInLocale::expectTheWholeTextInEveryLocale() {
  // The model: the box as a UTF-8 locale shows it, once drawn (text and
  // button on the background) and still.
  const std::optional<Window> reference = showBox(program, {"C.UTF-8", "LANG", "C.UTF-8"});
  ASSERT_TRUE(reference);
  Picture model;
  Clock::time_point changed = Clock::now();
  ASSERT_EQ(pollUntil(startTimeout(), "the box in C.UTF-8 with its text, still for 100 ms",
                      [&] {
                        Picture now = pictureOf(*reference);
                        if (!samePicture(now, model)) {
                          model = std::move(now);
                          changed = Clock::now();
                        }
                        return colourCount(model) > 2 &&
                               Clock::now() - changed >= Milliseconds(100);
                      }),
            "");
  ASSERT_NO_FATAL_FAILURE(closeBox(program, *reference));

  const BoxLocale locales[] = {
      {"LANG=C", "LANG", "C"},
      {"no locale variable", nullptr, nullptr},
      {"LC_ALL=C", "LC_ALL", "C"},
      {"a locale the system lacks", "LANG", "fr_FR.ISO-8859-1"},
      {"an ISO-8859-9 locale", "LANG", "tr_TR.ISO-8859-9"},
  };
  for (const BoxLocale& locale : locales) {
    SCOPED_TRACE(locale.name);
    ChildProcess copy;
    const std::optional<Window> box = showBox(copy, locale);
    ASSERT_TRUE(box);
    Picture seen;
    EXPECT_EQ(pollUntil(startTimeout(), "the box as it shows in C.UTF-8",
                        [&] { return samePicture(seen = pictureOf(*box), model); }),
              "");
    EXPECT_EQ(seen.width, model.width) << "the box is not as wide as its whole text";
    ASSERT_NO_FATAL_FAILURE(closeBox(copy, *box));
  }
}

TEST_F(ErrorBoxInLocale, ShowsTheWholeTextAsInAUtf8Locale) {
  expectTheWholeTextInEveryLocale();
}

TEST_F(ErrorBoxInLocale, ShowsTheWholeTextAsInAUtf8LocaleWithoutZenity) {
  zenity = false;
  expectTheWholeTextInEveryLocale();
}

// ---------------------------------------------------------------------------
// Two copies on one display

class TwoInstances : public RunningProgram {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_F(TwoInstances, RunSideBySideAndEachClosesOnItsOwn) {
  ChildProcess& first = program;
  ChildProcess second;
  ASSERT_EQ(second.start(programLaunch()), "");

  std::vector<Window> windows;
  ASSERT_EQ(
      pollUntil(startTimeout(), "two windows",
                [&] { return (windows = x.findWindows(kMainWindowTitle, true)).size() == 2; }),
      "")
      << "the second program " << describe(second);

  // Closing one window ends its program alone; the other goes on showing.
  x.sendDeleteWindow(windows[0]);
  ChildProcess* closed = nullptr;
  ASSERT_EQ(pollUntil(kExitTimeout, "the end of one program",
                      [&] {
                        closed = first.waitForExit(Milliseconds(0))    ? &first
                                 : second.waitForExit(Milliseconds(0)) ? &second
                                                                       : nullptr;
                        return closed != nullptr;
                      }),
            "");
  ChildProcess& other = closed == &first ? second : first;
  EXPECT_FALSE(other.waitForExit(Milliseconds(0))) << "the other program " << describe(other);
  EXPECT_EQ(x.findWindows(kMainWindowTitle, true), std::vector<Window>{windows[1]});

  x.sendDeleteWindow(windows[1]);
  for (ChildProcess* copy : {closed, &other}) {
    ASSERT_NO_FATAL_FAILURE(expectEnds(*copy, exitedWith(0), "after its window was closed"));
  }
}

}  // namespace
}  // namespace e2e
