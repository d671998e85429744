// Real faults from outside the program, at a grid of moments over its whole
// start-up: another client destroys every window the program makes from
// that moment on (the hidden first window, the pixel-format probes, the
// window that replaces the first, and so on), ends its connection
// (XKillClient), or the X server is killed. Nothing is loaded into the
// program: what SDL, Xlib and Mesa see is the fault alone. Each try runs on
// its own Xvfb, as its own test, so that the tries run side by side: its
// moments are fixed milliseconds, known before anything runs, with a few far
// beyond an idle start-up for a loaded machine. (The grid on Wayland places
// its moments in a start-up that it measures first, and is one test;
// wayland_startup_fault_test.cpp says why.)
//
// Whatever the moment, the program ends by itself within a short deadline:
// after a destroy with 0 and nothing on stderr, after a lost connection with
// 1 and one line; never by a signal, with a raw X error, or by hanging.
#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None, Bool) would change.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

enum class Fault {
  DestroyEveryWindow,  // from the moment on, each window of the program, as soon as it is seen
  KillClient,          // the program's connection, through its first window
  KillServer,
};

const char* nameOf(Fault fault) {
  switch (fault) {
    case Fault::DestroyEveryWindow:
      return "DestroyEveryWindow";
    case Fault::KillClient:
      return "KillClient";
    case Fault::KillServer:
      return "KillServer";
  }
  return "";
}

// The moments, in milliseconds after the program was started: every `step`
// ms over the start-up of an unloaded machine (the window is shown after
// about 150 ms, 250 under the sanitizers), and a few beyond for a loaded one.
// Destroys look every 5 ms, since each window the program makes is at risk
// for a few milliseconds only; a lost connection is met at the next read
// whatever the program does, so those look every 10 ms.
std::vector<int> moments(int step) {
  std::vector<int> grid;
  for (int at = 0; at <= 250; at += step) {
    grid.push_back(at);
  }
  for (const int late : {300, 400, 600}) {
    grid.push_back(late);
  }
  return grid;
}

// How long the program may take to end after the fault. It ends in tens of
// milliseconds; this allows for a loaded machine, and still tells an end
// from a hang or a spin.
constexpr Milliseconds kFaultEndTimeout{2000};

// The windows on the root, made by the program: on a private server
// without a window manager, no other client makes any.
std::vector<Window> topLevelWindows(Display* display) {
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    found.assign(children, children + count);
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

// The windows made on the root since the last call, from the CreateNotify
// events of the root's substructure.
std::vector<Window> windowsMadeSince(Display* display) {
  std::vector<Window> made;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify) {
      made.push_back(event.xcreatewindow.window);
    }
  }
  return made;
}

struct Try {
  Fault fault;
  int atMs;
};

class OutsideFaultDuringStartUp : public ProgramOnItsOwnDisplay,
                                  public ::testing::WithParamInterface<Try> {
 protected:
  unsigned needs() const override { return kX | kSdlBackend; }
  // Destroys every window of the program: those there now, then each new
  // one as soon as it is seen, until the program ends.
  std::optional<ExitStatus> destroyEveryWindowUntilTheEnd() {
    Display* display = x.display();
    for (const Window shown : topLevelWindows(display)) {
      destroyed.push_back(shown);
      x.destroyWindow(shown);
    }
    std::optional<ExitStatus> ended;
    pollUntil(kFaultEndTimeout, "the program's end", [&] {
      for (const Window made : windowsMadeSince(display)) {
        destroyed.push_back(made);
        x.destroyWindow(made);
      }
      return (ended = program.waitForExit(Milliseconds(0))).has_value();
    });
    return ended;
  }

  // Ends the program's connection through a window of it, the newest there
  // now, or else the first it makes. A window may be gone by the time the
  // server reads the request (a probe, the first window once replaced), and
  // then nothing is killed: the kill is asked again until the program's
  // windows have gone with its connection.
  void killTheProgramsClient() {
    Display* display = x.display();
    bool asked = false;
    pollUntil(startTimeout(), "the program's connection ended", [&] {
      windowsMadeSince(display);
      const std::vector<Window> windows = topLevelWindows(display);
      if (windows.empty()) {
        return asked;
      }
      x.killClient(windows.back());
      asked = true;
      return false;
    });
    x.close();
  }

  std::vector<Window> destroyed;
};

TEST_P(OutsideFaultDuringStartUp, EndsTheProgramSoonAsTheFaultWants) {
  const Try& at = GetParam();
  ASSERT_NO_FATAL_FAILURE(startDisplay());
  // Selected before the program starts, so that no window it makes is missed.
  XSelectInput(x.display(), DefaultRootWindow(x.display()), SubstructureNotifyMask);
  XSync(x.display(), False);
  ASSERT_EQ(program.start(programLaunch()), "");
  std::this_thread::sleep_until(Clock::now() + Milliseconds(at.atMs));

  std::optional<ExitStatus> ended;
  switch (at.fault) {
    case Fault::DestroyEveryWindow:
      ended = destroyEveryWindowUntilTheEnd();
      break;
    case Fault::KillClient:
      killTheProgramsClient();
      ended = program.waitForExit(kFaultEndTimeout);
      break;
    case Fault::KillServer:
      // Closed before the server goes: this connection would be lost too.
      x.close();
      server.kill();
      ended = program.waitForExit(kFaultEndTimeout);
      break;
  }

  const std::string& text = program.stderrText();
  ASSERT_TRUE(ended) << "the program has not ended " << kFaultEndTimeout.count()
                     << " ms after the fault; it " << describe(program);
  EXPECT_FALSE(ended->signalled) << *ended << "; stderr: \"" << text << '"';
  EXPECT_EQ(text.find("X Error"), std::string::npos) << "stderr: \"" << text << '"';
  if (at.fault == Fault::DestroyEveryWindow) {
    EXPECT_FALSE(destroyed.empty()) << "the program made no window";
    EXPECT_EQ(ended->value, 0) << *ended << "; stderr: \"" << text << '"';
    EXPECT_EQ(nothingOfItsOwn(text), "");
  } else {
    EXPECT_EQ(ended->value, 1) << *ended << "; stderr: \"" << text << '"';
    EXPECT_EQ(oneOwnLine(text, ""), "");
  }
}

std::vector<Try> everyTry() {
  std::vector<Try> tries;
  for (const Fault fault : {Fault::DestroyEveryWindow, Fault::KillClient, Fault::KillServer}) {
    for (const int at : moments(fault == Fault::DestroyEveryWindow ? 5 : 10)) {
      tries.push_back({fault, at});
    }
  }
  return tries;
}

std::string tryName(const ::testing::TestParamInfo<Try>& info) {
  return std::string(nameOf(info.param.fault)) + "At" + std::to_string(info.param.atMs) + "ms";
}

INSTANTIATE_TEST_SUITE_P(Grid, OutsideFaultDuringStartUp, ::testing::ValuesIn(everyTry()), tryName);

}  // namespace
}  // namespace e2e
