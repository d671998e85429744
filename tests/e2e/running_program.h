// The fixtures of the tests that run the program: a private Xvfb (with GLX,
// or without) or a private headless sway, the program started on it with the
// environment a test wants, and, for the tests that need it up and drawing,
// its main window found, shown and showing a first frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/start_view.h"
#include "tests/e2e/wayland_session.h"
#include "tests/e2e/x_session.h"
#include "tests/support/case_name.h"

namespace e2e {

inline constexpr const char* kProgram = VELTRIX_PROGRAM;
// Libraries loaded into the program before its own (LD_PRELOAD); empty
// except under the sanitizers (tests/e2e/CMakeLists.txt says why).
inline constexpr const char* kProgramPreload = VELTRIX_PROGRAM_PRELOAD;
// The same on Wayland, and the LeakSanitizer options of the program there;
// empty except under the sanitizers.
inline constexpr const char* kProgramPreloadOnWayland = VELTRIX_PROGRAM_PRELOAD_ON_WAYLAND;
inline constexpr const char* kProgramLeaksOnWayland = VELTRIX_PROGRAM_LEAKS_ON_WAYLAND;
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

// Whether the tests run the program on Wayland, on a private headless sway of
// each test's own, rather than on X: VELTRIX_E2E_SESSION=wayland
// (tests/e2e/CMakeLists.txt registers the tests for both).
inline bool testingOnWayland() {
  const char* session = std::getenv("VELTRIX_E2E_SESSION");
  return session != nullptr && std::string(session) == "wayland";
}

// sway's criteria for the program's main window: the program's app id and the
// window's title, each a regular expression matched in full.
inline constexpr const char* kMainWindowOnWayland =
    "[app_id=\"^veltrix$\" title=\"^Veltrix ou cube hongrois$\"]";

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

// How the program is started on `compositor`: without DISPLAY, so that it
// runs on Wayland natively.
inline Launch programOnCompositor(const Compositor& compositor) {
  Launch launch;
  launch.argv = {kProgram};
  launch.setEnv = {{"WAYLAND_DISPLAY", compositor.displayName()},
                   {"XDG_RUNTIME_DIR", compositor.runtimeDir()}};
  launch.unsetEnv = {"DISPLAY", "SDL_VIDEODRIVER"};
  launch.captureStderr = true;
  if (*kProgramPreloadOnWayland != '\0') {
    launch.setEnv.emplace_back("LD_PRELOAD", kProgramPreloadOnWayland);
    launch.setEnv.emplace_back("LSAN_OPTIONS", kProgramLeaksOnWayland);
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

// How many lines of `text` start with `start`: the program's own lines on a
// stderr that libraries write on too (libwayland, SDL 3, Mesa).
inline std::size_t linesStartingWith(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  for (std::size_t line = 0; line < text.size(); line = text.find('\n', line) + 1) {
    count += text.compare(line, start.size(), start) == 0 ? 1 : 0;
    if (text.find('\n', line) == std::string::npos) {
      break;
    }
  }
  return count;
}

// `launch` with the variables that `changes` unsets, then those it sets, in
// place of its own.
inline Launch withChanges(Launch launch, const Launch& changes) {
  const auto drop = [&launch](const std::string& name) {
    launch.setEnv.erase(std::remove_if(launch.setEnv.begin(), launch.setEnv.end(),
                                       [&name](const auto& entry) { return entry.first == name; }),
                        launch.setEnv.end());
  };
  for (const std::string& name : changes.unsetEnv) {
    drop(name);
    launch.unsetEnv.push_back(name);
  }
  for (const auto& [name, value] : changes.setEnv) {
    drop(name);
    launch.setEnv.emplace_back(name, value);
  }
  return launch;
}

// How a test has the program started, where it differs from a user's desktop.
struct ProgramStart {
  bool glx = true;  // the X server offers OpenGL (GLX); without, no pixel format exists
  Launch changes;   // the program's environment, changed as withChanges does
};

// A private Xvfb (with GLX, or without) or a private headless sway, and the
// program on it, each test's own; the test says when each starts, and what
// happens next is the test's.
class ProgramOnItsOwnDisplay : public ::testing::Test {
 protected:
  // The XKB layout of the keyboard, set before the program starts.
  virtual const char* keyboardLayout() const { return "us"; }

  // The window system, its keyboard layout, and the connection to it.
  void startDisplay(bool glx = true) {
    if (testingOnWayland()) {
      ASSERT_EQ(compositor.start(kStartTimeout), "");
      ASSERT_EQ(wayland.open(compositor, keyboardLayout()), "");
      return;
    }
    ASSERT_EQ(server.start(glx), "");
    setLayoutOnX();
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_EQ(x.open(server.displayName()), "");
  }

  // How a copy of the program starts on that window system, with `changes`.
  Launch programLaunch(const Launch& changes = {}) const {
    return withChanges(
        testingOnWayland() ? programOnCompositor(compositor) : programOn(server.displayName()),
        changes);
  }

  // The window system, then the program on it.
  void startProgram(const ProgramStart& how = {}) {
    startDisplay(how.glx);
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_EQ(program.start(programLaunch(how.changes)), "");
  }

  // Its main window found, shown and showing a first frame.
  void waitForFirstFrame() {
    if (testingOnWayland()) {
      waitForWindowOnWayland();
    } else {
      waitForWindowOnX();
    }
    if (HasFatalFailure()) {
      return;
    }
    // The middle of the front side is red once a frame has been drawn; the
    // clear colour and an undrawn window are black.
    const Pixel frontCentre = pixelContaining(projectStartView({0.0, 0.0, 3.1}));
    const Rgb seen = screen().waitForPixelOtherThan(frontCentre, kBlack, startTimeout());
    ASSERT_NE(seen, kBlack) << "nothing drawn at " << frontCentre << "; the program "
                            << describe(program);
  }

  // The screen and the keyboard of the window system the program runs on.
  Screen& screen() { return testingOnWayland() ? static_cast<Screen&>(wayland) : x; }

  // Asks the main window to close, as its user does through the window
  // system: a window manager's WM_DELETE_WINDOW on X, the compositor's close
  // request on Wayland.
  void closeMainWindow() {
    if (testingOnWayland()) {
      EXPECT_EQ(compositor.command(std::string(kMainWindowOnWayland) + " kill"), "");
    } else {
      x.sendDeleteWindow(window);
    }
  }

  // Destroyed in reverse order: the program first, then the connections,
  // then the server.
  XServer server;
  XConnection x;
  Window window = None;
  Compositor compositor;
  WaylandScreen wayland;
  ChildProcess program;

 private:
  void waitForWindowOnX() {
    const std::optional<Window> found = x.waitForWindow(kMainWindowTitle, true, startTimeout());
    ASSERT_TRUE(found) << "no window titled \"" << kMainWindowTitle << "\" was shown; the program "
                       << describe(program);
    window = *found;
    // The model's points are placed in the picture, wherever the window's
    // client area puts it.
    const std::optional<WindowGeometry> client = x.clientArea(window);
    ASSERT_TRUE(client) << "the window vanished; the program " << describe(program);
    x.setClientArea(*client);
  }

  void setLayoutOnX() {
    if (std::string(keyboardLayout()) == "us") {
      return;
    }
    ChildProcess setxkbmap;
    Launch launch;
    launch.argv = {"setxkbmap", "-display", server.displayName(), keyboardLayout()};
    launch.captureStderr = true;
    ASSERT_EQ(setxkbmap.start(launch), "");
    const std::optional<ExitStatus> ended = setxkbmap.waitForExit(kStartTimeout);
    ASSERT_TRUE(ended) << "setxkbmap " << describe(setxkbmap);
    ASSERT_FALSE(ended->signalled || ended->value != 0) << "setxkbmap " << describe(setxkbmap);
  }

  void waitForWindowOnWayland() {
    ASSERT_TRUE(compositor.waitForWindow(kMainWindowOnWayland, kStartTimeout))
        << "no window of the program was shown; the program " << describe(program);
    // Until sway shows the window, the screen shows its background, which is
    // not black either.
    const Pixel frontCentre = pixelContaining(projectStartView({0.0, 0.0, 3.1}));
    const Rgb seen =
        wayland.waitForPixelOtherThan(frontCentre, kCompositorBackground, kStartTimeout);
    ASSERT_NE(seen, kCompositorBackground)
        << "the window was never seen; the program " << describe(program);
  }
};

// The fixture of the tests that need the program up and drawing.
class RunningProgram : public ProgramOnItsOwnDisplay {
 protected:
  void SetUp() override {
    startProgram();
    if (!HasFatalFailure()) {
      waitForFirstFrame();
    }
  }
};

// The program up and drawing, with the keyboard focus on its window, as a
// window manager gives it to a window it has just shown (and as sway does):
// then no pointer movement (the keypad's mouse keys among the keys pressed)
// can take the keys elsewhere.
class KeyboardProgram : public RunningProgram {
 protected:
  void SetUp() override {
    RunningProgram::SetUp();
    if (HasFatalFailure() || testingOnWayland()) {
      return;
    }
    ASSERT_EQ(x.checkXTest(), "");
    x.focus(window);
  }
};

}  // namespace e2e
