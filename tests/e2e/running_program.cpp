#include "tests/e2e/running_program.h"

#include <X11/X.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/process_state.h"

namespace e2e {
namespace {

// Generous beside a start-up of a few hundred milliseconds (a second under
// Wine), so that a loaded machine does not fail the tests: six programs
// starting under Wine at once on two busy CPUs take several seconds each. A
// passing test never waits this long.
constexpr Milliseconds kStartTimeout{30000};

// The cross builds' programs under qemu draw their first picture in 2 to 6 s
// on an idle machine (arm64's the soonest, riscv64's the latest), ten times
// later than here or more (their software OpenGL is emulated too), so their
// start-up deadline is as many times longer.
constexpr Milliseconds kEmulatedStartTimeout{90000};

// A variable set to nothing counts as unset, so callers need only test for null. The pointer is
// into the environment itself and is not to be freed.
const char* commandIn(const char* variable) {
  const char* command = std::getenv(variable);
  return command != nullptr && *command != '\0' ? command : nullptr;
}

// Runs setxkbmap on `displayName` to its end; empty when it set `layout`.
std::string setLayoutOnX(const std::string& displayName, const std::string& layout) {
  ChildProcess setxkbmap;
  Launch launch;
  launch.argv = {"setxkbmap", "-display", displayName, layout};
  launch.captureStderr = true;
  const std::string started = setxkbmap.start(launch);
  if (!started.empty()) {
    return started;
  }
  const std::optional<ExitStatus> ended = setxkbmap.waitForExit(startTimeout());
  // Fails both when the deadline passes and when setxkbmap ends with another status; describe
  // tells the two apart in the message.
  if (!ended || *ended != exitedWith(0)) {
    return "setxkbmap " + describe(setxkbmap);
  }
  return {};
}

// How the program is started on `compositor`: without DISPLAY, so that it
// runs on Wayland natively.
Launch programOnCompositor(const Compositor& compositor) {
  Launch launch;
  // Takes kProgram itself rather than programCommand(), so the other builds' command variables
  // have no effect on this launch.
  launch.argv = {kProgram};
  // A Wayland client looks up a plain name in WAYLAND_DISPLAY inside XDG_RUNTIME_DIR, so both have
  // to come from the same compositor.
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

}  // namespace

const char* windowsCommand() {
  return commandIn("VELTRIX_WINDOWS_COMMAND");
}

bool testingWindowsBuild() {
  return windowsCommand() != nullptr;
}

const char* emulatedCommand() {
  return testingWindowsBuild() ? nullptr : commandIn("VELTRIX_EMULATED_COMMAND");
}

Milliseconds startTimeout() {
  return emulatedCommand() != nullptr ? kEmulatedStartTimeout : kStartTimeout;
}

std::vector<std::string> programCommand() {
  const char* other = testingWindowsBuild() ? windowsCommand() : emulatedCommand();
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

bool testingOnWayland() {
  const char* session = std::getenv("VELTRIX_E2E_SESSION");
  // Any other value, like an unset variable, means X.
  return session != nullptr && std::string(session) == "wayland";
}

Launch programOn(const std::string& displayName) {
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

std::string describe(ChildProcess& program) {
  std::ostringstream text;
  const std::optional<ExitStatus> ended = program.waitForExit(Milliseconds(0));
  if (ended) {
    text << *ended;
  } else {
    text << "is still running (its threads: " << threadStates(program.pid()) << ')';
  }
  text << ", stderr: \"" << program.stderrText() << '"';
  return text.str();
}

void expectEnds(ChildProcess& program, const ExitStatus& expected, const std::string& after) {
  const std::optional<ExitStatus> ended = program.waitForExit(kExitTimeout);
  // ASSERT_TRUE returns from this function when there is no status, so `*ended` below is read only
  // when there is one. The caller carries on after that return unless it checks for a fatal
  // failure itself.
  ASSERT_TRUE(ended) << "the program " << describe(program) << ' ' << kExitTimeout.count() << " ms "
                     << after;
  EXPECT_EQ(*ended, expected) << "the program " << after << ": " << describe(program);
}

Launch inLocale(const BoxLocale& locale) {
  Launch changes;
  // LC_ALL outranks LC_CTYPE, which outranks LANG, so a variable inherited from the desktop could
  // override the one under test. All are cleared before that one is set.
  changes.unsetEnv = {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"};
  if (locale.variable != nullptr) {
    changes.setEnv.emplace_back(locale.variable, locale.value);
  }
  return changes;
}

Launch withChanges(Launch launch, const Launch& changes) {
  // Removes earlier values of a name, so that it stands once in setEnv: DISPLAY=:5 changed to
  // DISPLAY=:6 leaves only the latter.
  const auto drop = [&launch](const std::string& name) {
    launch.setEnv.erase(std::remove_if(launch.setEnv.begin(), launch.setEnv.end(),
                                       [&name](const auto& entry) { return entry.first == name; }),
                        launch.setEnv.end());
  };
  for (const std::string& name : changes.unsetEnv) {
    drop(name);
    // A name that `changes` both unsets and sets, as inLocale does with its variable, ends up in
    // both lists, so whatever applies the launch has to unset before it sets.
    launch.unsetEnv.push_back(name);
  }
  for (const auto& [name, value] : changes.setEnv) {
    drop(name);
    launch.setEnv.emplace_back(name, value);
  }
  return launch;
}

// ----------------------------------------------------------------------------
// XSession

std::string XSession::start(const DisplayStart& how, const std::string& layout) {
  std::string failure = server.start(how.glx);
  if (failure.empty() && layout != "us") {
    failure = setLayoutOnX(server.displayName(), layout);
  }
  return failure.empty() ? x.open(server.displayName()) : failure;
}

Launch XSession::programLaunch() const {
  return programOn(server.displayName());
}

std::string XSession::waitForMainWindow() {
  const std::optional<Window> found = x.waitForWindow(kMainWindowTitle, true, startTimeout());
  if (!found) {
    return std::string("no window titled \"") + kMainWindowTitle + "\" was shown";
  }
  // Kept for focusMainWindow and closeMainWindow, which must not be called before this has
  // succeeded.
  window = *found;
  // The model's points are placed in the picture, wherever the window's
  // client area puts it.
  const std::optional<WindowGeometry> client = x.clientArea(window);
  if (!client) {
    return "the window vanished";
  }
  x.setClientArea(*client);
  return {};
}

std::string XSession::focusMainWindow() {
  const std::string failure = x.checkXTest();
  if (failure.empty()) {
    x.focus(window);
  }
  return failure;
}

std::string XSession::closeMainWindow() {
  // Only sends the request. Whether the program then ends is for the test to check, for example
  // with expectEnds.
  x.sendDeleteWindow(window);
  return {};
}

// ----------------------------------------------------------------------------
// WaylandSession

std::string WaylandSession::start(const DisplayStart& how, const std::string& layout) {
  const std::string failure = compositor.start(startTimeout(), how.xwayland);
  return failure.empty() ? wayland.open(compositor, layout) : failure;
}

const char* WaylandSession::mainWindow() const {
  return compositor.xDisplayName().empty() ? kMainWindowOnWayland : kMainWindowOnXWayland;
}

Launch WaylandSession::programLaunch() const {
  if (compositor.xDisplayName().empty()) {
    return programOnCompositor(compositor);
  }
  Launch waylandToo;
  waylandToo.setEnv = {{"WAYLAND_DISPLAY", compositor.displayName()},
                       {"XDG_RUNTIME_DIR", compositor.runtimeDir()},
                       {"XAUTHORITY", compositor.xAuthority()}};
  return withChanges(programOn(compositor.xDisplayName()), waylandToo);
}

std::string WaylandSession::waitForMainWindow() {
  if (!compositor.waitForWindow(mainWindow(), startTimeout())) {
    return "no window of the program was shown";
  }
  // Until sway shows the window, the screen shows its background, which is
  // not black either.
  const Pixel frontCentre = pixelContaining(projectStartView({0.0, 0.0, 3.1}));
  const Rgb seen =
      wayland.waitForPixelOtherThan(frontCentre, kCompositorBackground, startTimeout());
  return seen == kCompositorBackground ? "the window was never seen" : "";
}

std::string WaylandSession::focusMainWindow() {
  // sway gives the focus to the window it has just shown.
  return {};
}

std::string WaylandSession::closeMainWindow() {
  return compositor.command(std::string(mainWindow()) + " kill");
}

// ----------------------------------------------------------------------------
// The fixtures

std::string unmetNeeds(unsigned needs) {
  if ((needs & kX) != 0 && testingOnWayland()) {
    return "speaks X to the program, which runs on Wayland in this run";
  }
  if ((needs & kWayland) != 0 && !testingOnWayland()) {
    return "is about the program on Wayland, which the run on Wayland tests";
  }
  if ((needs & kSdlBackend) != 0 && testingWindowsBuild()) {
    return "checks what the SDL backend does, which the Windows build leaves to the system";
  }
  if ((needs & kSmoke) == 0 && emulatedCommand() != nullptr) {
    return "is not in the smoke set, which alone runs on the emulated builds";
  }
  return {};
}

void EndToEndTest::SetUp() {
  const std::string why = unmetNeeds(needs());
  if (!why.empty()) {
    GTEST_SKIP() << "this test " << why;
  }
  prepare();
}

ProgramOnItsOwnDisplay::ProgramOnItsOwnDisplay()
    : session_(testingOnWayland() ? static_cast<Session&>(waylandSession_) : xSession_) {}

void ProgramOnItsOwnDisplay::startDisplay(const DisplayStart& how) {
  ASSERT_EQ(session_.start(how, keyboardLayout()), "");
}

Launch ProgramOnItsOwnDisplay::programLaunch(const Launch& changes) const {
  return withChanges(session_.programLaunch(), changes);
}

void ProgramOnItsOwnDisplay::startProgram(const ProgramStart& how) {
  ASSERT_NO_FATAL_FAILURE(startDisplay(how));
  ASSERT_EQ(program.start(programLaunch(how.changes)), "");
}

void ProgramOnItsOwnDisplay::waitForFirstFrame() {
  const std::string failure = session_.waitForMainWindow();
  ASSERT_EQ(failure, "") << "the program " << describe(program);
  // The middle of the front side is red once a frame has been drawn; the
  // clear colour and an undrawn window are black.
  const Pixel frontCentre = pixelContaining(projectStartView({0.0, 0.0, 3.1}));
  // At the deadline the pixel is still black, which the assertion below reports together with the
  // program's state.
  const Rgb seen = screen().waitForPixelOtherThan(frontCentre, kBlack, startTimeout());
  ASSERT_NE(seen, kBlack) << "nothing drawn at " << frontCentre << "; the program "
                          << describe(program);
}

void ProgramOnItsOwnDisplay::closeMainWindow() {
  EXPECT_EQ(session_.closeMainWindow(), "");
}

void ProgramOnItsOwnDisplay::focusMainWindow() {
  ASSERT_EQ(session_.focusMainWindow(), "");
}

void RunningProgram::prepare() {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  waitForFirstFrame();
}

void KeyboardProgram::prepare() {
  ASSERT_NO_FATAL_FAILURE(RunningProgram::prepare());
  focusMainWindow();
}

}  // namespace e2e
