// The fixture of the tests that need the program up and drawing: a private
// Xvfb with GLX, the program started on it, its main window found, mapped and
// showing a first frame.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/start_view.h"
#include "tests/e2e/x_session.h"
#include "tests/support/case_name.h"

namespace e2e {

inline constexpr const char* kProgram = VELTRIX_PROGRAM;
// Libraries loaded into the program before its own (LD_PRELOAD); empty
// except under the sanitizers (tests/e2e/CMakeLists.txt says why).
inline constexpr const char* kProgramPreload = VELTRIX_PROGRAM_PRELOAD;
inline constexpr const char* kMainWindowTitle = "Veltrix ou cube hongrois";
inline constexpr Rgb kBlack{0, 0, 0};

// Generous beside a start-up of a few hundred milliseconds (a second under
// Wine), so that a loaded machine does not fail the tests: six programs
// starting under Wine at once on two busy CPUs take several seconds each. A
// passing test never waits this long.
inline constexpr Milliseconds kStartTimeout{30000};

// How long a program that should end (closed, failed, cut off from its
// display) may take to do it. A program that has not ended by then is taken
// to hang: a program stuck on a dead connection or in a loop never ends, and
// a loaded machine may stall a healthy one for seconds, so this is generous;
// a passing test never waits this long. How soon the program really ends is
// measured outside the tests.
inline constexpr Milliseconds kExitTimeout{10000};

// The command that starts another build's program, when the tests run
// against it (tests/e2e/CMakeLists.txt registers them so): words separated by
// spaces, in VELTRIX_WINDOWS_COMMAND for the Windows build under Wine, in
// VELTRIX_ARM64_COMMAND for the arm64 build under qemu. Nothing when they run
// against this build.
inline const char* commandIn(const char* variable) {
  const char* command = std::getenv(variable);
  return command != nullptr && *command != '\0' ? command : nullptr;
}
inline const char* windowsCommand() {
  return commandIn("VELTRIX_WINDOWS_COMMAND");
}
inline bool testingWindowsBuild() {
  return windowsCommand() != nullptr;
}

inline const char* arm64Command() {
  return testingWindowsBuild() ? nullptr : commandIn("VELTRIX_ARM64_COMMAND");
}

// The arm64 program under qemu draws its first picture in 2 to 3 s on an idle
// machine, ten times later than here (its software OpenGL is emulated too),
// so its start-up deadline is as many times longer.
inline constexpr Milliseconds kEmulatedStartTimeout{90000};
inline Milliseconds startTimeout() {
  return arm64Command() != nullptr ? kEmulatedStartTimeout : kStartTimeout;
}

inline std::vector<std::string> programCommand() {
  const char* other = testingWindowsBuild() ? windowsCommand() : arm64Command();
  if (other == nullptr) {
    return {kProgram};
  }
  std::vector<std::string> words;
  std::istringstream command(other);
  for (std::string word; command >> word;) {
    words.push_back(word);
  }
  return words;
}

// How the program is started on `displayName`: the desktop session's choices
// of video driver must not steer SDL away from that X server.
inline Launch programOn(const std::string& displayName) {
  Launch launch;
  launch.argv = programCommand();
  launch.setEnv = {{"DISPLAY", displayName}};
  launch.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  launch.captureStderr = true;
  if (*kProgramPreload != '\0') {
    launch.setEnv.emplace_back("LD_PRELOAD", kProgramPreload);
  }
  return launch;
}

// Whether `program` still runs, and what it has written on stderr, for the
// messages of failing tests.
inline std::string describe(ChildProcess& program) {
  std::ostringstream text;
  const std::optional<ExitStatus> ended = program.waitForExit(Milliseconds(0));
  if (ended) {
    text << *ended;
  } else {
    text << "is still running";
  }
  text << ", stderr: \"" << program.stderrText() << '"';
  return text.str();
}

class RunningProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server.start(true), "");
    prepareServer();
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_EQ(x.open(server.displayName()), "");
    ASSERT_EQ(program.start(programOn(server.displayName())), "");

    const std::optional<Window> found = x.waitForWindow(kMainWindowTitle, true, startTimeout());
    ASSERT_TRUE(found) << "no window titled \"" << kMainWindowTitle << "\" was shown; the program "
                       << describe(program);
    window = *found;
    // The model's points are placed in the picture, wherever the window's
    // client area puts it.
    const std::optional<WindowGeometry> client = x.clientArea(window);
    ASSERT_TRUE(client) << "the window vanished; the program " << describe(program);
    x.setClientArea(*client);

    // The middle of the front side is red once a frame has been drawn; the
    // clear colour and an undrawn window are black.
    const Pixel frontCentre = pixelContaining(projectStartView({0.0, 0.0, 3.1}));
    const Rgb seen = x.waitForPixelOtherThan(frontCentre, kBlack, startTimeout());
    ASSERT_NE(seen, kBlack) << "nothing drawn at " << frontCentre << "; the program "
                            << describe(program);
  }

  // What a test needs of the server before anything connects to it (a
  // keyboard layout); nothing by default.
  virtual void prepareServer() {}

  // Destroyed in reverse order: the program first, then the connection, then
  // the server.
  XServer server;
  XConnection x;
  ChildProcess program;
  Window window = None;
};

// The program up and drawing, with the keyboard focus on its window, as a
// window manager gives it to a window it has just shown: then no pointer
// movement (the keypad's mouse keys among the keys pressed) can take the keys
// elsewhere.
class KeyboardProgram : public RunningProgram {
 protected:
  void SetUp() override {
    RunningProgram::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_EQ(x.checkXTest(), "");
    x.focus(window);
  }
};

}  // namespace e2e
