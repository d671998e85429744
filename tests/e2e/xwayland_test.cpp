// The program on a Wayland desktop that also runs X clients through
// XWayland, where both DISPLAY and WAYLAND_DISPLAY are set: it opens its
// window on X11, that is on XWayland, shows the solved puzzle there and ends
// with status 0 when the compositor asks the window to close.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/cube_model.h"
#include "tests/e2e/poll.h"
#include "tests/e2e/puzzle_screen.h"
#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

// How long the picture is looked for at the corner before the window is
// moved there once more: a few of the program's frames on a loaded machine.
constexpr Milliseconds kLookAtTheCorner{3000};

class XWaylandProgram : public ProgramOnItsOwnDisplay {
 protected:
  // It runs on a sway of its own with XWayland, and checks the SDL
  // backend's choice of X11.
  unsigned needs() const override { return kWayland | kSdlBackend; }

  // A headless sway with XWayland, and the program started as an X client
  // of it with the compositor's variables set too, as on a Wayland desktop.
  void prepare() override {
    ProgramStart how;
    how.xwayland = true;
    startProgram(how);
  }
};

TEST_F(XWaylandProgram, OpensOnX11ShowsTheSolvedPuzzleAndClosesWithStatusZero) {
  ASSERT_TRUE(compositor.waitForWindow(kMainWindowOnXWayland, startTimeout()))
      << "no X11 window of the program was shown; the program " << describe(program)
      << (compositor.hasWindow(kMainWindowOnWayland) ? " (its window is a Wayland one)" : "");

  // sway floats the window at the corner when it maps it, but an X client
  // may still place its window itself once it is shown (under SDL 3 the
  // picture was seen away from the corner now and then): the window is
  // moved back, and again whenever the picture settles elsewhere, so that its
  // client area is the screen's corner.
  const std::string moveToCorner = std::string(kMainWindowOnXWayland) + " move position 0 0";
  Outcome shown;
  pollUntil(startTimeout(), "the solved puzzle at the screen's corner", [&] {
    EXPECT_EQ(compositor.command(moveToCorner), "");
    shown = waitForExpected(wayland, program, viewOf(CubeModel(), kStartCamera), nullptr,
                            kLookAtTheCorner);
    return shown.picture.has_value() || program.waitForExit(Milliseconds(0)).has_value();
  });
  EXPECT_TRUE(shown.picture) << shown.failure;

  closeMainWindow();
  ASSERT_NO_FATAL_FAILURE(expectEnds(program, exitedWith(0), "after the close request"));
}

}  // namespace
}  // namespace e2e
