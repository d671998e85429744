// The fixtures of the tests that run the program: a private Xvfb (with GLX,
// or without) or a private headless sway, the program started on it with the
// environment a test wants, and, for the tests that need it up and drawing,
// its main window found, shown and showing a first frame.
#pragma once

#include <gtest/gtest.h>

#include <X11/X.h>

#include <string>
#include <vector>

#include "tests/e2e/launch.h"
#include "tests/e2e/poll.h"
#include "tests/e2e/program_stderr.h"
#include "tests/e2e/screen.h"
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
// VELTRIX_EMULATED_COMMAND for a build for another processor under qemu
// (arm64, armhf, riscv64). Nothing when they run against this build.
const char* windowsCommand();
bool testingWindowsBuild();
const char* emulatedCommand();

// How long the program and its window system may take to start: every wait
// for them to come up uses this one deadline.
Milliseconds startTimeout();

// The words that start the program of the build under test.
std::vector<std::string> programCommand();

// Whether the tests run the program on Wayland, on a private headless sway of
// each test's own, rather than on X: VELTRIX_E2E_SESSION=wayland
// (tests/e2e/CMakeLists.txt registers the tests for both).
bool testingOnWayland();

// sway's criteria for the program's main window: the program's app id and the
// window's title, each a regular expression matched in full; and for the
// same window as an X client of XWayland.
inline constexpr const char* kMainWindowOnWayland =
    "[app_id=\"^veltrix$\" title=\"^Veltrix ou cube hongrois$\"]";
inline constexpr const char* kMainWindowOnXWayland =
    "[shell=\"xwayland\" title=\"^Veltrix ou cube hongrois$\"]";
// sway's criteria for the error box, whose title is its caption
// (kErrorCaption).
inline const std::string kErrorBoxOnWayland = "[title=\"^Erreur\\.$\"]";

// How the program is started on `displayName`: the desktop session's choices
// of video driver must not steer SDL away from that X server.
Launch programOn(const std::string& displayName);

// Whether `program` still runs, and what it has written on stderr, for the
// messages of failing tests.
std::string describe(ChildProcess& program);

// Waits up to kExitTimeout for `program`, which should end, and fails the
// test unless it ended as `expected`: fatally where it has not ended at all
// (a hang). `after` says what it should have ended after, for the message.
void expectEnds(ChildProcess& program, const ExitStatus& expected, const std::string& after);

// `launch` with the variables that `changes` unsets, then those it sets, in
// place of its own.
Launch withChanges(Launch launch, const Launch& changes);

// A locale that the error box is shown in, by the variable that sets it.
struct BoxLocale {
  const char* name;
  const char* variable;  // null: none of the locale variables is set
  const char* value;
};

// The changes to the program's environment that leave `locale` alone in it.
Launch inLocale(const BoxLocale& locale);

// How a test has the window system started, where it differs from a user's
// desktop.
struct DisplayStart {
  // X's alone: the X server offers OpenGL (GLX); without, no pixel format
  // exists.
  bool glx = true;
  // Wayland's alone: sway runs XWayland for X clients too, as a Wayland
  // desktop does, and the program is started as one of them, with the
  // compositor's variables set as well.
  bool xwayland = false;
};

// How a test has the program started, where it differs from a user's desktop.
struct ProgramStart : DisplayStart {
  Launch changes;  // the program's environment, changed as withChanges does
};

// What a test needs of the run it is in. Every test is registered in every
// run (tests/e2e/CMakeLists.txt): on X and on Wayland, against this build,
// the Windows build under Wine and the other processors' builds under qemu;
// a test skips, with the reason, in a run that cannot give it what it needs,
// before it starts anything.
enum Need : unsigned {
  kAnyRun = 0,
  // It speaks X to the program's window (its title and geometry, XTEST key
  // codes, windows of other clients) or to the program's X server.
  kX = 1U << 0,
  // It is about the program on Wayland, on a compositor it starts itself.
  kWayland = 1U << 1,
  // What it checks is done by this build's SDL backend, under the program:
  // the Windows build stands on the system's own.
  kSdlBackend = 1U << 2,
  // It is one of the smoke set, the few tests that the emulated builds run;
  // the rest of their logic is in their unit tests.
  kSmoke = 1U << 3,
};

// Empty where this run gives what `needs` (Need values or-ed) asks for,
// otherwise why a test that asks it skips.
std::string unmetNeeds(unsigned needs);

// The base of every end-to-end test: it says what it needs, and skips where
// that is missing, before its fixture starts anything.
class EndToEndTest : public ::testing::Test {
 protected:
  virtual unsigned needs() const = 0;
  // What the fixture starts before each of its tests; called only where the
  // run gives what the test needs. A fixture that derives from another one
  // calls that one's first.
  virtual void prepare() {}

