// The main window as the X server sees it, and closing it the way a window
// manager does.
#include <gtest/gtest.h>

#include <optional>

#include "tests/e2e/running_program.h"

namespace e2e {
namespace {

using MainWindow = RunningProgram;

TEST_F(MainWindow, IsTitledAndShownAtTheTopLeftCornerWith800By600) {
  // Window managers read one title or the other; both must carry it.
  EXPECT_EQ(x.netWmName(window), kMainWindowTitle);
  EXPECT_EQ(x.wmName(window), kMainWindowTitle);

  // The outer 800 × 600 stands at the top-left corner of the screen, and the
  // client area is what its frame leaves: equal borders left, right and
  // below, and the caption's height on top. With no window manager the SDL
  // window has no frame, and its inside is the whole outer size; Wine adds
  // the frame of the window's Windows style itself.
  const std::optional<WindowGeometry> shown = x.geometry(window);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->viewable);
  const int border = shown->x;
  EXPECT_GE(border, 0);
  EXPECT_EQ(border + shown->width + border, kClientWidth) << "left border " << border;
  EXPECT_GE(shown->y, border);
  EXPECT_EQ(shown->y + shown->height + border, kClientHeight) << "top " << shown->y;
  if (!testingWindowsBuild()) {
    EXPECT_EQ(shown->x, 0);
    EXPECT_EQ(shown->y, 0);
  }
}

TEST_F(MainWindow, DeleteWindowRequestEndsTheProgramWithStatusZero) {
  x.sendDeleteWindow(window);
  const std::optional<ExitStatus> ended = program.waitForExit(Milliseconds(1000));
  ASSERT_TRUE(ended) << "the program " << describe(program) << " 1 s after WM_DELETE_WINDOW";
  EXPECT_FALSE(ended->signalled) << *ended;
  EXPECT_EQ(ended->value, 0) << *ended << "; stderr: \"" << program.stderrText() << '"';
}

}  // namespace
}  // namespace e2e
