// The display connection lost: the X server killed while the program draws
// or while its window is hidden and it waits for events, or its connection
// killed by another client; and at the moments where that once did harm:
// while the error box is up (the program's X connection killed by another
// client, or the X server ended, while zenity's box or SDL's own shows), while
// the program is stopped on Wayland (a suspended laptop whose session ends),
// and when a write meets a connection that the server no longer reads (a
// proxy between the program and its server shuts its side, as a server that
// has just closed the connection does before the program has read the
// close). Each time the program ends at once with one line of its own and
// status 1, and leaves no process behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/connection_proxy.h"
#include "tests/e2e/process_state.h"
#include "tests/e2e/running_program.h"
#include "tests/support/case_name.h"

namespace e2e {
namespace {

const std::string kLostX = kOwnLineStart + "lost the connection to the X server";

// ---------------------------------------------------------------------------
// The X connection lost while the program runs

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
  // checked as well; WriteThatTheServerNoLongerReads, below, makes the write
  // come first every time.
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
  EXPECT_EQ(onlyOwnLine(program.stderrText(), "X server"), "");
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
  EXPECT_EQ(occurrences(text, kLostX), 1U) << "stderr: \"" << text << '"';
  EXPECT_EQ(occurrences(text, kOwnLineStart), 2U)
      << "the line before the box, and the loss's alone; stderr: \"" << text << '"';
  for (const pid_t helper : helpers) {
    EXPECT_TRUE(waitForEnd(helper, kExitTimeout))
        << "process " << helper << " of the box outlived the program";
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

class CompositorLostWhileStopped : public ProgramOnItsOwnDisplay {
 protected:
  unsigned needs() const override { return kWayland | kSdlBackend; }
};

TEST_F(CompositorLostWhileStopped, SaysItInOneLineOfItsOwnOnceContinued) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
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
  EXPECT_EQ(onlyOwnLine(program.stderrText().substr(startUp),
                        "lost the connection to the Wayland compositor"),
            "")
      << "stderr since the start";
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
  EXPECT_EQ(oneOwnLine(program.stderrText(), "lost the connection to the X server"), "");
}

}  // namespace
}  // namespace e2e
