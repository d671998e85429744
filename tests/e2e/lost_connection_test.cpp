// The display connection lost at the moments where it once did harm: while
// the error box is up (the program's X connection killed by another client,
// or the X server ended, while zenity's box or SDL's own shows), while the
// program is stopped on Wayland (a suspended laptop whose session ends), and
// when a write meets a connection that the server no longer reads (a proxy
// between the program and its server shuts its side, as a server that has
// just closed the connection does before the program has read the close).
// Each time the program ends at once with one line of its own and status 1,
// and leaves no process behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tests/e2e/connection_proxy.h"
#include "tests/e2e/running_program.h"
#include "tests/support/case_name.h"

namespace e2e {
namespace {

const std::string kErrorCaption = "Erreur.";
const std::string kLostX = "veltrix: lost the connection to the X server";
const std::string kLostWayland = "veltrix: lost the connection to the Wayland compositor";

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

// The state letter of `pid` in its stat (R, S, T, Z ...); 0 once it is gone.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return 0;
  }
  // The state follows the command name, which is in parentheses.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

bool hasEnded(pid_t pid) {
  const char state = processState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

// ---------------------------------------------------------------------------
// The X connection lost while the error box is up

struct LostAtTheBox {
  const char* name;
  bool zenity;      // on the program's PATH; otherwise SDL draws the box
  bool killServer;  // otherwise another client kills the program's connection
};

const LostAtTheBox kLostAtTheBox[] = {
    {"ClientKilledAtZenitysBox", true, false},
    {"ServerKilledAtZenitysBox", true, true},
    {"ServerKilledAtSdlsOwnBox", false, true},
    {"ClientKilledAtSdlsOwnBox", false, false},
};

class LostWhileTheBoxIsUp : public ProgramOnItsOwnDisplay,
                            public ::testing::WithParamInterface<LostAtTheBox> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_P(LostWhileTheBoxIsUp, EndsAtOnceWithOneLineAndTakesTheBoxWithIt) {
  // No GLX: the box of the missing pixel format comes up and waits.
  ProgramStart how;
  how.glx = false;
  if (!GetParam().zenity) {
    how.changes.setEnv = {{"PATH", "/nonexistent"}};
  }
  ASSERT_NO_FATAL_FAILURE(startProgram(how));
  ASSERT_TRUE(x.waitForWindow(kErrorCaption, true, startTimeout()))
      << "no error box was shown; the program " << describe(program);
  const std::vector<pid_t> helpers = childrenOf(program.pid());

  if (GetParam().killServer) {
    // Closed before the server goes: this connection would be lost too.
    x.close();
    server.kill();
  } else {
    // The program's window is still hidden behind its box; any resource of
    // the program names its connection.
    const std::optional<Window> hidden = x.findWindow(kMainWindowTitle, false);
    ASSERT_TRUE(hidden) << "the program's window was not found";
    x.killClient(*hidden);
  }

  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(1), "after losing its display"));
  const std::string& text = program.stderrText();
  EXPECT_EQ(lineCount(text, kLostX), 1U) << "stderr: \"" << text << '"';
  EXPECT_EQ(lineCount(text, "veltrix: "), 2U) << "the line before the box, and the loss's alone; "
                                              << "stderr: \"" << text << '"';
  for (const pid_t helper : helpers) {
    EXPECT_EQ(pollUntil(kExitTimeout, "the end of the box's process",
                        [helper] { return hasEnded(helper); }),
              "");
  }
  if (!GetParam().killServer) {
    EXPECT_EQ(pollUntil(kExitTimeout, "the error box to go",
                        [&] { return !x.findWindow(kErrorCaption, false); }),
              "");
  }
}

INSTANTIATE_TEST_SUITE_P(EachWay, LostWhileTheBoxIsUp, ::testing::ValuesIn(kLostAtTheBox),
                         CaseName());

// ---------------------------------------------------------------------------
// The compositor ended while the program is stopped

class CompositorLostWhileStopped : public EndToEndTest {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }

  Compositor compositor;
  ChildProcess program;
};

TEST_F(CompositorLostWhileStopped, SaysItInOneLineOfItsOwnOnceContinued) {
  ASSERT_EQ(compositor.start(startTimeout()), "");
  ASSERT_EQ(program.start(programOnCompositor(compositor)), "");
  ASSERT_TRUE(compositor.waitForWindow(kMainWindowOnWayland, startTimeout()))
      << "no window of the program was shown; the program " << describe(program);

  // What Mesa says at the start (its warnings on a headless compositor) is
  // not the loss's.
  const std::size_t startUp = program.stderrText().size();

  // Every thread of the program stopped, its main thread and the backend's
  // watcher alike, then woken at once with the compositor gone.
  program.sendSignal(SIGSTOP);
  ASSERT_EQ(pollUntil(startTimeout(), "the program to stop",
                      [&] { return processState(program.pid()) == 'T'; }),
            "");
  compositor.kill();
  program.sendSignal(SIGCONT);

  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(1), "after losing its compositor"));
  const std::string loss = program.stderrText().substr(startUp);
  EXPECT_EQ(lineCount(loss), 1U) << "a line that is not the program's: \"" << loss << '"';
  EXPECT_EQ(loss.rfind(kLostWayland, 0), 0U) << "stderr since the start: \"" << loss << '"';
}

// ---------------------------------------------------------------------------
// A write to a connection that the server no longer reads
//
// On X alone: Xlib writes without MSG_NOSIGNAL, so the write raises SIGPIPE,
// which the program ignores to say the loss itself. libwayland sends with
// MSG_NOSIGNAL and takes EPIPE for no news until a read sees the close, and
// a compositor closes both ways at once (wayland_display.cpp).

class WriteThatTheServerNoLongerReads : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
};

TEST_F(WriteThatTheServerNoLongerReads, EndsWithOneLineAndStatusOneNotBySigpipe) {
  ASSERT_NO_FATAL_FAILURE(startDisplay());
  ConnectionProxy proxy;
  ASSERT_EQ(proxy.startAsXDisplay(server.displayName()), "");
  Launch changes;
  changes.setEnv = {{"DISPLAY", proxy.displayName()}};
  ASSERT_EQ(program.start(programLaunch(changes)), "");
  ASSERT_NO_FATAL_FAILURE(waitForFirstFrame());

  // The program draws on: its next request meets the shut side.
  EXPECT_GT(proxy.shutReading(), 0);

  ASSERT_NO_FATAL_FAILURE(
      expectEnds(program, exitedWith(1), "after its server stopped reading the connection"));
  const std::string& text = program.stderrText();
  EXPECT_EQ(lineCount(text, "veltrix: "), 1U) << "stderr: \"" << text << '"';
  EXPECT_EQ(lineCount(text, kLostX), 1U) << "stderr: \"" << text << '"';
}

}  // namespace
}  // namespace e2e