 private:
  // The check of needs(), then prepare(). No fixture can override it, so
  // none can start anything in a run that lacks what its tests need.
  void SetUp() final;
};

// A window system of a test's own for the program to run on. Each call
// answers empty on success, otherwise what went wrong.
class Session {
 public:
  virtual ~Session() = default;
  // Starts the window system as `how` says, with the XKB layout `layout` on
  // its keyboard, and connects to it.
  virtual std::string start(const DisplayStart& how, const std::string& layout) = 0;
  // How the program is started on it.
  virtual Launch programLaunch() const = 0;
  // Waits for the program's main window to be shown, and places the tests'
  // picture where its client area is.
  virtual std::string waitForMainWindow() = 0;
  // Gives the main window the keyboard focus, as a window manager does with
  // the window it has just shown.
  virtual std::string focusMainWindow() = 0;
  // Asks the main window to close, as its user does through the window
  // system.
  virtual std::string closeMainWindow() = 0;
  // The screen and the keyboard.
  virtual Screen& screen() = 0;
};

// A private Xvfb, the program's main window on it found by its title.
class XSession : public Session {
 public:
  std::string start(const DisplayStart& how, const std::string& layout) override;
  Launch programLaunch() const override;
  std::string waitForMainWindow() override;
  std::string focusMainWindow() override;
  std::string closeMainWindow() override;
  Screen& screen() override { return x; }

  // Destroyed in reverse order: the connection before the server.
  XServer server;
  XConnection x;
  Window window = None;
};

// A private headless sway, the program's main window on it found by sway's
// criteria. The one way a test gets a compositor for the program: through
// ProgramOnItsOwnDisplay, or, for a test that runs several at once, as many
// of these.
class WaylandSession : public Session {
 public:
  std::string start(const DisplayStart& how, const std::string& layout) override;
  Launch programLaunch() const override;
  std::string waitForMainWindow() override;
  std::string focusMainWindow() override;
  std::string closeMainWindow() override;
  Screen& screen() override { return wayland; }

  Compositor compositor;
  WaylandScreen wayland;

 private:
  // sway's criteria for the main window: a Wayland one, or with XWayland an
  // X client's.
  const char* mainWindow() const;
};

// A private Xvfb (with GLX, or without) or a private headless sway, chosen
// once for the run (testingOnWayland), and the program on it, each test's
// own; the test says when each starts, and what happens next is the test's.
class ProgramOnItsOwnDisplay : public EndToEndTest {
 public:
  ProgramOnItsOwnDisplay();

 protected:
  // The XKB layout of the keyboard, set before the program starts.
  virtual const char* keyboardLayout() const { return "us"; }

  // The window system, its keyboard layout, and the connection to it.
  void startDisplay(const DisplayStart& how = {});
  // How a copy of the program starts on that window system, with `changes`.
  Launch programLaunch(const Launch& changes = {}) const;
  // The window system, then the program on it.
  void startProgram(const ProgramStart& how = {});
  // Its main window found, shown and showing a first frame.
  void waitForFirstFrame();
  // The screen and the keyboard of the window system the program runs on.
  Screen& screen() { return session_.screen(); }
  // Asks the main window to close, as its user does through the window
  // system: a window manager's WM_DELETE_WINDOW on X, the compositor's close
  // request on Wayland.
  void closeMainWindow();
  // Gives the main window the keyboard focus where the window system does
  // not give it by itself: on X, where no window manager runs, once XTEST is
  // found; sway focuses the window it shows.
  void focusMainWindow();

 private:
  // Destroyed after the program.
  XSession xSession_;
  WaylandSession waylandSession_;
  Session& session_;

 protected:
  // What the tests reach of the session: the X server, the connection to it
  // and the program's window on X; the compositor and its screen on Wayland.
  XServer& server = xSession_.server;
  XConnection& x = xSession_.x;
  Window& window = xSession_.window;
  Compositor& compositor = waylandSession_.compositor;
  WaylandScreen& wayland = waylandSession_.wayland;
  ChildProcess program;
};

// The fixture of the tests that need the program up and drawing.
class RunningProgram : public ProgramOnItsOwnDisplay {
 protected:
  void prepare() override;
};

// The program up and drawing, with the keyboard focus on its window, as a
// window manager gives it to a window it has just shown (and as sway does):
// then no pointer movement (the keypad's mouse keys among the keys pressed)
// can take the keys elsewhere.
class KeyboardProgram : public RunningProgram {
 protected:
  void prepare() override;
};

// The smoke set: the first picture, one turn key and the close, which every
// run has, the emulated builds' under qemu too.
class Smoke : public KeyboardProgram {
 protected:
  unsigned needs() const override { return kSmoke; }
};

}  // namespace e2e
